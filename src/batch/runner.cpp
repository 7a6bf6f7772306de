#include "batch/runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/folder.hpp"
#include "interpret/diagrams.hpp"
#include "run/run.hpp"
#include "summary/run_summary.hpp"
#include "summary/summary.hpp"
#include "summary/summary_files.hpp"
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
        for (std::size_t i = 0; i < scan.components.size(); ++i)
            s.gfw[static_cast<int>(i) + 1] = scan.components[i].weight;
        force_species(s);
        for (std::size_t i = 0; i < scan.components.size(); ++i) {
            d.catalogue.slot_names.emplace_back(s.spname[static_cast<int>(i) + 1].trimmed());
            d.catalogue.slot_weights.push_back(s.gfw[static_cast<int>(i) + 1]);
            d.catalogue.slot_charges.push_back(scan.components[i].charge);
        }
        const SpeciesTables initial;
        for (int k = 1; k <= initial.wform.size(); ++k) d.catalogue.form_weights.push_back(initial.wform[k]);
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

// Every figure --plot draws beside the summary is a name no sample takes.
static_assert(std::ranges::all_of(kFigureFiles, [](std::string_view f) {
    return std::ranges::find(batch::kBatchFileNames, f) != batch::kBatchFileNames.end();
}));

constexpr std::size_t kShownProblems = 20;  // problems of a table, or failed samples, one message names
constexpr std::size_t kShownName = 64;      // characters of a rejected name the summary keeps

// ---------------------------------------------------------------- signals

// Interrupts are taken by a watcher thread: the first (SIGINT, SIGTERM or
// SIGHUP) tells the batch to start no further sample, so that what ran is
// summarised and put in place; a second is held; a third ends the process
// at once by that signal, leaving the folder as it was (or the new one in
// place) and the batch's hidden folder beside it. The watcher sleeps until a
// signal comes or the batch ends (a descriptor of each), so that ending
// costs no wait.
class Interrupts {
public:
    Interrupts() {
        sigemptyset(&set_);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, s);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        signals_ = ::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
        ended_ = ::eventfd(0, EFD_CLOEXEC);
        if (signals_ >= 0 && ended_ >= 0) {
            try {
                watcher_ = std::thread([this] { watch(); });
            } catch (const std::system_error&) {
            }
        }
        // No watcher: signals end the batch as they end a run.
        if (!watcher_.joinable()) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    ~Interrupts() {
        if (watcher_.joinable()) {
            const std::uint64_t one = 1;
            while (::write(ended_, &one, sizeof one) < 0 && errno == EINTR) {
            }
            watcher_.join();
            // Once interrupted, the process holds any further signal until
            // it ends (it ends now, with the batch's status): a second one
            // that comes as the batch ends is held as one that came before.
            if (signal_.load() == 0) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        }
        if (signals_ >= 0) ::close(signals_);
        if (ended_ >= 0) ::close(ended_);
    }
    Interrupts(const Interrupts&) = delete;
    Interrupts& operator=(const Interrupts&) = delete;
    // The first signal, or 0.
    int signal() const { return signal_.load(); }

private:
    void watch() {
        std::array<pollfd, 2> fds{{{signals_, POLLIN, 0}, {ended_, POLLIN, 0}}};
        int count = 0;
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            signalfd_siginfo info{};
            if ((fds[0].revents & POLLIN) == 0 || ::read(signals_, &info, sizeof info) != sizeof info) continue;
            const int s = static_cast<int>(info.ssi_signo);
            if (++count == 1) signal_.store(s);
            if (count >= 3) end_by(s);
        }
    }
    [[noreturn]] static void end_by(int s) {
        ::signal(s, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, s);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(s);
        ::_exit(128 + s);
    }

    sigset_t set_{};
    sigset_t old_{};
    int signals_ = -1;  // the signals, read as they come
    int ended_ = -1;    // written when the batch ends
    std::atomic<int> signal_{0};
    std::thread watcher_;
};

// ---------------------------------------------------------------- the table's bytes

