// The sample table: each row's answer script against the script written by
// hand from the dialogue, every kind of error with its row and column, and
// every script run through the program over the sample data files, where it
// must be taken up answer for answer and end in a plain stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "batch/table.hpp"
#include "run/run.hpp"
#include "io/console.hpp"
#include "io/text.hpp"
#include "support/harness.hpp"
#include "support/batch_support.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;
using batch::DataCatalogue;
using batch::Job;
using batch::RowError;
using batch::RowResult;
using batch::RunFile;
using batch::Table;

// The names the dialogue prompts with the sample KESTOBAN.QVN: columns 1-20
// of the 70 lines from the H+ line on, with the four fixed names.
DataCatalogue example_catalogue() {
    DataCatalogue c;
    std::istringstream text(read_file(kExamples / "KESTOBAN.QVN"));
    std::string line;
    bool found = false;
    while (std::getline(text, line) && c.slot_names.size() < 70) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!found && line.substr(0, 8) != "H+      ") continue;
        found = true;
        std::string name = line.substr(0, 20);
        name.erase(name.find_last_not_of(' ') + 1);
        c.slot_names.push_back(name);
    }
    c.slot_names[18] = "Au+";
    c.slot_names[19] = "Hg++";
    c.slot_names[23] = "Sb+++";
    c.slot_names[24] = "As+++";
    // The sample GAS.STO, as its README lists it.
    c.gas_names = {"H2O", "CO2", "H2S", "H2", "CH4", "N2", "NH3", "O2", "Ar", "He"};
    c.gas_slots = {{2}, {5, 1, 2}, {6, 1}, {2, 31}, {5, 1, 2, 31}, {37}, {32, 1}, {31}, {}, {}};
    return c;
}

// n answer lines, each the same.
std::string times(int n, const std::string& line) {
    std::string s;
    for (int k = 0; k < n; ++k) s += line + "\n";
    return s;
}

// One run of the program over the sample data files.
struct Outcome {
    int status = -1;
    bool all_read = false;          // every answer was taken
    std::set<std::string> written;  // the files the run left
    std::string err;
};

Outcome run_script(const std::string& answers) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
    dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    io::ScriptConsole console(answers);
    Outcome o;
    {
        auto run = std::make_unique<Run>(console, dir.folders());
        o.status = run_dialogue(*run);
    }
    o.all_read = console.unread().empty();
    o.err = console.err;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name != "KESTOBAN.QVN" && name != "GAS.STO") o.written.insert(name);
    }
    return o;
}

std::set<std::string> files_wanted(const Job& j) {
    std::set<std::string> f{"HALOUT.DAT"};
    if (j.derrun != RunFile::No) f.insert("DERRUN.DAT");
    if (j.derrun == RunFile::Gas) f.insert("DERRUN.GAS");
    if (j.pluvrun != RunFile::No) f.insert("PLUVRUN.DAT");
    if (j.pluvrun == RunFile::Gas) f.insert("PLUVRUN.GAS");
    return f;
}

// The script drives a whole run: every answer taken, a plain stop, the
// files the row asks for and no others.
void expect_runs(const Job& j) {
    SCOPED_TRACE("row " + std::to_string(j.row) + " (" + j.sample + ")");
    const Outcome o = run_script(j.answers);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.all_read) << "answers left over";
    EXPECT_EQ(o.written, files_wanted(j));
}

struct Expected {
    int row;
    std::string sample;
    std::string script;
};

// Every row gives its job, whose script is the one written by hand, and
// the program takes that script whole.
void expect_scripts(const std::string& csv, const std::vector<Expected>& expected) {
    const Table t(csv, example_catalogue());
    ASSERT_TRUE(t.errors().empty()) << t.errors().front().column << ": " << t.errors().front().message;
    const std::vector<RowResult> rows = t.rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(expected[k].sample);
        const Job& j = job_of(rows[k]);
        EXPECT_EQ(j.row, expected[k].row);
        EXPECT_EQ(j.sample, expected[k].sample);
        EXPECT_EQ(j.folder, expected[k].sample);
        EXPECT_EQ(j.answers, expected[k].script);
        expect_runs(j);
    }
}

TEST(BatchTable, EachUnitWithItsDensityAndFormQuestions) {
    const std::string csv =
        "sample,unit,density,Cl-,SO4--,HCO3-,HS-,SiO2(aq),Na+,H+,H2O,carbonate_as,sulfide_as,silica_as,pH,temp_C\n"
        "ppm-forms,ppm,,1620,38,95,4.2,685,1000,,,CO2,H2S,SiO2,8.65,20\n"
        "ppt-zero,ppt,,1.62,0.038,0,0,0.685,1,,,HCO3,,Si,7,25\n"
        "pct,percent,,0.162,,0.0095,,,,,,C,,,6.5,90.5\n"
        "mol,moles,,0.0028,0.00065,0.0041,1.5e-05,0.0021,0.0069,5e-08,1,hco3,HS,SiO2,7.31,25\n"
        "mgl-d,mg/l,1.021,17800,310,145,0,48,9400,,,H2CO3,S,Si,6.42,25\n"
        "mgl-cl,mg/l,Cl,17800,,,,,9400,,,,,,6.42,25\n"
        "mgl-blank,mg/L,,50,,,,,40,,,,,,7,15\n";
    expect_scripts(
        csv,
        {
            // Carbonate as CO2 (4), sulfide as H2S (2), silica as SiO2 (1), each
            // right after its amount; the empty name ends the additional species.
            {2, "ppm-forms",
             "8\nppm-forms\n\nN\n1\n1620\n38\n95\n4\n4.2\n2\n685\n1\n1000\n\nN\n8.65 20\nN\n0\n"},
            // A zero carbonate and sulfide ask no form; a form given for them is not typed.
            {3, "ppt-zero", "8\nppt-zero\n\nN\n2\n1.62\n0.038\n0\n0\n0.685\n2\n1\n\nN\n7 25\nN\n0\n"},
            // Blank cells below the highest filled slot are zeros; carbonate as C (5).
            {4, "pct", "5\npct\n\nN\n3\n0.162\n0\n0.0095\n5\n\nN\n6.5 90.5\nN\n0\n"},
            // Moles: H+ and the kilograms of water are prompted, the forms too,
            // and no additional species are asked.
            {5, "mol",
             "8\nmol\n\nN\n4\n5e-08\n1\n0.0028\n0.00065\n0.0041\n2\n1.5e-05\n1\n0.0021\n1\n0.0069\nN\n7.31 25\nN\n0\n"},
            // mg/l with a typed density: answer 1, then the density.
            {6, "mgl-d",
             "8\nmgl-d\n\nN\n5\n1\n1.021\n17800\n310\n145\n3\n0\n48\n2\n9400\n\nN\n6.42 25\nN\n0\n"},
            // mg/l with the density from chloride: answer 2, nothing typed.
            {7, "mgl-cl", "8\nmgl-cl\n\nN\n5\n2\n17800\n0\n0\n0\n0\n9400\n\nN\n6.42 25\nN\n0\n"},
            // A blank density is 1, typed as such.
            {8, "mgl-blank", "8\nmgl-blank\n\nN\n5\n1\n1\n50\n0\n0\n0\n0\n40\n\nN\n7 15\nN\n0\n"},
        });
}

