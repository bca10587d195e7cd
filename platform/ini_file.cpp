/*
 * Keeps a settings file in memory as one Line record per physical line, so a change rewrites only
 * the lines it touches and writes every other line back byte for byte. Reload reads and decodes
 * the file, turning UTF-16 into UTF-8 and refusing text that holds a NUL, and parse splits it into
 * section headers, entries and lines kept as they stand; it also records the UTF-8 mark and CR LF
 * use so textLocked can rebuild the same form. Each change runs through modify under the recursive
 * mutex, which writes the whole text through writeFile unless a Batch is open and puts the old
 * lines back if that write throws. A Batch raises batchDepth_ so that changes only set dirty_, and
 * its commit or destructor writes once. A file found but refused sets unreadable_, and writeFile
 * then throws on every call.
 */
#include "ini_file.h"

#include "numbers.h"
#include "text_file.h"
#include "utf16_text.h"

#include <charconv>
#include <exception>
#include <filesystem>

namespace sparvel {

namespace {

// The longest value a reader gets, as the settings files have always had it.
constexpr size_t kMaxValueBytes = 2047;

// ASCII only: bytes of UTF-8 sequences pass unchanged, so names with non-ASCII letters match only
// in the same case.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lengths must be equal, so nothing is trimmed here; callers pass keys and section names that
// parse already trimmed. "Speed" matches "SPEED" but not "Speed ".
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

// A line break inside a name or value would split the line in two on the next
// read; a blank keeps the text on its line.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Strips one pair only when the first and last bytes are the same quote character: "\"x\"" gives x
// and "''" gives an empty value, while "\"x'" and a lone quote stay as they are.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cutAt(std::string_view value, size_t limit) {
    if (value.size() <= limit)
        return value;
    size_t n = limit;
    // value.size() exceeds limit here, so value[n] is in range; stepping back over continuation
    // bytes (10xxxxxx) puts the cut before the lead byte of the split character. Example: a
    // two-byte character at 2046 and 2047 leaves n at 2046, keeping 2046 bytes.
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        --n;
    return value.substr(0, n);
}

// Trims first and strips quotes second, so "\" a \"" reads as " a " with its inner blanks.
// WriteString compares against this same form to decide whether a value already reads as the new
// one.
std::string_view readForm(std::string_view raw) {
    return cutAt(withoutQuotes(trimBlanks(raw)), kMaxValueBytes);
}

bool isBlankChar(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

IniWriteError::IniWriteError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName) {}

IniFile::IniFile(std::string path, uint64_t largestFile, FileReaders readers)
    : path_(std::move(path)), largestFile_(largestFile), readers_(readers) {
    // Running Reload here means a refused file is already known before the first write can reach
    // writeFile.
    Reload();
}

void IniFile::Reload() {
    // Every flag about the file's form is reset, so nothing from an earlier read carries over to
    // this one.
    std::lock_guard lock(*mutex_);
    lines_.clear();
    dirty_ = false;
    crlf_ = false;
    bom_ = false;
    utf16_ = Utf16Order::None;
    unreadable_ = false;
    // NULs are looked for once the text is decoded: UTF-16 holds them in
    // every ASCII letter.
    std::optional<std::string> text = readTextFile(path_, RegularFileReading::upTo(largestFile_), refused_);
    // No text with outcome still Read is the missing-file case: lines_ stays empty and unreadable_
    // false, so the first write creates the file.
    if (!text && refused_.outcome == RegularFileRead::Outcome::Read)
        return; // missing: it reads as empty
    // A file saved as "Unicode" by a Windows editor is read in UTF-8 and
    // written back as UTF-16; one whose UTF-16 is broken counts as unreadable.
    if (text && utf16Mark(*text) != Utf16Order::None) {
        utf16_ = utf16Mark(*text);
        text = utf16ToUtf8(*text, utf16_);
    }
    // A NUL ends the text for every reader that takes it as one, and what
    // stands after it would be lost on the next write.
    if (text) {
        // The reason for the refusal replaces refused_, and the text is dropped so the block below
        // marks the file unreadable.
        if (const std::optional<RegularFileRead> nul = nulIn(*text)) {
            refused_ = *nul;
            text.reset();
        }
    }
    if (!text) {
        // Writing would replace a file we never saw with one holding only the
        // new keys: every other setting in it would be lost.
        unreadable_ = true;
        // A refusal that left the outcome at Read is relabelled, so ReadFailure never reports Read
        // while unreadable_ is set.
        if (refused_.outcome == RegularFileRead::Outcome::Read)
            refused_.outcome = RegularFileRead::Outcome::Unreadable;
        return;
    }
    parse(*text);
}

std::string IniFile::ReadRefusal() const {
    // Built from ReadFailure, so a file that was read or is missing passes outcome Read to
    // readRefusalText.
    return readRefusalText(ReadFailure(), path_);
}

bool IniFile::Unread() const {
    std::lock_guard lock(*mutex_);
    return unreadable_;
}

RegularFileRead IniFile::ReadFailure() const {
    std::lock_guard lock(*mutex_);
    if (unreadable_)
        return refused_;
    // A fresh value is returned rather than refused_, so details left from an earlier Reload never
    // show for a file that is readable now.
    RegularFileRead read;
    read.outcome = RegularFileRead::Outcome::Read;
    return read;
}

void IniFile::parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        bom_ = true;
        text.remove_prefix(3);
    }
    // The line-end style comes from the first line break alone: "a\r\nb\nc\n" is written back with
    // CR LF after every line.
    size_t firstBreak = text.find('\n');
    crlf_ = firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r';

    std::string section;
    bool inSection = false;
    // Each piece up to a newline becomes one Line, and a trailing newline adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines. textLocked ends every line, so a last line without
    // a newline gains one on the next write.
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        Line line;
        line.text = std::string(raw);
        std::string_view t = trimBlanks(raw);
        // Searching from the end takes the last ']': "[a]b]" names section "a]b".
        size_t close = t.rfind(']');
        size_t equals = raw.find('=');
        if (t.empty() || t.front() == ';' || t.front() == '#') {
            // blank or comment: kept as it stands
        } else if (t.front() == '[' && close != std::string_view::npos && close > 0) {
            section = std::string(trimBlanks(t.substr(1, close - 1)));
            inSection = true;
            line.isSection = true;
        } else if (inSection && equals != std::string_view::npos &&
                   !trimBlanks(raw.substr(0, equals)).empty()) {
            line.isEntry = true;
            line.key = std::string(trimBlanks(raw.substr(0, equals)));
            // valueAt skips the blanks after '=' so setValue keeps the "key = " spelling, while
            // value keeps the raw text. Example: "Speed = 10 " gives key "Speed", valueAt 8 and
            // value " 10 "; readForm tidies it when read.
            size_t at = equals + 1;
            while (at < raw.size() && isBlankChar(raw[at]))
                ++at;
            line.valueAt = at;
            line.value = std::string(raw.substr(equals + 1));
        }
        // Every line, blank and comment lines included, records the section it follows; lines
        // before the first header get "".
        line.section = section;
        lines_.push_back(std::move(line));
    }
}

