/*
 * Colours G-code for a QScintilla editor along one of two paths, chosen on each call of styleText.
 * When the document keeps style bytes, styleText restyles whole lines from the line holding start.
 * Lines above firstRunLine_ get one Skipped run, and the rest are split into runs by scanLine.
 * When it keeps none, colourShownLines recolours only the lines in view, through one
 * text-foreground indicator per style, and remembers that line range so that a repaint of the same
 * view does nothing. Both paths use scanLine, so a line gets the same runs either way, and
 * forgetShownColours empties the remembered range so that the next pass redoes the indicators.
 */
#include "ui/editor/gcode_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QColor>
#include <QFont>

#include <algorithm>

namespace sparvel {

// Every style first gets the same monospace font, then G and M words are made bold and comments
// italic. The loop covers all nine styles because the enum runs without gaps from Default (0) to
// Skipped (8).
GCodeLexer::GCodeLexer(QObject* parent) : QsciLexerCustom(parent) {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    setDefaultFont(font);
    for (int s = Default; s <= Skipped; ++s)
        setFont(font, s);
    setDefaultPaper(Qt::white);
    setColor(QColor(20, 20, 20), Default);
    setColor(QColor(0, 128, 0), Comment);
    setColor(QColor(0, 60, 200), GWord);
    setColor(QColor(170, 0, 120), MWord);
    setColor(QColor(20, 20, 20), AxisWord);
    setColor(QColor(180, 90, 0), OtherWord);
    setColor(QColor(60, 60, 60), Number);
    setColor(QColor(0, 130, 140), Parameter);
    setColor(QColor(0xC0, 0xC0, 0xC0), Skipped);
    QFont bold = font;
    bold.setBold(true);
    setFont(bold, GWord);
    setFont(bold, MWord);
    QFont italic = font;
    italic.setItalic(true);
    setFont(italic, Comment);
}

QString GCodeLexer::description(int style) const {
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Comment: return QStringLiteral("Comment");
    case GWord: return QStringLiteral("G word");
    case MWord: return QStringLiteral("M word");
    case AxisWord: return QStringLiteral("Axis word");
    case OtherWord: return QStringLiteral("Other word");
    case Number: return QStringLiteral("Number");
    case Parameter: return QStringLiteral("Parameter");
    case Skipped: return QStringLiteral("Skipped");
    default: return {};
    }
}

namespace {

GCodeLexer::Style wordStyle(char letter) {
    // Clearing bit 0x20 turns an ASCII lower-case letter into its capital, e.g. 'x' (0x78) into
    // 'X' (0x58), so both cases pick the same style; the caller passes only letters.
    switch (letter & ~0x20) {
    case 'G': return GCodeLexer::GWord;
    case 'M': return GCodeLexer::MWord;
    case 'X': case 'Y': case 'Z': case 'A': case 'B': case 'C':
    case 'I': case 'J': case 'K': case 'R': return GCodeLexer::AxisWord;
    default: return GCodeLexer::OtherWord;
    }
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

// The runs of one line (without its end) as (length, style), in order.
template <class Take> void scanLine(const char* text, int lineEnd, Take take) {
    // Each pass emits one run of at least one character and advances i by its length, so the runs
    // cover the line without gaps; a character no branch takes, such as a space, becomes a
    // one-character Default run.
    int i = 0;
    while (i < lineEnd) {
        const char c = text[i];
        int len = 1;
        GCodeLexer::Style style = GCodeLexer::Default;
        if (c == '(') {
            // A comment runs to its closing parenthesis, or to the line's end.
            int depth = 0;
            // depth counts nested parentheses, so "(a(b)c) X1" ends after the outer ')' at index 6
            // and gives a run of 7; an unclosed '(' leaves j at lineEnd.
            int j = i;
            for (; j < lineEnd; ++j) {
                if (text[j] == '(')
                    ++depth;
                else if (text[j] == ')' && --depth == 0) {
                    ++j;
                    break;
                }
            }
            len = j - i;
            style = GCodeLexer::Comment;
        } else if (c == ';') {
            len = lineEnd - i;
            style = GCodeLexer::Comment;
        } else if (c == '#') {
            while (i + len < lineEnd && (isNumberChar(text[i + len]) || text[i + len] == '<' ||
                                         text[i + len] == '>' || isLetter(text[i + len])))
                ++len;
            style = GCodeLexer::Parameter;
        } else if (isLetter(c)) {
            // A word takes the number characters and spaces after its letter, but a space only
            // when a number character follows it. In "G 1 X2" the G run is "G 1" (length 3), since
            // the space before X stops it. A letter followed by a letter is a one-character run.
            while (i + len < lineEnd && (isNumberChar(text[i + len]) || text[i + len] == ' ') &&
                   !(text[i + len] == ' ' && (i + len + 1 >= lineEnd ||
                                             !isNumberChar(text[i + len + 1]))))
                ++len;
            style = wordStyle(c);
        } else if (isNumberChar(c)) {
            while (i + len < lineEnd && isNumberChar(text[i + len]))
                ++len;
            style = GCodeLexer::Number;
        }
        take(i, len, style);
        i += len;
    }
}

long send(QsciScintilla* ed, unsigned int message, long wParam = 0, long lParam = 0) {
    return ed->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// Indicators from the container's range: one a colour.
int indicatorOf(int style) {
    // Style s uses indicator INDIC_CONTAINER + s; the loops run from Comment to Skipped, eight
    // indicators, and Default gets none.
    return QsciScintillaBase::INDIC_CONTAINER + style;
}

// Only so much of a line is read for its colours: the rest of a line that
// long lies far beyond the view's edge.
constexpr long kMaxShownLineBytes = 64 * 1024;

} // namespace

void GCodeLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (ed == nullptr || end <= start)
        return;
    // A document with SC_DOCUMENTOPTION_STYLES_NONE keeps no style bytes, so colouring moves to
    // indicators over the lines in view.
    if ((ed->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS) &
         QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE) != 0) {
        colourShownLines();
        return;
    }
    // Style whole lines: no state crosses a line in G-code.
    long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    // start moves back to its line's start so that a scan never begins inside a comment or word:
    // 57 in a line starting at 50 becomes 50. end stays as given, so the last line may be scanned
    // only in part.
    start = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // One byte more than the range, for the terminating NUL that SCI_GETTEXTRANGE writes.
    QByteArray text(end - start + 1, '\0');
    ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, text.data());
    // Each setStyling after startStyling continues where the last ended, so the lengths given
    // below must add up to n in text order; every byte gets exactly one run.
    startStyling(start);

    const int n = end - start;
    int i = 0;
    while (i < n) {
        // One line.
        int lineEnd = i;
        while (lineEnd < n && text[lineEnd] != '\n')
            ++lineEnd;
        if (line < firstRunLine_) {
            setStyling(lineEnd - i, Skipped);
            i = lineEnd;
        } else {
            scanLine(text.constData() + i, lineEnd - i, [this](int, int len, Style style) {
                setStyling(len, style);
            });
            i = lineEnd;
        }
        if (i < n) {
            setStyling(1, Default); // the line feed
            ++i;
        }
        ++line;
    }
}

