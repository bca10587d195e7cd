#pragma once
// The keypad file "Keypad.ini" in the folder Sparvel/Work of the board's SD
// card: one line per key F3 .. F6, each the name of an SD program (without its
// extension) that the key starts, or "AUX<n>_<output>" for the key's auxiliary
// output. The board reads the file; the program reads and writes it.

#include "config/config_snapshot.h"
#include "config/file_line_refusal.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

inline constexpr int kKeypadKeys = 4; // F3 .. F6
using KeypadFields = std::array<std::string, kKeypadKeys>;

// "AUX1_" .. "AUX4_" for key 0 (F3) .. 3 (F6).
std::string auxPrefix(int key);
// The output of the key's auxiliary function: OutputBits entry 4 + key (the
// outputs of M90, M92, M94, M96); -1 when none is assigned.
int32_t auxOutput(const ConfigSnapshot& s, int key);
// The field of a checked "OUT AUX" box: the prefix and the output number.
std::string auxFieldText(const ConfigSnapshot& s, int key);
bool isAuxField(std::string_view text, int key);

// Longest name of a card program a key field takes: the name part of a card
// file's short (8.3) name.
inline constexpr size_t kKeypadProgramNameMax = 8;
// What a key's field may hold: a card program's name (letters, digits, "_"
// and "-"; empty for none) or the key's "AUX<n>_<output>".
bool isKeypadFieldText(std::string_view text, int key);

// The file's lines (CR LF or LF) into the four fields; missing lines stay empty.
KeypadFields keypadFieldsFromText(std::string_view text);
// The four fields as four lines ending CR LF.
std::string keypadFileText(const KeypadFields& fields);

// One session with the card: the lead's binding holds the board (coCCom and
// USBBusy) from its creation to its destruction, so the polling thread leaves
// the board alone meanwhile and the board is freed on every path.
class KeypadCardSession {
public:
    virtual ~KeypadCardSession() = default;
    // Reads the card's folder tree; false when there is no card.
    virtual bool readTree() = 0;
    // Finds Sparvel/Work under the card's first node, creating a missing folder
    // when `createMissing`, and makes it the board's current folder. False when a
    // folder is missing (or could not be created).
    virtual bool enterWorkFolder(bool createMissing) = 0;
    // The 8.3 name of the entry of the current folder whose long name, upper-cased,
    // is `upperLongName`.
    virtual std::optional<std::string> findFile(std::string_view upperLongName) = 0;
    virtual std::optional<std::string> readFile(const std::string& shortName) = 0;
    virtual bool writeFile(const std::string& longName, const std::string& shortName,
                           const std::string& bytes) = 0;
    virtual bool removeFile(const std::string& shortName) = 0;
};

class KeypadCard {
public:
    virtual ~KeypadCard() = default;
    virtual std::unique_ptr<KeypadCardSession> open() = 0;
};

enum class KeypadStatus {
    Read,
    Saved,
    NoCard,
    NotFound,
    ReadFailed,
    FolderFailed,
    WriteFailed,
    AuxWithoutOutput
};

// The operator's text for a result (untranslated source).
std::string_view keypadStatusText(KeypadStatus status);

struct KeypadReadResult {
    KeypadStatus status = KeypadStatus::NoCard;
    KeypadFields fields;
    std::vector<RefusedFileLine> refused; // lines left out, their fields empty
};
// A line that is not what its key's field may hold (isKeypadFieldText) is
// refused and its field left empty; the other keys are filled.
KeypadReadResult readKeypadFile(KeypadCard& card);
// The operator's message about the refused lines; empty when none.
std::string keypadRefusalText(const KeypadReadResult& result);

// Writes the fields. The new file is written under a name of its own first,
// and only once it is on the card does it replace the old file, so a card that
// fails the write keeps the old file. A field of an auxiliary function with no
// output (AUX<n>_-1) is refused before the card is touched; `refusedKey` then
// names its key (0 = F3).
KeypadStatus writeKeypadFile(KeypadCard& card, const KeypadFields& fields,
                             int* refusedKey = nullptr);

} // namespace sparvel
