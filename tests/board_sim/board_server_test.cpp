// The board served on a board folder's socket, the control lines and the
// machine time that runs by itself.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "board_sim/board_control.h"
#include "board_sim/board_folder_server.h"
#include "controller_library/link_frame.h"
#include "platform/usb/board_folder.h"
#include "tests/support/eventually.h"

using namespace sparvel;
using namespace sparvel::board;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A board folder of the test's own, never the user's.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp rewrites the X characters in place and creates the folder, so the pattern has to
        // be a writable array rather than a string literal, and each run gets a folder of its own.
        char pattern[] = "/tmp/sparvel-board-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class Client {
public:
    explicit Client(const fs::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The address was zeroed, and copying at most sizeof minus one bytes keeps sun_path
        // terminated; a longer path would be cut short.
        std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
        // The result is only recorded; a client that failed to connect still exists, and its
        // exchange calls return empty because send fails on an unconnected socket.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }

    // Writes a request and reads until one whole answer frame came (or 2 s).
    Bytes exchange(uint8_t code, const Bytes& payload = {}) {
        Bytes request = morvane::buildFrame(code, payload);
        // MSG_NOSIGNAL turns a write to a link the board already closed into an error return
        // instead of a SIGPIPE that would end the test process; a short or failed send gives an
        // empty answer.
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return {};
        morvane::FrameReceiver receiver(LAST_ANSWER);
        Bytes got;
        // There are at most 200 rounds of a 10 ms poll, about 2 s in all; a round that times out
        // is simply used up, and bytes are fed to the receiver until it reports a whole frame.
        for (int i = 0; i < 200 && !receiver.frameComplete(); ++i) {
            uint8_t buf[4096];
            if (!readable(10))
                continue;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero means the board closed the link and a negative value means a read error; both
            // end the exchange with an empty answer.
            if (n <= 0)
                return {};
            got.insert(got.end(), buf, buf + n);
            receiver.feed(std::span<const uint8_t>(buf, size_t(n)));
        }
        // Every byte received is returned with its framing, so a test can compare it with a frame
        // built by buildFrame; a timeout gives an empty vector.
        return receiver.frameComplete() ? got : Bytes{};
    }
    // True when the board closed this connection.
    bool closedByBoard() {
        // A socket that stays unreadable for the whole 2 s counts as still open.
        if (!readable(2000))
            return false;
        uint8_t b;
        // recv returns 0 only at end of stream; if a data byte arrives instead, the link was still
        // being served and the answer is false.
        return ::recv(fd_, &b, 1, 0) == 0;
    }

private:
    bool readable(int ms) {
        pollfd p{fd_, POLLIN, 0};
        // poll returns the number of ready descriptors, so 1 means this one has data or a hangup
        // to report, and 0 means the wait timed out.
        return ::poll(&p, 1, ms) == 1;
    }
    int fd_ = -1;
    bool connected_ = false;
};

} // namespace

TEST(BoardFolderServer, AnnouncesServesAndUnplugs) {
    TempFolder folder;
    SimulatedBoard board;
    ServerOptions options;
    options.folder = folder.path;
    options.serialNumber = "SIMTEST1";
    BoardFolderServer server(board, options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;

    // The socket file takes the serial number as its name, here SIMTEST1.sock.
    EXPECT_TRUE(fs::is_socket(folder.path / "SIMTEST1.sock"));
    auto listed = usb::listBoards(folder.path);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].serialNumber, "SIMTEST1");
    EXPECT_NE(listed[0].description.find("Sparvel"), std::string::npos);
    EXPECT_EQ(listed[0].vendorId, 0x0403);
    EXPECT_EQ(listed[0].productId, 0xB688);
    EXPECT_NE(listed[0].location, 0u);

    {
        Client link(server.socketPath());
        ASSERT_TRUE(link.connected());
        // The version answer is compared byte for byte with the frame the board is expected to
        // send, whose payload is 0049.
        EXPECT_EQ(link.exchange(CM_GET_VERSION),
                  morvane::buildFrame(SEND_VER, Bytes{'0', '0', '4', '9'}));
        // One open link at a time.
        Client second(server.socketPath());
        // The board closes a second connection while the first is open, and the first link must
        // keep answering after that.
        EXPECT_TRUE(second.closedByBoard());
        EXPECT_EQ(link.exchange(CM_READ_SPINDLE).size(), 7u);
    }
    // Once the first link is closed the board can be opened again.
    ASSERT_TRUE(test_support::eventually([&] { return !server.linkOpen(); }))
        << "the closed link stays open";
    Client again(server.socketPath());
    // Nine bytes is the length of the version answer compared above, a frame around four payload
    // bytes.
    EXPECT_EQ(again.exchange(CM_GET_VERSION).size(), 9u);

    server.stop();
    // stop has to remove both the socket and the .dev entry so that the stopped board no longer
    // shows up in the folder.
    EXPECT_FALSE(fs::exists(folder.path / "SIMTEST1.sock"));
    EXPECT_FALSE(fs::exists(folder.path / "SIMTEST1.dev"));
}

