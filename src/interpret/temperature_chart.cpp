/*
 * Draws the geothermometer chart as one SVG document: one row per ChartRow, each estimate placed
 * on a shared temperature axis as a marker whose shape and colour kMarkers gives by id, with the
 * measured temperature as a bar and the reservoir quartz as a cross. chart_row turns a list of
 * Geothermometer results into such a row. temperatures_svg sizes the label column and the axis
 * from all rows, then writes legend, row bands, axis and rows in that order, so later elements
 * paint over earlier ones. Only then is the body wrapped by open_document, whose height needs the
 * plot's bottom.
 */
#include "interpret/temperature_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "interpret/labels.hpp"
#include "interpret/svg.hpp"

namespace halmor {
namespace {

using svg::number;
using svg::put_line;
using svg::put_text;

enum class Shape { circle, square, diamond, up, down };

struct Marker {
    std::string_view id;
    Shape shape;
    std::string_view colour;
    std::string_view legend;
};

// Silica thermometers in blue and teal, cation ones in red, orange and purple.
constexpr std::string_view kBlue = "#1f5fa8", kTeal = "#138d75", kRed = "#c0392b", kOrange = "#e67e22",
                           kPurple = "#7d3c98";
// The order here is the legend's order, filled row by row in three columns; marker_of scans it,
// and an id not found here is never drawn.
constexpr std::array<Marker, 17> kMarkers{{
    {"quartz_no_steam_loss", Shape::circle, kBlue, "quartz, Fournier 1977"},
    {"quartz_max_steam_loss", Shape::down, kBlue, "quartz, max. steam loss, Fournier 1977"},
    {"chalcedony", Shape::square, kBlue, "chalcedony, Fournier 1977"},
    {"quartz_fournier_potter_1982", Shape::diamond, kBlue, "quartz, Fournier and Potter 1982"},
    {"amorphous_silica_fournier_1977", Shape::up, kTeal, "amorphous silica, Fournier 1977"},
    {"alpha_cristobalite_fournier_1977", Shape::square, kTeal, "\u03B1-cristobalite, Fournier 1977"},
    {"beta_cristobalite_fournier_1977", Shape::diamond, kTeal, "\u03B2-cristobalite, Fournier 1977"},
    {"quartz_arnorsson_1983", Shape::circle, kTeal, "quartz, Arn\u00F3rsson et al. 1983"},
    {"chalcedony_arnorsson_1983", Shape::down, kTeal, "chalcedony, Arn\u00F3rsson et al. 1983"},
    {"na_k_fournier_1979", Shape::circle, kRed, "Na/K, Fournier 1979"},
    {"na_k_giggenbach_1988", Shape::square, kRed, "Na/K, Giggenbach 1988"},
    {"na_k_arnorsson_1983", Shape::diamond, kRed, "Na/K, Arn\u00F3rsson et al. 1983"},
    {"na_k_truesdell_1976", Shape::up, kRed, "Na/K, Truesdell 1976"},
    {"na_k_tonani_1980", Shape::down, kRed, "Na/K, Tonani 1980"},
    {"na_k_nieva_1987", Shape::circle, kOrange, "Na/K, Nieva and Nieva 1987"},
    {"k_mg_giggenbach_1988", Shape::square, kPurple, "K/Mg, Giggenbach 1988"},
    {"na_k_ca_fournier_truesdell_1973", Shape::diamond, kPurple, "Na-K-Ca, Fournier and Truesdell 1973"},
}};

constexpr double kWidth = 960.0;
constexpr double kRight = 930.0;  // the axis ends here
constexpr double kRow = 20.0;
constexpr double kMarker = 4.5;  // half the size of a marker
constexpr double kRowLabelSize = 12.0;
constexpr double kLegendRow = 17.0;
constexpr std::size_t kLegendColumns = 3;

const Marker* marker_of(std::string_view id) {
    for (const Marker& m : kMarkers)
        if (m.id == id) return &m;
    return nullptr;
}

// hollow keeps the colour for the stroke and fills white; style closes each element, so it is
// appended last.
void put_marker(std::string& out, Xy p, Shape shape, std::string_view colour, bool hollow) {
    const std::string style = " fill=\"" + std::string(hollow ? "#ffffff" : colour) + "\" stroke=\"" +
                              std::string(colour) + "\" stroke-width=\"1.2\"/>\n";
    const double r = kMarker;
    switch (shape) {
        case Shape::circle:
            out += "<circle cx=\"" + number(p.x) + "\" cy=\"" + number(p.y) + "\" r=\"" + number(r) + "\"" + style;
            return;
        case Shape::square:
            out += "<rect x=\"" + number(p.x - r * 0.9) + "\" y=\"" + number(p.y - r * 0.9) + "\" width=\"" +
                   number(1.8 * r) + "\" height=\"" + number(1.8 * r) + "\"" + style;
            return;
        default: break;
    }
    std::array<Xy, 4> v{};
    std::size_t n = 3;
    if (shape == Shape::diamond) {
        v = {{{p.x, p.y - r * 1.2}, {p.x + r, p.y}, {p.x, p.y + r * 1.2}, {p.x - r, p.y}}};
        n = 4;
    } else {
        // SVG y grows downward, so up (s = 1) puts the apex 5.175 px above p and the base 3.825 px
        // below it, 4.95 px to each side; down mirrors this. Triangles use three of the four
        // corners.
        const double s = shape == Shape::up ? 1.0 : -1.0;
        v = {{{p.x, p.y - s * r * 1.15}, {p.x + r * 1.1, p.y + s * r * 0.85}, {p.x - r * 1.1, p.y + s * r * 0.85}}};
    }
    std::string points;
    for (std::size_t k = 0; k < n; ++k) points += (k ? " " : "") + number(v[k].x) + "," + number(v[k].y);
    out += "<polygon points=\"" + points + "\"" + style;
}

// The measured temperature: a black upright bar; the reservoir quartz: a black cross.
void put_measured(std::string& out, Xy p) {
    put_line(out, {p.x, p.y - 7.0}, {p.x, p.y + 7.0}, "class=\"measured\" stroke=\"#000000\" stroke-width=\"2.5\"");
}
void put_reservoir(std::string& out, Xy p) {
    const double r = kMarker;
    put_line(out, {p.x - r, p.y - r}, {p.x + r, p.y + r},
             "class=\"reservoir\" stroke=\"#000000\" stroke-width=\"1.6\"");
    put_line(out, {p.x - r, p.y + r}, {p.x + r, p.y - r}, "stroke=\"#000000\" stroke-width=\"1.6\"");
}

struct Axis {
    double left = 0.0;  // x of 0 C
    double top_c = 400.0;
    // Temperatures outside 0 to top_c are clamped to the ends. With left 200 and top_c 400, 100 C
    // lands at 200 + 730 * 0.25 = 382.5.
    double x(double t) const { return left + (kRight - left) * std::clamp(t, 0.0, top_c) / top_c; }
    bool beyond(double t) const { return t < 0.0 || t > top_c; }
};

// The axis' end: the hottest figure rounded up to 50 C, from 100 C to 400 C.
double axis_top(std::span<const ChartRow> rows) {
    // Starting at 0 means an empty chart, or one with only negative figures, still gets the 100 C
    // floor.
    double hottest = 0.0;
    for (const ChartRow& r : rows) {
        for (const ChartFigure& f : r.figures)
            if (f.t_celsius <= 400.0) hottest = std::max(hottest, f.t_celsius);
        if (r.measured_c && *r.measured_c <= 400.0) hottest = std::max(hottest, *r.measured_c);
    }
    // A hottest figure of 237 C gives ceil(4.74) * 50 = 250. Since top_c is never below 100,
    // Axis::x never divides by zero.
    return std::clamp(std::ceil(hottest / 50.0) * 50.0, 100.0, 400.0);
}

// The legend, from y on; returns the y below it.
double put_legend(std::string& out, double y) {
    out += "<g id=\"legend\" font-size=\"11\">\n";
    // Three columns of 306.67 px starting at x 30.
    const double column = (kWidth - 40.0) / static_cast<double>(kLegendColumns);
    std::size_t k = 0;
    const auto at = [&](std::size_t i) {
        const std::size_t row = i / kLegendColumns;
        return Xy{30.0 + column * static_cast<double>(i % kLegendColumns), y + kLegendRow * static_cast<double>(row)};
    };
    for (const Marker& m : kMarkers) {
        const Xy p = at(k++);
        put_marker(out, p, m.shape, m.colour, false);
        put_text(out, {p.x + 10.0, p.y + 4.0}, xml_text(m.legend));
    }
    const Xy measured = at(k++);
    put_measured(out, measured);
    put_text(out, {measured.x + 10.0, measured.y + 4.0}, "measured temperature (temp_C)");
    const Xy reservoir = at(k++);
    put_reservoir(out, reservoir);
    put_text(out, {reservoir.x + 10.0, reservoir.y + 4.0}, "reservoir quartz (separated water)");
    const Xy hollow = at(k++);
    put_marker(out, hollow, Shape::circle, "#555555", true);
    put_text(out, {hollow.x + 10.0, hollow.y + 4.0}, "hollow: flagged in the summary");
    out += "</g>\n";
    // The 17 markers and the three fixed entries make 20, so ceil(20 / 3) = 7 rows. From y 66 this
    // returns 66 + 7 * 17 + 6 = 191.
    const std::size_t rows = (k + kLegendColumns - 1) / kLegendColumns;
    return y + kLegendRow * static_cast<double>(rows) + 6.0;
}

void put_axis(std::string& out, const Axis& a, double y0, double y1) {
    out += "<g id=\"axis\" font-size=\"11\" text-anchor=\"middle\">\n";
    // top_c is a multiple of 50, so the last grid line falls on kRight. Sums of 50 are exact in
    // double, so the loop reaches it.
    for (double t = 0.0; t <= a.top_c; t += 50.0) {
        const double x = a.x(t);
        put_line(out, {x, y0}, {x, y1}, "stroke=\"#d0d0d0\" stroke-width=\"0.7\"");
        put_text(out, {x, y1 + 14.0}, std::to_string(static_cast<int>(t)));
    }
    put_line(out, {a.left, y1}, {kRight, y1}, "stroke=\"#000000\" stroke-width=\"1\"");
    put_text(out, {(a.left + kRight) / 2.0, y1 + 30.0}, "temperature (\u00B0C)");
    out += "</g>\n";
}

void put_row(std::string& out, const ChartRow& r, const Axis& a, double y) {
    out += "<g class=\"row\">\n";
    // Right-aligned 10 px left of 0 C, in the same font and size that temperatures_svg used to
    // size the label column.
    put_text(out, {a.left - 10.0, y + 4.0}, xml_text(r.label.empty() ? "(no name)" : r.label),
             "class=\"row-label\" font-family=\"" + std::string(kLabelFont) + "\" font-size=\"" + number(kRowLabelSize) +
                 "\" text-anchor=\"end\"");
    if (!r.missing.empty())
        put_text(out, {a.left + 6.0, y + 4.0}, xml_text(r.missing),
                 "font-size=\"11\" font-style=\"italic\" fill=\"#777777\"");
    // Drawn before the markers so they lie over the bar. A measured value beyond the axis is
    // clamped to its end without an arrow.
    if (r.measured_c) put_measured(out, {a.x(*r.measured_c), y});
    for (const ChartFigure& f : r.figures) {
        const Marker* m = marker_of(f.id);
        if (!m) continue;
        const Xy p{a.x(f.t_celsius), y};
        if (a.beyond(f.t_celsius)) {
            // An arrow at the edge, pointing the way the figure lies.
            const double s = f.t_celsius > a.top_c ? 1.0 : -1.0;
            out += "<polygon points=\"" + number(p.x + s * 6.0) + "," + number(y) + " " + number(p.x) + "," +
                   number(y - 4.0) + " " + number(p.x) + "," + number(y + 4.0) + "\" fill=\"" + std::string(m->colour) +
                   "\"/>\n";
            continue;
        }
        put_marker(out, p, m->shape, m->colour, f.flagged);
    }
    // Drawn last so the cross stays visible over the markers.
    if (r.reservoir_quartz_c) put_reservoir(out, {a.x(*r.reservoir_quartz_c), y});
    out += "</g>\n";
}

}  // namespace

ChartRow chart_row(std::string label, std::optional<double> measured_c, const std::vector<Geothermometer>& all) {
    ChartRow r;
    r.label = std::move(label);
    r.measured_c = measured_c;
    for (const Geothermometer& g : all) {
        const Marker* m = marker_of(g.id);
        // Only results with a known id and a finite temperature become figures; any flag makes the
        // marker hollow.
        if (m && g.t_celsius && std::isfinite(*g.t_celsius))
            r.figures.push_back({m->id, *g.t_celsius, !g.flags.empty()});
    }
    return r;
}

std::string temperatures_svg(std::span<const ChartRow> rows) {
    std::size_t widest = 4;
    for (const ChartRow& r : rows) widest = std::max(widest, characters(r.label));
    Axis a;
    // Each label character counts kAdvance * 12 px, from a minimum of four characters, capped at
    // 240 px. Then 20 px of margin and a 16 px gap come before 0 C.
    a.left = 20.0 + std::min(240.0, kAdvance * kRowLabelSize * static_cast<double>(widest)) + 16.0;
    a.top_c = axis_top(rows);

    std::string body;
    // The legend starts at y 66, below the title at 40, and the plot starts 8 px under the legend.
    const double plot_top = put_legend(body, 66.0) + 8.0;
    // An empty chart still gets one row's height, so the axis has room.
    const double plot_bottom = plot_top + kRow * static_cast<double>(std::max<std::size_t>(rows.size(), 1));
    // y is the centre line of each row.
    double y = plot_top + kRow / 2;
    for (std::size_t k = 0; k < rows.size(); ++k, y += kRow)
        if (k % 2 == 1)
            body += "<rect x=\"10\" y=\"" + number(y - kRow / 2) + "\" width=\"" + number(kWidth - 20.0) +
                    "\" height=\"" + number(kRow) + "\" fill=\"#f4f4f4\"/>\n";
    put_axis(body, a, plot_top, plot_bottom);
    y = plot_top + kRow / 2;
    for (const ChartRow& r : rows) {
        put_row(body, r, a, y);
        y += kRow;
    }

    // The 44 px below the plot hold the tick labels, 14 px down, and the axis title, 30 px down.
    std::string doc = svg::open_document("Geothermometer temperatures (\u00B0C)", kWidth, plot_bottom + 44.0);
    doc += body;
    doc += "</svg>\n";
    return doc;
}

}  // namespace halmor
