// Batches end to end: a table of rows of every kind run in-process, each
// sample folder compared whole with a run of its own answers.txt, the
// summary's figures against what each report printed, the error rows, the
// same results on two threads, and what the output folder held before.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/runner.hpp"
#include "run/run.hpp"
#include "io/console.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"
#include "support/batch_support.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

// Rows of every kind over the sample data files. Columns not given are blank.
const char* const kTable =
    "sample,unit,density,Cl-,SO4--,HCO3-,carbonate_as,HS-,sulfide_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++,"
    "H2O,H+,pH,temp_C,other:Br-lab,gas:CO2,gas:H2S,gas:N2,gas_unit,gas_weight_fraction,"
    "gas_h2o_mole_fraction,gas_h2o_kg,gas_mode,gas_only,derrun,pluvrun,pfluid,sinc,slim,mtrys:Cl-\n"
    // ppm with the forms of carbonate, sulfide and silica; the equilibrium file
    "ppm-forms,ppm,,1620,38,95,CO2,4.2,H2S,320,Si,1000,165,18.5,0.03,,,8.65,20,,,,,,,,,,,yes,,,,,\n"
    // ppt and per cent by weight; an additional species; the mixing file
    "ppt-other,ppt,,1.62,0.038,0.095,HCO3,,,0.685,SiO2,1.0,0.165,0.0185,,,,7.2,30,5.5,,,,,,,,,,,yes,6000,0.01,1,\n"
    "percent,percent,,0.162,,0.0095,C,,,,,0.1,0.0165,,,,,6.9,25,,,,,,,,,,,yes,yes,,,,1e-3\n"
    // moles with water in kilograms and H+
    "moles,moles,,0.05,0.0004,0.002,HCO3,,,0.01,SiO2,0.045,0.004,0.0005,,0.98,1e-8,7.5,25,,,,,,,,,,,,,,,,\n"
    // mg/l with a density typed, and with the density from chloride
    "mgl-typed,mg/l,1.021,19800,35,25,HCO3,,,610,SiO2,10400,1550,1720,1.1,,,6.4,25,,,,,,,,,,,yes,,,,,\n"
    "mgl-cl,mg/l,Cl,19800,35,25,HCO3,,,610,SiO2,10400,1550,1720,1.1,,,6.4,25,,,,,,,,,,,,,,,,\n"
    // gas in mole per cent added, both gas variants; gas in moles subtracted
    "gas-add,ppm,,1620,38,95,CO2,,,685,SiO2,1000,165,18.5,0.03,,,8.65,20,,95.5,3.0,1.5,molpct,0.05,0.98,,add,,gas,gas,,,,\n"
    "gas-sub,ppm,,1620,38,95,HCO3,,,685,SiO2,1000,165,18.5,0.03,,,8.65,20,,0.8,0.02,0.01,moles,0.01,,0.5,subtract,,gas,,,,,\n"
    // gas calculations only
    "gas-only,,,,,,,,,,,,,,,,,,,,90,10,,molpct,0.05,0.98,,,yes,,,,,,\n";

struct Batch {
    Scratch dir;
    io::ScriptConsole console{""};
    int status = -1;

    explicit Batch(const std::string& table, unsigned jobs = 1,
                   const std::string& kestoban = read_file(kExamples / "KESTOBAN.QVN")) {
        dir.put("KESTOBAN.QVN", kestoban);
        dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
        dir.put("samples.csv", table);
        BatchOptions o;
        o.dir = dir.fd();
        o.table = "samples.csv";
        o.out = "out";
        o.jobs = jobs;
        status = run_batch(o, console);
    }
    fs::path out() const { return dir.path() / "out"; }
};

std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = read_file(e.path());
    return files;
}

