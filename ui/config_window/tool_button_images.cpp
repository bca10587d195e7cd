/*
 * Makes greyscale copies of tool-button pictures and stores lists of picture and mask pairs in a
 * small binary file. Greying goes through libjpeg: the RGB channels are compressed at quality 100,
 * decoded as one grey channel, and the grey written back into each pixel with alpha kept. The file
 * holds the magic bytes, a little-endian count, then each picture and mask as width, height and
 * RGBA bytes. The remaining functions build the start-up, default and disabled lists and the
 * visibility of named actions.
 */
#include "ui/config_window/tool_button_images.h"

#include "platform/text_file.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include <csetjmp>
#include <iterator>

namespace sparvel {

namespace {

// libjpeg reports errors by calling error_exit, which must not return.
struct JpegError {
    // Must stay the first member, because jpegErrorExit casts the error manager pointer that
    // libjpeg passes back into the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    // Returns to the setjmp in compressJpeg or decodeGrey, which skips the remaining libjpeg calls
    // but still destroys the object.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// The RGB rows of the picture compressed as one JPEG at quality 100.
std::vector<uint8_t> compressJpeg(const ButtonPicture& p) {
    std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * p.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(p.width) * p.height; i < n; ++i) {
        // Copies R, G and B of each pixel and drops alpha, so a 2x2 picture's 16 RGBA bytes become
        // 12 RGB bytes.
        std::memcpy(&rgb[i * 3], &p.rgba[i * 4], 3);
    }
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<uint8_t> bytes;
    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&c);
        // libjpeg allocates the output buffer and reports its size in outSize; the buffer is
        // released with std::free after the compressor is destroyed.
        jpeg_mem_dest(&c, &out, &outSize);
        c.image_width = static_cast<JDIMENSION>(p.width);
        c.image_height = static_cast<JDIMENSION>(p.height);
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 100, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * p.width * 3];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        // Reached only when no error jumped out, so a failed compression returns an empty vector.
        bytes.assign(out, out + outSize);
    }
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// The JPEG decoded as grey; empty on a decoding fault.
std::vector<uint8_t> decodeGrey(const std::vector<uint8_t>& jpeg, int width, int height) {
    jpeg_decompress_struct d{};
    JpegError err{};
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    std::vector<uint8_t> grey;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_GRAYSCALE;
        jpeg_start_decompress(&d);
        // The buffer is filled only when the decoded size matches the picture, so ImageGrayScale
        // can index rgba by the grey index.
        if (static_cast<int>(d.output_width) == width &&
            static_cast<int>(d.output_height) == height && d.output_components == 1) {
            grey.resize(static_cast<size_t>(width) * height);
            while (d.output_scanline < d.output_height) {
                JSAMPROW row = &grey[static_cast<size_t>(d.output_scanline) * width];
                jpeg_read_scanlines(&d, &row, 1);
            }
        }
        jpeg_finish_decompress(&d);
    } else {
        grey.clear();
    }
    jpeg_destroy_decompress(&d);
    return grey;
}

bool wellFormed(const ButtonPicture& p) {
    return p.width > 0 && p.height > 0 &&
           p.rgba.size() == static_cast<size_t>(p.width) * p.height * 4;
}

// Written first in every file; readImageList rejects any file that does not start with these eight
// bytes.
constexpr char kMagic[8] = {'S', 'P', 'V', 'I', 'M', 'L', '1', '\n'};
// Bounds each side when reading, so one picture needs at most 1024*1024*4 bytes.
constexpr int kMaxSide = 1024;

