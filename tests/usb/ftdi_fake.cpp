// The libftdi1 and libusb functions the FTDI backend calls, played by the fake
// chips of ftdi_fake::world(). Return values follow the real libraries: 0 or a
// count for success, a negative code for failure.

#include "tests/usb/ftdi_fake.h"

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace ftdi_fake {

namespace {

// Where a manufacturer, description and serial string descriptor start.
constexpr size_t kStringsAt = 0x20;
// Starting value of the running sum in eepromChecksum, so an image's checksum depends on it as
// well as on the words.
constexpr uint16_t kChecksumSeed = 0xAAAA;

// One World for the whole process, made on first use; reset() assigns a fresh one in place, so
// references from world() stay valid.
World& theWorld() {
    static World w;
    return w;
}

// What libftdi keeps per context: the chip it opened and the decoded copy of
// the configuration memory.
struct Context {
    // Set by ftdi_usb_open_dev and cleared by ftdi_usb_close; it points into World::chips, so
    // reset() must drop every context as well.
    FakeChip* chip = nullptr;
    // Empty until ftdi_read_eeprom copies the chip's image in; ftdi_eeprom_build replaces it and
    // ftdi_write_eeprom sends it to the chip.
    std::vector<uint8_t> buf;
    // Set only by ftdi_eeprom_decode and cleared by each read; ftdi_eeprom_get_strings and
    // ftdi_eeprom_build refuse to work while it is false.
    bool decoded = false;
    // Set only by a successful ftdi_eeprom_build and cleared by each read, so an image that was
    // read but not rebuilt cannot be written.
    bool built = false; // the image may be written (libftdi's "initialised" flag)
    // Decoded fields, zero until a decode runs; the set calls edit them and the build packs them
    // back into an image.
    int vendorId = 0, productId = 0;
    std::string manufacturer, description, serial;
};

// Keyed by the address ftdi_new returned; std::map nodes do not move when others are inserted, so
// a Context pointer stays valid until its own entry is erased.
std::map<ftdi_context*, Context>& contexts() {
    static std::map<ftdi_context*, Context> c;
    return c;
}

// Null for any pointer not made by ftdi_new or already passed to ftdi_free.
Context* stateOf(ftdi_context* ctx) {
    auto it = contexts().find(ctx);
    return it == contexts().end() ? nullptr : &it->second;
}

// The open, present chip of a context, or null.
FakeChip* liveChip(ftdi_context* ctx) {
    // An unplugged chip counts as absent, so every call guarded by this returns its error code
    // although the chip is still in the world.
    Context* s = stateOf(ctx);
    if (!s || !s->chip || s->chip->unplugged)
        return nullptr;
    return s->chip;
}

// The device pointers libusb_get_device_list hands out are the FakeChip addresses themselves, so
// this cast holds only for those.
FakeChip* chipOf(libusb_device* dev) {
    return reinterpret_cast<FakeChip*>(dev);
}

// The event or error character of the chip, as the two calls set them.
int setSpecialChar(ftdi_context* ctx, int FakeChip::*character, int FakeChip::*enabled,
                   unsigned char value, unsigned char enable) {
    // Shared by the event and error calls through pointers to members; the fields are int, so -1
    // for "never set" stays apart from any byte given.
    FakeChip* chip = liveChip(ctx);
    if (!chip)
        return -2;
    chip->*character = value;
    chip->*enabled = enable;
    return 0;
}

libusb_context* fakeUsbContext() {
    // Only the address of this static byte is used, as a stable non-null value for the libusb
    // context.
    static char token;
    return reinterpret_cast<libusb_context*>(&token);
}

std::string readDescriptor(const std::vector<uint8_t>& image, size_t pointerAt) {
    // The pointer byte holds the offset with the top bit set, masked off here. For a 7-character
    // string at 0x20 the pointer is 0xA0 and the length 16, so the loop reads bytes 0x22, 0x24 up
    // to 0x2E, the low byte of each two-byte character.
    const size_t at = image[pointerAt] & 0x7F, length = image[pointerAt + 1];
    std::string s;
    for (size_t i = at + 2; i + 1 < at + length && i + 1 < image.size(); i += 2)
        s += static_cast<char>(image[i]);
    return s;
}

// Little-endian: 0x0403 put in word 1 becomes byte 2 = 0x03 and byte 3 = 0x04.
void putWord(std::vector<uint8_t>& image, size_t word, uint16_t v) {
    image[2 * word] = static_cast<uint8_t>(v);
    image[2 * word + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies at most size-1 bytes and always terminates: a 4-byte buffer given "SV000001" gets "SV0".
// A null buffer or nonpositive size writes nothing.
void copyOut(const std::string& s, char* out, int size) {
    if (!out || size <= 0)
        return;
    const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

} // namespace

uint16_t eepromChecksum(std::span<const uint8_t> image) {
    uint16_t sum = kChecksumSeed;
    // The bound leaves out the last word: with 128 bytes the last word folded in starts at byte
    // 124, so the checksum word at 126 never feeds into itself.
    for (size_t i = 0; i + 3 < image.size(); i += 2) {
        // Each word is XORed in and the sum rotated left one bit, so a word's position matters as
        // well as its value.
        sum ^= static_cast<uint16_t>(image[i] | (image[i + 1] << 8));
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

std::vector<uint8_t> makeEeprom(uint16_t vendorId, uint16_t productId,
                                const std::string& manufacturer, const std::string& description,
                                const std::string& serial) {
    // Bytes not set below stay zero, including unused pointer slots and the space after the last
    // string.
    std::vector<uint8_t> image(kEepromSize, 0);
    putWord(image, 0, 0x4000);
    putWord(image, 1, vendorId);
    putWord(image, 2, productId);
    putWord(image, 3, 0x0600);
    putWord(image, 4, 0x2DA0); // bus powered, 90 mA
    // Strings are packed back to back from here; pointer walks the slots at 0x0E, 0x10 and 0x12
    // for manufacturer, description and serial.
    size_t at = kStringsAt;
    size_t pointer = 0x0E;
    for (const std::string* full : {&manufacturer, &description, &serial}) {
        // Strings that do not fit are cut, as a programmer's tool would refuse them.
        const size_t room = kEepromSize - 2 - at; // bytes left before the checksum
        // When not even the two-byte header fits, this and later strings get no descriptor; their
        // zero pointer slots read back as empty strings.
        if (room < 2)
            break;
        // Room is halved because each character takes two bytes: at 0x20 the room is 94, so up to
        // 46 characters fit.
        const std::string text = full->substr(0, std::min(full->size(), (room - 2) / 2));
        const size_t length = 2 + 2 * text.size();
        image[pointer] = static_cast<uint8_t>(at | 0x80);
        image[pointer + 1] = static_cast<uint8_t>(length);
        // The descriptor repeats its length, then 0x03, the USB string descriptor type, then each
        // character followed by a zero byte left from the fill.
        image[at] = static_cast<uint8_t>(length);
        image[at + 1] = 0x03;
        for (size_t i = 0; i < text.size(); ++i)
            image[at + 2 + 2 * i] = static_cast<uint8_t>(text[i]);
        // With the default strings of 7, 11 and 8 characters the descriptors take 16, 24 and 18
        // bytes and end at 0x5A.
        at += length;
        pointer += 2;
    }
    // Computed over the finished words 0 to 62 and stored in word 63.
    putWord(image, kEepromSize / 2 - 1, eepromChecksum(image));
    return image;
}

FakeChip& World::add(std::string description, std::string serial) {
    // Each chip lives on the heap, so its address, used as its libusb device and handle, stays
    // fixed while the vector grows.
    auto chip = std::make_unique<FakeChip>();
    chip->description = std::move(description);
    chip->serialNumber = std::move(serial);
    // The image uses the chip's default ids and a fixed manufacturer string; later changes to
    // vendorId or productId do not update it.
    chip->eeprom = makeEeprom(chip->vendorId, chip->productId, "Morvane", chip->description,
                              chip->serialNumber);
    chips.push_back(std::move(chip));
    return *chips.back();
}

World& world() {
    return theWorld();
}

void reset() {
    // Replacing the World destroys every chip, so the contexts pointing at them are dropped too.
    theWorld() = World{};
    contexts().clear();
}

} // namespace ftdi_fake

using ftdi_fake::Context;
using ftdi_fake::FakeChip;
using ftdi_fake::world;

extern "C" {

// ---- libusb ----

int libusb_init(libusb_context** ctx) {
    if (world().usbInitFails)
        return LIBUSB_ERROR_OTHER;
    // A null ctx is accepted; only the status is returned.
    if (ctx)
        *ctx = ftdi_fake::fakeUsbContext();
    return 0;
}

void libusb_exit(libusb_context*) {}

ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list) {
    if (world().deviceListFails)
        return LIBUSB_ERROR_NO_MEM;
    auto& chips = world().chips;
    // One extra slot for the null terminator. The caller holds the array until
    // libusb_free_device_list, and deviceListsHeld counts the lists not yet returned.
    auto* devices = new libusb_device*[chips.size() + 1];
    for (size_t i = 0; i < chips.size(); ++i)
        devices[i] = reinterpret_cast<libusb_device*>(chips[i].get());
    devices[chips.size()] = nullptr;
    *list = devices;
    ++world().deviceListsHeld;
    return static_cast<ssize_t>(chips.size());
}

void libusb_free_device_list(libusb_device** list, int) {
    // A null list leaves the counter alone.
    if (!list)
        return;
    delete[] list;
    --world().deviceListsHeld;
}

int libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* desc) {
    const FakeChip* chip = ftdi_fake::chipOf(dev);
    *desc = libusb_device_descriptor{};
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->idVendor = chip->vendorId;
    desc->idProduct = chip->productId;
    desc->bcdDevice = chip->bcdDevice;
    // Index 0 means no string, so 2 and 3 appear only for non-empty strings; the string call below
    // answers only 2 and 3, so index 1 is announced but cannot be read.
    desc->iManufacturer = 1;
    desc->iProduct = chip->description.empty() ? 0 : 2;
    desc->iSerialNumber = chip->serialNumber.empty() ? 0 : 3;
    desc->bNumConfigurations = 1;
    return 0;
}

int libusb_open(libusb_device* dev, libusb_device_handle** handle) {
    // The handle is the chip's address again, which is how the string call finds the chip;
    // handlesHeld shows whether each open was matched by libusb_close.
    if (!ftdi_fake::chipOf(dev)->accessible)
        return LIBUSB_ERROR_ACCESS;
    *handle = reinterpret_cast<libusb_device_handle*>(dev);
    ++world().handlesHeld;
    return 0;
}

void libusb_close(libusb_device_handle* handle) {
    if (handle)
        --world().handlesHeld;
}

int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t index,
                                       unsigned char* data, int length) {
    const FakeChip* chip = reinterpret_cast<const FakeChip*>(handle);
    const std::string* s = index == 2   ? &chip->description
                           : index == 3 ? &chip->serialNumber
                                        : nullptr;
    if (!s || length <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    // Returns the characters copied, not counting the terminator: "SV000001" into a 5-byte buffer
    // yields 4 and "SV00".
    const int n = std::min(static_cast<int>(s->size()), length - 1);
    std::memcpy(data, s->data(), static_cast<size_t>(n));
    data[n] = '\0';
    return n;
}

uint8_t libusb_get_bus_number(libusb_device* dev) {
    return ftdi_fake::chipOf(dev)->bus;
}

int libusb_get_port_numbers(libusb_device* dev, uint8_t* ports, int length) {
    const auto& p = ftdi_fake::chipOf(dev)->ports;
    // A buffer shorter than the port path fails before anything is written.
    if (static_cast<int>(p.size()) > length)
        return LIBUSB_ERROR_OVERFLOW;
    std::copy(p.begin(), p.end(), ports);
    return static_cast<int>(p.size());
}

// ---- libftdi ----

ftdi_context* ftdi_new(void) {
    // Value-initialised, so fields the fake never sets are zero; the empty Context registered here
    // is what every later call looks up.
    auto* ctx = new ftdi_context{};
    ctx->usb_ctx = ftdi_fake::fakeUsbContext();
    ctx->usb_read_timeout = 5000;
    ctx->usb_write_timeout = 5000;
    ftdi_fake::contexts()[ctx] = Context{};
    ++world().contextsHeld;
    return ctx;
}

void ftdi_free(ftdi_context* ctx) {
    if (!ctx)
        return;
    // Freeing without ftdi_usb_close still marks the chip closed, so it can be opened again.
    if (Context* s = ftdi_fake::stateOf(ctx); s && s->chip)
        s->chip->open = false;
    ftdi_fake::contexts().erase(ctx);
    delete ctx;
    --world().contextsHeld;
}

ftdi_version_info ftdi_get_library_version(void) {
    return {1, 5, 0, "1.5", "fake"};
}

int ftdi_usb_open_dev(ftdi_context* ctx, libusb_device* dev) {
    FakeChip* chip = ftdi_fake::chipOf(dev);
    // A chip another context holds is refused the same way as a scripted failure or a missing
    // permission.
    if (chip->openFails || chip->open || !chip->accessible)
        return -8;
    chip->open = true;
    // ctx must come from ftdi_new and not yet be freed, because stateOf's result is used directly.
    ftdi_fake::stateOf(ctx)->chip = chip;
    ctx->usb_dev = reinterpret_cast<libusb_device_handle*>(dev);
    ctx->type = TYPE_R;
    return 0;
}

// Like libftdi: releasing the interface of a vanished device fails, and the
// handle is closed all the same.
int ftdi_usb_close(ftdi_context* ctx) {
    Context* s = ftdi_fake::stateOf(ctx);
    int result = 0;
    if (s && s->chip) {
        // Only the result differs: the chip is released and the context cleared either way.
        if (s->chip->unplugged)
            result = -1;
        s->chip->open = false;
        s->chip = nullptr;
    }
    ctx->usb_dev = nullptr;
    return result;
}

int ftdi_read_data(ftdi_context* ctx, unsigned char* buf, int size) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -666;
    // A nonpositive size returns 0 before the queue is looked at, so a queued error stays for the
    // next call.
    if (chip->incoming.empty() || size <= 0)
        return 0;
    // At most one chunk is used per call: two queued 3-byte chunks need two reads even with size
    // 64.
    ftdi_fake::Chunk& next = chip->incoming.front();
    if (next.error != 0) {
        const int error = next.error;
        chip->incoming.pop_front();
        return error;
    }
    // A 10-byte chunk read with size 4 returns 4 and leaves 6 at the front.
    const size_t n = std::min(next.bytes.size(), static_cast<size_t>(size));
    std::copy_n(next.bytes.begin(), n, buf);
    next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    if (next.bytes.empty())
        chip->incoming.pop_front();
    return static_cast<int>(n);
}

int ftdi_write_data(ftdi_context* ctx, const unsigned char* buf, int size) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -666;
    // With acceptPerWrite 3, a 10-byte write records and returns 3, and the caller must send the
    // rest again.
    const int n = chip->acceptPerWrite < 0 ? size : std::min(size, chip->acceptPerWrite);
    chip->written.insert(chip->written.end(), buf, buf + n);
    // The hook runs after written has grown and may push replies onto incoming for the next read.
    if (chip->onWrite)
        chip->onWrite(*chip, std::span<const uint8_t>(buf, static_cast<size_t>(n)));
    return n;
}

int ftdi_set_latency_timer(ftdi_context* ctx, unsigned char latency) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -3;
    // Checked after the device, so a missing chip gives -3 even for a latency of 0.
    if (latency < 1)
        return -1;
    chip->latencyMs = latency;
    return 0;
}

int ftdi_read_data_set_chunksize(ftdi_context* ctx, unsigned int chunksize) {
    // The chip records the size only while live, but the context always takes it and 0 is
    // returned.
    if (FakeChip* chip = ftdi_fake::liveChip(ctx))
        chip->readChunk = static_cast<int>(chunksize);
    ctx->readbuffer_chunksize = chunksize;
    return 0;
}

int ftdi_write_data_set_chunksize(ftdi_context* ctx, unsigned int chunksize) {
    if (FakeChip* chip = ftdi_fake::liveChip(ctx))
        chip->writeChunk = static_cast<int>(chunksize);
    ctx->writebuffer_chunksize = chunksize;
    return 0;
}

int ftdi_set_event_char(ftdi_context* ctx, unsigned char eventch, unsigned char enable) {
    return ftdi_fake::setSpecialChar(ctx, &FakeChip::eventChar, &FakeChip::eventEnabled, eventch,
                                     enable);
}

int ftdi_set_error_char(ftdi_context* ctx, unsigned char errorch, unsigned char enable) {
    return ftdi_fake::setSpecialChar(ctx, &FakeChip::errorChar, &FakeChip::errorEnabled, errorch,
                                     enable);
}

int ftdi_tciflush(ftdi_context* ctx) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -2;
    // What the chip held and had not yet been read is gone.
    chip->incoming.clear();
    // Queued error chunks go as well; the letter keeps the order of flushes for tests.
    chip->flushes.push_back('r');
    return 0;
}

