#include "interpret/diagrams.hpp"

#include <cmath>
#include <vector>

#include "interpret/svg.hpp"
#include "io/text.hpp"

namespace halmor {
namespace {

using svg::put_line;
using svg::put_number;
using svg::put_text;

// Giggenbach's Na/K ratio (mg/kg) at t_celsius: log10(Na/K) = 1390 / T - 1.75.
double na_over_k(double t_celsius) {
    const Ratio& f = kNaKGiggenbachFit;
    return std::pow(10.0, f.a / (t_celsius + kZeroCelsius) - f.b);
}
// Giggenbach's log10(K^2/Mg) (mg/kg) at t_celsius: 14.0 - 4410 / T.
double log_k2_over_mg(double t_celsius) {
    const Ratio& f = kKMgGiggenbachFit;
    return f.b - f.a / (t_celsius + kZeroCelsius);
}

// On the diagram, a / b = (Na/1000) / (K/100) = (Na/K) / 10.
double a_over_b(double t_celsius) { return na_over_k(t_celsius) / 10.0; }
// On the diagram, b / c = (K/100) / sqrt(Mg), so log10(b / c) = log10(K^2/Mg) / 2 - 2.
double b_over_c(double t_celsius) { return std::pow(10.0, log_k2_over_mg(t_celsius) / 2.0 - 2.0); }

// ---- what both diagrams share ----------------------------------------------

constexpr double kLabelSize = 11.0;  // the samples' labels
constexpr double kPointRadius = 4.5;
constexpr double kNoteSize = 12.0;
constexpr double kNoteLine = 18.0;

// A diagram being written: its text, and the boxes of its fixed texts, which
// the samples' labels keep clear of.
struct Figure {
    std::string title;  // already escaped
    std::string out;    // the document's body
    std::vector<Box> fixed;

