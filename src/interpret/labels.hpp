// Where the texts of a figure go: the boxes they take, and the placing of
// the samples' labels beside their points so that no label covers another
// label, a point or a fixed text of the figure. Pure geometry: no SVG.
//
// The width of a text is known without a font file because every text that
// takes part is set in a monospace font (DejaVu Sans Mono, or Menlo,
// Consolas, monospace), whose characters all advance by about 0.6 em (0.602
// em in DejaVu Sans Mono); the model takes kAdvance per character (a code
// point), kAscent above the baseline and kDescent below it, so that the
// boxes hold the drawn text with a little room.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halmor {

// A position in the drawing, in SVG user units (y grows downwards).
struct Xy {
    double x = 0.0, y = 0.0;
};

// An upright rectangle: x0 <= x1, y0 <= y1.
struct Box {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// Whether two boxes share more than an edge.
bool overlaps(const Box& a, const Box& b);
// Whether the segment from p to q passes through the box.
bool crosses(Xy p, Xy q, const Box& b);

inline constexpr double kAdvance = 0.62;  // em per character
inline constexpr double kAscent = 0.8;    // em above the baseline
inline constexpr double kDescent = 0.25;  // em below the baseline
// The font of every text whose box is known.
inline constexpr std::string_view kLabelFont = "DejaVu Sans Mono, Menlo, Consolas, monospace";

enum class Anchor { start, middle, end };  // SVG's text-anchor

// The characters (code points) of a UTF-8 text; a byte that is not UTF-8 counts as one.
std::size_t characters(std::string_view text);

// The box of a text of `chars` characters at font size `size` whose baseline
// anchor is `at`, turned by `degrees` about that anchor (SVG's rotate, so
// positive turns clockwise on the screen): the upright box around it.
Box text_box(Xy at, std::size_t chars, double size, Anchor anchor, double degrees = 0.0);

// One label placed: its text's anchor (text-anchor start, baseline), its box,
// and, when it stands away from its point, the leader line joining them.
struct PlacedLabel {
    bool placed = false;  // false: no room was found; the label is left out
    Xy at;
    Box box;
    bool leader = false;
    Xy leader_from, leader_to;  // from the point's edge to the label's box
};

// Places the label of each point (labels[k] at points[k], font size `size`,
// points drawn with radius `radius`) inside `area`, in order: first at one
// of eight places around its point, the nearest free one; when all are
// taken, further out on rings around it, joined to it by a leader line that
// crosses no label and no other point. A place is free when the label's box
// overlaps no obstacle, no point, no label placed before and no leader line.
std::vector<PlacedLabel> place_labels(std::span<const Xy> points, std::span<const std::string> labels, double size,
                                      double radius, std::span<const Box> obstacles, const Box& area);

}  // namespace halmor
