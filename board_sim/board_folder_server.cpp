/*
 * Runs one simulated board behind a Unix-domain socket. start validates the serial and the folder,
 * clears stale leftovers, writes the .dev descriptor, binds and listens, and then hands the
 * listener to a serving thread. That thread polls a self-pipe, the listener and at most one
 * client, passes each received chunk to the board's exchange, and writes back the answer. stop
 * removes the socket path, wakes the thread through the pipe, joins it, closes the descriptors and
 * removes the .dev file, in that order.
 */
#include "board_sim/board_folder_server.h"

#include "platform/text_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace sparvel::board {

namespace fs = std::filesystem;

namespace {

// Copies the path together with its terminating zero; a path that does not fit in sun_path is
// refused rather than truncated.
bool fillAddress(const fs::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Loops until every byte is sent and retries on EINTR. MSG_NOSIGNAL makes a peer that has gone
// away return an error instead of raising SIGPIPE.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Hashes the serial one byte at a time (xor, then multiply) and maps the result into
// 0x1000..0xFFFF, so the same serial always yields the same nonzero location.
uint32_t locationOf(const std::string& serial) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : serial)
        h = (h ^ ch) * 16777619u;
    return 0x1000 + h % 0xF000;
}

} // namespace

bool validSerialNumber(const std::string& serial) {
    if (serial.empty() || serial.size() > 16)
        return false;
    for (unsigned char ch : serial)
        if (!std::isalnum(ch) && ch != '-' && ch != '_')
            return false;
    return true;
}

BoardFolderServer::BoardFolderServer(SimulatedBoard& board, ServerOptions options)
    : board_(board), options_(std::move(options)) {
    // Defaults are filled in here, before socketPath and devPath derive anything from the folder.
    if (options_.folder.empty())
        options_.folder = usb::defaultBoardFolder();
    if (options_.location == 0)
        options_.location = locationOf(options_.serialNumber);
}

BoardFolderServer::~BoardFolderServer() {
    stop();
}

fs::path BoardFolderServer::socketPath() const {
    return usb::boardSocketPath(options_.folder, options_.serialNumber);
}

fs::path BoardFolderServer::devPath() const {
    return usb::boardDevPath(options_.folder, options_.serialNumber);
}

bool BoardFolderServer::start(std::string& error) {
    if (started_)
        return true;
    if (!validSerialNumber(options_.serialNumber)) {
        error = "invalid serial number \"" + options_.serialNumber + "\"";
        return false;
    }
    // Another user's folder would hand this board to whoever made it.
    if (auto refusal = usb::boardFolderRefusal(options_.folder)) {
        error = "board folder refused: " + *refusal;
        return false;
    }
    const fs::path sock = socketPath();
    sockaddr_un address;
    if (!fillAddress(sock, address)) {
        error = "socket path too long: " + sock.string();
        return false;
    }
    // A socket that still answers belongs to a running board. Only after this check is a socket
    // file left without an answer treated as stale and removed.
    if (usb::boardAnswers(sock)) {
        error = "a board with serial number " + options_.serialNumber + " is already running in " +
                options_.folder.string();
        return false;
    }
    std::error_code ec;
    fs::remove(sock, ec); // left behind by a board that did not end cleanly
    // So may be the temporary file of a .dev write it did not finish.
    removeStaleTemporaries(options_.folder);

    usb::BoardDescriptor descriptor;
    descriptor.serialNumber = options_.serialNumber;
    descriptor.description = options_.description;
    descriptor.productId = options_.productId;
    descriptor.location = options_.location;
    if (!usb::writeDevFile(options_.folder, descriptor)) {
        error = "cannot write " + devPath().string();
        return false;
    }

    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Any of these steps may fail after others have opened descriptors. started_ is set so that
    // stop runs its full cleanup: it closes what is open and removes the socket and the .dev file
    // that was just written.
    if (listenFd_ < 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        error = "cannot listen on " + sock.string() + ": " + std::strerror(errno);
        started_ = true;
        stop();
        return false;
    }
    started_ = true;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void BoardFolderServer::stop() {
    if (!started_)
        return;
    // Cleared first, so a second call returns at once.
    started_ = false;
    std::error_code ec;
    // The unplug first, so nobody opens a board that is about to go.
    fs::remove(socketPath(), ec);
    // One byte on the pipe makes the serving thread's poll see its wake end as readable, which
    // ends that thread's loop.
    if (wakeFds_[1] >= 0) {
        char byte = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    // Closed only after the join, because the serving thread polls these descriptors until it
    // returns.
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    fs::remove(devPath(), ec);
}

void BoardFolderServer::serve() {
    int client = -1;
    std::vector<uint8_t> buffer(0x10000);
    for (;;) {
        pollfd fds[3] = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        // The client entry is polled only while a client exists; otherwise the count of 2 leaves
        // it out.
        int n = ::poll(fds, client >= 0 ? 3 : 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // A poll error or a wake byte ends serving.
        if (n < 0 || (fds[0].revents & POLLIN))
            break;
        if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Before any new connection: a link that just closed (a plug
            // check, or the last open) frees the board for the one waiting.
            ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero bytes means the peer closed; a recv failure other than EINTR also ends the
            // link.
            bool closed = got <= 0;
            if (!closed) {
                auto answer = board_.exchange({buffer.data(), size_t(got)});
                // An empty answer writes nothing and keeps the link; a failed or timed-out write
                // closes it.
                closed = !answer.empty() && !writeAll(client, answer);
            }
            if (closed) {
                ::close(client);
                client = -1;
                linkOpen_ = false;
            }
        }
        if (fds[1].revents & POLLIN) {
            int incoming = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (incoming >= 0 && client >= 0) {
                ::close(incoming); // the device is already open
            } else if (incoming >= 0) {
                // A reader that stops reading must not hold the board (and its
                // unplug) forever: a stalled answer ends the link.
                timeval sendTimeout{2, 0};
                ::setsockopt(incoming, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
                client = incoming;
                // The board is told of each new link before any of its bytes reach exchange.
                board_.linkOpened();
                linkOpen_ = true;
            }
        }
    }
    if (client >= 0)
        ::close(client);
    linkOpen_ = false;
}

} // namespace sparvel::board