// Thrown by a read of the table that an interrupt ends.
struct ReadingInterrupted {};

// The table: a regular file, or standard input ("-"), whose reads wait for
// data only as long as no interrupt has come.
class TableSource final : public batch::ByteSource {
public:
    TableSource(int dir, const std::string& path, const Interrupts& interrupts)
        : shown_(io::escaped_text(path, 120)), interrupts_(interrupts) {
        if (path == "-") {
            fd_ = STDIN_FILENO;
        } else {
            fd_ = io::open_regular_file(dir, path, shown_);
            owned_ = true;
            const int flags = ::fcntl(fd_, F_GETFL);
            if (flags != -1) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    ~TableSource() override {
        if (owned_) ::close(fd_);
    }
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;

    std::size_t read(char* buf, std::size_t n) override {
        for (;;) {
            if (!owned_) wait_for_data();
            const ssize_t got = ::read(fd_, buf, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR || errno == EAGAIN) continue;
            throw io::Failure(io::FailureKind::ReadFailed,
                              "cannot read " + shown_ + ": " + io::system_error_text(errno));
        }
    }
    const std::string& shown() const { return shown_; }

private:
    void wait_for_data() const {
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, 100) == 0)
            if (interrupts_.signal() != 0) throw ReadingInterrupted{};
        if (interrupts_.signal() != 0) throw ReadingInterrupted{};
    }

    std::string shown_;
    const Interrupts& interrupts_;
    int fd_ = -1;
    bool owned_ = false;
};

// ---------------------------------------------------------------- one sample

// What a sample came to: its summary record rendered (in the worker thread),
// and what the diagrams and the messages need.
struct Finished {
    RenderedSample rendered;
    unsigned worker = 0;  // the worker that made it, and frees it
    std::string label;
    bool ok = false;
    std::optional<SampleFigures> figures;  // with --plot
};

// Why a batch stops before the end of its table: its folder takes no more
// files, memory runs out, a fault of the program.
enum class Stop { None, Disk, Memory, Fault };

// A rejected name or cell as the summary keeps it: control bytes escaped,
// at most 64 characters.
std::string shown_cell(std::string_view text) { return io::escaped_text(text, kShownName); }

// "row R, column C" for a message: the heading escaped; a column without
// one goes by its number ("column 7").
std::string place_in_table(int row, const std::string& column) {
    std::string s = "row " + std::to_string(row);
    if (column.empty()) return s;
    return s + ", " + (column.starts_with("column ") ? "" : "column ") + io::escaped_text(column);
}

std::string row_status(const batch::RowError& e) {
    std::string s = place_in_table(e.row, e.column) + ": " + e.message;
    for (const auto& [column, message] : e.more) s += "; column " + io::escaped_text(column) + ": " + message;
    return s;
}

// A sample that did not run: its name, why, and its unit; with --plot, its
// place in the figures' lists of samples not drawn.
Finished failed_sample(const std::string& label, std::string status, const std::string& unit, bool plot) {
    RunInfo info;
    info.sample = label;
    info.status = std::move(status);
    info.unit = unit;
    Finished f;
    f.label = label;
    f.rendered = render(record_of(info));
    if (plot) f.figures = figures_of(label, "did not run");
    return f;
}

// What the summary knows of a job beyond its run: the components the row
// left blank, and where the discharge was separated.
RunInfo info_of(const batch::Job& job, const BatchData& data) {
    RunInfo info;
    info.sample = job.sample;
    info.unit = job.unit ? std::string(name_of(*job.unit)) : "";
    for (int slot : job.not_analysed) {
        Unanalysed u{slot, data.catalogue.slot_names[static_cast<std::size_t>(slot - 1)], "not analysed"};
        for (const auto& [below, cell] : job.below_detection_slots)
            if (below == slot) u.why = "below detection (" + cell + ")";
        info.not_analysed.push_back(std::move(u));
    }
    info.notes = job.notes;
    info.separator = job.separator;
    info.discharge_enthalpy = job.discharge_enthalpy;
    if (job.separator) info.volatile_slots = data.volatile_slots;
    return info;
}

