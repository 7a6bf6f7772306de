#include "interpret/diagrams.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "io/text.hpp"

namespace halmor {
namespace {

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

// ---- SVG text -------------------------------------------------------------

// A number in fixed notation with two decimals; never "-0.00".
void put_number(std::string& out, double v) {
    char buf[512];  // room for any finite double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
    out += s;
}

std::string number(double v) {
    std::string s;
    put_number(s, v);
    return s;
}

void put_attr(std::string& out, std::string_view name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    put_number(out, v);
    out += '"';
}

// A line element; `extra` holds further attributes, already escaped.
void put_line(std::string& out, Xy p, Xy q, std::string_view extra = {}) {
    out += "<line";
    put_attr(out, "x1", p.x);
    put_attr(out, "y1", p.y);
    put_attr(out, "x2", q.x);
    put_attr(out, "y2", q.y);
    if (!extra.empty()) out.append(" ").append(extra);
    out += "/>\n";
}

// A text element at p; `content` and `extra` already escaped.
void put_text(std::string& out, Xy p, std::string_view content, std::string_view extra = {}) {
    out += "<text";
    put_attr(out, "x", p.x);
    put_attr(out, "y", p.y);
    if (!extra.empty()) out.append(" ").append(extra);
    out += '>';
    out += content;
    out += "</text>\n";
}

// transform="rotate(angle p.x p.y)"
std::string rotation(double degrees, Xy p) {
    return "transform=\"rotate(" + number(degrees) + " " + number(p.x) + " " + number(p.y) + ")\"";
}

void put_polygon(std::string& out, std::span<const Xy> corners, std::string_view extra) {
    out += "<polygon points=\"";
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (i > 0) out += ' ';
        put_number(out, corners[i].x);
        out += ',';
        put_number(out, corners[i].y);
    }
    out += "\" ";
    out += extra;
    out += "/>\n";
}

std::string open_document(std::string_view title) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    put_attr(out, "width", kDiagramWidth);
    put_attr(out, "height", kDiagramHeight);
    out += " viewBox=\"0 0 " + number(kDiagramWidth) + " " + number(kDiagramHeight) + "\"";
    out += " font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n";
    out += "<title>" + std::string(title) + "</title>\n";
    out += "<rect x=\"0\" y=\"0\"";
    put_attr(out, "width", kDiagramWidth);
    put_attr(out, "height", kDiagramHeight);
    out += " fill=\"#ffffff\"/>\n";
    put_text(out, {kDiagramWidth / 2.0, 40.0}, title, "font-size=\"18\" text-anchor=\"middle\"");
    return out;
}

void put_frame(std::string& out) {
    const Xy corners[] = {kCornerTop, kCornerLeft, kCornerRight};
    put_polygon(out, corners, "id=\"frame\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"");
}

// The corner labels: top, bottom left, bottom right (already escaped).
void put_corner_labels(std::string& out, std::string_view top, std::string_view left, std::string_view right) {
    out += "<g id=\"corners\" font-size=\"16\" font-weight=\"bold\">\n";
    put_text(out, {kCornerTop.x, kCornerTop.y - 14.0}, top, "text-anchor=\"middle\"");
    put_text(out, {kCornerLeft.x - 10.0, kCornerLeft.y + 6.0}, left, "text-anchor=\"end\"");
    put_text(out, {kCornerRight.x + 10.0, kCornerRight.y + 6.0}, right, "text-anchor=\"start\"");
    out += "</g>\n";
}

// A point is drawn when its shares are finite, none negative, and sum above zero.
bool drawable(const DiagramPoint& p) {
    const double sum = p.a + p.b + p.c;
    return std::isfinite(sum) && p.a >= 0.0 && p.b >= 0.0 && p.c >= 0.0 && sum > 0.0;
}

// Each drawable sample a labelled point; the others named in a note at the foot.
void put_samples(std::string& out, std::span<const DiagramPoint> samples) {
    out += "<g id=\"samples\">\n";
    std::string not_drawn;
    // Labels already placed: a label that would cover one goes a line lower,
    // so that samples at or near one point stay readable.
    std::vector<Xy> placed;
    constexpr double kLine = 13.0;  // a label's height at 12 px
    const auto free_place = [&](Xy at, std::size_t chars) {
        const double width = 7.0 * static_cast<double>(chars);
        for (int tries = 0; tries < 12; ++tries) {
            bool clear = true;
            for (const Xy& q : placed)
                clear = clear && (std::abs(q.y - at.y) >= kLine || at.x >= q.x + width || q.x >= at.x + width);
            if (clear) break;
            at.y += kLine;
        }
        placed.push_back(at);
        return at;
    };
    for (const DiagramPoint& s : samples) {
        if (!drawable(s)) {
            if (!not_drawn.empty()) not_drawn += ", ";
            not_drawn += xml_text(s.label);
            continue;
        }
        const Xy p = ternary_xy({s.a, s.b, s.c});
        out += "<circle class=\"sample\"";
        put_attr(out, "cx", p.x);
        put_attr(out, "cy", p.y);
        out += " r=\"4.5\" fill=\"#2e7d32\" stroke=\"#000000\" stroke-width=\"0.8\"/>\n";
        put_text(out, free_place({p.x + 7.0, p.y - 7.0}, s.label.size()), xml_text(s.label),
                 "class=\"sample-label\" font-size=\"12\" fill=\"#1b4d1e\"");
    }
    out += "</g>\n";
    if (!not_drawn.empty())
        put_text(out, {20.0, kDiagramHeight - 14.0}, "Not plotted (no coordinates): " + not_drawn,
                 "id=\"not-plotted\" font-size=\"12\"");
}

}  // namespace

