// Laboratory sheets through the batch table: each heading and cell as a lab
// writes it against the answers a person would type (written by hand from
// the dialogue), every script run through the program; the faults each with
// its row and column.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "batch/runner.hpp"
#include "batch/table.hpp"
#include "io/console.hpp"
#include "run/run.hpp"
#include "support/harness.hpp"
#include "support/batch_support.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;
using batch::BelowDetectionRule;
using batch::Job;
using batch::RowError;
using batch::RowResult;
using batch::Table;

// The sample data files in a folder of their own.
struct Data {
    Scratch dir;
    Data() {
        dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
        dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    }
    batch::DataCatalogue catalogue() const { return load_batch_data(dir.fd()).catalogue; }
};

const Data& data() {
    static const Data d;
    return d;
}

RowResult only_row(const std::string& csv, batch::TableReader::Options options = {}) {
    const Table t(csv, data().catalogue(), options);
    if (!t.errors().empty()) throw std::runtime_error(t.errors().front().column + ": " + t.errors().front().message);
    if (t.size() != 1) throw std::runtime_error("not one row");
    return t.row(0);
}

// The script taken whole by a run over the sample data files, to a plain stop.
void expect_runs(const std::string& answers) { files_of_run(answers); }

// The answers of a water with these amount lines (slots 3 on, a form after
// its amount), pH 7 at 25 C, no gas and no run file.
std::string water(const std::string& sample, int nspec, const std::string& unit_lines, const std::string& amounts) {
    return std::to_string(nspec) + "\n" + sample + "\n\nN\n" + unit_lines + amounts + "\nN\n7 25\nN\n0\n";
}

