#include <string>
#include <vector>

#include "io/failure.hpp"
#include "app/run.hpp"
#include "gas/gas.hpp"

namespace halmor {

void component_basis(Run& run) {
    SpeciesTables& s = run.rec.spec;
    s.spname[5] = s.spname[72];  // HCO3-
    s.spname[6] = s.spname[76];  // HS-
    s.spname[7] = s.spname[79];  // SiO2
    s.gfw[5] = s.wform[2];
    s.gfw[6] = s.wform[6];
    s.gfw[7] = s.wform[9];
}

namespace {

[[noreturn]] void refuse(Run& run, int record, const std::string& why,
                         std::source_location where = std::source_location::current()) {
    throw Failure(FailureKind::DoesNotFit, run.rec.input.iusto, "GAS.STO",
                  "record " + std::to_string(record) + ": " + why, where);
}

}  // namespace

void rdsto(Run& run) {
    GasTables& g = run.rec.gases;
    GasState& st = run.gas;
    const int sto = run.rec.input.iusto;
    constexpr const char* kHead = "(A20,1X,F8.4,I2)";
    constexpr const char* kRecord = "(A20,1X,F8.4,I2,1X,7(F6.3,I2))";

    int i = 1;
    for (;; ++i) {
        if (i > kGasSlots) {
            // The table is full: only a blank name or the end of the file may follow.
            Name name;
            double weight = 0.0;
            int n = 0;
            if (read_or_end(run.io, sto, kHead, name, weight, n) && !name.is_blank())
                refuse(run, i, "more than 30 gases");
            break;
        }
        // The term count decides how many terms the record holds: read the
        // head, then the record again with its terms.
        int n = 0;
        if (!read_or_end(run.io, sto, kHead, g.gname[i], g.gmw[i], n)) break;
        const bool ends_list = g.gname[i].is_blank();
        if (!ends_list && n > kTerms) refuse(run, i, "more than 7 terms");
        if (n < 0) n = 0;  // a negative count: a gas without stoichiometry
        if (n > 0 && n <= kTerms) {
            run.io.backspace(sto, std::source_location::current());
            int count = 0;
            std::vector<io::Target> t;
            detail::add_target(t, g.gname[i]);
            detail::add_target(t, g.gmw[i]);
            detail::add_target(t, count);
            for (int m = 1; m <= n; ++m) {
                detail::add_target(t, g.gcoef[i][m]);
                detail::add_target(t, g.gidx[i][m]);
            }
            run.io.read(sto, kRecord, t, false, std::source_location::current());
        }
        if (ends_list) break;
        for (int m = 1; m <= n; ++m)
            if (g.gidx[i][m] < 1 || g.gidx[i][m] > kSlots)
                refuse(run, i, "term " + std::to_string(m) + " names slot " + std::to_string(g.gidx[i][m]));
        st.nsto[i] = n;
    }
    st.ngas = i - 1;
}

}  // namespace halmor
