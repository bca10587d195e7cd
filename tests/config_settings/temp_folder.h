#pragma once
// A fresh program folder for one test, removed afterwards.

#include <string>

#include "tests/support/temp_folder.h"

class TempFolder {
public:
    // The folder with a trailing separator, as the program folder is kept.
    std::string root() const { return folder_.str(); }
    std::string path(const std::string& name) const { return folder_.str() + name; }

private:
    sparvel::test_support::TempFolder folder_{"settings"};
};
