// The guide's complete runs and what docs/guide.md quotes of them.
//
// Every folder of examples/guide/ runs through the program in-process and
// must leave its expected console, exit status and files byte for byte, and
// nothing else. The expected files are copies of acceptance runs that an
// independent reference of the dialogue produced (examples/guide/README.md
// names them), not output of this program.
//
// The guide marks what it quotes with an HTML comment on the line before a
// fenced block:
//   <!-- answers of guide/NAME -->   the block is examples/guide/NAME/answers.txt, whole;
//   <!-- lines of PATH -->           the block's lines stand in examples/PATH in this
//                                    order, each stretch on consecutive lines; a line
//                                    "..." in the block leaves out any number of lines.
// So an answer file or an excerpt that the guide shows cannot drift from the
// runs, and every run is shown. A table of figures of the example batch is
// marked likewise (<!-- summary of TABLE: COLUMN | COLUMN ... -->): its
// figures were worked out by hand from the equations and the amounts of the
// table, and must be what the batch's summary holds, to the digits shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/runner.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

const fs::path guide_runs = kExamples / "guide";
const fs::path docs = fs::path(HALMOR_TEST_DIR).parent_path() / "docs";

const char* const kWritten[] = {"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"};
const char* const kData[] = {"KESTOBAN.QVN", "GAS.STO"};

std::vector<std::string> run_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(guide_runs))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& got, const std::string& want) {
    const std::vector<std::string> g = lines_of(got);
    const std::vector<std::string> w = lines_of(want);
    for (std::size_t k = 0; k < std::max(g.size(), w.size()); ++k) {
        const std::string a = k < g.size() ? g[k] : "(none)";
        const std::string b = k < w.size() ? w[k] : "(none)";
        if (a != b) return "line " + std::to_string(k + 1) + "\n  got:      [" + a + "]\n  expected: [" + b + "]";
    }
    return "the line ends differ";
}

class GuideRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GuideRun, Matches) {
    const fs::path dir = guide_runs / GetParam();
    Scratch s;
    // The folder's own data files, or the ones the guide's runs share.
    for (const char* f : kData) s.put(f, read_file(fs::exists(dir / f) ? dir / f : guide_runs / f));

    const RunResult r = run_in(s, read_file(dir / "answers.txt"));

    const int want_status = std::stoi(read_file(dir / "expected" / "exit_status"));
    EXPECT_EQ(r.status, want_status) << r.err;
    if (want_status == 0) {
        EXPECT_EQ(r.err, "");
    }
    const std::string console = read_file(dir / "expected" / "console.txt");
    EXPECT_TRUE(r.out == console) << "console " << first_difference(r.out, console);

