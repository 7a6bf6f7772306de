// The geothermal figures of whole runs: computed from the water as analysed
// in mg/kg of solution, whatever form or unit the analysis was typed in, a
// missing species told, and the diagrams of a batch placing each sample
// where its summary's coordinates put it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "batch/runner.hpp"
#include "interpret/diagrams.hpp"
#include "run/run.hpp"
#include "summary/run_summary.hpp"
#include "io/console.hpp"
#include "support/harness.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

// A ppm or mg/l run over the sample data: slots 3 to 11 (Cl- ... Mg++), the
// silica of slot 7 typed in the given form.
struct Water {
    const char* unit = "1";  // 1 ppm, 5 mg/l
    const char* density = nullptr;
    int nspec = 11;
    std::string silica = "300";
    const char* silica_form = "1";  // 1 SiO2, 2 Si
    const char* mg = "0.05";
};

std::unique_ptr<Run> run_water(const Water& w, Scratch& dir, io::ScriptConsole& console) {
    dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
    dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    std::string a = std::to_string(w.nspec) + "\nGeothermal test\n\nN\n" + w.unit + "\n";
    if (w.density) a += std::string("1\n") + w.density + "\n";
    // Cl- 1500, SO4-- 40, HCO3- 0, HS- 0, silica, Na+ 1000, K+ 160, Ca++ 20, Mg++ 0.05
    a += "1500\n40\n0\n0\n" + w.silica + "\n" + w.silica_form + "\n1000\n";
    if (w.nspec >= 9) a += "160\n";
    if (w.nspec >= 10) a += "20\n";
    if (w.nspec >= 11) a += std::string(w.mg) + "\n";
    a += "\nN\n7.0 25.0\nN\n0\n";
    console.add_answers(a);
    auto run = std::make_unique<Run>(console, dir.folders());
    EXPECT_EQ(run_dialogue(*run), 0) << console.err;
    EXPECT_EQ(console.unread(), "");
    return run;
}

double quartz(const Run& run) { return *geothermometers(solutes_of(*run.result.water)).front().t_celsius; }

TEST(GeothermalRun, SilicaAsSiOrSiO2AndMgPerLitreGiveTheSameFigure) {
    // 300 mg/kg of SiO2: t = 1309 / (5.19 - log10 300) - 273.15 = 1309 / 2.712879 - 273.15 = 209.36 C.
    Scratch d1, d2, d3;
    io::ScriptConsole c1(""), c2(""), c3("");
    const auto as_sio2 = run_water({}, d1, c1);
    // The same silica typed as Si: 300 x 28.0855 / 60.0843 mg/kg of Si, with the
    // form weights as the program holds them (single precision widened).
    Water si;
    char typed[40];
    std::snprintf(typed, sizeof typed, "%.17g", 300.0 * 28.085500717163086 / 60.08430099487305);
    si.silica = typed;
    si.silica_form = "2";
    const auto as_si = run_water(si, d2, c2);
    // In mg/l at a density of 1.02: 306 mg/l is 300 mg per kg of solution.
    Water mgl;
    mgl.unit = "5";
    mgl.density = "1.02";
    mgl.silica = "306";
    const auto in_mgl = run_water(mgl, d3, c3);
    EXPECT_NEAR(quartz(*as_sio2), 209.36, 0.005);
    EXPECT_NEAR(quartz(*as_si), quartz(*as_sio2), 1e-9);
    EXPECT_NEAR(quartz(*in_mgl), quartz(*as_sio2), 1e-9);
    // The sodium of the mg/l water: 1000 mg/l / 1.02 = 980.39 mg/kg.
    EXPECT_NEAR(*solutes_of(*in_mgl->result.water).na, 1000.0 / 1.02, 1e-9);
}

