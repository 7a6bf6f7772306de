// The ternary diagrams: the frame's geometry, the isotherms worked by hand at
// 200 C, the documents as XML, and the samples read back from the SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interpret/diagrams.hpp"
#include "interpret/geothermometers.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

constexpr double kPx = 0.006;  // the SVG holds two decimals

// The element (from '<' to '>') that carries the given attribute text.
std::string_view element_with(std::string_view svg, std::string_view attribute) {
    const std::size_t at = svg.find(attribute);
    if (at == std::string_view::npos) throw std::runtime_error("no element with " + std::string(attribute));
    const std::size_t open = svg.rfind('<', at);
    return svg.substr(open, svg.find('>', at) - open + 1);
}

// Every element that starts with the given text (views into svg, which must outlive them).
std::vector<std::string_view> elements_starting(std::string_view svg, std::string_view start) {
    std::vector<std::string_view> found;
    for (std::size_t at = svg.find(start); at != std::string_view::npos; at = svg.find(start, at + 1))
        found.push_back(svg.substr(at, svg.find('>', at) - at + 1));
    return found;
}

std::string_view attribute_text(std::string_view element, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string_view::npos) throw std::runtime_error("no attribute " + std::string(name));
    const std::size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}

double attribute(std::string_view element, std::string_view name) {
    const std::string_view text = attribute_text(element, name);
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size())
        throw std::runtime_error("not a number: " + std::string(text));
    return v;
}

Xy point(std::string_view element, std::string_view x, std::string_view y) {
    return {attribute(element, x), attribute(element, y)};
}

void expect_at(Xy got, Xy want) {
    EXPECT_NEAR(got.x, want.x, kPx);
    EXPECT_NEAR(got.y, want.y, kPx);
}

// xmllint's verdict on a document, or nothing when xmllint is not installed.
std::optional<bool> xmllint_accepts(const std::string& svg) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return std::nullopt;
    const Scratch dir;
    dir.put("diagram.svg", svg);
    const std::string command = "xmllint --noout '" + (dir.path() / "diagram.svg").string() + "'";
    return std::system(command.c_str()) == 0;
}

// Frame: top (400, 90), bottom left (100, 609.6152), bottom right (700, 609.6152).
constexpr double kBase = 609.6152422706632;

TEST(Diagrams, TernaryPointsLandOnTheFrame) {
    struct Case {
        Ternary p;
        Xy xy;
    };
    const Case cases[] = {
        {{100, 0, 0}, {400.0, 90.0}},
        {{0, 100, 0}, {100.0, kBase}},
        {{0, 0, 100}, {700.0, kBase}},
        // x = 0.25 x 400 + 0.25 x 100 + 0.5 x 700 = 475; y = 0.25 x 90 + 0.75 x 609.61524 = 479.71143
        {{25, 25, 50}, {475.0, 479.71143}},
        // Shares not summing to 100 are taken relative to their sum: (1, 1, 2) as (25, 25, 50).
        {{1, 1, 2}, {475.0, 479.71143}},
        // x = 80 + 60 + 140 = 280; y = 18 + 0.8 x 609.61524 = 505.69219
        {{20, 60, 20}, {280.0, 505.69219}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.a);
        const Xy got = ternary_xy(c.p);
        EXPECT_NEAR(got.x, c.xy.x, 1e-4);
        EXPECT_NEAR(got.y, c.xy.y, 1e-4);
    }
}

