#include "interpret/labels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

#include "io/text.hpp"

namespace halmor {
namespace {

constexpr double kPad = 1.0;  // room around a label's text
constexpr double kGap = 2.0;  // between a point's edge and a label beside it
// The rings of places away from a point, distances from its centre to the
// label's box, and the directions tried on each (degrees, 0 to the right,
// clockwise on the screen), nearest to the right first.
constexpr std::array<double, 16> kRings{14, 22, 32, 44, 58, 74, 92, 112, 135, 160, 190, 225, 265, 310, 360, 420};
constexpr int kDirections = 48;  // every 7.5 degrees, alternately below and above the right
double direction(int i) {
    const int step = (i + 1) / 2;  // 0, 1, 1, 2, 2...
    return (i % 2 == 0 ? 1.0 : -1.0) * 7.5 * static_cast<double>(step);
}

Box inflated(const Box& b, double by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }
bool inside(const Box& b, const Box& area) {
    return b.x0 >= area.x0 && b.y0 >= area.y0 && b.x1 <= area.x1 && b.y1 <= area.y1;
}

// What a label must keep clear of: a box (an obstacle, a point, a label) or
// a leader line; owner is the point it belongs to, or -1.
struct Item {
    Box box;
    bool segment = false;
    Xy p, q;
    int owner = -1;
    bool label = false;  // a label placed
};
Item box_item(const Box& b, int owner = -1, bool label = false) { return {b, false, {}, {}, owner, label}; }

// What a leader may pass: nothing but its own point; also other points (for
// a point inside a cluster); also the fixed texts. Never a label.
enum class Passes { nothing, points, points_and_texts };

// A uniform grid over the area: each cell lists the items whose box meets it,
// so that a test looks only at the items near the place tried.
class Grid {
public:
    Grid(const Box& area, double cell) : area_(area), cell_(cell) {
        nx_ = std::max(1, static_cast<int>(std::ceil((area.x1 - area.x0) / cell)));
        ny_ = std::max(1, static_cast<int>(std::ceil((area.y1 - area.y0) / cell)));
        cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_));
    }

    void add(const Item& item) {
        const auto id = static_cast<std::uint32_t>(items_.size());
        items_.push_back(item);
        seen_.push_back(0);
        for_cells(item.box, [&](std::vector<std::uint32_t>& cell) { cell.push_back(id); });
    }

    // Whether any item near `region` makes `hit` true.
    template <class Hit>
    bool any(const Box& region, Hit hit) {
        ++stamp_;
        bool found = false;
        for_cells(region, [&](const std::vector<std::uint32_t>& cell) {
            for (std::uint32_t id : cell) {
                if (found || seen_[id] == stamp_) continue;
                seen_[id] = stamp_;
                found = hit(items_[id]);
            }
        });
        return found;
    }

private:
    template <class Visit>
    void for_cells(const Box& b, Visit visit) {
        const auto clamp = [](double v, int n) { return std::clamp(static_cast<int>(std::floor(v)), 0, n - 1); };
        const int i0 = clamp((b.x0 - area_.x0) / cell_, nx_), i1 = clamp((b.x1 - area_.x0) / cell_, nx_);
        const int j0 = clamp((b.y0 - area_.y0) / cell_, ny_), j1 = clamp((b.y1 - area_.y0) / cell_, ny_);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                visit(
                    cells_[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i)]);
    }

    Box area_;
    double cell_;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::vector<Item> items_;
    std::vector<std::uint32_t> seen_;
    std::uint32_t stamp_ = 0;
};

Box segment_box(Xy p, Xy q) { return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)}; }

// The point of b nearest to p.
Xy nearest(const Box& b, Xy p) { return {std::clamp(p.x, b.x0, b.x1), std::clamp(p.y, b.y0, b.y1)}; }

// A point's neighbourhood: how many points lie within kNeighbourhood of it,
// and their centre.
constexpr double kNeighbourhood = 30.0;
// A point with this many neighbours or more is inside a cluster: its label
// goes out on a leader, away from the cluster's centre, so that the labels
// beside the points around it do not close it in.
constexpr std::size_t kCrowd = 4;

struct Neighbourhood {
    std::size_t count = 0;
    Xy centre;            // of the point and its neighbours
    double radius = 0.0;  // the farthest of them from the centre
};