    std::set<std::string> expected(std::begin(kData), std::end(kData));
    for (const char* f : kWritten) {
        if (!fs::exists(dir / "expected" / f)) continue;
        expected.insert(f);
        ASSERT_TRUE(s.exists(f)) << f << " was not written";
        const std::string got = s.get(f);
        const std::string want = read_file(dir / "expected" / f);
        EXPECT_TRUE(got == want) << f << " " << first_difference(got, want);
    }
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(s.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, expected) << "the files the run left";
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideRun, ::testing::ValuesIn(run_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// A fenced block of the guide with the marker above it.
struct Quote {
    int line = 0;          // of the marker in guide.md
    std::string kind;      // "answers of" or "lines of"
    std::string target;    // as the marker names it
    std::vector<std::string> lines;
};

// The marked blocks of a Markdown text; a marker not followed by a fenced
// block is an error of the guide.
std::vector<Quote> quotes_of(const std::string& markdown) {
    const std::vector<std::string> lines = lines_of(markdown);
    std::vector<Quote> out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        std::string kind;
        for (const char* prefix : {"<!-- answers of ", "<!-- lines of "})
            if (l.rfind(prefix, 0) == 0) kind = std::string(prefix).substr(5, std::string(prefix).size() - 6);
        if (kind.empty()) continue;
        Quote q;
        q.line = static_cast<int>(k + 1);
        q.kind = kind;
        const std::size_t start = kind.size() + 6;
        const std::size_t end = l.rfind(" -->");
        EXPECT_NE(end, std::string::npos) << "guide.md line " << q.line << ": the marker does not end in -->";
        if (end == std::string::npos || end < start) continue;
        q.target = l.substr(start, end - start);
        const bool fenced = k + 1 < lines.size() && lines[k + 1].rfind("```", 0) == 0;
        EXPECT_TRUE(fenced) << "guide.md line " << q.line << ": no fenced block follows the marker";
        if (!fenced) continue;
        std::size_t j = k + 2;
        for (; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j) q.lines.push_back(lines[j]);
        EXPECT_LT(j, lines.size()) << "guide.md line " << q.line << ": the block is not closed";
        out.push_back(std::move(q));
        k = j;
    }
    return out;
}

// Whether the block's stretches, separated by "..." lines, stand in the
// file's lines in order, each on consecutive lines.
bool stands_in(const std::vector<std::string>& block, const std::vector<std::string>& file) {
    std::vector<std::vector<std::string>> stretches(1);
    for (const std::string& l : block) {
        if (l == "...")
            stretches.emplace_back();
        else
            stretches.back().push_back(l);
    }
    auto from = file.begin();
    for (const auto& stretch : stretches) {
        if (stretch.empty()) continue;
        const auto at = std::search(from, file.end(), stretch.begin(), stretch.end());
        if (at == file.end()) return false;
        from = at + static_cast<std::ptrdiff_t>(stretch.size());
    }
    return true;
}

TEST(GuideText, QuotesAreTheExampleFiles) {
    const std::vector<Quote> quotes = quotes_of(read_file(docs / "guide.md"));
    std::set<std::string> shown;
    for (const Quote& q : quotes) {
        SCOPED_TRACE("guide.md line " + std::to_string(q.line) + ": " + q.kind + " " + q.target);
        const fs::path file = q.kind == "answers of" ? kExamples / q.target / "answers.txt" : kExamples / q.target;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        const std::string text = read_file(file);
        if (q.kind == "answers of") {
            // The whole answer file, line for line, empty answers included.
            EXPECT_EQ(lf(q.lines), text);
            shown.insert(fs::path(q.target).filename().string());
        } else {
            EXPECT_TRUE(stands_in(q.lines, lines_of(text))) << "the excerpt is not in the file";
        }
    }
    for (const std::string& name : run_names()) EXPECT_TRUE(shown.count(name)) << "the guide never shows the answers of " << name;
}

TEST(GuideText, QuoteMarkersAreRead) {
    // The reader of the markers itself, on a small text.
    const std::vector<Quote> q = quotes_of(lf({"text", "<!-- answers of guide/x -->", "```text", "1", "", "N", "```",
                                               "<!-- lines of a/b.DAT -->", "```", "p", "...", "q", "```"}));
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].kind, "answers of");
    EXPECT_EQ(q[0].target, "guide/x");
    EXPECT_EQ(q[0].lines, (std::vector<std::string>{"1", "", "N"}));
    EXPECT_EQ(q[1].target, "a/b.DAT");
    const std::vector<std::string> file{"o", "p", "r", "q", "s"};
    EXPECT_TRUE(stands_in(q[1].lines, file));
    EXPECT_FALSE(stands_in({"p", "q"}, file)) << "a stretch stands on consecutive lines";
    EXPECT_FALSE(stands_in({"q", "...", "p"}, file)) << "stretches stand in order";
}

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cells of a Markdown table row, trimmed ("| a | b |" gives a, b).
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> out;
    std::size_t at = row.find('|');
    while (at != std::string::npos) {
        const std::size_t next = row.find('|', at + 1);
        if (next == std::string::npos) break;
        out.push_back(trimmed(row.substr(at + 1, next - at - 1)));
        at = next;
    }
    return out;
}

// A figure as the guide writes it, against the summary's value: equal to the
// digits shown ("249.6" is 249.55 to 249.65), a fraction such as "1/3" to
// rounding, a minus sign written as U+2212 or as "-".
double number(const std::string& text, const std::string& where) {
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << where << ": not a number: " << text;
    return v;
}

void expect_figure(std::string cell, double value, const std::string& where) {
    for (std::size_t m = cell.find("\xE2\x88\x92"); m != std::string::npos; m = cell.find("\xE2\x88\x92"))
        cell.replace(m, 3, "-");
    if (const std::size_t slash = cell.find('/'); slash != std::string::npos) {
        EXPECT_NEAR(number(cell.substr(0, slash), where) / number(cell.substr(slash + 1), where), value, 1e-12) << where;
        return;
    }
    const std::size_t point = cell.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(cell.size() - point - 1);
    EXPECT_LE(std::fabs(number(cell, where) - value), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9))
        << where << ": the guide says " << cell << ", the summary " << value;
}

