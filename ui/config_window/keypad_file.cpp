/*
 * Converts between the four keypad fields and the text of Keypad.ini, and moves that text to and
 * from the board's SD card through one KeypadCardSession per call. Reading opens a session, reads
 * the folder tree, enters the work folder without creating it, finds and reads the file, splits it
 * into lines and empties each field that isKeypadFieldText refuses, recording a refused line for
 * it. Writing refuses an auxiliary field without an output before opening a session, then writes
 * the text under the .new name, removes the old file, writes it again under the final name and
 * removes the .new file last. Each KeypadStatus has an operator message in keypadStatusText.
 */
#include "keypad_file.h"

#include "platform/translation.h"

#include <algorithm>

namespace sparvel {

namespace {

// The long names are written with a file; findFile looks entries up by the upper-cased long name,
// hence the separate upper forms.
constexpr char kKeypadLongName[] = "Keypad.ini";
constexpr char kKeypadShortName[] = "KEYPAD.INI";
constexpr char kKeypadUpperName[] = "KEYPAD.INI";
// The new file's own name until it has reached the card whole.
constexpr char kNewLongName[] = "Keypad.new";
constexpr char kNewShortName[] = "KEYPAD.NEW";
constexpr char kNewUpperName[] = "KEYPAD.NEW";

} // namespace

std::string auxPrefix(int key) {
    return "AUX" + std::to_string(key + 1) + "_";
}

// Entry 4 + key of OutputBits, read with at(), so a key outside the array throws.
int32_t auxOutput(const ConfigSnapshot& s, int key) {
    return s.OutputBits.at(4 + key);
}

std::string auxFieldText(const ConfigSnapshot& s, int key) {
    return auxPrefix(key) + std::to_string(auxOutput(s, key));
}

bool isAuxField(std::string_view text, int key) {
    return text.starts_with(auxPrefix(key));
}

// Example for key 0: "AUX1_-12" leaves "12" after the sign, one to three digits, so it is taken;
// "AUX1_" leaves nothing and is refused; an empty text passes the name check and means no program.
bool isKeypadFieldText(std::string_view text, int key) {
    auto programNameChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    };
    if (isAuxField(text, key)) {
        std::string_view output = text.substr(auxPrefix(key).size());
        if (output.starts_with('-'))
            output.remove_prefix(1);
        return !output.empty() && output.size() <= 3 &&
               std::all_of(output.begin(), output.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return text.size() <= kKeypadProgramNameMax && std::all_of(text.begin(), text.end(), programNameChar);
}

KeypadFields keypadFieldsFromText(std::string_view text) {
    KeypadFields fields;
    size_t start = 0;
    // Only the first four lines are read, so further lines are dropped; text that ends early
    // leaves the remaining fields empty, e.g. "A\r\nB\n" gives "A", "B", "", "".
    for (int line = 0; line < kKeypadKeys && start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view l = text.substr(start, end - start);
        if (l.ends_with('\r')) {
            l.remove_suffix(1);
        }
        fields[line] = std::string(l);
        // When the last line has no line end, `end` is the text's size and `start` passes it,
        // which ends the loop.
        start = end + 1;
    }
    return fields;
}

std::string keypadFileText(const KeypadFields& fields) {
    std::string text;
    for (const std::string& f : fields) {
        // Every field, empty ones included, gets its own CR LF, so the text has four lines and
        // reads back into the same fields.
        text += f + "\r\n";
    }
    return text;
}

std::string_view keypadStatusText(KeypadStatus status) {
    switch (status) {
    case KeypadStatus::Read:
        return {};
    case KeypadStatus::Saved:
        return N_("Keypad.ini file saved");
    case KeypadStatus::NoCard:
        return N_("SD disk is not present.");
    case KeypadStatus::NotFound:
        return N_("File Keypad.ini not found");
    case KeypadStatus::ReadFailed:
        return N_("Keypad.ini file read failed. Check SD");
    case KeypadStatus::FolderFailed:
        return N_("Failed to create directory.");
    case KeypadStatus::WriteFailed:
        return N_("Keypad.ini file write failed. Check SD");
    case KeypadStatus::AuxWithoutOutput:
        return N_("No output is assigned to this key's auxiliary function.");
    }
    return {};
}

KeypadReadResult readKeypadFile(KeypadCard& card) {
    // The session is owned by the unique_ptr, so the board is released on each return below.
    std::unique_ptr<KeypadCardSession> sd = card.open();
    if (!sd->readTree()) {
        return {KeypadStatus::NoCard, {}, {}};
    }
    std::optional<std::string> shortName;
    // Reading never creates folders: a missing Sparvel/Work is reported as NotFound, like a
    // missing file.
    if (sd->enterWorkFolder(false)) {
        shortName = sd->findFile(kKeypadUpperName);
    }
    if (!shortName) {
        return {KeypadStatus::NotFound, {}, {}};
    }
    const std::optional<std::string> text = sd->readFile(*shortName);
    if (!text) {
        return {KeypadStatus::ReadFailed, {}, {}};
    }
    KeypadReadResult result{KeypadStatus::Read, keypadFieldsFromText(*text), {}};
    // The board acts on these names: a hand-made file's long line, binary
    // bytes or control characters go no further than here.
    for (int key = 0; key < kKeypadKeys; ++key) {
        if (!isKeypadFieldText(result.fields[key], key)) {
            result.fields[key].clear();
            result.refused.push_back(
                {static_cast<size_t>(key) + 1,
                 std::string(N_("a key takes the name of an SD program (letters, digits, \"_\" "
                                "and \"-\", at most 8) or its AUX output"))});
        }
    }
    return result;
}

std::string keypadRefusalText(const KeypadReadResult& result) {
    return refusedLinesMessage(kKeypadLongName, result.refused);
}

KeypadStatus writeKeypadFile(KeypadCard& card, const KeypadFields& fields, int* refusedKey) {
    for (int key = 0; key < kKeypadKeys; ++key) {
        // Only the exact text "AUX<n>_-1" of the key's own prefix is refused here, e.g. "AUX3_-1"
        // for key 2 sets *refusedKey to 2 before the card is opened.
        if (fields[key] == auxPrefix(key) + "-1") {
            if (refusedKey) {
                *refusedKey = key;
            }
            return KeypadStatus::AuxWithoutOutput;
        }
    }
    std::unique_ptr<KeypadCardSession> sd = card.open();
    if (!sd->readTree()) {
        return KeypadStatus::NoCard;
    }
    if (!sd->enterWorkFolder(true)) {
        return KeypadStatus::FolderFailed;
    }
    // A new file left behind by an earlier failed save is replaced.
    if (const auto stale = sd->findFile(kNewUpperName)) {
        // Whether the removal succeeds is not looked at; a new file that stays is what the write
        // below then meets.
        sd->removeFile(*stale);
    }
    const std::string text = keypadFileText(fields);
    if (!sd->writeFile(kNewLongName, kNewShortName, text)) {
        return KeypadStatus::WriteFailed;
    }
    if (const auto old = sd->findFile(kKeypadUpperName)) {
        if (!sd->removeFile(*old)) {
            // The old file could not be removed: the new copy is taken away again and the old file
            // stays as it was.
            sd->removeFile(kNewShortName);
            return KeypadStatus::WriteFailed;
        }
    }
    // The card has no rename: the content goes again under the final name, and
    // the new file stays as the card's copy of it when that write fails.
    if (!sd->writeFile(kKeypadLongName, kKeypadShortName, text)) {
        // The old file is already gone here, so the card keeps the content only as the .new file.
        return KeypadStatus::WriteFailed;
    }
    // The result of this removal is not looked at: once the final name is written, the save counts
    // as done.
    sd->removeFile(kNewShortName);
    return KeypadStatus::Saved;
}

} // namespace sparvel
