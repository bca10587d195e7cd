#pragma once
// sparvel-board-sim as a process of its own, with pipes on its standard input
// (its control lines) and output, as tools and scripts outside the project
// start it.

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace sparvel::test_support {

class BoardProcess {
public:
    // Runs `executable` with `args`; a board without control lines gets none.
    BoardProcess(const std::string& executable, std::vector<std::string> args) {
        args.insert(args.begin(), executable);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2];
        int out[2];
        if (::pipe(in) != 0)
            return;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            ::execv(executable.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    // Ends a board still running as an operator would, even a stopped one.
    ~BoardProcess() {
        closeStdout();
        if (stdin_ >= 0)
            ::close(stdin_);
        if (running()) {
            ::kill(pid_, SIGCONT);
            stop();
        }
    }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // The next line the board wrote, without its end; empty once it closed
    // its output.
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
    // A control line.
    bool writeLine(const std::string& line) {
        const std::string text = line + "\n";
        return ::write(stdin_, text.data(), text.size()) == ssize_t(text.size());
    }
    void signal(int number) const {
        if (pid_ > 0)
            ::kill(pid_, number);
    }
    bool running() {
        if (pid_ <= 0 || exited_)
            return false;
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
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

} // namespace sparvel::test_support
