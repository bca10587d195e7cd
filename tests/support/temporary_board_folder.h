#pragma once
// A board folder of the test's own, named by SPARVEL_BOARD_DIR while the
// object lives, so that nothing ever sees the user's boards.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace sparvel::test_support {

class TemporaryBoardFolder {
public:
    explicit TemporaryBoardFolder(const std::string& name) : folder_(name) {
        ::setenv("SPARVEL_BOARD_DIR", folder_.path().c_str(), 1);
    }
    ~TemporaryBoardFolder() { ::unsetenv("SPARVEL_BOARD_DIR"); }
    TemporaryBoardFolder(const TemporaryBoardFolder&) = delete;
    TemporaryBoardFolder& operator=(const TemporaryBoardFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
};

} // namespace sparvel::test_support
