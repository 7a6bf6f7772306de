// A wrong command line, as the program is started: one line of what is wrong
// and where the usage is, status 2, nothing on standard output, no file made
// or changed (the run's answers are not even read).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/databases.hpp"
#include "support/harness.hpp"
#include "support/process.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, AWrongOneSaysWhatAndWhereTheUsageIs) {
    const struct {
        std::vector<std::string> args;
        std::string first;  // the first line on standard error
    } cases[] = {
        {{"--foo"}, "halmor: unrecognized option '--foo'"},
        {{"--foo=bar"}, "halmor: unrecognized option '--foo=bar'"},
        {{"-x"}, "halmor: invalid option -- 'x'"},
        {{"answers.txt"}, "halmor: unexpected argument 'answers.txt'"},
        {{"--check", "GAS.STO"}, "halmor: unexpected argument 'GAS.STO'"},
        {{"--summary"}, "halmor: option '--summary' requires an argument"},
        {{"--summary", "s.txt"}, "halmor: the summary is a .csv or a .json file: s.txt"},
        {{"--check", "--plot"}, "halmor: --check reads the data files alone: it takes no other option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Scratch dir;
        dir.put("KESTOBAN.QVN", read_file(fs::path(HALMOR_EXAMPLES_DIR) / "KESTOBAN.QVN"));
        dir.put("GAS.STO", kWaterGasSto);
        ProcessSetup s{"32\n"};
        s.args = c.args;
        const ProcessResult r = run_process(dir.path().string(), s);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.first + "\nTry 'halmor --help' for more information.\n");
        std::set<std::string> files;
        for (const auto& e : fs::directory_iterator(dir.path())) files.insert(e.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{".answers", "GAS.STO", "KESTOBAN.QVN"}));
    }
}

}  // namespace
}  // namespace halmor::test
