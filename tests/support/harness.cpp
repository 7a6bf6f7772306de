/*
 * Backs the test harness with a scratch directory that holds an open descriptor, byte-exact file
 * reads and writes, whole runs over an in-memory console, and line joiners. run_over puts
 * KESTOBAN.QVN and GAS.STO in the directory and then calls run_in. run_in builds a Run on the
 * scratch folders, drives run_dialogue and copies the console streams afterwards.
 */
#include "support/harness.hpp"

#include <atomic>
#include <memory>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace halmor::test {

namespace fs = std::filesystem;

Scratch::Scratch() {
    // The static counter and a random draw make repeated names unlikely across objects and
    // processes; create_directory returns false when the name already exists, so the loop tries
    // again.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (;;) {
        dir_ = fs::temp_directory_path() /
               ("halmor-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        if (fs::create_directory(dir_)) break;
    }
    // O_DIRECTORY makes open fail unless the path is a directory; folders() hands this descriptor
    // to runs, so the constructor throws rather than keep -1.
    fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + dir_.string());
}

Scratch::~Scratch() {
    ::close(fd_);
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void Scratch::put(std::string_view name, std::string_view content) const {
    std::ofstream f(dir_ / std::string(name), std::ios::binary | std::ios::trunc);
    f.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Checked after the write, so a failure either to open or to write throws.
    if (!f) throw std::runtime_error("cannot write " + std::string(name));
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Scratch::get(std::string_view name) const { return read_file(dir_ / std::string(name)); }

bool Scratch::exists(std::string_view name) const { return fs::exists(dir_ / std::string(name)); }

RunResult run_in(const Scratch& dir, std::string_view answers) {
    io::ScriptConsole console(answers);
    RunResult r;
    {
        // The Run lives only in this block and is destroyed before out and err are copied, so
        // anything it writes as it goes is kept.
        auto run = std::make_unique<Run>(console, dir.folders());
        r.status = run_dialogue(*run);
        r.failure = run->failure;
    }
    r.out = console.out;
    r.err = console.err;
    return r;
}

RunResult run_over(const Scratch& dir, std::string_view kestoban, std::string_view gas_sto,
                   std::string_view answers) {
    dir.put("KESTOBAN.QVN", kestoban);
    dir.put("GAS.STO", gas_sto);
    return run_in(dir, answers);
}

// Members are built in declaration order (dir, console, run), so dir.folders() and console are
// ready when run takes them.
DirectRun::DirectRun(std::string answers) : console(answers), run(console, dir.folders()) {
    run.io.connect_console(run.rec.input.iukey, run.rec.outpu.iuscr);
}

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (std::string_view l : lines) {
        s.append(l);
        s.append("\r\n");
    }
    return s;
}

namespace {
template <class Lines>
std::string each_ending_in_lf(const Lines& lines) {
    std::string s;
    for (std::string_view l : lines) {
        s.append(l);
        s.push_back('\n');
    }
    return s;
}
}  // namespace

std::string lf(std::initializer_list<std::string_view> lines) { return each_ending_in_lf(lines); }

std::string lf(const std::vector<std::string>& lines) { return each_ending_in_lf(lines); }

std::string test_file(std::string_view relative) {
    return read_file(fs::path(HALMOR_TEST_DIR) / std::string(relative));
}

}  // namespace halmor::test
