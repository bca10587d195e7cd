// sparvel-board-sim run as a process, as tools and scripts outside the project
// start it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "controller_library/MorvaneController.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using sparvel::test_support::TempFolder;

// The board's process with pipes on its standard input and output.
class BoardProcess {
public:
    BoardProcess(const fs::path& folder, const std::string& serial,
                 const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {BOARD_SIM_EXE, "--dir", folder.string(), "--serial",
                                         serial};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            ::execv(BOARD_SIM_EXE, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~BoardProcess() {
        closeStdout();
        if (stdin_ >= 0)
            ::close(stdin_);
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string readLine() {
        std::string line;
        char c = 0;
        while (stdout_ >= 0 && ::read(stdout_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void closeStdout() {
        if (stdout_ >= 0)
            ::close(stdout_);
        stdout_ = -1;
    }
    void writeLine(const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(::write(stdin_, text.data(), text.size()), ssize_t(text.size()));
    }
    bool running() {
        if (pid_ <= 0 || exited_)
            return false;
        pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        exited_ = r == pid_;
        return r == 0;
    }
    // Stops the board as an operator would and returns its exit status.
    int stop() {
        if (running()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
            exited_ = true;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

// A reader of its output that goes away (a pipe into a program that has seen
// enough) must neither end the board nor leave it behind in the folder as a
// plugged-in board nobody answers on.
TEST(BoardSimProcess, OutputReaderGoingAwayNeitherKillsTheBoardNorLeavesItsEntries) {
    TempFolder folder("board-process");
    BoardProcess board(folder.path(), "PIPE01");
    EXPECT_NE(board.readLine().find("PIPE01"), std::string::npos);
    board.closeStdout();
    board.writeLine("status");
    // Give the board time to answer the line into the closed pipe.
    for (int i = 0; i < 20 && board.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(board.running());
    int status = board.stop();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_FALSE(fs::exists(folder.path() / "PIPE01.sock"));
    EXPECT_FALSE(fs::exists(folder.path() / "PIPE01.dev"));
}

// The run command starts the tool on the board folder and the program reaches it
// through its own library: the library's default link must find the board
// there, open it and drive it like one on the USB bus.
TEST(BoardSimProcess, TheLibraryFindsOpensAndDrivesTheToolsBoard) {
    using enum TControllerStatus;
    TempFolder folder("board-process-library");
    ::setenv("SPARVEL_BOARD_DIR", folder.path().c_str(), 1);
    {
        BoardProcess board(folder.path(), "RUN0001", {"--speed", "20"});
        ASSERT_NE(board.readLine().find("RUN0001"), std::string::npos); // serving now

        ASSERT_EQ(MVGetUSBController(), 1);
        ASSERT_EQ(MVOpenUSB(), TC_OK);
        sparvel::ShortString serial;
        EXPECT_EQ(MVUSBCheck(&serial, 255), 1);
        EXPECT_EQ(sparvel::toStdString(serial), "RUN0001");

        MVCInfo info{};
        char version[4] = {};
        ASSERT_TRUE(MVGetVersion(&version[0], &version[1], &version[2], &version[3], &info));
        EXPECT_EQ(std::string(version, 4), "0049");

        // A board that never had a configuration moves at once.
        ASSERT_TRUE(MVMoveXYZABC(400, -200, 0, 0, 0, 0, 2000, 0, 0, &info));
        EXPECT_EQ(info.ErrNo, 0);
        bool arrived = false;
        for (int i = 0; i < 500 && !arrived; ++i) {
            ASSERT_TRUE(MVGetPosition(&info));
            arrived = info.MStatus == csIdle && info.CMDInBuffer == 0 && info.Position.x == 400;
            if (!arrived)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(arrived) << "state " << int(info.MStatus) << " at " << info.Position.x;
        EXPECT_EQ(info.Position.y, -200);
        EXPECT_EQ(MVCloseUSB(), TC_OK);

        int status = board.stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Stopped, the board is unplugged: the library finds nothing.
    EXPECT_EQ(MVGetUSBController(), 0);
    ::unsetenv("SPARVEL_BOARD_DIR");
}

// What a support engineer asks a user for: the board started with --trace
// writes each request as it reads it, with the time, so the file holds every
// request even while the board still runs.
TEST(BoardSimProcess, TheTraceFileHoldsEveryRequestDecodedAsItComes) {
    TempFolder folder("board-process-trace");
    const fs::path tracePath = folder.path() / "board.trace";
    ::setenv("SPARVEL_BOARD_DIR", folder.path().c_str(), 1);
    BoardProcess board(folder.path(), "TRACE01", {"--trace", tracePath.string()});
    ASSERT_NE(board.readLine().find("TRACE01"), std::string::npos);
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    MVCInfo info{};
    char version[4] = {};
    EXPECT_TRUE(MVGetVersion(&version[0], &version[1], &version[2], &version[3], &info));
    EXPECT_TRUE(MVSetOutputsI(0x04, 0x04, &info));
    EXPECT_TRUE(MVHomeAxis(0x01, 0x00, 2000, 2, 50, &info));
    EXPECT_EQ(MVCloseUSB(), TC_OK);

    std::vector<std::string> lines;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+\.\d{3} (.*))");
    const char* requests[] = {
        "CM_GET_VERSION",
        "CM_SET_OUTPUT_I bits=0x04 mask=0x04",
        "CM_HOME axisBits=0x01 directionBits=0x00 speed=2000 divider=2 homeDelay=50",
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, stamped)) << lines[i];
        EXPECT_EQ(m[1], requests[i]);
    }
    EXPECT_EQ(board.stop(), 0);
    ::unsetenv("SPARVEL_BOARD_DIR");

    // A trace that cannot be written is said at once, not found missing later.
    BoardProcess refused(folder.path(), "TRACE02",
                         {"--trace", (folder.path() / "no" / "t").string()});
    for (int i = 0; i < 200 && refused.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int status = refused.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

} // namespace