void GCodeLexer::clearShownColours() {
    QsciScintilla* ed = editor();
    const long length = send(ed, QsciScintillaBase::SCI_GETLENGTH);
    // Clears every style indicator over the whole document, not only the lines last shown, then
    // marks no range as coloured.
    for (int s = Default + 1; s <= Skipped; ++s) {
        send(ed, QsciScintillaBase::SCI_SETINDICATORCURRENT, indicatorOf(s));
        send(ed, QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L, length);
    }
    shownFirst_ = shownEnd_ = -1;
}

void GCodeLexer::colourShownLines() {
    QsciScintilla* ed = editor();
    // Indicator styles and colours are set once per lexer; INDIC_TEXTFORE changes only the text
    // colour, which is why words keep the plain font on this path.
    if (!indicatorsDefined_) {
        for (int s = Default + 1; s <= Skipped; ++s) {
            send(ed, QsciScintillaBase::SCI_INDICSETSTYLE, indicatorOf(s),
                              QsciScintillaBase::INDIC_TEXTFORE);
            ed->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(indicatorOf(s)), color(s));
        }
        indicatorsDefined_ = true;
    }
    const long lines = send(ed, QsciScintillaBase::SCI_GETLINECOUNT);
    const long first = send(ed, QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                         send(ed, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    // One line past those that fit covers a partly shown last line, capped at the line count:
    // first 100 with 40 on screen gives end 141 in a 1000-line text, and 120 in a 120-line one.
    const long end = std::min(lines, first + send(ed, QsciScintillaBase::SCI_LINESONSCREEN) + 1);
    // A view lying within the range already coloured needs no work; after forgetShownColours the
    // range is -1 to -1, which no view lies within.
    if (first >= shownFirst_ && end <= shownEnd_)
        return;
    clearShownColours();
    QByteArray text;
    for (long line = first; line < end; ++line) {
        const long from = send(ed, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long to = std::min(send(ed, QsciScintillaBase::SCI_GETLINEENDPOSITION, line),
                                 from + kMaxShownLineBytes);
        // mark turns line-relative offsets into document positions by adding from; Default runs
        // and empty runs get no indicator.
        const auto mark = [ed, from](int at, int len, int style) {
            if (style == Default || len <= 0)
                return;
            send(ed, QsciScintillaBase::SCI_SETINDICATORCURRENT, indicatorOf(style));
            send(ed, QsciScintillaBase::SCI_INDICATORFILLRANGE, from + at, static_cast<long>(len));
        };
        if (line < firstRunLine_) {
            mark(0, static_cast<int>(to - from), Skipped);
            continue;
        }
        text.resize(static_cast<qsizetype>(to - from + 1));
        ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, text.data());
        scanLine(text.constData(), static_cast<int>(to - from), mark);
    }
    shownFirst_ = first;
    shownEnd_ = end;
}

} // namespace sparvel
