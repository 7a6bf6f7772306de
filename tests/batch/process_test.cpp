// The batch as a process, as a hostile or careless user drives it: folders
// of earlier batches and of other things, planted links, a second batch, one
// to three signals, a kill, limits on memory and file size, tables that are
// no files or never end, headings that are no names, names the batch writes
// itself. Each case: the exit, the messages, and the exact files left.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/process.hpp"
#include "support/text.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A folder with the sample data files.
struct Place {
    Scratch dir;
    Place() {
        dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
        dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    }
    fs::path path() const { return dir.path(); }
    // The program with these arguments, standard input from a file of text.
    ProcessResult run(std::vector<std::string> args, const std::string& input = "",
                      const std::string& where = "") const {
        ProcessSetup s{input};
        s.args = std::move(args);
        return run_process((where.empty() ? dir.path() : dir.path() / where).string(), s);
    }
};

// Every name under root, hidden ones included, relative and sorted; folders
// end in "/", links in "@".
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().filename() == ".answers") continue;  // the process's standard input
        std::string n = fs::relative(e.path(), root).string();
        if (e.is_symlink())
            n += "@";
        else if (e.is_directory())
            n += "/";
        names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the files a batch leaves for a table, in the order tree() gives.
std::vector<std::string> with(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A CSV field list of one line (fields may be quoted, quotes doubled).
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (c == '"' && quoted && k + 1 < line.size() && line[k + 1] == '"') {
            out.back() += '"';
            ++k;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The summary's rows by column name.
std::vector<std::map<std::string, std::string>> summary_rows(const fs::path& csv) {
    const std::vector<std::string> lines = lines_of(read_file(csv));
    std::vector<std::map<std::string, std::string>> rows;
    const std::vector<std::string> head = fields_of(lines.at(0));
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> cells = fields_of(lines[k]);
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < head.size() && c < cells.size(); ++c) row[head[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// Every line of the error stream one line of at most 300 characters, no
// control byte in it.
void expect_clean_lines(const std::string& err) {
    for (const std::string& line : lines_of(err)) {
        EXPECT_LE(line.size(), 300u) << line;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        })) << line;
    }
}

const std::string kHead = "sample,unit,Cl-,SO4--,Na+,K+,pH,temp_C,derrun\n";
std::string row(const std::string& name, const std::string& ph = "7.0") {
    return name + ",ppm,1250,35.5,780,125," + ph + ",25.0,yes\n";
}
std::string rows(int n, const std::string& ph = "7.0") {
    std::string t = kHead;
    for (int k = 0; k < n; ++k) t += row("w" + std::to_string(k), ph);
    return t;
}
const std::vector<std::string> kSampleFiles{"DERRUN.DAT", "HALOUT.DAT", "answers.txt"};
std::vector<std::string> sample(const std::string& out, const std::string& name) {
    std::vector<std::string> names{out + "/" + name + "/"};
    for (const std::string& f : kSampleFiles) names.push_back(out + "/" + name + "/" + f);
    return names;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<std::string> kData{"GAS.STO", "KESTOBAN.QVN"};
std::vector<std::string> batch_files(const std::string& out) {
    return {out + "/", out + "/.halmor-batch", out + "/summary.csv", out + "/summary.json"};
}

// ---------------------------------------------------------------- the folder

// --force replaces an earlier batch's folder whole, files put into it
// included: a row that now fails, rows no longer in the table and the
// diagrams leave nothing behind; nothing hidden stays beside it.
TEST(BatchFolder, ForceReplacesABatchsFolderWhole) {
    const Place p;
    p.dir.put("t.csv", kHead + row("KV-12", "8.65") + row("GW-9"));
    ASSERT_EQ(p.run({"--batch", "t.csv", "--plot"}).status, 0);
    p.dir.put("batch/KV-12/notes.txt", "notes\n");

    p.dir.put("t.csv", kHead + "KV-12,ppq,1250,35.5,780,125,7.0,25.0,yes\n" + row("X"));
    const ProcessResult again = p.run({"--batch", "t.csv"});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.err, "halmor: batch holds an earlier batch; give --force to replace it\n");
    EXPECT_TRUE(p.dir.exists("batch/KV-12/notes.txt"));

    const ProcessResult r = p.run({"--batch", "t.csv", "--force"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "halmor: 1 of 2 samples failed; batch/summary.csv tells why\n");
    EXPECT_EQ(tree(p.path()),
              with(kData + std::vector<std::string>{"t.csv"} + batch_files("batch") + sample("batch", "X")));
    const auto summary = summary_rows(p.path() / "batch" / "summary.csv");
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_TRUE(summary[0].at("status").starts_with("row 2, column unit: ")) << summary[0].at("status");
    EXPECT_EQ(summary[1].at("status"), "ok");
    EXPECT_EQ(summary[1].at("pH"), "7");
}

// A folder that no batch made is never replaced nor written into, --force
// or not, nor is a file, a link or the folder above: nothing is touched.
TEST(BatchFolder, WhatNoBatchMadeIsLeftAlone) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases{
        {"the folder above, a well's folder",
         {"--out", "..", "--force"},
         "halmor: .. names no folder of its own: a batch replaces its folder whole, so give it a name, such as ../batch\n"},
        {"the well's folder by its name",
         {"--out", "../GW-7", "--force"},
         "halmor: ../GW-7 holds files that no batch wrote; a batch replaces its folder whole, so it is left as it "
         "is (--force or not): give another folder with --out\n"},
        {"the current folder",
         {"--out", ".", "--force"},
         "halmor: . names no folder of its own: a batch replaces its folder whole, so give it a name, such as ./batch\n"},
        {"a data file", {"--out", "KESTOBAN.QVN", "--force"}, "halmor: KESTOBAN.QVN is a file, not a folder\n"},
        {"a link to a folder",
         {"--out", "linked", "--force"},
         "halmor: linked is a symbolic link: a batch replaces its folder whole and follows no link; give the folder "
         "itself\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Place p;
        fs::create_directories(p.path() / "wells" / "GW-7");
        for (const char* f : {"KESTOBAN.QVN", "GAS.STO"}) fs::copy(p.path() / f, p.path() / "wells" / "GW-7" / f);
        p.dir.put("wells/GW-7/HALOUT.DAT", "report\n");
        p.dir.put("wells/GW-7/DERRUN.DAT", "run file\n");
        p.dir.put("wells/GW-7/t.csv", kHead + row("GW-7"));
        fs::create_directory_symlink("..", p.path() / "wells" / "GW-7" / "linked");
        const std::vector<std::string> before = tree(p.path());
        std::vector<std::string> args{"--batch", "t.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = p.run(args, "", "wells/GW-7");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(tree(p.path()), before);
        EXPECT_EQ(p.dir.get("wells/GW-7/HALOUT.DAT"), "report\n");
    }
}

// A link planted under a temporary name, or under the summary's own name,
// is never written through: not in a batch's folder, not beside --summary.
TEST(BatchFolder, NoPlantedLinkIsFollowed) {
    const Place p;
    p.dir.put("victim.txt", "victim\n");
    p.dir.put("t.csv", kHead + row("A"));
    ASSERT_EQ(p.run({"--batch", "t.csv", "--out", "OUT"}).status, 0);
    for (const char* name : {".summary.json.partial", ".summary.csv.partial", "A/.HALOUT.DAT.partial"})
        fs::create_symlink(p.path() / "victim.txt", p.path() / "OUT" / name);
    EXPECT_EQ(p.run({"--batch", "t.csv", "--out", "OUT", "--force"}).status, 0);
    EXPECT_EQ(p.dir.get("victim.txt"), "victim\n");
    EXPECT_EQ(tree(p.path() / "OUT"), with({".halmor-batch", "A/", "A/DERRUN.DAT", "A/HALOUT.DAT", "A/answers.txt",
                                            "summary.csv", "summary.json"}));

    // The lock's name planted as a link: refused, the victim untouched.
    fs::create_symlink(p.path() / "victim.txt", p.path() / ".OUT.halmor-lock");
    const ProcessResult locked = p.run({"--batch", "t.csv", "--out", "OUT", "--force"});
    EXPECT_EQ(locked.status, 2);
    EXPECT_EQ(locked.err, "halmor: cannot lock OUT: its lock file .OUT.halmor-lock is a symbolic link\n");
    EXPECT_EQ(p.dir.get("victim.txt"), "victim\n");
    fs::remove(p.path() / ".OUT.halmor-lock");

    // --summary of a single run: a planted temporary name, and the summary's
    // own name a link to the database: the link is replaced, never followed.
    const std::string answers = read_file(kExamples / "answers" / "ppm-derrun.txt");
    const std::string kestoban = p.dir.get("KESTOBAN.QVN");
    fs::create_symlink("KESTOBAN.QVN", p.path() / ".s2.csv.partial");
    fs::create_symlink("KESTOBAN.QVN", p.path() / "s3.csv");
    EXPECT_EQ(p.run({"--summary", "s2.csv"}, answers).status, 0);
    EXPECT_EQ(p.run({"--summary", "s3.csv"}, answers).status, 0);
    EXPECT_EQ(p.dir.get("KESTOBAN.QVN"), kestoban);
    EXPECT_TRUE(fs::is_symlink(p.path() / ".s2.csv.partial"));
    for (const char* name : {"s2.csv", "s3.csv"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p.path() / name))) << name;
        EXPECT_TRUE(p.dir.get(name).starts_with("sample,status,")) << name;
    }
}

// Killed (kill -9) while a forced batch replaces an earlier one: the earlier
// folder is whole and agrees with its summary; the new batch's hidden folder
// beside it goes with the next batch into the same folder.
TEST(BatchFolder, AKilledBatchLeavesTheEarlierFolderWhole) {
    const Place p;
    p.dir.put("first.csv", rows(3, "8.65"));
    ASSERT_EQ(p.run({"--batch", "first.csv", "--out", "out"}).status, 0);
    const std::vector<std::string> before = tree(p.path() / "out");
    const std::string summary = p.dir.get("out/summary.csv");
    const std::string report = p.dir.get("out/w1/HALOUT.DAT");

    p.dir.put("second.csv", rows(20000, "7.0"));
    ProcessSetup s{""};
    s.args = {"--batch", "second.csv", "--out", "out", "--force"};
    s.at_file = ".out.halmor-new.*/w50";
    s.signal = SIGKILL;
    const ProcessResult r = run_process(p.path().string(), s);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(tree(p.path() / "out"), before);
    EXPECT_EQ(p.dir.get("out/summary.csv"), summary);
    EXPECT_EQ(p.dir.get("out/w1/HALOUT.DAT"), report);
    std::size_t hidden = 0;
    for (const auto& e : fs::directory_iterator(p.path()))
        if (e.path().filename().string().starts_with(".out.halmor-new.")) ++hidden;
    EXPECT_EQ(hidden, 1u);

    EXPECT_EQ(p.run({"--batch", "first.csv", "--out", "out", "--force"}).status, 0);
    EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{"first.csv", "second.csv"} + batch_files("out") +
                                   sample("out", "w0") + sample("out", "w1") + sample("out", "w2")));
}