// The concentrations of the summary's details restate the amounts typed:
// in ppm they are the typed figures, in mg/l at 1.02 kg/l the figures
// divided by 1.02, each to 12 significant digits (306 / 1.02 = 300 and
// 1000 / 1.02 = 980.392156862745... by hand).
TEST(GeothermalRun, TheConcentrationsShowTheAmountsTyped) {
    const struct {
        Water water;
        std::vector<std::pair<const char*, double>> want;
    } cases[] = {
        {Water{.mg = "12"},
         {{"Na+", 1000}, {"K+", 160}, {"Ca++", 20}, {"Mg++", 12}, {"Cl-", 1500}, {"SO4--", 40}, {"SiO2", 300}}},
        {Water{.unit = "5", .density = "1.02", .silica = "306", .mg = "12"},
         {{"Na+", 980.392156863}, {"SiO2", 300}, {"Mg++", 11.7647058824}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.water.unit);
        Scratch dir;
        io::ScriptConsole console("");
        const auto run = run_water(c.water, dir, console);
        const SampleRecord r = record_of(run->result, RunInfo{});
        const nlohmann::ordered_json& mg = (*r.details)["concentrations (mg/kg of solution)"];
        for (const auto& [name, value] : c.want) EXPECT_EQ(mg[name].get<double>(), value) << name;
    }
}

TEST(GeothermalRun, AMissingSpeciesLeavesItsFiguresBlankWithTheReason) {
    Scratch dir;
    io::ScriptConsole console("");
    Water w;
    w.nspec = 10;  // slots up to Ca++: no Mg++ in the catalogue of this run
    const auto run = run_water(w, dir, console);
    RunInfo info;
    info.sample = "no-mg";
    const SampleRecord r = record_of(run->result, info);
    const nlohmann::ordered_json& why = (*r.details)["why blank"];
    EXPECT_EQ(why["k_mg_giggenbach_1988"], "Mg missing");
    EXPECT_FALSE(why.contains("na_k_giggenbach_1988"));
    bool blank = false;
    for (const auto& [name, value] : r.columns)
        if (name == "k_mg_giggenbach_1988 (degC)") blank = std::holds_alternative<std::monostate>(value);
    EXPECT_TRUE(blank);
}

// The batch's diagrams: standalone SVG, one point per sample where the
// summary's ternary coordinates put it.
TEST(GeothermalRun, BatchDiagramsPlaceEachSampleAtItsSummaryCoordinates) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
    dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    dir.put("samples.csv", read_file(kExamples / "batch" / "samples.csv"));
    io::ScriptConsole console("");
    BatchOptions o;
    o.dir = dir.fd();
    o.table = "samples.csv";
    o.plot = true;
    ASSERT_EQ(run_batch(o, console), 0) << console.err;
    const auto summary = nlohmann::json::parse(read_file(dir.path() / "batch" / "summary.json"));
    const std::string nkm = read_file(dir.path() / "batch" / "na-k-mg.svg");
    const std::string csh = read_file(dir.path() / "batch" / "cl-so4-hco3.svg");
    int points = 0;
    for (const auto& s : summary["samples"]) {
        const auto where = [&](const std::string& svg, const char* a, const char* b, const char* c) {
            const Xy p = ternary_xy({s[a].get<double>(), s[b].get<double>(), s[c].get<double>()});
            char at[80];
            std::snprintf(at, sizeof at, "cx=\"%.2f\" cy=\"%.2f\"", p.x, p.y);
            EXPECT_NE(svg.find(at), std::string::npos) << s["sample"] << " " << at;
        };
        where(nkm, "Na/1000 (%)", "K/100 (%)", "sqrt(Mg) (%)");
        where(csh, "Cl (%)", "SO4 (%)", "HCO3 (%)");
        EXPECT_NE(nkm.find(">" + s["sample"].get<std::string>() + "<"), std::string::npos);
        ++points;
    }
    EXPECT_EQ(points, 6);
    for (const char* svg : {"na-k-mg.svg", "cl-so4-hco3.svg"}) {
        if (std::system("command -v xmllint > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xmllint is not installed: the SVG is not checked as XML";
        }
        const std::string cmd = "xmllint --noout '" + (dir.path() / "batch" / svg).string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << svg;
    }
}

}  // namespace
}  // namespace halmor::test

