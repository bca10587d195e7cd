// ngc-trace's toolpath and records under work offsets kept in the parameter
// file: the interpreter reads them when it starts, and the model must place the
// program's coordinates by the same origin, as the program's main window does.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace sparvel {
namespace {

namespace fs = std::filesystem;

class NgcTraceOrigin : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("ngc-trace-origin-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Standard output of one run; the exit code must be 0.
    std::string run(const std::string& program, const std::string& options) {
        const fs::path file = dir_ / "program.ngc";
        std::ofstream(file, std::ios::binary) << program;
        const fs::path out = dir_ / "stdout.txt";
        const std::string command = std::string(NGC_TRACE_PATH) + " '" + file.string() +
                                    "' --home '" + (dir_ / "home").string() + "/' --lang 1 " +
                                    options + " > '" + out.string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        std::ifstream in(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    fs::path dir_;
};

TEST_F(NgcTraceOrigin, MovesArePlacedByTheWorkOffsetsOfTheParameterFile) {
    // A run keeps G54 at X 30, Y 20, A 5 in the parameter file.
    const std::string set = run("G21\nG10 L2 P1 X30 Y20 A5\nM2\n", "--mode execute --quiet");
    ASSERT_EQ(set, "RESULT 1 No error\n");

    // The machine stands at zero, program X -30 Y -20 A -5: a rapid to program
    // X 10 Y 0 goes to machine X 40 Y 20 and leaves A where it is.
    const std::string out = run("G21 G90\nG0 X10 Y0\nM2\n", "--records --toolpath");
    std::smatch m;
    const std::regex rapid("cmLinearT .* x=(-?\\d+) y=(-?\\d+) z=(-?\\d+) a=(-?\\d+) ");
    ASSERT_TRUE(std::regex_search(out, m, rapid)) << out;
    const long x = std::stol(m[1]), y = std::stol(m[2]);
    EXPECT_GT(x, 0);
    EXPECT_EQ(x, 2 * y);
    EXPECT_EQ(m[3], "0");
    EXPECT_EQ(m[4], "0");

    EXPECT_NE(out.find("TOOL 1 T0 line=2 lines=0 arcs=0 rapids=1 nodes=2/0/0 contour=1 feeds=0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("RAPID_EXTENTS 0.0000 0.0000 0.0000 40.0000 20.0000 0.0000\n"),
              std::string::npos)
        << out;
    char distance[64];
    std::snprintf(distance, sizeof distance, "DISTANCE %.4f\n", std::hypot(40.0, 20.0));
    EXPECT_NE(out.find(distance), std::string::npos) << out;
}

} // namespace
} // namespace sparvel