// At 200 C, T = 473.15 K:
// Na/K: log10(Na/K) = 1390 / 473.15 - 1.75 = 1.18784; Na/K = 15.40840; on the diagram
//   a/b = (Na/1000)/(K/100) = 1.540840, so on the Na-K side a = 60.64294, b = 39.35706;
//   x = 100 + 3a = 281.92882, y = 0.9a + 6.0961524 b = 294.50529.
// K/Mg: log10(K^2/Mg) = 14 - 4410 / 473.15 = 4.67951; b/c = (K/100)/sqrt(Mg) =
//   10^(4.67951 / 2 - 2) = 2.186474, so on the K-Mg side b = 68.61735, c = 31.38265;
//   x = b + 7c = 288.29592, y = 609.61524.
// Crossing: a = 1.540840 b, c = b / 2.186474, a + b + c = 100: b = 33.35337,
//   a = 51.39221, c = 15.25441; x = 345.70312, y = 342.57346.
TEST(Diagrams, IsothermsAt200CByHand) {
    const Ternary nk = na_k_isotherm_end(200.0);
    EXPECT_NEAR(nk.a, 60.64294, 1e-4);
    EXPECT_NEAR(nk.b, 39.35706, 1e-4);
    EXPECT_NEAR(nk.c, 0.0, 1e-12);
    const Ternary km = k_mg_isotherm_end(200.0);
    EXPECT_NEAR(km.a, 0.0, 1e-12);
    EXPECT_NEAR(km.b, 68.61735, 1e-4);
    EXPECT_NEAR(km.c, 31.38265, 1e-4);
    const Ternary eq = full_equilibrium_point(200.0);
    EXPECT_NEAR(eq.a, 51.39221, 1e-4);
    EXPECT_NEAR(eq.b, 33.35337, 1e-4);
    EXPECT_NEAR(eq.c, 15.25441, 1e-4);
}

TEST(Diagrams, AWaterAtEquilibriumAt200CPlotsOnTheCurve) {
    // K = 100 mg/kg; Na = 100 x 15.40840 = 1540.840; Mg = K^2 / 10^4.67951 = 10^(4 - 4.67951)
    // = 0.2091758 mg/kg. Both Giggenbach thermometers read 200 C and the point is the crossing.
    SoluteMgKg w;
    w.na = 1540.840;
    w.k = 100.0;
    w.mg = 0.2091758;
    for (const Geothermometer& g : geothermometers(w)) {
        if (g.id == "na_k_giggenbach_1988" || g.id == "k_mg_giggenbach_1988") {
            SCOPED_TRACE(g.id);
            ASSERT_TRUE(g.t_celsius.has_value());
            EXPECT_NEAR(*g.t_celsius, 200.0, 0.001);
        }
    }
    const auto p = na_k_mg(w);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->a, 51.39221, 1e-4);
    EXPECT_NEAR(p->b, 33.35337, 1e-4);
    EXPECT_NEAR(p->c, 15.25441, 1e-4);
}

TEST(Diagrams, NaKMgDrawsEachIsothermBetweenItsCornerAndItsSide) {
    const std::string svg = na_k_mg_svg({});

    // 200 C, worked above.
    const auto nk = element_with(svg, "id=\"na-k-200\"");
    expect_at(point(nk, "x1", "y1"), {700.0, kBase});
    expect_at(point(nk, "x2", "y2"), {281.92882, 294.50529});
    const auto km = element_with(svg, "id=\"k-mg-200\"");
    expect_at(point(km, "x1", "y1"), {400.0, 90.0});
    expect_at(point(km, "x2", "y2"), {288.29592, kBase});

    // Every 20 C from 80 to 340 C, in both families, each labelled.
    for (int t = 80; t <= 340; t += 20) {
        SCOPED_TRACE(t);
        EXPECT_NO_THROW(element_with(svg, "id=\"na-k-" + std::to_string(t) + "\""));
        EXPECT_NO_THROW(element_with(svg, "id=\"k-mg-" + std::to_string(t) + "\""));
        EXPECT_EQ(elements_starting(svg, ">" + std::to_string(t) + "</text>").size(), 2u);
    }
    EXPECT_TRUE(elements_starting(svg, "id=\"na-k-60\"").empty());
    EXPECT_TRUE(elements_starting(svg, "id=\"na-k-360\"").empty());
}

// Where two lines, each given by two points, cross.
Xy crossing(Xy p1, Xy p2, Xy q1, Xy q2) {
    const double d = (p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x);
    const double s = ((q1.x - p1.x) * (q2.y - q1.y) - (q1.y - p1.y) * (q2.x - q1.x)) / d;
    return {p1.x + s * (p2.x - p1.x), p1.y + s * (p2.y - p1.y)};
}

