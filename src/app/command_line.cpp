#include "app/command_line.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <memory>
#include <string>

#include "app/batch.hpp"
#include "app/diagrams.hpp"
#include "app/run.hpp"
#include "app/run_summary.hpp"
#include "app/version.hpp"
#include "io/failure.hpp"

namespace halmor {

namespace {

constexpr const char* kAbout =
    "HALMOR converts the analysis of a geothermal or other natural water (and of the gas of the same\n"
    "discharge) to moles and molalities, reports it with its charge balance in HALOUT.DAT, recombines\n"
    "the gas with the water or subtracts it, and writes the run files DERRUN.DAT/.GAS and\n"
    "PLUVRUN.DAT/.GAS of the companion programs. It works in the current folder: it reads\n"
    "KESTOBAN.QVN and GAS.STO there and asks its questions on standard input, one answer per line,\n"
    "so an answer file can drive a whole run:  halmor < answers.txt";

constexpr const char* kFooter =
    "With no option the dialogue runs as it always has. Exit status: 0 when the run (or every sample)\n"
    "ended as planned, 2 after a failure, told in one line on standard error.\n"
    "Every question, file and column is explained in the guide (docs/guide.md) and in man halmor.";

// Writes text to path whole: under a temporary name first, then renamed.
int write_file(const std::string& path, std::string_view text) {
    const std::string part = path + ".partial";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int err = 0;
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(part.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(part.c_str());
    return err;
}

// The folder part of a path, with its slash ("" for the current folder).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// One run of the dialogue, then its summary (and its diagrams) beside it.
int dialogue_with_summary(const std::string& path, bool plot, io::Console& console) {
    auto run = std::make_unique<Run>(console);
    const int status = run_dialogue(*run);
    const Records& r = run->rec;
    std::string title;
    for (int k = 1; k <= 10; ++k) title += r.autre.title[k].view();
    RunInfo info;
    info.sample = title.substr(0, title.find_last_not_of(' ') + 1);
    info.status = status == 0 ? "ok" : run->diagnostic;
    info.unit = unit_of(*run);
    info.water = r.autre.npres > 0;  // the conversion ran
    Summary summary;
    summary.add(record_of(*run, info));
    int err = write_file(path, path.ends_with(".json") ? summary.json("halmor", kVersion) : summary.csv());
    if (err == 0 && plot && info.water) {
        const SoluteMgKg w = solutes_of(*run);
        std::vector<DiagramPoint> nkm;
        std::vector<DiagramPoint> csh;
        if (const auto t = na_k_mg(w)) nkm.push_back({info.sample, t->a, t->b, t->c});
        if (const auto t = cl_so4_hco3(w)) csh.push_back({info.sample, t->a, t->b, t->c});
        err = write_file(folder_of(path) + "na-k-mg.svg", na_k_mg_svg(nkm));
        if (err == 0) err = write_file(folder_of(path) + "cl-so4-hco3.svg", cl_so4_hco3_svg(csh));
    }
    if (err != 0) {
        console.error_line("halmor: cannot write the summary " + path + ": " + io::system_error_text(err));
        return 2;
    }
    return status;
}

}  // namespace

int run_command_line(int argc, char** argv, io::Console& console) {
    CLI::App app(kAbout, "halmor");
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("halmor ") + kVersion);
    app.get_formatter()->column_width(28);

    std::string summary;
    bool plot = false;
    BatchOptions batch;
    auto* summary_opt =
        app.add_option("--summary", summary,
                       "after the dialogue, write the summary of the run to FILE (.csv or .json): molalities, "
                       "charge balance, geothermometers")
            ->type_name("FILE")
            ->check([](const std::string& f) {
                return f.ends_with(".csv") || f.ends_with(".json") ? std::string() : "the summary is a .csv or .json file";
            });
    auto* batch_opt = app.add_option("--batch", batch.table,
                                     "run every sample of a CSV table, each in its own folder, and summarise them")
                          ->type_name("TABLE.csv");
    auto* out_opt = app.add_option("--out", batch.out, "the folder of a batch's sample folders and summary")
                        ->type_name("DIR")
                        ->default_str("batch");
    auto* jobs_opt = app.add_option("--jobs", batch.jobs, "samples run at a time (0: one per core)")
                         ->type_name("N")
                         ->default_str("1");
    auto* force_opt = app.add_flag("--force", batch.force, "write into a batch folder that already holds files");
    app.add_flag("--plot", plot, "also draw the Na-K-Mg and Cl-SO4-HCO3 diagrams (SVG) beside the summary");
    out_opt->needs(batch_opt);
    jobs_opt->needs(batch_opt);
    force_opt->needs(batch_opt);
    batch_opt->excludes(summary_opt);

    const auto usage_error = [&](const std::string& what) {
        console.error_line("halmor: " + what);
        console.error_line(app.help());
        return 2;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        console.write(app.help());
        console.flush();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        console.write(std::string(e.what()) + "\n");
        console.flush();
        return 0;
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    }
    if (plot && summary.empty() && batch.table.empty()) return usage_error("--plot draws beside a summary: give --summary or --batch");

    if (!batch.table.empty()) {
        batch.plot = plot;
        return run_batch(batch, console);
    }
    return dialogue_with_summary(summary, plot, console);
}

}  // namespace halmor
