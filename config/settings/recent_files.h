#pragma once
// The recent-files list: the last eight program files opened or saved, newest
// first, kept in section "MRU" of "Sparvel.ini" under the keys "1" (newest) to
// "8". The menu that shows it binds to this model and rebuilds its entries from
// captions() whenever the list tells it that it changed.

#include "platform/ini_file.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

inline constexpr int kMaxRecentFiles = 8;
inline constexpr char kRecentFilesSection[] = "MRU";
// Names are short strings.
inline constexpr size_t kMaxRecentFileNameBytes = 255;

class TMRUList {
public:
    // Called with the clicked entry's index and file name; setting `remove`
    // takes the entry out of the list (the file no longer exists).
    using TMRUEvent = std::function<void(int index, const std::string& fileName, bool& remove)>;

    explicit TMRUList(TMRUEvent onClick = {}) : onClick_(std::move(onClick)) {}

    // Puts the name first: a name already in the list moves to the top, and a
    // ninth name pushes out the oldest. Names are compared exactly.
    void Add(std::string_view filename);
    void Remove(int i);
    int IndexOf(std::string_view fn) const;
    void ClearItems();
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<std::string>& Items() const { return items_; }

    // "1 - <name>", "2 - <name>", ...; `shorten` fits a name to the menu's
    // width (identity when not given).
    std::vector<std::string>
    captions(const std::function<std::string(const std::string&)>& shorten = {}) const;

    // A click on the entry with tag i.
    void MenuClick(int i);

    // Loads keys "8" down to "1", so that key "1" ends up first; empty values
    // are skipped without leaving gaps.
    void GetFromIniFile(const IniFile& ini);
    // Replaces the whole section with the entries now in the list, so that an
    // entry removed during the run does not come back at the next start.
    // Throws IniWriteError.
    void WriteToIniFile(IniFile& ini) const;

    // Told after every change of the entries (the menu rebuilds itself).
    std::function<void()> onChanged;

private:
    void changed() const;

    TMRUEvent onClick_;
    std::vector<std::string> items_; // index 0 the newest
};

} // namespace sparvel