TEST(BatchTable, TitlesAdditionalSpeciesAndHighestIndex) {
    const std::string csv =
        "sample,title,title2,nspec,unit,Cl-,Na+,other:Cs+,other:NO3-,pH,temp_C\n"
        "others,\"Well 7, \"\"deep\"\" brine\",second line,,ppm,100,50,3.9,1.2,7,25\n"
        "given,,,12,ppm,100,50,,,7,25\n"
        "none,,,0,ppt,,,,,7,25\n"
        "to-70,,,68,ppm,100,50,3.9,1.2,7,25\n"
        "one-other,,,,ppm,100,50,,0,7,25\n";
    expect_scripts(
        csv,
        {
            {2, "others",
             "8\nWell 7, \"deep\" brine\nsecond line\nN\n1\n100\n0\n0\n0\n0\n50\nCs+\n3.9\nNO3-\n1.2\n\nN\n7 25\nN\n0\n"},
            // nspec as given: slots 3 to 12 prompted.
            {3, "given", "12\ngiven\n\nN\n1\n100\n0\n0\n0\n0\n50\n0\n0\n0\n0\n\nN\n7 25\nN\n0\n"},
            // nspec 0: no amount is prompted.
            {4, "none", "0\nnone\n\nN\n2\n\nN\n7 25\nN\n0\n"},
            // Two species fill slots 69 and 70: the names stop without an empty line.
            {5, "to-70",
             "68\nto-70\n\nN\n1\n100\n0\n0\n0\n0\n50\n" + times(60, "0") + "Cs+\n3.9\nNO3-\n1.2\nN\n7 25\nN\n0\n"},
            // A blank other: cell is no species; a 0 is one.
            {6, "one-other", "8\none-other\n\nN\n1\n100\n0\n0\n0\n0\n50\nNO3-\n0\n\nN\n7 25\nN\n0\n"},
        });
}

TEST(BatchTable, GasInBothUnitsAndDirectionsAndGasOnly) {
    const std::string csv =
        "sample,unit,Cl-,HCO3-,carbonate_as,Na+,pH,temp_C,gas:CO2,gas:H2S,gas:N2,gas:Ar,gas_unit,"
        "gas_weight_fraction,gas_h2o_mole_fraction,gas_h2o_kg,gas_mode,gas_only,derrun,pluvrun\n"
        "add-molpct,ppm,1620,95,CO2,1000,8.65,20,94.1,3.2,1.4,0.025,molpct,0.31,0.9985,,add,,gas,\n"
        "sub-moles,ppm,1390,420,CO2,860,6.95,20,0.062,0.0026,0.00065,8e-06,moles,0.12,,1,subtract,no,,gas\n"
        "only,,,,,,,,96.2,2.35,0.7,0.015,molpct,1,0.9875,,,yes,,\n"
        "gas-both,ppm,100,,,50,7,25,90,,,,molpct,0.05,0.99,,add,,yes,gas\n";
    // Gas slots 2..10 of GAS.STO: CO2 H2S H2 CH4 N2 NH3 O2 Ar He. The
    // highest slot is raised to 37, where the N2 goes.
    const std::string water_add = "37\nadd-molpct\n\nN\n1\n1620\n0\n95\n4\n0\n0\n1000\n" + times(29, "0") + "\nN\n8.65 20\n";
    const std::string water_sub = "37\nsub-moles\n\nN\n1\n1390\n0\n420\n4\n0\n0\n860\n" + times(29, "0") + "\nN\n6.95 20\n";
    // H2O gas (slot 2) and CO2 (slots 5, 1, 2) stay below Na+ (slot 8).
    const std::string water_both = "8\ngas-both\n\nN\n1\n100\n0\n0\n0\n0\n50\n\nN\n7 25\n";
    expect_scripts(
        csv,
        {
            // Mole per cent: weight fraction, then mole fraction of H2O; add;
            // the equilibrium file with its gas variant.
            {2, "add-molpct",
             water_add + "Y\n1\n94.1\n3.2\n0\n0\n1.4\n0\n0\n0.025\n0\nN\n0.31 0.9985\nN\n1\n1\nY\nY\nN\n"},
            // Moles: kilograms of H2O gas, then the weight fraction; subtract;
            // the mixing file with its gas variant.
            {3, "sub-moles",
             water_sub + "Y\n2\n0.062\n0.0026\n0\n0\n0.00065\n0\n0\n8e-06\n0\nN\n1 0.12\nN\n2\n2\nY\nY\n500 0 0\nN\n"},
            // Gas only: no unit, no water, no direction; the run ends after the gas dialogue.
            {4, "only", "37\nonly\n\nY\n1\n96.2\n2.35\n0\n0\n0.7\n0\n0\n0.015\n0\nN\n1 0.9875\nN\n"},
            // The gas variant is asked in both passes: no for the equilibrium
            // file, yes for the mixing file.
            {5, "gas-both",
             water_both + "Y\n1\n90\n0\n0\n0\n0\n0\n0\n0\n0\nN\n0.05 0.99\nN\n1\n1\nN\nY\nY\n2\nY\nY\n500 0 0\nN\n"},
        });
}