// A second batch into a folder that one is writing refuses at once, naming
// the other's process, and touches nothing.
TEST(BatchFolder, ASecondBatchIntoTheFolderIsRefusedAtOnce) {
    const Place p;
    p.dir.put("t.csv", kHead + row("A"));
    // This test's process holds the lock as a batch would.
    const int fd = ::open((p.path() / ".out.halmor-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &held), 0);
    const ProcessResult r = p.run({"--batch", "t.csv", "--out", "out"});
    ::close(fd);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "halmor: out is being written by another batch (process " + std::to_string(::getpid()) + ")\n");
    EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{".out.halmor-lock", "t.csv"}));
}

// ---------------------------------------------------------------- signals

// The samples and the summary agree: every row of it that ran has its
// folder, every folder its row; the JSON says the batch is incomplete.
void expect_summary_agrees(const fs::path& out) {
    const auto summary = summary_rows(out / "summary.csv");
    std::size_t folders = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        if (!e.is_directory()) continue;
        ++folders;
        for (const std::string& f : kSampleFiles) EXPECT_TRUE(fs::exists(e.path() / f)) << e.path();
    }
    EXPECT_EQ(folders, summary.size());
    for (std::size_t k = 0; k < summary.size(); ++k) {
        EXPECT_EQ(summary[k].at("sample"), "w" + std::to_string(k));
        EXPECT_EQ(summary[k].at("status"), "ok");
    }
    const nlohmann::json j = nlohmann::json::parse(read_file(out / "summary.json"));
    EXPECT_EQ(j.at("samples").size(), summary.size());
    EXPECT_EQ(j.at("incomplete").at("samples run"), summary.size());
    EXPECT_EQ(j.at("incomplete").at("first row not run"), summary.size() + 2);
}