TEST(GuideText, BatchFiguresAreTheSummary) {
    const std::vector<std::string> guide = lines_of(read_file(docs / "guide.md"));
    const std::string prefix = "<!-- summary of ";
    int tables = 0;
    for (std::size_t k = 0; k < guide.size(); ++k) {
        if (guide[k].rfind(prefix, 0) != 0) continue;
        ++tables;
        const std::string& marker = guide[k];
        const std::size_t colon = marker.find(": ", prefix.size());
        ASSERT_NE(colon, std::string::npos) << marker;
        const std::string table = marker.substr(prefix.size(), colon - prefix.size());
        const std::vector<std::string> columns = cells_of("|" + marker.substr(colon + 2, marker.rfind(" -->") - colon - 2) + "|");

        // The batch of that table over the shipped data files.
        Scratch s;
        s.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
        s.put("GAS.STO", read_file(kExamples / "GAS.STO"));
        s.put("samples.csv", read_file(kExamples / table));
        io::ScriptConsole console("");
        BatchOptions o;
        o.dir = s.fd();
        o.table = "samples.csv";
        o.out = "out";
        ASSERT_EQ(run_batch(o, console), 0) << console.err;
        const nlohmann::json summary = nlohmann::json::parse(read_file(s.path() / "out" / "summary.json"));
        std::map<std::string, nlohmann::json> samples;
        for (const nlohmann::json& one : summary.at("samples")) samples[one.at("sample").get<std::string>()] = one;

        // The header and its rule, then one row per sample.
        int rows = 0;
        for (std::size_t r = k + 3; r < guide.size() && guide[r].rfind("|", 0) == 0; ++r, ++rows) {
            const std::vector<std::string> cells = cells_of(guide[r]);
            ASSERT_EQ(cells.size(), columns.size() + 1) << "guide.md line " << r + 1;
            ASSERT_TRUE(samples.count(cells[0])) << "guide.md line " << r + 1 << ": no sample " << cells[0];
            const nlohmann::json& sample = samples.at(cells[0]);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                std::string column = columns[c];
                std::string cell = cells[c + 1];
                const std::string where = "guide.md line " + std::to_string(r + 1) + ", " + cells[0] + ", " + column;
                // A column marked * has a flag: the figure's * says "outside range", its
                // \u2020 that a rule of applicability flags it too (immature water,
                // Ca-rich, chalcedony above quartz...); without either the flag is empty.
                if (column.back() == '*') {
                    column.pop_back();
                    const std::string dagger = "\u2020";
                    const bool other = cell.ends_with(dagger);
                    if (other) cell.resize(cell.size() - dagger.size());
                    const bool outside = cell.back() == '*';
                    if (outside) cell.pop_back();
                    const std::string name = column.substr(0, column.rfind(" (degC)")) + " flag";
                    const std::string flag = sample.at(name).get<std::string>();
                    EXPECT_EQ(flag.starts_with("outside range"), outside) << where << ": " << flag;
                    EXPECT_EQ(flag != "" && flag != "outside range", other) << where << ": " << flag;
                }
                expect_figure(cell, sample.at(column).get<double>(), where);
            }
        }
        EXPECT_GT(rows, 0) << marker;
    }
    EXPECT_GT(tables, 0) << "the guide tabulates figures of the example batch";
}

// The anchor a Markdown renderer gives a heading: lower case, letters,
// digits, blanks, hyphens and underscores kept, blanks made hyphens
// ("3.3 Checking the data files: `halmor --check`" gives
// "33-checking-the-data-files-halmor---check").
std::string anchor_of(const std::string& heading) {
    std::string a;
    for (const char c : heading) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == ' ')
            a += '-';
        else if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-' || l == '_')
            a += l;
    }
    return a;
}

TEST(GuideText, LinksAndPicturesExist) {
    // Every relative link and picture of the guide names a file of the source
    // tree, and every link within the guide a heading of it.
    const std::string text = read_file(docs / "guide.md");
    std::set<std::string> anchors;
    for (const std::string& l : lines_of(text))
        if (l.starts_with("#")) anchors.insert(anchor_of(l.substr(l.find(' ') + 1)));
    for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
        const std::size_t end = text.find(')', at);
        ASSERT_NE(end, std::string::npos);
        std::string target = text.substr(at + 2, end - at - 2);
        if (target.rfind('#', 0) == 0) {
            EXPECT_TRUE(anchors.count(target.substr(1))) << "guide.md links to the heading " << target;
            continue;
        }
        if (target.find("://") != std::string::npos) continue;
        target = target.substr(0, target.find('#'));
        EXPECT_TRUE(fs::exists(docs / target)) << "guide.md links to " << target;
    }
}

}  // namespace
}  // namespace halmor::test