// Where a well's water was separated: the steam fraction of the discharge
// enthalpy there is the weight fraction of gas that the gas dialogue asks.
// iapws (/usr/bin/python3): at 6.5 bar abs h_l = 684.2156016, h_v =
// 2759.5950361 kJ/kg, so 1200 kJ/kg gives y = 0.24852534907.
TEST(BatchTable, SeparationAndEnthalpyGiveTheSteamFraction) {
    const std::string head =
        "sample,unit,Cl-,HCO3-,carbonate_as,Na+,Mg++,pH,temp_C,gas:CO2,gas_unit,gas_weight_fraction,"
        "gas_h2o_mole_fraction,gas_mode,discharge_enthalpy (kJ/kg),separation_pressure (bar abs),"
        "separation_pressure (bar g),separation_pressure (MPa abs),separation_temp_C\n";
    const Table t(head +
                      "abs,ppm,1620,95,CO2,1000,,8.65,20,94.1,molpct,,0.9985,add,1200,6.5,,,\n"
                      "gauge,ppm,1620,95,CO2,1000,0,8.65,20,94.1,molpct,,0.9985,add,1200,,5.48675,,\n"
                      "mpa,ppm,1620,95,CO2,1000,0,8.65,20,,,,,,1200,,,0.65,\n"
                      "weirbox,ppm,1620,95,CO2,1000,0,8.65,20,,,,,,,,,,98\n"
                      "liquid,ppm,1620,95,CO2,1000,0,8.65,20,,,,,,600,6.5,,,\n",
                  example_catalogue());
    ASSERT_TRUE(t.errors().empty()) << t.errors().front().message;
    const std::vector<RowResult> rows = t.rows();
    for (std::size_t k = 0; k < 3; ++k) {
        const Job& j = job_of(rows[k]);
        SCOPED_TRACE(j.sample);
        ASSERT_TRUE(j.separator && j.steam_fraction && j.discharge_enthalpy);
        EXPECT_NEAR(j.separator->pressure_bar, 6.5, 1e-12);
        EXPECT_NEAR(*j.steam_fraction, 0.24852534907, 1e-8);
        EXPECT_EQ(*j.discharge_enthalpy, 1200.0);
        expect_runs(j);
    }
    // The fraction typed as a person would: its shortest digits, before the H2O mole fraction.
    const Job& abs = job_of(rows[0]);
    EXPECT_NE(abs.answers.find("\nN\n" + io::shortest(*abs.steam_fraction) + " 0.9985\nN\n1\n"), std::string::npos)
        << abs.answers;
    // A weirbox at its boiling point: 98 C is 0.9439023 bar abs (iapws); no enthalpy, no fraction.
    const Job& weirbox = job_of(rows[3]);
    EXPECT_NEAR(weirbox.separator->pressure_bar, 0.94390234944, 1e-8);
    EXPECT_FALSE(weirbox.steam_fraction.has_value());
    // Below h_l the discharge does not boil: y = 0.
    EXPECT_EQ(*job_of(rows[4]).steam_fraction, 0.0);

    // A blank cell is not analysed, a 0 is analysed and absent; a component
    // without a column is not analysed either.
    const auto& blank = abs.not_analysed;
    EXPECT_NE(std::find(blank.begin(), blank.end(), 11), blank.end());  // Mg++ blank
    EXPECT_NE(std::find(blank.begin(), blank.end(), 10), blank.end());  // no Ca++ column
    EXPECT_EQ(std::find(blank.begin(), blank.end(), 8), blank.end());   // Na+ given
    const auto& zero = job_of(rows[1]).not_analysed;
    EXPECT_EQ(std::find(zero.begin(), zero.end(), 11), zero.end());  // Mg++ 0
}

TEST(BatchTable, RunFilesAndTrialMolalities) {
    const std::string csv =
        "sample,unit,H2O,Cl-,Na+,pH,temp_C,derrun,pluvrun,pfluid,sinc,slim,mtrys:Cl-,mtrys:H+,mtrys:SO4--\n"
        "der,ppm,,100,50,7,25,yes,,,,,,,\n"
        "pluv,ppm,,100,50,7,25,,yes,5,0.05,1,,,\n"
        "both,ppm,,100,50,7,25,Yes,YES,20,,,,,\n"
        "trial,ppm,,100,50,7,25,yes,yes,,,,0.002,,0.5\n"
        "trial-mol,moles,1,0.001,0.002,7.5,25,yes,,,,,,1e-07,\n";
    const auto water = [](const std::string& name, const std::string& ph) {
        return "8\n" + name + "\n\nN\n1\n100\n0\n0\n0\n0\n50\n\nN\n" + ph + " 25\nN\n";
    };
    expect_scripts(
        csv,
        {
            {2, "der", water("der", "7") + "1\nY\nN\n"},
            {3, "pluv", water("pluv", "7") + "2\nY\n5 0.05 1\nN\n"},
            // Both files: the equilibrium file first, then another file.
            {4, "both", water("both", "7") + "1\nY\nY\n2\nY\n20 0 0\nN\n"},
            // Trial molalities asked for H+, the water, Cl- and Na+ (the
            // present slots): 10^-7 from the pH, the water's 1, the given
            // Cl-, and Na+'s default 1.0E-7 as single precision. SO4-- has
            // no amount, so its value is never asked. The second pass keeps them.
            {5, "trial",
             water("trial", "7") + "1\nN\n1e-07\n1\n0.002\n1.0000000116860974e-07\nY\n2\nY\n500 0 0\nN\n"},
            // Moles without H+: the water, Cl- (default 1.0E-4 as single
            // precision) and Na+; the value for H+ is not asked.
            {6, "trial-mol",
             "8\ntrial-mol\n\nN\n4\n0\n1\n0.001\n0\n0\n0\n0\n0.002\nN\n7.5 25\nN\n"
             "1\nN\n1\n9.999999747378752e-05\n1.0000000116860974e-07\nN\n"},
        });
}

TEST(BatchTable, NumbersAreTypedInTheirShortestForm) {
    const std::string csv =
        "sample,unit,Cl-,SO4--,HCO3-,HS-,pH,temp_C\n"
        "n,ppm,2.8E-3,1.50,-0,.5,1e1,2.50e+01\n";
    // -0 is a zero amount: no carbonate form question. HS- .5 needs a form.
    const Table t(csv, example_catalogue());
    const RowResult r = t.row(0);
    ASSERT_TRUE(std::holds_alternative<RowError>(r));
    EXPECT_EQ(std::get<RowError>(r).column, "sulfide_as");

    const Table fixed("sample,unit,Cl-,SO4--,HCO3-,HS-,sulfide_as,pH,temp_C\n"
                      "n,ppm,2.8E-3,1.50,-0,.5,HS,1e1,2.50e+01\n",
                      example_catalogue());
    const RowResult fixed_row = fixed.row(0);
    const Job& j = job_of(fixed_row);
    EXPECT_EQ(j.answers, "6\nn\n\nN\n1\n0.0028\n1.5\n-0\n0.5\n1\n\nN\n10 25\nN\n0\n");
    expect_runs(j);
}

