// Batch tables: the fuzz input is the CSV table, read over the sample data
// files (examples/KESTOBAN.QVN and GAS.STO, loaded once as a batch loads
// them). Each row is worked out and, when it is a job, run in-process as the
// batch runs it, its files in a scratch folder.
//
// Properties:
//  - reading the table never throws; a table with faults has no rows, and
//    each fault names its row;
//  - every row becomes either a job or a row error that names its row;
//  - a job's run ends by a plain stop with every answer of its script read,
//    or by a diagnostic that is not a fault of the program: the script is
//    the dialogue's answers, and no row may cause a fault;
//  - the sample's summary record renders without throwing, whatever the row.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <variant>

#include "batch/runner.hpp"
#include "batch/table.hpp"
#include "fuzz_support.hpp"
#include "io/console.hpp"
#include "run/run.hpp"
#include "summary/run_summary.hpp"

namespace {

namespace fs = std::filesystem;
using namespace halmor;
using namespace halmor::fuzz;

// The sample data files, and a scratch folder for the runs' files; made once.
struct Setting {
    BatchData data;
    fs::path scratch;
    int out = -1;

    Setting() {
        const int examples = ::open(HALMOR_EXAMPLES_DIR, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(examples >= 0, "cannot open the examples folder", HALMOR_EXAMPLES_DIR);
        data = load_batch_data(examples);
        ::close(examples);
        std::random_device rd;
        for (unsigned n = 0;; ++n) {
            scratch = fs::temp_directory_path() / ("halmor-batch-fuzz-" + std::to_string(rd()) + "-" + std::to_string(n));
            if (fs::create_directory(scratch)) break;
        }
        out = ::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(out >= 0, "cannot open the scratch folder", scratch.string());
    }
    ~Setting() {
        ::close(out);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
};

const Setting& setting() {
    static const Setting s;
    return s;
}

void run_job(const batch::Job& job, const Setting& s) {
    io::ScriptConsole console(job.answers);
    console.keep_output = false;
    RunOptions options;
    options.write_through = false;
    options.catalogue = &s.data.kestoban;
    options.stoichiometry = &s.data.gas_sto;
    auto run = std::make_unique<Run>(console, io::Folders{AT_FDCWD, s.out}, options);
    const int status = run_dialogue(*run);
    check(status == 0 || status == 2, "a run ends with 0 or 2");
    if (status == 0) {
        check(!run->failure, "a plain stop carries no failure");
        check(console.unread().empty(), "a plain stop before the script was read", job.answers);
    } else {
        check(run->failure.has_value(), "a run ended by a failure carries it");
        check(run->failure->kind != io::FailureKind::Fault, "a row caused a fault of the program",
              run->failure->text);
    }
    RunInfo info;
    info.sample = job.sample;
    if (run->failure) info.status = status_of(*run->failure);
    static_cast<void>(render(record_of(run->result, info)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Setting& s = setting();
    const batch::Table table(as_text(data, size), s.data.catalogue);
    if (!table.errors().empty()) {
        check(table.size() == 0, "a table with faults has no rows");
        for (const batch::TableError& e : table.errors()) check(e.row >= 0, "a table fault names its row");
        return 0;
    }
    for (std::size_t k = 0; k < table.size(); ++k) {
        const batch::RowResult row = table.row(k);
        if (const auto* e = std::get_if<batch::RowError>(&row)) {
            check(e->row >= 2, "a row error names a row below the header");
            check(!e->message.empty(), "a row error says what is wrong");
            RunInfo info;
            info.sample = e->sample;
            info.status = e->message;
            static_cast<void>(render(record_of(info)));
            continue;
        }
        const auto& job = std::get<batch::Job>(row);
        check(job.row >= 2, "a job names a row below the header");
        run_job(job, s);
    }
    return 0;
}