TEST(Diagrams, FullEquilibriumWhereIsothermsCross) {
    const std::string svg = na_k_mg_svg({});
    const auto curve = attribute_text(element_with(svg, "id=\"full-equilibrium\""), "points");
    std::vector<Xy> vertices;
    for (std::size_t at = 0; at < curve.size();) {
        std::size_t end = curve.find(' ', at);
        if (end == std::string_view::npos) end = curve.size();
        const std::string_view pair = curve.substr(at, end - at);
        const std::size_t comma = pair.find(',');
        Xy v;
        std::from_chars(pair.data(), pair.data() + comma, v.x);
        std::from_chars(pair.data() + comma + 1, pair.data() + pair.size(), v.y);
        vertices.push_back(v);
        at = end + 1;
    }
    ASSERT_FALSE(vertices.empty());
    for (int t = 80; t <= 340; t += 20) {
        SCOPED_TRACE(t);
        const auto nk = element_with(svg, "id=\"na-k-" + std::to_string(t) + "\"");
        const auto km = element_with(svg, "id=\"k-mg-" + std::to_string(t) + "\"");
        const Xy x = crossing(point(nk, "x1", "y1"), point(nk, "x2", "y2"), point(km, "x1", "y1"),
                              point(km, "x2", "y2"));
        double nearest = 1e9;
        for (const Xy& v : vertices) nearest = std::min(nearest, std::hypot(v.x - x.x, v.y - x.y));
        EXPECT_LT(nearest, 0.05);  // both from rounded end points
    }
    // The crossing at 200 C, worked above.
    const auto nk = element_with(svg, "id=\"na-k-200\"");
    const auto km = element_with(svg, "id=\"k-mg-200\"");
    const Xy x200 = crossing(point(nk, "x1", "y1"), point(nk, "x2", "y2"), point(km, "x1", "y1"),
                             point(km, "x2", "y2"));
    EXPECT_NEAR(x200.x, 345.70312, 0.05);
    EXPECT_NEAR(x200.y, 342.57346, 0.05);
}

TEST(Diagrams, SamplesSitWhereTheirCoordinatesPutThem) {
    // Na 1000, K 100, Mg 4 mg/kg: (25, 25, 50) -> (475, 479.71143), worked above.
    SoluteMgKg w;
    w.na = 1000.0;
    w.k = 100.0;
    w.mg = 4.0;
    w.cl = 100.0;
    w.so4 = 300.0;
    w.hco3 = 100.0;
    const Ternary nkm = *na_k_mg(w);
    const Ternary csh = *cl_so4_hco3(w);
    const std::vector<DiagramPoint> on_nkm = {{"W-1", nkm.a, nkm.b, nkm.c, ""}, {"corner", 0.0, 0.0, 100.0, ""}};
    const std::vector<DiagramPoint> on_csh = {{"W-1", csh.a, csh.b, csh.c, ""}};

    const std::string nkm_svg = na_k_mg_svg(on_nkm);
    const auto nkm_points = elements_starting(nkm_svg, "<circle class=\"sample\"");
    ASSERT_EQ(nkm_points.size(), 2u);
    expect_at(point(nkm_points[0], "cx", "cy"), {475.0, 479.71143});
    expect_at(point(nkm_points[1], "cx", "cy"), {700.0, kBase});

    // Cl 100, SO4 300, HCO3 100: (20, 60, 20) -> (280, 505.69219), worked above.
    const std::string csh_svg = cl_so4_hco3_svg(on_csh);
    const auto csh_points = elements_starting(csh_svg, "<circle class=\"sample\"");
    ASSERT_EQ(csh_points.size(), 1u);
    expect_at(point(csh_points[0], "cx", "cy"), {280.0, 505.69219});
}

// A text element: its start tag and its content, the five entities read back.
struct TextElement {
    std::string_view tag;
    std::string content;
};

