#include "platform/usb/board_folder.h"
#include "platform/usb/board_socket_device.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sparvel::usb;

namespace {

// Sets or unsets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

using sparvel::test_support::TempFolder;

// A listening socket at path, as a simulator would create it.
int makeSocket(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 1);
    return fd;
}

} // namespace

TEST(BoardFolder, DefaultFolderFromTheEnvironment) {
    struct Case {
        std::optional<std::string> boardDir, runtimeDir;
        std::string expected;
    };
    const std::string uidFolder = "/tmp/sparvel-boards-" + std::to_string(::getuid());
    const Case cases[] = {
        {"/x/boards", "/run/user/5", "/x/boards"},
        {std::nullopt, "/run/user/5", "/run/user/5/sparvel-boards"},
        {"", "/run/user/5", "/run/user/5/sparvel-boards"},
        {std::nullopt, std::nullopt, uidFolder},
        {std::nullopt, "", uidFolder},
    };
    for (const auto& c : cases) {
        EnvVar board("SPARVEL_BOARD_DIR", c.boardDir);
        EnvVar runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(defaultBoardFolder(), fs::path(c.expected));
    }
}

TEST(BoardFolder, DevFileTextRoundTrip) {
    BoardDescriptor b;
    b.description = "Sparvel CNC = board";
    b.productId = 0x1234;
    b.location = 17;
    std::string text = formatDevFile(b);
    EXPECT_EQ(text, "description=Sparvel CNC = board\nvid=0403\npid=1234\nlocation=17\n");
    BoardDescriptor back = parseDevFile(text);
    EXPECT_EQ(back.description, b.description);
    EXPECT_EQ(back.vendorId, 0x0403);
    EXPECT_EQ(back.productId, 0x1234);
    EXPECT_EQ(back.location, 17u);

    // Foreign keys, CRLF and malformed numbers.
    BoardDescriptor odd = parseDevFile("extra=1\r\npid=zz\r\nvid=0x0405\r\ndescription=A\r\n");
    EXPECT_EQ(odd.description, "A");
    EXPECT_EQ(odd.vendorId, 0x0405);
    EXPECT_EQ(odd.productId, kDefaultBoardProductId);
}

TEST(BoardFolder, ListsBoardsWithSocketAndDevFileBySerial) {
    TempFolder folder;
    for (const char* serial : {"SV0002", "SV0001", "ONLYDEV"}) {
        BoardDescriptor b;
        b.serialNumber = serial;
        b.description = std::string("Sparvel ") + serial;
        ASSERT_TRUE(writeDevFile(folder.path(), b));
    }
    int s2 = makeSocket(boardSocketPath(folder.path(), "SV0002"));
    int s1 = makeSocket(boardSocketPath(folder.path(), "SV0001"));
    // A socket without its .dev file is not (yet) a board; nor is a plain file.
    int s3 = makeSocket(boardSocketPath(folder.path(), "NODEV"));
    std::ofstream(folder.path() / "FAKE.sock") << "x";
    std::ofstream(folder.path() / "FAKE.dev") << "description=Sparvel\n";

    auto boards = listBoards(folder.path());
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].serialNumber, "SV0001");
    EXPECT_EQ(boards[1].serialNumber, "SV0002");
    EXPECT_EQ(boards[1].description, "Sparvel SV0002");

    ::close(s1);
    ::close(s2);
    ::close(s3);
    EXPECT_TRUE(listBoards(folder.path() / "missing").empty());
}

