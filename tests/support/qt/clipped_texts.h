#pragma once
// The texts of a shown window that its layout cut: a button, box or label
// narrower than its text needs. Each comes back as "objectName: text".

#include "tests/support/qt/wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

namespace sparvel::test_support {

inline QStringList clippedTexts(const QWidget& window) {
    QStringList clipped;
    auto check = [&](const QWidget& w, const QString& text) {
        if (w.isVisible() && !text.isEmpty() && w.width() < w.sizeHint().width()) {
            clipped << w.objectName() + QStringLiteral(": ") + text;
        }
    };
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        // A tool button shows its icon; its text is a tool tip's business.
        if (!qobject_cast<const QToolButton*>(b)) {
            check(*b, b->text());
        }
    }
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (!l->wordWrap()) {
            check(*l, l->text());
        }
    }
    return clipped;
}

// The texts still cut once the layout has taken a change (a language, a page).
// It settles through posted events, which a loaded machine handles late: a
// text cut for good is reported after `limitMs`.
inline QStringList clippedTextsOnceSettled(const QWidget& window, int limitMs = 3000) {
    QStringList clipped;
    eventuallyWithEvents(
        [&] {
            clipped = clippedTexts(window);
            return clipped.isEmpty();
        },
        limitMs);
    return clipped;
}

} // namespace sparvel::test_support