std::string unescaped(std::string_view s) {
    std::string out;
    const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    while (!s.empty()) {
        bool done = false;
        for (const auto& [entity, c] : entities)
            if (s.starts_with(entity)) {
                out += c;
                s.remove_prefix(entity.size());
                done = true;
            }
        if (!done) {
            out += s.front();
            s.remove_prefix(1);
        }
    }
    return out;
}

// Every text element whose start tag holds class="cls".
std::vector<TextElement> texts_of_class(std::string_view svg, std::string_view cls) {
    std::vector<TextElement> out;
    const std::string key = "class=\"" + std::string(cls) + "\"";
    for (std::size_t at = svg.find("<text"); at != std::string_view::npos; at = svg.find("<text", at + 1)) {
        const std::size_t end = svg.find('>', at);
        const std::string_view tag = svg.substr(at, end - at + 1);
        if (tag.find(key) == std::string_view::npos) continue;
        const std::size_t close = svg.find("</text>", end);
        out.push_back({tag, unescaped(svg.substr(end + 1, close - end - 1))});
    }
    return out;
}

std::vector<std::string> texts_of(std::string_view svg, std::string_view cls) {
    std::vector<std::string> out;
    for (const TextElement& t : texts_of_class(svg, cls)) out.push_back(t.content);
    return out;
}

TEST(Diagrams, APointWithoutCoordinatesIsNamedInsteadOfDrawn) {
    const std::vector<DiagramPoint> samples = {{"good", 20.0, 60.0, 20.0, ""},
                                               {"negative", -1.0, 50.0, 51.0, ""},
                                               {"empty", 0.0, 0.0, 0.0, ""},
                                               {"nan", std::nan(""), 50.0, 50.0, ""},
                                               {"HS-9", 0.0, 0.0, 0.0, "Mg not analysed"},
                                               {"X-1", 0.0, 0.0, 0.0, "did not run"}};
    const std::string svg = cl_so4_hco3_svg(samples);
    EXPECT_EQ(elements_starting(svg, "<circle class=\"sample\"").size(), 1u);
    std::string note;  // its lines, joined
    for (const std::string& line : texts_of(svg, "not-plotted")) note += (note.empty() ? "" : " ") + line;
    EXPECT_EQ(note,
              "Not plotted: negative (a share is negative); empty (the shares sum to zero); nan (coordinates not "
              "finite); HS-9 (Mg not analysed); X-1 (did not run)");
    EXPECT_TRUE(elements_starting(cl_so4_hco3_svg({}), "class=\"not-plotted\"").empty());

    // A long list is broken between samples into lines that fit, and the document grows to hold them.
    std::vector<DiagramPoint> many;
    for (int k = 0; k < 40; ++k) many.push_back({"sample-" + std::to_string(k), 0, 0, 0, "did not run"});
    const std::string long_svg = na_k_mg_svg(many);
    const std::vector<std::string> lines = texts_of(long_svg, "not-plotted");
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(static_cast<double>(line.size()) * 0.602 * 12.0, 780.0) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_NE(joined.find("sample-0 (did not run); sample-1 (did not run);"), std::string::npos);
    EXPECT_NE(joined.find("sample-39 (did not run)"), std::string::npos);
    const double height = attribute(element_with(long_svg, "<svg "), "height");
    EXPECT_LT(attribute(texts_of_class(long_svg, "not-plotted").back().tag, "y"), height);
}

// ---- the labels' geometry, read back from the SVG -------------------------
//
// DejaVu Sans Mono, the labels' font: every character advances 1233/2048 =
// 0.602 em; it rises 0.760 em above the baseline and falls 0.240 em below
// (its ascent and descent, 1556 and 492 of 2048 units).
constexpr double kMonoAdvance = 0.602, kMonoAscent = 0.760, kMonoDescent = 0.240;

struct Rect {
    double x0, y0, x1, y1;
};

