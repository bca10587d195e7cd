#pragma once
// A program folder whose settings hold a machine the factory values would
// misplace: profile "Second" (800 steps/mm on X, where "Default" and the
// factory hold 400) and a G54 origin at X 100. One of its files can be
// planted as what the program cannot read, and each plant says how the
// operator's Italian names it.

#include "interpreter/modal_tables.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <sys/stat.h>

namespace sparvel::test_support {

inline constexpr char kSecondProfileSettings[] =
    "[Settings]\nLanguage=0\nCheckForUpdates=0\nMachine=Second\n";
inline constexpr char kProfiles[] =
    "[Default]\nXResolution=400\nXMax Limit=500\n[Second]\nXResolution=800\nXMax Limit=500\n";
inline constexpr double kOriginX = 100;

// The parameter file with every required number, G54 active at X kOriginX.
inline std::string parameterFileText() {
    std::string text;
    for (const int32_t n : interp::_required_parameters) {
        if (n >= 5400)
            break;
        const double value = n == 5220 ? 1 : n == 5221 ? kOriginX : 0;
        text += std::to_string(n) + "    " + std::to_string(value) + "\n";
    }
    return text;
}

inline void writeProgramFolder(const std::filesystem::path& folder) {
    std::ofstream(folder / "Sparvel.ini") << kSecondProfileSettings;
    std::ofstream(folder / "Machines.ini") << kProfiles;
    std::ofstream(folder / "rs274ngc.var") << parameterFileText();
}

// How a file is planted where the program reads it.
enum class Unreadable {
    LinkLoop,      // a link to itself: what a file the process may not open is to root
    Pipe,          // a named pipe
    RequiredMissing // a parameter file without its required numbers
};

struct PlantedFile {
    const char* name;
    Unreadable how;
    const char* why;     // in the operator's Italian
    const char* instead; // what would stand in its place, in Italian
};

inline void PrintTo(const PlantedFile& planted, std::ostream* os) {
    *os << planted.name;
}

inline void plant(const std::filesystem::path& path, Unreadable how) {
    std::filesystem::remove(path);
    switch (how) {
    case Unreadable::LinkLoop:
        std::filesystem::create_symlink(path.filename(), path);
        return;
    case Unreadable::Pipe:
        ::mkfifo(path.c_str(), 0600);
        return;
    case Unreadable::RequiredMissing:
        std::ofstream(path) << "5161    0.000000\n5220    1.000000\n";
        return;
    }
}

// Whether the planted file is still what was planted: never written over.
inline bool stillPlanted(const std::filesystem::path& path, Unreadable how) {
    std::error_code ec;
    switch (how) {
    case Unreadable::LinkLoop:
        return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)) &&
               std::filesystem::read_symlink(path, ec) == path.filename();
    case Unreadable::Pipe:
        return std::filesystem::is_fifo(std::filesystem::symlink_status(path, ec));
    case Unreadable::RequiredMissing: {
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return text == "5161    0.000000\n5220    1.000000\n" &&
               !std::filesystem::exists(path.string() + ".bak", ec);
    }
    }
    return false;
}

// Each file that holds the profile or the offsets in force, unread.
inline const PlantedFile kUnreadFiles[] = {
    {"Sparvel.ini", Unreadable::LinkLoop, "non può essere letto: troppi collegamenti",
     "impostazioni di una nuova installazione e il profilo macchina \"Default\""},
    {"Machines.ini", Unreadable::Pipe, "non è un file normale",
     "valori di fabbrica del profilo macchina \"Second\""},
    {"rs274ngc.var", Unreadable::RequiredMissing, "Parametro obbligatorio mancante",
     "origini pezzo a zero in ogni sistema di coordinate, con G54 attivo"},
};

} // namespace sparvel::test_support