int ftdi_tcoflush(ftdi_context* ctx) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -2;
    chip->flushes.push_back('t');
    return 0;
}

int ftdi_read_eeprom(ftdi_context* ctx) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -2;
    if (chip->eepromReadFails)
        return -1;
    Context* s = ftdi_fake::stateOf(ctx);
    // Clears both flags, so a decode and then a build must follow before ftdi_write_eeprom accepts
    // this context.
    s->buf = chip->eeprom;
    s->decoded = false;
    s->built = false;
    return 0;
}

int ftdi_eeprom_decode(ftdi_context* ctx, int) {
    Context* s = ftdi_fake::stateOf(ctx);
    // Before any ftdi_read_eeprom buf is empty and this fails.
    if (!s || s->buf.size() < ftdi_fake::kEepromSize)
        return -1;
    const auto& b = s->buf;
    s->vendorId = b[2] | (b[3] << 8);
    s->productId = b[4] | (b[5] << 8);
    s->manufacturer = ftdi_fake::readDescriptor(b, 0x0E);
    s->description = ftdi_fake::readDescriptor(b, 0x10);
    s->serial = ftdi_fake::readDescriptor(b, 0x12);
    s->decoded = true;
    return 0;
}

int ftdi_get_eeprom_value(ftdi_context* ctx, ftdi_eeprom_value name, int* value) {
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s || !value)
        return -1;
    switch (name) {
    case VENDOR_ID:
        *value = s->vendorId;
        return 0;
    case PRODUCT_ID:
        *value = s->productId;
        return 0;
    case CHIP_SIZE:
        *value = s->buf.empty() ? -1 : static_cast<int>(s->buf.size());
        return 0;
    default:
        return -1;
    }
}

