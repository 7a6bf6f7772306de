// Giggenbach's Na-K-Mg and Cl-SO4-HCO3 ternary diagrams as standalone SVG 1.1
// documents, and the geometry they are drawn from.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "interpret/geothermometers.hpp"
#include "interpret/ternary.hpp"

namespace halmor {

// One sample on a diagram: its label and its three shares in percent, in the
// order of the diagram's corners (Na/1000, K/100, sqrt(Mg) or Cl, SO4, HCO3).
// A point whose shares are negative, not finite or sum to zero is not drawn;
// the diagram names it in a note instead.
struct DiagramPoint {
    std::string label;
    double a = 0.0, b = 0.0, c = 0.0;
};

// A position in the drawing, in SVG user units (y grows downwards).
struct Xy {
    double x = 0.0, y = 0.0;
};

// The frame both diagrams share: an equilateral triangle of side 600 with its
// first corner at the top, the second at the bottom left, the third at the
// bottom right. Its height is 600 * sqrt(3) / 2 = 519.6152422706632.
inline constexpr double kDiagramWidth = 800.0;
inline constexpr double kDiagramHeight = 740.0;
inline constexpr Xy kCornerTop{400.0, 90.0};                        // a = 100 %
inline constexpr Xy kCornerLeft{100.0, 90.0 + 519.6152422706632};   // b = 100 %
inline constexpr Xy kCornerRight{700.0, 90.0 + 519.6152422706632};  // c = 100 %

// The place of a ternary point in the frame; the shares are taken relative to
// their sum, so they need not add up to exactly 100.
Xy ternary_xy(const Ternary& p);

// The isotherms drawn on the Na-K-Mg diagram, in degrees C.
inline constexpr int kIsothermFirstC = 80;
inline constexpr int kIsothermLastC = 340;
inline constexpr int kIsothermStepC = 20;

// Where the Na/K isotherm of t_celsius (Giggenbach 1988) meets the Na-K side;
// the isotherm runs from there to the sqrt(Mg) corner.
Ternary na_k_isotherm_end(double t_celsius);
// Where the K/Mg isotherm of t_celsius (Giggenbach 1988) meets the K-Mg side;
// the isotherm runs from there to the Na corner.
Ternary k_mg_isotherm_end(double t_celsius);
// Where the Na/K and K/Mg isotherms of t_celsius cross: a point of the
// full-equilibrium curve.
Ternary full_equilibrium_point(double t_celsius);

// The Na-K-Mg diagram: corners Na/1000 (top), K/100 (bottom left), sqrt(Mg)
// (bottom right); the isotherms every 20 C from 80 to 340 C, labelled; the
// full-equilibrium curve; each sample a labelled point.
std::string na_k_mg_svg(std::span<const DiagramPoint> samples);

// The Cl-SO4-HCO3 diagram: corners Cl (top), SO4 (bottom left), HCO3 (bottom
// right); the names of the mature, steam-heated, peripheral and volcanic
// waters in their regions; each sample a labelled point.
std::string cl_so4_hco3_svg(std::span<const DiagramPoint> samples);

// Text made safe for XML character data and attribute values: the five
// special characters escaped, control characters and the non-characters
// U+FFFE and U+FFFF replaced (by a space and U+FFFD), and bytes that are not
// valid UTF-8 read as Latin-1, the encoding of older analysis files.
std::string xml_text(std::string_view s);

}  // namespace halmor