TEST(BatchTable, CsvFormAndSpreadsheetRowNumbers) {
    // BOM, CR LF, fixed names in any case, a quoted line break inside a cell
    // (one row all the same), an empty line and a row of blank cells (no
    // samples, but counted as rows), a last line without its line end.
    const std::string csv =
        "\xEF\xBB\xBF SAMPLE ,Unit,Cl-,PH,Temp_c,TITLE\r\n"
        "a,ppm,1,7,25,\"two\r\nlines\"\r\n"
        "\r\n"
        ",,,,,\r\n"
        "b,ppm,2,7,25,  \"B, with a comma\"  \r\n"
        "c,ppm,3,7,25,";
    const Table t(csv, example_catalogue());
    ASSERT_TRUE(t.errors().empty());
    const std::vector<RowResult> rows = t.rows();
    ASSERT_EQ(rows.size(), 3u);
    const RowError& a = std::get<RowError>(rows[0]);
    EXPECT_EQ(a.row, 2);
    EXPECT_EQ(a.sample, "a");
    EXPECT_EQ(a.column, "TITLE");
    EXPECT_NE(a.message.find("line break"), std::string::npos);
    const Job& b = job_of(rows[1]);
    EXPECT_EQ(b.row, 5);
    EXPECT_EQ(b.answers, "3\nB, with a comma\n\nN\n1\n2\n\nN\n7 25\nN\n0\n");
    const Job& c = job_of(rows[2]);
    EXPECT_EQ(c.row, 6);
    EXPECT_EQ(c.answers, "3\nc\n\nN\n1\n3\n\nN\n7 25\nN\n0\n");
}

TEST(BatchTable, WhatTheSummaryNeedsOfEachRow) {
    const Table t(
        "sample,unit,Cl-,pH,temp_C,gas:CO2,gas_unit,gas_weight_fraction,gas_h2o_kg,gas_mode,gas_only,derrun,pluvrun\n"
        "w,mg/l,10,7,25,,,,,,,gas?,\n"
        "w2,mg/l,10,7,25,,,,,,,,yes\n"
        "g,,,,,0.5,moles,0.1,1,,yes,,\n"
        "r,moles,,7,25,,,,,,,,\n",
        example_catalogue());
    const std::vector<RowResult> rows = t.rows();
    EXPECT_EQ(std::get<RowError>(rows[0]).column, "derrun");
    const Job& w2 = job_of(rows[1]);
    EXPECT_EQ(w2.unit, WaterUnit::MgPerLitre);
    EXPECT_FALSE(w2.has_gas);
    EXPECT_EQ(w2.derrun, RunFile::No);
    EXPECT_EQ(w2.pluvrun, RunFile::Yes);
    const Job& g = job_of(rows[2]);
    EXPECT_FALSE(g.unit.has_value());
    EXPECT_TRUE(g.has_gas);
    EXPECT_TRUE(g.gas_only);
    expect_runs(g);
    EXPECT_EQ(std::get<RowError>(rows[3]).column, "H2O");  // moles without water
}

// A table of rows built from a base row and the cells each row changes.
std::string table_of(const std::vector<std::string>& header, const std::map<std::string, std::string>& base,
                     const std::vector<std::map<std::string, std::string>>& rows) {
    auto cell = [](std::string v) {
        if (v.find_first_of(",\n") == std::string::npos) return v;
        return "\"" + v + "\"";
    };
    std::string csv;
    for (std::size_t k = 0; k < header.size(); ++k) csv += (k ? "," : "") + header[k];
    csv += "\n";
    for (const auto& changes : rows) {
        std::map<std::string, std::string> row = base;
        for (const auto& [k, v] : changes) row[k] = v;
        for (std::size_t k = 0; k < header.size(); ++k) csv += (k ? "," : "") + cell(row[header[k]]);
        if (row.count("(extra)")) csv += "," + row["(extra)"];
        csv += "\n";
    }
    return csv;
}