int ftdi_set_eeprom_value(ftdi_context* ctx, ftdi_eeprom_value name, int value) {
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s)
        return -1;
    switch (name) {
    case VENDOR_ID:
        s->vendorId = value;
        return 0;
    case PRODUCT_ID:
        s->productId = value;
        return 0;
    default:
        return -1;
    }
}

int ftdi_eeprom_get_strings(ftdi_context* ctx, char* manufacturer, int mnfLength, char* product,
                            int productLength, char* serial, int serialLength) {
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s || !s->decoded)
        return -1;
    ftdi_fake::copyOut(s->manufacturer, manufacturer, mnfLength);
    ftdi_fake::copyOut(s->description, product, productLength);
    ftdi_fake::copyOut(s->serial, serial, serialLength);
    return 0;
}

int ftdi_eeprom_set_strings(ftdi_context* ctx, const char* manufacturer, const char* product,
                            const char* serial) {
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s)
        return -1;
    if (manufacturer)
        s->manufacturer = manufacturer;
    if (product)
        s->description = product;
    if (serial)
        s->serial = serial;
    return 0;
}

// Builds a new image from the decoded fields alone, as libftdi does: whatever
// the decoder did not carry (here the chip options of words 3 and 4) comes out
// as the builder's defaults.
int ftdi_eeprom_build(ftdi_context* ctx) {
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s || !s->decoded)
        return -2;
    // The ids are cut to 16 bits, and strings too long are shortened by makeEeprom.
    s->buf = ftdi_fake::makeEeprom(static_cast<uint16_t>(s->vendorId),
                                   static_cast<uint16_t>(s->productId), s->manufacturer,
                                   s->description, s->serial);
    ftdi_fake::putWord(s->buf, 3, 0x0400);
    ftdi_fake::putWord(s->buf, 4, 0x3280);
    // Words 3 and 4 changed after makeEeprom summed the image, so the checksum must be redone.
    ftdi_fake::putWord(s->buf, ftdi_fake::kEepromSize / 2 - 1, ftdi_fake::eepromChecksum(s->buf));
    s->built = true;
    // Success is 0x80 - 0x60 = 32, not 0.
    return static_cast<int>(ftdi_fake::kEepromSize) - 0x60;
}