// A failure of the batch's folder to take a file: the disk is full, a
// limit is reached, the folder is gone. No later sample would fare better.
bool folder_failure(io::FailureKind k) {
    return k == io::FailureKind::WriteFailed || k == io::FailureKind::OpenCreate || k == io::FailureKind::NoFolder;
}

// ---------------------------------------------------------------- the batch

// The rows of the table through the workers into the summary, in table
// order: each worker reads the next row (in turn), runs it, and hands its
// record in; the records wait for those before them, at most a window of
// rows ahead of the summary.
class Batch {
public:
    Batch(const BatchData& data, batch::TableReader& reader, int work, SummaryFiles& summary,
          const Interrupts& interrupts, bool plot, bool summary_only)
        : data_(data),
          reader_(reader),
          work_(work),
          summary_(summary),
          interrupts_(interrupts),
          plot_(plot),
          summary_only_(summary_only) {}

    void run(unsigned jobs);

    bool table_done() const { return table_done_; }
    Stop stopped() const { return why_; }
    const std::string& cause() const { return cause_; }
    std::size_t done() const { return done_; }
    std::size_t failed() const { return failed_; }
    const std::vector<std::string>& failed_names() const { return failed_names_; }
    int summary_error() const { return summary_error_; }
    std::vector<DiagramPoint> na_k_mg_points;
    std::vector<DiagramPoint> cl_so4_hco3_points;
    std::vector<ChartRow> temperature_rows;

private:
    void work(unsigned worker);
    void next_rows(unsigned worker);
    Finished run_row(const batch::TableRow& row);
    Finished run_job(const batch::Job& job);
    Finished run_in(const batch::Job& job, RunInfo info, int dir);
    void deposit(std::size_t index, Finished f, unsigned worker);
    int to_summary(Finished& f);
    bool stopping() const { return stop_.load() || interrupts_.signal() != 0; }
    void stop(Stop why, const std::string& cause);

    const BatchData& data_;
    batch::TableReader& reader_;
    const int work_;
    SummaryFiles& summary_;
    const Interrupts& interrupts_;
    const bool plot_;
    const bool summary_only_;
    std::size_t window_ = 16;
    bool show_progress_ = false;

    std::mutex read_mutex_;  // the reader, table_done_
    bool table_done_ = false;
    std::atomic<std::size_t> pulled_{0};

    std::mutex write_mutex_;  // what follows
    std::condition_variable room_;
    std::size_t written_ = 0;  // the samples taken to be written, in table order
    bool writing_ = false;     // a worker is writing them
    std::vector<std::vector<Finished>> spent_;  // for each worker, what it made and was written
    std::map<std::size_t, Finished> waiting_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::vector<std::string> failed_names_;  // the first ones
    int summary_error_ = 0;
    std::atomic<bool> stop_{false};
    Stop why_ = Stop::None;
    std::string cause_;
};

void Batch::stop(Stop why, const std::string& cause) {
    const std::lock_guard<std::mutex> lock(write_mutex_);
    if (why_ == Stop::None) {
        why_ = why;
        cause_ = cause;
    }
    stop_.store(true);
    room_.notify_all();
}

void Batch::run(unsigned jobs) {
    window_ = 4 * static_cast<std::size_t>(jobs) + 16;
    spent_.resize(jobs);
    show_progress_ = ::isatty(STDERR_FILENO) == 1;
    {
        std::vector<std::jthread> workers;
        try {
            workers.reserve(jobs);
            for (unsigned t = 1; t < jobs; ++t) workers.emplace_back([this, t] { work(t); });
        } catch (const std::system_error&) {
            // A thread the system cannot start: the batch goes on with fewer.
        } catch (const std::bad_alloc&) {
        }
        work(0);
    }  // the workers are joined here
    if (show_progress_) io::write_all(STDERR_FILENO, "\n");
}

