// The liquid-only reservoir iteration over a sweep of separation pressures
// and silica concentrations: the most steps any of them takes, and where.
// Build with the "bench" preset, run build/bench/bench/halmor_reservoir_sweep.
#include <cstdio>
#include <optional>

#include "interpret/reservoir.hpp"

int main() {
    using namespace halmor;
    int worst = 0, refused = 0, cases = 0;
    double worst_bar = 0.0, worst_sio2 = 0.0;
    for (double bar = 0.1; bar <= 200.0; bar *= 1.25) {
        const steam::Result<Separator> s = separator_at_pressure(bar);
        if (!s.ok()) continue;
        for (double sio2 = 10.0; sio2 <= 3000.0; sio2 *= 1.02) {
            Solute silica;
            silica = sio2;
            const Reservoir r = reservoir(s.value, std::nullopt, silica);
            ++cases;
            if (!r.quartz_c) ++refused;
            const int steps = static_cast<int>(r.iteration_t.size());
            if (steps > worst) {
                worst = steps;
                worst_bar = bar;
                worst_sio2 = sio2;
            }
        }
    }
    std::printf("%d cases (0.1 to 200 bar abs, 10 to 3000 mg/kg SiO2): at most %d steps (%.3g bar abs, %.4g mg/kg); "
                "%d refused (reservoir above 370 C)\n",
                cases, worst, worst_bar, worst_sio2, refused);
    return 0;
}