int ftdi_get_eeprom_buf(ftdi_context* ctx, unsigned char* buf, int size) {
    Context* s = ftdi_fake::stateOf(ctx);
    // The buffer must hold the whole image; with no image read, any size of 0 or more passes and
    // nothing is copied.
    if (!s || !buf || size < static_cast<int>(s->buf.size()))
        return -1;
    std::copy(s->buf.begin(), s->buf.end(), buf);
    return 0;
}

int ftdi_set_eeprom_buf(ftdi_context* ctx, const unsigned char* buf, int size) {
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s || !buf)
        return -1;
    // Copies at most the current image length and counts a negative size as 0; neither flag
    // changes, so a context built earlier writes these bytes.
    const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), s->buf.size());
    std::copy_n(buf, n, s->buf.begin());
    return 0;
}

// Writes the context's image word by word. Like libftdi it first resets the
// chip and sets its latency timer to 0x77, and it writes only an image that
// was built for the device.
int ftdi_write_eeprom(ftdi_context* ctx) {
    FakeChip* chip = ftdi_fake::liveChip(ctx);
    if (!chip)
        return -2;
    Context* s = ftdi_fake::stateOf(ctx);
    if (!s->built)
        return -3;
    // The latency is changed even when the write then fails.
    chip->latencyMs = 0x77;
    // Every attempt past the built check is counted, failed ones included.
    ++chip->eepromWrites;
    // One write uses up one scripted failure.
    const bool fails = chip->eepromWriteFailures > 0;
    if (fails)
        --chip->eepromWriteFailures;
    for (size_t word = 0; word < s->buf.size() / 2; ++word) {
        // Words before eepromFailAtWord are already in the chip when -1 returns: with 5, bytes 0
        // to 9 are new and the rest unchanged.
        if (fails && static_cast<int>(word) == chip->eepromFailAtWord)
            return -1;
        chip->eeprom[2 * word] = s->buf[2 * word];
        chip->eeprom[2 * word + 1] = s->buf[2 * word + 1];
    }
    return 0;
}

} // extern "C"
