/*
 * Builds FAT 8.3 short names from long names and checks folder names typed by the operator.
 * LongfilenameToShort runs the trimming and conversion steps in a fixed order and counts every
 * lossy step. ConvertFilename uses that count to choose between the plain basis and a basis with a
 * ~n tail that no sibling's short name has yet, taking a random hexadecimal basis when nothing
 * remains. ConvertLongFilename first refuses bad or duplicate names by filling a NameRefusal, then
 * calls ConvertFilename. Comparisons ignore ASCII case only.
 */
#include "machine/short_name.h"

#include "platform/translation.h"

#include <algorithm>
#include <random>

namespace sparvel {

namespace {

constexpr std::string_view kRefusedInLongNames = "\\/<>|:*?\"";
constexpr std::string_view kIllegalInShortNames = "\"*+,./:;<=>?[\\]|";

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperAscii(x) == upperAscii(y);
           });
}

void StripLeading(std::string& name) {
    name.erase(0, name.find_first_not_of(' '));
}

void StripTrailing(std::string& name) {
    size_t keep = name.find_last_not_of(" .");
    // A name made only of blanks and dots becomes empty.
    name.erase(keep == std::string::npos ? 0 : keep + 1);
}

// Drops every blank and every dot but the last dot (or, with no dot, the last
// character), so that only the extension's dot survives.
int StripEmbedded(std::string& name) {
    if (name.empty())
        return 0;
    // With no dot, the last character is the one spared; called from LongfilenameToShort it is
    // neither blank nor dot after StripTrailing. For example, "my file.tar.gz" becomes
    // "myfiletar.gz" with 3 dropped.
    size_t kept = name.find_last_of('.');
    if (kept == std::string::npos)
        kept = name.size() - 1;
    std::string out;
    int dropped = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i != kept && (name[i] == ' ' || name[i] == '.')) {
            ++dropped;
            continue;
        }
        out += name[i];
    }
    name = std::move(out);
    return dropped;
}

int RemoveNotOEM(std::string& name) {
    // Every byte of a UTF-8 multi-byte character is above 126, so such characters vanish whole.
    auto high = [](char c) { return static_cast<unsigned char>(c) > 126; };
    int dropped = static_cast<int>(std::count_if(name.begin(), name.end(), high));
    std::erase_if(name, high);
    return dropped;
}

void ExtractNameExt(const std::string& name, std::string& basis, std::string& extension) {
    // Only the last dot splits the name, the same dot StripEmbedded spares.
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        basis = name;
        extension.clear();
    } else {
        basis = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
}

int SmashShortIllegals(std::string& part) {
    int replaced = 0;
    for (char& c : part) {
        if (kIllegalInShortNames.find(c) != std::string_view::npos) {
            c = '_';
            ++replaced;
        }
    }
    return replaced;
}

// Returns 1 per cut however many characters go, since the caller only tests the sum for being
// above zero.
int cutTo(std::string& part, size_t length) {
    if (part.size() <= length)
        return 0;
    part.resize(length);
    return 1;
}

uint16_t clockSeededRandom() {
    std::random_device device;
    std::uniform_int_distribution<int> spread(0, 65535);
    // The engine is seeded from random_device and used for a single draw.
    std::mt19937 engine(device());
    return static_cast<uint16_t>(spread(engine));
}

std::string withTail(std::string basis, int n, const std::string& suffix) {
    AddNTail(basis, n);
    return basis + suffix;
}

} // namespace

bool LongfilenameToShort(std::string& longName, std::string& basis, std::string& extension) {
    StripLeading(longName);
    StripTrailing(longName);
    std::string work = longName;
    int lossy = StripEmbedded(work);
    std::transform(work.begin(), work.end(), work.begin(), upperAscii);
    lossy += RemoveNotOEM(work);
    ExtractNameExt(work, basis, extension);
    lossy += SmashShortIllegals(basis);
    lossy += SmashShortIllegals(extension);
    lossy += cutTo(extension, 3);
    lossy += cutTo(basis, 8);
    // Example: "My Documents" loses its blank and is cut to MYDOCUME, so this returns true.
    return lossy > 0;
}

