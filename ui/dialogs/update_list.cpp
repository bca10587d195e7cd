/*
 * Derives the update server's address and the two URLs built on it, reads a release line into up
 * to four numbers, and turns a fetched update list into a verdict and its progress line.
 * judgeUpdateList calls parseReleaseLine twice, once on the list's first line and once on the
 * program's own version, then compares the two arrays number by number, first number first.
 */
#include "update_list.h"

#include <charconv>

namespace sparvel {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

void skipBlanks(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

} // namespace

std::string updateServerAddress(std::string_view setting) {
    std::string_view s = setting;
    skipBlanks(s);
    // Trailing slashes are stripped because the paths appended by updateListUrl and
    // setupArchiveUrl start with "/"; without this the URL would get a doubled slash.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '/'))
        s.remove_suffix(1);
    for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")})
        if (startsWith(s, scheme) && s.size() > scheme.size())
            return std::string(s);
    return std::string(kDefaultUpdateServer);
}

std::string updateListUrl(std::string_view server) {
    return std::string(server) + std::string(kUpdateListPath);
}

std::string setupArchiveUrl(std::string_view server) {
    return std::string(server) + std::string(kSetupArchivePath);
}

std::optional<ReleaseNumbers> parseReleaseLine(std::string_view line) {
    // A fixed three-byte prefix, when present, is dropped before the other checks.
    if (startsWith(line, "\xEF\xBB\xBF"))
        line.remove_prefix(3);
    skipBlanks(line);
    if (line.empty() || line.front() != 'V')
        return std::nullopt;
    line.remove_prefix(1);
    skipBlanks(line);
    ReleaseNumbers numbers{};
    size_t count = 0;
    while (true) {
        // At most nine digits a number: no overflow, no sign, no blanks inside.
        const size_t digits = line.find_first_not_of("0123456789");
        const size_t length = digits == std::string_view::npos ? line.size() : digits;
        // Refused: no digit where a number belongs (as after the last dot of "V1.2."), a number
        // longer than nine digits, or a fifth number.
        if (length == 0 || length > 9 || count == numbers.size())
            return std::nullopt;
        std::from_chars(line.data(), line.data() + length, numbers[count++]);
        line.remove_prefix(length);
        if (line.empty() || line.front() != '.')
            break;
        line.remove_prefix(1);
    }
    // After the numbers only the end of the text, a blank, "(" or "\r" may follow, so a first line
    // cut from a "\r\n" ending still parses.
    if (!line.empty() && line.front() != ' ' && line.front() != '\t' && line.front() != '(' &&
        line.front() != '\r')
        return std::nullopt;
    return numbers;
}

UpdateVerdict judgeUpdateList(const std::optional<std::string>& list,
                              std::string_view programVersion) {
    if (!list)
        return UpdateVerdict::NoInformation;
    // The server answered with nothing to offer.
    const std::string_view text = *list;
    if (text.empty())
        return UpdateVerdict::UpToDate;
    // Anything else answers only when its first line names a release before
    // its "(": taking a page or bytes of something else for "up to date"
    // would hide that the check did not work.
    const std::string_view first = text.substr(0, text.find('\n'));
    const auto remote = parseReleaseLine(first);
    if (!remote || first.find('(') == std::string_view::npos)
        return UpdateVerdict::NotUnderstood;
    const auto local = parseReleaseLine(programVersion);
    // When the program's own version cannot be read, the list is not taken as newer.
    if (!local)
        return UpdateVerdict::UpToDate;
    // std::array compares element by element: 1.10 is {1,10,0,0}, greater than 1.9's {1,9,0,0}, so
    // that gives NewVersion.
    return *remote > *local ? UpdateVerdict::NewVersion : UpdateVerdict::UpToDate;
}

std::string_view verdictLine(UpdateVerdict verdict) {
    switch (verdict) {
    case UpdateVerdict::NewVersion:
        return kProgressNewVersion;
    case UpdateVerdict::UpToDate:
        return kProgressUpToDate;
    case UpdateVerdict::NotUnderstood:
        return kProgressNotUnderstood;
    case UpdateVerdict::NoInformation:
        break;
    }
    // Reached for NoInformation and for any value outside the listed cases.
    return kProgressNoInformation;
}

} // namespace sparvel
