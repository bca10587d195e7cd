#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sparvel {

bool raiseCurrentThreadPriority() {
    // On Linux the nice value belongs to the thread, addressed by its id.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    constexpr int kRaisedNice = -5;
    return ::setpriority(PRIO_PROCESS, tid, kRaisedNice) == 0;
}

} // namespace sparvel
