// ngc-trace with the command generator behind the interpreter: the records it
// prints, the SD program file it writes and the toolpath summary, run as a
// separate process the way scripts use it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/card_bytes.h"

namespace sparvel::interp {
namespace {

namespace fs = std::filesystem;
using sparvel::testing::cardMove;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct TraceRun {
    std::string out;
    std::string err;
    int exitCode = -1;
};

// A full record line: every field at its value in a fresh record except those
// named in `set`, in the order the record declares them.
std::string record(const std::string& name, std::map<std::string, std::string> set) {
    static const std::vector<std::pair<std::string, std::string>> kFields = {
        {"speed", "0"},
        {"fspeed", "0.0000"},
        {"stop", "0"},
        {"lref", "0"},
        {"accel", "0"},
        {"bits", "0"},
        {"mask", "0"},
        {"probedir", "0"},
        {"maxis", "0"},
        {"toolID", "0"},
        {"ICmd", "ciNone"},
        {"toolOffset", "0.0000"},
        {"Origin.x", "0.0000"},
        {"Origin.y", "0.0000"},
        {"Origin.z", "0.0000"},
        {"Origin.a", "0.0000"},
        {"Origin.b", "0.0000"},
        {"Origin.c", "0.0000"},
        {"CoSys", "0"},
        {"CMD", ""},
        {"AxisFlags", "0"},
        {"x", "0"},
        {"y", "0"},
        {"z", "0"},
        {"a", "0"},
        {"b", "0"},
        {"c", "0"},
    };
    std::string line = name;
    for (const auto& [field, fresh] : kFields) {
        std::string value = field == "CMD" ? name : fresh;
        if (auto it = set.find(field); it != set.end()) {
            value = it->second;
            set.erase(it);
        }
        line += " " + field + "=" + value;
    }
    EXPECT_TRUE(set.empty()) << "no such field: " << set.begin()->first;
    return line + "\n";
}

// Each test runs in a fresh folder of its own (CTest runs them in parallel):
// "home" is the program folder, "out" is where SD program files go.
class NgcTraceOutput : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               ("ngc-trace-output-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path outDir() const { return dir_ / "out"; }

    TraceRun run(const std::string& program, const std::string& options) {
        const fs::path file = dir_ / "program.ngc";
        std::ofstream(file, std::ios::binary) << program;
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = std::string(NGC_TRACE_PATH) + " '" + file.string() +
                                    "' --home '" + (dir_ / "home").string() + "/' --lang 1 " +
                                    options + " > '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        TraceRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }

private:
    fs::path dir_;
};

// Consecutive lines matching `piece` become one line "<pieces>".
std::string collapse(const std::string& text, const std::regex& piece, int& collapsed) {
    std::istringstream in(text);
    std::string result;
    std::string line;
    bool inRun = false;
    collapsed = 0;
    while (std::getline(in, line)) {
        if (std::regex_match(line, piece)) {
            ++collapsed;
            if (!inRun)
                result += "<pieces>\n";
            inRun = true;
            continue;
        }
        inRun = false;
        result += line + "\n";
    }
    return result;
}

TEST_F(NgcTraceOutput, RecordsOfAShortProgramFollowTheCallsThatProducedThem) {
    // Factory settings: 400 steps per mm, rapids at 20000 steps/s. In execute
    // mode the generator times every move; a feed move is held until the next
    // call decides whether it must stop.
    const std::string program = "G21 G90 G17\n"
                                "G0 X10 Y5\n"
                                "F600\n"
                                "G1 X20\n"
                                "G3 X20.2 Y5.2 I0 J0.2\n"
                                "G4 P0.5\n"
                                "S1000 M3\n"
                                "M8\n"
                                "M9 M5\n"
                                "M2\n";
    const TraceRun r = run(program, "--mode execute --records");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");

    // The arc's pieces between its ends depend on the chord tolerance; they
    // belong to the arc's line and flow on without a stop.
    const std::regex piece(R"(cmLinearF speed=[1-9]\d* fspeed=0\.0000 stop=0 lref=5 accel=0 )"
                           R"(bits=0 mask=0 .* CMD=cmLinearF AxisFlags=0 x=80\d\d y=20\d\d )"
                           R"(z=0 a=0 b=0 c=0)");
    int pieces = 0;
    const std::string out = collapse(r.out, piece, pieces);
    EXPECT_GE(pieces, 2);

    const std::string expected =
        "0 INIT_CANON()\n"
        "0 USE_LENGTH_UNITS(2)\n"
        "0 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 0)\n"
        "0 SET_FEED_REFERENCE(2)\n"
        "1 SELECT_PLANE(1)\n"
        "1 USE_LENGTH_UNITS(2)\n"
        "2 STRAIGHT_TRAVERSE(0, 10.0000, 5.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "cmLinearT speed=20000 fspeed=0.0000 stop=1 lref=2 accel=0 bits=0 mask=0 probedir=0 "
        "maxis=0 toolID=0 ICmd=ciNone toolOffset=0.0000 Origin.x=0.0000 Origin.y=0.0000 "
        "Origin.z=0.0000 Origin.a=0.0000 Origin.b=0.0000 Origin.c=0.0000 CoSys=0 CMD=cmLinearT "
        "AxisFlags=0 x=4000 y=2000 z=0 a=0 b=0 c=0\n"
        "3 SET_FEED_RATE(600.0000)\n"
        "4 STRAIGHT_FEED(20.0000, 5.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "5 ARC_FEED(20.2000, 5.2000, 20.0000, 5.2000, 1, 0.0000, 0.0000, 0.0000, 0.0000)\n" +
        // 600 mm/min at 400 steps/mm; tangent into the arc, so no stop.
        record("cmLinearF", {{"speed", "4000"}, {"lref", "4"}, {"x", "8000"}, {"y", "2000"}}) +
        "<pieces>\n"
        "6 DWELL(0.5000)\n" +
        record("cmLinearF",
               {{"speed", "4081"}, {"stop", "1"}, {"lref", "5"}, {"x", "8080"}, {"y", "2080"}}) +
        record("cmDelay", {{"speed", "500"}, {"lref", "6"}}) + "7 SET_SPINDLE_SPEED(1000.0000)\n" +
        record("cmSetSpindleSpeed", {{"speed", "1000"}, {"lref", "7"}}) +
        "7 START_SPINDLE_CLOCKWISE()\n" +
        record("cmSetSpindleCW", {{"lref", "7"}, {"bits", "1"}, {"mask", "3"}}) +
        record("cmDelay", {{"lref", "7"}}) + // the configured spin-up wait, 0 s
        "8 FLOOD_ON()\n" + record("cmFloodOn", {{"lref", "8"}, {"bits", "8"}, {"mask", "8"}}) +
        "9 STOP_SPINDLE_TURNING()\n" + record("cmSetSpindleOff", {{"lref", "9"}, {"mask", "3"}}) +
        "9 MIST_OFF()\n" + record("cmMistOFF", {{"lref", "9"}, {"mask", "4"}}) +
        // Flood off clears the flood output through the spindle-off command.
        "9 FLOOD_OFF()\n" + record("cmSetSpindleOff", {{"lref", "9"}, {"mask", "8"}}) +
        "10 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)\n" +
        record("cmSetOrigin", {{"lref", "10"}, {"CoSys", "1"}}) + "10 STOP_SPINDLE_TURNING()\n" +
        record("cmSetSpindleOff", {{"lref", "10"}, {"mask", "3"}}) +
        "10 PROGRAM_END()\n"
        "RESULT 1 No error\n";
    EXPECT_EQ(out, expected);
}

TEST_F(NgcTraceOutput, TheGeneratorBehindTheInterpreterChangesNoCanonicalCall) {
    // An origin, a tool change, a subroutine, an arc in another plane and an
    // error at the end: the trace with the records and the summary, their
    // lines taken out, is the plain trace.
    const std::string program = "G21 G90\n"
                                "G92 X5 Y5\n"
                                "F300 S2000 M4\n"
                                "G1 X10 Y10 Z-2\n"
                                "G18 G2 X20 Z-2 I5 K0\n"
                                "T3 M6\n"
                                "M98 P100 L1\n"
                                "M7 G4 P1\n"
                                "G1 X0 Y0 Z0 Q\n"
                                "M2\n"
                                "O100\n"
                                "G17 G0 Z5\n"
                                "M99\n";
    const TraceRun plain = run(program, "");
    ASSERT_EQ(plain.exitCode, 0);
    const TraceRun full = run(program, "--records --toolpath");
    EXPECT_EQ(full.exitCode, 0);
    std::istringstream in(full.out);
    std::string line;
    std::string filtered;
    int records = 0;
    const std::regex summary("(TOOLPATH|TOOL|EXTENTS|RAPID_EXTENTS|DISTANCE|TIME) .*");
    while (std::getline(in, line)) {
        if (line.starts_with("cm")) {
            ++records;
            continue;
        }
        if (!std::regex_match(line, summary))
            filtered += line + "\n";
    }
    EXPECT_GT(records, 5);
    EXPECT_EQ(filtered, plain.out);
    EXPECT_TRUE(plain.out.ends_with("\nRESULT 133 No characters found in reading real value\n"))
        << plain.out;
}

TEST_F(NgcTraceOutput, QuietPrintsOnlyTheResultWhateverElseIsAsked) {
    const std::string program = "G0 X1\nG1 X2 F100\nM2\n";
    const fs::path spv = outDir() / "quiet.spv";
    const std::vector<std::string> optionSets = {"--quiet --records", "--quiet --toolpath",
                                                 "--records --toolpath --spv '" + spv.string() +
                                                     "' --quiet"};
    for (const std::string& options : optionSets) {
        SCOPED_TRACE(options);
        const TraceRun r = run(program, options);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "RESULT 1 No error\n");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(fs::exists(spv)); // quiet output, the file all the same
}

TEST_F(NgcTraceOutput, InPreviewTheRecordsAreCountedWithoutSpeeds) {
    // A preview leaves timing to runs and card compiles: its records carry
    // targets but no speed.
    const TraceRun r = run("G0 X10\nM2\n", "--records");
    EXPECT_NE(r.out.find("1 STRAIGHT_TRAVERSE(0, 10.0000, 0.0000, 0.0000, 0.0000, 0.0000, "
                         "0.0000)\n" +
                         record("cmLinearT", {{"stop", "1"}, {"lref", "1"}, {"x", "4000"}})),
              std::string::npos)
        << r.out;
}

TEST_F(NgcTraceOutput, StepsComeFromTheMachineProfileTheSettingsSelect) {
    // The program folder's settings name a profile whose X axis has 100 steps
    // per mm; the factory profile has 400.
    const fs::path home = outDir().parent_path() / "home";
    std::ofstream(home / "Sparvel.ini", std::ios::binary) << "[Settings]\r\nMachine=Mill\r\n";
    std::ofstream(home / "Machines.ini", std::ios::binary)
        << "[Default]\r\nXResolution=400\r\n[Mill]\r\nXResolution=100\r\n";
    const auto before = fs::last_write_time(home / "Sparvel.ini");
    const TraceRun r = run("G0 X10\nM2\n", "--records");
    EXPECT_NE(r.out.find(record("cmLinearT", {{"stop", "1"}, {"lref", "1"}, {"x", "1000"}})),
              std::string::npos)
        << r.out;
    EXPECT_EQ(fs::last_write_time(home / "Sparvel.ini"), before) << "a trace writes no setting";
}

TEST_F(NgcTraceOutput, AnSdProgramFileHoldsTheCompiledRecords) {
    const fs::path spv = outDir() / "part.spv";
    const std::string program = "%\n"
                                "S4000 M3\n"
                                "G0 X10\n"
                                "F600\n"
                                "G1 X20\n"
                                "M5\n"
                                "%\n";
    const TraceRun r = run(program, "--spv '" + spv.string() + "'");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.ends_with("6 STOP_SPINDLE_TURNING()\nRESULT 3 No error\n")) << r.out;

    std::vector<uint8_t> expected(512, 0);
    expected[0] = 'V';
    expected[1] = '0';
    expected[2] = '2';
    // Spindle speed 4000 of the factory 8000: 127.5 rounds to 128. Start
    // clockwise (bit 0 of the spindle pair) and its 0 ms spin-up wait. The
    // rapid at full speed; the feed move, 600 mm/min, stops before M5.
    std::vector<uint8_t> block{6, 128, 2, 1, 3, 8, 0, 0, 0, 0};
    for (const auto& move : {cardMove(4000, 20000, 0), cardMove(8000, 4000, 0)})
        block.insert(block.end(), move.begin(), move.end());
    block.insert(block.end(), {2, 0, 3, 127});
    block.resize(512, 0);
    expected.insert(expected.end(), block.begin(), block.end());

    const std::string bytes = readAll(spv);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
    EXPECT_EQ(namesIn(outDir()), std::set<std::string>{"part.spv"}); // nothing else beside it
}

TEST_F(NgcTraceOutput, AnSdProgramFileIsWrittenWholeOrNotAtAll) {
    const std::string good = "G0 X10\nM2\n";
    const std::string failing = "G0 X10\nG1 X20\nM2\n"; // no feed rate
    std::ofstream(outDir() / "plain.txt") << "not a folder";
    std::ofstream(outDir() / "old.spv") << "previous program";
    fs::create_directories(outDir() / "folder.spv");

    struct Case {
        const char* what;
        std::string program;
        std::string target;
        int exitCode;
        std::string message; // a line of stderr
        bool traced;         // the program was interpreted
        std::string result = "RESULT 41 Cannot do g1 with zero feed rate";
    };
    const std::string out = outDir().string();
    const std::vector<Case> cases = {
        {"a folder that is a file", good, out + "/plain.txt/p.spv", 1,
         "ngc-trace: cannot write " + out + "/plain.txt/p.spv: Not a directory\n", false},
        {"a missing folder", good, out + "/missing/p.spv", 1,
         "ngc-trace: cannot write " + out + "/missing/p.spv: No such file or directory\n", false},
        {"a folder in the way", good, out + "/folder.spv", 1,
         "ngc-trace: cannot write " + out + "/folder.spv: Is a directory\n", false},
        {"a program stopping at an error", failing, out + "/old.spv", 1,
         "ngc-trace: " + out + "/old.spv not written: the program stopped at an error\n", true},
        // 2.4e9 steps at 400 steps/mm: no step count holds it.
        {"a move beyond the step range", "G0 X10\nG0 Z6000000\nM2\n", out + "/old.spv", 1,
         "ngc-trace: " + out + "/old.spv not written: the program stopped at an error\n", true,
         "RESULT 219 Move beyond the machine's step range"},
    };
    const std::set<std::string> before = namesIn(outDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TraceRun r = run(c.program, "--spv '" + c.target + "'");
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.message);
        if (c.traced) {
            EXPECT_TRUE(r.out.starts_with("0 INIT_CANON()\n")) << r.out;
            EXPECT_TRUE(r.out.ends_with("\n" + c.result + "\n")) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }
        // No half-written file and no leftover beside it; an older file keeps its bytes.
        EXPECT_EQ(namesIn(outDir()), before);
        EXPECT_EQ(readAll(outDir() / "old.spv"), "previous program");
        EXPECT_TRUE(fs::is_directory(outDir() / "folder.spv"));
    }

