#pragma once
// The G-code editor (programEditor): QScintilla with G-code colours, line numbers,
// one breakpoint mark for the error line or the running line, one bookmark for
// the start block with the lines above it in silver, and edits refused while
// the simulation runs.
//
// The compile and the run read the document's own bytes rather than a copy:
// a TextHold hands them out and keeps the whole document unchangeable (no
// key, paste, drop, replace, undo, append or load gets through) while it lives.

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

class GCodeLexer;

class GCodeEditor final : public QsciScintilla {
    Q_OBJECT

public:
    explicit GCodeEditor(QWidget* parent = nullptr);

    class TextHold {
    public:
        TextHold() = default;
        TextHold(TextHold&& other) noexcept { *this = std::move(other); }
        TextHold& operator=(TextHold&& other) noexcept;
        TextHold(const TextHold&) = delete;
        TextHold& operator=(const TextHold&) = delete;
        ~TextHold() { release(); }

        // The document's bytes (UTF-8, "\n" line ends), valid while held.
        std::string_view text() const { return text_; }
        // The editor's textVersion() when taken.
        uint64_t version() const { return version_; }
        void release();

    private:
        friend class GCodeEditor;
        QPointer<GCodeEditor> editor_;
        std::string_view text_;
        uint64_t version_ = 0;
    };
    // The document's bytes where they lie, unchangeable until the hold goes.
    TextHold holdText();
    bool held() const { return holds_ > 0; }
    // Counts every change of the document's text, loads included; a save
    // leaves the document unmodified but not unchanged, so this is what tells
    // whether bytes taken earlier are still the document's.
    uint64_t textVersion() const { return textVersion_; }

    // The document line by line, without line ends.
    std::vector<std::string> programLines() const;
    // The document's bytes (UTF-8, "\n" line ends) in one copy.
    std::string utf8Text() const;
    int lineCount() const { return lines(); }
    // Replaces the document without undo and marks it unmodified; false,
    // changing nothing, while the text is held.
    bool loadText(const QString& text);
    // The same from UTF-8 bytes, taken as they are: a large program passes
    // through no wide copy on its way in.
    bool loadUtf8(std::string_view text);
    // The same a piece of some megabytes at a time, `between` called after
    // each piece: the window may serve what must not wait (Stop) while a
    // large program goes in. Nothing of the load is undone meanwhile, and the
    // document counts as changed once, at the end.
    bool loadUtf8(std::string_view text, const std::function<void()>& between);
    // False for a program loaded too large to keep a style byte a character:
    // its colours are put on the lines in view only, in the plain font.
    bool keepsStyles() const;
    // Empties the document without undo (not while the text is held).
    bool clearDocument();
    // Adds `text` as lines of their own at the document's end (a last line
    // without its end gets one first), as one edit that undo takes back, the
    // edits before it kept undoable; also while read-only for the operator's
    // keys, never while the text is held (false, nothing changed).
    bool appendLines(const QString& text);

    // Read-only as asked, and always while the text is held (asking then
    // changes nothing).
    void setReadOnly(bool on) override;

    // The start block (1-based row): bookmark on it, silver lines above it.
    void setStartBlock(int row);
    int startBlockLine() const { return startBlockLine_; }
    // The error line (0-based): the breakpoint mark there, the caret on it,
    // scrolled to the top when out of sight.
    void SetErrorLine(int line);
    // The running row (1-based; 0 counts as 1). False when the document has
    // fewer lines (nothing changes then).
    bool ShowCurrentRow(int row);
    void clearMarks();
    // 0-based line of the breakpoint mark, -1 when none; and what it shows.
    int markedLine() const;
    bool markShowsError() const { return markIsError_; }
    bool RowVisible(int line) const;

    // While set, keys that would edit are refused and `onRefusedEdit` is told.
    void setEditGuard(bool on) { editGuard_ = on; }
    std::function<void()> onRefusedEdit;

    // Files dragged from outside are not text to insert: when set, their drop
    // goes here (the local paths by their bytes), as on the rest of the window.
    std::function<void(const std::vector<std::string>&)> onFilesDropped;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void putMark(int line, bool error);
    void fitLineNumbers();
    void applyReadOnly();
    void useDocument(bool styles);

    GCodeLexer* lexer_ = nullptr;
    int lineNumberDigits_ = 0;
    int startBlockLine_ = 0;
    bool editGuard_ = false;
    bool markIsError_ = false;
    bool readOnlyAsked_ = false;
    int holds_ = 0;
    uint64_t textVersion_ = 0;
};

} // namespace sparvel
