/*
 * Builds SVG text by appending to a std::string: every coordinate goes through put_number, the
 * element writers are built from put_attr and put_text, and xml_text makes free text fit for XML.
 * open_document returns only the head of a document; the caller appends the elements and the
 * closing </svg> itself.
 */
#include "interpret/svg.hpp"

#include <charconv>
#include <cstdint>
#include <vector>

#include "io/text.hpp"

namespace halmor {

std::string xml_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        std::uint32_t cp = 0;
        std::size_t n = io::utf8_sequence(s, cp);
        // utf8_sequence gives 0 for a byte that starts no valid sequence; that one byte is taken
        // as its Latin-1 code point and re-encoded, so a lone 0xE9 comes out as the two bytes of
        // U+00E9 and the output stays UTF-8.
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
                // Code points below 0x20 (tab and newline included) and the C1 range 0x80 to 0x9F
                // each become one space; U+FFFE and U+FFFF are not XML characters, so they become
                // U+FFFD.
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

namespace svg {

void put_number(std::string& out, double v) {
    // The longest fixed form of a finite double, near 1.8e308, is 309 digits plus sign, point and
    // two decimals.
    char buf[512];  // room for any finite double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    // Rounding turns -0.004 into "-0.00"; a result made only of '-', '0' and '.' loses its sign,
    // while "-0.01" or "-inf" keep it.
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

void put_line(std::string& out, Xy p, Xy q, std::string_view extra) {
    out += "<line";
    put_attr(out, "x1", p.x);
    put_attr(out, "y1", p.y);
    put_attr(out, "x2", q.x);
    put_attr(out, "y2", q.y);
    if (!extra.empty()) out.append(" ").append(extra);
    out += "/>\n";
}

void put_text(std::string& out, Xy p, std::string_view content, std::string_view extra) {
    out += "<text";
    put_attr(out, "x", p.x);
    put_attr(out, "y", p.y);
    if (!extra.empty()) out.append(" ").append(extra);
    out += '>';
    out += content;
    out += "</text>\n";
}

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

std::string open_document(std::string_view title, double width, double height) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    put_attr(out, "width", width);
    put_attr(out, "height", height);
    // The viewBox equals width and height, so one user unit is one pixel.
    out += " viewBox=\"0 0 " + number(width) + " " + number(height) + "\"";
    out += " font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n";
    out += "<title>" + std::string(title) + "</title>\n";
    out += "<rect x=\"0\" y=\"0\"";
    put_attr(out, "width", width);
    put_attr(out, "height", height);
    out += " fill=\"#ffffff\"/>\n";
    put_text(out, {width / 2.0, 40.0}, title, "font-size=\"18\" text-anchor=\"middle\"");
    return out;
}

Box put_boxed_text(std::string& out, Xy at, std::string_view raw, double size, Anchor anchor, double degrees,
                   std::string_view cls, std::string_view extra) {
    // Indexed by the enumerator's underlying value, so this order must follow Anchor's.
    const std::string_view anchors[] = {"start", "middle", "end"};
    std::string attrs = "class=\"" + std::string(cls) + "\" font-family=\"" + std::string(kLabelFont) +
                        "\" font-size=\"" + number(size) + "\" text-anchor=\"" +
                        std::string(anchors[static_cast<int>(anchor)]) + "\"";
    if (degrees != 0.0) attrs += " " + rotation(degrees, at);
    if (!extra.empty()) attrs.append(" ").append(extra);
    put_text(out, at, xml_text(raw), attrs);
    // The box is measured on raw, not on the escaped text, so "&" counts as one character although
    // it is written as "&amp;".
    return text_box(at, characters(raw), size, anchor, degrees);
}

std::vector<std::string> wrapped(std::string_view head, std::span<const std::string> items, double width) {
    // The number of characters that fit in width at font size 12, truncated.
    const auto most = static_cast<std::size_t>(width / (kAdvance * 12.0));
    std::vector<std::string> lines;
    std::string line(head);
    for (std::size_t k = 0; k < items.size(); ++k) {
        std::string piece = items[k] + (k + 1 < items.size() ? ";" : "");
        // A break is taken only once the line holds more characters than head. With most 15, head
        // "Notes:" and items alpha and beta: "Notes: alpha;" is 13, plus a space and "beta" makes
        // 18, so "beta" starts a new line with no leading space.
        if (characters(line) + 1 + characters(piece) > most && characters(line) > characters(head)) {
            lines.push_back(line);
            line.clear();
        } else if (!line.empty()) {
            line += ' ';
        }
        line += piece;
    }
    // With no items only head is returned, or nothing if head is empty too.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace svg
}  // namespace halmor
