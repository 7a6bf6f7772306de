// Whole runs: the fuzz input is the answers of one run (an in-memory console),
// its files in a scratch directory of its own holding a fixed KESTOBAN.QVN
// (72 species from H+ on) and GAS.STO (ten gases, H2O first).
//
// Built a second time as data_files_fuzz (HALMOR_FUZZ_DATA_FILES=1), where the
// data files are bad input too: the input up to its first NUL byte is
// KESTOBAN.QVN, up to the second GAS.STO (the fixed one when there is no NUL),
// and the rest the answers (a fixed script with a water and a gas analysis when
// there is no second NUL).
//
// Properties:
//  - the exit status is 0 or 2;
//  - with 0, nothing is written to the error stream; with 2, exactly one line
//    beginning "halmor: ", of at most 300 characters with no control byte,
//    and never a fault of the program (no input may cause one): nothing
//    leaves the run (it turns any exception into a fault's diagnostic), and
//    no diagnostic is one of a fault;
//  - the data files are left as they were, and only the report and run files
//    are created;
//  - every written file holds whole records: each line ends in CR LF;
//  - a run that ends at the end of its input keeps what it wrote: each of its
//    files is the start of the same file after a run on the same answers with
//    more answers after them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "run/run.hpp"
#include "io/console.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace halmor::fuzz;

struct Species {
    std::string_view name;
    std::string_view charge;  // columns 21-22
    std::string_view weight;  // columns 40-47
};

constexpr std::array<Species, 72> kSpecies{{
    {"H+", " 1", "1.007940"},      {"H2O", " 0", "18.01528"},      {"Cl-", "-1", "35.45300"},
    {"SO4--", "-2", "96.06260"},   {"HCO3-", "-1", "61.01684"},    {"HS-", "-1", "33.07294"},
    {"SiO2(aq)", " 0", "60.08430"}, {"Na+", " 1", "22.98977"},     {"K+", " 1", "39.09830"},
    {"Ca++", " 2", "40.07800"},    {"Mg++", " 2", "24.30500"},     {"Fe++", " 2", "55.84500"},
    {"Al+++", " 3", "26.98154"},   {"F-", "-1", "18.99840"},       {"B(OH)3(aq)", " 0", "61.83302"},
    {"Li+", " 1", "6.941000"},     {"Sr++", " 2", "87.62000"},     {"Ba++", " 2", "137.3270"},
    {"Au+", " 1", "196.9666"},     {"Hg++", " 2", "200.5900"},     {"Mn++", " 2", "54.93805"},
    {"Zn++", " 2", "65.38000"},    {"Cu+", " 1", "63.54600"},      {"Sb+++", " 3", "121.7600"},
    {"As+++", " 3", "74.92160"},   {"Pb++", " 2", "207.2000"},     {"Ag+", " 1", "107.8682"},
    {"Br-", "-1", "79.90400"},     {"I-", "-1", "126.9045"},       {"Rb+", " 1", "85.46780"},
    {"O2(aq)", " 0", "31.99880"},  {"NH4+", " 1", "18.03846"},     {"Cs+", " 1", "132.9055"},
    {"Fe+++", " 3", "55.84500"},   {"H2(aq)", " 0", "2.015880"},   {"CH4(aq)", " 0", "16.04246"},
    {"N2(aq)", " 0", "28.01340"},  {"Ar(aq)", " 0", "39.94800"},   {"PO4---", "-3", "94.97136"},
    {"MoO4--", "-2", "159.9576"},  {"WO4--", "-2", "247.8376"},    {"Cd++", " 2", "112.4110"},
    {"Co++", " 2", "58.93319"},    {"Ni++", " 2", "58.69340"},     {"Ti(OH)4(aq)", " 0", "115.8964"},
    {"NO3-", "-1", "62.00490"},    {"He(aq)", " 0", "4.002602"},   {"Ne(aq)", " 0", "20.17970"},
    {"Kr(aq)", " 0", "83.79800"},  {"Xe(aq)", " 0", "131.2930"},   {"Be++", " 2", "9.012182"},
    {"CrO4--", "-2", "115.9937"},  {"HVO4--", "-2", "115.9470"},   {"Tl+", " 1", "204.3833"},
    {"Bi+++", " 3", "208.9804"},   {"Sn++", " 2", "118.7100"},     {"Ge(OH)4(aq)", " 0", "140.6594"},
    {"Ga(OH)4-", "-1", "137.7524"}, {"SeO4--", "-2", "142.9576"},  {"UO2++", " 2", "270.0277"},
    {"NO2-", "-1", "46.00550"},    {"HCOO-", "-1", "45.01744"},    {"CH3COO-", "-1", "59.04402"},
    {"La+++", " 3", "138.9055"},   {"Ce+++", " 3", "140.1160"},    {"Nd+++", " 3", "144.2420"},
    {"Eu+++", " 3", "151.9640"},   {"Y+++", " 3", "88.90585"},     {"Yb+++", " 3", "173.0540"},
    {"Sc+++", " 3", "44.95591"},   {"Th++++", " 4", "232.0381"},   {"Cr+++", " 3", "51.99610"},
}};

