// The whole preview of a program file, as the main window compiles one for the
// view: the file read into its line index, interpretation, command generation
// (arcs cut into moves, corners decided) and the drawable toolpath.
//
// Run:  bench/preview/run [BUILD_DIR]   (makes the inputs, then runs this and
//       times whole ngc-trace processes), or build/bin/preview_bench with
//       SPARVEL_PREVIEW_INPUTS naming a folder written by bench/preview/make_inputs.
// Cases, one per file of that folder:
//   straight.ngc  a million G0/G1 lines
//   arcs.ngc      two hundred thousand R1 half circles (32 moves each)
//   ij_arcs.ngc   two hundred thousand half circles of radius 1 to 3 given by
//                 I and J, G2 and G3 in turn
//   mix.ngc       half a million lines as a CAM program writes them: plunges,
//                 lines, arcs out and back, rapids, comments, tool changes
// Counters:
//   lines/s       program lines per second of the whole preview
//   records/s     command records the generator produced (or, for pieces of
//                 arcs nobody watches, counted) per second
//   bytes/move    the toolpath's memory over its objects (moves, arcs, markers)
//   text/file     the program as held (text and line index) over the file's size
//   peak_rss_MB   the process's peak resident size so far

#include "bench/support/bench_config.h"
#include "bench/support/preview_run.h"
#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/program_text.h"
#include "interpreter/rs274ngc.h"
#include "toolpath/model/preview_session.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace sparvel;
namespace fs = std::filesystem;

using bench::benchConfig;

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void preview(benchmark::State& state, const fs::path& file) {
    double lines = 0, records = 0, textBytes = 0;
    double modelBytes = 0, objects = 0;
    for (auto _ : state) {
        interp::ProgramText program;
        std::string reason;
        if (!interp::ProgramText::fromFile(file.string(), program, reason)) {
            state.SkipWithError((file.string() + ": " + reason).c_str());
            return;
        }
        interp::Canon canon;
        canon.setProgramFolder("/nonexistent-sparvel-bench/");
        canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
        PreviewSession session(canon, benchConfig());
        const int32_t result = bench::interpretIntoPreview(canon, session, program);
        if (result != interp::RS274NGC_EXIT && result != interp::RS274NGC_ENDFILE) {
            state.SkipWithError(("program stopped with " + std::to_string(result)).c_str());
            return;
        }
        lines += static_cast<double>(program.size());
        records += session.commandsCounted;
        textBytes = static_cast<double>(program.memoryBytes()) / fs::file_size(file);
        modelBytes = static_cast<double>(session.model().memoryBytes());
        objects = session.model().BlockCount();
    }
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
    state.counters["bytes/move"] = objects > 0 ? modelBytes / objects : 0;
    state.counters["text/file"] = textBytes;
    state.counters["peak_rss_MB"] = peakRssMb();
}

} // namespace

int main(int argc, char** argv) {
    const char* folder = std::getenv("SPARVEL_PREVIEW_INPUTS");
    const fs::path inputs = folder ? folder : "bench-inputs";
    for (const char* name : {"straight.ngc", "arcs.ngc", "ij_arcs.ngc", "mix.ngc"}) {
        const fs::path file = inputs / name;
        benchmark::RegisterBenchmark(name, [file](benchmark::State& s) { preview(s, file); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
