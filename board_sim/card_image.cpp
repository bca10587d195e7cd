/*
 * Keeps a card as a single image file. The constructor makes a private folder with mkdtemp and
 * unpacks the image into it record by record. Every path is checked against the card's name rules
 * before anything is written. save() walks the folder and writes a fresh image beside the
 * original, then renames it over the original. The destructor saves once more and removes the
 * folder, but only when no error was recorded, because error_ blocks every save.
 */
#include "board_sim/card_image.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "board_sim/sd_card.h"
#include "platform/text_file.h"

namespace sparvel::board {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'P', 'V', 'C', 'A', 'R', 'D', '1'};
constexpr uint8_t kFolderRecord = 1;
constexpr uint8_t kFileRecord = 2;

// True only when all n bytes arrived; a read cut off by the end of the stream fails.
bool readExact(std::istream& in, void* out, size_t n) {
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

// Builds the value from the highest byte down, so bytes 0x34 0x12 with a count of 2 give 0x1234.
// Once ok is false the read is skipped and zero is returned.
uint32_t readLe(std::istream& in, int bytes, bool& ok) {
    uint8_t b[4] = {};
    ok = ok && readExact(in, b, size_t(bytes));
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

// Measures what is left by seeking to the end and back; a failed position gives 0.
uint64_t bytesLeft(std::istream& in) {
    auto here = in.tellg();
    in.seekg(0, std::ios::end);
    auto end = in.tellg();
    in.seekg(here);
    return here < 0 || end < here ? 0 : static_cast<uint64_t>(end - here);
}

// Writes the lowest byte first, matching readLe.
void writeLe(std::ostream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(v >> (8 * i)));
}

// A path of the image that stays inside the card: names a card can hold.
bool safePath(const std::string& path) {
    if (path.empty())
        return false;
    size_t start = 0;
    // Using <= means the name after the last slash is checked too, even an empty one after a
    // trailing slash.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        // The card's index file is the only name allowed that is not a valid long name.
        if (!validLongName(name) && name != kCardIndexName)
            return false;
        start = end + 1;
    }
    return true;
}

bool unpack(const fs::path& image, const fs::path& folder, std::string& error) {
    RegularFileRead bytes = readRegularFile(image.string());
    if (bytes.outcome != RegularFileRead::Outcome::Read) {
        error = "cannot read the card image " + image.string();
        return false;
    }
    std::istringstream in(std::move(bytes.bytes), std::ios::binary);
    // An image file with no bytes in it needs no magic.
    if (in.peek() == EOF)
        return true; // an empty file: a new, empty card
    char magic[8];
    if (!readExact(in, magic, sizeof magic) || !std::equal(magic, magic + 8, kMagic)) {
        error = image.string() + " is not a card image";
        return false;
    }
    for (;;) {
        int kind = in.get();
        // The end of the stream is a normal end only at a record boundary; anywhere else a read
        // fails.
        if (kind == EOF)
            return true;
        bool ok = true;
        uint32_t length = readLe(in, 2, ok);
        std::string path(length, '\0');
        ok = ok && readExact(in, path.data(), length);
        // A path is checked before any folder or file is made from it.
        if (!ok || !safePath(path) || (kind != kFolderRecord && kind != kFileRecord)) {
            error = "the card image " + image.string() + " is damaged";
            return false;
        }
        fs::path target = folder / path;
        std::error_code ec;
        if (kind == kFolderRecord) {
            // Folder errors are not reported here; a later file write into a missing folder fails
            // and is reported.
            fs::create_directories(target, ec);
            continue;
        }
        uint32_t size = readLe(in, 4, ok);
        // A size beyond what the image still holds is damage, found before
        // memory is taken for it.
        ok = ok && size <= bytesLeft(in);
        std::vector<char> data;
        if (ok) {
            data.resize(size);
            ok = readExact(in, data.data(), size);
        }
        if (!ok) {
            error = "the card image " + image.string() + " is cut short";
            return false;
        }
        fs::create_directories(target.parent_path(), ec);
        // The file is truncated, so an existing file of the same name is overwritten.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) {
            error = "cannot unpack the card image into " + folder.string();
            return false;
        }
    }
}

} // namespace

CardImage::CardImage(fs::path image) : image_(std::move(image)) {
    std::string pattern = (fs::temp_directory_path() / "sparvel-card-image-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer, so afterwards pattern holds the folder's
    // real name.
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot make a working folder for the card image";
        return;
    }
    folder_ = pattern;
    std::error_code ec;
    // A missing image leaves the folder empty and no error recorded.
    if (fs::exists(image_, ec))
        unpack(image_, folder_, error_);
}

CardImage::~CardImage() {
    if (ok())
        save();
    std::error_code ec;
    if (!folder_.empty())
        fs::remove_all(folder_, ec);
}

bool CardImage::save() {
    if (!ok())
        return false; // never overwrite an image that could not be read
    fs::path temp = image_;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(kMagic, sizeof kMagic);
        std::error_code ec;
        // Each folder is listed before what it holds.
        for (auto it = fs::recursive_directory_iterator(folder_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Symlinks are skipped, so nothing they point to is packed.
            if (it->is_symlink(ec))
                continue;
            std::string path = it->path().lexically_relative(folder_).generic_string();
            bool isFolder = it->is_directory(ec);
            // Anything that is neither a folder nor a regular file is left out of the image.
            if (!isFolder && !it->is_regular_file(ec))
                continue;
            out.put(static_cast<char>(isFolder ? kFolderRecord : kFileRecord));
            writeLe(out, static_cast<uint32_t>(path.size()), 2);
            out.write(path.data(), static_cast<std::streamsize>(path.size()));
            if (isFolder)
                continue;
            // An unreadable file is packed with no content rather than stopping the save.
            const std::string data = readTextFile(it->path().string()).value_or(std::string());
            writeLe(out, static_cast<uint32_t>(data.size()), 4);
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
        // The last bytes reach the file only at close: a full disk shows there,
        // and a cut image must never replace a whole one.
        out.close();
        if (ec || !out) {
            std::error_code removeEc;
            fs::remove(temp, removeEc);
            return false;
        }
    }
    std::error_code ec;
    // The image is replaced only after the whole temporary file has been written and closed.
    fs::rename(temp, image_, ec);
    return !ec;
}

} // namespace sparvel::board
