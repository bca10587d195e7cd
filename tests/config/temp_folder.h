#pragma once
// A program folder of its own for each test, removed afterwards.

#include <filesystem>
#include <string>

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace sparvel::test {

class TempFolder {
public:
    // With the trailing separator, as the program folder is given.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

    void write(const std::string& name, const std::string& text) const {
        test_support::writeFile(file(name), text);
    }
    std::string read(const std::string& name) const { return test_support::readFile(file(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    test_support::TempFolder folder_{"config"};
    std::string path_ = folder_.str();
};

} // namespace sparvel::test
