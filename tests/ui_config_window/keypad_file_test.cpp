/*
 * Tests reading and writing the keypad file on the board's card through MemoryCard. It covers
 * which lines fill which of the four fields and how lines a field cannot take are refused by line
 * number. It also covers the status given for a missing card, folder or file, and a save that
 * writes the new file before the old one is dropped. The tests also check the card's counters, so
 * a session left open, or one opened when none was needed, shows as a failure. The last test ties
 * an aux field's text to the configured output of its key.
 */
#include "memory_card.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(KeypadFile, ATwoLineFileFillsF3AndF4Only) {
    MemoryCard card;
    // Keys are 8.3 short names, and values hold the long name and then the bytes; lookup goes
    // through the long name in upper case.
    card.files["KEYPAD.INI"] = {"Keypad.ini", "PROG1\r\nAUX2_5\r\n"};
    const KeypadReadResult r = readKeypadFile(card);
    EXPECT_EQ(r.status, KeypadStatus::Read);
    // Two lines fill only the first two fields; the rest stay empty.
    EXPECT_EQ(r.fields, (KeypadFields{"PROG1", "AUX2_5", "", ""}));
    // Counts sessions still alive, so 0 means the session opened for the read has been destroyed.
    EXPECT_EQ(card.open_, 0); // the board is released
}

// A hand-made file: a line the key's field could not take is refused by its
// number and its field left empty; the other keys are filled.
TEST(KeypadFile, LinesAFieldCannotTakeAreRefusedByLine) {
    MemoryCard card;
    const std::string huge(400 * 1024, 'A');
    card.files["KEYPAD.INI"] = {"Keypad.ini", huge + "\r\nAUX2_7\r\nP\x01" "RG\r\nAB\xff\xfe\r\n"};
    KeypadReadResult r = readKeypadFile(card);
    EXPECT_EQ(r.status, KeypadStatus::Read);
    EXPECT_EQ(r.fields, (KeypadFields{"", "AUX2_7", "", ""}));
    std::vector<size_t> lines;
    for (const RefusedFileLine& line : r.refused)
        lines.push_back(line.line);
    EXPECT_EQ(lines, (std::vector<size_t>{1, 3, 4}));
    EXPECT_TRUE(keypadRefusalText(r).starts_with("Keypad.ini, line 1: a key takes the name"));

    // Each pair is a text and whether isKeypadFieldText accepts it for key 0: eight characters
    // pass and nine do not, empty passes, and a space, a dot, a slash or a tab is refused; an AUX
    // text passes only with a number after the underscore, and a negative number is allowed.
    const std::pair<std::string, bool> fields[] = {
        {"Cut_2-b", true},  {std::string(8, 'x'), true}, {std::string(9, 'x'), false},
        {"AUX1_12", true},  {"AUX1_-1", true},            {"AUX1_x", false},
        {"AUX1_", false},   {"../evil", false},           {"MY PROG", false},
        {"prog.spv", false}, {"", true},                  {"tab\there", false}};
    for (const auto& [text, taken] : fields)
        EXPECT_EQ(isKeypadFieldText(text, 0), taken) << text;
    // Empty lines are no refusal, because an empty field is valid, so this file gives neither
    // refusals nor refusal text.
    card.files["KEYPAD.INI"] = {"Keypad.ini", "PROG1\r\n\r\nAUX3_2\r\nLAST\r\n"};
    r = readKeypadFile(card);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_TRUE(keypadRefusalText(r).empty());
}

TEST(KeypadFile, ReadingWithoutCardOrFileSaysWhy) {
    MemoryCard noCard;
    noCard.present = false;
    EXPECT_EQ(readKeypadFile(noCard).status, KeypadStatus::NoCard);
    MemoryCard noFile;
    EXPECT_EQ(readKeypadFile(noFile).status, KeypadStatus::NotFound);
    MemoryCard noFolder;
    noFolder.workExists = false;
    // A missing Work folder reads as a missing file, not as a separate status.
    EXPECT_EQ(readKeypadFile(noFolder).status, KeypadStatus::NotFound);
    EXPECT_FALSE(noFolder.workExists); // reading creates nothing
}

TEST(KeypadFile, SavingReplacesTheOldFileOnlyOnceTheNewOneIsWritten) {
    MemoryCard card;
    // An old file of four lines, three of them empty.
    card.files["KEYPAD.INI"] = {"Keypad.ini", "OLD\r\n\r\n\r\n\r\n"};
    const KeypadFields fields{"P3", "AUX2_1", "", "P6"};
    EXPECT_EQ(writeKeypadFile(card, fields), KeypadStatus::Saved);
    // The save leaves exactly one file, under the same short name.
    ASSERT_EQ(card.files.size(), 1u);
    // Each of the four fields becomes a line ending in CR LF, empty ones included.
    EXPECT_EQ(card.files["KEYPAD.INI"].second, "P3\r\nAUX2_1\r\n\r\nP6\r\n");

    // Only the next write fails; with the new file refused, the old bytes must stay and the
    // session must still be closed.
    card.failWritesOf = 1; // the card fails the new file
    EXPECT_EQ(writeKeypadFile(card, KeypadFields{"X", "", "", ""}), KeypadStatus::WriteFailed);
    EXPECT_EQ(card.files["KEYPAD.INI"].second, "P3\r\nAUX2_1\r\n\r\nP6\r\n");
    EXPECT_EQ(card.open_, 0);
}

TEST(KeypadFile, SavingCreatesTheFoldersAndRefusesAnAuxKeyWithoutOutput) {
    MemoryCard card;
    card.workExists = false;
    EXPECT_EQ(writeKeypadFile(card, KeypadFields{"A", "B", "C", "D"}), KeypadStatus::Saved);
    EXPECT_TRUE(card.workExists);

    MemoryCard readOnly;
    readOnly.workExists = false;
    readOnly.canCreate = false;
    // With no Work folder and no way to make one, the save stops with FolderFailed.
    EXPECT_EQ(writeKeypadFile(readOnly, KeypadFields{}), KeypadStatus::FolderFailed);

    MemoryCard untouched;
    int key = -1;
    // An aux field with output -1 stops the save before the card is touched: `key` receives the
    // index of the field at fault, 1 here, and no session is opened.
    EXPECT_EQ(writeKeypadFile(untouched, KeypadFields{"", "AUX2_-1", "", ""}, &key),
              KeypadStatus::AuxWithoutOutput);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(untouched.sessions, 0);
}

TEST(KeypadFile, AnAuxFieldNamesTheOutputOfTheKeysFunction) {
    ConfigSnapshot s;
    s.OutputBits[5] = 2; // M92
    // The text is AUX, the key number plus one, an underscore and the output value: key 1 with 2
    // gives AUX2_2, and with -1 gives AUX2_-1.
    EXPECT_EQ(auxFieldText(s, 1), "AUX2_2");
    s.OutputBits[5] = -1;
    EXPECT_EQ(auxFieldText(s, 1), "AUX2_-1");
    // The AUX number must match the key: AUX4 belongs to key 3, not key 2.
    EXPECT_TRUE(isAuxField("AUX4_3", 3));
    EXPECT_FALSE(isAuxField("AUX4_3", 2));
}

} // namespace
} // namespace sparvel
