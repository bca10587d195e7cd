/*
 * Lists a folder's entries by their raw name bytes, matches names against chooser filters, and
 * tells why a named path cannot be opened. wildcardMatch is a backtracking glob with ASCII case
 * folding, where '?' steps over one whole UTF-8 character. parseNameFilters cuts "Label
 * (patterns);;..." text into NameFilters that apply it. checkPath tells a missing path from one
 * behind a folder the user may not search: it walks down from the root to name that folder, and it
 * probes regular files by opening them.
 */
#include "platform/folder_listing.h"

#include "platform/utf8_text.h"

#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace sparvel {
namespace {

// Only ASCII letters fold; other bytes compare as they are, so "É" and "é" differ.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One character of `name` at `at`: a UTF-8 sequence, or a single byte where
// none begins there.
size_t characterEnd(std::string_view name, size_t at) {
    size_t next = at;
    // ASCII bytes and bytes where nextUtf8 fails count as one byte each; otherwise the end
    // nextUtf8 reports is used.
    if (static_cast<unsigned char>(name[at]) < 0x80 || !nextUtf8(name, next))
        return at + 1;
    return next;
}

bool wildcardMatch(std::string_view name, std::string_view pattern) {
    // The classic backtracking match: a '*' remembers where to resume when a
    // later literal fails.
    size_t n = 0;
    size_t p = 0;
    size_t starAt = std::string_view::npos;
    size_t resumeName = 0;
    while (n < name.size()) {
        // A '*' first matches nothing; resumeName records where its match would grow.
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = characterEnd(name, n);
        } else if (p < pattern.size() && foldAscii(pattern[p]) == foldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            resumeName = characterEnd(name, resumeName);
            n = resumeName;
        } else {
            return false;
        }
    }
    // The name is used up; only trailing stars may remain, so "*.nc*" matches "a.nc" and "*.ncx"
    // does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Blanks only separate words, so "  *.iso   *.nc " gives two patterns and no empty ones.
std::vector<std::string> splitBlanks(std::string_view text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > at)
            out.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

namespace fs = std::filesystem;

// The folder along `path` whose entries the user may not look up: the last
// one from the top that can still be reached.
fs::path folderBarring(const fs::path& path) {
    // Walks down through each folder above the last component: for /a/b/c.nc it looks up /a, then
    // /a/b.
    fs::path at = path.root_path();
    const fs::path folders = path.relative_path().parent_path();
    for (const fs::path& part : folders) {
        const fs::path next = at / part;
        std::error_code error;
        (void)fs::symlink_status(next, error);
        // Looking up `next` is denied when `at` cannot be searched, so `at` is the folder barring
        // the way.
        if (error == std::errc::permission_denied)
            return at;
        at = next;
    }
    // Every folder on the way could be looked up, so the denial lies in the file's own folder.
    return path.parent_path();
}

// Opening a regular file has no side effect and is the only sure answer:
// modes, ACLs and security modules all have their say in it.
bool mayRead(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only a refusal counts as unreadable; any other failure is left for the real open to meet.
    return errno != EACCES && errno != EPERM;
}

} // namespace

PathCheck checkPath(const fs::path& path) {
    std::error_code error;
    // status follows links, so a link to a folder is a Folder; its error is kept apart from the
    // link's own.
    const fs::file_status target = fs::status(path, error);
    if (!error && fs::is_directory(target))
        return {PathCheck::Kind::Folder, {}};
    std::error_code ownError;
    (void)fs::symlink_status(path, ownError);
    if (ownError == std::errc::permission_denied)
        return {PathCheck::Kind::FolderUnreadable, folderBarring(path)};
    // A dangling link has a status of its own, so it does not come out Missing.
    if (ownError)
        return {PathCheck::Kind::Missing, {}};
    // A dangling link gets here with `error` set and is Openable; only regular files are probed by
    // opening.
    if (!error && fs::is_regular_file(target) && !mayRead(path))
        return {PathCheck::Kind::FileUnreadable, {}};
    return {PathCheck::Kind::Openable, {}};
}

std::vector<FolderEntry> listFolder(const std::filesystem::path& folder, std::error_code& error) {
    std::vector<FolderEntry> out;
    error.clear();
    // An unreadable folder fails here with `error` set, rather than passing for an empty listing.
    fs::directory_iterator it(folder, error);
    if (error)
        return {};
    // A failure part way drops the entries already gathered.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return {};
        std::string name = it->path().filename().native();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code ignored;
        // Follows a link: a link to a folder is entered like the folder.
        const bool isFolder = it->is_directory(ignored);
        out.push_back({std::move(name), isFolder});
    }
    return out;
}

bool NameFilter::matches(std::string_view name) const {
    // Only empty parentheses, as in "All ()", leave no patterns; such a filter accepts every name.
    if (patterns.empty())
        return true;
    for (const std::string& pattern : patterns)
        if (wildcardMatch(name, pattern))
            return true;
    return false;
}

std::vector<NameFilter> parseNameFilters(std::string_view filters) {
    std::vector<NameFilter> out;
    size_t at = 0;
    // `<=` lets an empty text, or one ending in ";;", visit a last entry, which is dropped because
    // it is blank.
    while (at <= filters.size()) {
        size_t end = filters.find(";;", at);
        if (end == std::string_view::npos)
            end = filters.size();
        std::string_view entry = filters.substr(at, end - at);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front())))
            entry.remove_prefix(1);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back())))
            entry.remove_suffix(1);
        if (!entry.empty()) {
            NameFilter filter{std::string(entry), {}};
            // The last '(' and the last ')' are taken, so "Files (v2) (*.nc)" gives "*.nc".
            const size_t open = entry.rfind('(');
            const size_t close = entry.rfind(')');
            if (open != std::string_view::npos && close != std::string_view::npos && open < close)
                filter.patterns = splitBlanks(entry.substr(open + 1, close - open - 1));
            else
                filter.patterns = splitBlanks(entry);
            out.push_back(std::move(filter));
        }
        at = end + 2;
    }
    return out;
}

} // namespace sparvel
