/*
 * Fills the component-species slots of a run from the KESTOBAN database, and scans that file
 * separately without failing on a line. catalogue asks for nspec until it lies in 0..kSlots.
 * find_h_plus then leaves the open database unit on the H+ line, so the reads that follow take it
 * as slot 1 and the next lines as slots 2..nspec. force_species then overwrites four slots.
 * scan_catalogue reads the same file through its own DataFile, keeping each component line with
 * its read status.
 */
#include "aqueous/catalogue.hpp"

#include "io/files.hpp"
#include "io/line_io.hpp"

namespace halmor {

Outcome catalogue(io::Io& io, Records& r) {
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    const int dbf = r.input.iudbf;

    // The whole prompt comes back for an answer above 70, and for a negative
    // one, which would index slots below 1.
    do {
        write(io, scr,
              "(/,/,5X,'Enter highest index number of component species',' from KESTOBAN file;',/,5X,"
              "' e.g. if your system does not inculde any species with an',' index number',/,5X,"
              "' greater than 32 (NH4+), enter 32 to',' spare yourself from having to',/,5X,' enter',"
              "' all of the others after NH4+.',' Max index value is currently 70.',/)");
        read_list(io, key, r.autre.nspec);
    } while (r.autre.nspec > kSlots || r.autre.nspec < 0);

    if (find_h_plus(io, r) == Outcome::Stop) {
        write(io, scr, "(/,/,5X,'Cannot find \"H+     \" record in kestoban file',/)");
        return Outcome::Stop;
    }
    SpeciesTables& s = r.spec;
    for (int i = 1; i <= r.autre.nspec; ++i) read(io, dbf, kComponentLine, s.spname[i], s.zchg[i], s.gfw[i]);
    force_species(s);
    return Outcome::Continue;
}

Outcome find_h_plus(io::Io& io, const Records& r) {
    const int dbf = r.input.iudbf;
    const Text<8> search_key(kHPlusKey);
    Text<8> hkey;
    for (;;) {
        if (!read_or_end(io, dbf, kKeyField, hkey)) return Outcome::Stop;
        if (hkey == search_key) break;
    }
    // The match has already been read; stepping back one record leaves it for the next read, else
    // slot 1 would take the line after H+.
    io.backspace(dbf);
    return Outcome::Continue;
}

CatalogueScan scan_catalogue(int dir) {
    CatalogueScan scan;
    io::DataFile file(dir, kCatalogueFile);
    std::string_view line;
    std::string trouble;
    const Text<8> search_key(kHPlusKey);
    while (scan.h_plus_line == 0 && file.next(line)) {
        Text<8> key;
        static_cast<void>(read_line(line, trouble, kKeyField, key));  // an A field always reads
        if (key == search_key) scan.h_plus_line = file.line_number();
    }
    // Without an H+ line, lines_read counts every line of the file, since a run's search would
    // read them all.
    scan.lines_read = file.line_number();
    if (scan.h_plus_line == 0) return scan;
    // The H+ line is slot 1; the lines after it follow.
    bool more = true;
    for (int slot = 1; slot <= kSlots && more; ++slot) {
        CatalogueScan::Component c;
        // The first pass takes the H+ line itself, still held in line, as slot 1.
        c.line = file.line_number();
        c.length = line.size();
        c.status = read_line(line, c.trouble, kComponentLine, c.name, c.charge, c.weight);
        scan.components.push_back(std::move(c));
        scan.lines_read = file.line_number();
        // The slot test comes first so no line is read past the last slot, keeping lines_read to
        // what a run can read.
        more = slot < kSlots && file.next(line);
    }
    return scan;
}

void force_species(SpeciesTables& s) {
    // Their weights are single-precision values widened to double.
    for (const ForcedSpecies& f : kForcedSpecies) {
        // Only the name and weight change; zchg keeps the database's charge for the slot.
        s.spname[f.slot] = f.name;
        s.gfw[f.slot] = widened(f.weight);
    }
}

}  // namespace halmor