// One worker: whatever goes wrong stops the batch, never the process.
void Batch::work(unsigned worker) {
    try {
        next_rows(worker);
    } catch (const std::bad_alloc&) {
        stop(Stop::Memory, "not enough memory for the batch");
    } catch (const std::exception& e) {
        stop(Stop::Fault, std::string("internal fault: ") + e.what());
    }
}

void Batch::next_rows(unsigned worker) {
    for (;;) {
        std::vector<Finished> spent;
        {
            std::unique_lock<std::mutex> lock(write_mutex_);
            spent.swap(spent_[worker]);
            while (!stopping() && pulled_.load() - written_ >= window_)
                room_.wait_for(lock, std::chrono::milliseconds(100));
        }
        spent.clear();
        std::optional<batch::TableRow> row;
        std::size_t index = 0;
        {
            const std::lock_guard<std::mutex> lock(read_mutex_);
            if (table_done_ || stopping()) return;
            try {
                row = reader_.next();
            } catch (const ReadingInterrupted&) {
                return;
            } catch (const std::bad_alloc&) {
                stop(Stop::Memory, "not enough memory for reading row " + std::to_string(reader_.next_row()));
                return;
            }
            if (!row) {
                table_done_ = true;
                return;
            }
            index = pulled_.fetch_add(1);
        }
        deposit(index, run_row(*row), worker);
    }
}

// A row worked out and run, whatever happens: a fault of the program
// becomes its status.
Finished Batch::run_row(const batch::TableRow& row) {
    const std::string where = "row " + std::to_string(row.row);
    try {
        const batch::RowResult r = reader_.work_out(row);
        if (const batch::Job* job = std::get_if<batch::Job>(&r)) return run_job(*job);
        const auto& e = std::get<batch::RowError>(r);
        return failed_sample(shown_cell(e.sample), row_status(e), shown_cell(e.unit), plot_);
    } catch (const std::bad_alloc&) {
        stop(Stop::Memory, "not enough memory for " + where);
        return failed_sample("", where + ": not enough memory for the sample", "", plot_);
    } catch (const std::exception& e) {
        return failed_sample("", where + ": internal fault: " + e.what(), "", plot_);
    }
}

Finished Batch::run_job(const batch::Job& job) {
    const RunInfo info = info_of(job, data_);
    const std::string row = "row " + std::to_string(job.row) + ": ";
    if (summary_only_) return run_in(job, info, -1);
    // The folder is new in the batch's own new folder: nothing else is in it.
    if (::mkdirat(work_, job.folder.c_str(), 0777) != 0) {
        const int err = errno;
        if (err != EEXIST) stop(Stop::Disk, row + "cannot make its folder: " + io::system_error_text(err));
        return failed_sample(job.sample, row + "cannot make its folder: " + io::system_error_text(err), info.unit,
                             plot_);
    }
    const int dir = ::openat(work_, job.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        const int err = errno;
        batch::remove_tree(work_, job.folder);
        stop(Stop::Disk, row + "cannot open its folder: " + io::system_error_text(err));
        return failed_sample(job.sample, row + "cannot open its folder: " + io::system_error_text(err), info.unit,
                             plot_);
    }
    const std::unique_ptr<const int, void (*)(const int*)> closing(&dir, [](const int* fd) { ::close(*fd); });
    return run_in(job, info, dir);
}

