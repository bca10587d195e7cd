#pragma once
// The note a window shows at a field or cell that refused a typed number.

#include "tests/support/qt/wait.h"
#include "ui_base/kit/message_hint.h"

#include <QCoreApplication>
#include <QWidget>

namespace sparvel::test_support {

// The text of the note shown in `window`, empty when there is none; the note
// appears once the focus change that refused the text has ended.
inline QString refusalShown(const QWidget& window) {
    postedEventsHandled();
    for (const MessageHint* hint : window.findChildren<MessageHint*>())
        if (hint->isVisible())
            return hint->text();
    return {};
}

} // namespace sparvel::test_support