TEST(BatchTable, RowErrorsNameTheirRowAndColumn) {
    const std::vector<std::string> header{
        "sample", "title", "title2", "unit", "density", "nspec", "H+", "H2O", "Cl-", "HCO3-", "Na+",
        "carbonate_as", "other:Cs+", "pH", "temp_C", "gas:CO2", "gas_unit", "gas_weight_fraction",
        "gas_h2o_mole_fraction", "gas_h2o_kg", "gas_mode", "gas_only", "derrun", "mtrys:Cl-"};
    const std::map<std::string, std::string> base{
        {"unit", "ppm"}, {"Cl-", "100"}, {"Na+", "50"}, {"pH", "7"}, {"temp_C", "25"}};
    const std::map<std::string, std::string> gas{
        {"gas:CO2", "90"}, {"gas_unit", "molpct"}, {"gas_weight_fraction", "0.1"}, {"gas_h2o_mole_fraction", "0.99"}};
    auto with = [](std::map<std::string, std::string> a, const std::map<std::string, std::string>& b) {
        for (const auto& [k, v] : b) a[k] = v;
        return a;
    };
    struct Case {
        std::map<std::string, std::string> cells;
        int row;
        std::string column;
        std::string says;
    };
    const std::vector<Case> cases{
        {{{"sample", "letter"}, {"Cl-", "12a"}}, 2, "Cl-", "not a number"},
        {{{"sample", "no-unit"}, {"unit", ""}}, 3, "unit", "no unit"},
        {{{"sample", "ppq"}, {"unit", "ppq"}}, 4, "unit", "not one of"},
        {{{"sample", "a/b"}}, 5, "sample", "letters, digits"},
        {{{"sample", ".hidden"}}, 6, "sample", "dot"},
        {{{"sample", std::string(65, 'x')}}, 7, "sample", "65 characters"},
        {{{"sample", ""}}, 8, "sample", "no sample name"},
        {{{"sample", "dup"}}, 9, "", ""},
        {{{"sample", "DUP"}}, 10, "sample", "row 9"},
        {{{"sample", "dup"}}, 11, "sample", "row 9"},
        {{{"sample", "long"}, {"title", std::string(81, 't')}}, 12, "title", "81 bytes"},
        {{{"sample", "dens"}, {"density", "1.02"}}, 13, "density", "mg/l"},
        {{{"sample", "no-form"}, {"HCO3-", "95"}}, 14, "carbonate_as", "form"},
        {{{"sample", "bad-form"}, {"HCO3-", "95"}, {"carbonate_as", "HCO3-"}}, 15, "carbonate_as", "not one of"},
        {{{"sample", "mol-other"}, {"unit", "moles"}, {"H2O", "1"}, {"other:Cs+", "1"}}, 16, "other:Cs+", "moles"},
        {{{"sample", "no-ph"}, {"pH", ""}}, 17, "pH", "no pH"},
        {{{"sample", "gas-file"}, {"derrun", "gas"}}, 18, "derrun", "gas analysis"},
        {with(gas, {{"sample", "no-mode"}}), 19, "gas_mode", "gas_mode"},
        {{{"sample", "only-no-gas"}, {"gas_only", "yes"}}, 20, "gas_only", "gas analysis"},
        {{{"sample", "nspec-71"}, {"nspec", "71"}}, 21, "nspec", "between 0 and 70"},
        {{{"sample", "above"}, {"nspec", "5"}}, 22, "Na+", "above nspec"},
        {{{"sample", "h-ppm"}, {"H+", "1e-07"}}, 23, "H+", "only in moles"},
        {{{"sample", "mol-no-water"}, {"unit", "moles"}}, 24, "H2O", "kilograms of water"},
        {{{"sample", "low"}, {"nspec", "1"}, {"Cl-", ""}, {"Na+", ""}, {"other:Cs+", "1"}}, 25, "other:Cs+",
         "H+ and the water"},
        {{{"sample", "trial"}, {"mtrys:Cl-", "x"}}, 26, "mtrys:Cl-", "not a number"},
        {with(gas, {{"sample", "h2o-kg"}, {"gas_h2o_kg", "1"}, {"gas_mode", "add"}}), 27, "gas_h2o_kg", "molpct"},
        {{{"sample", "extra"}, {"(extra)", "5"}}, 28, "column 25", "beyond the last column"},
        {with(gas, {{"sample", "gas-unit"}, {"gas_unit", "percent"}, {"gas_mode", "add"}}), 29, "gas_unit",
         "not one of"},
        // A line break inside a quoted cell starts no new row.
        {{{"sample", "break"}, {"title2", "two\nlines"}}, 30, "title2", "line break"},
        {{{"sample", "half"}, {"nspec", "3.5"}}, 31, "nspec", "whole number"},
        {with(gas, {{"sample", "only-files"}, {"gas_only", "yes"}, {"derrun", "yes"}}), 32, "derrun", "no run files"},
        {{{"sample", "inf"}, {"pH", "inf"}}, 33, "pH", "not a finite number"},
        {{{"sample", "plus"}, {"Na+", "+5"}}, 34, "Na+", "not a number"},
        // The names of the batch's own files, in any case.
        {{{"sample", "summary.csv"}}, 35, "sample", "the name of a file the batch writes"},
        {{{"sample", "Summary.JSON"}}, 36, "sample", "the name of a file the batch writes"},
        {{{"sample", "na-k-mg.svg"}}, 37, "sample", "the name of a file the batch writes"},
        {{{"sample", "CL-SO4-HCO3.SVG"}}, 38, "sample", "the name of a file the batch writes"},
        {{{"sample", "Temperatures.svg"}}, 39, "sample", "the name of a file the batch writes"},
        // A title is an answer line: no control character.
        {{{"sample", "esc"}, {"title", "a\x1b[2Jb"}}, 40, "title", "control character (\\x1b)"},
        {{{"sample", "tab"}, {"title2", "a\tb"}}, 41, "title2", "control character (\\x09)"},
    };
    std::vector<std::map<std::string, std::string>> rows;
    for (const Case& c : cases) rows.push_back(c.cells);
    const Table t(table_of(header, base, rows), example_catalogue());
    ASSERT_TRUE(t.errors().empty()) << t.errors().front().message;
    const std::vector<RowResult> results = t.rows();
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("row " + std::to_string(c.row));
        if (c.column.empty()) {
            EXPECT_EQ(job_of(results[k]).row, c.row);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<RowError>(results[k]));
        const RowError& e = std::get<RowError>(results[k]);
        EXPECT_EQ(e.row, c.row);
        EXPECT_EQ(e.column, c.column);
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
        EXPECT_EQ(e.sample, c.cells.count("sample") ? c.cells.at("sample") : "");
        // The row keeps its unit: the unit's name when the cell names one.
        const std::string unit = c.cells.count("unit") ? c.cells.at("unit") : base.at("unit");
        EXPECT_EQ(e.unit, unit == "PPM" ? "ppm" : unit);
    }
}