    void text(Xy at, std::string_view raw, double size, Anchor anchor, std::string_view cls,
              std::string_view extra = {}, double degrees = 0.0) {
        fixed.push_back(svg::put_boxed_text(out, at, raw, size, anchor, degrees, cls, extra));
    }
};

void put_frame(Figure& f) {
    const Xy corners[] = {kCornerTop, kCornerLeft, kCornerRight};
    svg::put_polygon(f.out, corners, "id=\"frame\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"");
}

// The corner names: top, bottom left, bottom right.
void put_corner_labels(Figure& f, std::string_view top, std::string_view left, std::string_view right) {
    f.out += "<g id=\"corners\" font-weight=\"bold\">\n";
    f.text({kCornerTop.x, kCornerTop.y - 14.0}, top, 16.0, Anchor::middle, "corner");
    f.text({kCornerLeft.x - 10.0, kCornerLeft.y + 6.0}, left, 16.0, Anchor::end, "corner");
    f.text({kCornerRight.x + 10.0, kCornerRight.y + 6.0}, right, 16.0, Anchor::start, "corner");
    f.out += "</g>\n";
}

// A point is drawn when it has coordinates whose shares are finite, none
// negative, and sum above zero; else the reason it is not.
std::string not_drawn_because(const DiagramPoint& p) {
    if (!p.missing.empty()) return p.missing;
    const double sum = p.a + p.b + p.c;
    if (!std::isfinite(sum)) return "coordinates not finite";
    if (p.a < 0.0 || p.b < 0.0 || p.c < 0.0) return "a share is negative";
    if (!(sum > 0.0)) return "the shares sum to zero";
    return "";
}

void put_sample(std::string& out, std::size_t k, Xy p, const std::string& label, const PlacedLabel& l) {
    out += "<g id=\"sample-" + std::to_string(k) + "\">\n<circle class=\"sample\"";
    svg::put_attr(out, "cx", p.x);
    svg::put_attr(out, "cy", p.y);
    out += " r=\"" + svg::number(kPointRadius) + "\" fill=\"#2e7d32\" stroke=\"#000000\" stroke-width=\"0.8\"/>\n";
    if (l.placed) {
        if (l.leader)
            put_line(out, l.leader_from, l.leader_to, "class=\"leader\" stroke=\"#1b4d1e\" stroke-width=\"0.6\"");
        svg::put_boxed_text(out, l.at, label, kLabelSize, Anchor::start, 0.0, "sample-label", "fill=\"#1b4d1e\"");
    }
    out += "</g>\n";
}

// The notes below the triangle, from y on.
void put_notes(std::string& out, const std::vector<std::string>& lines, double y) {
    for (const std::string& line : lines) {
        put_text(out, {20.0, y}, xml_text(line),
                 "class=\"not-plotted\" font-size=\"" + svg::number(kNoteSize) + "\" font-family=\"" +
                     std::string(kLabelFont) + "\"");
        y += kNoteLine;
    }
}

// Each drawable sample a labelled point; the others, and the labels without
// room, named below the triangle. Ends the document.
std::string finish(Figure& f, std::span<const DiagramPoint> samples) {
    std::vector<Xy> points;
    std::vector<std::string> labels;
    std::vector<std::string> not_plotted;
    for (const DiagramPoint& s : samples) {
        const std::string label = s.label.empty() ? "(no name)" : s.label;
        if (const std::string why = not_drawn_because(s); !why.empty()) {
            std::string item = label;
            item.append(" (").append(why).append(")");
            not_plotted.push_back(std::move(item));
            continue;
        }
        points.push_back(ternary_xy({s.a, s.b, s.c}));
        labels.push_back(label);
    }
    const Box area{5.0, 52.0, kDiagramWidth - 5.0, kDiagramHeight - 20.0};
    const std::vector<PlacedLabel> placed = place_labels(points, labels, kLabelSize, kPointRadius, f.fixed, area);
    std::vector<std::string> unlabelled;
    f.out += "<g id=\"samples\">\n";
    for (std::size_t k = 0; k < points.size(); ++k) {
        put_sample(f.out, k, points[k], labels[k], placed[k]);
        if (!placed[k].placed) unlabelled.push_back(labels[k]);
    }
    f.out += "</g>\n";
    std::vector<std::string> notes;
    if (!not_plotted.empty()) notes = svg::wrapped("Not plotted:", not_plotted, kDiagramWidth - 40.0);
    if (!unlabelled.empty())
        for (std::string& line : svg::wrapped("No room for the labels of:", unlabelled, kDiagramWidth - 40.0))
            notes.push_back(std::move(line));
    put_notes(f.out, notes, kDiagramHeight - 4.0);
    // The height grows with the notes.
    std::string doc =
        svg::open_document(f.title, kDiagramWidth, kDiagramHeight + kNoteLine * static_cast<double>(notes.size()));
    doc += f.out;
    doc += "</svg>\n";
    return doc;
}

}  // namespace

Xy ternary_xy(const Ternary& p) {
    const double sum = p.a + p.b + p.c;
    return {(p.a * kCornerTop.x + p.b * kCornerLeft.x + p.c * kCornerRight.x) / sum,
            (p.a * kCornerTop.y + p.b * kCornerLeft.y + p.c * kCornerRight.y) / sum};
}

Ternary na_k_isotherm_end(double t_celsius) {
    const double r = a_over_b(t_celsius);
    return {100.0 * r / (1.0 + r), 100.0 / (1.0 + r), 0.0};
}

Ternary k_mg_isotherm_end(double t_celsius) {
    const double q = b_over_c(t_celsius);
    return {0.0, 100.0 * q / (1.0 + q), 100.0 / (1.0 + q)};
}

Ternary full_equilibrium_point(double t_celsius) {
    // a = r b and c = b / q on both isotherms; a + b + c = 100.
    const double r = a_over_b(t_celsius);
    const double q = b_over_c(t_celsius);
    const double b = 100.0 / (r + 1.0 + 1.0 / q);
    return {r * b, b, b / q};
}

Ternary maturity_point(double index, double log_k_over_mg) {
    // With K = 100 b, Na = 1000 a and Mg = c^2 (one scale s for all three),
    // K^2/Mg = 10^4 (b/c)^2 and K/Na = b / (10 a), so the index
    // 0.315 log10(K^2/Mg) - log10(K/Na) = 0.315 (4 + 2 log10(b/c)) + 1 + log10(a/b).
    const double log_a_over_b = index - 1.0 - kMaturityK2Mg * (4.0 + 2.0 * log_k_over_mg);
    const double r = std::pow(10.0, log_a_over_b);
    const double q = std::pow(10.0, log_k_over_mg);
    const double b = 100.0 / (r + 1.0 + 1.0 / q);
    return {r * b, b, b / q};
}

namespace {

void put_na_k_isotherms(Figure& f, const std::string& colour) {
    // Na/K isotherms: from the sqrt(Mg) corner to the Na-K side, labelled
    // beyond that side along its outward normal.
    f.out += "<g id=\"na-k-isotherms\" stroke=\"" + colour + "\" stroke-width=\"0.8\">\n";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC)
        put_line(f.out, kCornerRight, ternary_xy(na_k_isotherm_end(t)), "id=\"na-k-" + std::to_string(t) + "\"");
    f.out += "</g>\n<g id=\"na-k-labels\" fill=\"" + colour + "\">\n";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC) {
        const Xy end = ternary_xy(na_k_isotherm_end(t));
        f.text({end.x - 6.0 * 0.8660254037844386, end.y - 6.0 * 0.5 + 3.5}, std::to_string(t), 10.0, Anchor::end,
               "isotherm-label");
    }
    f.out += "</g>\n";
}

void put_k_mg_isotherms(Figure& f, const std::string& colour) {
    // K/Mg isotherms: from the Na corner to the K-Mg side, labelled below it
    // with the labels turned upright. Near K the lines crowd: a label closer
    // than a label's width to the last one of the first row goes to a second
    // row below it, joined to its isotherm by a dotted leader that runs down
    // between the labels of the first row.
    f.out += "<g id=\"k-mg-isotherms\" stroke=\"" + colour + "\" stroke-width=\"0.8\">\n";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC)
        put_line(f.out, kCornerTop, ternary_xy(k_mg_isotherm_end(t)), "id=\"k-mg-" + std::to_string(t) + "\"");
    f.out += "</g>\n<g id=\"k-mg-labels\" fill=\"" + colour + "\">\n";
    constexpr double kLabelWidth = 11.0;                  // upright, across the line
    constexpr double kFirstRow = 6.0, kSecondRow = 30.0;  // below the side
    double last_first_row_x = kDiagramWidth * 2.0;
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC) {
        const Xy end = ternary_xy(k_mg_isotherm_end(t));
        const bool first_row = std::abs(last_first_row_x - end.x) >= kLabelWidth;
        Xy at{end.x + 3.5, end.y + kFirstRow};  // the baseline, so the turned text is centred on the line
        if (first_row) {
            last_first_row_x = end.x;
        } else {
            put_line(f.out, end, {end.x, end.y + kSecondRow - 2.0},
                     "stroke=\"" + colour + "\" stroke-width=\"0.6\" stroke-dasharray=\"1.5,1.5\"");
            at.y = end.y + kSecondRow;
        }
        f.text(at, std::to_string(t), 10.0, Anchor::end, "isotherm-label", {}, -90.0);
    }
    f.out += "</g>\n";
}

