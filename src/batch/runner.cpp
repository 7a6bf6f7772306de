#include "batch/runner.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "interpret/diagrams.hpp"
#include "run/run.hpp"
#include "summary/run_summary.hpp"
#include "summary/summary.hpp"
#include "aqueous/catalogue.hpp"
#include "gas/gas.hpp"
#include "io/failure.hpp"
#include "io/line_io.hpp"
#include "io/writing.hpp"

namespace halmor {

namespace {

// The first n lines of a data file, as a run reads them.
io::LoadedFile first_lines(int dir, std::string_view name, int n) {
    io::LoadedFile f;
    io::DataFile file(dir, name);
    std::string_view line;
    for (int k = 0; k < n && file.next(line); ++k) f.lines.emplace_back(line);
    return f;
}

// Files a run of the dialogue may leave in a sample folder, and its script.
constexpr const char* kSampleFiles[] = {"HALOUT.DAT",  "DERRUN.DAT",  "DERRUN.GAS",
                                        "PLUVRUN.DAT", "PLUVRUN.GAS", "answers.txt"};

// Removes a sample folder that holds only the files of a run; false when
// something else is in it, which is left alone.
bool remove_sample_folder(int dir, const std::string& name) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    for (const char* f : kSampleFiles) ::unlinkat(fd, f, 0);
    ::close(fd);
    return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
}

// Writes all of text to a new file name in dir; errno of a failure, or 0.
int write_new_file(int dir, const std::string& name, std::string_view text) {
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int err = io::write_all(fd, text);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

struct Sample {
    std::string label;
    RenderedSample rendered;  // rendered in the worker thread
    bool ok = false;
    std::optional<SampleFigures> figures;  // with --plot
};

std::string row_status(const batch::RowError& e) {
    std::string s = "row " + std::to_string(e.row);
    if (!e.column.empty()) s += ", column " + e.column;
    return s + ": " + e.message;
}

// What the summary knows of a job beyond its run: the components the row
// left blank, and where the discharge was separated.
RunInfo info_of(const batch::Job& job, const BatchData& data) {
    RunInfo info;
    info.sample = job.sample;
    info.unit = job.unit ? std::string(name_of(*job.unit)) : "";
    for (int slot : job.not_analysed)
        info.not_analysed.push_back({slot, data.catalogue.slot_names[static_cast<std::size_t>(slot - 1)]});
    info.separator = job.separator;
    info.discharge_enthalpy = job.discharge_enthalpy;
    if (job.separator) info.volatile_slots = data.volatile_slots;
    return info;
}

Sample run_sample(const batch::Job& job, const BatchData& data, int out_dir, bool force, bool plot) {
    Sample result;
    RunInfo info = info_of(job, data);
    const std::string part = "." + job.folder + ".partial";
    const auto fail = [&](const std::string& why) {
        info.status = "row " + std::to_string(job.row) + ": " + why;
        remove_sample_folder(out_dir, part);
        result.label = info.sample;
        result.rendered = render(record_of(info));
        if (plot) result.figures = figures_of(info.sample, "did not run");
        return result;
    };
    // A folder of the same name left by an interrupted batch goes first.
    if (::mkdirat(out_dir, part.c_str(), 0777) != 0 &&
        (errno != EEXIST || !remove_sample_folder(out_dir, part) || ::mkdirat(out_dir, part.c_str(), 0777) != 0))
        return fail("cannot make its folder: " + io::system_error_text(errno));
    const int dir = ::openat(out_dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("cannot open its folder: " + io::system_error_text(errno));
    const std::unique_ptr<const int, void (*)(const int*)> closing(&dir, [](const int* fd) { ::close(*fd); });

    io::ScriptConsole console(job.answers);
    console.keep_output = false;
    console.show_warnings = true;
    RunOptions options;
    options.write_through = false;  // the folder counts only once it is complete
    options.catalogue = &data.kestoban;
    options.stoichiometry = &data.gas_sto;
    auto run = std::make_unique<Run>(console, io::Folders{AT_FDCWD, dir}, options);
    const int status = run_dialogue(*run);
    for (const std::string& w : run->io.warnings()) info.warnings += (info.warnings.empty() ? "" : "\n") + w;
    int err = 0;
    if (status == 0 && console.unread().empty()) err = write_new_file(dir, "answers.txt", job.answers);
    if (status != 0)
        return fail(run->failure ? status_of(*run->failure) : "ended with status " + std::to_string(status));
    if (!console.unread().empty())
        return fail("the run ended after answer line " + std::to_string(console.answers_taken()) +
                    ", before its answers were all read");
    if (err != 0) return fail("cannot write answers.txt: " + io::system_error_text(err));
    if (force && !remove_sample_folder(out_dir, job.folder))
        return fail("cannot replace its folder " + job.folder + ": it holds other files");
    if (::renameat(out_dir, part.c_str(), out_dir, job.folder.c_str()) != 0)
        return fail("cannot put its folder in place: " + io::system_error_text(errno));

    result.ok = true;
    result.label = info.sample;
    result.rendered = render(record_of(run->result, info));
    if (plot) result.figures = figures_of(run->result, info);
    return result;
}

// Interrupts wait for the samples under way: the signals are taken by a
// watcher thread, which tells the workers to start no further sample.
class Interrupts {
public:
    Interrupts() {
        sigemptyset(&set_);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, s);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        watcher_ = std::thread([this] {
            const timespec tick{0, 100'000'000};
            while (!done_.load()) {
                const int s = sigtimedwait(&set_, nullptr, &tick);
                if (s > 0) {
                    signal_.store(s);
                    return;
                }
            }
        });
    }
    ~Interrupts() {
        done_.store(true);
        watcher_.join();
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    Interrupts(const Interrupts&) = delete;
    Interrupts& operator=(const Interrupts&) = delete;
    int signal() const { return signal_.load(); }

private:
    sigset_t set_{};
    sigset_t old_{};
    std::atomic<bool> done_{false};
    std::atomic<int> signal_{0};
    std::thread watcher_;
};

// The progress line on a terminal, rewritten in place.
void progress_line(std::string_view text) { io::write_all(STDERR_FILENO, text); }

std::string slurp(int dir, const std::string& path) {
    const int fd = ::openat(dir, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw io::Failure(io::FailureKind::OpenMissing, "cannot open " + path + ": " + io::system_error_text(errno));
    std::string s;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            throw io::Failure(io::FailureKind::ReadFailed, "cannot read " + path + ": " + io::system_error_text(e));
        }
        if (n == 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return s;
}

// The output folder: made when missing; one that holds files only with force.
int output_folder(const BatchOptions& o) {
    if (::mkdirat(o.dir, o.out.c_str(), 0777) != 0 && errno != EEXIST)
        throw io::Failure(io::FailureKind::OpenCreate, "cannot make " + o.out + ": " + io::system_error_text(errno));
    const int fd = ::openat(o.dir, o.out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw io::Failure(io::FailureKind::OpenCreate, "cannot open " + o.out + ": " + io::system_error_text(errno));
    if (!o.force) {
        const int probe = ::dup(fd);
        DIR* d = ::fdopendir(probe);
        bool empty = true;
        while (d) {
            const dirent* e = ::readdir(d);
            if (!e) break;
            const std::string_view n = e->d_name;
            if (n != "." && n != "..") empty = false;
        }
        if (d) ::closedir(d);
        if (!empty) {
            ::close(fd);
            throw io::Failure(io::FailureKind::OpenCreate,
                              o.out + " already holds files; give --force to write into it all the same");
        }
    }
    return fd;
}

}  // namespace

BatchData load_batch_data(int dir) {
    BatchData d;
    {
        const CatalogueScan scan = scan_catalogue(dir);
        if (scan.h_plus_line == 0)
            throw io::Failure(io::FailureKind::DoesNotFit,
                              std::string(kCatalogueFile) + " has no H+ line: no sample can run");
        SpeciesTables s;
        for (std::size_t i = 0; i < scan.components.size(); ++i)
            s.spname[static_cast<int>(i) + 1] = scan.components[i].name;
        force_species(s);
        for (std::size_t i = 0; i < scan.components.size(); ++i)
            d.catalogue.slot_names.emplace_back(s.spname[static_cast<int>(i) + 1].trimmed());
        d.kestoban = first_lines(dir, kCatalogueFile, scan.lines_read);
    }
    io::ScriptConsole quiet("");
    {
        Records r;
        GasState st;
        io::Io io(quiet, io::Folders{dir, dir});
        io.open_old(r.input.iusto, kStoichiometryFile, io::Place::here());
        try {
            rdsto(io, r, st);
        } catch (const io::Failure& f) {
            d.gas_trouble = f.message();
            st.ngas = 0;
        }
        for (int j = 1; j <= st.ngas; ++j) {
            d.catalogue.gas_names.emplace_back(r.gases.gname[j].trimmed());
            std::vector<int> slots;
            for (int m = 1; m <= st.nsto[j]; ++m) slots.push_back(r.gases.gidx[j][m]);
            d.catalogue.gas_slots.push_back(std::move(slots));
        }
        d.gas_sto = first_lines(dir, kStoichiometryFile, io.lines_read(r.input.iusto));
    }
    d.volatile_slots = {1, 2};
    for (const std::vector<int>& slots : d.catalogue.gas_slots)
        d.volatile_slots.insert(d.volatile_slots.end(), slots.begin(), slots.end());
    for (std::size_t i = 0; i < d.catalogue.slot_names.size(); ++i)
        for (const std::string& gas : d.catalogue.gas_names)
            if (d.catalogue.slot_names[i] == gas + "(aq)") d.volatile_slots.push_back(static_cast<int>(i) + 1);
    std::sort(d.volatile_slots.begin(), d.volatile_slots.end());
    d.volatile_slots.erase(std::unique(d.volatile_slots.begin(), d.volatile_slots.end()), d.volatile_slots.end());
    return d;
}

namespace {

// The table read and checked against the data files: nothing when the table
// has faults, which are told.
struct Loaded {
    BatchData data;
    batch::Table table;
};
std::optional<Loaded> load(const BatchOptions& o, const std::function<void(const std::string&)>& tell) {
    const std::string csv = slurp(o.dir, o.table);
    BatchData data = load_batch_data(o.dir);
    batch::Table table(csv, data.catalogue);
    if (table.errors().empty()) return Loaded{std::move(data), std::move(table)};
    for (const batch::TableError& e : table.errors())
        tell(o.table + " row " + std::to_string(e.row) + (e.column.empty() ? "" : ", column " + e.column) + ": " +
             e.message);
    if (!data.gas_trouble.empty()) tell("GAS.STO yields no gas table: " + data.gas_trouble);
    return std::nullopt;
}

// A sample without figures: its name and why.
Sample failed_sample(std::string label, std::string status, bool plot) {
    RunInfo info;
    info.sample = std::move(label);
    info.status = std::move(status);
    Sample s;
    s.label = info.sample;
    s.rendered = render(record_of(info));
    if (plot) s.figures = figures_of(info.sample, "did not run");
    return s;
}

// Row k run, whatever happens: a fault of the program becomes its status.
Sample sample_of_row(const batch::Table& table, std::size_t k, const BatchData& data, int out, bool force, bool plot) {
    std::string label;
    std::string row = "row ?";
    try {
        const batch::RowResult r = table.row(k);
        label = std::visit([](const auto& x) { return x.sample; }, r);
        row = "row " + std::to_string(std::visit([](const auto& x) { return x.row; }, r));
        if (const batch::Job* job = std::get_if<batch::Job>(&r)) {
            try {
                return run_sample(*job, data, out, force, plot);
            } catch (...) {
                remove_sample_folder(out, "." + job->folder + ".partial");
                throw;
            }
        }
        return failed_sample(label, row_status(std::get<batch::RowError>(r)), plot);
    } catch (const std::exception& e) {
        return failed_sample(label, row + ": internal fault: " + e.what(), plot);
    } catch (...) {
        return failed_sample(label, row + ": internal fault", plot);
    }
}

// What the samples came to: the summary in table order, the points of the
// diagrams, the counts.
struct BatchOutcome {
    Summary summary;
    std::vector<DiagramPoint> na_k_mg;
    std::vector<DiagramPoint> cl_so4_hco3;
    std::vector<ChartRow> temperatures;
    std::size_t done = 0;
    std::size_t failed = 0;
    int interrupted = 0;  // the signal that stopped the batch, or 0
};

// Every row on `jobs` threads. Samples finished out of order wait until
// those before them are in the summary, which takes them in table order and
// keeps only text.
BatchOutcome run_samples(const BatchOptions& o, const Loaded& in, int out) {
    BatchOutcome result;
    describe_geothermal_figures(result.summary);
    const std::size_t total = in.table.size();
    std::vector<std::optional<Sample>> samples(total);
    std::size_t next_in_summary = 0;
    const auto to_summary = [&](Sample& s) {
        if (s.figures) {
            result.na_k_mg.push_back(std::move(s.figures->na_k_mg));
            result.cl_so4_hco3.push_back(std::move(s.figures->cl_so4_hco3));
            result.temperatures.push_back(std::move(s.figures->temperatures));
        }
        result.summary.add(std::move(s.rendered));
    };
    std::atomic<std::size_t> next{0};
    std::mutex progress;
    const bool show_progress = ::isatty(STDERR_FILENO) == 1;
    {
        Interrupts interrupts;
        const auto work = [&] {
            for (;;) {
                if (interrupts.signal() != 0) return;
                const std::size_t k = next.fetch_add(1);
                if (k >= total) return;
                Sample s = sample_of_row(in.table, k, in.data, out, o.force, o.plot);
                const std::lock_guard<std::mutex> lock(progress);
                ++result.done;
                if (!s.ok) ++result.failed;
                samples[k] = std::move(s);
                for (; next_in_summary < total && samples[next_in_summary]; ++next_in_summary) {
                    to_summary(*samples[next_in_summary]);
                    samples[next_in_summary].reset();
                }
                if (show_progress)
                    progress_line("\rhalmor: " + std::to_string(result.done) + " of " + std::to_string(total) +
                                  " samples, " + std::to_string(result.failed) + " failed");
            }
        };
        const unsigned jobs = o.jobs == 0 ? std::max(1u, std::thread::hardware_concurrency()) : o.jobs;
        {
            std::vector<std::jthread> workers;
            for (unsigned t = 1; t < jobs; ++t) workers.emplace_back(work);
            work();
        }  // the workers are joined here
        result.interrupted = interrupts.signal();
    }
    if (show_progress) progress_line("\n");

    // After an interrupt: the samples not run, in their places.
    for (std::size_t k = next_in_summary; k < total; ++k) {
        if (!samples[k]) {
            const batch::RowResult row = in.table.row(k);
            samples[k] = failed_sample(std::visit([](const auto& r) { return r.sample; }, row),
                                       "not run: the batch was interrupted", o.plot);
            ++result.failed;
        }
        to_summary(*samples[k]);
        samples[k].reset();
    }
    return result;
}

// The summary files (and the diagrams) in the output folder: errno of a
// failure, or 0.
int write_summary(const BatchOptions& o, const BatchOutcome& r, int out) {
    int err = io::write_whole(out, "summary.csv", [&](const auto& put) { r.summary.write_csv(put); });
    if (!err)
        err = io::write_whole(out, "summary.json",
                              [&](const auto& put) { r.summary.write_json("halmor", o.version, put); });
    if (!err && o.plot) err = io::write_whole(out, std::string(kNaKMgFile), na_k_mg_svg(r.na_k_mg));
    if (!err && o.plot) err = io::write_whole(out, std::string(kClSO4HCO3File), cl_so4_hco3_svg(r.cl_so4_hco3));
    if (!err && o.plot) err = io::write_whole(out, std::string(kTemperaturesFile), temperatures_svg(r.temperatures));
    return err;
}

}  // namespace

int run_batch(const BatchOptions& o, io::Console& console) {
    const auto tell = [&](const std::string& line) { console.error_line("halmor: " + line); };
    try {
        const std::optional<Loaded> in = load(o, tell);
        if (!in) return 2;
        const int out = output_folder(o);
        const BatchOutcome r = run_samples(o, *in, out);
        const int err = write_summary(o, r, out);
        ::close(out);
        const std::string total = std::to_string(in->table.size());
        if (err) {
            tell("cannot write the summary in " + o.out + ": " + io::system_error_text(err));
            return 2;
        }
        if (r.interrupted) {
            tell("interrupted: " + std::to_string(r.done) + " of " + total + " samples run; " + o.out +
                 "/summary.csv tells which");
            return 2;
        }
        if (r.failed) {
            tell(std::to_string(r.failed) + " of " + total + " samples failed; " + o.out + "/summary.csv tells why");
            return 2;
        }
        console.write(total + " samples written to " + o.out + "/, with summary.csv and summary.json\n");
        console.flush();
        return 0;
    } catch (const io::Failure& f) {
        console.error_line(f.diagnostic());
        return 2;
    }
}

}  // namespace halmor
