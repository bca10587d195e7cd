/*
 * Keeps the board's SD card in memory for the keypad file tests. MemoryCard holds the Work
 * folder's files, plus flags that make the card absent, make the folder missing or impossible to
 * create, or make a number of writes fail. Its open hands out a Session that works directly on the
 * card's fields, so each change a session makes is visible to the test. `sessions` counts opens,
 * and `open_` counts sessions not yet destroyed.
 */
#pragma once
// The board's SD card in memory for the keypad file's tests.

#include "ui/config_window/keypad_file.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace sparvel {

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
            // The folder is made only when the caller asks for it and the card allows it; the
            // result says whether it exists afterwards.
            if (!card.workExists && create && card.canCreate) {
                card.workExists = true;
            }
            return card.workExists;
        }
        // Compares each long name in upper case with `upper` exactly and returns the matching
        // short name, so the caller must pass upper case.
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
            // at throws for a short name not on the card, so a read must use a name that findFile
            // returned.
            return card.files.at(s).second;
        }
        bool writeFile(const std::string& l, const std::string& s,
                       const std::string& bytes) override {
            // Each failing write uses up one count; after that, writes succeed again.
            if (card.failWritesOf > 0) {
                --card.failWritesOf;
                return false;
            }
            card.files[s] = {l, bytes};
            return true;
        }
        // True only when a file with that short name was there to erase.
        bool removeFile(const std::string& s) override { return card.files.erase(s) == 1; }
    };
    std::unique_ptr<KeypadCardSession> open() override {
        ++sessions;
        return std::make_unique<Session>(*this);
    }
};

} // namespace sparvel
