// sparvel-board-sim run as a process, as tools and scripts outside the project
// start it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using sparvel::test_support::TempFolder;

// The board's process with pipes on its standard input and output.
class BoardProcess {
public:
    BoardProcess(const fs::path& folder, const std::string& serial) {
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
            ::execl(BOARD_SIM_EXE, BOARD_SIM_EXE, "--dir", folder.c_str(), "--serial",
                    serial.c_str(), static_cast<char*>(nullptr));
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

} // namespace