void AddNTail(std::string& basis, int n) {
    std::string tail = "~" + std::to_string(n);
    // Example: basis LONGNAME with n = 1 gives 8 + 2 > 8, so the basis is cut to 6 characters and
    // becomes LONGNA~1. A tail of 8 or more characters empties the basis.
    if (basis.size() + tail.size() > 8)
        basis.resize(tail.size() < 8 ? 8 - tail.size() : 0);
    basis += tail;
}

std::string GetRandomHex(const RandomSource& random) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // An empty RandomSource falls back to clockSeededRandom.
    uint16_t value = random ? random() : clockSeededRandom();
    std::string text(4, '0');
    // Fills from the right, four bits per digit: 0x2F gives "002F".
    for (int i = 3; i >= 0; --i) {
        text[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::optional<size_t> LongfilenameExist(std::string_view name, std::span<const SdSibling> entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (equalsIgnoringAsciiCase(entries[i].longName, name) ||
            equalsIgnoringAsciiCase(entries[i].shortName, name))
            return i;
    }
    return std::nullopt;
}

bool ShortfilenameExist(std::string_view name, std::span<const SdSibling> entries) {
    return std::any_of(entries.begin(), entries.end(), [&](const SdSibling& entry) {
        return equalsIgnoringAsciiCase(entry.shortName, name);
    });
}

bool ValidateLongFilename(std::string_view name) {
    return name.find_first_of(kRefusedInLongNames) == std::string_view::npos;
}

bool HaveNoName(std::string_view name) {
    size_t first = name.find_first_not_of(' ');
    // ".txt" counts as having no name, as do an empty name and an all-blank one.
    return first == std::string_view::npos || name[first] == '.';
}

void ConvertFilename(std::string& longName, std::string& shortName,
                     std::span<const SdSibling> entries, const RandomSource& random) {
    std::string basis, extension;
    bool lossy = LongfilenameToShort(longName, basis, extension);
    std::string suffix = extension.empty() ? std::string() : "." + extension;
    if (!lossy && !basis.empty()) {
        shortName = basis + suffix;
        return;
    }
    // The basis is empty when every character was dropped, e.g. a long name made only of non-ASCII
    // characters.
    if (basis.empty())
        basis = GetRandomHex(random);
    // The folder holds finitely many entries, so some tail is always free.
    for (int n = 1;; ++n) {
        // Tails are tried from ~1 upward, and the first candidate that no sibling's short name
        // matches wins; with MYDOCU~1 taken, MYDOCU~2 is chosen.
        std::string candidate = withTail(basis, n, suffix);
        if (!ShortfilenameExist(candidate, entries)) {
            shortName = std::move(candidate);
            return;
        }
    }
}

bool ConvertLongFilename(std::string& longName, std::string& shortName,
                         std::span<const SdSibling> entries, NameRefusal& refusal,
                         const RandomSource& random) {
    // Refused characters are checked before trimming, on the name exactly as typed.
    if (!ValidateLongFilename(longName)) {
        refusal.text = translate("The filename cannot contain") + "\n" +
                       translate("the following characters \"") + std::string(kRefusedInLongNames) +
                       "\"";
        refusal.caption = translate("Invalid filename");
        return false;
    }
    if (HaveNoName(longName)) {
        refusal.text = translate("The file must have a name");
        refusal.caption = translate("Invalid filename");
        return false;
    }
    // Compare the name as it will be stored: "Work " must find the folder "Work".
    StripLeading(longName);
    StripTrailing(longName);
    // A match on either a sibling's long name or its 8.3 name refuses the name, and the refusal
    // shows the name the tree displays for that sibling.
    if (auto existing = LongfilenameExist(longName, entries)) {
        refusal.text =
            translate("The folder ") + nodeText(entries[*existing]) + translate(" exists.");
        refusal.caption = translate("New folder");
        return false;
    }
    // longName is already trimmed here, so the trimming inside ConvertFilename changes nothing
    // further.
    ConvertFilename(longName, shortName, entries, random);
    return true;
}

} // namespace sparvel