TEST(BoardFolderServer, RefusesALiveDuplicateAndReplacesAStaleSocket) {
    TempFolder folder;
    SimulatedBoard first, second;
    ServerOptions options;
    options.folder = folder.path;
    options.serialNumber = "DUP";
    BoardFolderServer live(first, options);
    std::string error;
    ASSERT_TRUE(live.start(error)) << error;
    BoardFolderServer duplicate(second, options);
    // A second server for the same serial is refused while the first one still listens, and its
    // error must say why.
    EXPECT_FALSE(duplicate.start(error));
    EXPECT_NE(error.find("already running"), std::string::npos);
    live.stop();

    // A socket file nobody listens on, as a crashed board leaves it.
    {
        // Binding without listening and then closing leaves the socket file on disk with nothing
        // behind it, so a connect to it is refused.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, (folder.path / "DUP.sock").c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    // This reuses the board whose start failed above; start must find the socket dead and take its
    // place.
    BoardFolderServer restarted(second, options);
    EXPECT_TRUE(restarted.start(error)) << error;
    Client link(restarted.socketPath());
    EXPECT_EQ(link.exchange(CM_GET_VERSION).size(), 9u);
}

// A folder others may write in would hand the board to whoever made it, and
// its leftovers are not the simulator's to clear.
TEST(BoardFolderServer, RefusesAFolderOthersMayWriteIn) {
    TempFolder folder;
    const fs::path open = folder.path / "open";
    fs::create_directory(open);
    // perms::all gives mode 0777, the mode the error message is expected to quote.
    fs::permissions(open, fs::perms::all);
    // A regular file under the socket's name stands for a leftover that the server must not
    // remove.
    std::ofstream(open / "OPEN.sock") << "left by someone";
    SimulatedBoard board;
    ServerOptions options;
    options.folder = open;
    options.serialNumber = "OPEN";
    BoardFolderServer server(board, options);
    std::string error;
    EXPECT_FALSE(server.start(error));
    EXPECT_NE(error.find("board folder refused: " + open.string() +
                         " is open to other users (mode 0777)"),
              std::string::npos)
        << error;
    EXPECT_TRUE(fs::exists(open / "OPEN.sock")) << "nothing there was removed";
    // The refusal comes before the server makes its own .dev entry.
    EXPECT_FALSE(fs::exists(open / "OPEN.dev"));
}

TEST(BoardFolderServer, SerialNumbersTheChipCanCarry) {
    EXPECT_TRUE(validSerialNumber("SIM0001"));
    EXPECT_TRUE(validSerialNumber("A-b_9"));
    // Sixteen characters is the longest serial accepted; the seventeen-character one below is
    // refused.
    EXPECT_TRUE(validSerialNumber("1234567890123456"));
    EXPECT_FALSE(validSerialNumber(""));
    EXPECT_FALSE(validSerialNumber("12345678901234567"));
    // The serial becomes a file name in the folder, so "../x" would name a socket outside it.
    EXPECT_FALSE(validSerialNumber("../x"));
    EXPECT_FALSE(validSerialNumber("a b"));
}

TEST(SimulatedBoard, MachineTimeFollowsTheClockTimesTheSpeedFactor) {
    VirtualClock clock;
    SimulatedBoard board;
    board.withMachine([](BoardMachine& m) { m.setSurface(nullptr); });
    uint32_t start = clock.tickCountMs();
    board.startRunning(clock, 4.0, 2);
    // The loop waits for 40000 ms of machine time, which at factor 4 is about 10000 ms on the
    // clock.
    while (board.withMachine([](BoardMachine& m) { return m.nowMs(); }) < 40000)
        std::this_thread::yield();
    board.stopRunning();
    double machineMs = board.withMachine([](BoardMachine& m) { return m.nowMs(); });
    double wallMs = elapsedMs(start, clock.tickCountMs());
    // With 10000 ms on the clock, 10000 * 4 = 40000 is expected, and the machine time may differ
    // from that by up to 9 ms.
    EXPECT_NEAR(machineMs, wallMs * 4.0, 8.0 + 1.0);
}

TEST(BoardControl, LinesActOnTheWorldAroundTheBoard) {
    SimulatedBoard board;
    struct Case {
        const char* line;
        const char* answer;
    };
    // Each line gets either ok or an error that states the accepted range; inputs 256 and analog
    // register 4 are each one past the largest allowed value.
    const Case cases[] = {
        {"inputs 0x81", "ok"},
        {"ctrl 16", "ok"},
        {"home 0x40", "ok"},
        {"analog 2 1023", "ok"},
        {"event 5", "ok"},
        {"inputs 256", "error: inputs takes one value 0-255"},
        {"analog 4 1", "error: analog takes a register 0-3 and a value 0-65535"},
        {"event", "error: event takes one code 0-255"},
        {"fly", "error: unknown command \"fly\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyControlLine(board, c.line), c.answer) << c.line;
    board.advance(1); // the emergency stop input is seen
    board.withMachine([](BoardMachine& m) {
        EXPECT_EQ(m.inputs(), 0x81);
        EXPECT_EQ(m.state(), TControllerStatus::csStop);
        // The home line sets the bits it names, and 0x40 is expected to show up as kHomeBit[2].
        EXPECT_NE(m.homeInputs() & kHomeBit[2], 0);
        EXPECT_EQ(m.analogInput(2), 1023);
        EXPECT_EQ(m.takeEvent(), EV_START);
    });
    EXPECT_EQ(applyControlLine(board, "ctrl 0"), "ok");
    EXPECT_EQ(applyControlLine(board, "limit"), "ok");
    // The status line reports the state by name, the buffer count and six comma-separated
    // positions.
    EXPECT_EQ(applyControlLine(board, "status"), "state=LIMIT buffer=0 pos=0,0,0,0,0,0");
}
