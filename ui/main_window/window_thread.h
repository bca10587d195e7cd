#pragma once
// Worker threads call the adapters; whatever of theirs touches a widget runs
// on the window's thread instead.

#include <QObject>

#include <functional>

namespace sparvel {

// True when the caller runs on `context`'s thread.
bool onThreadOf(const QObject& context);

// Runs `call` now on `context`'s thread, else queues it there without
// waiting. A call still queued when `context` is destroyed is dropped.
void postTo(QObject& context, std::function<void()> call);

} // namespace sparvel