std::string xml_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        std::uint32_t cp = 0;
        std::size_t n = io::utf8_sequence(s, cp);
        if (n == 0) {  // not UTF-8: the byte is a Latin-1 character
            cp = static_cast<unsigned char>(s.front());
            n = 1;
        }
        s.remove_prefix(n);
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (cp < 0x20 || (cp >= 0x80 && cp < 0xA0))
                    out += ' ';
                else if (cp == 0xFFFE || cp == 0xFFFF)
                    io::put_utf8(out, 0xFFFD);
                else
                    io::put_utf8(out, cp);
        }
    }
    return out;
}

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

namespace {

void put_na_k_isotherms(std::string& out, const std::string& na_k_colour) {
    // Na/K isotherms: from the sqrt(Mg) corner to the Na-K side, labelled
    // beyond that side along its outward normal.
    out += "<g id=\"na-k-isotherms\" stroke=\"" + na_k_colour + "\" stroke-width=\"0.8\">\n";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC)
        put_line(out, kCornerRight, ternary_xy(na_k_isotherm_end(t)), "id=\"na-k-" + std::to_string(t) + "\"");
    out += "</g>\n<g id=\"na-k-labels\" font-size=\"10\" fill=\"" + na_k_colour + "\" text-anchor=\"end\">\n";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC) {
        const Xy end = ternary_xy(na_k_isotherm_end(t));
        put_text(out, {end.x - 6.0 * 0.8660254037844386, end.y - 6.0 * 0.5}, std::to_string(t), "dy=\"0.35em\"");
    }
    out += "</g>\n";
}

void put_k_mg_isotherms(std::string& out, const std::string& k_mg_colour) {
    // K/Mg isotherms: from the Na corner to the K-Mg side, labelled below it
    // with the labels turned upright. Near K the lines crowd: a label closer
    // than a label's width to the last one of the first row goes to a second
    // row below it, joined to its isotherm by a dotted leader that runs down
    // between the labels of the first row.
    out += "<g id=\"k-mg-isotherms\" stroke=\"" + k_mg_colour + "\" stroke-width=\"0.8\">\n";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC)
        put_line(out, kCornerTop, ternary_xy(k_mg_isotherm_end(t)), "id=\"k-mg-" + std::to_string(t) + "\"");
    out += "</g>\n<g id=\"k-mg-labels\" font-size=\"10\" fill=\"" + k_mg_colour + "\" text-anchor=\"end\">\n";
    constexpr double kLabelWidth = 11.0;                  // upright, across the line
    constexpr double kFirstRow = 6.0, kSecondRow = 30.0;  // below the side
    double last_first_row_x = kDiagramWidth * 2.0;
    for (int t = kIsothermFirstC; t <= kIsothermLastC; t += kIsothermStepC) {
        const Xy end = ternary_xy(k_mg_isotherm_end(t));
        const bool first_row = std::abs(last_first_row_x - end.x) >= kLabelWidth;
        Xy at{end.x, end.y + kFirstRow};
        if (first_row) {
            last_first_row_x = end.x;
        } else {
            put_line(out, end, {end.x, end.y + kSecondRow - 2.0},
                     "stroke=\"" + k_mg_colour + "\" stroke-width=\"0.6\" stroke-dasharray=\"1.5,1.5\"");
            at.y = end.y + kSecondRow;
        }
        put_text(out, at, std::to_string(t), "dy=\"0.35em\" " + rotation(-90.0, at));
    }
    out += "</g>\n";
}