bool overlap(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

double distance_to(const Rect& r, Xy p) {
    const double dx = std::max({r.x0 - p.x, 0.0, p.x - r.x1});
    const double dy = std::max({r.y0 - p.y, 0.0, p.y - r.y1});
    return std::hypot(dx, dy);
}

std::size_t code_points(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The box a text element takes on the screen: from its x, y (the baseline),
// font-size, text-anchor and rotate(a x y) about that point.
Rect box_of(const TextElement& t) {
    const double size = attribute(t.tag, "font-size");
    const double w = static_cast<double>(code_points(t.content)) * kMonoAdvance * size;
    const std::string_view anchor = attribute_text(t.tag, "text-anchor");
    const double left = anchor == "start" ? 0.0 : anchor == "middle" ? -w / 2 : -w;
    double degrees = 0.0;
    if (const std::size_t r = t.tag.find("rotate("); r != std::string_view::npos)
        std::from_chars(t.tag.data() + r + 7, t.tag.data() + t.tag.size(), degrees);
    const Xy at = point(t.tag, "x", "y");
    const double a = degrees * std::acos(-1.0) / 180.0;
    Rect box{1e9, 1e9, -1e9, -1e9};
    for (const Xy& c : {Xy{left, -kMonoAscent * size}, Xy{left + w, -kMonoAscent * size},
                        Xy{left, kMonoDescent * size}, Xy{left + w, kMonoDescent * size}}) {
        const Xy turned{at.x + c.x * std::cos(a) - c.y * std::sin(a), at.y + c.x * std::sin(a) + c.y * std::cos(a)};
        box = {std::min(box.x0, turned.x), std::min(box.y0, turned.y), std::max(box.x1, turned.x),
               std::max(box.y1, turned.y)};
    }
    return box;
}

// Thirty samples in a cluster a few per cent across, some on one spot, with
// names long and short.
std::vector<DiagramPoint> cluster(double a, double b, double c) {
    std::vector<DiagramPoint> out;
    unsigned seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 16) & 0x7FFF) / 32767.0 - 0.5;
    };
    for (int k = 0; k < 30; ++k) {
        const double da = k < 3 ? 0.0 : 4.0 * next(), db = k < 3 ? 0.0 : 4.0 * next();
        const std::string name = k % 7 == 0 ? "Well-KV-" + std::to_string(k) + "-TD" : "S-" + std::to_string(k);
        out.push_back({name, a + da, b + db, c - da - db, ""});
    }
    return out;
}

void expect_labels_clear(const std::string& svg, std::size_t samples) {
    std::vector<Rect> fixed;
    for (const char* cls : {"corner", "field", "isotherm-label", "grid-label"})
        for (const TextElement& t : texts_of_class(svg, cls)) fixed.push_back(box_of(t));
    ASSERT_FALSE(fixed.empty());
    struct Sample {
        Xy centre;
        double r;
        Rect label;
        std::optional<std::pair<Xy, Xy>> leader;
    };
    std::vector<Sample> all;
    for (std::size_t k = 0;; ++k) {
        const std::string open = "<g id=\"sample-" + std::to_string(k) + "\">";
        const std::size_t at = svg.find(open);
        if (at == std::string::npos) break;
        const std::string_view group = std::string_view(svg).substr(at, svg.find("</g>", at) - at);
        const std::string_view circle = element_with(group, "<circle");
        Sample s{point(circle, "cx", "cy"), attribute(circle, "r"), {}, std::nullopt};
        const std::vector<TextElement> label = texts_of_class(group, "sample-label");
        ASSERT_EQ(label.size(), 1u) << "sample " << k << " has no label: " << group;
        s.label = box_of(label[0]);
        if (group.find("class=\"leader\"") != std::string_view::npos) {
            const std::string_view line = element_with(group, "class=\"leader\"");
            s.leader = std::pair{point(line, "x1", "y1"), point(line, "x2", "y2")};
        }
        all.push_back(s);
    }
    ASSERT_EQ(all.size(), samples);
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE("sample " + std::to_string(k));
        const Sample& s = all[k];
        for (const Rect& f : fixed) EXPECT_FALSE(overlap(s.label, f)) << "covers a fixed text";
        for (std::size_t j = 0; j < all.size(); ++j) {
            const Sample& o = all[j];
            const Rect dot{o.centre.x - o.r, o.centre.y - o.r, o.centre.x + o.r, o.centre.y + o.r};
            EXPECT_FALSE(overlap(s.label, dot)) << "covers the point of sample " << j;
            if (j != k) {
                EXPECT_FALSE(overlap(s.label, o.label)) << "covers the label of sample " << j;
            }
        }
        if (s.leader) {
            // The leader runs from the edge of its own point to its own label.
            EXPECT_NEAR(std::hypot(s.leader->first.x - s.centre.x, s.leader->first.y - s.centre.y), s.r, 1.0);
            EXPECT_LT(distance_to(s.label, s.leader->second), 3.0);
        } else {
            // Beside its own point, and no other point nearer to it.
            const double own = distance_to(s.label, s.centre);
            EXPECT_LT(own, s.r + 4.0);
            for (std::size_t j = 0; j < all.size(); ++j)
                if (j != k && std::hypot(all[j].centre.x - s.centre.x, all[j].centre.y - s.centre.y) > 0.01) {
                    EXPECT_LT(own, distance_to(s.label, all[j].centre)) << "nearer to sample " << j;
                }
        }
    }
}

