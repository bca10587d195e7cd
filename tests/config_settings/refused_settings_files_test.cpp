// Every settings-type file of the program folder is of a kind that is never
// large. Planted with a NUL (a cut copy, a disk's garbage) or far larger than
// its kind (a planted file of gigabytes, sparse here so that it costs no
// disk), it is refused at its read, named with the reason, and no later write
// of the program replaces it: what it held was never seen.

#include "config/settings/main_settings_file.h"
#include "config/settings/maintenance_counters.h"
#include "config/settings/user_variables.h"

#include "temp_folder.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

using namespace sparvel;
namespace fs = std::filesystem;

namespace {

struct SettingsFileCase {
    const char* file;
    // Reads the file as the program does at its start; returns the refusal said.
    std::function<std::string(const std::string& folder)> read;
    // Every write the program makes of it later (a save, the end of a run, the exit).
    std::function<void(const std::string& folder)> write;
};

// The readers and writers of one program folder, alive across read and write.
struct ProgramReaders {
    explicit ProgramReaders(const std::string& folder)
        : config(folder), settings(folder, config),
          maintenance(folder + kMaintenanceFileName, [] { return AxisValues{}; }) {}
    ConfigurationStore config;
    RegistryUnit settings;
    TUserVariables variables;
    TMaintenanceCounters maintenance;
};

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts)
        all += t + "\n";
    return all;
}

TEST(RefusedSettingsFiles, AFileWithANulOrLargerThanItsKindIsRefusedNamedAndNeverWrittenOver) {
    std::unique_ptr<ProgramReaders> p;
    // The settings and the machine profiles are read and written together.
    const auto readSettings = [&](const std::string&) {
        p->settings.CheckINI();
        p->settings.ReadINI();
        return joined(p->settings.readRefusals());
    };
    const auto writeSettings = [&](const std::string&) { p->settings.WriteINI(0); };
    const std::vector<SettingsFileCase> readers{
        {"Sparvel.ini", readSettings, writeSettings},
        {"Machines.ini", readSettings, writeSettings},
        {"rs274ngc.tool_default",
         [&](const std::string&) { return p->config.loadToolFile().readRefusal + "\n"; },
         [&](const std::string&) { p->config.SaveToolFile(); }},
        {kUserVariablesFileName,
         [&](const std::string& folder) {
             std::string refusal;
             p->variables.ReadUserVar(folder + kUserVariablesFileName, nullptr, &refusal);
             return refusal + "\n";
         },
         [&](const std::string& folder) { p->variables.SaveDataToFile(folder + kUserVariablesFileName); }},
        {kMaintenanceFileName,
         [&](const std::string&) {
             p->maintenance.readFile();
             return p->maintenance.readRefusal() + "\n";
         },
         [&](const std::string&) { p->maintenance.writeFile(); }},
    };
    struct Planting {
        const char* what;
        uint64_t size;       // sparse, when the bytes are empty
        std::string bytes;
        std::string reason;  // the refusal after the file's name
    };
    const std::vector<Planting> plantings{
        {"a NUL", 0, std::string("[Settings]\r\nLanguage=1\r\n\0\0\0\0", 28),
         " holds a NUL byte in line 3 and cannot be opened."},
        {"gigabytes", uint64_t{3} << 30, "", " is larger than "},
    };
    for (const SettingsFileCase& r : readers) {
        for (const Planting& planting : plantings) {
            SCOPED_TRACE(std::string(r.file) + " with " + planting.what);
            TempFolder folder;
            const std::string path = folder.path(r.file);
            std::ofstream(path, std::ios::binary) << planting.bytes;
            if (planting.bytes.empty())
                fs::resize_file(path, planting.size);
            const auto size = fs::file_size(path);
            const auto time = fs::last_write_time(path);
            p = std::make_unique<ProgramReaders>(folder.root());

            const std::string said = r.read(folder.root());
            EXPECT_NE(said.find("The file " + path + planting.reason), std::string::npos) << said;

            EXPECT_THROW(r.write(folder.root()), std::runtime_error);
            EXPECT_EQ(fs::file_size(path), size);
            EXPECT_EQ(fs::last_write_time(path), time);
            if (!planting.bytes.empty()) {
                EXPECT_EQ(test_support::readFile(path), planting.bytes);
            }
            p.reset();
        }
    }
}

} // namespace