// One signal, or two in a row: no further sample starts, the summary of
// those that ran is written (the second signal is held), the folder is put
// in place, and nothing hidden stays beside it.
TEST(BatchInterrupts, OneOrTwoSignalsLeaveTheSummaryOfWhatRan) {
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n);
        const Place p;
        p.dir.put("t.csv", rows(20000));
        ProcessSetup s{""};
        s.args = {"--batch", "t.csv", "--out", "out", "--jobs", "2"};
        s.at_file = ".out.halmor-new.*/w50";
        s.signal = SIGINT;
        s.signals = n;
        s.gap_ms = 20;
        const ProcessResult r = run_process(p.path().string(), s);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with("halmor: interrupted: ")) << r.err;
        EXPECT_NE(r.err.find(" on did not run; out/summary.csv tells which ran\n"), std::string::npos) << r.err;
        expect_summary_agrees(p.path() / "out");
        EXPECT_LT(summary_rows(p.path() / "out" / "summary.csv").size(), 20000u);
        for (const auto& e : fs::directory_iterator(p.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".out.")) << e.path();
    }
}

// A third signal ends the process at once, by that signal: the batch's
// folder is put in place with its whole summary, or it is not there at all
// and the earlier state stays; a summary is never half written: where one
// is (in place, or in the hidden folder the batch was writing), it is whole
// and agrees with the sample folders beside it.
TEST(BatchInterrupts, AThirdSignalEndsAtOnce) {
    const Place p;
    p.dir.put("t.csv", rows(20000));
    ProcessSetup s{""};
    s.args = {"--batch", "t.csv", "--out", "out"};
    s.at_file = ".out.halmor-new.*/w50";
    s.signal = SIGTERM;
    s.signals = 3;
    s.gap_ms = 30;  // one at a time: signals of one kind that wait together count once
    const ProcessResult r = run_process(p.path().string(), s);
    if (r.exited) {
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(fs::exists(p.path() / "out"));
    } else {
        EXPECT_EQ(r.signal, SIGTERM);
    }
    for (const auto& e : fs::directory_iterator(p.path())) {
        const std::string n = e.path().filename().string();
        if (n != "out" && !n.starts_with(".out.halmor-new.")) continue;
        SCOPED_TRACE(n);
        if (n == "out" || fs::exists(e.path() / "summary.csv")) expect_summary_agrees(e.path());
        if (fs::exists(e.path() / "summary.json")) {
            EXPECT_TRUE(nlohmann::json::accept(read_file(e.path() / "summary.json")));
        }
    }
}

