/*
 * Turns the program's arguments into one action and its exit status. parse feeds getopt_long's
 * results into an Options record, and wrong_combination then rejects options that do not fit
 * together. When something is wrong, one line says what and another points to --help, and nothing
 * runs. Otherwise run_options picks the first of help, version, check, steam and batch that was
 * asked for, and falls back to the dialogue with its summary. Statuses are 0 or 2, except that the
 * dialogue's own status passes through.
 */
#include "app/command_line.hpp"

#include <fcntl.h>

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "batch/runner.hpp"
#include "app/check.hpp"
#include "interpret/diagrams.hpp"
#include "interpret/reservoir.hpp"
#include "run/run.hpp"
#include "summary/run_summary.hpp"
#include "app/version.hpp"
#include "io/console.hpp"
#include "io/failure.hpp"
#include "io/text.hpp"
#include "io/writing.hpp"

namespace halmor {

namespace {

// Printed whole by --help with one newline added; its rules should agree with the checks in
// wrong_combination and the limits in parse.
constexpr const char* kUsage =
    "Usage: halmor                      the dialogue, as it has always run\n"
    "       halmor --summary FILE [--plot]\n"
    "       halmor --batch TABLE.csv [--out DIR] [--jobs N] [--force] [--plot] [--summary-only]\n"
    "                    [--delimiter , | ; | tab] [--below-detection zero|half|limit]\n"
    "       halmor --check\n"
    "       halmor --steam PRESSURE [ENTHALPY]\n"
    "       halmor --help | --version\n"
    "\n"
    "HALMOR converts the analysis of a geothermal or other natural water (and of the gas of the same\n"
    "discharge) to moles and molalities, reports it with its charge balance in HALOUT.DAT, recombines\n"
    "the gas with the water or subtracts it, and writes the run files DERRUN.DAT/.GAS and\n"
    "PLUVRUN.DAT/.GAS of the companion programs. It works in the current folder: it reads\n"
    "KESTOBAN.QVN and GAS.STO there and asks its questions on standard input, one answer per line,\n"
    "so an answer file can drive a whole run:  halmor < answers.txt\n"
    "\n"
    "Options:\n"
    "  --summary FILE     after the dialogue, write the summary of the run to FILE (.csv or .json):\n"
    "                     molalities, charge balance, geothermometers, ternary coordinates\n"
    "  --batch TABLE.csv  run every sample of a CSV table, one row each, into a folder per sample,\n"
    "                     and write summary.csv and summary.json beside them\n"
    "  --out DIR          the folder of a batch (default: batch)\n"
    "  --jobs N           samples of a batch run at a time (default 1; 0: one per core; at most 4 per core)\n"
    "  --force            let a batch replace the folder of an earlier batch, whole\n"
    "  --summary-only     a batch writes its summary (and --plot's figures) without the sample folders\n"
    "  --delimiter D      the separator of the table's cells: , ; or tab (default: found from its\n"
    "                     first line, or an Excel sep= line)\n"
    "  --below-detection R  how a batch types a value below detection (<0.01, n.d.): zero (absent,\n"
    "                     the default), half (half the limit) or limit\n"
    "  --plot             draw na-k-mg.svg, cl-so4-hco3.svg and temperatures.svg beside the summary\n"
    "  --check            read KESTOBAN.QVN and GAS.STO as a run would and tell every problem\n"
    "                     by file and line; nothing is written\n"
    "  --steam PRESSURE [ENTHALPY]\n"
    "                     saturated water and steam at PRESSURE (bar abs): the temperature and the\n"
    "                     enthalpies h_l and h_v; with a discharge ENTHALPY (kJ/kg), its steam fraction\n"
    "  -h, --help         this text\n"
    "  --version          the version\n"
    "\n"
    "Exit status: 0 when the run (or every sample) ended as planned, 2 after a failure, told in one\n"
    "line on standard error. Every question, file and column is explained in the guide\n"
    "(docs/guide.md, installed in share/doc/halmor) and in man halmor.";

// The folder part of a path, with its slash ("" for the current folder).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // For "out/run.csv" the folder is "out/"; for "run.csv" it is "", so the diagrams go to the
    // current folder as paths relative to AT_FDCWD.
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// One run of the dialogue, then its summary (and its diagrams) beside it.
int dialogue_with_summary(const std::string& path, bool plot, io::Console& console) {
    auto run = std::make_unique<Run>(console);
    const int status = run_dialogue(*run);
    const RunResult& result = run->result;
    RunInfo info;
    info.sample = result.title[0];
    // A failure that the dialogue met is kept in the record's status, so the summary still records
    // a run that stopped.
    if (run->failure) info.status = status_of(*run->failure);
    Summary summary;
    describe_geothermal_figures(summary);
    summary.add(record_of(result, info));
    // file always names the file last written, so the message can name the one that failed; file
    // == path tells the summary apart from a diagram.
    std::string file = path;
    int err =
        io::write_whole(AT_FDCWD, path, path.ends_with(".json") ? summary.json("halmor", kVersion) : summary.csv());
    // Diagrams are drawn only after the summary was written, when --plot was given and the result
    // has a water. Each diagram is tried only if the one before it succeeded, so the first failure
    // stops the chain.
    if (err == 0 && plot && result.water) {
        // Each diagram takes a span of samples; here it is a span of one, the sample of this run.
        const SampleFigures f = figures_of(result, info);
        const std::string folder = folder_of(path);
        file = folder + std::string(kNaKMgFile);
        err = io::write_whole(AT_FDCWD, file, na_k_mg_svg({&f.na_k_mg, 1}));
        if (err == 0) {
            file = folder + std::string(kClSO4HCO3File);
            err = io::write_whole(AT_FDCWD, file, cl_so4_hco3_svg({&f.cl_so4_hco3, 1}));
        }
        if (err == 0) {
            file = folder + std::string(kTemperaturesFile);
            err = io::write_whole(AT_FDCWD, file, temperatures_svg({&f.temperatures, 1}));
        }
    }
    if (err != 0) {
        console.error_line("halmor: cannot write " + std::string(file == path ? "the summary " : "the diagram ") +
                           io::escaped_text(file, 200) + ": " + io::system_error_text(err));
        // A write failure gives 2 in place of whatever status the dialogue returned.
        return 2;
    }
    return status;
}

// A number of the command line, or none when the text is not one.
std::optional<double> number_of(const std::string& text) {
    double v = 0.0;
    // from_chars takes no leading space or '+', so " 5" and "+5" are refused. "5bar" fails the end
    // check, and "inf" or "nan" parse but fail isfinite.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // A fixed-point form longer than 64 characters, such as 1e300 with two decimals, makes
    // to_chars fail; io::shortest is the fallback.
    return r.ec == std::errc() ? std::string(buf, r.ptr) : io::shortest(v);
}

// halmor --steam PRESSURE [ENTHALPY]: saturated water and steam at a
// pressure, and the steam fraction of a discharge enthalpy there.
int steam_at(const std::string& pressure, const std::string& enthalpy, io::Console& console) {
    // Every refusal of --steam prints one prefixed line and exits with 2.
    const auto fail = [&](const std::string& why) {
        console.error_line("halmor: --steam: " + why);
        return 2;
    };
    const std::optional<double> bar = number_of(pressure);
    // A --steam given an empty argument arrives as " ", which number_of refuses here.
    if (!bar) return fail("\"" + pressure + "\" is not a pressure in bar abs");
    std::optional<double> h_t;
    // An empty enthalpy means none was given; one that is given must be a number.
    if (!enthalpy.empty() && !(h_t = number_of(enthalpy)))
        return fail("\"" + enthalpy + "\" is not an enthalpy in kJ/kg");
    const steam::Result<Separator> s = separator_at_pressure(*bar);
    // separator_at_pressure reports a pressure outside its tables as a fault, and describe turns
    // that fault into words.
    if (!s.ok())
        return fail(pressure + " bar abs lies outside the steam tables: " + std::string(steam::describe(s.fault)));
    std::string out = "pressure                " + io::shortest(*bar) + " bar abs\n" + "saturation temperature  " +
                      fixed(s.value.temperature_c, 2) + " degC\n" + "h_l (saturated liquid)  " +
                      fixed(s.value.liquid_enthalpy, 2) + " kJ/kg\n" + "h_v (saturated steam)   " +
                      fixed(s.value.vapour_enthalpy, 2) + " kJ/kg\n";
    // The fraction is printed even outside 0 to 1; a note then tells whether the enthalpy lies
    // below h_l or above h_v.
    if (h_t) {
        const double y = steam_fraction(s.value, *h_t);
        out += "discharge enthalpy      " + io::shortest(*h_t) + " kJ/kg\n";
        out += "steam fraction y        " + fixed(y, 4);
        if (y < 0.0) out += "  (below h_l: liquid, no steam at this pressure)";
        if (y > 1.0) out += "  (above h_v: superheated steam, no water at this pressure)";
        out += "\n";
    }
    console.write(out);
    console.flush();
    return 0;
}

// The data files read and checked once, as --check reads them, before a
// batch runs a row: a file that is not usable ends the batch with the
// check's report on the error stream, and nothing is written.
int check_before_batch(io::Console& console) {
    // The check writes into this script console's out text rather than to the real console, so its
    // report can be sent again as error lines.
    io::ScriptConsole report("");
    if (check_data_files(AT_FDCWD, report) == 0) return 0;
    std::string_view text = report.out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        console.error_line(
            io::diagnostic_line(io::Diagnostic{io::FailureKind::DoesNotFit, std::string(text.substr(0, end)), {}}));
        // A last line with no newline has end == npos: substr takes the rest, and the whole rest
        // is removed, which ends the loop. A trailing newline leaves nothing behind and adds no
        // empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return 2;
}

// The options as given.
struct Options {
    bool check = false;
    std::string steam;           // --steam PRESSURE
    std::string steam_enthalpy;  // its ENTHALPY, when given
    bool help = false;
    bool version = false;
    bool plot = false;
    std::string summary;
    BatchOptions batch;
    // batch_given and out_given tell an empty --batch "" or --out "" apart from an option that was
    // never given.
    bool batch_given = false;
    bool out_given = false;
    bool jobs_given = false;
    bool cells_given = false;  // --summary-only, --delimiter or --below-detection
};

// The options getopt_long knows, each with its code.
enum {
    // The codes start at 1 and stay below ':', '?' and 'h', so getopt_long's returns never clash.
    kSummary = 1,
    kBatch,
    kOut,
    kJobs,
    kForce,
    kPlot,
    kShowVersion,
    kCheck,
    kSteam,
    kSummaryOnly,
    kDelimiter,
    kBelow
};
// getopt_long needs the last, all-null entry to end the table.
constexpr option kLong[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kShowVersion},
    {"summary", required_argument, nullptr, kSummary},
    {"batch", required_argument, nullptr, kBatch},
    {"out", required_argument, nullptr, kOut},
    {"jobs", required_argument, nullptr, kJobs},
    {"force", no_argument, nullptr, kForce},
    {"plot", no_argument, nullptr, kPlot},
    {"check", no_argument, nullptr, kCheck},
    {"steam", required_argument, nullptr, kSteam},
    {"summary-only", no_argument, nullptr, kSummaryOnly},
    {"delimiter", required_argument, nullptr, kDelimiter},
    {"below-detection", required_argument, nullptr, kBelow},
    {nullptr, 0, nullptr, 0},
};

// The value of --below-detection, or nothing.
std::optional<batch::BelowDetectionRule> below_detection_rule(std::string_view name) {
    for (const auto& [word, rule] : batch::kBelowDetectionRules)
        if (word == name) return rule;
    return std::nullopt;
}

// --summary-only, --delimiter and --below-detection: the empty string, or what is wrong.
std::string lab_option(int option, const std::string& arg, Options& o) {
    // Set before the value is checked; a wrong value ends the parse anyway.
    o.cells_given = true;
    if (option == kSummaryOnly) {
        o.batch.summary_only = true;
    } else if (option == kDelimiter) {
        const std::optional<char> sep = batch::separator_of(arg);
        if (!sep) return "--delimiter takes , ; or tab: " + arg;
        o.batch.cells.separator = *sep;
    } else {
        const auto rule = below_detection_rule(arg);
        if (!rule) return "--below-detection takes zero, half or limit: " + arg;
        o.batch.cells.below_detection = *rule;
    }
    return {};
}

std::string wrong_combination(const Options& o);

// Parses the arguments with getopt_long; the empty string, or what is wrong.
std::string parse(int argc, char** argv, Options& o) {
    // getopt_long keeps its place in the C library's optind: the command line
    // is parsed once, at the start, and optind = 0 starts a fresh parse.
    optind = 0;
    // With opterr at 0, getopt prints nothing itself; every message is built here instead.
    opterr = 0;
    for (;;) {
        // '+' stops the scan at the first argument that is not an option, which leaves a --steam
        // ENTHALPY for the code after the loop. The leading ':' makes a missing argument return
        // ':' rather than '?'.
        const int c = getopt_long(argc, argv, "+:h", kLong, nullptr);
        if (c == -1) break;
        // optarg is null for options that take no argument.
        const std::string arg = optarg ? optarg : "";
        switch (c) {
            case 'h': o.help = true; break;
            case kShowVersion: o.version = true; break;
            case kSummary:
                if (!arg.ends_with(".csv") && !arg.ends_with(".json"))
                    return "the summary is a .csv or a .json file: " + arg;
                o.summary = arg;
                break;
            // The comma operator makes both assignments within the one case.
            case kBatch: o.batch.table = arg, o.batch_given = true; break;
            case kOut: o.batch.out = arg, o.out_given = true; break;
            case kJobs: {
                unsigned n = 0;
                const auto r = std::from_chars(arg.data(), arg.data() + arg.size(), n);
                // An unsigned from_chars refuses "-1" and ""; any value above 1024 is refused too.
                if (r.ec != std::errc() || r.ptr != arg.data() + arg.size() || n > 1024)
                    return "--jobs takes a number of samples at a time, 0 to 1024: " + arg;
                o.batch.jobs = n;
                o.jobs_given = true;
                break;
            }
            case kForce: o.batch.force = true; break;
            case kPlot: o.plot = true; break;
            case kCheck: o.check = true; break;
            case kSummaryOnly:
            case kDelimiter:
            case kBelow:
                if (std::string why = lab_option(c, arg, o); !why.empty()) return why;
                break;
            // An empty argument is kept as " " so that o.steam.empty() still means --steam was not
            // given.
            case kSteam: o.steam = arg.empty() ? " " : arg; break;
            // As GNU programs say it.
            case ':': return std::string("option '") + argv[optind - 1] + "' requires an argument";
            default:
                // A nonzero optopt is an unknown short option letter; otherwise the unknown word
                // is the argument just passed.
                if (optopt != 0) return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
                return std::string("unrecognized option '") + argv[optind - 1] + "'";
        }
    }
    // "halmor --steam 10 2000" gives the pressure 10 as the option's argument and takes 2000 here
    // as its enthalpy.
    if (!o.steam.empty() && optind < argc) o.steam_enthalpy = argv[optind++];
    // Any other argument left over after the options is refused.
    if (optind < argc) return std::string("unexpected argument '") + argv[optind] + "'";
    return wrong_combination(o);
}

// What is wrong with the options taken together; the empty string when nothing.
std::string wrong_combination(const Options& o) {
    // Checks run in this order, and only the first that fails is reported.
    if (o.batch_given && o.batch.table.empty()) return "--batch names the table: an empty name names none";
    if (o.out_given && o.batch.out.empty()) return "--out names the batch's folder: an empty name names none";
    if (!o.steam.empty() && (o.check || !o.summary.empty() || !o.batch.table.empty() || o.plot))
        return "--steam works alone: it takes no other option";
    if (o.batch.table.empty() && (o.out_given || o.jobs_given || o.batch.force || o.cells_given))
        return "--out, --jobs, --force, --summary-only, --delimiter and --below-detection go with --batch";
    if (!o.batch.table.empty() && !o.summary.empty()) return "--batch writes its own summary: leave out --summary";
    if (o.check && (!o.summary.empty() || !o.batch.table.empty() || o.plot))
        return "--check reads the data files alone: it takes no other option";
    if (o.plot && o.summary.empty() && o.batch.table.empty())
        return "--plot draws beside a summary: give --summary or --batch";
    return {};
}

}  // namespace

