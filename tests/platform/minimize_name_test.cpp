// Shortening a file name for a menu entry of a given width: folders after the
// drive give way to an ellipsis, from the first on, until the name fits.

#include "platform/minimize_name.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

// One unit per character, so widths are character counts.
int chars(std::string_view text) {
    return static_cast<int>(text.size());
}

TEST(MinimizeName, DropsTheFirstFoldersUntilTheNameFits) {
    const struct {
        const char* name;
        int width;
        const char* shown;
    } cases[] = {
        {"/home/op/jobs/part.nc", 30, "/home/op/jobs/part.nc"}, // fits as it is
        {"/home/op/jobs/part.nc", 21, "/home/op/jobs/part.nc"}, // exactly fits
        {"/home/op/jobs/part.nc", 20, "/.../op/jobs/part.nc"},
        {"/home/op/jobs/part.nc", 17, "/.../jobs/part.nc"},
        {"/home/op/jobs/part.nc", 12, "/.../part.nc"},
        {"/home/op/jobs/part.nc", 11, ".../part.nc"},
        {"/home/op/jobs/part.nc", 5, "part.nc"}, // the file name however wide
        {"C:\\Lavori\\Clienti\\Rossi\\flangia.nc", 31, "C:\\...\\Clienti\\Rossi\\flangia.nc"},
        {"C:\\Lavori\\Clienti\\Rossi\\flangia.nc", 20, "C:\\...\\flangia.nc"},
        {"jobs/part.nc", 11, ".../part.nc"}, // a relative name has no root to keep
        {"part_without_folder.nc", 5, "part_without_folder.nc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinimizeName(c.name, c.width, chars), c.shown) << c.name << " in " << c.width;
}

} // namespace
} // namespace sparvel
