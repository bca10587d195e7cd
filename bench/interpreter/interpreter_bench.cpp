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
// - ArcLines: two hundred thousand G2/G3 lines in centre and radius form (with a
//   helical Z), read and executed: centres, radius checks and ARC_FEED.
// - WholeProgram: half a million lines as a CAM program writes them: header,
//   comments, spindle and feeds, contours of lines and arcs, parameters, work
//   offsets, inverse-time moves, and a subroutine called with repeats every
//   thousand lines; run to its M2.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/program_text.h"
#include "interpreter/rs274ngc.h"
#include "platform/numbers.h"

namespace {

std::atomic<long long> allocations{0};

} // namespace

// Counting replacements of the global allocation functions; GCC cannot see
// that the matching delete below frees what this new took from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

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
    p.push_back("G21 G90 G17 F900 G0 X0 Y0");
    for (int i = 0; p.size() < static_cast<size_t>(lines) + 1; ++i) {
        const std::string z = formatFixed(-0.001 * (i % 1000), 3);
        if (i % 2 == 0)
            p.push_back("G2 X10 Y0 Z" + z + " I5 J0");
        else
            p.push_back("G3 X0 Y0 Z" + z + " R5.000");
    }
    p.push_back("M2");
    return p;
}

std::vector<std::string> wholeProgram(int lines) {
    std::vector<std::string> p;
    p.reserve(static_cast<size_t>(lines) + 16);
    p.push_back("%");
    p.push_back("(generated contour program)");
    p.push_back("G17 G21 G90 G94 G64");
    p.push_back("G10 L2 P2 X100 Y50 Z0");
    p.push_back("G55 S12000 M3 M8");
    p.push_back("#1=0.5 #2=2");
    p.push_back("G0 X0 Y0 Z5 F1500");
    // Blocks of ten lines around one point (x, y): a plunge, three lines, an arc
    // out and back, an inverse-time move, a retract, a rapid or a subroutine call.
    for (int i = 0; p.size() < static_cast<size_t>(lines) + 7; ++i) {
        const double x = (i / 10 % 400) * 0.25;
        const std::string X = formatFixed(x, 3);
        const std::string Y = formatFixed(x * 0.5, 3);
        const std::string n = "N" + std::to_string(i % 99999) + " ";
        switch (i % 10) {
        case 0:
            p.push_back(n + "G1 Z[0-#1*" + formatFixed((i % 7) * 0.1, 1) + "] (plunge)");
            break;
        case 1:
            p.push_back(n + "G1 X" + X + " Y0");
            break;
        case 2:
            p.push_back(n + "G1 X0 Y" + Y);
            break;
        case 3:
            p.push_back(n + "G1 X" + X + " Y" + Y);
            break;
        case 4:
            p.push_back(n + "G2 X" + formatFixed(x + 4, 3) + " Y" + Y + " I2 J0");
            break;
        case 5:
            p.push_back(n + "G3 X" + X + " Y" + Y + " R[#2]");
            break;
        case 6:
            p.push_back(n + "G93 G1 X" + formatFixed(x + 1, 3) + " F20");
            break;
        case 7:
            p.push_back(n + "G94 F1500 G0 Z5");
            break;
        case 8:
            p.push_back(i % 1000 == 998 ? n + "M98 P100 L5" : n + "G0 X" + X);
            break;
        default:
            p.push_back(n + "G1 Z-0.5");
            break;
        }
    }
    p.push_back("M9 M5");
    p.push_back("M2");
    p.push_back("O100");
    p.push_back("G91 G1 X1 Y0");
    p.push_back("G3 X-1 Y0 R0.5");
    p.push_back("G90");
    p.push_back("M99");
    p.push_back("%");
    return p;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Whole program: read and execute every line until the program ends.
void runProgram(benchmark::State& state, const ProgramText& program) {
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
            interp.rs274ngc_execute("");
        }
        const long long before = allocations.load(std::memory_order_relaxed);
        int32_t result = RS274NGC_OK;
        for (;;) {
            result = interp.rs274ngc_read("");
            if (result != RS274NGC_OK)
                break;
            ++lines;
            result = interp.rs274ngc_execute("");
            if (result != RS274NGC_OK)
                break;
        }
        allocs += allocations.load(std::memory_order_relaxed) - before;
        if (result != RS274NGC_EXIT)
            state.SkipWithError(("program stopped with " + std::to_string(result)).c_str());
        interp.rs274ngc_close();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.counters["allocs/line"] =
        lines ? static_cast<double>(allocs) / static_cast<double>(lines) : 0;
    state.counters["peak_rss_MB"] = peakRssMb();
}

void StraightMoves(benchmark::State& state) {
    static const ProgramText program(straightProgram(1'000'000, false));
    runProgram(state, program);
}

void StraightMovesWithExpressions(benchmark::State& state) {
    static const ProgramText program(straightProgram(1'000'000, true));
    runProgram(state, program);
}

void ArcLines(benchmark::State& state) {
    static const ProgramText program(arcProgram(200'000));
    runProgram(state, program);
}

BENCHMARK(StraightMoves)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StraightMovesWithExpressions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ArcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void WholeProgram(benchmark::State& state) {
    static const ProgramText program(wholeProgram(500'000));
    runProgram(state, program);
}
BENCHMARK(WholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
