#include "batch/runner.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
constexpr const char* kSampleFiles[] = {"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS",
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
    std::optional<Ternary> na_k_mg;
    std::optional<Ternary> cl_so4_hco3;
};

std::string row_status(const batch::RowError& e) {
    std::string s = "row " + std::to_string(e.row);
    if (!e.column.empty()) s += ", column " + e.column;
    return s + ": " + e.message;
}

// The last line of the run's error stream that is not a warning: its diagnostic.
std::string diagnostic_of(const std::string& err, std::string& warnings) {
    std::string diagnostic;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t nl = err.find('\n', at);
        if (nl == std::string::npos) nl = err.size();
        std::string_view line(err.data() + at, nl - at);
        if (line.starts_with("halmor: warning: ")) {
            if (!warnings.empty()) warnings += '\n';
            warnings += line.substr(17);
        } else if (line.starts_with("halmor: ")) {
            diagnostic = line.substr(8);
        }
        at = nl + 1;
    }
    return diagnostic;
}

Sample run_sample(const batch::Job& job, const BatchData& data, int out_dir, bool force) {
    Sample result;
    RunInfo info;
    info.sample = job.sample;
    info.unit = job.unit ? std::string(name_of(*job.unit)) : "";
    const std::string part = "." + job.folder + ".partial";
    const auto fail = [&](std::string why) {
        info.status = "row " + std::to_string(job.row) + ": " + why;
        remove_sample_folder(out_dir, part);
        result.label = info.sample;
        result.rendered = render(record_of(info));
        return result;
    };
    // A folder of the same name left by an interrupted batch goes first.
    if (::mkdirat(out_dir, part.c_str(), 0777) != 0 &&
        (errno != EEXIST || !remove_sample_folder(out_dir, part) || ::mkdirat(out_dir, part.c_str(), 0777) != 0))
        return fail("cannot make its folder: " + io::system_error_text(errno));
    const int dir = ::openat(out_dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("cannot open its folder: " + io::system_error_text(errno));

    io::ScriptConsole console(job.answers);
    console.keep_output = false;
    console.show_warnings = true;
    RunOptions options;
    options.write_through = false;  // the folder counts only once it is complete
    options.catalogue = &data.kestoban;
    options.stoichiometry = &data.gas_sto;
    auto run = std::make_unique<Run>(console, io::Folders{AT_FDCWD, dir}, options);
    const int status = run_dialogue(*run);
    const std::string diagnostic = diagnostic_of(console.err, info.warnings);
    int err = 0;
    if (status == 0 && console.unread().empty()) err = write_new_file(dir, "answers.txt", job.answers);
    ::close(dir);
    if (status != 0) return fail(diagnostic);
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
    if (run->result.water) {
        const SoluteMgKg w = solutes_of(*run->result.water);
        result.na_k_mg = na_k_mg(w);
        result.cl_so4_hco3 = cl_so4_hco3(w);
    }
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
    if (fd < 0) throw io::Failure(io::FailureKind::OpenMissing, "cannot open " + path + ": " + io::system_error_text(errno));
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
    if (fd < 0) throw io::Failure(io::FailureKind::OpenCreate, "cannot open " + o.out + ": " + io::system_error_text(errno));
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
        for (std::size_t i = 0; i < scan.components.size(); ++i) s.spname[static_cast<int>(i) + 1] = scan.components[i].name;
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
    return d;
}

int run_batch(const BatchOptions& o, io::Console& console) {
    const auto tell = [&](const std::string& line) { console.error_line("halmor: " + line); };
    try {
        const std::string csv = slurp(o.dir, o.table);
        const BatchData data = load_batch_data(o.dir);
        const batch::Table table(csv, data.catalogue);
        if (!table.errors().empty()) {
            for (const batch::TableError& e : table.errors())
                tell(o.table + " row " + std::to_string(e.row) + (e.column.empty() ? "" : ", column " + e.column) + ": " +
                     e.message);
            if (!data.gas_trouble.empty()) tell("GAS.STO yields no gas table: " + data.gas_trouble);
            return 2;
        }
        const int out = output_folder(o);
        const std::size_t total = table.size();
        // Samples finished out of order wait here until those before them are
        // in the summary, which takes them in table order and keeps only text.
        std::vector<std::optional<Sample>> samples(total);
        std::size_t next_in_summary = 0;
        Summary summary;
        describe_geothermal_figures(summary);
        std::vector<DiagramPoint> nkm;
        std::vector<DiagramPoint> csh;
        const auto to_summary = [&](Sample& s) {
            if (s.na_k_mg) nkm.push_back({s.label, s.na_k_mg->a, s.na_k_mg->b, s.na_k_mg->c});
            if (s.cl_so4_hco3) csh.push_back({s.label, s.cl_so4_hco3->a, s.cl_so4_hco3->b, s.cl_so4_hco3->c});
            summary.add(std::move(s.rendered));
        };
        std::atomic<std::size_t> next{0};
        std::mutex progress;
        std::size_t done = 0;
        std::size_t failed = 0;
        const bool show_progress = ::isatty(STDERR_FILENO) == 1;
        int interrupted = 0;
        {
            Interrupts interrupts;
            const auto work = [&] {
                for (;;) {
                    if (interrupts.signal() != 0) return;
                    const std::size_t k = next.fetch_add(1);
                    if (k >= total) return;
                    const batch::RowResult row = table.row(k);
                    Sample s;
                    if (const batch::Job* job = std::get_if<batch::Job>(&row)) {
                        s = run_sample(*job, data, out, o.force);
                    } else {
                        const auto& e = std::get<batch::RowError>(row);
                        RunInfo info;
                        info.sample = e.sample;
                        info.status = row_status(e);
                        s.label = info.sample;
                        s.rendered = render(record_of(info));
                    }
                    const std::lock_guard<std::mutex> lock(progress);
                    ++done;
                    if (!s.ok) ++failed;
                    samples[k] = std::move(s);
                    for (; next_in_summary < total && samples[next_in_summary]; ++next_in_summary) {
                        to_summary(*samples[next_in_summary]);
                        samples[next_in_summary].reset();
                    }
                    if (show_progress) {
                        const std::string line = "\rhalmor: " + std::to_string(done) + " of " +
                                                 std::to_string(total) + " samples, " + std::to_string(failed) +
                                                 " failed";
                        progress_line(line);
                    }
                }
            };
            unsigned jobs = o.jobs == 0 ? std::max(1u, std::thread::hardware_concurrency()) : o.jobs;
            std::vector<std::thread> workers;
            for (unsigned t = 1; t < jobs; ++t) workers.emplace_back(work);
            work();
            for (std::thread& t : workers) t.join();
            interrupted = interrupts.signal();
        }
        if (show_progress) progress_line("\n");

        // After an interrupt: the samples not run, in their places.
        for (std::size_t k = next_in_summary; k < total; ++k) {
            if (!samples[k]) {
                RunInfo info;
                const batch::RowResult row = table.row(k);
                info.sample = std::visit([](const auto& r) { return r.sample; }, row);
                info.status = "not run: the batch was interrupted";
                samples[k] = Sample{info.sample, render(record_of(info)), false, {}, {}};
                ++failed;
            }
            to_summary(*samples[k]);
            samples[k].reset();
        }
        int err = io::write_whole(out, "summary.csv", [&](const auto& put) { summary.write_csv(put); });
        if (!err)
            err = io::write_whole(out, "summary.json", [&](const auto& put) { summary.write_json("halmor", o.version, put); });
        if (!err && o.plot) err = io::write_whole(out, "na-k-mg.svg", na_k_mg_svg(nkm));
        if (!err && o.plot) err = io::write_whole(out, "cl-so4-hco3.svg", cl_so4_hco3_svg(csh));
        ::close(out);
        if (err) {
            tell("cannot write the summary in " + o.out + ": " + io::system_error_text(err));
            return 2;
        }
        if (interrupted) {
            tell("interrupted: " + std::to_string(done) + " of " + std::to_string(total) +
                 " samples run; " + o.out + "/summary.csv tells which");
            return 2;
        }
        if (failed) {
            tell(std::to_string(failed) + " of " + std::to_string(total) + " samples failed; " + o.out +
                 "/summary.csv tells why");
            return 2;
        }
        console.write(std::to_string(total) + " samples written to " + o.out + "/, with summary.csv and summary.json\n");
        console.flush();
        return 0;
    } catch (const io::Failure& f) {
        console.error_line(f.diagnostic());
        return 2;
    }
}

}  // namespace halmor
