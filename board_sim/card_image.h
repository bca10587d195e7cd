#pragma once
// A card kept in one image file on the host instead of a folder: the image is
// unpacked into a private working folder for the card to run on, and packed
// back into the image (written beside it, then renamed over it) after every
// change, so the image always holds a whole card.
//
// Image layout: the eight bytes "SPVCARD1", then one record per folder and
// file, each folder before what it holds: kind (1 folder, 2 file), path length
// (16-bit little-endian), the path below the card's root with "/" between its
// names, and for a file its size (32-bit little-endian) and content.

#include <filesystem>
#include <string>

namespace sparvel::board {

class CardImage {
public:
    // Unpacks `image` (a missing image is an empty card); error() says why not.
    explicit CardImage(std::filesystem::path image);
    ~CardImage();
    CardImage(const CardImage&) = delete;
    CardImage& operator=(const CardImage&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The working folder the card runs on.
    const std::filesystem::path& folder() const { return folder_; }
    // Writes the working folder back into the image; false when it could not.
    bool save();

private:
    std::filesystem::path image_;
    std::filesystem::path folder_;
    std::string error_;
};

} // namespace sparvel::board