TEST(BatchTable, SeparationErrorsNameTheirColumn) {
    const std::vector<std::string> header{"sample", "unit", "Cl-", "Na+", "pH", "temp_C", "gas:CO2", "gas_unit",
                                          "gas_weight_fraction", "gas_h2o_mole_fraction", "gas_mode",
                                          "discharge_enthalpy", "separation_pressure (bar abs)", "separation_temp_C"};
    const std::map<std::string, std::string> base{
        {"unit", "ppm"}, {"Cl-", "100"}, {"Na+", "50"}, {"pH", "7"}, {"temp_C", "25"}};
    struct Case {
        std::map<std::string, std::string> cells;
        std::string column, says;
    };
    const std::vector<Case> cases{
        {{{"sample", "both"}, {"gas:CO2", "90"}, {"gas_unit", "molpct"}, {"gas_weight_fraction", "0.1"},
          {"gas_h2o_mole_fraction", "0.99"}, {"gas_mode", "add"}, {"discharge_enthalpy", "1200"},
          {"separation_pressure (bar abs)", "6.5"}},
         "gas_weight_fraction", "not both"},
        {{{"sample", "no-separator"}, {"discharge_enthalpy", "1200"}}, "discharge_enthalpy", "separation pressure"},
        {{{"sample", "critical"}, {"separation_pressure (bar abs)", "250"}}, "separation_pressure (bar abs)",
         "outside the steam tables: at, above or too near the critical point"},
        {{{"sample", "vacuum"}, {"separation_pressure (bar abs)", "0.001"}}, "separation_pressure (bar abs)",
         "below the triple point"},
        {{{"sample", "twice"}, {"separation_pressure (bar abs)", "6.5"}, {"separation_temp_C", "160"}},
         "separation_temp_C", "given twice"},
        {{{"sample", "steam"}, {"discharge_enthalpy", "2800"}, {"separation_pressure (bar abs)", "6.5"}},
         "discharge_enthalpy", "saturated steam"},
        {{{"sample", "negative"}, {"discharge_enthalpy", "-5"}, {"separation_pressure (bar abs)", "6.5"}},
         "discharge_enthalpy", "positive"},
        {{{"sample", "hot"}, {"separation_temp_C", "380"}}, "separation_temp_C", "outside the steam tables"},
    };
    std::vector<std::map<std::string, std::string>> rows;
    for (const Case& c : cases) rows.push_back(c.cells);
    const Table t(table_of(header, base, rows), example_catalogue());
    ASSERT_TRUE(t.errors().empty()) << t.errors().front().message;
    const std::vector<RowResult> results = t.rows();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].cells.at("sample"));
        ASSERT_TRUE(std::holds_alternative<RowError>(results[k]));
        const RowError& e = std::get<RowError>(results[k]);
        EXPECT_EQ(e.column, cases[k].column);
        EXPECT_NE(e.message.find(cases[k].says), std::string::npos) << e.message;
    }
    // The two spellings of the enthalpy's header are one column.
    const Table twice("sample,discharge_enthalpy,Discharge_Enthalpy (kJ/kg)\n", example_catalogue());
    ASSERT_EQ(twice.errors().size(), 1u);
    EXPECT_NE(twice.errors().front().message.find("one and the same"), std::string::npos);
}

TEST(BatchTable, RowsTheDialogueCannotTake) {
    // A small database of 8 lines: the N2 of GAS.STO goes to slot 37.
    DataCatalogue small = example_catalogue();
    small.slot_names.resize(8);
    const Table t(
        "sample,unit,nspec,Cl-,Na+,other:A,other:B,pH,temp_C,gas:N2,gas_unit,gas_weight_fraction,gas_h2o_mole_fraction,"
        "gas_mode\n"
        "big,ppm,9,1,1,,,7,25,,,,,\n"
        "n2,ppm,,1,1,,,7,25,1,molpct,0.1,0.9,add\n",
        small);
    const std::vector<RowResult> rows = t.rows();
    const RowError& big = std::get<RowError>(rows[0]);
    EXPECT_EQ(big.column, "nspec");
    EXPECT_NE(big.message.find("only 8"), std::string::npos);
    const RowError& n2 = std::get<RowError>(rows[1]);
    EXPECT_EQ(n2.column, "gas:N2");
    EXPECT_NE(n2.message.find("slot 37"), std::string::npos);

    // Additional species that would not fit in slots nspec+1..70.
    const Table full("sample,unit,nspec,other:A,other:B,pH,temp_C\n"
                     "at-70,ppm,70,1,,7,25\n"
                     "over,ppm,69,1,2,7,25\n",
                     example_catalogue());
    for (const RowResult& r : full.rows()) {
        const RowError& e = std::get<RowError>(r);
        EXPECT_EQ(e.column, "other:A");
        EXPECT_NE(e.message.find("do not fit"), std::string::npos);
    }
    // A weight analysis cut below the water cannot take a gas recombination.
    const Table low("sample,unit,nspec,pH,temp_C,gas:Ar,gas_unit,gas_weight_fraction,gas_h2o_kg,gas_mode\n"
                    "low,ppm,1,7,25,1,moles,0.1,0,add\n",
                    example_catalogue());
    EXPECT_EQ(std::get<RowError>(low.row(0)).column, "nspec");
}

