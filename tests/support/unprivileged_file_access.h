#pragma once
// The file system as a user without privileges meets it, for the test's own
// thread. Root reads a folder of mode 000 all the same, so where the tests run
// as root the file-system user of this thread becomes "nobody" (65534) for
// the object's lifetime: the kernel then drops the file capabilities too, and
// the permissions count as for anyone. Other threads, and a test run as a
// plain user, are left as they are.
//
// The folders on the way to the files tried must be open to others.

#include <sys/fsuid.h>
#include <unistd.h>

namespace sparvel::test_support {

class UnprivilegedFileAccess {
public:
    UnprivilegedFileAccess() : wasRoot_(::geteuid() == 0) {
        if (wasRoot_) {
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
        }
    }
    ~UnprivilegedFileAccess() {
        if (wasRoot_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

private:
    static constexpr unsigned kNobody = 65534;
    bool wasRoot_;
};

} // namespace sparvel::test_support