// The summary CSV as rows of cells by column name (no quoted fields in it here).
std::vector<std::map<std::string, std::string>> rows_of(const std::string& csv) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& line : lines_of(csv)) {
        std::vector<std::string> r;
        std::string cell;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                r.push_back(std::exchange(cell, ""));
            } else {
                cell.push_back(c);
            }
        }
        r.push_back(cell);
        cells.push_back(r);
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t k = 1; k < cells.size(); ++k) {
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < cells[0].size() && c < cells[k].size(); ++c) row[cells[0][c]] = cells[k][c];
        rows.push_back(row);
    }
    return rows;
}

TEST(Batch, EverySampleFolderIsWhatARunOfItsAnswersLeaves) {
    const Batch b(kTable);
    EXPECT_EQ(b.status, 0) << b.console.err;
    EXPECT_EQ(b.console.err, "");
    const auto rows = rows_of(read_file(b.out() / "summary.csv"));
    ASSERT_EQ(rows.size(), 9u);
    const std::map<std::string, std::vector<std::string>> wanted = {
        {"ppm-forms", {"DERRUN.DAT"}},
        {"ppt-other", {"PLUVRUN.DAT"}},
        {"percent", {"DERRUN.DAT", "PLUVRUN.DAT"}},
        {"moles", {}},
        {"mgl-typed", {"DERRUN.DAT"}},
        {"mgl-cl", {}},
        {"gas-add", {"DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"}},
        {"gas-sub", {"DERRUN.DAT", "DERRUN.GAS"}},
        {"gas-only", {}},
    };
    for (const auto& row : rows) {
        const std::string sample = row.at("sample");
        SCOPED_TRACE(sample);
        EXPECT_EQ(row.at("status"), "ok");
        const auto files = files_in(b.out() / sample);
        ASSERT_EQ(files.count("answers.txt"), 1u);
        std::map<std::string, std::string> expected = files_of_run(files.at("answers.txt"));
        expected["answers.txt"] = files.at("answers.txt");
        EXPECT_EQ(files, expected);
        std::vector<std::string> run_files;
        for (const auto& [name, bytes] : files)
            if (name != "HALOUT.DAT" && name != "answers.txt") run_files.push_back(name);
        EXPECT_EQ(run_files, wanted.at(sample));
    }
    // Only the sample folders, the summary and the batch's marker: no
    // folder half made, nothing hidden beside the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(b.out())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 12u);
    for (const std::string& n : names) EXPECT_TRUE(!n.starts_with(".") || n == ".halmor-batch") << n;
    for (const auto& e : fs::directory_iterator(b.dir.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

// The molalities are those the report printed (its E11.5 fields), and the
// charge balance agrees with the report's: the report's sum runs over moles,
// kw (the water's kilograms, in the moles column) times the summary's sum.
TEST(Batch, SummaryFiguresAreThoseOfTheReport) {
    const Batch b(kTable);
    for (const auto& row : rows_of(read_file(b.out() / "summary.csv"))) {
        const std::string sample = row.at("sample");
        if (sample == "gas-only") continue;
        SCOPED_TRACE(sample);
        const std::vector<std::string> report = lines_of(read_file(b.out() / sample / "HALOUT.DAT"));
        int species = 0;
        double kw = 0.0;
        double balance = 0.0;
        for (std::size_t k = 0; k < report.size(); ++k) {
            const std::string& l = report[k];
            if (l.starts_with("    Charge balance:")) balance = std::stod(l.substr(36));
            // A row (6X,A8,3X,3(E11.5,4X)): 58 columns, the moves at its end add nothing.
            if (l.size() != 58 || l.substr(0, 6) != "      " || l[17] == ' ') continue;
            if (k > 0 && report[k - 1].find("Additional species") != std::string::npos) break;
            const std::string name = l.substr(6, 8);
            const std::string molality = l.substr(47, 11);
            // The row's species by the first 8 characters of its name.
            for (const auto& [column, value] : row) {
                if (!column.ends_with(" (mol/kgw)") || column.substr(0, std::min<std::size_t>(8, column.size() - 10)) !=
                                                           name.substr(0, name.find_last_not_of(' ') + 1))
                    continue;
                EXPECT_EQ(e_field(std::stod(value), 11, 5), molality) << column;
                ++species;
            }
            if (name.starts_with("H2O")) kw = std::stod(l.substr(32, 11));
        }
        EXPECT_GT(species, 3);
        const double cations = std::stod(row.at("cations (meq/kgw)"));
        const double anions = std::stod(row.at("anions (meq/kgw)"));
        EXPECT_NEAR(kw * (cations - anions) / 1000.0, balance, 1e-4 * (cations + anions) * kw / 1000.0 + 1e-12);
        EXPECT_DOUBLE_EQ(std::stod(row.at("charge balance error (%)")),
                         100.0 * (cations - anions) / (cations + anions));
    }
}

TEST(Batch, TwoThreadsGiveTheSameResults) {
    const Batch one(kTable, 1);
    const Batch two(kTable, 2);
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(read_file(one.out() / "summary.csv"), read_file(two.out() / "summary.csv"));
    EXPECT_EQ(read_file(one.out() / "summary.json"), read_file(two.out() / "summary.json"));
    for (const auto& e : fs::directory_iterator(one.out())) {
        if (e.is_directory()) {
            EXPECT_EQ(files_in(e.path()), files_in(two.out() / e.path().filename())) << e.path().filename();
        }
    }
}

// Rows with an error leave no folder and tell their row and column in the
// summary; the others go on; one line counts the failures.
TEST(Batch, ErrorRowsAreToldAndLeaveNoFolder) {
    const std::string table =
        "sample,unit,Cl-,Na+,pH,temp_C\n"
        "good,ppm,100,60,7,25\n"
        "bad-unit,ppq,100,60,7,25\n"
        "bad-number,ppm,1O0,60,7,25\n"
        "no-ph,ppm,100,60,,25\n"
        "good,ppm,100,60,7,25\n"
        "../up,ppm,100,60,7,25\n"
        // The database refuses slot 33's line (a letter in its charge): the
        // run of a row that reads that far ends with a diagnostic.
        "far,ppm,100,60,7,25\n";
    std::string kestoban = read_file(kExamples / "KESTOBAN.QVN");
    const std::size_t cs = kestoban.find("Cs+                  1");
    kestoban[cs + 21] = 'x';
    std::string with_far = table;
    with_far.replace(with_far.find("sample,unit,"), 12, "sample,nspec,unit,");
    for (const char* r : {"good,", "bad-unit,", "bad-number,", "no-ph,", "../up,"}) {
        const std::size_t at = with_far.find(std::string("\n") + r);
        with_far.insert(at + 1 + std::string(r).size(), ",");
    }
    with_far.replace(with_far.find("\nfar,"), 5, "\nfar,33,");
    const Batch c(with_far, 1, kestoban);
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.console.err, "halmor: 6 of 7 samples failed; out/summary.csv tells why\n");
    const auto rows = rows_of(read_file(c.out() / "summary.csv"));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].at("status"), "ok");
    const std::vector<std::pair<std::string, std::string>> told = {
        {"bad-unit", "row 3, column unit"}, {"bad-number", "row 4, column Cl-"}, {"no-ph", "row 5, column pH"},
        {"good", "row 6, column sample"},   {"../up", "row 7, column sample"},   {"far", "row 8: KESTOBAN.QVN line"},
    };
    for (std::size_t k = 0; k < told.size(); ++k) {
        SCOPED_TRACE(told[k].first);
        EXPECT_EQ(rows[k + 1].at("sample"), told[k].first);
        EXPECT_TRUE(rows[k + 1].at("status").starts_with(told[k].second)) << rows[k + 1].at("status");
    }
    EXPECT_TRUE(fs::exists(c.out() / "good"));
    for (const char* gone : {"bad-unit", "bad-number", "no-ph", "far", ".far.partial"})
        EXPECT_FALSE(fs::exists(c.out() / gone)) << gone;
    EXPECT_FALSE(fs::exists(c.dir.path() / "up"));
}

