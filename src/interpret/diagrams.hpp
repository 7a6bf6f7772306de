// Giggenbach's Na-K-Mg and Cl-SO4-HCO3 ternary diagrams as standalone SVG 1.1
// documents, and the geometry they are drawn from.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "interpret/geothermometers.hpp"
#include "interpret/labels.hpp"
#include "interpret/svg.hpp"
#include "interpret/ternary.hpp"

namespace halmor {

// The files of the figures beside a summary (--plot).
inline constexpr std::string_view kNaKMgFile = "na-k-mg.svg";
inline constexpr std::string_view kClSO4HCO3File = "cl-so4-hco3.svg";
inline constexpr std::string_view kTemperaturesFile = "temperatures.svg";
inline constexpr std::array<std::string_view, 3> kFigureFiles{kNaKMgFile, kClSO4HCO3File, kTemperaturesFile};

// One sample on a diagram: its label and its three shares in percent, in the
// order of the diagram's corners (Na/1000, K/100, sqrt(Mg) or Cl, SO4, HCO3),
// or why it has none. A point whose shares are negative, not finite or sum to
// zero is not drawn either; the diagram names every sample it does not draw,
// with the reason, below the triangle.
struct DiagramPoint {
    std::string label;
    double a = 0.0, b = 0.0, c = 0.0;
    std::string missing;  // why the sample has no point ("Mg not analysed"); empty when it has one
};

// The frame both diagrams share: an equilateral triangle of side 600 with its
// first corner at the top, the second at the bottom left, the third at the
// bottom right. Its height is 600 * sqrt(3) / 2 = 519.6152422706632. The
// document is kDiagramHeight high, and 18 more for each line of its notes.
inline constexpr double kDiagramWidth = 800.0;
inline constexpr double kDiagramHeight = 690.0;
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
// The point of Giggenbach's maturity index `index` where log10((K/100) /
// sqrt(Mg)) on the diagram is log_k_over_mg: the immature-water line is the
// index 2.0 (kMaturityImmature), from near the K corner to near the sqrt(Mg) one.
Ternary maturity_point(double index, double log_k_over_mg);

// The Na-K-Mg diagram: corners Na/1000 (top), K/100 (bottom left), sqrt(Mg)
// (bottom right); the isotherms every 20 C from 80 to 340 C, labelled; the
// full-equilibrium curve and the immature-water line (maturity index 2.0)
// with the names of the three fields they bound; each sample a labelled
// point; below, the samples not plotted and why.
std::string na_k_mg_svg(std::span<const DiagramPoint> samples);

// The Cl-SO4-HCO3 diagram: corners Cl (top), SO4 (bottom left), HCO3 (bottom
// right); a grid every 20 %, labelled on the sides; the names of the mature,
// steam-heated, peripheral and volcanic waters in their regions; each sample
// a labelled point; below, the samples not plotted and why.
std::string cl_so4_hco3_svg(std::span<const DiagramPoint> samples);

}  // namespace halmor