TEST(Diagrams, LabelsOfADenseClusterCoverNothing) {
    // Near the full-equilibrium curve at about 260 C, where the wells of a field gather,
    // and near the K corner, among the isotherm labels.
    SCOPED_TRACE("Na-K-Mg");
    expect_labels_clear(na_k_mg_svg(cluster(35.0, 55.0, 10.0)), 30);
    expect_labels_clear(na_k_mg_svg(cluster(4.0, 92.0, 4.0)), 30);
    SCOPED_TRACE("Cl-SO4-HCO3");
    expect_labels_clear(cl_so4_hco3_svg(cluster(90.0, 5.0, 5.0)), 30);
    expect_labels_clear(cl_so4_hco3_svg(cluster(30.0, 40.0, 30.0)), 30);
}

// The immature-water line: every vertex has a maturity index of 2.0, worked
// back from its place: a, b, c from the frame, then Na = 1000 a, K = 100 b,
// Mg = c^2 and 0.315 log10(K^2/Mg) - log10(K/Na).
TEST(Diagrams, ImmatureLineAndFieldNames) {
    const std::string svg = na_k_mg_svg({});
    const std::string_view line = attribute_text(element_with(svg, "id=\"immature-line\""), "points");
    int vertices = 0;
    for (std::size_t at = 0; at < line.size(); ++vertices) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view pair = line.substr(at, end - at);
        const std::size_t comma = pair.find(',');
        Xy v;
        std::from_chars(pair.data(), pair.data() + comma, v.x);
        std::from_chars(pair.data() + comma + 1, pair.data() + pair.size(), v.y);
        at = end + 1;
        // The inverse of ternary_xy: a from the height, then b and c along the base.
        const double a = (kBase - v.y) / (kBase - 90.0);
        const double c = (v.x - 100.0 - 300.0 * a) / 600.0;
        const double b = 1.0 - a - c;
        if (a < 1e-3 || b < 1e-3 || c < 1e-3) continue;  // the two decimals say too little there
        const double index = 0.315 * std::log10(1e4 * b * b / (c * c)) - std::log10(100.0 * b / (1000.0 * a));
        // Two decimals of a pixel move the index by at most a few thousandths where the shares are above 5 %.
        if (a > 0.05 && b > 0.05 && c > 0.05) {
            EXPECT_NEAR(index, 2.0, 0.01) << v.x << "," << v.y;
        }
    }
    EXPECT_GT(vertices, 50);
    const std::vector<std::string> fields = texts_of(svg, "field");
    for (const char* name : {"full equilibrium", "partial equilibration", "immature waters"})
        EXPECT_NE(std::find(fields.begin(), fields.end(), name), fields.end()) << name;

    // Cl-SO4-HCO3: 20, 40, 60 and 80 % on each of the three sides.
    const std::vector<std::string> grid = texts_of(cl_so4_hco3_svg({}), "grid-label");
    for (const char* share : {"20%", "40%", "60%", "80%"})
        EXPECT_EQ(std::count(grid.begin(), grid.end(), share), 3) << share;
}

