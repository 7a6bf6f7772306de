// The chart geothermal chemists draw to see which temperatures of a water
// agree: one row per sample, one marker per geothermometer, the measured
// temperature marked. A standalone SVG 1.1 document.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interpret/geothermometers.hpp"

namespace halmor {

// One geothermometer's figure in a row.
struct ChartFigure {
    std::string_view id;  // the geothermometer's id (static text); its marker is chosen by it
    double t_celsius = 0.0;
    bool flagged = false;  // drawn hollow: the summary flags it
};

// One sample: its figures, the temperature measured where it was sampled,
// the quartz temperature of its reservoir when known; or why it has none.
struct ChartRow {
    std::string label;
    std::optional<double> measured_c;
    std::vector<ChartFigure> figures;
    std::optional<double> reservoir_quartz_c;
    std::string missing;  // why the row is empty ("did not run"); empty otherwise
};

// The row of a water: every geothermometer that gave a figure.
ChartRow chart_row(std::string label, std::optional<double> measured_c, const std::vector<Geothermometer>& all);

// The chart: a legend of the markers (silica thermometers in blues, cation
// ones in reds; hollow when flagged), then a row per sample with its label,
// on a temperature axis from 0 C to the hottest figure rounded up to 50 C
// (at least 100 C, at most 400 C; a figure beyond is an arrow at the edge).
std::string temperatures_svg(std::span<const ChartRow> rows);

}  // namespace halmor