// The run of a row in its folder dir, or with its files written nowhere (dir -1).
Finished Batch::run_in(const batch::Job& job, RunInfo info, int dir) {
    const std::string row = "row " + std::to_string(job.row) + ": ";
    // The status says why; a stop's cause says it without the place in the
    // program's source, which is for the summary's readers.
    const auto fail = [&](const std::string& why, Stop stops, const std::string& cause = "") {
        if (dir >= 0) batch::remove_tree(work_, job.folder);
        if (stops != Stop::None) stop(stops, row + (cause.empty() ? why : cause));
        return failed_sample(job.sample, row + why, info.unit, plot_);
    };
    io::ScriptConsole console(job.answers);
    console.keep_output = false;
    console.show_warnings = true;
    RunOptions options;
    options.write_through = false;  // the folder counts only once it is complete
    options.new_files = true;
    options.discard_files = dir < 0;
    options.catalogue = &data_.kestoban;
    options.stoichiometry = &data_.gas_sto;
    auto run = std::make_unique<Run>(console, io::Folders{AT_FDCWD, dir < 0 ? AT_FDCWD : dir}, options);
    if (run_dialogue(*run) != 0) {
        const io::Diagnostic& d = *run->failure;
        const Stop stops = d.kind == io::FailureKind::OutOfMemory ? Stop::Memory
                           : folder_failure(d.kind)               ? Stop::Disk
                                                                  : Stop::None;
        return fail(status_of(d), stops, d.text);
    }
    if (!console.unread().empty())
        return fail("the run ended after answer line " + std::to_string(console.answers_taken()) +
                        ", before its answers were all read",
                    Stop::None);
    if (dir >= 0) {
        const int fd = io::create_new_file(dir, "answers.txt");
        int err = fd < 0 ? errno : io::write_all(fd, job.answers);
        if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
        if (err != 0) return fail("cannot write answers.txt: " + io::system_error_text(err), Stop::Disk);
    }
    for (const std::string& w : run->io.warnings()) info.warnings += (info.warnings.empty() ? "" : "\n") + w;
    Finished result;
    result.ok = true;
    result.label = info.sample;
    result.rendered = render(record_of(run->result, info));
    if (plot_) result.figures = figures_of(run->result, info);
    return result;
}

// A sample's record handed in: it and those after it that wait go to the
// summary, in table order. One worker at a time writes them, outside the
// lock: the others hand theirs in and go on to their next row meanwhile.
void Batch::deposit(std::size_t index, Finished f, unsigned worker) {
    f.worker = worker;
    std::unique_lock<std::mutex> lock(write_mutex_);
    ++done_;
    if (!f.ok) {
        ++failed_;
        if (failed_names_.size() < kShownProblems) failed_names_.push_back(f.label.empty() ? "?" : f.label);
    }
    waiting_.emplace(index, std::move(f));
    if (!writing_) {
        writing_ = true;
        std::vector<Finished> ready;
        for (;;) {
            for (auto it = waiting_.find(written_); it != waiting_.end(); it = waiting_.find(written_)) {
                ready.push_back(std::move(it->second));
                waiting_.erase(it);
                ++written_;
            }
            if (ready.empty()) break;
            lock.unlock();
            int err = 0;
            for (Finished& r : ready)
                if (const int e = to_summary(r); e != 0 && err == 0) err = e;
            lock.lock();
            // Each worker frees what it made (the next time it looks for
            // room): memory goes back to the allocator's arena of the thread
            // that took it, which a free from another thread must lock.
            for (Finished& r : ready) spent_[r.worker].push_back(std::move(r));
            ready.clear();
            if (err != 0 && summary_error_ == 0) {
                summary_error_ = err;
                if (why_ == Stop::None) {
                    why_ = Stop::Disk;
                    cause_ = "cannot write the summary: " + io::system_error_text(err);
                }
                stop_.store(true);
            }
        }
        writing_ = false;
    }
    if (show_progress_)
        io::write_all(STDERR_FILENO,
                      "\rhalmor: " + std::to_string(done_) + " samples done, " + std::to_string(failed_) + " failed");
    room_.notify_all();
}

// Called by the one worker that writes: the sample to the summary and its
// points to the figures. errno of a summary that cannot be written, or 0
// (after a failure no more is written).
int Batch::to_summary(Finished& f) {
    if (f.figures) {
        na_k_mg_points.push_back(std::move(f.figures->na_k_mg));
        cl_so4_hco3_points.push_back(std::move(f.figures->cl_so4_hco3));
        temperature_rows.push_back(std::move(f.figures->temperatures));
    }
    return summary_.error() != 0 ? summary_.error() : summary_.add(f.rendered);
}

// ---------------------------------------------------------------- the end