TEST(LabSheet, CellsBecomeTheAnswersAPersonWouldType) {
    struct Case {
        std::string csv;
        std::string answers;
        BelowDetectionRule rule = BelowDetectionRule::Zero;
        char separator = 0;
    };
    const std::vector<Case> cases{
        // Units in the headings, names without their charge signs: ppm.
        {"sample,pH,temp_C,Na (mg/kg),Cl [mg/kg]\na,7,25,1000,1620\n",
         water("a", 8, "1\n", "1620\n0\n0\n0\n0\n1000\n")},
        // Per kilogram beside per litre: mg/l with the row's density, the
        // per-kilogram value times the density; SiO2 is the silica as SiO2.
        {"sample,density,pH,temp_C,Na (mg/kg),SiO2 [mg/L]\nb,1.001,7,25,1000,686\n",
         water("b", 8, "5\n1\n1.001\n", "0\n0\n0\n0\n686\n1\n1001\n")},
        // µg/kg is a thousandth of a ppm; ppb the same.
        {"sample,pH,temp_C,Cl (mg/kg),Li (\xC2\xB5g/kg)\nc,7,25,100,11200\n",
         water("c", 16, "1\n", "100\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n11.2\n")},
        {"sample,unit,pH,temp_C,Cl,Li\nc2,ppb,7,25,100000,11200\n",
         water("c2", 16, "1\n", "100\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n11.2\n")},
        // Below detection: absent (0) by default, half the limit, the limit.
        {"sample,pH,temp_C,Na (mg/kg),Mg (mg/kg)\nd,7,25,10,<0.01\n",
         water("d", 11, "1\n", "0\n0\n0\n0\n0\n10\n0\n0\n0\n")},
        {"sample,pH,temp_C,Na (mg/kg),Mg (mg/kg)\nd2,7,25,10,< 0.01\n",
         water("d2", 11, "1\n", "0\n0\n0\n0\n0\n10\n0\n0\n0.005\n"), BelowDetectionRule::Half},
        {"sample,pH,temp_C,Na (mg/kg),Mg (mg/kg)\nd3,7,25,10,<0.01\n",
         water("d3", 11, "1\n", "0\n0\n0\n0\n0\n10\n0\n0\n0.01\n"), BelowDetectionRule::Limit},
        // n.d. has no limit: 0 whatever the rule; "-" and n.a. are not analysed.
        {"sample,pH,temp_C,Na (mg/kg),K (mg/kg),Mg (mg/kg)\nd4,7,25,10,n.d.,-\n",
         water("d4", 9, "1\n", "0\n0\n0\n0\n0\n10\n0\n"), BelowDetectionRule::Limit},
        // The row's unit, a name as the database writes it beside one without
        // its signs; g/kg is ppt, typed as it stands.
        {"sample,unit,pH,temp_C,Cl-,SO4\ne,g/kg,7,25,1.62,0.038\n", water("e", 4, "2\n", "1.62\n0.038\n")},
        // Semicolons between the cells (found from the header, or an Excel
        // sep= line): decimal commas.
        {"sample;pH;temp_C;Na (mg/kg);Ca (mg/kg)\nf;7;25;1000;18,5\n",
         water("f", 10, "1\n", "0\n0\n0\n0\n0\n1000\n0\n18.5\n")},
        {"sep=;\r\nsample;pH;temp_C;Na (mg/kg);Ca (mg/kg)\r\nf2;7;25;1000;18,5\r\n",
         water("f2", 10, "1\n", "0\n0\n0\n0\n0\n1000\n0\n18.5\n")},
        {"sample\tpH\ttemp_C\tNa (mg/kg)\tCa (mg/kg)\nf3\t7\t25\t1000\t18,5\n",
         water("f3", 10, "1\n", "0\n0\n0\n0\n0\n1000\n0\n18.5\n"), BelowDetectionRule::Zero, '\t'},
        // mmol and meq by the catalogue's weights and charges: Cl- 35.453,
        // Ca++ 40.078 g/mol.
        {"sample,pH,temp_C,Cl (mmol/kg),Ca (meq/kg)\ng,7,25,2,2\n",
         water("g", 10, "1\n", "70.906\n0\n0\n0\n0\n0\n0\n40.078\n")},
        // Metadata columns are no chemistry: nothing is typed of them.
        {"sample,date,meta:operator,Notes,pH,temp_C,Na (mg/kg)\nh,2024-03-14,J. R.,\"a, b\",7,25,10\n",
         water("h", 8, "1\n", "0\n0\n0\n0\n0\n10\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        batch::TableReader::Options options;
        options.below_detection = c.rule;
        options.separator = c.separator;
        const RowResult r = only_row(c.csv, options);
        const Job& j = job_of(r);
        EXPECT_EQ(j.answers, c.answers);
        expect_runs(j.answers);
    }
}

// The forms converted by the catalogue's weights: B(OH)3 61.83302 g/mol per
// B 10.81; NH4+ 18.03846 per N 14.007; two HCO3 (the dialogue's form weight,
// 61.02 in single precision) per CaCO3 100.086.
TEST(LabSheet, ElementAndConventionalFormsByTheirWeights) {
    const std::string csv =
        "sample,pH,temp_C,B (mg/kg),NH4-N (mg/kg),alkalinity (mg/kg as CaCO3),Na (mg/kg)\n"
        "a,7,25,28,0.74,158,1000\n";
    const RowResult r = only_row(csv);
    const Job& j = job_of(r);
    std::istringstream lines(j.answers);
    std::vector<std::string> a;
    for (std::string line; std::getline(lines, line);) a.push_back(line);
    // nspec, title, title2, gas only, unit, then slots 3..32 with the form of slot 5.
    ASSERT_GE(a.size(), 36u);
    EXPECT_EQ(a[0], "32");
    EXPECT_EQ(a[4], "1");
    const double hco3_form = static_cast<double>(61.02f);
    EXPECT_NEAR(std::stod(a[7]), 158.0 * 2.0 * hco3_form / 100.086, 1e-9);  // slot 5
    EXPECT_EQ(a[8], "2");                                                   // as HCO3
    EXPECT_EQ(a[11], "1000");                                               // slot 8
    EXPECT_NEAR(std::stod(a[18]), 28.0 * 61.83302 / 10.81, 1e-9);           // slot 15
    EXPECT_NEAR(std::stod(a[35]), 0.74 * 18.03846 / 14.007, 1e-12);         // slot 32
    expect_runs(j.answers);
}

// What the summary lists of a row: metadata as written, the input units,
// cells below detection and not analysed, the slots that count as not
// analysed (below detection typed as 0 with its reason), the warnings.
TEST(LabSheet, WhatARowLeavesForTheSummary) {
    const RowResult r = only_row(
        "sample,date,meta:operator,density,pH,temp_C,Na (mg/kg),Mg (mg/kg),K (mg/kg),SiO2 [mg/L]\n"
        "a,2024-03-14,\"Ó. J.\",1.6,15.3,420,10,<0.01,n.a.,5\n");
    const Job& j = job_of(r);
    EXPECT_EQ(j.notes.meta,
              (std::vector<std::pair<std::string, std::string>>{{"date", "2024-03-14"}, {"meta:operator", "Ó. J."}}));
    EXPECT_EQ(j.notes.input_units, "mg/kg, mg/L");
    EXPECT_EQ(j.unit, WaterUnit::MgPerLitre);
    EXPECT_EQ(j.notes.below_detection, std::vector<std::string>{"Mg (mg/kg): <0.01"});
    EXPECT_EQ(j.notes.not_analysed_cells, std::vector<std::string>{"K (mg/kg)"});
    EXPECT_EQ(j.below_detection_slots, (std::vector<std::pair<int, std::string>>{{11, "<0.01"}}));
    // Every slot up to the highest given but Na+ (8), SiO2 (7) and Mg (typed 0
    // below detection, but not analysed for the figures) has no amount cell.
    std::vector<int> expected;
    for (int slot = 1; slot <= 70; ++slot)
        if (slot != 7 && slot != 8) expected.push_back(slot);
    EXPECT_EQ(j.not_analysed, expected);
    EXPECT_EQ(j.notes.warnings.size(), 3u);
    EXPECT_NE(j.notes.warnings[0].find("pH 15.3"), std::string::npos);
    EXPECT_NE(j.notes.warnings[1].find("420"), std::string::npos);
    EXPECT_NE(j.notes.warnings[2].find("density 1.6"), std::string::npos);
}

TEST(LabSheet, FaultsNameTheirRowAndColumn) {
    struct Case {
        std::string csv;
        std::string column;
        std::string says;
    };
    const std::vector<Case> cases{
        {"sample,pH,temp_C,Na (mg/kg),SiO2 (mg/L)\na,7,25,10,5\n", "unit", "needs its density"},
        {"sample,pH,temp_C,Mg (mg/kg)\na,7,25,-0.05\n", "Mg (mg/kg)", "negative"},
        {"sample,pH,temp_C,Mg (mg/kg)\na,7,25,\"0,05\"\n", "Mg (mg/kg)", "decimal comma"},
        {"sample,pH,temp_C,alkalinity (mg/L)\na,7,25,50\n", "alkalinity (mg/L)", "as CaCO3"},
        {"sample,pH,temp_C,Na\na,7,25,10\n", "unit", "no unit"},
        {"sample,pH,temp_C,Na (mg/kg)\na,7,\"1,5e\",10\n", "temp_C", "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const RowResult r = only_row(c.csv);
        ASSERT_TRUE(std::holds_alternative<RowError>(r));
        const RowError& e = std::get<RowError>(r);
        EXPECT_EQ(e.row, 2);
        EXPECT_EQ(e.column, c.column);
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
    }
    // Every faulty amount cell of a row is told, not the first alone.
    const RowError e =
        std::get<RowError>(only_row("sample,pH,temp_C,Na (mg/kg),K (mg/kg),Mg (mg/kg)\na,7,25,x,-1,5\n"));
    EXPECT_EQ(e.column, "Na (mg/kg)");
    ASSERT_EQ(e.more.size(), 1u);
    EXPECT_EQ(e.more[0].first, "K (mg/kg)");
}

TEST(LabSheet, HeadingFaultsStopTheTable) {
    struct Case {
        std::string csv;
        std::string column;
        std::string says;
    };
    const std::vector<Case> cases{
        {"sample,Fe (mg/kg)\na,1\n", "Fe (mg/kg)", "\"Fe++\" (slot 12), \"Fe+++\" (slot 34)"},
        {"sample,Na (mg/kq)\na,1\n", "Na (mg/kq)", "the units: mg/kg"},
        {"sample,Si02 (mg/kg)\na,1\n", "Si02 (mg/kg)", "the closest names: \"SiO2(aq)\""},
        {"sample,Na (mg/kg),Na+\na,1,1\n", "Na+", "one and the same"},
        {std::string("\xFF\xFEs\0a\0", 6), "", "UTF-16"},
        {"sep=|\nsample|Na\n", "", "commas, semicolons or tabs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const Table t(c.csv, data().catalogue());
        ASSERT_FALSE(t.errors().empty());
        EXPECT_EQ(t.errors().front().column, c.column);
        EXPECT_NE(t.errors().front().message.find(c.says), std::string::npos) << t.errors().front().message;
    }
}

}  // namespace
}  // namespace halmor::test