// ---------------------------------------------------------------- names

// The names of the batch's own files are row errors as sample names (in any
// case); a rejected name is escaped and cut in the summary; error rows keep
// their unit.
TEST(BatchNames, TheBatchsOwnNamesAndRejectedNames) {
    const Place p;
    p.dir.put("t.csv",
              "sample,unit,Cl-,Na+,K+,Mg++,pH,temp_C\n"
              "summary.csv,ppm,10,10,1,1,7,25\n"
              "SUMMARY.JSON,ppm,10,10,1,1,7,25\n"
              "na-k-mg.svg,ppm,10,10,1,1,7,25\n"
              "Cl-SO4-HCO3.svg,PPM,10,10,1,1,7,25\n"
              "Temperatures.SVG,ppm,10,10,1,1,7,25\n"
              "\"a\x1b[2Jb\",mg/l,10,10,1,1,7,25\n" +
                  std::string(1000, 'n') +
                  ",ppb,10,10,1,1,7,25\n"
                  "ok,ppm,10,10,1,1,7,25\n");
    const ProcessResult r = p.run({"--batch", "t.csv", "--out", "out", "--plot"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "halmor: 7 of 8 samples failed; out/summary.csv tells why\n");
    EXPECT_EQ(tree(p.path()),
              with(kData +
                   std::vector<std::string>{"t.csv", "out/na-k-mg.svg", "out/cl-so4-hco3.svg", "out/temperatures.svg",
                                            "out/ok/", "out/ok/HALOUT.DAT", "out/ok/answers.txt"} +
                   batch_files("out")));
    const auto summary = summary_rows(p.path() / "out" / "summary.csv");
    ASSERT_EQ(summary.size(), 8u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NE(summary[k].at("status").find("is the name of a file the batch writes"), std::string::npos)
            << summary[k].at("status");
        EXPECT_EQ(summary[k].at("unit"), "ppm");
    }
    EXPECT_EQ(summary[5].at("sample"), "a\\x1b[2Jb");
    EXPECT_EQ(summary[5].at("unit"), "mg/l");
    EXPECT_EQ(summary[6].at("sample"), std::string(61, 'n') + "...");
    EXPECT_EQ(summary[6].at("unit"), "ppb");
    EXPECT_EQ(summary[7].at("status"), "ok");
}

// ---------------------------------------------------------------- the table

// A heading is a name, never text of several lines or a terminal's escape:
// such a heading is a fault of the table, named escaped; at most 20 faults
// are told, then how many more; every line is one line of at most 300
// characters. Nothing is written.
TEST(BatchTable, HeadingsAreNamesNotAnswers) {
    struct Case {
        const char* what;
        std::string header;
        std::vector<std::string> err;  // the start of each line
    };
    std::string many = "sample,unit,pH,temp_C";
    for (int k = 0; k < 10000; ++k) many += ",c" + std::to_string(k);
    std::vector<std::string> first_twenty;
    for (int k = 0; k < 20; ++k)
        first_twenty.push_back("halmor: t.csv row 1, column c" + std::to_string(k) + ": the column \"c" +
                               std::to_string(k) + "\" is no column of the table");
    first_twenty.push_back("halmor: and 9980 more faults of t.csv");
    const std::vector<Case> cases{
        {"line breaks in an other: heading",
         "sample,unit,pH,temp_C,\"other:Li\n7\nBe\"",
         {"halmor: t.csv row 1, column other:Li\\x0a7\\x0aBe: a heading cannot hold a control character (\\x0a)"}},
        {"escape sequences",
         "sample,unit,pH,temp_C,\"\x1b[2J\x1b]0;title\x07\"",
         {"halmor: t.csv row 1, column \\x1b[2J\\x1b]0;title\\x07: a heading cannot hold a control character (\\x1b)"}},
        {"a long heading",
         "sample,unit,pH,temp_C," + std::string(1275, 'h'),
         {"halmor: t.csv row 1, column " + std::string(57, 'h') + "...: the column \"" + std::string(57, 'h') +
          "...\" is no column"}},
        {"ten thousand unknown columns", many, first_twenty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Place p;
        p.dir.put("t.csv", c.header + "\nA,ppm,7,25\n");
        const ProcessResult r = p.run({"--batch", "t.csv", "--out", "out"});
        EXPECT_EQ(r.status, 2);
        const std::vector<std::string> lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), c.err.size()) << r.err.substr(0, 2000);
        for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_TRUE(lines[k].starts_with(c.err[k])) << lines[k];
        expect_clean_lines(r.err);
        EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{"t.csv"}));
    }
}

