// Command generation speed: records per second for a million short linear
// moves and for a hundred thousand arcs, with every allocation counted.
//
// Run:  build/bin/ncgen_bench
// Each case reports `records/s` (records produced per second of generation),
// `bytes/record` (the size of one record as the queue holds it) and
// `allocs/record` (heap allocations per record; 0 once the queue has grown).
//   compiled: a program compiled for the card (speeds, look-ahead and corners
//             all computed; records handed to a sink that only counts them)
//   queued:   a program run, each record taken from the queue as the run
//             thread would, under the queue's lock
//   preview:  a preview, records only counted

#include "platform/critical_section.h"
#include "toolpath/command_queue.h"
#include "toolpath/ncgen.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> gAllocations{0};

} // namespace

// Counting replacements of the global allocation functions; GCC cannot see
// that the matching delete below frees what this new took from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace sparvel {
namespace {

struct BenchHost : NCGenHost {
    NCGenSettings config;
    TInterpreterMode mode = TInterpreterMode::imGraphic;
    bool sdFile = false;
    uint64_t counted = 0;

    NCGenSettings settings() override { return config; }
    TInterpreterMode interpreterMode() override { return mode; }
    bool saveToSDFile() override { return sdFile; }
    TIPosition boardPosition() override { return {}; }
    uint8_t boardDirections() override { return 0x3F; }
    TNCPosition controllerPosition() override { return {}; }
    double toolOffsetValue() override { return 0; }
    void countCommand() override { ++counted; }
    void setTHCTurnOff() override {}
};

struct CountingSink : SDCommandSink {
    uint64_t records = 0;
    void SaveCommandToFile(const TSparvelCommand& record) override {
        benchmark::DoNotOptimize(record.speed);
        ++records;
    }
};

enum class Mode { compiled, queued, preview };

NCGenSettings machine() {
    NCGenSettings s;
    for (int k = 0; k < kNCAxes; ++k) {
        s.Axis[k].resolution = k < 3 ? 200 : 100;
        s.Axis[k].MaxVelocity = 10000;
        s.Axis[k].MinLim = -1000;
        s.Axis[k].MaxLim = 1000;
        s.Axis[k].Backlash = 0.02;
    }
    s.EnableBacklash = true;
    s.Contouring = 25;
    return s;
}

// Generates one program per iteration; `program` adds the moves and returns
// nothing. Counts the records that left the generator.
template <class Program> void run(benchmark::State& state, Mode mode, Program program) {
    BenchHost host;
    host.config = machine();
    host.mode = mode == Mode::queued ? TInterpreterMode::imExecute : TInterpreterMode::imGraphic;
    host.sdFile = mode == Mode::compiled;
    TCriticalSection lock;
    CommandQueue queue(lock);
    CountingSink sink;
    NCGenerator gen(host, queue);
    gen.setSDCommandSink(&sink);

    uint64_t records = 0, allocations = 0;
    for (auto _ : state) {
        gen.InitNCGen();
        host.counted = 0;
        const uint64_t before = gAllocations.load();
        uint64_t taken = 0;
        auto drain = [&] {
            while (auto r = queue.pop()) {
                benchmark::DoNotOptimize(r->x);
                ++taken;
            }
        };
        program(gen, drain);
        gen.CloseNCGen();
        drain();
        allocations += gAllocations.load() - before;
        records += mode == Mode::queued ? taken : host.counted;
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["records/iter"] = static_cast<double>(records) / state.iterations();
    state.counters["bytes/record"] = sizeof(TSparvelCommand);
    state.counters["allocs/record"] = records ? static_cast<double>(allocations) / records : 0;
}

// A million moves of 0.16 mm along a slowly rising helix of 50 mm radius:
// 0.18 degrees between moves, so the look-ahead lets them flow.
template <class Drain> void shortMoves(NCGenerator& gen, Drain& drain) {
    const TNCPosition offset{};
    for (int i = 1; i <= 1'000'000; ++i) {
        const double t = i * (2 * M_PI / 2000);
        TNCPosition p;
        p.x = 50 * std::cos(t);
        p.y = 50 * std::sin(t);
        p.z = -i * 1e-5;
        gen.AddLinearFeed(offset, p, 3000, false, i);
        if ((i & 63) == 0)
            drain();
    }
}

// A hundred thousand quarter arcs of 5 mm radius, alternating direction so
// the path snakes along X; each becomes 32 feed moves.
template <class Drain> void arcs(NCGenerator& gen, Drain& drain) {
    const TNCPosition offset{};
    TNCPosition at{};
    for (int i = 0; i < 100'000; ++i) {
        const bool up = (i & 1) == 0;
        // Quarter about a centre 5 mm ahead in X: from (x, y) to (x + 5, y +/- 5).
        const double cx = at.x + 5, cy = at.y;
        const double ex = cx, ey = up ? at.y + 5 : at.y - 5;
        if (up)
            gen.AddArcFeedCW(offset, at, ex, ey, at.z, cx, cy, 2000, false, i + 1, 1);
        else
            gen.AddArcFeedCCW(offset, at, ex, ey, at.z, cx, cy, 2000, false, i + 1, 1);
        at.x = ex;
        at.y = ey;
        // Back to the axis in a straight line so the next quarter starts level.
        at.y = 0;
        gen.AddLinearFeed(offset, at, 2000, false, i + 1);
        drain();
    }
}

void BM_ShortLinearMoves(benchmark::State& state) {
    run(state, static_cast<Mode>(state.range(0)),
        [](NCGenerator& g, auto& d) { shortMoves(g, d); });
}
void BM_Arcs(benchmark::State& state) {
    run(state, static_cast<Mode>(state.range(0)), [](NCGenerator& g, auto& d) { arcs(g, d); });
}

void modes(benchmark::internal::Benchmark* b) {
    b->ArgName("mode")->Arg(static_cast<int>(Mode::compiled))->Arg(static_cast<int>(Mode::queued));
    b->Arg(static_cast<int>(Mode::preview));
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_ShortLinearMoves)->Apply(modes);
BENCHMARK(BM_Arcs)->Apply(modes);

} // namespace
} // namespace sparvel

BENCHMARK_MAIN();
