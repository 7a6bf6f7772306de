// The line layer against the C library, side by side in one run:
//
//  - a species row of the run files, (I5,1X,A12,2E19.12,2G19.12) with five
//    items, written by the record writer alone through the layout parsed
//    when compiled, and as a whole write statement through the unit table to
//    a file; beside them std::snprintf of the same numbers with the same
//    digits, alone and followed by the write of the line to a file;
//  - a free-form answer of three numbers read by the free-form reader, beside
//    std::sscanf and std::strtod of the same line.
//
// After the usual table the program prints how many times the snprintf each
// row costs; a row must cost no more than 3 times. Files go to /dev/null so
// that the disk is not measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.hpp"
#include "io/layout.hpp"
#include "io/line_io.hpp"
#include "io/record.hpp"
#include "io/units.hpp"
#include "model/slots.hpp"

namespace {

using namespace halmor;

constexpr io::Layout kRowLayout{"(I5,1X,A12,2E19.12,2G19.12)"};

// The values of one species row: slot, name, total moles, trial molality
// (a widened single-precision default) and the activity coefficient.
struct Row {
    int k = 3;
    Text<20> name{"Cl-"};
    double total = 0.0282;
    double trial = static_cast<double>(1.0e-7f);
    double gamma = 1.0;
};

// The lines of a write, the last one kept (its buffer reused).
class LastLine final : public io::LineSink {
public:
    void line(std::string_view text) override { last.assign(text); }
    std::string last;
};

// The row through the record writer: the layout parsed when compiled, the
// items handed over one at a time.
void BM_Row_RecordWriter(benchmark::State& state) {
    const Row r;
    std::string buffer;
    LastLine sink;
    for (auto _ : state) {
        io::RecordWriter w(kRowLayout, buffer, sink);
        w.put(static_cast<long long>(r.k));
        w.put(r.name.view());
        w.put(r.total);
        w.put(r.trial);
        w.put(r.gamma);
        w.finish();
        benchmark::DoNotOptimize(sink.last.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Row_RecordWriter);

// The row as the run-file writers write it: one write statement through the
// unit table (the items checked against the layout when compiled, record
// writer, CR LF, a block of records to the system when full) to a file.
void BM_Row_WriteStatement(benchmark::State& state) {
    Row r;
    const int dev = ::open("/dev", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dev < 0) {
        state.SkipWithError("cannot open /dev");
        return;
    }
    {
        io::ScriptConsole console("");
        io::Io unit_table(console, io::Folders{dev, dev});
        constexpr int iuder = 10;
        unit_table.open_unknown(iuder, "null", io::Place::here());
        for (auto _ : state) {
            halmor::write(unit_table, iuder, "(I5,1X,A12,2E19.12,2G19.12)", r.k, r.name, r.total, r.trial, r.gamma);
            benchmark::DoNotOptimize(r);
        }
        unit_table.end_of_run();
    }
    ::close(dev);
}
BENCHMARK(BM_Row_WriteStatement);

// The same digits by std::snprintf: 12 significant digits in exponent form
// (one before the point, 11 after), and 1.0 with 11 decimals and 4 blanks.
constexpr const char* kRowFormat = "%5d %-12.12s%19.11E%19.11E%15.11f    ";

void BM_Row_Snprintf(benchmark::State& state) {
    Row r;
    const std::string name(r.name.view());
    char buf[128];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, kRowFormat, r.k, name.c_str(), r.total, r.trial, r.gamma);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Row_Snprintf);

void BM_Row_SnprintfToFile(benchmark::State& state) {
    Row r;
    const std::string name(r.name.view());
    std::FILE* f = std::fopen("/dev/null", "wb");
    if (!f) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    char buf[128];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, kRowFormat, r.k, name.c_str(), r.total, r.trial, r.gamma);
        std::fwrite(buf, 1, static_cast<std::size_t>(n), f);
        std::fwrite("\r\n", 1, 2, f);
        benchmark::DoNotOptimize(r);
    }
    std::fclose(f);
}
BENCHMARK(BM_Row_SnprintfToFile);

// A free-form answer of three numbers: pH, temperature and a step.
constexpr std::string_view kAnswer = "  7.25 250.0  1.0E-3";

void BM_Read_FreeForm(benchmark::State& state) {
    double a = 0, b = 0, c = 0;
    for (auto _ : state) {
        io::OneLine src(kAnswer);
        io::FreeFormReader r(src);
        r.get(a);
        r.get(b);
        r.get(c);
        if (r.finish() != io::ReadStatus::Done) {
            state.SkipWithError("the answer does not read");
            break;
        }
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Read_FreeForm);

void BM_Read_Sscanf(benchmark::State& state) {
    const std::string line(kAnswer);
    double a = 0, b = 0, c = 0;
    for (auto _ : state) {
        int n = std::sscanf(line.c_str(), "%lf %lf %lf", &a, &b, &c);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Read_Sscanf);

void BM_Read_Strtod(benchmark::State& state) {
    const std::string line(kAnswer);
    double v[3] = {};
    for (auto _ : state) {
        const char* p = line.c_str();
        char* end = nullptr;
        for (double& x : v) {
            x = std::strtod(p, &end);
            p = end;
        }
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Read_Strtod);

// Keeps the CPU time per iteration of each benchmark for the ratios: the
// median when the run is repeated, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_[name] = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Iteration)
                single_[name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time per iteration, or 0 when the benchmark did not run.
    double ns(const std::string& name) const {
        if (auto it = median_.find(name); it != median_.end()) return it->second;
        if (auto it = single_.find(name); it != single_.end()) return it->second;
        return 0.0;
    }

private:
    std::map<std::string, double> median_;
    std::map<std::string, double> single_;
};

void ratio(const RatioReporter& rep, const char* what, const char* ours, const char* theirs, double limit) {
    double a = rep.ns(ours), b = rep.ns(theirs);
    if (a <= 0 || b <= 0) return;
    std::printf("%-44s %6.2f x %s", what, a / b, theirs);
    if (limit > 0) std::printf("  (limit %.0f x: %s)", limit, a / b <= limit ? "met" : "NOT MET");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    std::printf("\n");
    ratio(rep, "row, record writer", "BM_Row_RecordWriter", "BM_Row_Snprintf", 3);
    ratio(rep, "row, write statement to a file", "BM_Row_WriteStatement", "BM_Row_SnprintfToFile", 3);
    ratio(rep, "row, write statement to a file", "BM_Row_WriteStatement", "BM_Row_Snprintf", 0);
    ratio(rep, "free-form read of three numbers", "BM_Read_FreeForm", "BM_Read_Sscanf", 0);
    ratio(rep, "free-form read of three numbers", "BM_Read_FreeForm", "BM_Read_Strtod", 0);
    return 0;
}
