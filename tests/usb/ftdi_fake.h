#pragma once
// A scripted stand-in for the libftdi1 and libusb calls the FTDI backend makes,
// linked into its tests in place of the real libraries. Each FakeChip is one
// FTDI device on the bus: its descriptor and strings, the bytes it will hand
// to successive reads, what it was sent, the settings it was given and its
// configuration memory.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ftdi_fake {

// What one ftdi_read_data call gets: bytes (handed out up to the size asked
// for, the rest left for the next call) or a libftdi error code.
struct Chunk {
    std::vector<uint8_t> bytes;
    int error = 0;
};

// The configuration memory image of an FT232R as the tests lay it out: vendor
// id at word 1, product id at word 2, the strings as USB string descriptors
// behind pointers at bytes 0x0E to 0x13, chip options elsewhere, and the
// checksum in the last word.
inline constexpr size_t kEepromSize = 0x80;
std::vector<uint8_t> makeEeprom(uint16_t vendorId, uint16_t productId,
                                const std::string& manufacturer, const std::string& description,
                                const std::string& serial);
// The chip's checksum over every word but the last.
uint16_t eepromChecksum(std::span<const uint8_t> image);

struct FakeChip {
    uint16_t vendorId = 0x0403;
    uint16_t productId = 0xB688;
    uint16_t bcdDevice = 0x0600; // FT232R
    uint8_t bus = 1;
    std::vector<uint8_t> ports{1};
    std::string description = "Sparvel CNC";
    std::string serialNumber = "SV000001";
    // False: libusb refuses to open it (no permission, or held by another program).
    bool accessible = true;
    // True: ftdi_usb_open_dev refuses it.
    bool openFails = false;
    bool open = false;

    // The link. Reads take the chunks in order; an empty queue reads nothing.
    std::deque<Chunk> incoming;
    // Called with each write's bytes as the chip took them (to queue answers).
    std::function<void(FakeChip&, std::span<const uint8_t>)> onWrite;
    std::vector<uint8_t> written;
    int acceptPerWrite = -1; // bytes a write takes, -1 all
    // Gone from the bus: every call on the open device fails as for a
    // vanished device.
    bool unplugged = false;

    // Settings as the chip was last given them (-1: never set).
    int latencyMs = 16;
    int eventChar = -1, eventEnabled = -1, errorChar = -1, errorEnabled = -1;
    int readChunk = -1, writeChunk = -1;
    std::vector<char> flushes; // 'r' receive, 't' transmit, in order

    // Configuration memory.
    std::vector<uint8_t> eeprom;
    bool eepromReadFails = false;
    // How many whole-image writes fail, and at which word each stops (the
    // words before it are written).
    int eepromWriteFailures = 0;
    int eepromFailAtWord = 0;
    int eepromWrites = 0;
};

// The bus. Reset before each test.
struct World {
    std::vector<std::unique_ptr<FakeChip>> chips;
    bool usbInitFails = false;
    bool deviceListFails = false;
    int deviceListsHeld = 0; // lists handed out and not yet freed
    int contextsHeld = 0;    // ftdi contexts made and not yet freed
    int handlesHeld = 0;     // libusb handles opened and not yet closed

    FakeChip& add(std::string description, std::string serial);
};

World& world();
void reset();

} // namespace ftdi_fake
