/*
 * Keeps recent file names newest first and reports each real change through onChanged, so a bound
 * menu can rebuild. Add, Remove and ClearItems are the only mutators. MenuClick passes a click to
 * the owner's handler and may remove that entry afterwards. The INI routines load through Add and
 * store by rewriting the whole section.
 */
#include "recent_files.h"

#include "config/settings/ansi_text.h"
#include "config/settings/file_name_text.h"

namespace sparvel {

void TMRUList::changed() const {
    if (onChanged)
        onChanged();
}

void TMRUList::Add(std::string_view filename) {
    // Cutting before the lookup means a long name matches its stored, cut form.
    std::string name(cutUtf8(filename, kMaxRecentFileNameBytes));
    int i = IndexOf(name);
    // Already first: nothing moves and onChanged is not called.
    if (i == 0)
        return;
    if (i > 0)
        items_.erase(items_.begin() + i);
    // After any erase, a full list of 8 is trimmed to 7 so the insert brings it back to 8.
    if (static_cast<int>(items_.size()) >= kMaxRecentFiles)
        items_.resize(kMaxRecentFiles - 1);
    items_.insert(items_.begin(), std::move(name));
    changed();
}

void TMRUList::Remove(int i) {
    if (i < 0 || i >= Count())
        return;
    items_.erase(items_.begin() + i);
    changed();
}

int TMRUList::IndexOf(std::string_view fn) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == fn)
            return static_cast<int>(i);
    return -1;
}

void TMRUList::ClearItems() {
    if (items_.empty())
        return;
    items_.clear();
    changed();
}

std::vector<std::string>
TMRUList::captions(const std::function<std::string(const std::string&)>& shorten) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < items_.size(); ++i)
        out.push_back(std::to_string(i + 1) + " - " + (shorten ? shorten(items_[i]) : items_[i]));
    return out;
}

void TMRUList::MenuClick(int i) {
    if (i < 0 || i >= Count() || !onClick_)
        return;
    // A copy, because the handler may reorder items_ and invalidate a reference into it.
    std::string name = items_[static_cast<size_t>(i)];
    bool remove = false;
    onClick_(i, name, remove);
    // The handler may have changed the list (opening the file puts it first):
    // remove the entry it was told about, wherever it stands now.
    if (remove)
        Remove(IndexOf(name));
}

void TMRUList::GetFromIniFile(const IniFile& ini) {
    ClearItems();
    // Each Add puts its name first, so reading from 8 down leaves key "1" on top. onChanged fires
    // once per name added.
    for (int n = kMaxRecentFiles; n >= 1; --n) {
        std::string name =
            fileNameFromStored(ini.ReadString(kRecentFilesSection, std::to_string(n), ""));
        if (!name.empty())
            Add(name);
    }
}

void TMRUList::WriteToIniFile(IniFile& ini) const {
    IniFile::Batch batch(ini);
    ini.EraseSection(kRecentFilesSection);
    for (size_t i = 0; i < items_.size(); ++i)
        ini.WriteString(kRecentFilesSection, std::to_string(i + 1), storedFileName(items_[i]));
    batch.commit();
}

} // namespace sparvel