TEST(Diagrams, LabelsAreEscapedForXml) {
    struct Case {
        std::string raw, escaped;
    };
    const Case cases[] = {
        {"A&B <1> \"q\" 'x'", "A&amp;B &lt;1&gt; &quot;q&quot; &apos;x&apos;"},
        {"N\xE1mafjall", "N\xC3\xA1mafjall"},             // Latin-1 a-acute becomes UTF-8
        {"\xE2\x88\x9A" "Mg 5\xC2\xB0", "\xE2\x88\x9A" "Mg 5\xC2\xB0"},  // valid UTF-8 kept
        {"tab\there\x01", "tab here "},                   // control characters
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // an overlong form is not UTF-8
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},                 // U+FFFE is no XML character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(xml_text(c.raw), c.escaped);
    }
    const std::vector<DiagramPoint> samples = {{"A&B <1>", 20.0, 60.0, 20.0, ""}};
    EXPECT_NE(cl_so4_hco3_svg(samples).find(">A&amp;B &lt;1&gt;</text>"), std::string::npos);
}

TEST(Diagrams, BothDocumentsAreWellFormedXml) {
    const std::vector<DiagramPoint> samples = {
        {"A&B <1> \"q\" 'x'", 30.0, 30.0, 40.0, ""},
        {"N\xE1mafjall \x01", 10.0, 80.0, 10.0, ""},
        {"skipped & named", -1.0, 0.0, 0.0, ""}};
    for (const std::string& svg : {na_k_mg_svg(samples), cl_so4_hco3_svg(samples), na_k_mg_svg({})}) {
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
        const auto verdict = xmllint_accepts(svg);
        if (!verdict) GTEST_SKIP() << "xmllint is not installed: the XML check was not made";
        EXPECT_TRUE(*verdict) << svg;
    }
}

TEST(Diagrams, CornerLabelsAndFieldNamesAreText) {
    const std::string nkm = na_k_mg_svg({});
    for (const char* corner : {">Na/1000</text>", ">K/100</text>", ">\xE2\x88\x9AMg</text>"})
        EXPECT_NE(nkm.find(corner), std::string::npos) << corner;

    const std::string csh = cl_so4_hco3_svg({});
    for (const char* corner : {">Cl</text>", ">SO\xE2\x82\x84</text>", ">HCO\xE2\x82\x83</text>"})
        EXPECT_NE(csh.find(corner), std::string::npos) << corner;

    // Each field name sits nearer its own place than the others: mature waters by
    // the Cl corner, steam-heated by SO4, peripheral by HCO3, volcanic by the
    // middle of the Cl-SO4 side.
    const Xy places[] = {{400.0, 90.0}, {100.0, kBase}, {700.0, kBase}, {250.0, (90.0 + kBase) / 2.0}};
    const struct {
        const char* id;
        const char* name;
        int place;
    } fields[] = {{"field-mature", "mature waters", 0},
                  {"field-steam-heated", "steam-heated waters", 1},
                  {"field-peripheral", "peripheral waters", 2},
                  {"field-volcanic", "volcanic waters", 3}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        const auto e = element_with(csh, std::string("id=\"") + f.id + "\"");
        EXPECT_NE(csh.find(std::string(e) + f.name + "</text>"), std::string::npos);
        const Xy at = point(e, "x", "y");
        int nearest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::hypot(at.x - places[i].x, at.y - places[i].y) <
                std::hypot(at.x - places[nearest].x, at.y - places[nearest].y))
                nearest = i;
        EXPECT_EQ(nearest, f.place);
    }
}

}  // namespace
}  // namespace halmor::test
