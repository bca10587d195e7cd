// sparvel-board-sim: one simulated board on the board folder. It runs until
// SIGINT or SIGTERM and then removes its entries; standard input takes control
// lines (see board_sim/board_control.h), one answer line each.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

#include "board_sim/board_control.h"
#include "board_sim/board_folder_server.h"
#include "board_sim/simulated_board.h"
#include "board_sim_options.h"
#include "platform/clock.h"
#include "trace_file.h"

using namespace sparvel;
using namespace sparvel::board;

int main(int argc, char** argv) {
    std::string error;
    auto options = parseToolOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "sparvel-board-sim: " << error << "\n" << kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    std::error_code ec;
    bool cardImage =
        !options->cardFolder.empty() && std::filesystem::is_regular_file(options->cardFolder, ec);
    if (!options->cardFolder.empty() && !cardImage &&
        !std::filesystem::is_directory(options->cardFolder, ec)) {
        std::cerr << "sparvel-board-sim: card folder " << options->cardFolder
                  << " does not exist\n";
        return 2;
    }

    // The signals are taken from a descriptor in the main loop, so every thread
    // started below must have them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Started in the background of a terminal, reading the control lines must
    // fail rather than stop the whole board.
    signal(SIGTTIN, SIG_IGN);
    // Whoever reads the answers may go away; the board serves on and still
    // removes its entries when stopped.
    signal(SIGPIPE, SIG_IGN);
    int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("sparvel-board-sim: signalfd");
        return 1;
    }

    // Made before the board, so it outlives every request the board reads.
    TraceFile trace;
    if (!options->traceFile.empty() && !trace.open(options->traceFile, error)) {
        std::cerr << "sparvel-board-sim: " << error << "\n";
        return 2;
    }

    BoardOptions boardOptions;
    boardOptions.version = options->version;
    CardOptions cardOptions;
    (cardImage ? cardOptions.image : cardOptions.folder) = options->cardFolder;
    SimulatedBoard board(boardOptions, cardOptions);
    std::string cardError = board.withCard([](SdCard& card) { return card.imageError(); });
    if (!cardError.empty()) {
        std::cerr << "sparvel-board-sim: " << cardError << "\n";
        return 2;
    }

    if (!options->traceFile.empty())
        board.setTrace(trace.sink());

    ServerOptions serverOptions;
    serverOptions.folder = options->folder;
    serverOptions.serialNumber = options->serialNumber;
    BoardFolderServer server(board, serverOptions);
    if (!server.start(error)) {
        std::cerr << "sparvel-board-sim: " << error << "\n";
        return 1;
    }
    board.startRunning(realClock(), options->speedFactor);
    std::cout << "sparvel-board-sim: board " << options->serialNumber << " on "
              << server.socketPath().string() << std::endl;

    bool readInput = true;
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int n = poll(fds, readInput ? 2 : 1, -1);
        if (n < 0)
            continue;
        if (fds[0].revents & POLLIN)
            break;
        if (readInput && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char chunk[512];
            ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0) {
                readInput = false; // no control input: serve on until stopped
                continue;
            }
            pending.append(chunk, size_t(got));
            size_t eol;
            while ((eol = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    continue;
                std::cout << applyControlLine(board, line) << std::endl;
            }
        }
    }
    board.stopRunning();
    server.stop();
    close(signalFd);
    return 0;
}
