// File names that are not UTF-8: shown readably, and kept byte for byte in the
// settings files without making them anything but UTF-8 text.

#include "config/settings/file_name_text.h"
#include "config/settings/recent_files.h"
#include "platform/utf8_text.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace sparvel;

namespace {

const std::string kWindowsName = "/nc/pi\350ce.nc"; // "pièce" in Windows-1252

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(FileNameText, ShowsEachPartOfAPathReadably) {
    struct Case {
        std::string bytes, shown;
    };
    const Case cases[] = {
        {"/nc/pi\303\250ce.nc", "/nc/pi\303\250ce.nc"},               // UTF-8 as it is
        {kWindowsName, "/nc/pi\303\250ce.nc"},                        // the code page's è
        {"/caf\303\251/pi\350ce.nc", "/caf\303\251/pi\303\250ce.nc"}, // a UTF-8 folder kept
        {"/nc/\x80\x81.nc", "/nc/\xe2\x82\xac\xef\xbf\xbd.nc"},       // €, then a hole
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileNameText(c.bytes), c.shown) << c.bytes;
}

TEST(FileNameText, StoredFormCarriesEveryNameBackAsItWas) {
    struct Case {
        std::string bytes, stored;
    };
    const Case cases[] = {
        {"/nc/part 1.nc", "/nc/part 1.nc"},
        {"/nc/pi\303\250ce.nc", "/nc/pi\303\250ce.nc"},
        {"", ""},
        {kWindowsName, "file:///nc/pi%E8ce.nc"},
        {"/nc/50%\xb0 x.nc", "file:///nc/50%25%B0%20x.nc"},
        {"file:///a.nc", "file://file:///a.nc"}, // never read as an address
        {"/nc/line\nbreak.nc", "file:///nc/line%0Abreak.nc"},
        {"/nc/trailing.nc ", "file:///nc/trailing.nc%20"}, // an ini value loses its end blanks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedFileName(c.bytes), c.stored) << c.bytes;
        EXPECT_EQ(fileNameFromStored(c.stored), c.bytes) << c.stored;
    }
    // A hand-written address with a broken escape keeps what it cannot read.
    EXPECT_EQ(fileNameFromStored("file:///nc/a%G1%4"), "/nc/a%G1%4");
}

TEST(FileNameText, RecentFilesGoThroughTheIniFileByteForByte) {
    TempFolder dir;
    const std::string path = dir.path("Sparvel.ini");
    std::ofstream(path) << "[Settings]\nLanguage=1\n";
    {
        IniFile ini(path);
        TMRUList list;
        list.Add("/nc/plain.nc");
        list.Add(kWindowsName);
        list.WriteToIniFile(ini);
    }
    const std::string text = fileText(path);
    EXPECT_TRUE(isUtf8(text)) << text;
    EXPECT_NE(text.find("1=file:///nc/pi%E8ce.nc"), std::string::npos) << text;
    EXPECT_NE(text.find("2=/nc/plain.nc"), std::string::npos) << text;

    IniFile again(path);
    TMRUList read;
    read.GetFromIniFile(again);
    EXPECT_EQ(read.Items(), (std::vector<std::string>{kWindowsName, "/nc/plain.nc"}));
}

} // namespace