TEST(BoardFolder, OddEntriesAreNoBoardsAndNeverHoldAScan) {
    TempFolder folder;
    auto devFor = [&](const char* serial) { return boardDevPath(folder.path(), serial); };
    BoardDescriptor good;
    good.serialNumber = "GOOD";
    good.description = "Sparvel GOOD";
    ASSERT_TRUE(writeDevFile(folder.path(), good));
    // A .dev file that is a FIFO (an open would wait for a writer), one that
    // leads to an endless device, and one far too large to be a .dev file.
    ASSERT_EQ(::mkfifo(devFor("FIFO").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", devFor("ZERO"));
    {
        std::ofstream(devFor("HUGE")) << "description=Sparvel HUGE\n";
        fs::resize_file(devFor("HUGE"), 300u << 20); // sparse: costs no disk
    }
    // A board killed without cleaning up: its socket stays, nobody listens.
    BoardDescriptor dead = good;
    dead.serialNumber = "DEAD";
    ASSERT_TRUE(writeDevFile(folder.path(), dead));
    ::close(makeSocket(boardSocketPath(folder.path(), "DEAD")));

    std::vector<int> sockets;
    for (const char* serial : {"GOOD", "FIFO", "ZERO", "HUGE"})
        sockets.push_back(makeSocket(boardSocketPath(folder.path(), serial)));

    const auto boards = listBoards(folder.path());
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].serialNumber, "GOOD");
    EXPECT_EQ(listBoards(folder.path(), false).size(), 2u) << "without the plug check, DEAD counts";
    for (const char* serial : {"FIFO", "ZERO", "HUGE"}) {
        SCOPED_TRACE(serial);
        EXPECT_FALSE(readDevFile(folder.path(), serial));
    }
    // An open takes its lock on the .dev file: a FIFO or a device is refused there too.
    for (const char* serial : {"FIFO", "ZERO"}) {
        SCOPED_TRACE(serial);
        std::unique_ptr<Device> device;
        EXPECT_EQ(BoardSocketDevice::open(folder.path(), serial, device), Status::DeviceNotFound);
    }
    for (int fd : sockets)
        ::close(fd);
}

// A board folder made by another user, or one others may write in, could hold
// a board of theirs under any name: nothing there is listed, opened or served.
TEST(BoardFolder, AFolderOfAnotherUserOrOpenToOthersIsNeverUsed) {
    TempFolder root;
    struct Case {
        const char* name;
        fs::perms perms;
        bool otherOwner; // chowned to "nobody": only where the test runs as root
        const char* reason;
    };
    const Case cases[] = {
        {"open-to-all", fs::perms::all, false, "open to other users (mode 0777)"},
        {"group-writable", fs::perms(0770), false, "open to other users (mode 0770)"},
        {"others-write", fs::perms(0703), false, "open to other users (mode 0703)"},
        {"nobodys", fs::perms(0700), true, "belongs to user 65534"},
        {"nobodys-open", fs::perms::all, true, "belongs to user 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0)
            continue; // only root can give a folder away
        const fs::path folder = root.path() / c.name;
        BoardDescriptor board;
        board.serialNumber = "FOREIGN";
        board.description = "Sparvel foreign";
        ASSERT_TRUE(writeDevFile(folder, board));
        const int listening = makeSocket(boardSocketPath(folder, "FOREIGN"));
        ASSERT_EQ(listBoards(folder).size(), 1u) << "a folder of the user's own is used";
        fs::permissions(folder, c.perms);
        if (c.otherOwner)
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);

        const auto refusal = boardFolderRefusal(folder);
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(folder.string()), std::string::npos) << *refusal;
        EXPECT_NE(refusal->find(c.reason), std::string::npos) << *refusal;
        EXPECT_TRUE(listBoards(folder).empty());
        EXPECT_TRUE(listBoards(folder, false).empty());
        std::unique_ptr<Device> device;
        EXPECT_EQ(BoardSocketDevice::open(folder, "FOREIGN", device), Status::DeviceNotFound);
        board.serialNumber = "MINE";
        EXPECT_FALSE(writeDevFile(folder, board)) << "nothing of ours goes there";
        EXPECT_FALSE(fs::exists(boardDevPath(folder, "MINE")));
        ::close(listening);
    }
}

TEST(BoardFolder, WhatARefusalLooksAt) {
    TempFolder root;
    const fs::path readable = root.path() / "readable";
    fs::create_directory(readable);
    fs::permissions(readable, fs::perms(0755));
    fs::create_directory_symlink(readable, root.path() / "link");
    std::ofstream(root.path() / "file") << "x";

    EXPECT_FALSE(boardFolderRefusal(readable)) << "others may read a board folder, not write it";
    EXPECT_FALSE(boardFolderRefusal(root.path() / "missing")) << "made closed when a board starts";
    const auto link = boardFolderRefusal(root.path() / "link");
    ASSERT_TRUE(link);
    EXPECT_NE(link->find("is a link"), std::string::npos) << *link;
    const auto file = boardFolderRefusal(root.path() / "file");
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("is not a folder"), std::string::npos) << *file;

    // A folder the simulator makes is its owner's alone from the start.
    BoardDescriptor board;
    board.serialNumber = "NEW";
    ASSERT_TRUE(writeDevFile(root.path() / "made" / "boards", board));
    EXPECT_EQ(fs::status(root.path() / "made" / "boards").permissions() & fs::perms::all,
              fs::perms::owner_all);
}
