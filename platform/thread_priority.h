#pragma once
// Raising the calling thread above normal priority, where the system allows it.

namespace sparvel {

// Lowers the calling thread's nice value a little. Unprivileged processes may
// not do that on Linux; the thread then keeps its priority and false is
// returned. Never an error.
bool raiseCurrentThreadPriority();

} // namespace sparvel