// No text of the data files can end a batch: a species name that begins
// with the bytes of a private-use character (once the summary's mark for a
// number) is a name like any other, on one thread or two.
TEST(Batch, NoNameInTheDataFilesEndsIt) {
    std::string kestoban = read_file(kExamples / "KESTOBAN.QVN");
    const std::string marked = "\xEE\x80\x80Li+";
    kestoban.replace(kestoban.find("Li+    "), 7, marked + " ");  // 7 bytes: the line keeps its columns
    const std::string table = "sample,unit,Cl-,Na+," + marked + ",pH,temp_C\none,ppm,100,60,2,7,25\ntwo,ppm,50,30,1,7,25\n";
    for (unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE(jobs);
        const Batch b(table, jobs, kestoban);
        EXPECT_EQ(b.status, 0) << b.console.err;
        const nlohmann::json summary = nlohmann::json::parse(read_file(b.out() / "summary.json"));
        ASSERT_EQ(summary.at("samples").size(), 2u);
        for (const nlohmann::json& sample : summary.at("samples")) {
            EXPECT_EQ(sample.at("status"), "ok");
            EXPECT_TRUE(sample.at(marked + " (mol/kgw)").is_number()) << sample.dump();
        }
        EXPECT_NE(read_file(b.out() / "summary.csv").find(marked + " (mol/kgw)"), std::string::npos);
    }
}

