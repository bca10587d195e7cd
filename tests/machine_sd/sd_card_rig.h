#pragma once
// A simulated board with a card kept in a folder, served in-process and
// opened through the controller library, and the program's card file manager
// and controller object on it, as the operator program holds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "machine/sd_card_port.h"
#include "machine/sd_file_manager.h"
#include "platform/clock.h"
#include "tests/machine/controller_test_support.h"
#include "tests/support/controller_board_rig.h"
#include "tests/support/eventually.h"
#include "tests/support/simulated_board_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_event_log.h"

namespace sparvel::test_support {

namespace fs = std::filesystem;

// The library's card calls, each write and read recorded as it is made.
class RecordingCardPort final : public LibrarySdCardPort {
public:
    std::vector<std::string> transfers; // "S32" sectors written, "B64" bytes, "R3" sectors read
    bool MVFWriteSectors(const void* data, uint8_t n, uint8_t handle, MVBoolean* done) override {
        transfers.push_back("S" + std::to_string(n));
        return LibrarySdCardPort::MVFWriteSectors(data, n, handle, done);
    }
    bool MVFWrite(const void* data, uint32_t count, uint8_t handle, MVBoolean* done) override {
        transfers.push_back("B" + std::to_string(count));
        return LibrarySdCardPort::MVFWrite(data, count, handle, done);
    }
    bool MVReadFileSectors(uint8_t handle, void* buffer, uint8_t n, MVBoolean* crc) override {
        transfers.push_back("R" + std::to_string(n));
        return LibrarySdCardPort::MVReadFileSectors(handle, buffer, n, crc);
    }
};

// 17 November 2025, 09:41:30 on the PC.
inline TControllerTimeDate fixedPcTime() {
    return {9, 41, 30, 17, 11, 2025};
}

inline std::vector<uint8_t> bytePattern(size_t n, unsigned seed = 1) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 131 + seed * 7) ^ (i >> 9));
    return b;
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A card program of two moves, (400, 300) then (-200, 100) steps, laid out as
// the SD program writer lays it out.
inline std::vector<uint8_t> twoMoveSdProgram() {
    std::vector<uint8_t> spv(1024, 0);
    spv[0] = 'V', spv[1] = '0', spv[2] = '2';
    auto put32 = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            spv[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    size_t at = 512;
    for (auto [x, y] : {std::pair{400, 300}, std::pair{-200, 100}}) {
        spv[at] = CM_MOVE;
        put32(at + 1, x);
        put32(at + 5, y);
        put32(at + 21, 4000);
        at += 30;
    }
    spv[at] = 127;
    return spv;
}

// Reads the board's status until it is idle again; true when it got there.
inline bool boardBecomesIdle(MVCInfo& info) {
    return statusReaches(info, TControllerStatus::csIdle);
}

// The node at `path` below `root` ("Sparvel/Work/JOB.SPV", by node text), or null.
inline SdNode* findNode(const SdNode& root, const std::string& path) {
    const SdNode* node = &root;
    size_t at = 0;
    while (node && at < path.size()) {
        const size_t slash = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, slash - at);
        const SdNode* next = nullptr;
        for (const auto& c : node->children())
            if (c->text() == name)
                next = c.get();
        node = next;
        at = slash + 1;
    }
    return const_cast<SdNode*>(node);
}

class SdCardRig {
public:
    explicit SdCardRig(std::string version = "0049", bool cardPresent = true) {
        fs::create_directories(cardFolder());
        fs::create_directories(pcFolder());
        fs::create_directories(tempFolder());
        board::CardOptions card;
        if (cardPresent)
            card.folder = cardFolder();
        board::FirmwareOptions firmware;
        firmware.restartSilenceMs = 5000;
        board::BoardOptions options;
        options.version = std::move(version);
        controller_.boardRig_.makeBoard(options, card, firmware);
        board->withMachine([](board::BoardMachine& m) { m.setSurface(nullptr); });
        started = static_cast<bool>(controller_.plugIn("SDM0001"));
        opened = static_cast<bool>(controller_.boardRig_.openLibrary());
        state.USBConnected = opened;
    }
    SdCardRig(const SdCardRig&) = delete;
    SdCardRig& operator=(const SdCardRig&) = delete;

    fs::path cardFolder() const { return work_.path() / "card"; }
    fs::path pcFolder() const { return work_.path() / "pc"; }
    fs::path tempFolder() const { return work_.path() / "temp"; }
    std::string tempDir() const { return tempFolder().string() + "/"; }

    // The node at `path` ("Sparvel/Work/JOB.SPV", by node text), or null.
    SdNode* find(const std::string& path) { return findNode(files.root(), path); }
    std::vector<std::string> messageTexts() {
        std::vector<std::string> texts;
        for (const auto& m : files.takeMessages())
            texts.push_back(m.text);
        return texts;
    }

private:
    TempFolder work_{"sd-rig"};
    ControllerBoardRig<sparvel::test::FakeHost, VirtualClock> controller_{"sd-boards"};

public:
    std::unique_ptr<board::SimulatedBoard>& board = controller_.boardRig_.board;
    bool started = false, opened = false;
    MachineState& state = controller_.state_;
    ConfigurationStore& config = controller_.config_;
    EventLog& log = controller_.log_;
    VirtualClock& clock = controller_.clock_;
    TControllerCom& controller = controller_.com_;
    RecordingCardPort cardPort;
    SdFileManager files{SdFileManagerContext{state, cardPort, log, fixedPcTime, {}}};
};

} // namespace sparvel::test_support
