#pragma once
// Run-time translation of the program's English (and Italian) source texts from
// GNU MO catalogues: <program folder>/locale/<language>/LC_MESSAGES/default.mo.
// Independent of the locales installed on the system and of setlocale: the
// process's LC_NUMERIC stays "C", so no number ever gains a decimal comma.
// Safe to call from any thread; the language is switched on the main thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace sparvel {

// Folder that holds "locale/" (the program folder, with a trailing separator).
// Until it is set, the executable's folder.
void setTranslationFolder(std::string programPath);
// Switches to "it", "en" or "de" (or any folder under locale/). A name with a
// country, such as "it_IT", uses the folder "it_IT" when there is one, else "it".
// A language without a readable catalogue translates every text to itself.
// Returns false then.
bool setLanguage(std::string_view language);
std::string currentLanguage();
// Why the last setLanguage found no catalogue it could use although one was
// there (not a regular file, larger than kLargestCatalogue, damaged), naming
// the file, in the language in force when asked; empty otherwise.
std::string catalogueRefusal();
// A catalogue of the program's texts is some tens of kilobytes; one beyond
// this is not a catalogue and is refused unread.
inline constexpr uint64_t kLargestCatalogue = uint64_t{8} << 20;

// The text in the current language; the source text when it has no translation.
std::string translate(std::string_view source);
inline std::string _(std::string_view source) {
    return translate(source);
}
// Marks a text kept in a table for translation where it is shown later; the
// catalogue check finds it by this name.
constexpr std::string_view N_(std::string_view source) {
    return source;
}

// Puts LC_NUMERIC back to "C" after something set the process locale from the
// environment (QApplication's constructor does on Linux), so that printf-style
// formatting anywhere in the program keeps the decimal point. The other
// categories stay as they are.
void keepNumericLocaleC();

} // namespace sparvel
