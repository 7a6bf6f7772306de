#include <string>

#include "gas/gas.hpp"
#include "io/failure.hpp"
#include "io/line_io.hpp"

namespace halmor {

void component_basis(Records& r) {
    SpeciesTables& s = r.spec;
    s.spname[5] = s.spname[72];  // HCO3-
    s.spname[6] = s.spname[76];  // HS-
    s.spname[7] = s.spname[79];  // SiO2
    s.gfw[5] = s.wform[2];
    s.gfw[6] = s.wform[6];
    s.gfw[7] = s.wform[9];
}

namespace {

[[noreturn]] void refuse(int record, const std::string& why, io::Place where = io::Place::here()) {
    throw io::Failure(io::FailureKind::DoesNotFit,
                      "GAS.STO line " + std::to_string(record) + " does not fit the gas table: " + why, where);
}

}  // namespace

void rdsto(io::Io& io, Records& r, GasState& st) {
    GasTables& g = r.gases;
    const int sto = r.input.iusto;

    int i = 1;
    for (;; ++i) {
        if (i > kGasSlots) {
            // The table is full: only a blank name or the end of the file may follow.
            Name name;
            double weight = 0.0;
            int n = 0;
            if (read_or_end(io, sto, kGasHead, name, weight, n) && !name.is_blank()) refuse(i, "more than 30 gases");
            break;
        }
        // The term count decides how many terms the record holds: read the
        // head, then the record again with its terms.
        int n = 0;
        if (!read_or_end(io, sto, kGasHead, g.gname[i], g.gmw[i], n)) break;
        const bool ends_list = g.gname[i].is_blank();
        if (!ends_list && n > kTerms) refuse(i, "more than 7 terms");
        if (n < 0) n = 0;  // a negative count: a gas without stoichiometry
        if (n > 0 && n <= kTerms) {
            io.backspace(sto);
            int count = 0;
            io::Targets terms;
            for (int m = 1; m <= n; ++m) terms.add(g.gcoef[i][m]).add(g.gidx[i][m]);
            read(io, sto, kGasLine, g.gname[i], g.gmw[i], count, terms);
        }
        if (ends_list) break;
        for (int m = 1; m <= n; ++m)
            if (g.gidx[i][m] < 1 || g.gidx[i][m] > kSlots)
                refuse(i, "term " + std::to_string(m) + " names slot " + std::to_string(g.gidx[i][m]));
        st.nsto[i] = n;
    }
    st.ngas = i - 1;
}

}  // namespace halmor