void putU32(std::string& out, uint32_t v) {
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

void putPicture(std::string& out, const ButtonPicture& p) {
    putU32(out, static_cast<uint32_t>(p.width));
    putU32(out, static_cast<uint32_t>(p.height));
    out.append(reinterpret_cast<const char*>(p.rgba.data()), p.rgba.size());
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : b_(bytes) {}
    std::optional<uint32_t> u32() {
        if (b_.size() - at_ < 4) {
            return std::nullopt;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
        }
        at_ += 4;
        return v;
    }
    std::optional<ButtonPicture> picture() {
        const auto w = u32();
        const auto h = u32();
        // Both sizes are read even when the first fails; a zero or oversized side rejects the
        // whole file.
        if (!w || !h || *w == 0 || *h == 0 || *w > kMaxSide || *h > kMaxSide) {
            return std::nullopt;
        }
        const size_t n = static_cast<size_t>(*w) * *h * 4;
        // All pixel bytes must be present; a short file fails instead of yielding a truncated
        // picture.
        if (b_.size() - at_ < n) {
            return std::nullopt;
        }
        ButtonPicture p{static_cast<int>(*w), static_cast<int>(*h), {}};
        p.rgba.assign(b_.begin() + static_cast<std::ptrdiff_t>(at_),
                      b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return p;
    }
    bool skipMagic() {
        if (b_.size() < sizeof kMagic || b_.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) {
            return false;
        }
        at_ = sizeof kMagic;
        return true;
    }
    bool atEnd() const { return at_ == b_.size(); }

private:
    const std::string& b_;
    size_t at_ = 0;
};

} // namespace

ButtonPicture ImageGrayScale(const ButtonPicture& picture) {
    if (!wellFormed(picture)) {
        return picture;
    }
    const std::vector<uint8_t> grey =
        decodeGrey(compressJpeg(picture), picture.width, picture.height);
    // Any libjpeg error or size mismatch leaves the picture unchanged rather than partly grey.
    if (grey.empty()) {
        return picture;
    }
    ButtonPicture out = picture;
    for (size_t i = 0; i < grey.size(); ++i) {
        // Alpha at i*4+3 is kept; pixel i takes grey[i] in all three colour channels.
        out.rgba[i * 4] = out.rgba[i * 4 + 1] = out.rgba[i * 4 + 2] = grey[i];
    }
    return out;
}

bool writeImageList(const std::string& path, const ButtonImageList& list) {
    std::string bytes(kMagic, sizeof kMagic);
    putU32(bytes, static_cast<uint32_t>(list.size()));
    for (const ButtonImage& image : list) {
        // A malformed image stops the write before tryWriteFileAtomically is called.
        if (!wellFormed(image.picture) || !wellFormed(image.mask)) {
            return false;
        }
        putPicture(bytes, image.picture);
        putPicture(bytes, image.mask);
    }
    return tryWriteFileAtomically(path, bytes);
}

std::optional<ButtonImageList> readImageList(const std::string& path) {
    // The read is limited by kLargestToolButtonsFile, and a failed read gives no list.
    const std::optional<std::string> read = readTextFile(path, RegularFileReading::upTo(kLargestToolButtonsFile));
    if (!read) {
        return std::nullopt;
    }
    const std::string& bytes = *read;
    Reader r(bytes);
    if (!r.skipMagic()) {
        return std::nullopt;
    }
    const auto count = r.u32();
    if (!count) {
        return std::nullopt;
    }
    ButtonImageList list;
    for (uint32_t i = 0; i < *count; ++i) {
        auto picture = r.picture();
        // The mask is read only after a good picture; either one failing discards the whole list,
        // as do trailing bytes after the counted images.
        auto mask = picture ? r.picture() : std::nullopt;
        if (!mask) {
            return std::nullopt;
        }
        list.push_back({std::move(*picture), std::move(*mask)});
    }
    if (!r.atEnd()) {
        return std::nullopt;
    }
    return list;
}

ButtonImageList RestoreDefaultImages(const std::vector<ButtonPicture>& mainPictures) {
    ButtonImageList list;
    for (const ButtonPicture& p : mainPictures) {
        list.push_back({p, ImageGrayScale(p)});
    }
    return list;
}

ButtonImageList CreateDisabledImages(const ButtonImageList& images) {
    ButtonImageList list;
    for (const ButtonImage& image : images) {
        ButtonPicture grey = ImageGrayScale(image.picture);
        list.push_back({grey, grey});
    }
    return list;
}

ButtonImageList ToolImagesAtStart(const std::optional<ButtonImageList>& file,
                                  const std::vector<ButtonPicture>& mainPictures) {
    // No file, or a file with no more than kOutdatedPictureCount images, is replaced by the
    // defaults built from the main pictures.
    if (!file || file->size() <= kOutdatedPictureCount) {
        return RestoreDefaultImages(mainPictures);
    }
    ButtonImageList list = *file;
    // A stored list shorter than the main set gets main pictures 27 to 30 and their grey copies
    // appended, which needs more than 30 main pictures.
    if (list.size() < mainPictures.size() && mainPictures.size() > 30) {
        for (size_t k = 27; k <= 30; ++k) {
            list.push_back({mainPictures[k], ImageGrayScale(mainPictures[k])});
        }
    }
    return list;
}

void ReplacePicture(ButtonImageList& images, ButtonImageList& disabled, size_t k,
                    const ButtonPicture& picture32) {
    const ButtonPicture grey = ImageGrayScale(picture32);
    // An index past the end of either list leaves that list unchanged, while the other list is
    // still updated when the index is in range.
    if (k < images.size()) {
        images[k] = {picture32, grey};
    }
    if (k < disabled.size()) {
        disabled[k] = {grey, grey};
    }
}

std::vector<ActionVisibility> EnableToolButtons(const TCustomButtonOptions& o) {
    std::vector<ActionVisibility> v;
    // Gives 16 entries in a fixed order: Aux1 to Aux8, SPCW, SPCCW, Mist, Flood, MacroA to MacroD,
    // each visible when its Disable flag is false.
    for (int i = 0; i < 8; ++i) {
        v.push_back({"Aux" + std::to_string(i + 1), !o.DisableAux[i]});
    }
    v.push_back({"SPCW", !o.DisableM3});
    v.push_back({"SPCCW", !o.DisableM4});
    v.push_back({"Mist", !o.DisableM7});
    v.push_back({"Flood", !o.DisableM8});
    for (int i = 0; i < 4; ++i) {
        v.push_back({std::string("Macro") + static_cast<char>('A' + i), !o.DisableMacro[i]});
    }
    return v;
}

} // namespace sparvel
