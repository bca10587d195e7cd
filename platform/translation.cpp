// Placeholder until the catalogue reader lands: every text translates to itself.
#include "translation.h"

namespace sparvel {

void setTranslationFolder(std::string) {}
bool setLanguage(std::string_view) { return false; }
std::string currentLanguage() { return "en"; }
std::string translate(std::string_view source) { return std::string(source); }

} // namespace sparvel