size_t IniFile::findEntryIndex(std::string_view section, std::string_view key) const {
    // The first match in file order wins, so a later duplicate of a key, even in a second block of
    // the same section, is never read or updated.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.isEntry && sameName(line.key, key) && sameName(line.section, section))
            return i;
    }
    return kNoLine;
}

const IniFile::Line* IniFile::findEntry(std::string_view section, std::string_view key) const {
    size_t i = findEntryIndex(section, key);
    return i == kNoLine ? nullptr : &lines_[i];
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    std::lock_guard lock(*mutex_);
    const Line* line = findEntry(section, key);
    // Only a missing key gives the fallback; a key written with an empty value returns "".
    if (!line)
        return std::string(fallback);
    return std::string(readForm(line->value));
}

int64_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int64_t fallback) const {
    // A missing key reads as "", which StrToIntDef turns into the fallback.
    std::string text = ReadString(section, key, "");
    // Hex digits are parsed unsigned and cast, so "0xFFFFFFFFFFFFFFFF" reads as -1. "0x" alone,
    // "-0x10" and "+0x10" take the decimal path and give the fallback.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t value = 0;
        const char* first = text.data() + 2;
        const char* last = text.data() + text.size();
        auto res = std::from_chars(first, last, value, 16);
        if (res.ec != std::errc() || res.ptr != last)
            return fallback;
        return static_cast<int64_t>(value);
    }
    return StrToIntDef(text, fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // Only integer text counts: "true" or "yes" does not convert and yields the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const {
    std::string text = ReadString(section, key, "");
    if (text.empty())
        return fallback;
    return StrToFloatDef(text, fallback);
}