// A polyline through the given points.
void put_polyline(std::string& out, const std::vector<Xy>& points, std::string_view extra) {
    out += "<polyline ";
    out += extra;
    out += " fill=\"none\" points=\"";
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k > 0) out += ' ';
        put_number(out, points[k].x);
        out += ',';
        put_number(out, points[k].y);
    }
    out += "\"/>\n";
}

void put_full_equilibrium(Figure& f) {
    // The full-equilibrium curve, every degree, so it passes through each
    // crossing of isotherms of the same temperature.
    std::vector<Xy> curve;
    for (int t = kIsothermFirstC; t <= kIsothermLastC; ++t) curve.push_back(ternary_xy(full_equilibrium_point(t)));
    put_polyline(f.out, curve, "id=\"full-equilibrium\" stroke=\"#000000\" stroke-width=\"2\"");
    // Its name above its highest point.
    Xy top = curve.front();
    for (const Xy& p : curve)
        if (p.y < top.y) top = p;
    f.text({top.x, top.y - 10.0}, "full equilibrium", 12.0, Anchor::middle, "field", "font-style=\"italic\"");
}

void put_immature_line(Figure& f) {
    // The maturity index 2.0, from near the K corner to near the sqrt(Mg)
    // corner, every 0.05 in log10((K/100)/sqrt(Mg)) from 3 down to -3.
    std::vector<Xy> line;
    for (int k = 60; k >= -60; --k) line.push_back(ternary_xy(maturity_point(kMaturityImmature, k / 20.0)));
    put_polyline(f.out, line, "id=\"immature-line\" stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6,4\"");
    f.out += "<g id=\"fields\" fill=\"#555555\" font-style=\"italic\">\n";
    f.text(ternary_xy({30.0, 22.0, 48.0}), "partial equilibration", 12.0, Anchor::middle, "field");
    f.text(ternary_xy({3.0, 22.0, 75.0}), "immature waters", 12.0, Anchor::middle, "field");
    f.out += "</g>\n";
}

