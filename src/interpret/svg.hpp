// The pieces every figure is written with: numbers with two decimals from
// std::to_chars, elements with their attributes, text made safe for XML, the
// document's head, and the texts whose boxes the label placing keeps clear of.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "interpret/labels.hpp"

namespace halmor {

// Text made safe for XML character data and attribute values: the five
// special characters escaped, control characters and the non-characters
// U+FFFE and U+FFFF replaced (by a space and U+FFFD), and bytes that are not
// valid UTF-8 read as Latin-1, the encoding of older analysis files.
std::string xml_text(std::string_view s);

namespace svg {

// A number in fixed notation with two decimals; never "-0.00".
void put_number(std::string& out, double v);
std::string number(double v);
// name="v"
void put_attr(std::string& out, std::string_view name, double v);
// A line element; `extra` holds further attributes, already escaped.
void put_line(std::string& out, Xy p, Xy q, std::string_view extra = {});
// A text element at p; `content` and `extra` already escaped.
void put_text(std::string& out, Xy p, std::string_view content, std::string_view extra = {});
// transform="rotate(degrees p.x p.y)"
std::string rotation(double degrees, Xy p);
void put_polygon(std::string& out, std::span<const Xy> corners, std::string_view extra);
// The XML declaration, the svg element of the given size, its title, a white
// ground and the title written at the top.
std::string open_document(std::string_view title, double width, double height);

// A text whose box the labels keep clear of, in the monospace font of the
// label model: anchored (baseline) at `at`, turned by `degrees` about it,
// with class `cls`; `raw` is escaped here. Returns its box.
Box put_boxed_text(std::string& out, Xy at, std::string_view raw, double size, Anchor anchor, double degrees,
                   std::string_view cls, std::string_view extra = {});

// The lines of a note below a figure: "head" and the items, separated by
// "; ", broken between items so that no line is wider than `width` at 12 px.
std::vector<std::string> wrapped(std::string_view head, std::span<const std::string> items, double width);

}  // namespace svg
}  // namespace halmor
