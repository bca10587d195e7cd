#pragma once
// Colours of G-code in the editor: comments, G and M words, axis and arc
// words, feed, speed and tool words, numbers and parameters; and the lines
// above the start block in silver, since a run from the start block skips them.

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

private:
    int firstRunLine_ = 0;
};

} // namespace sparvel
