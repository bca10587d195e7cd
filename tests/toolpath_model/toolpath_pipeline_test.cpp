// A preview built on three threads (ToolpathPipeline) against the same
// preview built on the interpreter's thread alone: the records, the toolpath's
// summary, the messages, the result and its line must not differ, whether
// the program ends, fails at a line, has a move refused after the interpreter
// ran far past it, fills the memory budget or is cancelled.

#include "model_fixture.h"

#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/program_text.h"
#include "interpreter/rs274ngc.h"
#include "toolpath/model/canon_world_model.h"
#include "toolpath/model/toolpath_pipeline.h"
#include "toolpath/model/toolpath_summary.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sparvel::testing {
namespace {

// A record's fields as their bits: compared exactly, and without the cost of
// writing each out as text.
using RecordBits = std::array<uint64_t, 22>;

struct Outcome {
    int32_t result = 0;
    int32_t line = 0;
    std::vector<RecordBits> records;
    int counted = 0;
    std::string summary;
    std::vector<std::string> messages;
    double workOffsetX = 0; // #5221, which G10 L2 P1 writes
    TExtent travel;         // the machine's, tool length offsets included
};

RecordBits recordBits(const TSparvelCommand& r) {
    RecordBits bits{static_cast<uint64_t>(r.CMD)};
    size_t k = 1;
    for (const double v :
         {double(r.speed), double(r.stop),     double(r.lref),      double(r.bits),
          double(r.mask),  double(r.probedir), double(r.maxis),     double(r.toolID),
          double(r.ICmd),  r.toolOffset,       r.Origin.x,          r.Origin.y,
          r.Origin.z,      double(r.CoSys),    double(r.AxisFlags), double(r.x),
          double(r.y),     double(r.z),        double(r.a),         double(r.b),
          double(r.c)})
        bits[k++] = std::bit_cast<uint64_t>(v);
    return bits;
}

class RecordList : public CommandRecordObserver {
public:
    void commandProduced(const TSparvelCommand& record) override {
        records.push_back(recordBits(record));
    }
    std::vector<RecordBits> records;
};

// Counts the torch height switches (on the generator's thread when the
// pipeline runs) and cancels the compile at the one given.
class CancellingTorchHeight : public interp::TorchHeightSink {
public:
    CancellingTorchHeight(NCGenerator& generator, CompileBudget* budget, int cancelAt)
        : generator_(generator), budget_(budget), cancelAt_(cancelAt) {}
    void AddEnableTHC(bool enable, int32_t line) override {
        generator_.AddEnableTHC(enable, line);
        if (budget_ && ++seen_ == cancelAt_)
            budget_->cancel();
    }

private:
    NCGenerator& generator_;
    CompileBudget* budget_;
    int cancelAt_;
    int seen_ = 0;
};

struct Compile {
    std::vector<std::string> program;
    size_t memoryBudget = kPreviewMemoryBudget;
    bool cancelFirst = false;
    int cancelAtTorchSwitch = 0; // 0: none
    // Without a record watched, as a preview, the generator may count a
    // run of arcs' pieces without working them out.
    bool watchRecords = true;
};

using Threads = ToolpathPipeline::Threads;

// Sequential when `threads` is none.
Outcome compile(const Compile& c, std::optional<Threads> threads) {
    interp::Canon canon;
    canon.setProgramFolder(::testing::TempDir() + "sparvel-pipeline-no-such-folder/");
    canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
    PreviewSession session(canon, std::make_shared<const ConfigSnapshot>([] {
                               ConfigSnapshot config = roomyConfig();
                               config.Axis[2].MinLim = -1e13;
                               config.Axis[2].MaxLim = 1e13;
                               config.CheckFeedRate = true;
                               return config;
                           }()));
    RecordList records;
    if (c.watchRecords)
        session.generator().setRecordObserver(&records);
    session.model().budget().setMemoryBytes(c.memoryBudget);
    if (c.cancelFirst)
        session.model().budget().cancel();
    CancellingTorchHeight torchHeight(session.generator(),
                                      c.cancelAtTorchSwitch ? &session.model().budget() : nullptr,
                                      c.cancelAtTorchSwitch);
    canon.setTorchHeightSink(&torchHeight);
    interp::Rs274ngc interp(canon);
    const interp::ProgramText text(c.program);

    const CanonWorldModel before = CanonWorldModel::of(canon);
    session.begin();
    EXPECT_EQ(interp.rs274ngc_init(), interp::RS274NGC_OK);
    auto interpret = [&] {
        const int32_t opened = interp.rs274ngc_open_stream(text);
        return opened == interp::RS274NGC_OK ? interp.interpretToEnd() : opened;
    };
    Outcome o;
    if (threads) {
        // A small ring, so that it wraps and fills.
        ToolpathPipeline pipeline(session.model(), 8 << 10, *threads);
        o.result = pipeline.run(canon, &torchHeight, interpret, [&] {
            before.restoreInto(canon);
            interp.rs274ngc_init();
        });
    } else {
        o.result = interpret();
    }
    session.end();
    o.line = interp.rs274ngc_seq_number();
    o.workOffsetX = interp._setup.parameters[5221];
    interp.rs274ngc_close();
    canon.setTorchHeightSink(nullptr);
    o.records = std::move(records.records);
    o.counted = session.commandsCounted;
    o.summary = formatToolpathSummary(session.model());
    o.messages = session.messages;
    o.travel = session.model().Travel();
    return o;
}

// `count` copies of `lines` after `head`, then `tail`.
std::vector<std::string> program(std::vector<std::string> head,
                                 const std::vector<std::string>& lines, int count,
                                 const std::vector<std::string>& tail = {"M30"}) {
    for (int i = 0; i < count; ++i)
        head.insert(head.end(), lines.begin(), lines.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Half circles one after the other, G2 and G3 in turn, of radius 1 to 3 in
// directions of exact decimals, now and then rising on Z, with a straight move
// and a shifted origin among them.
std::vector<std::string> halfCircles(int count) {
    const double units[][2] = {{1, 0}, {0.6, 0.8}, {0.8, -0.6}, {0, 1}, {-0.6, 0.8}, {-0.8, -0.6}};
    std::vector<std::string> lines{"G21 G90 G17 G0 X0 Y0 Z0", "F900"};
    double x = 0, y = 0;
    char text[96];
    for (int k = 0; k < count; ++k) {
        const double r = 1 + 0.5 * (k % 5);
        const double i = r * units[k % 6][0], j = r * units[k % 6][1];
        x += 2 * i, y += 2 * j;
        std::snprintf(text, sizeof text, "%s X%.3f Y%.3f I%.3f J%.3f%s", k % 2 ? "G3" : "G2", x, y,
                      i, j, k % 97 == 5 ? " Z0.25" : "");
        lines.emplace_back(text);
        if (k % 211 == 7) {
            lines.emplace_back("G1 X" + std::to_string(x + 1) + " Y" + std::to_string(y));
            lines.emplace_back("G1 X" + std::to_string(x) + " Y" + std::to_string(y));
        }
        if (k % 347 == 9) {
            lines.emplace_back("G92 X0 Y0");
            x = y = 0;
        }
    }
    lines.emplace_back("M30");
    return lines;
}

void expectSame(const Outcome& pipelined, const Outcome& sequential) {
    EXPECT_EQ(pipelined.result, sequential.result);
    EXPECT_EQ(pipelined.line, sequential.line);
    EXPECT_EQ(pipelined.counted, sequential.counted);
    EXPECT_EQ(pipelined.records.size(), sequential.records.size());
    EXPECT_TRUE(pipelined.records == sequential.records);
    EXPECT_EQ(pipelined.summary, sequential.summary);
    EXPECT_EQ(pipelined.messages, sequential.messages);
    EXPECT_EQ(pipelined.workOffsetX, sequential.workOffsetX);
    for (const auto& [a, b] : {std::pair{pipelined.travel.min, sequential.travel.min},
                               std::pair{pipelined.travel.max, sequential.travel.max}})
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "the machine's travel";
}

TEST(ToolpathPipelineTest, BuildsWhatTheInterpretersOwnThreadBuilds) {
    constexpr int32_t kAnyError = -1;
    const std::string refusedArc = "G2 X20000000000000 Y0 I10000000000000 J0 F100";
    const std::vector<std::string> arcs{"G2 X2 Y0 I1 J0", "G3 X4 Y0 I1 J0", "G2 X6 Y0 R1",
                                        "G3 X2 Y0 R-2", "G2 X2 Y0 I1 J1 Z-1"};
    struct Case {
        const char* name;
        Compile compile;
        int32_t result; // both must end so
        int32_t line;   // and on this line, when not 0
    };
    // Each program is only as long as what it shows needs: the calls after a
    // refusal or an error fill the 8 KiB ring several times over, the memory
    // budget and the arcs only counted wrap the arcs' own rings, and every
    // record the generator makes is compared, so a longer program only costs
    // time.
    const std::vector<Case> cases{
        {"arcs in every plane, absolute and incremental",
         {program({"G21 G90 G17 G0 X0 Y0 Z0", "F500"}, arcs, 60,
                  {"G18 G2 X3 Z-1 I0.5 K0", "G19 G3 Y1 Z-1 J0.5 K0", "G17 G0 X0 Y0",
                   "G91 G2 X1 Y1 I1 J0", "M30"})},
         interp::RS274NGC_EXIT,
         0},
        {"a move refused far before the end",
         {program({"G21 G90 G0 X0", "F800", "G1 X1 Y1", "G0 Z6000000"}, {"G1 X2 Y3", "G1 X1 Y1"},
                  3000)},
         interp::NCE_MOVE_BEYOND_STEP_RANGE,
         4},
        {"an arc refused far before the end",
         {program({"G21 G90 G0 X0", "F800"}, arcs, 40,
                  program({"G0 X0 Y0", refusedArc}, {"G1 X2 Y3", "G1 X1 Y1"}, 1000))},
         interp::NCE_MOVE_BEYOND_STEP_RANGE,
         204},
        {"a refusal on the last block",
         {{"G21 G90 G0 X0", "G1 X1 F100", "G0 Z6000000 M30"}},
         interp::NCE_MOVE_BEYOND_STEP_RANGE,
         3},
        {"the memory budget",
         {{"G21 G91 G1 F1000", "M98 P100 L2000000000", "M30", "O100", "G1 X0.01", "G2 X0.01 I0.005",
           "M99"},
          size_t(1) << 20},
         interp::NCE_TOOLPATH_TOO_LARGE,
         0},
        {"an error at a known line",
         {program({"G21 G90 F300"}, arcs, 80, {"G2 X1 Y1", "G1 X5", "M30"})},
         kAnyError,
         402},
        {"tool changes, machine functions and origins",
         {program({"G21 G90 G92 X1 Y2", "T1 M6 G43 H1", "M3 S1000", "M8", "G4 P0.25", "M17"},
                  {"G0 X5 Y5", "G1 Z-1 F200", "G2 X6 Y6 I0.5 J0.5", "M18", "T2 M6", "F5000", "M7",
                   "M9", "G43.1 K12.5", "G0 Z3", "G49", "M17"},
                  50, {"M5", "G92.1", "G43.1 K-20", "G0 Z-1", "M30"})},
         interp::RS274NGC_EXIT,
         0},
        {"a program that writes its work offsets and ends at M30",
         {{"G21 G90", "#100=3", "G10 L2 P1 X[#100] Y1", "G54 G0 X1 Y1", "G1 X2 F100", "M30",
           "G1 X9"}},
         interp::RS274NGC_EXIT,
         6},
        {"arcs under moving origins, and one of many points",
         {program({"G21 G90 G0 X0 Y0 Z0", "F500"},
                  {"G2 X2 Y0 I1 J0", "G92 X3 Y2", "G3 X5 Y2 I1 J0", "G92.1", "G0 X0 Y0",
                   "G2 X0 Y0 I60000 J0", "G10 L2 P1 X0.5", "G54 G0 X0 Y0", "G3 X1 Y1 I1 J0", "G91",
                   "G3 X1 Y1 I1 J0", "G90", "G18", "G2 X4 Z0 I1 K0", "G17", "G10 L2 P1 X0",
                   "G0 X0 Y0 Z0"},
                  3)},
         interp::RS274NGC_EXIT,
         0},
        {"an arc, then straight moves far past the ring, then arcs",
         {program({"G21 G90 G0 X0 Y0", "F500", "G2 X2 Y0 I1 J0"}, {"G1 X1 Y1", "G1 X2 Y0"}, 3000,
                  program({}, arcs, 20))},
         interp::RS274NGC_EXIT,
         0},
        {"a long run of arcs only counted, as a preview counts them",
         {halfCircles(1500), kPreviewMemoryBudget, false, 0, false},
         interp::RS274NGC_EXIT,
         0},
        {"a compile cancelled before it began",
         {{"G21 G90 G0 X1", "G1 X2 F100", "M30"}, kPreviewMemoryBudget, true},
         interp::NCE_COMPILE_CANCELLED,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome sequential = compile(c.compile, std::nullopt);
        if (c.result == kAnyError) {
            EXPECT_GT(sequential.result, interp::RS274NGC_ENDFILE);
        } else {
            EXPECT_EQ(sequential.result, c.result) << "line " << sequential.line;
        }
        if (c.line != 0) {
            EXPECT_EQ(sequential.line, c.line);
        }
        for (const Threads threads :
             {Threads::one, Threads::two, Threads::three, Threads::four, Threads::five}) {
            SCOPED_TRACE(static_cast<int>(threads));
            expectSame(compile(c.compile, threads), sequential);
        }
    }
}

TEST(ToolpathPipelineTest, ACancelStopsEveryStageOfAnEndlessProgram) {
    // Only the cancel ends it; it comes from the generator's thread, at its
    // thousandth torch height switch.
    Compile c;
    c.program = {
        "G21 G91 F1000", "M98 P100 L2000000000", "M30", "O100", "M17", "G1 X0.01", "M18", "M99"};
    c.cancelAtTorchSwitch = 1000;
    for (const Threads threads :
         {Threads::one, Threads::two, Threads::three, Threads::four, Threads::five}) {
        const Outcome o = compile(c, threads);
        EXPECT_EQ(o.result, interp::NCE_COMPILE_CANCELLED);
        EXPECT_GE(o.records.size(), 1000u);
    }
}

} // namespace
} // namespace sparvel::testing
