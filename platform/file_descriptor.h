#pragma once
// An open file descriptor, closed when it goes; and a read that goes on
// through signals.

#include <cerrno>
#include <cstddef>

#include <sys/types.h>
#include <unistd.h>

namespace sparvel {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Up to `room` bytes at `into`; 0 at the end of the file, -1 on an error.
inline ssize_t readSome(int fd, char* into, size_t room) {
    for (;;) {
        const ssize_t n = ::read(fd, into, room);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace sparvel