// Only a regular file or standard input is a table: a device or a FIFO is
// refused at once, without waiting on the FIFO; "-" reads standard input.
TEST(BatchTable, OnlyARegularFileOrStandardInput) {
    const Place p;
    ASSERT_EQ(::mkfifo((p.path() / "fifo.csv").c_str(), 0600), 0);
    const ProcessResult zero = p.run({"--batch", "/dev/zero"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err, "halmor: cannot read /dev/zero: it is a character device\n");
    const ProcessResult fifo = p.run({"--batch", "fifo.csv"});
    EXPECT_EQ(fifo.status, 2);
    EXPECT_EQ(fifo.err, "halmor: cannot read fifo.csv: it is a FIFO\n");
    EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{"fifo.csv"}));

    const ProcessResult in = p.run({"--batch", "-", "--out", "out"}, kHead + row("A"));
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "1 samples written to out/, with summary.csv and summary.json\n");
    EXPECT_EQ(tree(p.path() / "out"), with({".halmor-batch", "A/", "A/DERRUN.DAT", "A/HALOUT.DAT", "A/answers.txt",
                                            "summary.csv", "summary.json"}));
}

// The table is read as a stream: 300,000 blank rows before a sample (a
// table kept whole would take some 100 MB), and a file of 300 MB of zero
// bytes (one cell), each under a limit of 64 MiB of memory; a cell over
// 64 KiB stops the reading at its row, after the rows before it ran.
TEST(BatchTable, ReadAsAStreamWithBoundedCells) {
    const Place p;
    std::string blank;
    for (int k = 0; k < 300'000; ++k) blank += ",,,,,,,,\n";
    p.dir.put("blank.csv", kHead + blank + row("A"));
    {
        const int fd = ::open((p.path() / "zeros.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 300L * 1000 * 1000), 0);  // sparse: no disk taken
        ::close(fd);
    }
    p.dir.put("long.csv", kHead + row("A") + row("B").replace(0, 1, std::string(70000, 'B')) + row("C"));

    if (!kSanitized) {  // a sanitizer's shadow memory does not fit such a limit
        ProcessSetup s{""};
        s.memory_limit = rlim_t{64} << 20;
        s.args = {"--batch", "blank.csv", "--out", "blank"};
        const ProcessResult r = run_process(p.path().string(), s);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(tree(p.path() / "blank"), with({".halmor-batch", "A/", "A/DERRUN.DAT", "A/HALOUT.DAT",
                                                  "A/answers.txt", "summary.csv", "summary.json"}));
        s.args = {"--batch", "zeros.csv", "--out", "zeros"};
        const ProcessResult z = run_process(p.path().string(), s);
        EXPECT_EQ(z.status, 2);
        EXPECT_EQ(z.err,
                  "halmor: zeros.csv row 1: the table holds NUL bytes, so it is UTF-16 (\"Unicode text\") or no text: "
                  "save it as CSV in UTF-8 (in a spreadsheet: Save As, \"CSV UTF-8\"; in a text editor: encoding "
                  "UTF-8) and run again\n");
        EXPECT_FALSE(fs::exists(p.path() / "zeros"));
    }
    const ProcessResult l = p.run({"--batch", "long.csv", "--out", "long"});
    EXPECT_EQ(l.status, 2);
    EXPECT_EQ(l.err,
              "halmor: stopped: long.csv row 3, column sample: the cell is longer than 65,536 bytes; the table was "
              "read no further; 1 samples run, 0 failed; the table's rows from row 3 on did not run; "
              "long/summary.csv tells which ran\n");
    EXPECT_EQ(tree(p.path() / "long"), with({".halmor-batch", "A/", "A/DERRUN.DAT", "A/HALOUT.DAT", "A/answers.txt",
                                             "summary.csv", "summary.json"}));

    // Stopped before the first sample ran: an earlier batch stays as it was.
    const std::vector<std::string> before = tree(p.path() / "long");
    p.dir.put("first.csv", kHead + row("B").replace(0, 1, std::string(70000, 'B')) + row("C"));
    const ProcessResult f = p.run({"--batch", "first.csv", "--out", "long", "--force"});
    EXPECT_EQ(f.status, 2);
    EXPECT_EQ(f.err,
              "halmor: stopped: first.csv row 2, column sample: the cell is longer than 65,536 bytes; the table was "
              "read no further; no sample ran; long is left as it was\n");
    EXPECT_EQ(tree(p.path() / "long"), before);
}

// ---------------------------------------------------------------- resources

// --jobs 1024 under a memory limit: capped at four per core, and threads the
// system cannot start (stacks of 64 MiB in 320 MiB) leave fewer workers; the
// batch runs whole.
TEST(BatchLimits, ManyJobsUnderAMemoryLimit) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a memory limit";
    const Place p;
    p.dir.put("t.csv", rows(40));
    ProcessSetup s{""};
    s.args = {"--batch", "t.csv", "--out", "out", "--jobs", "1024"};
    s.memory_limit = rlim_t{320} << 20;
    s.stack_limit = rlim_t{64} << 20;
    const ProcessResult r = run_process(p.path().string(), s);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "40 samples written to out/, with summary.csv and summary.json\n");
    EXPECT_EQ(summary_rows(p.path() / "out" / "summary.csv").size(), 40u);
}

// Memory that runs out is told as such, never as a fault of the program:
// 100,000 names of 64 characters (6.9 MB kept to find a name used twice)
// under a limit of 8 MiB of memory. The reading stops at the row whose name
// found no room; the rows before it are in the summary (all row errors: no
// folder), and the message and the summary say where the rows not run begin.
TEST(BatchLimits, MemoryThatRunsOutIsToldAsSuch) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a memory limit";
    const Place p;
    std::string t = "sample,unit,pH,temp_C\n";
    for (int k = 0; k < 100'000; ++k) {
        const std::string n = std::to_string(k);
        t += std::string(64 - n.size(), '0') + n + ",ppq,7,25\n";
    }
    p.dir.put("t.csv", t);
    ProcessSetup s{""};
    s.args = {"--batch", "t.csv", "--out", "out"};
    s.memory_limit = rlim_t{8} << 20;
    const ProcessResult r = run_process(p.path().string(), s);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.err, m,
                                 std::regex("halmor: stopped: not enough memory for reading row ([0-9]+); ([0-9]+) "
                                            "samples run, \\2 failed; the table's rows from row \\1 on did not run; "
                                            "out/summary.csv tells which ran\n")))
        << r.err;
    const std::size_t run = std::stoul(m[2].str());
    EXPECT_EQ(std::stoul(m[1].str()), run + 2);  // the header is row 1
    EXPECT_GT(run, 0u);
    EXPECT_LT(run, 100'000u);
    EXPECT_EQ(tree(p.path() / "out"), with({".halmor-batch", "summary.csv", "summary.json"}));
    EXPECT_EQ(summary_rows(p.path() / "out" / "summary.csv").size(), run);
    const nlohmann::json j = nlohmann::json::parse(p.dir.get("out/summary.json"));
    EXPECT_EQ(j.at("incomplete").at("first row not run"), run + 2);
    EXPECT_EQ(j.at("incomplete").at("why"), "stopped: not enough memory for reading row " + m[1].str());
}

