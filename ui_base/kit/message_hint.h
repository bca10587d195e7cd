#pragma once
// The program's message hint: a small framed note at a point of the screen
// that stays until the operator next clicks or types anywhere in the program,
// so news that arrives while nobody looks is still there when someone does.

#include <QLabel>

namespace sparvel {

class MessageHint final : public QLabel {
    Q_OBJECT
public:
    MessageHint(QWidget* owner, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows `text` with its top left corner at `globalPos`, owned by `owner`; a
// hint already shown for `owner` takes the new text and place.
MessageHint* showMessageHint(QWidget* owner, QPoint globalPos, const QString& text);

} // namespace sparvel