// The text of the marker file, first in every batch's folder.
std::string marker_text(const std::string& version) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::gmtime_r(&now, &t);
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return "halmor " + version + " wrote this folder: a batch, begun " + std::to_string(t.tm_year + 1900) + "-" +
           two(t.tm_mon + 1) + "-" + two(t.tm_mday) + " " + two(t.tm_hour) + ":" + two(t.tm_min) + " UTC by process " +
           std::to_string(::getpid()) +
           ".\nA later batch into this folder with --force replaces it whole, with everything in it.\n";
}

// Samples at a time: as asked (0: one per core), at most four per core.
unsigned workers_for(unsigned asked) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(asked == 0 ? cores : asked, 1u, 4 * cores);
}

// Messages on the error stream, each one line of at most 300 characters.
class Teller {
public:
    explicit Teller(io::Console& console) : console_(console) {}
    void operator()(const std::string& text) const {
        console_.error_line(io::diagnostic_line(io::Diagnostic{io::FailureKind::DoesNotFit, text, {}}));
    }

private:
    io::Console& console_;
};

// The faults of the table's header: the first ones, and how many more.
void tell_table_faults(const Teller& tell, const std::string& table, const std::vector<batch::TableError>& faults,
                       const BatchData& data) {
    for (std::size_t k = 0; k < faults.size() && k < kShownProblems; ++k) {
        const batch::TableError& e = faults[k];
        tell(table + " " + place_in_table(e.row, e.column) + ": " + e.message);
    }
    if (faults.size() > kShownProblems)
        tell("and " + std::to_string(faults.size() - kShownProblems) + " more faults of " + table);
    if (!data.gas_trouble.empty()) tell("GAS.STO yields no gas table: " + data.gas_trouble);
}

// How the batch ended, for summary.json's last entry and the messages.
struct Ending {
    bool complete = true;
    std::string why;  // when it is not: interrupted, or the cause of the stop
    int first_row_not_run = 0;
};

Ending ending_of(const Batch& b, const batch::TableReader& reader, const Interrupts& interrupts,
                 const std::string& table) {
    Ending e;
    if (b.stopped() == Stop::None && interrupts.signal() != 0 && !b.table_done()) {
        e.complete = false;
        e.why = "interrupted";
    } else if (b.stopped() != Stop::None) {
        e.complete = false;
        e.why = "stopped: " + b.cause();
    } else if (const auto& s = reader.stopped()) {
        e.complete = false;
        e.why = "stopped: " + table + " " + place_in_table(s->row, s->column) + ": " + s->message +
                "; the table was read no further";
    }
    e.first_row_not_run = reader.next_row();
    return e;
}

// The summary and the diagrams in the batch's folder: errno of a failure and
// the file it concerns, or 0.
std::pair<int, std::string> write_summary(const BatchOptions& o, SummaryFiles& summary, Batch& b, const Ending& ending,
                                          int work) {
    if (b.summary_error() != 0) return {b.summary_error(), "the summary"};
    const auto entry = ending.complete ? nullptr
                                       : incomplete_entry(ending.why, b.done(), b.failed(),
                                                          static_cast<std::size_t>(ending.first_row_not_run));
    const int err = summary.finish(entry.get(), std::string(batch::kSummaryCsvName),
                                   std::string(batch::kSummaryJsonName));
    if (err != 0) return {err, "the summary"};
    if (!o.plot) return {0, ""};
    for (const auto& [name, svg] : {std::pair{kNaKMgFile, na_k_mg_svg(b.na_k_mg_points)},
                                    std::pair{kClSO4HCO3File, cl_so4_hco3_svg(b.cl_so4_hco3_points)},
                                    std::pair{kTemperaturesFile, temperatures_svg(b.temperature_rows)}}) {
        if (const int e = io::write_whole(work, std::string(name), svg); e != 0) return {e, std::string(name)};
    }
    return {0, ""};
}

// The names of the failed samples, for the error stream: the first ones.
std::string failed_list(const Batch& b) {
    std::string s;
    for (const std::string& n : b.failed_names()) s += (s.empty() ? "" : ", ") + n;
    if (b.failed() > b.failed_names().size())
        s += " and " + std::to_string(b.failed() - b.failed_names().size()) + " more";
    return s;
}