// ---------------------------------------------------------------- statuses and messages

// A charge balance that cannot be computed (a million ppm of Cl- leaves no
// water: its molality is infinite) is flagged so; NaN and Inf have one form,
// in the CSV and the JSON. No ion at all gives two zero sums and no error;
// with H+ and OH- at pH 7 (10^-7 mol/kgw each) the balance is exact.
TEST(BatchMessages, AChargeBalanceThatCannotBeComputed) {
    const Place p;
    p.dir.put("t.csv", "sample,unit,Cl-,pH,temp_C\nbrine,ppm,1000000,7,25\nnone,ppm,0,7,25\n");
    const ProcessResult r = p.run({"--batch", "t.csv", "--out", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto summary = summary_rows(p.path() / "out" / "summary.csv");
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].at("Cl- (mol/kgw)"), "Inf");
    EXPECT_EQ(summary[0].at("anions (meq/kgw)"), "Inf");
    struct Expected {
        const char *error, *with_water_ions, *flag;
    };
    const Expected expected[] = {{"", "", "not computable"}, {"", "0", ""}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(summary[k].at("sample"));
        EXPECT_EQ(summary[k].at("charge balance error (%)"), expected[k].error);
        EXPECT_EQ(summary[k].at("charge balance error with H+ and OH- (%)"), expected[k].with_water_ions);
        EXPECT_EQ(summary[k].at("charge balance flag"), expected[k].flag);
    }
    // No C library's form of a NaN ("nan", "-nan") anywhere, as a word.
    const std::string json = p.dir.get("out/summary.json");
    EXPECT_FALSE(std::regex_search(json, std::regex("(^|[^A-Za-z_])-?nan($|[^A-Za-z_])"))) << json;
    EXPECT_EQ(nlohmann::json::parse(json)["samples"][0]["anions (meq/kgw)"], "Inf");
}