// What the output folder held decides: nothing or an empty folder, the batch
// goes in; an earlier batch, only with --force, replaced whole; anything else
// never, and it is left as it was.
TEST(Batch, TheOutputFolderIsReplacedOnlyWhenABatchMadeIt) {
    const std::string table = "sample,unit,Cl-,Na+,pH,temp_C\none,ppm,100,60,7,25\n";
    struct Case {
        const char* what;
        std::vector<std::string> files;  // in out/ before the batch; "name/" a folder
        bool force;
        std::string err;  // empty: the batch goes in
    };
    const std::vector<Case> cases{
        {"an empty folder", {}, false, ""},
        {"another's files", {"notes.txt"}, false,
         "halmor: out holds files that no batch wrote; a batch replaces its folder whole, so it is left as it is "
         "(--force or not): give another folder with --out\n"},
        {"another's files, with --force", {"notes.txt"}, true,
         "halmor: out holds files that no batch wrote; a batch replaces its folder whole, so it is left as it is "
         "(--force or not): give another folder with --out\n"},
        {"an earlier batch", {".halmor-batch", "old/", "old/HALOUT.DAT"}, false,
         "halmor: out holds an earlier batch; give --force to replace it\n"},
        {"an earlier batch, with --force", {".halmor-batch", "old/", "old/HALOUT.DAT", "notes.txt"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
        dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
        dir.put("samples.csv", table);
        fs::create_directory(dir.path() / "out");
        for (const std::string& f : c.files) {
            if (f.ends_with("/")) fs::create_directory(dir.path() / "out" / f);
            else dir.put("out/" + f, "kept\n");
        }
        io::ScriptConsole console("");
        BatchOptions o;
        o.dir = dir.fd();
        o.table = "samples.csv";
        o.out = "out";
        o.force = c.force;
        const int status = run_batch(o, console);
        EXPECT_EQ(console.err, c.err);
        EXPECT_EQ(status, c.err.empty() ? 0 : 2);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() / "out")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        if (c.err.empty()) {
            expected = {".halmor-batch", "one", "summary.csv", "summary.json"};
        } else {
            for (const std::string& f : c.files)
                if (f.find('/') == std::string::npos || f.find('/') == f.size() - 1)
                    expected.push_back(f.ends_with("/") ? f.substr(0, f.size() - 1) : f);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(names, expected);
    }
}

}  // namespace
}  // namespace halmor::test
