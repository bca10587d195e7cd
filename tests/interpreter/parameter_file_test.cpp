// The parameter file "rs274ngc.var": reading at initialisation, rewriting at
// the end of a run, and what a failed save leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/canon_trace.h"
#include "interpreter/error_codes.h"
#include "interpreter/modal_tables.h"
#include "interpreter/rs274ngc.h"

#include <sys/resource.h>

namespace sparvel::interp {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Every required parameter, valued 0 except as given.
std::string requiredLines(const std::vector<std::pair<int, std::string>>& values = {}) {
    std::string text;
    for (int32_t n : _required_parameters) {
        // The list ends with RS274NGC_MAX_PARAMETERS as a marker, not as a parameter, so the file
        // has one line fewer than the list has entries.
        if (n == RS274NGC_MAX_PARAMETERS)
            break;
        std::string v = n == 5220 ? "1" : "0";
        for (const auto& [number, value] : values)
            if (number == n)
                v = value;
        text += std::to_string(n) + " " + v + "\n";
    }
    return text;
}

// Keeps the values that exit hands to the user-variable store, so tests can check them without any
// file.
class RecordingStore : public UserVariableStore {
public:
    bool SaveDataToFile(std::span<const double> values) override {
        saved.assign(values.begin(), values.end());
        return true;
    }
    std::vector<double> saved;
};

class ParameterFile : public ::testing::Test {
protected:
    // Each test gets its own folder, named after the test. It is wiped first so leftovers from an
    // earlier run cannot change what init reads. The program folder needs its trailing slash
    // because the parameter file name is added straight after it.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("sparvel-params-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        canon.setProgramFolder(dir.string() + "/");
        file = dir / "rs274ngc.var";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir, file;
    Canon canon;
    Rs274ngc interp{canon};
};

TEST_F(ParameterFile, RequiredLinesAloneInitialiseEverythingElse) {
    InterpreterUserVariable named;
    named.name = "depth";
    named.current = 2.5;
    // Named user variable 3 shows up as parameter 1003 after init, even though the file lists no
    // 1003.
    interp.userVariables.set(3, named);
    // A comment line and a blank line before the numbers are accepted.
    writeFile(file, "; offsets\n\n" + requiredLines({{5241, "12.5"}, {5220, "2"}}));
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    const auto& p = interp._setup.parameters;
    EXPECT_EQ(p[1], 0.0);
    EXPECT_EQ(p[1003], 2.5); // a named user variable
    EXPECT_EQ(p[1004], 0.0);
    EXPECT_EQ(p[5399], 0.0);
    // With 5220 = 2, the X offset comes from 5241, the second system's X. That is 5221 + 20 × (2 −
    // 1).
    EXPECT_EQ(interp._setup.origin_index, 2);
    EXPECT_EQ(interp._setup.origin_offset_x, 12.5);
}

TEST_F(ParameterFile, BrokenFilesStopTheInitialisation) {
    struct Case {
        std::string text;
        int32_t code;
    };
    // (A required number listed late is missing where its turn came.)
    std::string late = requiredLines();
    // "5220 1\n" is 7 characters. Moving it to the end leaves it missing at the point where the
    // ordered read expected it.
    late.replace(late.find("5220 1\n"), 7, "");
    late += "5220 1\n";
    std::string missing = requiredLines();
    missing.replace(missing.find("5386 0\n"), 7, "");
    // The second 5161 counts as out of order, so numbers must strictly increase. substr(7) drops
    // the first required line, "5161 0\n", so the duplicate stands in its place.
    const Case cases[] = {
        {requiredLines({{5220, "0"}}), NCE_COORDINATE_SYSTEM_INDEX_PARAMETER_5220_OUT_OF_RANGE},
        {late, NCE_REQUIRED_PARAMETER_MISSING},
        {"200 1\n100 1\n" + requiredLines(), NCE_PARAMETER_FILE_OUT_OF_ORDER},
        {"5161 0\n5161 0\n" + requiredLines().substr(7), NCE_PARAMETER_FILE_OUT_OF_ORDER},
        {missing, NCE_REQUIRED_PARAMETER_MISSING},
        {"6000 1\n" + requiredLines(), NCE_PARAMETER_NUMBER_OUT_OF_RANGE},
        // A value that is not a finite number does not count as the line.
        {requiredLines({{5221, "nan"}}), NCE_REQUIRED_PARAMETER_MISSING},
        {requiredLines({{5162, "-inf"}}), NCE_REQUIRED_PARAMETER_MISSING},
    };
    // The same interpreter is initialised again for each case, so every case depends only on the
    // file just written.
    for (const Case& c : cases) {
        writeFile(file, c.text);
        EXPECT_EQ(interp.rs274ngc_init(), c.code);
    }
}

TEST_F(ParameterFile, SavingKeepsTheListedNumbersPlusTheRequiredOnes) {
    // 100 and 5399 are not required but are listed, so the save writes them back.
    writeFile(file, "100 1\n" + requiredLines() + "5399 3\n");
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    // #101 is set but was never in the file.
    ASSERT_EQ(interp.rs274ngc_execute("#100=7.25 #101=3 #5161=-1.5"), RS274NGC_OK);
    // P3 is the third coordinate system, whose X is parameter 5221 + 20 × 2 = 5261.
    ASSERT_EQ(interp.rs274ngc_execute("G10 L2 P3 X-0.00001"), RS274NGC_OK);
    const std::string before = readFile(file);
    ASSERT_EQ(interp.rs274ngc_exitf(), RS274NGC_OK);
    const std::string saved = readFile(file);
    // The first 33 characters are "100    7.2500\n" (14) plus "5161    -1.5000\n" (16) plus "516"
    // (3). This shows the number, four spaces and the value, kept in ascending order.
    EXPECT_EQ(saved.substr(0, 33), "100    7.2500\n5161    -1.5000\n516");
    EXPECT_EQ(saved.find("101 "), std::string::npos); // never listed, not added
    EXPECT_NE(saved.find("\n5162    0.0000\n"), std::string::npos);
    // Four decimals, and more where the value needs them to read back the same.
    EXPECT_NE(saved.find("\n5261    -0.00001\n"), std::string::npos);
    EXPECT_NE(saved.find("\n5220    1.0000\n"), std::string::npos);
    // The last 16 characters are the final line, so 5399 stays after every required number.
    EXPECT_EQ(saved.substr(saved.size() - 16), "\n5399    3.0000\n");
    // The backup holds the file as it was before the save. No temporary file is left once the save
    // is done.
    EXPECT_EQ(readFile(dir / "rs274ngc.var.bak"), before);
    EXPECT_FALSE(fs::exists(dir / "rs274ngc.var.tmp"));
    // What was written reads back.
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    EXPECT_EQ(interp._setup.parameters[100], 7.25);
    EXPECT_EQ(interp._setup.parameters[5161], -1.5);
    EXPECT_EQ(interp._setup.parameters[5261], -0.00001);
}

TEST_F(ParameterFile, AFolderWithoutTheFileGetsOneWithTheRequiredNumbers) {
    // With no file, init starts from defaults. Exit then writes only the required numbers, and
    // there is nothing to back up.
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    ASSERT_EQ(interp.rs274ngc_exitf(), RS274NGC_OK);
    const std::string saved = readFile(file);
    EXPECT_EQ(saved.substr(0, 15), "5161    0.0000\n");
    EXPECT_EQ(static_cast<size_t>(std::count(saved.begin(), saved.end(), '\n')),
              _required_parameters.size() - 1);
    EXPECT_FALSE(fs::exists(dir / "rs274ngc.var.bak"));
}

TEST_F(ParameterFile, AFailedSaveLeavesTheOldFileInPlace) {
    writeFile(file, requiredLines({{5221, "4"}}));
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    interp._setup.parameters[5221] = 99;
    const std::string before = readFile(file);

    // The file changed under the run and no longer reads in order.
    writeFile(file, "200 1\n100 1\n" + before);
    // The save reads the current file again to learn which numbers to keep. Once that file is out
    // of order, the save stops before touching anything.
    EXPECT_EQ(interp.rs274ngc_exitf(), NCE_PARAMETER_FILE_OUT_OF_ORDER);
    EXPECT_EQ(readFile(file), "200 1\n100 1\n" + before);
    EXPECT_FALSE(fs::exists(dir / "rs274ngc.var.bak"));

    // Nothing can be written: beside a name this long there is no room for the
    // names of the files the backup and the new text go to first.
    const fs::path longName = dir / std::string(250, 'v');
    // A 250-character name still fits, but the name with ".bak" or ".tmp" added does not, so the
    // save fails before writing.
    writeFile(longName, before);
    EXPECT_EQ(interp.rs274ngc_save_parameters(longName.string(), interp._setup.parameters),
              NCE_CANNOT_CREATE_BACKUP_FILE);
    EXPECT_EQ(readFile(longName), before);
    EXPECT_FALSE(fs::exists(longName.string() + ".bak"));
    fs::remove(longName);

    writeFile(file, before);
    EXPECT_TRUE(interp.rs274ngc_save_parameter_file());
    EXPECT_NE(readFile(file).find("5221    99.0000\n"), std::string::npos);
    EXPECT_EQ(readFile(dir / "rs274ngc.var.bak"), before);
    // Nothing but the file and its backup is left in the folder.
    size_t entries = 0;
    // Only the parameter file and its backup remain, because the long-named file was removed
    // above.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

// A full disk, as far as this process can tell: no file may grow past a few bytes.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one. Writes past the limit then fail instead
    // of raising a deadly SIGXFSZ, because the signal is ignored.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back both the limit and the earlier handler when the scope ends, so later tests can
    // write whole files again.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ParameterFile, ASaveOnAFullDiskKeepsTheOldBackupWhole) {
    writeFile(file, requiredLines({{5221, "4"}}));
    writeFile(dir / "rs274ngc.var.bak", "the backup of an earlier save\n");
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    interp._setup.parameters[5221] = 99;
    const std::string before = readFile(file);
    {
        // The required lines alone are longer than 64 bytes, so copying the old file to make the
        // new backup cannot finish.
        FileSizeLimit full(64);
        EXPECT_EQ(interp.rs274ngc_save_parameters(file.string(), interp._setup.parameters),
                  NCE_CANNOT_CREATE_BACKUP_FILE);
    }
    // The earlier backup is still whole. It must not be overwritten until the new copy is
    // complete.
    EXPECT_EQ(readFile(dir / "rs274ngc.var.bak"), "the backup of an earlier save\n");
    EXPECT_EQ(readFile(file), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2u) << "a partial file was left behind";

    // After the limit is lifted, the same save succeeds and the backup becomes the file as it
    // stood before.
    EXPECT_TRUE(interp.rs274ngc_save_parameter_file());
    EXPECT_EQ(readFile(dir / "rs274ngc.var.bak"), before);
}

TEST_F(ParameterFile, NothingIsSavedAfterAFailedInitialisation) {
    RecordingStore store;
    interp.setUserVariableStore(&store);
    std::string missing = requiredLines({{5221, "4"}});
    missing.replace(missing.find("5386 0\n"), 7, "");
    writeFile(file, missing);
    ASSERT_EQ(interp.rs274ngc_init(), NCE_REQUIRED_PARAMETER_MISSING);
    // Exit returns the initialisation error again and writes neither the file nor the store.
    EXPECT_EQ(interp.rs274ngc_exitf(), NCE_REQUIRED_PARAMETER_MISSING);
    EXPECT_EQ(readFile(file), missing);
    EXPECT_TRUE(store.saved.empty());
}

// A parameter file with a NUL in it, or far larger than one (a planted file
// of gigabytes, sparse here), is refused unread and named; the offsets are not
// taken from it, and the exit leaves it as it was.
TEST_F(ParameterFile, AFileWithANulOrLargerThanAParameterFileIsRefusedNamedAndKept) {
    // The explicit length of 8 keeps the NUL inside the string; without it the literal would end
    // at "5399 1".
    const std::string withNul = requiredLines({{5221, "4"}}) + std::string("5399 1\0\n", 8);
    // Every line ends in a newline, so the newline count is the number of the last line, the one
    // that holds the NUL.
    const size_t nulLine = static_cast<size_t>(std::count(withNul.begin(), withNul.end(), '\n'));
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t size;
        std::string said;
    };
    const Case cases[] = {
        {"a NUL", withNul, 0,
         "The file " + file.string() + " holds a NUL byte in line " + std::to_string(nulLine) +
             " and cannot be opened."},
        {"gigabytes", "", uint64_t{3} << 30, "The file " + file.string() + " is larger than 8 MB and cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        // An empty `bytes` marks the sparse case.
        if (c.bytes.empty())
            fs::resize_file(file, c.size);
        const auto time = fs::last_write_time(file);
        EXPECT_EQ(interp.rs274ngc_init(), NCE_CANNOT_OPEN_VARIABLE_FILE);
        EXPECT_EQ(interp.parameterFileRefusal(), c.said);
        EXPECT_EQ(interp._setup.origin_offset_x, 0.0);
        // A refused file is never rewritten. Its time and size stay the same, and no backup
        // appears beside it.
        EXPECT_NE(interp.rs274ngc_exitf(), RS274NGC_OK);
        EXPECT_FALSE(interp.rs274ngc_save_parameter_file());
        EXPECT_EQ(fs::last_write_time(file), time);
        EXPECT_EQ(fs::file_size(file), c.bytes.empty() ? c.size : c.bytes.size());
        EXPECT_FALSE(fs::exists(file.string() + ".bak"));
    }
}

TEST_F(ParameterFile, ExitSavesTheUserVariablesFromTheirParameters) {
    RecordingStore store;
    interp.setUserVariableStore(&store);
    InterpreterUserVariable named;
    named.name = "count";
    // Named variable 0 is parameter 1000.
    interp.userVariables.set(0, named);
    ASSERT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
    // #1199 is the last user variable, index 199.
    ASSERT_EQ(interp.rs274ngc_execute("#count=4 #1199=2"), RS274NGC_OK);
    EXPECT_EQ(interp.rs274ngc_exitf(), RS274NGC_OK);
    // The store gets all 200 user variables, parameters 1000 to 1199, in index order.
    ASSERT_EQ(store.saved.size(), 200u);
    EXPECT_EQ(store.saved[0], 4.0);
    EXPECT_EQ(store.saved[199], 2.0);
    // The named variable's current value is updated from its parameter as well.
    EXPECT_EQ(interp.userVariables.at(0).current, 4.0);
}

TEST_F(ParameterFile, AFolderPathTooLongForTheNameIsRefused) {
    // Cutting the path would read and rewrite another file.
    canon.setProgramFolder("/" + std::string(250, 'p') + "/");
    // The folder plus "rs274ngc.var" is too long for the name, so init refuses it, and the save
    // after it is refused too.
    EXPECT_EQ(interp.rs274ngc_init(), NCE_FILE_NAME_TOO_LONG);
    EXPECT_FALSE(interp.rs274ngc_save_parameter_file());
}

} // namespace
} // namespace sparvel::interp
