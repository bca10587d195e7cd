// Interpreter throughput over whole generated programs, the way every preview
// runs it: rs274ngc_read and rs274ngc_execute per line, canonical calls into a
// sink that does nothing.
//
// Run: build/bin/interpreter_bench [--benchmark_filter=Straight]
// Reports lines per second ("lines/s"), heap allocations per line on the
// measured loop ("allocs/line", expected 0 for straight moves) and the peak
// resident size of the process ("peak_rss_MB").
//
// - StraightMoves: a million G1/G0 lines with coordinates and feeds.
// - StraightMovesWithExpressions: the same count, values from parameters and
//   bracketed arithmetic.
// - ArcLines: two hundred thousand G2/G3 lines in centre and radius form, read
//   and checked (arc conversion is not part of this build).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/rs274ngc.h"
#include "platform/numbers.h"

namespace {

std::atomic<long long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace sparvel;
using namespace sparvel::interp;

std::vector<std::string> straightProgram(int lines, bool expressions) {
    std::vector<std::string> p;
    p.reserve(static_cast<size_t>(lines) + 4);
    p.push_back("G21 G90 G17");
    p.push_back(expressions ? "#1=0.5 #2=3 F1200" : "F1200");
    for (int i = 0; p.size() < static_cast<size_t>(lines) + 2; ++i) {
        const double x = (i % 1000) * 0.125;
        const double y = (i % 777) * 0.25;
        std::string line = "N" + std::to_string(i % 99999) + (i % 50 == 0 ? " G0" : " G1");
        if (expressions)
            line += " X[" + formatFixed(x, 3) + "+#1] Y[#2*" + formatFixed(y, 3) + "] Z[0-#1]";
        else
            line += " X" + formatFixed(x, 3) + " Y" + formatFixed(y, 3) + " Z-1.5";
        if (i % 100 == 0)
            line += " F" + std::to_string(800 + i % 400);
        p.push_back(std::move(line));
    }
    p.push_back("M2");
    return p;
}

std::vector<std::string> arcProgram(int lines) {
    std::vector<std::string> p;
    p.reserve(static_cast<size_t>(lines) + 3);
    p.push_back("G21 G90 G17 F900");
    for (int i = 0; p.size() < static_cast<size_t>(lines) + 1; ++i) {
        const double x = (i % 500) * 0.5;
        if (i % 2 == 0)
            p.push_back("G2 X" + formatFixed(x + 10, 3) + " Y0 I5 J0");
        else
            p.push_back("G3 X" + formatFixed(x, 3) + " Y0 R-5.000");
    }
    p.push_back("M2");
    return p;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Whole program: read and execute every line. Arc lines are only read.
void runProgram(benchmark::State& state, const std::vector<std::string>& program, bool execute) {
    Canon canon;
    canon.setProgramFolder("/nonexistent-sparvel-bench/");
    canon.setInterpreterMode(TInterpreterMode::imGraphic);
    Rs274ngc interp(canon);
    long long lines = 0;
    long long allocs = 0;
    for (auto _ : state) {
        if (interp.rs274ngc_init() != RS274NGC_OK)
            state.SkipWithError("init failed");
        if (interp.rs274ngc_open_stream(program) != RS274NGC_OK)
            state.SkipWithError("open failed");
        // The first lines grow the reusable line buffers once.
        for (int warm = 0; warm < 4; ++warm) {
            interp.rs274ngc_read("");
            if (execute)
                interp.rs274ngc_execute("");
        }
        const long long before = allocations.load(std::memory_order_relaxed);
        for (;;) {
            const int32_t read = interp.rs274ngc_read("");
            if (read != RS274NGC_OK)
                break;
            ++lines;
            if (!execute)
                continue;
            if (interp.rs274ngc_execute("") != RS274NGC_OK)
                break;
        }
        allocs += allocations.load(std::memory_order_relaxed) - before;
        interp.rs274ngc_close();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.counters["allocs/line"] =
        lines ? static_cast<double>(allocs) / static_cast<double>(lines) : 0;
    state.counters["peak_rss_MB"] = peakRssMb();
}

void StraightMoves(benchmark::State& state) {
    static const auto program = straightProgram(1'000'000, false);
    runProgram(state, program, true);
}

void StraightMovesWithExpressions(benchmark::State& state) {
    static const auto program = straightProgram(1'000'000, true);
    runProgram(state, program, true);
}

void ArcLines(benchmark::State& state) {
    static const auto program = arcProgram(200'000);
    runProgram(state, program, false);
}

BENCHMARK(StraightMoves)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StraightMovesWithExpressions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ArcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