// On an existing entry everything after valueAt is replaced, quotes and trailing text included:
// "Name = \"a\" ; note" written "b" becomes "Name = b".
void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string v = oneLine(value);
    size_t found = findEntryIndex(section, key);
    if (found != kNoLine) {
        Line& line = lines_[found];
        line.text = line.text.substr(0, line.valueAt) + v;
        line.value = std::move(v);
        return;
    }

    Line entry;
    entry.isEntry = true;
    // A new key keeps the caller's spelling, with only its line breaks turned into blanks.
    entry.key = oneLine(key);
    entry.value = v;
    entry.text = entry.key + "=" + v;
    entry.valueAt = entry.key.size() + 1;

    // After the last entry of the section's first block, or right after its
    // header: comments that lead into the next section stay with it.
    size_t header = kNoLine;
    // Only the first header of that name is used, even when the section has several blocks.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && sameName(lines_[i].section, section)) {
            header = i;
            break;
        }
    if (header != kNoLine) {
        size_t insertAt = header + 1;
        // insertAt moves past each entry of the block, so blank and comment lines before the next
        // header stay below the new entry. In "[A]\nx=1\n\n; about B\n[B]", a key added to A goes
        // straight after x=1.
        for (size_t i = header + 1; i < lines_.size() && !lines_[i].isSection; ++i)
            if (lines_[i].isEntry)
                insertAt = i + 1;
        // The entry takes the header's spelling of the section name, which is the one matched
        // later.
        entry.section = lines_[header].section;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
        return;
    }

    std::string name = oneLine(section);
    // A blank separator goes before the new header only when the file is not empty and its last
    // line is not already blank, so a new file starts with the header.
    if (!lines_.empty() && !trimBlanks(lines_.back().text).empty()) {
        Line blank;
        blank.section = lines_.back().section;
        lines_.push_back(std::move(blank));
    }
    Line head;
    head.isSection = true;
    head.section = name;
    head.text = "[" + name + "]";
    lines_.push_back(std::move(head));
    entry.section = name;
    lines_.push_back(std::move(entry));
}

template <class Change> void IniFile::modify(Change&& change) {
    std::lock_guard lock(*mutex_);
    // Inside a batch a change only marks dirty_; the outermost Batch writes once at its end.
    if (batchDepth_ > 0) {
        if (change())
            dirty_ = true;
        return;
    }
    // The copy lets a failed write put memory back to what the file holds.
    std::vector<Line> before = lines_;
    // Nothing changed and nothing left unsaved by an earlier batch: the file
    // already holds it.
    if (!change() && !dirty_)
        return;
    try {
        writeFile(textLocked());
        dirty_ = false;
    } catch (...) {
        lines_ = std::move(before);
        throw;
    }
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    modify([&] {
        const Line* line = findEntry(section, key);
        // A value that already reads back as the new one keeps its spelling
        // (quotes, blanks) and spares a rewrite of the file.
        if (line && readForm(line->value) == oneLine(value))
            return false;
        setValue(section, key, value);
        return true;
    });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    // Written in plain decimal, which ReadInteger reads back exactly.
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // ReadBool treats any non-zero integer as true, so "1" and "0" read back as written.
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    // Non-finite values are written as INF, -INF or NAN, which ReadFloat does not convert and
    // reads as its fallback.
    WriteString(section, key, formatGeneral(value));
}

