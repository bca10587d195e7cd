#pragma once
// Setting a style sheet makes Qt polish the widget again and redraw it, even
// when the sheet is the one it already has. What is styled from a polled state
// goes through here, so that a state that did not change costs nothing on screen.

#include <QString>
#include <QWidget>

namespace sparvel {

inline void setStyleOnChange(QWidget& widget, const QString& sheet) {
    if (widget.styleSheet() != sheet)
        widget.setStyleSheet(sheet);
}

} // namespace sparvel
