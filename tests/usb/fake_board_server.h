/*
 * A server thread polls the listening socket and every client every 5 ms, accepts new connections,
 * appends each received chunk to received_ under mutex_ and sends back whatever the responder
 * returns. Other threads reach it only through the atomics and the mutex-guarded buffer. The
 * destructor stops and joins the thread before closing descriptors and removing both files, so a
 * board going away looks like an unplug.
 */
#pragma once
// A stand-in for a simulated board on the board folder, for tests of the USB
// layer: writes the .dev file, listens on the socket and answers every chunk
// of bytes it receives through a responder (echo by default).

#include "platform/usb/board_folder.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sparvel::usb::testing {

class FakeBoardServer {
public:
    using Responder = std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>;

    FakeBoardServer(
        std::filesystem::path folder, BoardDescriptor board,
        Responder responder = [](const std::vector<uint8_t>& in) { return in; })
        : folder_(std::move(folder)), board_(std::move(board)), responder_(std::move(responder)) {
        // The .dev file is written before the socket exists, since a board is listed only with
        // both.
        writeDevFile(folder_, board_);
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        auto path = boardSocketPath(folder_, board_.serialNumber);
        // The zero-initialised addr keeps the final byte as terminator after strncpy.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listenFd_, 4);
        // Started last, so run() sees every member set up.
        thread_ = std::thread([this] { run(); });
    }

    ~FakeBoardServer() {
        stop_ = true;
        // The 5 ms poll timeout bounds how long the join waits after stop_ is set.
        thread_.join();
        // Closed only after the join, as clients_ belongs to the server thread.
        for (int fd : clients_)
            ::close(fd);
        ::close(listenFd_);
        std::error_code ec;
        std::filesystem::remove(boardSocketPath(folder_, board_.serialNumber), ec);
        std::filesystem::remove(boardDevPath(folder_, board_.serialNumber), ec);
    }

    // Drops every connection, as a board that is pulled out.
    void dropClients() { dropRequested_ = true; }

    // Returns a copy under the lock, so tests compare it while the thread keeps appending.
    std::vector<uint8_t> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t connections() const { return accepted_.load(); }

private:
    void run() {
        while (!stop_) {
            // exchange clears the request, so each dropClients call drops the clients once.
            if (dropRequested_.exchange(false)) {
                for (int fd : clients_)
                    ::close(fd);
                clients_.clear();
            }
            // fds[0] is the listening socket; client entries start at index 1, matching the loop
            // below.
            std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
            for (int fd : clients_)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 5) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    clients_.push_back(c);
                    ++accepted_;
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                // POLLHUP is included so a closed peer reaches recv, which returns 0 and removes
                // it.
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                uint8_t buf[4096];
                ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    // The loop walks fds, a separate copy, so erasing from clients_ does not
                    // disturb it.
                    std::erase(clients_, fds[i].fd);
                    ::close(fds[i].fd);
                    continue;
                }
                std::vector<uint8_t> in(buf, buf + n);
                {
                    std::lock_guard lock(mutex_);
                    received_.insert(received_.end(), in.begin(), in.end());
                }
                // The responder runs outside the lock, so received() is not blocked while it
                // works.
                auto out = responder_(in);
                if (!out.empty())
                    ::send(fds[i].fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::filesystem::path folder_;
    BoardDescriptor board_;
    Responder responder_;
    int listenFd_ = -1;
    std::vector<int> clients_; // touched by the server thread only
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropRequested_{false};
    std::atomic<size_t> accepted_{0};
    std::mutex mutex_; // guards received_
    std::vector<uint8_t> received_;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempBoardFolder : public test_support::TempFolder {
public:
    TempBoardFolder() : TempFolder("boards") {}
};

} // namespace sparvel::usb::testing
