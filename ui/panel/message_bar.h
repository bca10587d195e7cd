#pragma once
// messageBar: the one-line message of the main window's second status bar, on a
// background of the caller's colour (red for errors).

#include <QColor>
#include <QLabel>

namespace sparvel {

class MessageBar : public QLabel {
    Q_OBJECT
public:
    explicit MessageBar(QWidget* parent = nullptr);

    // The colours the callers use: the ordinary button face and the error red.
    QColor buttonFaceColour() const;
    static QColor errorColour() { return QColor(Qt::red); }

public slots:
    // The text (already translated by the caller) on the given background.
    void showMessage(const QString& text, const QColor& backg);
    void showError(const QString& text) { showMessage(text, errorColour()); }
    void showInfo(const QString& text) { showMessage(text, buttonFaceColour()); }

public:
    QColor background() const { return background_; }
    // An error about a board that went silent or was lost: it holds until
    // the board is lost and a board connected again, unless another message
    // replaced it first. `boardConnection` is told the connection state
    // whenever it may have changed.
    void showBoardError(const QString& text);
    void boardConnection(bool connected);

private:
    QColor background_;
    QString boardError_;
    bool lostSinceBoardError_ = false;
};

} // namespace sparvel
