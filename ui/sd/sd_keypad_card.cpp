/*
 * Gives the keypad file a session on the board's card through the SD page's file manager. A
 * session holds the board and marks the controller busy from construction until it is destroyed.
 * enterWorkFolder must succeed first: it looks up or creates the Sparvel folder and its Work
 * folder and records Work. Until then every find, read, write and remove fails or finds nothing,
 * and after it they act only on Work's direct children.
 */
#include "ui/sd/sd_keypad_card.h"

#include "machine/machine_state.h"
#include "machine/sd_file_manager.h"
#include "machine/controller_com.h"
#include "machine/firmware_update.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

namespace sparvel {
namespace {

// Works on a copy, byte by byte; the cast to unsigned char keeps std::toupper defined for bytes
// above 127.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

class SdKeypadSession final : public KeypadCardSession {
public:
    // lock_ and busy_ are declared before files_, so they are constructed first and released last,
    // holding the board for the session's whole life.
    SdKeypadSession(SdFileManager& files, MachineState& state, TControllerCom& com)
        : lock_(state), busy_(com), files_(files) {}

    bool readTree() override { return files_.GetDiskDirStruct(); }

    bool enterWorkFolder(bool createMissing) override {
        // Either folder missing with createMissing false, or a failed ChNodeDir, returns false and
        // leaves folder_ as it was.
        SdNode* sparvel = folderIn("Sparvel", files_.root(), createMissing);
        SdNode* work = sparvel != nullptr ? folderIn("Work", *sparvel, createMissing) : nullptr;
        if (work == nullptr || !files_.ChNodeDir(*work))
            return false;
        folder_ = work;
        return true;
    }

    // Returns the matching entry's fn83, the name that readFile and removeFile take.
    std::optional<std::string> findFile(std::string_view upperLongName) override {
        if (const SdNode* node = byLongName(upperLongName))
            return node->entry()->fn83;
        return std::nullopt;
    }

    std::optional<std::string> readFile(const std::string& shortName) override {
        const SdNode* node = byShortName(shortName);
        std::ostringstream out;
        // A missing file and a failed read both give an empty optional, so a caller cannot tell
        // them apart.
        if (node == nullptr || !files_.ReadFileFast(*node, out))
            return std::nullopt;
        return out.str();
    }

    bool writeFile(const std::string& longName, const std::string& shortName,
                   const std::string& bytes) override {
        // Nothing is written before enterWorkFolder has succeeded.
        if (folder_ == nullptr)
            return false;
        std::istringstream in(bytes);
        return files_.WriteFileFastFromStream(*folder_, in, longName, shortName);
    }

    bool removeFile(const std::string& shortName) override {
        SdNode* node = byShortName(shortName);
        return node != nullptr && files_.RemoveFile(*node);
    }

private:
    SdNode* folderIn(const std::string& name, SdNode& parent, bool create) {
        if (SdNode* found = files_.GetFolderNode(name, parent))
            return found;
        return create ? files_.CreateDirSD(name, parent) : nullptr;
    }
    // Only the entry side is upper-cased, so the caller must pass an upper-cased name: an entry
    // "keys.txt" matches "KEYS.TXT" but never "keys.txt". An entry without a long name is compared
    // by its fn83. The first match in child order wins.
    SdNode* byLongName(std::string_view upperName) const {
        if (folder_ == nullptr)
            return nullptr;
        for (const auto& child : folder_->children()) {
            const SdEntry& e = *child->entry();
            if (upper(e.lfn.empty() ? e.fn83 : e.lfn) == upperName)
                return child.get();
        }
        return nullptr;
    }
    // Both sides are upper-cased, so this match ignores case.
    SdNode* byShortName(const std::string& shortName) const {
        if (folder_ == nullptr)
            return nullptr;
        for (const auto& child : folder_->children())
            if (upper(child->entry()->fn83) == upper(shortName))
                return child.get();
        return nullptr;
    }

    BoardCall lock_;
    UsbBusyScope busy_;
    SdFileManager& files_;
    SdNode* folder_ = nullptr;
};

} // namespace

// Each call gives a new session that holds the board until the caller drops it.
std::unique_ptr<KeypadCardSession> SdKeypadCard::open() {
    return std::make_unique<SdKeypadSession>(files_, state_, com_);
}

} // namespace sparvel