std::string catalogue_file() {
    std::string s =
        "KESTOBAN.QVN   component species (fuzz data)\n"
        "species              z                 gfw\n";
    for (const Species& sp : kSpecies) {
        std::string line(47, ' ');
        line.replace(0, sp.name.size(), sp.name);
        line.replace(20, 2, sp.charge);
        line.replace(39, 8, sp.weight);
        s += line + "\n";
    }
    return s;
}

// (A20,1X,F8.4,I2,1X,7(F6.3,I2)), H2O first; a blank record ends the list.
constexpr std::string_view kGasFile =
    "H2O                   18.0153 1  1.000 2\n"
    "CO2                   44.0095 3  1.000 5 1.000 1-1.000 2\n"
    "H2S                   34.0809 2  1.000 6 1.000 1\n"
    "H2                     2.0159 2  1.000 2-0.50031\n"
    "CH4                   16.0425 4  1.000 5 1.000 1 1.000 2-2.00031\n"
    "N2                    28.0134 1  1.00037\n"
    "NH3                   17.0305 2  1.00032-1.000 1\n"
    "O2                    31.9988 1  1.00031\n"
    "Ar                    39.9480 0\n"
    "He                     4.0026 0\n"
    "\n";

constexpr std::array<std::string_view, 5> kWritten{"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT",
                                                   "PLUVRUN.GAS"};

std::string read_whole(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    check(static_cast<bool>(f), "cannot read a file of the run", p.string());
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_whole(const fs::path& p, std::string_view content) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(content.data(), static_cast<std::streamsize>(content.size()));
    check(static_cast<bool>(f), "cannot write a data file", p.string());
}

// A scratch directory for one run, with the two data files; removed with
// whatever the run left when the object goes.
class Scratch {
public:
    Scratch(std::string_view catalogue, std::string_view gas) : catalogue_(catalogue), gas_(gas) {
        std::random_device rd;
        for (unsigned n = 0;; ++n) {
            dir_ = fs::temp_directory_path() / ("halmor-fuzz-" + std::to_string(rd()) + "-" + std::to_string(n));
            if (fs::create_directory(dir_)) break;
        }
        fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(fd_ >= 0, "cannot open the scratch directory", dir_.string());
        write_whole(dir_ / "KESTOBAN.QVN", catalogue_);
        write_whole(dir_ / "GAS.STO", gas_);
    }
    ~Scratch() {
        ::close(fd_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    halmor::io::Folders folders() const { return {fd_, fd_}; }

    // The files a run wrote, by name; checks the data files and the names.
    std::map<std::string, std::string> written() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name == "KESTOBAN.QVN") {
                check(read_whole(entry.path()) == catalogue_, "KESTOBAN.QVN changed by a run");
            } else if (name == "GAS.STO") {
                check(read_whole(entry.path()) == gas_, "GAS.STO changed by a run");
            } else {
                check(std::find(kWritten.begin(), kWritten.end(), name) != kWritten.end(),
                      "a run created an unexpected file", name);
                files[name] = read_whole(entry.path());
            }
        }
        return files;
    }

private:
    fs::path dir_;
    int fd_ = -1;
    std::string_view catalogue_;
    std::string_view gas_;
};

