#pragma once
// Colours of G-code in the editor: comments, G and M words, axis and arc
// words, feed, speed and tool words, numbers and parameters; and the lines
// above the start block in silver, since a run from the start block skips them.
//
// A document too large to spend a style byte on each of its characters keeps
// no styles (the editor makes it so): there the lines in view get their
// colours as text indicators, redone as the view moves, and the words keep
// the plain font.

#include <Qsci/qscilexercustom.h>

namespace sparvel {

class GCodeLexer final : public QsciLexerCustom {
    Q_OBJECT

public:
    enum Style { Default, Comment, GWord, MWord, AxisWord, OtherWord, Number, Parameter, Skipped };

    explicit GCodeLexer(QObject* parent = nullptr);

    const char* language() const override { return "G-code"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Lines before this one (0-based) are shown as skipped.
    void setFirstRunLine(int line) { firstRunLine_ = line; }
    int firstRunLine() const { return firstRunLine_; }

    // For a document without styles: the colours in view are out of date
    // (after an edit or a new start block) and are redone at the next paint.
    void forgetShownColours() { shownFirst_ = shownEnd_ = -1; }

private:
    void colourShownLines();
    void clearShownColours();

    int firstRunLine_ = 0;
    // Lines [shownFirst_, shownEnd_) hold indicator colours; -1: none.
    long shownFirst_ = -1;
    long shownEnd_ = -1;
    bool indicatorsDefined_ = false;
};

} // namespace sparvel