std::vector<Neighbourhood> neighbourhoods(std::span<const Xy> points) {
    std::vector<Neighbourhood> out(points.size());
    if (points.empty()) return out;
    Box all{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Xy& p : points)
        all = {std::min(all.x0, p.x), std::min(all.y0, p.y), std::max(all.x1, p.x), std::max(all.y1, p.y)};
    Grid grid(inflated(all, 1.0), kNeighbourhood);
    for (std::size_t k = 0; k < points.size(); ++k)
        grid.add(box_item({points[k].x, points[k].y, points[k].x, points[k].y}, static_cast<int>(k)));
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Xy p = points[k];
        Xy sum;
        grid.any(inflated({p.x, p.y, p.x, p.y}, kNeighbourhood), [&](const Item& it) {
            const Xy q{it.box.x0, it.box.y0};
            if (it.owner != static_cast<int>(k) && std::hypot(q.x - p.x, q.y - p.y) <= kNeighbourhood) {
                ++out[k].count;
                sum = {sum.x + q.x, sum.y + q.y};
            }
            return false;
        });
        const auto n = static_cast<double>(out[k].count + 1);
        const Xy c{(sum.x + p.x) / n, (sum.y + p.y) / n};
        out[k].centre = c;
        grid.any(inflated({p.x, p.y, p.x, p.y}, kNeighbourhood), [&](const Item& it) {
            const Xy q{it.box.x0, it.box.y0};
            if (std::hypot(q.x - p.x, q.y - p.y) <= kNeighbourhood)
                out[k].radius = std::max(out[k].radius, std::hypot(q.x - c.x, q.y - c.y));
            return false;
        });
    }
    return out;
}

class Placer {
public:
    Placer(std::span<const Xy> points, double radius, std::span<const Box> obstacles, const Box& area)
        : points_(points), radius_(radius), area_(area), grid_(area, 24.0) {
        for (const Box& b : obstacles) grid_.add(box_item(b));
        for (std::size_t k = 0; k < points.size(); ++k) grid_.add(box_item(point_box(points[k]), static_cast<int>(k)));
    }