// The data files of a run.
struct Data {
    std::string_view catalogue;
    std::string_view gas;
};

struct Result {
    int status = -1;
    std::string err;
    std::map<std::string, std::string> files;
};

Result run(const Data& data, std::string_view answers) {
    const Scratch dir(data.catalogue, data.gas);
    halmor::io::ScriptConsole console(answers);
    console.keep_output = false;
    Result r;
    try {
        auto one = std::make_unique<halmor::Run>(console, dir.folders());
        r.status = halmor::run_dialogue(*one);
    } catch (const std::exception& e) {
        // What the program's entry point reports as an internal fault.
        broken("an exception other than a Failure left the run", e.what());
    }
    r.err = console.err;
    r.files = dir.written();
    return r;
}

void check_result(const Result& r) {
    check(r.status == 0 || r.status == 2, "exit status neither 0 nor 2", std::to_string(r.status));
    if (r.status == 0) {
        check(r.err.empty(), "a plain stop wrote to the error stream", r.err);
    } else {
        check(!r.err.empty() && r.err.back() == '\n' && std::count(r.err.begin(), r.err.end(), '\n') == 1,
              "a failed run did not write exactly one line", r.err);
        check(r.err.starts_with("halmor: "), "diagnostic without the program's name", r.err);
        const std::string_view line = std::string_view(r.err).substr(0, r.err.size() - 1);
        const std::string trouble = diagnostic_trouble(line);
        check(trouble.empty(), "diagnostic unfit for one line", trouble + ": " + r.err);
        check(!line.starts_with("halmor: internal fault"), "input caused a fault of the program", r.err);
    }
    for (const auto& [name, content] : r.files) {
        check(content.empty() || content.ends_with("\r\n"), "written file ends in a partial record", name);
        for (std::size_t k = content.find('\n'); k != std::string::npos; k = content.find('\n', k + 1))
            check(k > 0 && content[k - 1] == '\r', "written file has a line end without CR", name);
    }
}

// More answers for a run that stopped at the end of its input: zeros answer
// every question (no, none, quit), so the run goes on to its end or to the
// end of these answers.
std::string extended(std::string_view answers) {
    std::string s(answers);
    if (!s.empty() && s.back() != '\n') s.push_back('\n');
    for (int k = 0; k < 300; ++k) s += "0\n";
    return s;
}

#if HALMOR_FUZZ_DATA_FILES
// A water analysis in ppm over 12 species and a gas analysis in moles,
// subtracted from the water; both run files with their gas variants.
constexpr std::string_view kAnswers =
    "12\nWell KV-7\nmoles/kg\nN\n1\n1390\n24\n420\n4\n95\n2\n560\n1\n860\n128\n9.5\n0.02\n0.04\n\n"
    "N\n6.95 20.0\nY\n2\n0.062\n2.4E-3\n4.1E-4\n2.2E-4\n6.5E-4\n9.0E-5\n0\n8.0E-6\n1.2E-6\nN\n"
    "1.0 0.12\nN\n2\n1\nY\nY\nY\n2\nY\nY\n20.0 0.05 1.0\nN\n";
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view answers = as_text(bytes, size);
    const std::string catalogue = catalogue_file();
    Data data{catalogue, kGasFile};
#if HALMOR_FUZZ_DATA_FILES
    {
        const std::string_view text = answers;
        const std::size_t a = text.find('\0');
        const std::size_t b = a == std::string_view::npos ? a : text.find('\0', a + 1);
        data.catalogue = text.substr(0, a);
        if (a != std::string_view::npos) data.gas = text.substr(a + 1, b - (a + 1));
        answers = b == std::string_view::npos ? kAnswers : text.substr(b + 1);
    }
#endif
    const Result first = run(data, answers);
    check_result(first);
    if (first.status == 2 && first.err.starts_with("halmor: end of input after answer line")) {
        const Result longer = run(data, extended(answers));
        check_result(longer);
        for (const auto& [name, content] : first.files) {
            auto it = longer.files.find(name);
            check(it != longer.files.end(), "a file of a run ended by its input is missing after more answers", name);
            check(it->second.starts_with(content), "a run ended by its input lost records that a longer run keeps",
                  name);
        }
    }
    return 0;
}