std::vector<std::string> IniFile::ReadSections() const {
    std::lock_guard lock(*mutex_);
    std::vector<std::string> names;
    // A section counts only through its entries, so a header with no keys is not listed; the first
    // spelling of each name is kept and later spellings that differ in case are skipped.
    for (const Line& line : lines_) {
        if (!line.isEntry)
            continue;
        bool known = false;
        for (const std::string& name : names)
            if (sameName(name, line.section)) {
                known = true;
                break;
            }
        if (!known)
            names.push_back(line.section);
    }
    return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::lock_guard lock(*mutex_);
    std::vector<std::string> keys;
    // Keys from every block of the section are gathered; a key that appears twice is listed once,
    // in its first spelling.
    for (const Line& line : lines_) {
        if (!line.isEntry || !sameName(line.section, section))
            continue;
        bool known = false;
        for (const std::string& key : keys)
            if (sameName(key, line.key)) {
                known = true;
                break;
            }
        if (!known)
            keys.push_back(line.key);
    }
    return keys;
}

bool IniFile::SectionExists(std::string_view section) const {
    std::lock_guard lock(*mutex_);
    for (const Line& line : lines_)
        if (line.isEntry && sameName(line.section, section))
            return true;
    return false;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    std::lock_guard lock(*mutex_);
    return findEntry(section, key) != nullptr;
}

void IniFile::EraseSection(std::string_view section) {
    modify([&] {
        // Every block of that name, from its header to the next header.
        bool inside = false;
        size_t before = lines_.size();
        // The flag changes only at headers, so each block of that name goes from its header down
        // to the next header, its comments and blank lines included.
        std::erase_if(lines_, [&](const Line& line) {
            if (line.isSection)
                inside = sameName(line.section, section);
            return inside;
        });
        return lines_.size() != before;
    });
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    modify([&] {
        size_t before = lines_.size();
        // Every matching entry goes, duplicates included; comment lines above it stay.
        std::erase_if(lines_, [&](const Line& line) {
            return line.isEntry && sameName(line.key, key) && sameName(line.section, section);
        });
        return lines_.size() != before;
    });
}

// The caller holds the lock. Every line gets a line end, including the last.
std::string IniFile::textLocked() const {
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    const char* lineEnd = crlf_ ? "\r\n" : "\n";
    for (const Line& line : lines_) {
        out += line.text;
        out += lineEnd;
    }
    return out;
}

std::string IniFile::Text() const {
    std::lock_guard lock(*mutex_);
    return textLocked();
}

void IniFile::flush() {
    std::lock_guard lock(*mutex_);
    // Called from commit with the lock already held. If writeFile throws, dirty_ stays set, and
    // the next modify outside a batch writes even when its own change altered nothing.
    if (batchDepth_ > 0 || !dirty_)
        return;
    writeFile(textLocked());
    dirty_ = false;
}

void IniFile::writeFile(const std::string& text) const {
    // Checked before any bytes are sent, so a refused file on disk is left as it is.
    if (unreadable_)
        throw IniWriteError(path_);
    // A settings file kept as a link elsewhere stays a link: the target is replaced.
    const FileWriting how{.throughLink = true, .readers = readers_};
    // Memory holds UTF-8; a file read as UTF-16 is encoded back in the byte order it was read in.
    const bool written = utf16_ == Utf16Order::None
                             ? tryWriteFileAtomically(path_, text, how)
                             : tryWriteFileAtomically(path_, utf8ToUtf16(text, utf16_), how);
    if (!written)
        throw IniWriteError(path_);
}

// The count of exceptions in flight is recorded so the destructor can tell whether it runs during
// an unwinding that began after the batch opened.
IniFile::Batch::Batch(IniFile& file) : file_(file), uncaught_(std::uncaught_exceptions()) {
    std::lock_guard lock(*file_.mutex_);
    ++file_.batchDepth_;
}

void IniFile::Batch::commit() {
    if (!open_)
        return;
    // open_ is cleared before flushing, so a commit that throws is not retried by the destructor.
    open_ = false;
    std::lock_guard lock(*file_.mutex_);
    // The depth drops before flush, so an enclosing batch still open keeps flush a no-op; flush
    // takes the mutex again on this thread, which the recursive mutex allows.
    --file_.batchDepth_;
    file_.flush();
}

IniFile::Batch::~Batch() noexcept(false) {
    if (!open_)
        return;
    // During unwinding the writes are still attempted, but an error is swallowed: a second
    // exception leaving a destructor then would end the program through std::terminate.
    if (std::uncaught_exceptions() > uncaught_) {
        try {
            commit();
        } catch (...) {
            // Another exception is already on its way; this one cannot join it.
        }
        return;
    }
    commit();
}

} // namespace sparvel
