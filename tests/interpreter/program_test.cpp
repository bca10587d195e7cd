/*
 * Runs the ngc-trace command-line program on whole program files and compares what it prints: one
 * line per canonical call, prefixed with the number of the source line that caused it, then a
 * closing "RESULT" line with a code and its message. runTrace writes the program and any
 * home-folder files into a temporary folder, points --home at its "home" subfolder and reads
 * everything the tool writes to standard output through a pipe. The ProgramEnd and ProgramStart
 * cases skip the tool and drive test::InterpHarness directly, checking its _setup state.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "interp_fixture.h"

namespace sparvel::interp {
namespace {

namespace fs = std::filesystem;

// A file placed in the home folder before a run: its name inside that folder and its exact bytes,
// written in binary so the line ends stay as given.
struct HomeFile {
    std::string name;
    std::string text;
};

// CTest runs the cases of this file in parallel processes: each needs its own folder.
fs::path traceFolder() {
    // current_test_info is only set while a test body runs, so traceFolder must be called from
    // inside a test; the test name plus the process id keeps parallel processes and different
    // cases out of each other's folder.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return fs::path(::testing::TempDir()) /
           ("ngc-trace-" + std::string(test->name()) + "-" + std::to_string(getpid()));
}

// Runs ngc-trace on `program` in a program folder holding `files`; its whole output.
std::string runTrace(const std::string& program, const std::string& options,
                     const std::vector<HomeFile>& files = {}) {
    const fs::path dir = traceFolder();
    // Wiping first matters inside one test: the second run in
    // WholeProgramInExecuteModeRewritesTheParameterFile must not find the rs274ngc.var the first
    // run wrote.
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    for (const HomeFile& f : files)
        std::ofstream(dir / "home" / f.name, std::ios::binary) << f.text;
    const fs::path file = dir / "program.ngc";
    std::ofstream(file, std::ios::binary) << program;
    // Standard error is not redirected, so only standard output reaches the comparison.
    const std::string command = std::string(NGC_TRACE_PATH) + " " + file.string() + " --home " +
                                (dir / "home").string() + " " + options;
    std::string out;
    // If popen fails the result is an empty string and the comparison fails; the exit status from
    // pclose is not looked at here.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        pclose(pipe);
    }
    return out;
}

TEST(NgcTrace, StraightMovesAndParameterArithmetic) {
    const std::string program = "%\n"
                                "(square)\n"
                                "#1=10\n"
                                "#2=[#1*2] #1=3\n"
                                "G90 G0 X#1 Y#2\r\n"
                                "F600\n"
                                "G1 X[#1+#2/4] Y[0-#2] Z-1.5\n"
                                "G91 G1 X1 (step)\n"
                                "M2\n";
    const std::string expected =
        "0 INIT_CANON()\n"
        "0 USE_LENGTH_UNITS(2)\n"
        "0 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 0)\n"
        "0 SET_FEED_REFERENCE(2)\n"
        "2 COMMENTO(square)\n"
        "5 STRAIGHT_TRAVERSE(0, 3.0000, 20.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "6 SET_FEED_RATE(600.0000)\n"
        "7 STRAIGHT_FEED(8.0000, -20.0000, -1.5000, 0.0000, 0.0000, 0.0000)\n"
        "8 COMMENTO(step)\n"
        "8 STRAIGHT_FEED(9.0000, -20.0000, -1.5000, 0.0000, 0.0000, 0.0000)\n"
        "9 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)\n"
        "9 STOP_SPINDLE_TURNING()\n"
        "9 PROGRAM_END()\n"
        "RESULT 1 No error\n";
    EXPECT_EQ(runTrace(program, "--lang 1"), expected);
    // --quiet keeps only the RESULT line.
    EXPECT_EQ(runTrace(program, "--lang 1 --quiet"), "RESULT 1 No error\n");
}

TEST(NgcTrace, ResultLineCarriesTheFirstErrorInTheChosenLanguage) {
    EXPECT_EQ(runTrace("G0 X1\nG1 X[1/0]\nG0 X3\n", "--lang 2 --quiet"),
              "RESULT 10 Versuch einer Division durch null\n");
    // A program between two percent lines ends with code 3; one with neither a percent line nor a
    // program end ends with 81.
    EXPECT_EQ(runTrace("%\nG0 X1\n%\n", "--lang 0 --quiet"), "RESULT 3 Nessun errore\n");
    EXPECT_EQ(runTrace("G0 X1\n", "--lang 1 --quiet"),
              "RESULT 81 File ended with no percent sign or program end\n");
}

// This case does its own popen because it needs standard error (merged with 2>&1) and the exit
// status, both of which runTrace drops.
TEST(NgcTrace, AFolderNamedAsTheProgramIsNotReadAsAnEmptyProgram) {
    const fs::path dir = traceFolder();
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "program.ngc");
    const std::string command = std::string(NGC_TRACE_PATH) + " " + (dir / "program.ngc").string() +
                                " --home " + (dir / "home").string() + " --lang 1 2>&1";
    std::string out;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        status = pclose(pipe);
    }
    // The folder is removed before the checks, so it is cleaned up whatever they find.
    fs::remove_all(dir);
    EXPECT_EQ(out.find("RESULT"), std::string::npos) << out;
    EXPECT_NE(out.find("ngc-trace: cannot read"), std::string::npos) << out;
    // pclose returns a wait status decoded with WIFEXITED and WEXITSTATUS; if popen failed, status
    // stays -1 and the check fails.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(NgcTrace, SkipModeStillTracesEveryCall) {
    const std::string out = runTrace("G0 X1\nM30\n", "--mode skip --lang 1");
    EXPECT_NE(out.find("1 STRAIGHT_TRAVERSE(0, 1.0000"), std::string::npos);
    EXPECT_NE(out.find("2 PALLET_SHUTTLE()"), std::string::npos);
    EXPECT_NE(out.find("RESULT 1 No error"), std::string::npos);
}

TEST(NgcTrace, ReadsParameterFileAndUserVariablesOfTheProgramFolder) {
    std::string parameters = "5161 0\n";
    for (int n : {5162, 5163, 5164, 5165, 5166, 5181, 5182, 5183, 5184, 5185, 5186, 5211, 5212,
                  5213, 5214, 5215, 5216})
        parameters += std::to_string(n) + "    0.0000\n";
    // 5220 holds 2, which selects the second coordinate system, as the traced SET_ORIGIN_OFFSETS
    // with 2 shows.
    parameters += "5220 2\n";
    // Parameter numbers are 5200 + 20*system + axis, so system 2, axis 1 is 5200 + 40 + 1 = 5241,
    // the only one given 100.5.
    for (int system = 1; system <= 9; ++system)
        for (int k = 1; k <= 6; ++k)
            parameters += std::to_string(5200 + 20 * system + k) +
                          (system == 2 && k == 1 ? " 100.5\n" : " 0\n");
    // This one entry answers both #lenght, whatever its case, and #1000: the traced traverse has X
    // and Y both at 7.5.
    const std::string variables = "Lenght,2,0.00000,0.00000,0.00000,1,7.50000\r\n";
    const std::string out =
        runTrace("G0 X#lenght Y#1000\nM2\n", "--lang 1",
                 {{"rs274ngc.var", parameters}, {"UserVariables.var", variables}});
    EXPECT_NE(
        out.find("0 SET_ORIGIN_OFFSETS(100.5000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 2, 0)"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("1 STRAIGHT_TRAVERSE(0, 7.5000, 7.5000, "), std::string::npos) << out;
    EXPECT_NE(out.find("RESULT 1 No error"), std::string::npos) << out;

    // A parameter file without its required entries stops before anything runs.
    EXPECT_EQ(runTrace("G0 X1\nM2\n", "--lang 1 --quiet", {{"rs274ngc.var", "5161 0\n"}}),
              "RESULT 154 Required parameter missing\n");
}

TEST(NgcTrace, WholeProgramInExecuteModeRewritesTheParameterFile) {
    // Arcs in the three planes in both forms, an inverse-time feed, work
    // offsets, G92, a repeated subroutine and a user macro, then the M2 reset.
    const std::string program = "%\n"
                                "(arcs in the three planes)\n"
                                "G21 G90 G17 F600\n"
                                "G0 X0 Y0\n"
                                "G2 X10 Y0 R5\n"
                                "G3 X0 Y0 I-5.01\n"
                                "G18 G2 Z10 X0 K5\n"
                                "G19 G3 Y10 Z0 R-10\n"
                                "G17 G93 G1 X10 F2\n"
                                "G94 G10 L2 P2 X100\n"
                                "G55\n"
                                "G92 X0\n"
                                "M98 P10 L2\n"
                                "M150 G0 X1\n"
                                "M2\n"
                                "O10\n"
                                "G91 G0 X1\n"
                                "M99\n";
    const std::vector<HomeFile> home{
        {"Sparvel.ini", "[Settings]\nRadiusTolerance=0.02\n"},
        {"Macros.ini", "[Macro50]\nRowCount=2\nblock0=G0 Z5\nblock1=M8\n"}};
    const std::string expected =
        "0 INIT_CANON()\n"
        "0 USE_LENGTH_UNITS(2)\n"
        "0 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 0)\n"
        "0 SET_FEED_REFERENCE(2)\n"
        "2 COMMENTO(arcs in the three planes)\n"
        "3 SET_FEED_RATE(600.0000)\n"
        "3 SELECT_PLANE(1)\n"
        "3 USE_LENGTH_UNITS(2)\n"
        "4 STRAIGHT_TRAVERSE(0, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "5 ARC_FEED(10.0000, 0.0000, 5.0000, -0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "6 ARC_FEED(0.0000, 0.0000, 4.9900, 0.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "7 SELECT_PLANE(3)\n"
        "7 ARC_FEED(10.0000, 0.0000, 5.0000, 0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "8 SELECT_PLANE(2)\n"
        "8 ARC_FEED(10.0000, 0.0000, 0.0000, 0.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "9 SELECT_PLANE(1)\n"
        "9 SET_FEED_RATE(20.0000)\n"
        "9 STRAIGHT_FEED(10.0000, 10.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "11 SET_ORIGIN_OFFSETS(100.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 2, 1)\n"
        "12 SET_ORIGIN_OFFSETS(10.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 2, 1)\n"
        "17 STRAIGHT_TRAVERSE(0, 1.0000, 10.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "17 STRAIGHT_TRAVERSE(0, 2.0000, 10.0000, 0.0000, 0.0000, 0.0000, 0.0000)\n"
        "14 STRAIGHT_TRAVERSE(0, 2.0000, 10.0000, 5.0000, 0.0000, 0.0000, 0.0000)\n"
        "14 FLOOD_ON()\n"
        "14 STRAIGHT_TRAVERSE(0, 3.0000, 10.0000, 5.0000, 0.0000, 0.0000, 0.0000)\n"
        "15 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)\n"
        "15 STOP_SPINDLE_TURNING()\n"
        "15 FLOOD_OFF()\n"
        "15 PROGRAM_END()\n"
        "RESULT 1 No error\n";
    EXPECT_EQ(runTrace(program, "--lang 1 --mode execute", home), expected);
    const fs::path folder = traceFolder() / "home";
    // Execute mode writes the parameter file back: 5220 returns to 1 after M2, while the G92 value
    // in 5211 and the G55 offset in 5241 are kept.
    std::ifstream in(folder / "rs274ngc.var");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 15), "5161    0.0000\n");
    EXPECT_NE(text.find("\n5211    -90.0000\n"), std::string::npos); // G92 kept after M2
    EXPECT_NE(text.find("\n5220    1.0000\n"), std::string::npos);
    EXPECT_NE(text.find("\n5241    100.0000\n"), std::string::npos);

    // The preview leaves the folder's files alone; the tolerance of a fresh
    // install refuses the second arc.
    EXPECT_EQ(runTrace(program, "--lang 1 --quiet", {home[1]}),
              "RESULT 152 Radius to end of arc differs from radius to start\n");
    EXPECT_FALSE(fs::exists(folder / "rs274ngc.var"));
}

TEST(NgcTrace, SubroutineAndMacroErrorsEndTheRun) {
    const std::vector<HomeFile> home{{"Macros.ini", "[Macro1]\nRowCount=1\nblock0=G1 X1\n"}};
    struct Case {
        std::string program;
        std::string result;
    };
    // In order: a call to an undefined O7, a subroutine with no M99 before the closing percent, an
    // M99 outside any subroutine, and macro 1's G1 with no feed rate, whose error ends the whole
    // run.
    const Case cases[] = {
        {"M98 P7 L1\nM30\nO8\nM99\n", "RESULT 210 Sub not defined\n"},
        {"%\nM98 P7 L1\nM30\nO7\nG0 X1\n%\n", "RESULT 209 Missing sub return\n"},
        {"M99\nM30\n", "RESULT 198 Misplaced sub return\n"},
        {"G0 X1\nM101\nG0 X2\nM30\n", "RESULT 41 Cannot do g1 with zero feed rate\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runTrace(c.program, "--lang 1 --quiet", home), c.result) << c.program;
}

TEST(ProgramEnd, M2ResetsTheModalState) {
    test::InterpHarness h;
    // Moving to G55 shifts program X from 0 to -100, and G91 X1 brings it to -99.
    h.interp._setup.parameters[5241] = 100; // G55 X offset
    ASSERT_EQ(h.line("G55 G91 G0 X1"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.current_x, -99.0);
    EXPECT_EQ(h.line("M2"), RS274NGC_EXIT);
    const TSetup_struct& s = h.interp._setup;
    EXPECT_EQ(s.origin_index, 1);
    EXPECT_EQ(s.parameters[5220], 1.0);
    // M2 goes back to G54, so the unchanged machine position of 1 now reads X = 1.
    EXPECT_EQ(s.current_x, 1.0); // same machine position, G54 coordinates
    EXPECT_EQ(s.distance_mode, MODE_ABSOLUTE);
    EXPECT_EQ(s.motion_mode, G_1);
}

TEST(ProgramEnd, FeedIsRequiredForG1) {
    test::InterpHarness h;
    // With no F yet the feed is zero, so G1 is refused; a G1 with F500 and no axis words then
    // feeds to the current point 0,0,0.
    EXPECT_EQ(h.line("G1 X1"), NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE);
    EXPECT_EQ(h.line("G1 F500"), RS274NGC_OK);
    EXPECT_EQ(h.trace.lines.back(),
              "0 STRAIGHT_FEED(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)");
    // Inch units are refused and the units stay millimetres.
    EXPECT_EQ(h.line("G20"), NCE_UNITS_INCH_UNSUPPORTED);
    EXPECT_EQ(h.interp._setup.length_units, CANON_UNITS_MM);
}

TEST(ProgramStart, AByteOrderMarkBeforeTheFirstLineIsNotPartOfIt) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::vector<std::string> program;
        int32_t result;
    };
    const Case cases[] = {
        {{bom + "G21 G0 X3", "M2"}, RS274NGC_EXIT},
        {{bom + "%", "G0 X3", "%"}, RS274NGC_ENDFILE},
        // Only before the first line: elsewhere it is a character like any other.
        {{"G21", bom + "G0 X3", "M2"}, NCE_BAD_CHARACTER_USED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program[0]);
        test::InterpHarness h;
        EXPECT_EQ(h.program(c.program), c.result);
        // In the third case the G0 X3 line is rejected, so X is never set and is not checked.
        if (c.result != NCE_BAD_CHARACTER_USED) {
            EXPECT_EQ(h.interp._setup.current_x, 3.0);
        }
    }
}

} // namespace
} // namespace sparvel::interp