namespace {

// What the options ask for, once they are known to be right.
int run_options(Options& o, io::Console& console) {
    // --help and --version are not part of wrong_combination, so they win over any other options
    // given with them.
    if (o.help) {
        console.write(std::string(kUsage) + "\n");
        console.flush();
        return 0;
    }
    if (o.version) {
        console.write(std::string("halmor ") + kVersion + "\n");
        console.flush();
        return 0;
    }
    if (o.check) return check_data_files(AT_FDCWD, console);
    if (!o.steam.empty()) return steam_at(o.steam, o.steam_enthalpy, console);
    if (!o.batch.table.empty()) {
        // The batch takes --plot and the version from here, because parse fills neither.
        o.batch.plot = o.plot;
        o.batch.version = kVersion;
        // An unusable data file ends the batch before any row runs or any folder is made.
        if (check_before_batch(console) != 0) return 2;
        return run_batch(o.batch, console);
    }
    // Reached when none of the other actions was asked for.
    return dialogue_with_summary(o.summary, o.plot, console);
}

}  // namespace

int run_command_line(int argc, char** argv, io::Console& console) {
    Options o;
    const std::string wrong = parse(argc, argv, o);
    if (!wrong.empty()) {
        // The one line of what is wrong, and where the usage is: nothing else
        // is done, nothing is written.
        console.error_line("halmor: " + wrong);
        console.error_line("Try 'halmor --help' for more information.");
        return 2;
    }
    // A console that cannot be written (standard output full or closed)
    // ends with its diagnostic, never as a fault.
    try {
        return run_options(o, console);
    } catch (const io::Failure& f) {
        console.error_line(f.diagnostic());
        return 2;
    }
}

}  // namespace halmor
