// Size and build time of the previewed toolpath.
//
// Run: build/bin/toolpath_model_bench [--benchmark_filter=Preview]
//
// - StraightMoveBytes: a million straight feed moves straight into the model
//   (imGraphic, generator included). "bytes/move" is everything the toolpath
//   holds (records, side tables, line-set nodes, contour points) over the
//   moves; "objects" checks that every move was kept.
// - ArcBytes: two hundred thousand half circles of radius 5 ("bytes/arc",
//   "nodes/arc": each arc draws round(sqrt(10) x 12 / 2) = 19 segments).
// - ArcDrawingOnly: the same arcs drawn into a line set alone: the model's share
//   of ArcBytes' time (the rest is the generator cutting each arc into moves).
// - MillionLinePreview: a full preview of a million-line program of straight
//   moves: interpretation, command generation and toolpath, as compiling a
//   program runs it. "lines/s" and the wall time per preview.
// - MillionLineInterpretOnly: the same program into a sink that drops every
//   call, for the share of the interpreter in the preview's time.

#include <benchmark/benchmark.h>

#include "bench/support/bench_config.h"
#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/program_text.h"
#include "interpreter/rs274ngc.h"
#include "platform/numbers.h"
#include "toolpath/model/preview_session.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sparvel;

using bench::benchConfig;

void StraightMoveBytes(benchmark::State& state) {
    const int moves = 1'000'000;
    for (auto _ : state) {
        interp::Canon canon;
        canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
        PreviewSession session(canon, benchConfig());
        session.begin();
        TGCodeLines& m = session.model();
        m.SetFeedRate(1200, 1);
        for (int i = 0; i < moves; ++i)
            m.AddStraightFeed((i % 1000) * 0.125, (i % 777) * 0.25, -1.5, 0, 0, 0, i + 2);
        session.end();
        state.counters["objects"] = m.BlockCount();
        state.counters["bytes/move"] = static_cast<double>(m.memoryBytes()) / moves;
        state.counters["moves/s"] = benchmark::Counter(moves, benchmark::Counter::kIsRate);
    }
}

void ArcBytes(benchmark::State& state) {
    const int arcs = 200'000;
    for (auto _ : state) {
        interp::Canon canon;
        canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
        PreviewSession session(canon, benchConfig());
        session.begin();
        TGCodeLines& m = session.model();
        m.SetFeedRate(900, 1);
        m.AddStraightTraverse(0, 0, 0, 0, 0, 0, 1, 0);
        for (int i = 0; i < arcs; ++i) {
            const double x = (i % 500) * 10.0;
            m.AddArc(x + 10, 0, x + 5, 0, i % 2 ? 1 : -1, 0, 0, 0, 0, 1, i + 2);
        }
        session.end();
        const auto& tool = *m.GetTool(0);
        state.counters["objects"] = m.BlockCount();
        state.counters["bytes/arc"] = static_cast<double>(m.memoryBytes()) / arcs;
        state.counters["nodes/arc"] = static_cast<double>(tool.ArcFeed().nodeCount()) / arcs;
    }
}

// The arcs' own drawing, without the command generator's segmentation.
void ArcDrawingOnly(benchmark::State& state) {
    const int arcs = 200'000;
    DrawSettings draw;
    for (auto _ : state) {
        LineSet lines(0, kSolidPattern);
        TNCPosition current;
        for (int i = 0; i < arcs; ++i) {
            const double x = (i % 500) * 10.0;
            current.x = x;
            TNCArc::Create(current, x + 10, 0, x + 5, 0, 0, 0, 0, 0, &lines, 1,
                           i % 2 ? TArcOrientation::aoCCW : TArcOrientation::aoCW, {}, draw);
        }
        benchmark::DoNotOptimize(lines.nodeCount());
    }
    state.counters["arcs/s"] =
        benchmark::Counter(arcs, benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<std::string> straightProgram(int lines) {
    std::vector<std::string> p;
    p.reserve(static_cast<size_t>(lines) + 3);
    p.push_back("G21 G90 G17");
    p.push_back("F1200");
    for (int i = 0; p.size() < static_cast<size_t>(lines) + 2; ++i) {
        const double x = (i % 1000) * 0.125;
        const double y = (i % 777) * 0.25;
        std::string line = i % 50 == 0 ? "G0" : "G1";
        line += " X" + formatFixed(x, 3) + " Y" + formatFixed(y, 3) + " Z-1.5";
        if (i % 100 == 0)
            line += " F" + std::to_string(800 + i % 400);
        p.push_back(std::move(line));
    }
    p.push_back("M2");
    return p;
}

void interpret(interp::Rs274ngc& interp, const interp::ProgramText& program,
               benchmark::State& state) {
    if (interp.rs274ngc_open_stream(program) != interp::RS274NGC_OK)
        state.SkipWithError("open failed");
    for (;;) {
        if (interp.rs274ngc_read("") != interp::RS274NGC_OK)
            break;
        const int32_t r = interp.rs274ngc_execute("");
        if (r != interp::RS274NGC_OK)
            break;
    }
    interp.rs274ngc_close();
}

void MillionLinePreview(benchmark::State& state) {
    static const interp::ProgramText program(straightProgram(1'000'000));
    interp::Canon canon;
    canon.setProgramFolder("/nonexistent-sparvel-bench/");
    canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
    PreviewSession session(canon, benchConfig());
    interp::Rs274ngc interp(canon);
    if (interp.rs274ngc_init() != interp::RS274NGC_OK)
        state.SkipWithError("init failed");
    for (auto _ : state) {
        session.begin();
        interpret(interp, program, state);
        session.end();
    }
    state.counters["objects"] = session.model().BlockCount();
    state.counters["bytes/move"] =
        static_cast<double>(session.model().memoryBytes()) / static_cast<double>(program.size());
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(program.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void MillionLineInterpretOnly(benchmark::State& state) {
    static const interp::ProgramText program(straightProgram(1'000'000));
    interp::Canon canon;
    canon.setProgramFolder("/nonexistent-sparvel-bench/");
    canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
    interp::Rs274ngc interp(canon);
    if (interp.rs274ngc_init() != interp::RS274NGC_OK)
        state.SkipWithError("init failed");
    for (auto _ : state)
        interpret(interp, program, state);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(program.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(StraightMoveBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ArcBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ArcDrawingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(MillionLinePreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MillionLineInterpretOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