namespace halmor::test {
namespace {

// A batch of the given table over the sample data files; its summary.json.
nlohmann::json batch_summary(const std::string& table, Scratch& dir, bool plot = false) {
    dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
    dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    dir.put("t.csv", table);
    io::ScriptConsole console("");
    BatchOptions o;
    o.dir = dir.fd();
    o.table = "t.csv";
    o.plot = plot;
    EXPECT_EQ(run_batch(o, console), 0) << console.err;
    return nlohmann::json::parse(read_file(dir.path() / "batch" / "summary.json"));
}

// An acid sulfate water, pH 2: 230 mg/kg Na and 960.626 mg/kg SO4. Water per kg of
// solution w = 1 - 1190.626e-6 = 0.998809374; mNa = 230 / 22.98977 / 1000 / w =
// 0.01001631 and 2 mSO4 = 2 x 960.626 / 96.0626 / 1000 / w = 0.02002384 mol/kgw.
// Without H+: 100 x (10.01631 - 20.02384) / 30.04015 = -33.3137 %, which a 5 % rule
// flags; with H+ = 10^-2 and OH- = 10^-12 mol/kgw: 100 x (20.01631 - 20.02384) / 40.04015
// = -0.0188 %, within the 5 % of an anion sum above 10 meq/kgw.
TEST(GeothermalRun, ChargeBalanceOfAnAcidWaterCountsItsHydrogenIon) {
    Scratch dir;
    const nlohmann::json s = batch_summary(
        "sample,unit,SO4--,Na+,pH,temp_C\nacid,ppm,960.626,230,2.0,90\n", dir)["samples"][0];
    EXPECT_NEAR(s["charge balance error (%)"].get<double>(), -33.3137, 1e-3);
    EXPECT_NEAR(s["charge balance error with H+ and OH- (%)"].get<double>(), -0.0188, 1e-3);
    EXPECT_EQ(s["charge balance flag"], "");
}

// Blank cells are not analysed: a water without Mg has no K/Mg figure, no
// maturity index and no point on the Na-K-Mg diagram, and says why; a 0 is
// analysed and absent.
TEST(GeothermalRun, ABlankIsNotAnalysedAndNamedUnderTheDiagram) {
    Scratch dir;
    const nlohmann::json summary = batch_summary(
        "sample,unit,Cl-,SO4--,HCO3-,carbonate_as,Na+,K+,Mg++,pH,temp_C\n"
        "blank-mg,ppm,1000,30,,,800,120,,7,20\n"
        "zero-mg,ppm,1000,30,0,,800,120,0,7,20\n",
        dir, true);
    const nlohmann::json& blank = summary["samples"][0];
    EXPECT_TRUE(blank["k_mg_giggenbach_1988 (degC)"].is_null());
    EXPECT_EQ(blank["details"]["why blank"]["k_mg_giggenbach_1988"], "Mg not analysed");
    EXPECT_EQ(blank["details"]["why blank"]["maturity index"], "Mg not analysed");
    EXPECT_TRUE(blank["sqrt(Mg) (%)"].is_null());
    EXPECT_EQ(blank["details"]["why blank"]["Cl-SO4-HCO3 coordinates"], "HCO3 not analysed");
    const nlohmann::json& zero = summary["samples"][1];
    EXPECT_EQ(zero["sqrt(Mg) (%)"].get<double>(), 0.0);
    EXPECT_EQ(zero["HCO3 (%)"].get<double>(), 0.0);
    const std::string nkm = read_file(dir.path() / "batch" / "na-k-mg.svg");
    EXPECT_NE(nkm.find("blank-mg (Mg not analysed)"), std::string::npos);
    EXPECT_EQ(nkm.find("zero-mg ("), std::string::npos);
    const std::string csh = read_file(dir.path() / "batch" / "cl-so4-hco3.svg");
    EXPECT_NE(csh.find("blank-mg (HCO3 not analysed)"), std::string::npos);
}

// The well separated at 6.5 bar abs with 620 mg/kg of SiO2: iapws and the plain
// iteration (/usr/bin/python3) give 251.85297 C and y = 0.19778818; the
// non-volatile solutes are the separated water's times 1 - y; the carbonate
// leaves with the steam; the cation ratios are not repeated.
TEST(GeothermalRun, ReservoirFiguresOfASeparatedWater) {
    Scratch dir;
    const nlohmann::json summary = batch_summary(
        "sample,unit,Cl-,SO4--,HCO3-,carbonate_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++,pH,temp_C,"
        "separation_pressure (bar abs),discharge_enthalpy\n"
        "WK-24,ppm,2150,28,22,HCO3,620,SiO2,1280,205,17,0.04,8.4,20,6.5,\n"
        "WK-24-h,ppm,2150,28,22,HCO3,620,SiO2,1280,205,17,0.04,8.4,20,6.5,1200\n",
        dir);
    const nlohmann::json& s = summary["samples"][0];
    EXPECT_NEAR(s["reservoir quartz (degC)"].get<double>(), 251.85297, 0.01);
    const double y = s["steam fraction"].get<double>();
    EXPECT_NEAR(y, 0.19778818, 3e-5);
    EXPECT_NEAR(s["separation temperature (degC)"].get<double>(), 161.98634, 1e-5);
    // Concentrations a user reads are given to 12 significant digits.
    EXPECT_NEAR(s["Cl- (mg/kg, reservoir)"].get<double>(), 2150.0 * (1.0 - y), 2150.0 * 1e-11);
    EXPECT_NEAR(s["SiO2(aq) (mg/kg, reservoir)"].get<double>(), 620.0 * (1.0 - y), 620.0 * 1e-11);
    EXPECT_FALSE(s.contains("HCO3- (mg/kg, reservoir)"));
    EXPECT_FALSE(s.contains("reservoir na_k_giggenbach_1988 (degC)"));
    // Chalcedony of the reservoir water: 1032 / (4.69 - log10(620 (1 - y))) - 273.15.
    EXPECT_NEAR(s["reservoir chalcedony (degC)"].get<double>(),
                1032.0 / (4.69 - std::log10(620.0 * (1.0 - y))) - 273.15, 1e-9);
    EXPECT_EQ(s["reservoir flag"], "");
    EXPECT_FALSE(s["details"]["reservoir"]["iterations"].empty());
    EXPECT_NE(summary["reservoir"]["cation ratios"].get<std::string>().find("do not change"), std::string::npos);
    // With 1200 kJ/kg: y 0.24852535, 245.94550 C, above h_l there (1066.05 kJ/kg): excess enthalpy.
    const nlohmann::json& h = summary["samples"][1];
    EXPECT_NEAR(h["steam fraction"].get<double>(), 0.24852535, 1e-8);
    EXPECT_NEAR(h["reservoir quartz (degC)"].get<double>(), 245.94550, 1e-5);
    EXPECT_EQ(h["reservoir flag"], "excess enthalpy");
}

// After a subtraction the recombined molalities that came out negative are named.
TEST(GeothermalRun, NegativeAfterSubtractionIsFlagged) {
    Scratch dir;
    const nlohmann::json summary = batch_summary(
        "sample,unit,Cl-,HCO3-,carbonate_as,Na+,pH,temp_C,gas:CO2,gas_unit,gas_weight_fraction,gas_h2o_kg,"
        "gas_mode\n"
        "sub,ppm,1000,10,HCO3,700,7,20,2,moles,0.2,1,subtract\n"
        "add,ppm,1000,10,HCO3,700,7,20,2,moles,0.2,1,add\n",
        dir);
    const nlohmann::json& sub = summary["samples"][0];
    std::string negative;
    for (const auto& [name, value] : sub.items())
        if (name.ends_with(" (mol/kgw, recombined)") && value.get<double>() < 0.0)
            negative += (negative.empty() ? "" : ", ") + name.substr(0, name.find(" (mol/kgw"));
    ASSERT_NE(negative.find("HCO3-"), std::string::npos);  // 2 mol of CO2 against 10 mg/kg of HCO3
    EXPECT_EQ(sub["recombined flag"], "negative after subtraction: " + negative);
    EXPECT_EQ(summary["samples"][1]["recombined flag"], "");
}

}  // namespace
}  // namespace halmor::test