void put_na_k_mg_legend(Figure& f, const std::string& na_k_colour, const std::string& k_mg_colour) {
    // Legend, right of the Na corner; the labels keep clear of it.
    f.out += "<g id=\"legend\" font-size=\"12\">\n";
    const double x0 = 500.0, y0 = 80.0;
    const std::string_view items[][3] = {
        {na_k_colour, "Na/K isotherms, \u00B0C", ""},
        {k_mg_colour, "K/Mg isotherms, \u00B0C", ""},
        {"#000000", "full equilibrium", ""},
        {"#000000", "maturity index 2.0", "stroke-dasharray=\"6,4\""},
    };
    double y = y0;
    for (const auto& [colour, text, dash] : items) {
        put_line(f.out, {x0, y}, {x0 + 30.0, y},
                 "stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" " + std::string(dash));
        put_text(f.out, {x0 + 38.0, y}, text, "dy=\"0.35em\"");
        y += 20.0;
    }
    const Ratio& nk = kNaKGiggenbachFit;
    const Ratio& km = kKMgGiggenbachFit;
    put_text(f.out, {x0, y}, "Giggenbach 1988: log(Na/K) = " + io::shortest(nk.a) + "/T - " + with_point(nk.b) + ",",
             "dy=\"0.35em\" font-size=\"10\"");
    put_text(f.out, {x0, y + 14.0},
             "log(K\u00B2/Mg) = " + with_point(km.b) + " - " + io::shortest(km.a) + "/T, mg/kg, T in K",
             "dy=\"0.35em\" font-size=\"10\"");
    f.out += "</g>\n";
    f.fixed.push_back({x0 - 4.0, y0 - 10.0, kDiagramWidth - 5.0, y + 22.0});
}

void put_grid(Figure& f) {
    // A light grid every 20 %: lines of equal share of each corner, each
    // labelled where it meets a side: Cl on the left side, SO4 on the
    // bottom, HCO3 on the right, each share rising towards its corner.
    f.out += "<g id=\"grid\" stroke=\"#d0d0d0\" stroke-width=\"0.7\">\n";
    for (int s = 20; s < 100; s += 20) {
        const double v = s, w = 100 - s;
        put_line(f.out, ternary_xy({v, w, 0}), ternary_xy({v, 0, w}));
        put_line(f.out, ternary_xy({w, v, 0}), ternary_xy({0, v, w}));
        put_line(f.out, ternary_xy({w, 0, v}), ternary_xy({0, w, v}));
    }
    f.out += "</g>\n<g id=\"grid-labels\" fill=\"#777777\">\n";
    for (int s = 20; s < 100; s += 20) {
        const double v = s, w = 100 - s;
        const std::string text = std::to_string(s) + "%";
        const Xy cl = ternary_xy({v, w, 0});
        f.text({cl.x - 6.0, cl.y + 3.5}, text, 10.0, Anchor::end, "grid-label");
        const Xy so4 = ternary_xy({0, v, w});
        f.text({so4.x, so4.y + 15.0}, text, 10.0, Anchor::middle, "grid-label");
        const Xy hco3 = ternary_xy({w, 0, v});
        f.text({hco3.x + 6.0, hco3.y + 3.5}, text, 10.0, Anchor::start, "grid-label");
    }
    f.out += "</g>\n";
}

}  // namespace

std::string na_k_mg_svg(std::span<const DiagramPoint> samples) {
    Figure f{"Na-K-Mg (Giggenbach 1988)", {}, {}};
    const std::string na_k_colour = "#1f5fa8";
    const std::string k_mg_colour = "#b03a2e";
    put_na_k_isotherms(f, na_k_colour);
    put_k_mg_isotherms(f, k_mg_colour);
    put_full_equilibrium(f);
    put_immature_line(f);
    put_frame(f);
    put_corner_labels(f, "Na/1000", "K/100", "\u221AMg");
    put_na_k_mg_legend(f, na_k_colour, k_mg_colour);
    return finish(f, samples);
}

std::string cl_so4_hco3_svg(std::span<const DiagramPoint> samples) {
    Figure f{"Cl-SO\u2084-HCO\u2083 (relative mg/kg)", {}, {}};
    put_grid(f);
    put_frame(f);
    put_corner_labels(f, "Cl", "SO\u2084", "HCO\u2083");

    // The fields: mature waters near Cl, volcanic waters along the Cl-SO4
    // side, steam-heated waters near SO4, peripheral waters near HCO3.
    f.out += "<g id=\"fields\" fill=\"#555555\" font-style=\"italic\">\n";
    f.text(ternary_xy({72.0, 10.0, 18.0}), "mature waters", 14.0, Anchor::middle, "field", "id=\"field-mature\"");
    const Xy volcanic = ternary_xy({45.0, 47.0, 8.0});
    f.text(volcanic, "volcanic waters", 14.0, Anchor::middle, "field", "id=\"field-volcanic\"", -60.0);
    f.text(ternary_xy({6.0, 80.0, 14.0}), "steam-heated waters", 14.0, Anchor::middle, "field",
           "id=\"field-steam-heated\"");
    f.text(ternary_xy({6.0, 14.0, 80.0}), "peripheral waters", 14.0, Anchor::middle, "field",
           "id=\"field-peripheral\"");
    f.out += "</g>\n";
    return finish(f, samples);
}

}  // namespace halmor
