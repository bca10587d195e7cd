#include "ui/config_window/keypad_file.h"

#include <gtest/gtest.h>

#include <map>

namespace sparvel {
namespace {

// A card in memory: the Work folder's files by 8.3 name, with their long names.
struct MemoryCard final : KeypadCard {
    bool present = true;
    bool workExists = true;
    bool canCreate = true;
    int failWritesOf = 0; // writes that fail, counted from the first
    std::map<std::string, std::pair<std::string, std::string>> files; // short -> long, bytes
    int sessions = 0;
    int open_ = 0;

    struct Session final : KeypadCardSession {
        MemoryCard& card;
        explicit Session(MemoryCard& c) : card(c) { ++card.open_; }
        ~Session() override { --card.open_; }
        bool readTree() override { return card.present; }
        bool enterWorkFolder(bool create) override {
            if (!card.workExists && create && card.canCreate) {
                card.workExists = true;
            }
            return card.workExists;
        }
        std::optional<std::string> findFile(std::string_view upper) override {
            for (auto& [shortName, file] : card.files) {
                std::string u = file.first;
                for (char& ch : u) {
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                }
                if (u == upper) {
                    return shortName;
                }
            }
            return std::nullopt;
        }
        std::optional<std::string> readFile(const std::string& s) override {
            return card.files.at(s).second;
        }
        bool writeFile(const std::string& l, const std::string& s,
                       const std::string& bytes) override {
            if (card.failWritesOf > 0) {
                --card.failWritesOf;
                return false;
            }
            card.files[s] = {l, bytes};
            return true;
        }
        bool removeFile(const std::string& s) override { return card.files.erase(s) == 1; }
    };
    std::unique_ptr<KeypadCardSession> open() override {
        ++sessions;
        return std::make_unique<Session>(*this);
    }
};

TEST(KeypadFile, ATwoLineFileFillsF3AndF4Only) {
    MemoryCard card;
    card.files["KEYPAD.INI"] = {"Keypad.ini", "PROG1\r\nAUX2_5\r\n"};
    const KeypadReadResult r = readKeypadFile(card);
    EXPECT_EQ(r.status, KeypadStatus::Read);
    EXPECT_EQ(r.fields, (KeypadFields{"PROG1", "AUX2_5", "", ""}));
    EXPECT_EQ(card.open_, 0); // the board is released
}

TEST(KeypadFile, ReadingWithoutCardOrFileSaysWhy) {
    MemoryCard noCard;
    noCard.present = false;
    EXPECT_EQ(readKeypadFile(noCard).status, KeypadStatus::NoCard);
    MemoryCard noFile;
    EXPECT_EQ(readKeypadFile(noFile).status, KeypadStatus::NotFound);
    MemoryCard noFolder;
    noFolder.workExists = false;
    EXPECT_EQ(readKeypadFile(noFolder).status, KeypadStatus::NotFound);
    EXPECT_FALSE(noFolder.workExists); // reading creates nothing
}

TEST(KeypadFile, SavingReplacesTheOldFileOnlyOnceTheNewOneIsWritten) {
    MemoryCard card;
    card.files["KEYPAD.INI"] = {"Keypad.ini", "OLD\r\n\r\n\r\n\r\n"};
    const KeypadFields fields{"P3", "AUX2_1", "", "P6"};
    EXPECT_EQ(writeKeypadFile(card, fields), KeypadStatus::Saved);
    ASSERT_EQ(card.files.size(), 1u);
    EXPECT_EQ(card.files["KEYPAD.INI"].second, "P3\r\nAUX2_1\r\n\r\nP6\r\n");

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
    EXPECT_EQ(writeKeypadFile(readOnly, KeypadFields{}), KeypadStatus::FolderFailed);

    MemoryCard untouched;
    int key = -1;
    EXPECT_EQ(writeKeypadFile(untouched, KeypadFields{"", "AUX2_-1", "", ""}, &key),
              KeypadStatus::AuxWithoutOutput);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(untouched.sessions, 0);
}

TEST(KeypadFile, AnAuxFieldNamesTheOutputOfTheKeysFunction) {
    ConfigSnapshot s;
    s.OutputBits[5] = 2; // M92
    EXPECT_EQ(auxFieldText(s, 1), "AUX2_2");
    s.OutputBits[5] = -1;
    EXPECT_EQ(auxFieldText(s, 1), "AUX2_-1");
    EXPECT_TRUE(isAuxField("AUX4_3", 3));
    EXPECT_FALSE(isAuxField("AUX4_3", 2));
}

} // namespace
} // namespace sparvel
