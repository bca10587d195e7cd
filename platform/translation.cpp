// Message catalogues through Boost.Locale's GNU gettext reader: it reads the MO
// files itself (either byte order, with or without hash table, plural forms),
// so it needs neither an installed system locale nor setlocale, and a catalogue
// once loaded is immutable and safe to read from any thread. A language switch
// builds a new catalogue and swaps the pointer; readers still holding the old
// one finish with it. Each file's structure is checked before the reader sees it.
#include "translation.h"

#include "program_path.h"
#include "filled_in.h"
#include "text_file.h"

#include <boost/locale/gnu_gettext.hpp>

#include <clocale>
#include <cstdint>
#include <iterator>
#include <locale>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sparvel {

namespace {

using MessageFacet = boost::locale::message_format<char>;

struct Catalogue {
    std::string language;
    std::locale messages; // holds the facet; empty when the text is its own translation
    bool loaded = false;
};

// A catalogue that was there and not taken: the reading's refusal, or one
// whose structure the check below refused (`damaged`).
struct CatalogueRefusal {
    FileRefusal refusal;
    bool damaged = false;
};

struct State {
    std::mutex mutex; // guards folder, current (the pointer, not the catalogue) and refused
    std::string folder;
    bool folderSet = false;
    std::optional<CatalogueRefusal> refused;
    std::shared_ptr<const Catalogue> current =
        std::make_shared<Catalogue>(Catalogue{"en", {}, false});
};

State& state() {
    static State s;
    return s;
}

std::shared_ptr<const Catalogue> currentCatalogue() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.current;
}

// The reader trusts the offsets and the terminating zeros it finds in a
// catalogue, so a damaged file (a cut copy, a bad sector) is checked here first
// and refused as a whole: every table and every text must lie inside the file,
// each text must end in its zero byte, and the hash table, where there is one,
// must name existing entries and have a size its probing can divide by.
bool wellFormedCatalogue(const std::vector<char>& file) {
    const uint64_t size = file.size();
    if (size < 28)
        return false;
    auto byte = [&](uint64_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(file[at]));
    };
    bool little = byte(0) == 0xde && byte(1) == 0x12 && byte(2) == 0x04 && byte(3) == 0x95;
    bool big = byte(0) == 0x95 && byte(1) == 0x04 && byte(2) == 0x12 && byte(3) == 0xde;
    if (!little && !big)
        return false;
    auto word = [&](uint64_t at) -> uint32_t {
        return little ? byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24
                      : byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    };
    const uint64_t count = word(8), sources = word(12), targets = word(16);
    const uint64_t hashSize = word(20), hashAt = word(24);
    if (count == 0 || sources + 8 * count > size || targets + 8 * count > size)
        return false;
    auto textFits = [&](uint64_t table, uint64_t i) {
        uint64_t length = word(table + 8 * i), at = word(table + 8 * i + 4);
        return at + length < size && file[at + length] == '\0';
    };
    for (uint64_t i = 0; i < count; ++i)
        if (!textFits(sources, i) || !textFits(targets, i))
            return false;
    if (hashSize == 0)
        return true;
    if (hashSize < 3 || hashAt + 4 * hashSize > size)
        return false;
    for (uint64_t i = 0; i < hashSize; ++i)
        if (word(hashAt + 4 * i) > count)
            return false;
    return true;
}

std::vector<char> readCatalogue(const std::string& fileName, bool& found,
                                std::optional<CatalogueRefusal>& refused) {
    RegularFileRead read = readRegularFile(fileName, RegularFileReading::upTo(kLargestCatalogue));
    if (read.outcome != RegularFileRead::Outcome::Read) {
        if (read.outcome != RegularFileRead::Outcome::Missing && !refused)
            refused = CatalogueRefusal{{fileName, std::move(read)}, false};
        return {};
    }
    std::vector<char> data(read.bytes.begin(), read.bytes.end());
    if (!wellFormedCatalogue(data)) {
        if (!refused)
            refused = CatalogueRefusal{{fileName, {}}, true};
        return {};
    }
    found = true;
    return data;
}

// "it", "it_IT", "de_DE.UTF-8@euro": language, country and variant; the
// encoding is always UTF-8 here.
boost::locale::gnu_gettext::messages_info infoFor(std::string_view name) {
    boost::locale::gnu_gettext::messages_info info;
    std::string_view rest = name;
    std::string variant;
    if (size_t at = rest.find('@'); at != std::string_view::npos) {
        variant = std::string(rest.substr(at + 1));
        rest = rest.substr(0, at);
    }
    if (size_t dot = rest.find('.'); dot != std::string_view::npos)
        rest = rest.substr(0, dot);
    if (size_t sep = rest.find('_'); sep != std::string_view::npos) {
        info.country = std::string(rest.substr(sep + 1));
        rest = rest.substr(0, sep);
    }
    info.language = std::string(rest);
    info.variant = variant;
    info.encoding = "UTF-8";
    info.domains.emplace_back("default");
    return info;
}

} // namespace

void setTranslationFolder(std::string programPath) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.folder = withTrailingSeparator(std::move(programPath));
    s.folderSet = true;
}

bool setLanguage(std::string_view language) {
    std::string folder;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.folderSet) {
            s.folder = executableFolder();
            s.folderSet = true;
        }
        folder = s.folder;
    }

    auto next = std::make_shared<Catalogue>();
    next->language = std::string(language);
    std::optional<CatalogueRefusal> refused;
    // A name that could climb out of the catalogue folder names no catalogue.
    bool plainName = !language.empty() && language.find('/') == std::string_view::npos &&
                     language.find("..") == std::string_view::npos;
    if (plainName) {
        auto info = infoFor(language);
        info.paths.push_back(folder + "locale");
        bool found = false;
        info.callback = [&found, &refused](const std::string& fileName, const std::string&) {
            return readCatalogue(fileName, found, refused);
        };
        try {
            // The locale owns the facet from here on (a facet is never deleted directly).
            std::locale messages(std::locale::classic(),
                                 boost::locale::gnu_gettext::create_messages_facet<char>(info));
            if (found && std::has_facet<MessageFacet>(messages)) {
                next->messages = messages;
                next->loaded = true;
            }
        } catch (const std::exception&) {
            // A damaged catalogue: the texts stay as they are written.
        }
    }

    bool loaded = next->loaded;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.current = std::move(next);
    // A refused file where another of the language's names was taken is no loss.
    s.refused = loaded ? std::nullopt : std::move(refused);
    return loaded;
}

std::string catalogueRefusal() {
    std::optional<CatalogueRefusal> refused;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        refused = s.refused;
    }
    if (!refused)
        return {};
    if (refused->damaged)
        return filledIn(_("The file %1 is not a message catalogue and cannot be opened."),
                        {refused->refusal.shownName});
    return refused->refusal.text();
}

std::string currentLanguage() {
    return currentCatalogue()->language;
}

std::string translate(std::string_view source) {
    // The empty text would find the catalogue's header.
    if (source.empty())
        return {};
    std::shared_ptr<const Catalogue> catalogue = currentCatalogue();
    if (!catalogue->loaded)
        return std::string(source);
    const auto& facet = std::use_facet<MessageFacet>(catalogue->messages);
    std::string key(source);
    const char* text = facet.get(0, nullptr, key.c_str());
    if (!text || !*text)
        return key;
    return text;
}

void keepNumericLocaleC() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace sparvel
