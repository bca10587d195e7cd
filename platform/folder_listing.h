#pragma once
// A folder's entries by the bytes of their names. The file choosers of the GUI
// toolkit leave out every name that is not valid in the system's character
// set (a program copied from Windows, named in its code page): listed here,
// such a file can still be seen, chosen and opened by its own bytes.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace sparvel {

struct FolderEntry {
    std::string name;      // the name's bytes as the file system holds them
    bool isFolder = false; // a folder, or a link to one
};

// The entries of `folder`, in no particular order, without the hidden ones
// (names starting with a dot). Anything that is not a folder counts as a file
// (a pipe too: whoever opens it decides). Empty with `error` set when the
// folder cannot be read, the user's lack of permission included: a folder
// the user may not read must not pass for an empty one.
std::vector<FolderEntry> listFolder(const std::filesystem::path& folder, std::error_code& error);

// What a chooser can tell of a path named by the operator before handing it
// to whoever opens it.
struct PathCheck {
    enum class Kind {
        Missing,          // nothing is there
        Folder,           // a folder, or a link to one
        Openable,         // anything else (a pipe too: whoever opens it decides)
        FileUnreadable,   // a file that is there but that the user may not read
        FolderUnreadable, // `folder`, on the way to it, cannot be looked into
    };
    Kind kind = Kind::Missing;
    std::filesystem::path folder; // when FolderUnreadable
};
PathCheck checkPath(const std::filesystem::path& path);

// One entry of a chooser's list of file kinds: "File g-code (*.iso *.nc)".
struct NameFilter {
    std::string label;                 // the whole entry as shown
    std::vector<std::string> patterns; // "*.iso", "*.nc"; none matches all

    // '*' stands for any run of characters, '?' for one character (one byte
    // where the name is not UTF-8); letters match without regard to ASCII
    // case, as the Windows programs that write these files see them.
    bool matches(std::string_view name) const;
};

// The entries of a filter list in the form "Label (*.a *.b);;Other (*)".
// An entry without parentheses is taken as patterns of its own.
std::vector<NameFilter> parseNameFilters(std::string_view filters);

} // namespace sparvel