// The lines that end a batch, and its status.
int tell_end(const Teller& tell, io::Console& console, const std::string& out, const Batch& b, const Ending& ending,
             const std::pair<int, std::string>& summary, const std::string& placed) {
    const std::string done = std::to_string(b.done());
    const std::string failed = std::to_string(b.failed());
    // Where the summary tells more: in place, when it was written.
    const std::string see = summary.first == 0 && placed.empty() ? "; " + out + "/summary.csv tells " : "";
    if (!placed.empty()) tell(placed);
    if (summary.first != 0) {
        tell("cannot write " + summary.second + " in " + out + ": " + io::system_error_text(summary.first));
        if (b.failed() > 0) tell(failed + " of " + done + " samples failed: " + failed_list(b));
    }
    if (!ending.complete) {
        tell(ending.why + (ending.why == "interrupted" ? ": " : "; ") + done + " samples run, " + failed +
             " failed; the table's rows from row " + std::to_string(ending.first_row_not_run) + " on did not run" +
             (see.empty() ? "" : see + "which ran"));
        return 2;
    }
    if (b.failed() > 0 && summary.first == 0)
        tell(failed + " of " + done + " samples failed" + (see.empty() ? "" : see + "why"));
    if (b.failed() > 0 || summary.first != 0 || !placed.empty()) return 2;
    console.write(done + " samples written to " + out + "/, with summary.csv and summary.json\n");
    console.flush();
    return 0;
}

// After the header: the rows run into the batch's new folder, the summary
// written, the folder put in place. A batch that ran no sample (its summary
// could not be begun, or it stopped before the first row) leaves the folder
// as it was.
int run_rows(const BatchOptions& o, const Teller& tell, io::Console& console, const Interrupts& interrupts,
             batch::OutputFolder& folder, batch::TableReader& reader, const BatchData& data, const std::string& table) {
    const int work = folder.make(marker_text(o.version));
    Summary described;
    describe_geothermal_figures(described);
    SummaryFiles summary(work, described, "halmor", o.version);
    if (summary.error() != 0) {
        folder.discard();
        tell("cannot write the summary in " + folder.path() + ": " + io::system_error_text(summary.error()));
        return 2;
    }
    Batch b(data, reader, work, summary, interrupts, o.plot, o.summary_only);
    b.run(workers_for(o.jobs));
    const Ending ending = ending_of(b, reader, interrupts, table);
    if (!ending.complete && b.done() == 0) {
        folder.discard();
        tell(ending.why + (ending.why == "interrupted" ? ": " : "; ") + "no sample ran; " + folder.path() +
             " is left as it was");
        return 2;
    }
    const std::pair<int, std::string> written = write_summary(o, summary, b, ending, work);
    const std::string placed = folder.put_in_place();
    return tell_end(tell, console, folder.path(), b, ending, written, placed);
}

}  // namespace

int run_batch(const BatchOptions& o, io::Console& console) {
    const Teller tell(console);
    const char* doing = "the batch";
    try {
        const Interrupts interrupts;
        TableSource source(o.dir, o.table, interrupts);
        batch::OutputFolder folder(o.dir, o.out, o.force);
        doing = "reading the data files";
        const BatchData data = load_batch_data(o.dir);
        doing = "reading the table's header";
        batch::TableReader reader(source, data.catalogue, o.cells);
        if (!reader.header_errors().empty()) {
            tell_table_faults(tell, source.shown(), reader.header_errors(), data);
            return 2;
        }
        doing = "the batch";
        return run_rows(o, tell, console, interrupts, folder, reader, data, source.shown());
    } catch (const io::Failure& f) {
        console.error_line(f.diagnostic());
    } catch (const ReadingInterrupted&) {
        tell("interrupted while the table's header was read: nothing was written");
    } catch (const std::bad_alloc&) {
        tell(std::string("not enough memory for ") + doing);
    }
    return 2;
}

}  // namespace halmor
