#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "interp_fixture.h"

namespace sparvel::interp {
namespace {

namespace fs = std::filesystem;

struct HomeFile {
    std::string name;
    std::string text;
};

// Runs ngc-trace on `program` in a program folder holding `files`; its whole output.
std::string runTrace(const std::string& program, const std::string& options,
                     const std::vector<HomeFile>& files = {}) {
    // CTest runs the cases of this file in parallel processes: each needs its own folder.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("ngc-trace-" + std::string(test->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    for (const HomeFile& f : files)
        std::ofstream(dir / "home" / f.name, std::ios::binary) << f.text;
    const fs::path file = dir / "program.ngc";
    std::ofstream(file, std::ios::binary) << program;
    const std::string command = std::string(NGC_TRACE_PATH) + " " + file.string() + " --home " +
                                (dir / "home").string() + " " + options;
    std::string out;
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
    EXPECT_EQ(runTrace(program, "--lang 1 --quiet"), "RESULT 1 No error\n");
}

TEST(NgcTrace, ResultLineCarriesTheFirstErrorInTheChosenLanguage) {
    EXPECT_EQ(runTrace("G0 X1\nG1 X[1/0]\nG0 X3\n", "--lang 2 --quiet"),
              "RESULT 10 Versuch einer Division durch null\n");
    EXPECT_EQ(runTrace("%\nG0 X1\n%\n", "--lang 0 --quiet"), "RESULT 3 Nessun errore\n");
    EXPECT_EQ(runTrace("G0 X1\n", "--lang 1 --quiet"),
              "RESULT 81 File ended with no percent sign or program end\n");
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
    parameters += "5220 2\n";
    for (int system = 1; system <= 9; ++system)
        for (int k = 1; k <= 6; ++k)
            parameters += std::to_string(5200 + 20 * system + k) +
                          (system == 2 && k == 1 ? " 100.5\n" : " 0\n");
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

TEST(ProgramEnd, M2ResetsTheModalState) {
    test::InterpHarness h;
    h.interp._setup.parameters[5241] = 100; // G55 X offset
    ASSERT_EQ(h.line("G55 G91 G0 X1"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.current_x, -99.0);
    EXPECT_EQ(h.line("M2"), RS274NGC_EXIT);
    const TSetup_struct& s = h.interp._setup;
    EXPECT_EQ(s.origin_index, 1);
    EXPECT_EQ(s.parameters[5220], 1.0);
    EXPECT_EQ(s.current_x, 1.0); // same machine position, G54 coordinates
    EXPECT_EQ(s.distance_mode, MODE_ABSOLUTE);
    EXPECT_EQ(s.motion_mode, G_1);
}

TEST(ProgramEnd, FeedIsRequiredForG1) {
    test::InterpHarness h;
    EXPECT_EQ(h.line("G1 X1"), NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE);
    EXPECT_EQ(h.line("G1 F500"), RS274NGC_OK);
    EXPECT_EQ(h.trace.lines.back(),
              "0 STRAIGHT_FEED(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)");
    EXPECT_EQ(h.line("G20"), NCE_UNITS_INCH_UNSUPPORTED);
    EXPECT_EQ(h.interp._setup.length_units, CANON_UNITS_MM);
}

} // namespace
} // namespace sparvel::interp