// A full disk (here a limit on the size of files) stops the batch as an
// interrupt does: the summary names and counts the failed sample when it can
// be written; when it cannot, the error stream does.
TEST(BatchMessages, AFullDiskStopsTheBatchAndNamesTheFailures) {
    // A row of every component of the database (slots 3 to 70) with a gas
    // analysis: its report, listing them twice, is the largest file of the
    // batch, larger than a summary that holds the row as failed.
    std::vector<std::string> names;
    for (const std::string& line : lines_of(read_file(kExamples / "KESTOBAN.QVN"))) {
        if (names.empty() && !line.starts_with("H+      ")) continue;
        std::string name = line.substr(0, 20);
        names.push_back(name.erase(name.find_last_not_of(' ') + 1));
    }
    std::string head =
        "sample,unit,pH,temp_C,carbonate_as,sulfide_as,silica_as,gas:CO2,gas:H2S,gas_unit,"
        "gas_weight_fraction,gas_h2o_mole_fraction,gas_mode,derrun";
    std::string big = "TD,ppm,7,25,HCO3,HS,SiO2,94.1,3.2,molpct,0.31,0.9985,add,";
    std::string small = "A,ppm,7,25,,,,,,,,,,yes";
    for (std::size_t slot = 3; slot <= 70; ++slot) {
        head += "," + names.at(slot - 1);
        big += ",0.5";
        small += slot == 3 ? ",100" : ",";
    }
    const std::string table = head + "\n" + big + "\n" + small + "\n";
    const Place sizes;
    sizes.dir.put("t.csv", table);
    sizes.dir.put("bad.csv", "sample,unit,pH,temp_C\nTD,ppq,7,25\n");
    ASSERT_EQ(sizes.run({"--batch", "t.csv", "--out", "full"}).status, 0);
    ASSERT_EQ(sizes.run({"--batch", "bad.csv", "--out", "one"}).status, 2);
    ASSERT_TRUE(fs::exists(sizes.path() / "full" / "TD" / "HALOUT.DAT") &&
                fs::exists(sizes.path() / "one" / "summary.json"));
    const auto report = static_cast<rlim_t>(fs::file_size(sizes.path() / "full" / "TD" / "HALOUT.DAT"));
    const auto summary = static_cast<rlim_t>(fs::file_size(sizes.path() / "one" / "summary.json"));
    ASSERT_GT(report, summary + 400) << "the fixture needs a report larger than a summary of one failed row";

    const Place p;
    p.dir.put("t.csv", table);
    ProcessSetup s{""};
    s.args = {"--batch", "t.csv", "--out", "out"};
    s.file_size_limit = report - 1;
    const ProcessResult r = run_process(p.path().string(), s);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "halmor: stopped: row 2: cannot write HALOUT.DAT: File too large; 1 samples run, 1 failed; the "
              "table's rows from row 3 on did not run; out/summary.csv tells which ran\n");
    EXPECT_EQ(tree(p.path() / "out"), with({".halmor-batch", "summary.csv", "summary.json"}));
    const nlohmann::json j = nlohmann::json::parse(p.dir.get("out/summary.json"));
    EXPECT_EQ(j["samples"][0]["sample"], "TD");
    EXPECT_EQ(j["incomplete"]["samples failed"], 1);

    const Place q;
    q.dir.put("t.csv", table);
    s.file_size_limit = 2048;
    const ProcessResult none = run_process(q.path().string(), s);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err,
              "halmor: cannot write the summary in out: File too large\n"
              "halmor: 1 of 1 samples failed: TD\n"
              "halmor: stopped: row 2: cannot write HALOUT.DAT: File too large; 1 samples run, 1 failed; the "
              "table's rows from row 3 on did not run\n");
    EXPECT_EQ(tree(q.path() / "out"), with({".halmor-batch"}));
}

// A folder that cannot be written is refused before the first row: no row
// runs to find it out. A folder of sysfs takes no new file even from root;
// a folder without write permission is one only for others.
TEST(BatchMessages, AnUnwritableFolderIsRefusedBeforeTheFirstRow) {
    const Place p;
    p.dir.put("t.csv", kHead + row("A"));
    const ProcessResult sys = p.run({"--batch", "t.csv", "--out", "/sys/out"});
    EXPECT_EQ(sys.status, 2);
    EXPECT_TRUE(sys.err.starts_with("halmor: cannot lock /sys/out: ")) << sys.err;
    EXPECT_EQ(lines_of(sys.err).size(), 1u) << sys.err;
    EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{"t.csv"}));

    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    fs::create_directory(p.path() / "ro");
    fs::permissions(p.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const ProcessResult r = p.run({"--batch", "t.csv", "--out", "ro/out"});
    fs::permissions(p.path() / "ro", fs::perms::owner_all);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "halmor: cannot lock ro/out: Permission denied\n");
    EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{"ro/", "t.csv"}));
}