TEST(BatchTable, TableErrorsStopTheWholeTable) {
    struct Case {
        std::string csv;
        int row;
        std::string column;
        std::string says;
    };
    const std::vector<Case> cases{
        {"sample,unit,Nax\nx,ppm,1\n", 1, "Nax", "\"Na+\""},
        {"sample,unit,Temp\nx,ppm,1\n", 1, "Temp", "\"temp_C\""},
        {"sample,unit,mtrys:Nax\nx,ppm,1\n", 1, "mtrys:Nax", "\"Na+\""},
        {"sample,gas:CO3\nx,1\n", 1, "gas:CO3", "\"CO2\""},
        {"sample,gas:H2O\nx,1\n", 1, "gas:H2O", "gas_h2o_mole_fraction"},
        {"sample,pH,PH\nx,7,7\n", 1, "PH", "one and the same"},
        {"sample,Na+, Na+ \nx,7,7\n", 1, "Na+", "one and the same"},
        {"sample,other:ABCDEFGHIJKLMNOPQRSTU\nx,1\n", 1, "other:ABCDEFGHIJKLMNOPQRSTU", "longer than 20"},
        {"unit,Cl-\nppm,1\n", 1, "sample", "no sample column"},
        {"sample,unit\nx,ppm\ny,pp\"m\n", 3, "", "not valid CSV"},
        {"sample,unit\nx,\"ppm\n", 2, "", "not closed"},
        {"", 1, "", "empty"},
        // A heading is a name: no control character, a line break included
        // (an other: heading is typed as an answer).
        {"sample,\"other:Li\n7\nBe\"\nx,1\n", 1, "other:Li\n7\nBe", "control character (\\x0a)"},
        {"sample,\"\x1b[2J\"\nx,1\n", 1, "\x1b[2J", "control character (\\x1b)"},
        // Cells, rows and headers are bounded; the reading stops at the row
        // beyond them, naming the column.
        {"sample," + std::string(65537, 'h') + "\nx,1\n", 1, "column 2", "longer than 65,536 bytes"},
        {"sample,unit\nx,\"" + std::string(65537, 'p') + "\"\n", 2, "unit", "longer than 65,536 bytes"},
        {"sample,unit\nx," + std::string(100000, 'p') + "\n", 2, "unit", "longer than 65,536 bytes"},
        {"sample" + std::string(65536, ',') + "\n", 1, "column 65537", "more than 65,536 columns"},
        {"sample,unit\nx," + [] {
             std::string cells;
             for (int k = 0; k < 17; ++k) cells += std::string(65000, 'p') + ",";
             return cells;
         }() + "\n",
         2, "column 18", "longer than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const Table t(c.csv, example_catalogue());
        ASSERT_FALSE(t.errors().empty());
        EXPECT_EQ(t.size(), 0u);
        const batch::TableError& e = t.errors().front();
        EXPECT_EQ(e.row, c.row);
        EXPECT_EQ(e.column, c.column);
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
    }
    // Every unknown column is named at once.
    const Table t("sample,Nax,Kx\nx,1,1\n", example_catalogue());
    ASSERT_EQ(t.errors().size(), 2u);
    EXPECT_EQ(t.errors()[1].column, "Kx");
}

// Bytes handed over one at a time, as a pipe may give them, read as the same
// rows as the whole text: a byte-order mark, CR LF and a quoted line break
// cut anywhere.
class OneByteAtATime final : public batch::ByteSource {
public:
    explicit OneByteAtATime(std::string_view text) : text_(text) {}
    std::size_t read(char* buf, std::size_t n) override {
        if (text_.empty() || n == 0) return 0;
        buf[0] = text_.front();
        text_.remove_prefix(1);
        return 1;
    }

private:
    std::string_view text_;
};

TEST(BatchTable, ReadInPiecesAsWhole) {
    const std::string csv = "\xEF\xBB\xBFsample,unit,Cl-,pH,temp_C,title\r\n"
                            "a,ppm,1,7,25,\"two\r\nlines\"\r\n"
                            "\r\n"
                            "b,ppm,2,7,25,\"B, with a comma\"\r\n"
                            "B,ppm,2,7,25,\r\n"
                            "c,ppm,3,7,25,,,,,,,,,9";
    const std::vector<RowResult> whole = Table(csv, example_catalogue()).rows();
    OneByteAtATime source(csv);
    batch::TableReader reader(source, example_catalogue());
    ASSERT_TRUE(reader.header_errors().empty());
    std::vector<RowResult> pieces;
    while (const std::optional<batch::TableRow> r = reader.next()) pieces.push_back(reader.work_out(*r));
    EXPECT_FALSE(reader.stopped());
    EXPECT_EQ(reader.next_row(), 7);
    ASSERT_EQ(pieces.size(), 4u);
    ASSERT_EQ(whole.size(), 4u);
    for (std::size_t k = 0; k < whole.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(pieces[k].index(), whole[k].index());
        if (const Job* j = std::get_if<Job>(&pieces[k])) {
            EXPECT_EQ(j->answers, std::get<Job>(whole[k]).answers);
        } else {
            EXPECT_EQ(std::get<RowError>(pieces[k]).message, std::get<RowError>(whole[k]).message);
        }
    }
    EXPECT_EQ(job_of(pieces[1]).answers, "3\nB, with a comma\n\nN\n1\n2\n\nN\n7 25\nN\n0\n");
    // A name that an earlier row has in another case; a value far past the header.
    EXPECT_NE(std::get<RowError>(pieces[2]).message.find("already the sample of row 4"), std::string::npos);
    EXPECT_EQ(std::get<RowError>(pieces[3]).column, "column 14");
}

// The names of many rows, each kept once with the row that has it first,
// through every growth of their table.
TEST(BatchTable, NamesKeepTheirFirstRow) {
    batch::NameRows names;
    for (int k = 0; k < 5000; ++k) EXPECT_EQ(names.first_row("s" + std::to_string(k), k + 2), k + 2);
    for (int k = 0; k < 5000; ++k) EXPECT_EQ(names.first_row("s" + std::to_string(k), 9000 + k), k + 2);
    EXPECT_EQ(names.first_row("", 7), 7);
    EXPECT_EQ(names.first_row("", 8), 7);
    EXPECT_EQ(names.first_row(std::string(64, 'x'), 9), 9);
    EXPECT_EQ(names.first_row(std::string(63, 'x'), 10), 10);
}

// Where the reading stops, the rows before it are handed out, and the row it
// stops at is where the rows not read begin.
TEST(BatchTable, ReadingStopsAtTheRowAtFault) {
    const std::string csv = "sample,unit,Cl-,pH,temp_C\na,ppm,1,7,25\nb,ppm,2,7,25\nc,pp\"m,3,7,25\nd,ppm,4,7,25\n";
    batch::TextSource source(csv);
    batch::TableReader reader(source, example_catalogue());
    std::vector<int> rows;
    while (const std::optional<batch::TableRow> r = reader.next()) rows.push_back(r->row);
    EXPECT_EQ(rows, (std::vector<int>{2, 3}));
    ASSERT_TRUE(reader.stopped());
    EXPECT_EQ(reader.stopped()->row, 4);
    EXPECT_NE(reader.stopped()->message.find("not valid CSV"), std::string::npos);
    EXPECT_EQ(reader.next_row(), 4);
}

TEST(BatchTable, RowsReproduceThePreparedExampleRuns) {
    // Three prepared answer files of examples/answers as table rows; a
    // correction typed there is the corrected value here.
    const std::vector<std::string> header{
        "sample", "title", "title2", "nspec", "unit", "Cl-", "SO4--", "HCO3-", "carbonate_as", "HS-", "sulfide_as",
        "SiO2(aq)", "silica_as", "Na+", "K+", "Ca++", "Mg++", "Fe++", "Al+++", "F-", "B(OH)3(aq)", "Li+", "Sr++",
        "Ba++", "Au+", "Hg++", "Mn++", "Zn++", "Cu+", "Sb+++", "As+++", "Pb++", "Ag+", "Br-", "I-", "Rb+",
        "O2(aq)", "NH4+", "Cs+", "Fe+++", "H2(aq)", "CH4(aq)", "N2(aq)", "Ar(aq)", "pH", "temp_C", "gas:CO2",
        "gas:H2S", "gas:H2", "gas:CH4", "gas:N2", "gas:NH3", "gas:O2", "gas:Ar", "gas:He", "gas_unit",
        "gas_weight_fraction", "gas_h2o_mole_fraction", "gas_h2o_kg", "gas_mode", "derrun", "pluvrun", "pfluid",
        "sinc", "slim"};
    const std::map<std::string, std::string> kv12{
        {"unit", "ppm"}, {"Cl-", "1620"}, {"SO4--", "38"}, {"HCO3-", "95"}, {"carbonate_as", "CO2"},
        {"HS-", "4.2"}, {"sulfide_as", "H2S"}, {"SiO2(aq)", "685"}, {"silica_as", "SiO2"}, {"Na+", "1000"},
        {"K+", "165"}, {"Ca++", "18.5"}, {"Mg++", "0.03"}, {"Fe++", "0.06"}, {"Al+++", "0.95"}, {"F-", "4.1"},
        {"B(OH)3(aq)", "160"}, {"Li+", "11.2"}, {"Sr++", "0.85"}, {"Ba++", "0.14"}, {"Au+", "0"},
        {"Hg++", "0.0002"}, {"Mn++", "0.04"}, {"Zn++", "0.015"}, {"Cu+", "0.008"}, {"Sb+++", "0.22"},
        {"As+++", "3.6"}, {"Pb++", "0.004"}, {"Ag+", "0"}, {"Br-", "5.1"}, {"I-", "0.35"}, {"Rb+", "1.55"},
        {"O2(aq)", "0"}, {"NH4+", "0.95"}, {"pH", "8.65"}, {"temp_C", "20.0"}};
    std::map<std::string, std::string> derrun = kv12;
    derrun.insert({{"sample", "ppm-derrun"}, {"nspec", "32"}, {"derrun", "yes"},
                   {"title", "Well KV-12 separated water, weirbox sample, 14 March"},
                   {"title2", "Separator at 6.2 bar abs; lab no. 2231; analysis in ppm"}});
    std::map<std::string, std::string> add = kv12;
    add.insert({{"sample", "gas-add-molpct"}, {"nspec", "38"}, {"Cs+", "1.2"}, {"Fe+++", "0"}, {"H2(aq)", "0"},
                {"CH4(aq)", "0"}, {"N2(aq)", "0"}, {"Ar(aq)", "0"}, {"gas:CO2", "94.1"}, {"gas:H2S", "3.2"},
                {"gas:H2", "0.72"}, {"gas:CH4", "0.45"}, {"gas:N2", "1.4"}, {"gas:NH3", "0.1"}, {"gas:O2", "0"},
                {"gas:Ar", "0.025"}, {"gas:He", "0.005"}, {"gas_unit", "molpct"}, {"gas_weight_fraction", "0.31"},
                {"gas_h2o_mole_fraction", "0.9985"}, {"gas_mode", "add"}, {"derrun", "gas"},
                {"title", "Well KV-12 total discharge: separated water plus separator gas, 14 March"},
                {"title2", "Separator at 6.2 bar abs; gas in mole % of dry gas; steam fraction 0.31"}});
    const std::map<std::string, std::string> subtract{
        {"sample", "gas-subtract-moles"}, {"nspec", "38"}, {"unit", "ppm"}, {"Cl-", "1390"}, {"SO4--", "24"},
        {"HCO3-", "420"}, {"carbonate_as", "CO2"}, {"HS-", "95"}, {"sulfide_as", "H2S"}, {"SiO2(aq)", "560"},
        {"silica_as", "SiO2"}, {"Na+", "860"}, {"K+", "128"}, {"Ca++", "9.5"}, {"Mg++", "0.02"},
        {"Fe++", "0.04"}, {"Al+++", "0.7"}, {"F-", "3.4"}, {"B(OH)3(aq)", "135"}, {"Li+", "9.1"},
        {"Sr++", "0.55"}, {"Ba++", "0.09"}, {"Au+", "0"}, {"Hg++", "0.0004"}, {"Mn++", "0.03"}, {"Zn++", "0.01"},
        {"Cu+", "0.005"}, {"Sb+++", "0.18"}, {"As+++", "2.9"}, {"Pb++", "0.003"}, {"Ag+", "0"}, {"Br-", "4.3"},
        {"I-", "0.3"}, {"Rb+", "1.3"}, {"O2(aq)", "0"}, {"NH4+", "1.5"}, {"Cs+", "1.0"}, {"Fe+++", "0"},
        {"H2(aq)", "0"}, {"CH4(aq)", "0"}, {"N2(aq)", "2.5"}, {"Ar(aq)", "0.05"}, {"pH", "6.95"},
        {"temp_C", "20.0"}, {"gas:CO2", "0.062"}, {"gas:H2S", "2.6E-3"}, {"gas:H2", "4.1E-4"},
        {"gas:CH4", "2.2E-4"}, {"gas:N2", "6.5E-4"}, {"gas:NH3", "9.0E-5"}, {"gas:O2", "0"},
        {"gas:Ar", "8.0E-6"}, {"gas:He", "1.2E-6"}, {"gas_unit", "moles"}, {"gas_h2o_kg", "1.0"},
        {"gas_weight_fraction", "0.12"}, {"gas_mode", "subtract"}, {"pluvrun", "gas"}, {"pfluid", "20.0"},
        {"sinc", "0.05"}, {"slim", "1.0"},
        {"title", "Well KV-7 total-discharge sample through a cooling coil, 15 March"},
        {"title2", "Gas bottle on the steam line: moles per kg of steam; steam is 12 % of the flow"}};

    const Table t(table_of(header, {}, {derrun, add, subtract}), example_catalogue());
    ASSERT_TRUE(t.errors().empty()) << t.errors().front().message;
    for (const RowResult& r : t.rows()) {
        const Job& j = job_of(r);
        SCOPED_TRACE(j.sample);
        const auto from_table = files_of_run(j.answers);
        const auto prepared = files_of_run(read_file(kExamples / "answers" / (j.sample + ".txt")));
        EXPECT_EQ(from_table.size(), files_wanted(j).size());
        EXPECT_TRUE(from_table == prepared);
    }
}

TEST(BatchTable, TheExampleTableRunsWhole) {
    const Table t(read_file(kExamples / "batch" / "samples.csv"), example_catalogue());
    ASSERT_TRUE(t.errors().empty());
    ASSERT_GE(t.size(), 5u);
    bool some_gas = false;
    bool some_mgl = false;
    for (const RowResult& r : t.rows()) {
        const Job& j = job_of(r);
        some_gas = some_gas || j.has_gas;
        some_mgl = some_mgl || j.unit == WaterUnit::MgPerLitre;
        expect_runs(j);
    }
    EXPECT_TRUE(some_gas);
    EXPECT_TRUE(some_mgl);
}

}  // namespace
}  // namespace halmor::test