    PlacedLabel place(std::size_t k, double w, double h, const Neighbourhood& around) {
        const Xy p = points_[k];
        const bool crowded = around.count >= kCrowd;
        const double r = radius_ + kGap;
        const double d = r * std::numbers::sqrt2 / 2.0;
        // Right, upper right, lower right, left, upper left, lower left, above, below.
        const std::array<Box, 8> beside{{
            {p.x + r, p.y - h / 2, p.x + r + w, p.y + h / 2},
            {p.x + d, p.y - d - h, p.x + d + w, p.y - d},
            {p.x + d, p.y + d, p.x + d + w, p.y + d + h},
            {p.x - r - w, p.y - h / 2, p.x - r, p.y + h / 2},
            {p.x - d - w, p.y - d - h, p.x - d, p.y - d},
            {p.x - d - w, p.y + d, p.x - d, p.y + d + h},
            {p.x - w / 2, p.y - r - h, p.x + w / 2, p.y - r},
            {p.x - w / 2, p.y + r, p.x + w / 2, p.y + r + h},
        }};
        if (!crowded)
            for (const Box& b : beside)
                if (free(b)) return taken(k, b, false);
        if (crowded)
            for (Passes passes : {Passes::points, Passes::points_and_texts})
                if (const std::optional<Box> b = column_place(k, w, h, around, passes)) return taken(k, *b, true);
        // The rings go round the point from the right; in a cluster, round its
        // centre, outside it, from the direction of the point, so that the
        // labels ring the cluster and the leaders run out between them.
        const Xy from = crowded ? around.centre : p;
        const double beyond = crowded ? around.radius + radius_ + kGap : 0.0;
        const double away = crowded && std::hypot(p.x - from.x, p.y - from.y) > 0.5
                                ? std::atan2(p.y - from.y, p.x - from.x) * 180.0 / std::numbers::pi
                                : 0.0;
        // Further out: first where the leader passes no other point, then,
        // for a point inside a cluster, where it passes no label.
        for (Passes passes : {crowded ? Passes::points : Passes::nothing, Passes::points, Passes::points_and_texts})
            for (double ring : kRings)
                for (int i = 0; i < kDirections; ++i) {
                    const double a = (away + direction(i)) * std::numbers::pi / 180.0;
                    const double ux = std::cos(a), uy = std::sin(a);
                    const Xy c{from.x + ux * (beyond + ring + w / 2), from.y + uy * (beyond + ring + h / 2)};
                    const Box b{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
                    if (free(b) && leader_clear(k, b, passes)) return taken(k, b, true);
                }
        return {};
    }

private:
    Box point_box(Xy p) const { return inflated({p.x, p.y, p.x, p.y}, radius_ + 0.5); }

    bool free(const Box& b) {
        if (!inside(b, area_)) return false;
        return !grid_.any(b, [&](const Item& it) { return it.segment ? crosses(it.p, it.q, b) : overlaps(it.box, b); });
    }

    // The leader from the point to the label crosses no label, and nothing
    // else but what it may pass.
    bool leader_clear(std::size_t k, const Box& b, Passes passes) {
        const std::pair<Xy, Xy> line = leader(k, b);
        const Xy from = line.first, to = line.second;
        return !grid_.any(segment_box(from, to), [&](const Item& it) {
            if (it.segment || it.owner == static_cast<int>(k)) return false;
            if (!it.label && it.owner >= 0 && passes != Passes::nothing) return false;
            if (!it.label && it.owner < 0 && passes == Passes::points_and_texts) return false;
            return crosses(from, to, it.box);
        });
    }

    // In a cluster, the labels stand in columns on either side of it, the
    // point's own side first, each label as near its point's height as a free
    // place allows: a leader then reaches its label's near edge without
    // crossing the column.
    std::optional<Box> column_place(std::size_t k, double w, double h, const Neighbourhood& around, Passes passes) {
        const Xy p = points_[k];
        const double first_side = p.x >= around.centre.x ? 1.0 : -1.0;
        for (int column = 0; column < 6; ++column)
            for (double side : {first_side, -first_side}) {
                const double edge = around.centre.x + side * (around.radius + radius_ + 30.0 + 110.0 * column);
                for (int j = 0; j < 120; ++j) {
                    const int step = (j + 1) / 2;  // half a label's height at a time, down and up
                    const double y = p.y + (j % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(step) * h * 0.5;
                    const Box b = side > 0 ? Box{edge, y - h / 2, edge + w, y + h / 2}
                                           : Box{edge - w, y - h / 2, edge, y + h / 2};
                    if (free(b) && leader_clear(k, b, passes)) return b;
                }
            }
        return std::nullopt;
    }

    // From the point's edge to the nearest point of the label's text (its box
    // less the room around it).
    std::pair<Xy, Xy> leader(std::size_t k, const Box& b) const {
        const Xy p = points_[k];
        const Xy to = nearest(inflated(b, -kPad), p);
        const double len = std::hypot(to.x - p.x, to.y - p.y);
        const double f = len > 0.0 ? (radius_ + 0.5) / len : 0.0;
        return {{p.x + (to.x - p.x) * f, p.y + (to.y - p.y) * f}, to};
    }

    PlacedLabel taken(std::size_t k, const Box& b, bool with_leader) {
        PlacedLabel out;
        out.placed = true;
        out.box = b;
        out.leader = with_leader;
        grid_.add(box_item(b, -1, true));
        if (with_leader) {
            std::tie(out.leader_from, out.leader_to) = leader(k, b);
            grid_.add({segment_box(out.leader_from, out.leader_to), true, out.leader_from, out.leader_to,
                       static_cast<int>(k)});
        }
        return out;
    }

    std::span<const Xy> points_;
    double radius_;
    Box area_;
    Grid grid_;
};

}  // namespace

bool overlaps(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool crosses(Xy p, Xy q, const Box& b) {
    // Liang-Barsky: clip the segment to the box; it crosses when a part is left.
    double t0 = 0.0, t1 = 1.0;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const std::array<std::pair<double, double>, 4> sides{
        {{-dx, p.x - b.x0}, {dx, b.x1 - p.x}, {-dy, p.y - b.y0}, {dy, b.y1 - p.y}}};
    for (const auto& [pk, qk] : sides) {
        if (pk == 0.0) {
            if (qk <= 0.0) return false;
            continue;
        }
        const double t = qk / pk;
        if (pk < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 >= t1) return false;
    }
    return true;
}

std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    while (!text.empty()) {
        std::uint32_t cp = 0;
        const std::size_t len = io::utf8_sequence(text, cp);
        text.remove_prefix(len == 0 ? 1 : len);
        ++n;
    }
    return n;
}

Box text_box(Xy at, std::size_t chars, double size, Anchor anchor, double degrees) {
    const double w = static_cast<double>(chars) * kAdvance * size;
    const double x0 = anchor == Anchor::start ? 0.0 : anchor == Anchor::middle ? -w / 2 : -w;
    // The corners relative to the anchor, turned about it.
    const std::array<Xy, 4> corners{
        {{x0, -kAscent * size}, {x0 + w, -kAscent * size}, {x0, kDescent * size}, {x0 + w, kDescent * size}}};
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    Box b{at.x, at.y, at.x, at.y};
    bool first = true;
    for (const Xy& k : corners) {
        const Xy r{at.x + k.x * c - k.y * s, at.y + k.x * s + k.y * c};
        if (first) b = {r.x, r.y, r.x, r.y};
        b = {std::min(b.x0, r.x), std::min(b.y0, r.y), std::max(b.x1, r.x), std::max(b.y1, r.y)};
        first = false;
    }
    return b;
}

std::vector<PlacedLabel> place_labels(std::span<const Xy> points, std::span<const std::string> labels, double size,
                                      double radius, std::span<const Box> obstacles, const Box& area) {
    Placer placer(points, radius, obstacles, area);
    const std::size_t n = std::min(points.size(), labels.size());
    std::vector<PlacedLabel> out(n);
    const double h = (kAscent + kDescent) * size + 2 * kPad;
    // The points inside clusters first, the most crowded first (ties in the
    // given order), then the others.
    const std::vector<Neighbourhood> around = neighbourhoods(points.first(n));
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = k;
    // The points of a cluster from the top down, so that their labels keep
    // the points' order down the columns.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool ca = around[a].count >= kCrowd, cb = around[b].count >= kCrowd;
        if (ca != cb) return ca;
        return ca && points[a].y < points[b].y;
    });
    for (std::size_t k : order) {
        const double w = static_cast<double>(characters(labels[k])) * kAdvance * size + 2 * kPad;
        PlacedLabel l = placer.place(k, w, h, around[k]);
        if (l.placed) l.at = {l.box.x0 + kPad, l.box.y1 - kPad - kDescent * size};
        out[k] = l;
    }
    return out;
}

}  // namespace halmor