// Standard output that cannot be written is told as such, never as a fault
// of the program; empty names are refused as such.
TEST(BatchMessages, StandardOutputAndEmptyNames) {
    const Place p;
    const std::pair<ProcessSetup::Out, const char*> outs[] = {
        {ProcessSetup::Out::DevFull, "halmor: cannot write to standard output: No space left on device\n"},
        {ProcessSetup::Out::Closed, "halmor: standard output is closed\n"},
    };
    for (const char* option : {"--version", "--help", "--check"}) {
        for (const auto& [out, err] : outs) {
            SCOPED_TRACE(std::string(option) + " to " + err);
            ProcessSetup s{""};
            s.args = {option};
            s.out = out;
            const ProcessResult r = run_process(p.path().string(), s);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, err);
        }
    }
    const ProcessResult out = p.run({"--batch", "t.csv", "--out", ""});
    EXPECT_EQ(out.status, 2);
    EXPECT_TRUE(
        out.err.starts_with("halmor: --out names the batch's folder: an empty name names none\nTry 'halmor --help'"))
        << out.err;
    const ProcessResult table = p.run({"--batch", ""});
    EXPECT_EQ(table.status, 2);
    EXPECT_TRUE(table.err.starts_with("halmor: --batch names the table: an empty name names none\nTry 'halmor --help'"))
        << table.err;
    EXPECT_EQ(tree(p.path()), kData);
}

// ---------------------------------------------------------------- laboratory sheets

// The example laboratory sheet, with commas and as a European spreadsheet
// saves it (semicolons, decimal commas), gives the same summary; with
// --summary-only the summary alone, no sample folder.
TEST(BatchLabSheet, BothFormsOfTheSheetGiveOneSummary) {
    const Place p;
    p.dir.put("comma.csv", read_file(kExamples / "batch" / "lab-sheet.csv"));
    p.dir.put("semicolon.csv", read_file(kExamples / "batch" / "lab-sheet-semicolon.csv"));
    const ProcessResult a = p.run({"--batch", "comma.csv", "--out", "a"});
    EXPECT_EQ(a.status, 0) << a.err;
    const ProcessResult b = p.run({"--batch", "semicolon.csv", "--out", "b", "--summary-only", "--jobs", "2"});
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(p.dir.get("a/summary.csv"), p.dir.get("b/summary.csv"));
    EXPECT_EQ(p.dir.get("a/summary.json"), p.dir.get("b/summary.json"));
    EXPECT_EQ(tree(p.path() / "b"), with({".halmor-batch", "summary.csv", "summary.json"}));
    EXPECT_TRUE(p.dir.exists("a/KV-12/answers.txt"));
    const auto rows = summary_rows(p.path() / "a" / "summary.csv");
    ASSERT_EQ(rows.size(), 8u);
    // The metadata as written, the input units beside the dialogue's unit,
    // a figure that needs a value below detection blank.
    EXPECT_EQ(rows[0].at("location"), "Kaldavik, well KV-12 weirbox");
    EXPECT_EQ(rows[0].at("input units"), "mg/kg, mg/L, \xC2\xB5g/kg");
    EXPECT_EQ(rows[0].at("unit"), "mg/l");
    EXPECT_EQ(rows[0].at("Na/1000 (%)"), "");
    const std::string json = p.dir.get("a/summary.json");
    EXPECT_NE(json.find("\"meta\":{\"date\":\"2024-03-14\",\"location\":\"Kaldavik, well KV-12 weirbox\""),
              std::string::npos);
    EXPECT_NE(json.find("\"Na-K-Mg coordinates\":\"Mg below detection (<0.01)\""), std::string::npos);
}

// A broken data file ends the batch before any row with the check's report
// (file and line) and status 2; nothing is written.
TEST(BatchLabSheet, TheDataFilesAreCheckedFirst) {
    const Place p;
    std::string kestoban = read_file(kExamples / "KESTOBAN.QVN");
    const std::size_t cs = kestoban.find("Cs+                  1");
    kestoban[cs + 21] = 'x';
    p.dir.put("KESTOBAN.QVN", kestoban);
    p.dir.put("t.csv", read_file(kExamples / "batch" / "lab-sheet.csv"));
    const ProcessResult r = p.run({"--batch", "t.csv", "--out", "out"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("halmor: KESTOBAN.QVN line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not usable"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[src/"), std::string::npos) << r.err;
    EXPECT_EQ(tree(p.path()), with(kData + std::vector<std::string>{"t.csv"}));
}

// The options of a laboratory sheet go with --batch, and take their words.
TEST(BatchLabSheet, TheOptionsTakeTheirWords) {
    const Place p;
    p.dir.put("t.csv", "sample|pH|temp_C|Na (mg/kg)|Mg (mg/kg)\na|7|25|10|<0.02\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--batch", "t.csv", "--delimiter", "|"},
          std::vector<std::string>{"--batch", "t.csv", "--below-detection", "third"},
          std::vector<std::string>{"--summary-only"}}) {
        const ProcessResult r = p.run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.find("[src/"), std::string::npos) << r.err;
    }
    p.dir.put("t.csv", "sample;pH;temp_C;Na (mg/kg);Mg (mg/kg)\na;7;25;10;<0,02\n");
    const ProcessResult r = p.run({"--batch", "t.csv", "--delimiter", ";", "--below-detection", "half"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string answers = p.dir.get("batch/a/answers.txt");
    EXPECT_NE(answers.find("\n10\n0\n0\n0.01\n"), std::string::npos) << answers;
}

}  // namespace
}  // namespace halmor::test
