#pragma once
// Serves one simulated board on the board folder: writes S.dev, then listens on
// the Unix-domain stream socket S.sock, whose bytes are exactly the USB link's.
// One link at a time: a second connection is closed at once, as the driver
// refuses to open a device twice. Stopping removes the socket first (the unplug)
// and then the .dev file.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "board_sim/simulated_board.h"
#include "platform/usb/board_folder.h"

namespace sparvel::board {

inline constexpr const char* kBoardDescription = "Sparvel Motion Controller (simulated)";

struct ServerOptions {
    std::filesystem::path folder;
    std::string serialNumber = "SIM0001";
    std::string description = kBoardDescription;
    uint16_t productId = usb::kDefaultBoardProductId;
    uint32_t location = 0; // 0: derived from the serial number
};

// A serial number the USB chip can carry: 1 to 16 letters, digits, '-' or '_'.
bool validSerialNumber(const std::string& serial);

class BoardFolderServer {
public:
    BoardFolderServer(SimulatedBoard& board, ServerOptions options);
    ~BoardFolderServer();
    BoardFolderServer(const BoardFolderServer&) = delete;
    BoardFolderServer& operator=(const BoardFolderServer&) = delete;

    // Announces the board and starts serving; false with a reason when the
    // entries cannot be made or a live board already uses the serial number.
    bool start(std::string& error);
    // Unplugs the board and removes its entries. Safe to call more than once.
    void stop();

    std::filesystem::path socketPath() const;
    std::filesystem::path devPath() const;
    bool linkOpen() const { return linkOpen_.load(); }

private:
    void serve();

    SimulatedBoard& board_;
    ServerOptions options_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1}; // self-pipe that ends the serving thread
    std::thread thread_;
    std::atomic<bool> linkOpen_{false};
    bool started_ = false;
};

} // namespace sparvel::board
