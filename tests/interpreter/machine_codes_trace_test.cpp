// Golden traces of ngc-trace for compensation, canned cycles, probing,
// reference searches and input waits. Each folder of golden/ holds
// "program.ngc", the expected output "expected.txt" and, where the program
// needs one, a program folder "home/" (tool file, machine profile). Running
// with SPARVEL_UPDATE_GOLDEN=1 rewrites the expected files instead.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace sparvel::interp {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, so line endings compare exactly; a file that cannot be opened
// gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh program folder per run: ngc-trace may write into it.
fs::path freshHome(const std::string& name) {
    // The process id in the name keeps parallel test processes apart, and any leftover from an
    // earlier run is removed first.
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("golden-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string runTrace(const fs::path& program, const fs::path& home, const std::string& options) {
    const fs::path out = home / "trace.out";
    // ngc-trace writes both its output and its errors into trace.out inside the home folder, and
    // the home path gets a trailing slash. The command must exit with 0 even for programs that end
    // at an error.
    const std::string command = std::string(NGC_TRACE_PATH) + " '" + program.string() +
                                "' --home '" + home.string() + "/' " + options + " > '" +
                                out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readAll(out);
}

// Parameterised by the name of a folder under GOLDEN_DIR.
class GoldenTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTrace, MatchesTheExpectedOutput) {
    const fs::path dir = fs::path(GOLDEN_DIR) / GetParam();
    const fs::path home = freshHome(GetParam());
    // Only folders with a home/ bring files such as a tool file into the fresh home.
    if (fs::exists(dir / "home"))
        fs::copy(dir / "home", home, fs::copy_options::recursive);
    const std::string out = runTrace(dir / "program.ngc", home, "--lang 1");
    // With the variable set to 1, the current output becomes the expected file and the comparison
    // is skipped.
    if (const char* update = std::getenv("SPARVEL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(dir / "expected.txt", std::ios::binary) << out;
        GTEST_SKIP() << "rewrote " << (dir / "expected.txt");
    }
    EXPECT_EQ(out, readAll(dir / "expected.txt"));
    fs::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(MachineCodes, GoldenTrace,
                         ::testing::Values("comp_open_contour", "comp_closed_contour",
                                           "comp_concave", "cycles_xy", "cycles_yz", "cycles_xz",
                                           "probe", "home_by_axes", "home_by_sequence",
                                           "wait_input"));

// Programs that end at their error: the result line names it.
TEST(GoldenTrace, ErrorsEndTheProgramWithTheirMessage) {
    struct Case {
        const char* program;
        const char* result;
    };
    const Case cases[] = {
        {"F100\nG41 D1\nG1 X1 Y1\n", "RESULT 70 Cutter gouging with cutter radius comp\n"},
        {"G18\nG41 D1\n", "RESULT 53 Cannot turn cutter radius comp on out of xy plane\n"},
        {"G41 D1\nG18\n", "RESULT 64 Cannot use xz plane with cutter radius comp\n"},
        {"G41 D1\nG42 D1\n", "RESULT 54 Cannot turn cutter radius comp on when on\n"},
        {"F100\nG81 X0 Z-5\n", "RESULT 146 R clearance plane unspecified in cycle\n"},
        {"G81 X0 Z-5 R2\n", "RESULT 199 Cannot do Cycle with zero feed rate\n"},
        {"F100\nG81 X0 Z-5 R-6\n", "RESULT 150 R less than z in cycle in xy plane\n"},
        {"F100\nG19 G81 Y0 R2\n", "RESULT 191 X value unspecified in yz plane canned cycle\n"},
        {"F100\nG84 X0 Z-5 R2\n", "RESULT 157 Spindle not turning clockwise in g84\n"},
        {"F100\nG38.2 Z-0.2\n", "RESULT 162 Start point too close to probe point\n"},
        {"F100\nG38.2 A10 Z-10\n", "RESULT 44 Cannot move rotary axes during probing\n"},
        {"G93\nG38.2 Z-10 F1\n", "RESULT 47 Cannot probe in inverse time feed mode\n"},
        {"M66 P8 L0\n", "RESULT 201 Invalid P number with M66\n"},
        {"M66 P3 L2\n", "RESULT 202 Invalid L number with M66\n"},
        {"M66 L1\n", "RESULT 203 Missing P number with M66\n"},
        {"M66 P3\n", "RESULT 204 Missing L number with M66\n"},
    };
    // One home serves all cases, holding the files of comp_concave's home, and each case
    // overwrites program.ngc in it.
    const fs::path home = freshHome("errors");
    fs::copy(fs::path(GOLDEN_DIR) / "comp_concave" / "home", home);
    for (const Case& c : cases) {
        const fs::path program = home / "program.ngc";
        std::ofstream(program, std::ios::binary) << c.program;
        // With --quiet the whole output is the RESULT line, naming the code and message of the
        // error that ended the program.
        EXPECT_EQ(runTrace(program, home, "--lang 1 --quiet"), c.result) << c.program;
    }
    fs::remove_all(home);
}

} // namespace
} // namespace sparvel::interp
