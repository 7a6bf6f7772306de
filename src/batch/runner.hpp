// Many analyses at once: a CSV table in, one folder per sample out (the files
// a run of the dialogue with the same answers leaves, and its answer script),
// and the summary of them all. Each row runs in-process through the run
// object, on as many threads as asked, as the table is read; the batch is
// written into a new hidden folder that takes the output folder's place when
// the batch ends.
#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

#include "batch/table.hpp"
#include "io/console.hpp"
#include "io/files.hpp"

namespace halmor {

struct BatchOptions {
    int dir = AT_FDCWD;         // the folder of the data files; the paths below are relative to it
    std::string table;          // the CSV file, or "-" for standard input
    std::string out = "batch";  // the folder of the sample folders and the summary
    unsigned jobs = 1;          // samples at a time; 0 for the number of cores; at most 4 per core
    bool force = false;         // an earlier batch's folder may be replaced
    bool plot = false;          // the diagrams and the temperature chart beside the summary
    bool summary_only = false;  // the summary (and the figures) without the sample folders
    batch::TableReader::Options cells;  // the separator of the table's cells, the below-detection rule
    std::string version;        // the program's version, as summary.json names it
};

// The data files, read once for every sample: the lines a run may read of
// each, and what they offer to the table.
struct BatchData {
    io::LoadedFile kestoban;
    io::LoadedFile gas_sto;
    batch::DataCatalogue catalogue;
    std::string gas_trouble;  // why GAS.STO yields no gas table; empty when it does
    // The component slots that leave a separated water with the steam: H+,
    // H2O, every slot a gas's stoichiometry names, and the dissolved gases
    // (a component named after a gas of GAS.STO with "(aq)").
    std::vector<int> volatile_slots;
};

// Reads KESTOBAN.QVN and GAS.STO of the folder dir with the program's own
// readers. A Failure when one cannot be opened or the database has no H+ line.
BatchData load_batch_data(int dir);

// The whole batch; messages and progress on the console's error stream.
// Returns 0 when every sample of the table ran and succeeded and the
// folder is in place, 2 otherwise.
int run_batch(const BatchOptions& options, io::Console& console);

}  // namespace halmor