    const TraceRun noName = run(good, "--spv");
    EXPECT_EQ(noName.exitCode, 2);
    EXPECT_TRUE(noName.err.starts_with("ngc-trace: --spv needs a file name\n")) << noName.err;
}

TEST_F(NgcTraceOutput, TheToolpathSummaryComesBeforeTheResult) {
    const std::string program = "G21 G90 G17\n"
                                "F600\n"
                                "G0 X10 Y5\n"
                                "G1 X20\n"
                                "G2 X30 Y15 I0 J10\n" // 270 degrees, radius 10
                                "T2\n"
                                "G1 Z-1\n"
                                "G4 P0.5\n"
                                "M2\n";
    const TraceRun r = run(program, "--toolpath");
    EXPECT_EQ(r.exitCode, 0);
    const size_t start = r.out.find("9 PROGRAM_END()\n");
    ASSERT_NE(start, std::string::npos) << r.out;
    const std::string tail = r.out.substr(start);
    // The rapid from the origin, 10 mm, three quarters of a circle, 1 mm down.
    const double distance = std::sqrt(125.0) + 10 + 1.5 * 3.141592653589793 * 10 + 1;
    char distanceText[32];
    std::snprintf(distanceText, sizeof distanceText, "%.4f", distance);
    const std::regex expected(
        "9 PROGRAM_END\\(\\)\n"
        "TOOLPATH objects=7 tools=2 lines=2 arcs=1 rapids=1 origins=1\n"
        "TOOL 1 T0 line=2 lines=1 arcs=1 rapids=1 nodes=2/2/82 contour=3 feeds=1\n"
        "TOOL 2 T2 line=6 lines=1 arcs=0 rapids=0 nodes=0/2/0 contour=1 feeds=0\n"
        "EXTENTS 10\\.0000 5\\.0000 -1\\.0000 30\\.0000 24\\.9923 0\\.0000\n"
        "RAPID_EXTENTS 0\\.0000 0\\.0000 0\\.0000 10\\.0000 5\\.0000 0\\.0000\n"
        "DISTANCE " +
        std::string(distanceText) +
        "\n"
        "TIME [1-9]\\d*\\.\\d{4} FIXED 0\\.5000\n"
        "RESULT 1 No error\n");
    EXPECT_TRUE(std::regex_match(tail, expected)) << tail;

    // Only a preview builds a toolpath.
    const TraceRun refused = run(program, "--toolpath --mode execute");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("ngc-trace: --toolpath needs --mode graphic"))
        << refused.err;
}

} // namespace
} // namespace sparvel::interp