void put_full_equilibrium(std::string& out) {
    // The full-equilibrium curve, every degree, so it passes through each
    // crossing of isotherms of the same temperature.
    out += "<polyline id=\"full-equilibrium\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" points=\"";
    for (int t = kIsothermFirstC; t <= kIsothermLastC; ++t) {
        const Xy p = ternary_xy(full_equilibrium_point(t));
        if (t > kIsothermFirstC) out += ' ';
        put_number(out, p.x);
        out += ',';
        put_number(out, p.y);
    }
    out += "\"/>\n";
    // Its name above its highest point.
    Xy top = ternary_xy(full_equilibrium_point(kIsothermFirstC));
    for (int t = kIsothermFirstC; t <= kIsothermLastC; ++t) {
        const Xy p = ternary_xy(full_equilibrium_point(t));
        if (p.y < top.y) top = p;
    }
    put_text(out, {top.x, top.y - 10.0}, "full equilibrium",
             "font-size=\"13\" font-style=\"italic\" text-anchor=\"middle\"");
}

void put_na_k_mg_legend(std::string& out, const std::string& na_k_colour, const std::string& k_mg_colour) {
    // Legend, right of the Na corner.
    out += "<g id=\"legend\" font-size=\"12\">\n";
    const double x0 = 500.0, y0 = 80.0;
    const std::string_view items[][2] = {
        {na_k_colour, "Na/K isotherms, \u00B0C"},
        {k_mg_colour, "K/Mg isotherms, \u00B0C"},
        {"#000000", "full equilibrium"},
    };
    double y = y0;
    for (const auto& [colour, text] : items) {
        put_line(out, {x0, y}, {x0 + 30.0, y}, "stroke=\"" + std::string(colour) + "\" stroke-width=\"2\"");
        put_text(out, {x0 + 38.0, y}, text, "dy=\"0.35em\"");
        y += 20.0;
    }
    const Ratio& nk = kNaKGiggenbachFit;
    const Ratio& km = kKMgGiggenbachFit;
    put_text(out, {x0, y}, "Giggenbach 1988: log(Na/K) = " + io::shortest(nk.a) + "/T - " + with_point(nk.b) + ",",
             "dy=\"0.35em\" font-size=\"10\"");
    put_text(out, {x0, y + 14.0},
             "log(K\u00B2/Mg) = " + with_point(km.b) + " - " + io::shortest(km.a) + "/T, mg/kg, T in K",
             "dy=\"0.35em\" font-size=\"10\"");
    out += "</g>\n";
}

}  // namespace

std::string na_k_mg_svg(std::span<const DiagramPoint> samples) {
    std::string out = open_document("Na-K-Mg (Giggenbach 1988)");
    const std::string na_k_colour = "#1f5fa8";
    const std::string k_mg_colour = "#b03a2e";
    put_na_k_isotherms(out, na_k_colour);
    put_k_mg_isotherms(out, k_mg_colour);
    put_full_equilibrium(out);
    put_frame(out);
    put_corner_labels(out, "Na/1000", "K/100", "\u221AMg");
    put_na_k_mg_legend(out, na_k_colour, k_mg_colour);
    put_samples(out, samples);
    out += "</svg>\n";
    return out;
}

std::string cl_so4_hco3_svg(std::span<const DiagramPoint> samples) {
    std::string out = open_document("Cl-SO\u2084-HCO\u2083 (relative mg/kg)");

    // A light grid every 20 %: lines of equal share of each corner.
    out += "<g id=\"grid\" stroke=\"#d0d0d0\" stroke-width=\"0.7\">\n";
    for (int s = 20; s < 100; s += 20) {
        const double v = s, w = 100 - s;
        put_line(out, ternary_xy({v, w, 0}), ternary_xy({v, 0, w}));
        put_line(out, ternary_xy({w, v, 0}), ternary_xy({0, v, w}));
        put_line(out, ternary_xy({w, 0, v}), ternary_xy({0, w, v}));
    }
    out += "</g>\n";

    put_frame(out);
    put_corner_labels(out, "Cl", "SO\u2084", "HCO\u2083");

    // The fields: mature waters near Cl, volcanic waters along the Cl-SO4
    // side, steam-heated waters near SO4, peripheral waters near HCO3.
    out += "<g id=\"fields\" font-size=\"14\" font-style=\"italic\" fill=\"#555555\" text-anchor=\"middle\">\n";
    put_text(out, ternary_xy({72.0, 10.0, 18.0}), "mature waters", "id=\"field-mature\"");
    const Xy volcanic = ternary_xy({45.0, 47.0, 8.0});
    put_text(out, volcanic, "volcanic waters", "id=\"field-volcanic\" " + rotation(-60.0, volcanic));
    put_text(out, ternary_xy({6.0, 80.0, 14.0}), "steam-heated waters", "id=\"field-steam-heated\"");
    put_text(out, ternary_xy({6.0, 14.0, 80.0}), "peripheral waters", "id=\"field-peripheral\"");
    out += "</g>\n";

    put_samples(out, samples);
    out += "</svg>\n";
    return out;
}

}  // namespace halmor
