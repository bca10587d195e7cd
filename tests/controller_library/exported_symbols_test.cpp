// The shared library exports exactly the interface's 63 names, nothing else.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// A set, so a name listed twice would shrink the count and fail the check for 63 entries.
const std::set<std::string> kExports = {
    "MVGetUSBController",
    "MVOpenUSB",
    "MVCloseUSB",
    "MVUSBCheck",
    "MVGetUSBPID",
    "MVUpdatePID",
    "MVPurge",
    "MVMoveXYZABC",
    "MVMoveArcCW",
    "MVBacklashMove",
    "MVJogAxis",
    "MVHomeAxis",
    "MVProbe",
    "MVDelay",
    "MVSetAcceleration",
    "MVSetPosition",
    "MVSetOrigin",
    "MVSetOutputs",
    "MVSetOutputsI",
    "MVWaitInput",
    "MVSelectTool",
    "MVSetFeedOverride",
    "MVEnableTHC",
    "MVSetDAC",
    "MVSetDACI",
    "MVSetSpindleOverride",
    "MVSetTHC",
    "MVStop",
    "MVReset",
    "MVPause",
    "MVRestart",
    "MVPrgPause",
    "MVDo3DScan",
    "MVGetPosition",
    "MVReadInputs",
    "MVReadProbe",
    "MVGetVersion",
    "MVGetSpindleValues",
    "MVReadScanData",
    "MVScanConfig",
    "MVStoreConfig",
    "MVReadConfig",
    "MVConfigMatch",
    "MVReprogramFirmware",
    "MVStartFromSD",
    "MVGetDriveInfo",
    "MVGetFreeDisk",
    "MVFindFirst",
    "MVFindNext",
    "MVChangeDir",
    "MVMDir",
    "MVRemove",
    "MVFopen",
    "MVFclose",
    "MVFread",
    "MVFWrite",
    "MVReadFileSectors",
    "MVFWriteSectors",
    "MVSetClock",
    "MVClearPath",
    "MVAddPositionToPath",
    "MVExecutePath",
    "MVGetPathInfo",
};

// Runs nm on the library through popen and keeps the third field of each line that splits into
// address, type and name; everything from the first '@' is cut, so versioned entries compare by
// their bare name. If popen fails, the result is an empty set.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Lines that do not yield three fields are skipped.
        if (fields >> address >> type >> name) {
            // Version definition entries (type A) are not functions or data.
            if (type != "A")
                names.insert(name.substr(0, name.find('@')));
        }
    }
    ::pclose(pipe);
    return names;
}

} // namespace

// The check runs both ways: every listed name must be exported, and every exported name must be
// listed.
TEST(SharedLibrary, ExportsExactlyTheInterface) {
    ASSERT_EQ(kExports.size(), 63u);
    std::set<std::string> exported = definedDynamicSymbols(MORVANE_LIBRARY_PATH);
    // An empty set means nm produced nothing or could not run, so the test stops here rather than
    // reporting all 63 names as missing.
    ASSERT_FALSE(exported.empty()) << "nm listed nothing for " << MORVANE_LIBRARY_PATH;
    for (const auto& name : kExports)
        EXPECT_TRUE(exported.count(name)) << "missing export " << name;
    for (const auto& name : exported)
        EXPECT_TRUE(kExports.count(name)) << "unexpected export " << name;
}
