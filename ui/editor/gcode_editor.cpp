#include "ui/editor/gcode_editor.h"

#include "ui/editor/gcode_lexer.h"

#include "platform/qt/local_file_url.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace sparvel {
namespace {

enum Marker { kBreakpoint = 1, kBookmark = 2 };

// Above this many bytes a program is loaded into a document that keeps no
// style byte a character: for ten million lines those bytes alone would be
// as large as the text.
constexpr size_t kStyledBytesLimit = size_t{64} << 20;

} // namespace

GCodeEditor::GCodeEditor(QWidget* parent) : QsciScintilla(parent) {
    lexer_ = new GCodeLexer(this);
    setLexer(lexer_);
    setUtf8(true);
    setEolMode(EolUnix);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    // The line numbers take the room their largest needs, no more: the
    // editor's panel is narrow and the program wants the width.
    fitLineNumbers();
    connect(this, &QsciScintilla::linesChanged, this, [this] { fitLineNumbers(); });
    // Scrolling sideways only as far as the longest line shown reaches.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    setMarginType(1, SymbolMargin);
    setMarginWidth(1, 18);
    setMarginSensitivity(1, false);
    setMarginMarkerMask(1, (1 << kBreakpoint) | (1 << kBookmark));
    markerDefine(QsciScintilla::Circle, kBreakpoint);
    markerDefine(QsciScintilla::Bookmark, kBookmark);
    setMarkerBackgroundColor(QColor(40, 90, 220), kBookmark);
    setMarkerForegroundColor(QColor(20, 40, 120), kBookmark);
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(QColor(235, 242, 255));
    setWrapMode(WrapNone);
    setBraceMatching(NoBraceMatch);
    // Large programs: no per-keystroke work beyond styling what is shown.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
        if ((type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) != 0) {
            ++textVersion_;
            lexer_->forgetShownColours();
        }
    });
}

GCodeEditor::TextHold& GCodeEditor::TextHold::operator=(TextHold&& other) noexcept {
    if (this != &other) {
        release();
        editor_ = std::move(other.editor_);
        text_ = other.text_;
        version_ = other.version_;
        other.editor_.clear();
        other.text_ = {};
    }
    return *this;
}

void GCodeEditor::TextHold::release() {
    if (editor_ != nullptr) {
        --editor_->holds_;
        editor_->applyReadOnly();
    }
    editor_.clear();
    text_ = {};
}

GCodeEditor::TextHold GCodeEditor::holdText() {
    // Read-only first: the pointer below stays valid only while nothing
    // changes the document.
    ++holds_;
    applyReadOnly();
    TextHold hold;
    hold.editor_ = this;
    hold.version_ = textVersion_;
    const auto length = static_cast<size_t>(SendScintilla(SCI_GETLENGTH));
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    if (bytes != nullptr)
        hold.text_ = std::string_view(bytes, length);
    return hold;
}

void GCodeEditor::setReadOnly(bool on) {
    // Nothing asks for another state while the text is held but the editor's
    // own writes (append, setText), which lift read-only for themselves and
    // then put back what they found: the hold's, not a wish to keep.
    if (held())
        return;
    readOnlyAsked_ = on;
    applyReadOnly();
}

void GCodeEditor::applyReadOnly() {
    const bool on = readOnlyAsked_ || holds_ > 0;
    if (on != isReadOnly())
        QsciScintilla::setReadOnly(on);
}

void GCodeEditor::fitLineNumbers() {
    const int digits = std::max(4, static_cast<int>(QString::number(lines()).size()));
    if (digits == lineNumberDigits_)
        return;
    lineNumberDigits_ = digits;
    setMarginWidth(0, QString(digits + 1, QLatin1Char('0')));
}

std::vector<std::string> GCodeEditor::programLines() const {
    std::vector<std::string> out;
    const int n = lines();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        QString line = text(i);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        out.push_back(line.toStdString());
    }
    return out;
}

std::string GCodeEditor::utf8Text() const {
    auto* self = const_cast<GCodeEditor*>(this);
    const auto length = static_cast<size_t>(self->SendScintilla(SCI_GETLENGTH));
    const auto* bytes =
        reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return bytes == nullptr ? std::string() : std::string(bytes, length);
}

bool GCodeEditor::loadText(const QString& content) {
    const QByteArray bytes = content.toUtf8();
    return loadUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

bool GCodeEditor::keepsStyles() const {
    return (SendScintilla(SCI_GETDOCUMENTOPTIONS) & SC_DOCUMENTOPTION_STYLES_NONE) == 0;
}

void GCodeEditor::useDocument(bool styles) {
    if (styles == keepsStyles())
        return;
    // A document's options are fixed when it is made: a new one replaces the
    // old (the view holds the only reference), and takes the settings that
    // belong to the document rather than to the view.
    const long eolMode = SendScintilla(SCI_GETEOLMODE);
    const long document = SendScintilla(SCI_CREATEDOCUMENT, 0UL,
                                        styles ? 0L : static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, reinterpret_cast<void*>(document));
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, reinterpret_cast<void*>(document));
    SendScintilla(SCI_SETEOLMODE, eolMode);
    SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(SCLEX_CONTAINER));
    setUtf8(true);
    lexer_->forgetShownColours();
}

bool GCodeEditor::loadUtf8(std::string_view text) {
    return loadUtf8(text, {});
}

bool GCodeEditor::loadUtf8(std::string_view text, const std::function<void()>& between) {
    if (held())
        return false;
    useDocument(text.size() <= kStyledBytesLimit);
    // A load replaces even a document the simulation keeps from edits.
    QsciScintilla::setReadOnly(false);
    // No change notices while the text goes out and in: each would carry the
    // whole program, and with an accessibility client listening it is turned
    // into a wide copy and sent over the bus (for a large program that costs
    // more time and memory than the load itself). One notice follows instead.
    const auto notices = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    // Undo would keep a second copy of the whole text until it is emptied.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    // Pieces end at a line's end, so that no piece splits a character.
    constexpr size_t kLoadPieceBytes = size_t{2} << 20;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.size();
        if (between && end - at > kLoadPieceBytes) {
            const size_t lineEnd = text.find('\n', at + kLoadPieceBytes);
            end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        }
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(end - at), text.data() + at);
        at = end;
        if (between && at < text.size())
            between();
    }
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(notices));
    ++textVersion_;
    setModified(false);
    applyReadOnly();
    emit linesChanged();
    emit textChanged();
    return true;
}

bool GCodeEditor::clearDocument() {
    if (!loadText(QString()))
        return false;
    clearMarks();
    return true;
}

bool GCodeEditor::appendLines(const QString& text) {
    if (held())
        return false;
    // QsciScintilla::append would empty the undo history.
    QsciScintilla::setReadOnly(false);
    const bool lastLineOpen = lines() > 0 && !this->text(lines() - 1).isEmpty();
    const QByteArray bytes = ((lastLineOpen ? QStringLiteral("\n") : QString()) + text).toUtf8();
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    applyReadOnly();
    return true;
}

void GCodeEditor::setStartBlock(int row) {
    const int before = startBlockLine_;
    startBlockLine_ = row > 0 ? row - 1 : 0;
    markerDeleteAll(kBookmark);
    if (row > 1)
        markerAdd(startBlockLine_, kBookmark);
    lexer_->setFirstRunLine(startBlockLine_);
    lexer_->forgetShownColours();
    // Only the lines between the old and the new start change colour.
    const int first = std::min(before, startBlockLine_);
    const int last = std::min(std::max(before, startBlockLine_) + 1, lines());
    if (last > first)
        recolor(static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, first)),
                static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, last)));
}

void GCodeEditor::putMark(int line, bool error) {
    markerDeleteAll(kBreakpoint);
    markIsError_ = error;
    if (error) {
        markerDefine(QsciScintilla::Circle, kBreakpoint);
        setMarkerBackgroundColor(QColor(220, 30, 30), kBreakpoint);
        setMarkerForegroundColor(QColor(120, 0, 0), kBreakpoint);
    } else {
        markerDefine(QsciScintilla::RightArrow, kBreakpoint);
        setMarkerBackgroundColor(QColor(30, 170, 60), kBreakpoint);
        setMarkerForegroundColor(QColor(0, 90, 20), kBreakpoint);
    }
    markerAdd(line, kBreakpoint);
    if (!RowVisible(line))
        setFirstVisibleLine(line);
}

void GCodeEditor::SetErrorLine(int line) {
    if (line < 0 || line >= lines())
        return;
    setCursorPosition(line, 0);
    putMark(line, true);
}

bool GCodeEditor::ShowCurrentRow(int row) {
    if (lines() < row)
        return false;
    const int line = (row <= 0 ? 1 : row) - 1;
    if (markedLine() == line && !markIsError_)
        return true;
    putMark(line, false);
    return true;
}

void GCodeEditor::clearMarks() {
    markerDeleteAll(kBreakpoint);
}

int GCodeEditor::markedLine() const {
    return markerFindNext(0, 1 << kBreakpoint);
}

bool GCodeEditor::RowVisible(int line) const {
    const int top = firstVisibleLine();
    const int shown = static_cast<int>(const_cast<GCodeEditor*>(this)->SendScintilla(SCI_LINESONSCREEN));
    return line >= top && line < top + shown;
}

namespace {

bool carriesFiles(const QDropEvent& event) {
    return event.mimeData() && event.mimeData()->hasUrls();
}

} // namespace

void GCodeEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (onFilesDropped && carriesFiles(*event)) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void GCodeEditor::dragMoveEvent(QDragMoveEvent* event) {
    if (onFilesDropped && carriesFiles(*event)) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(event);
}

void GCodeEditor::dropEvent(QDropEvent* event) {
    if (onFilesDropped && carriesFiles(*event)) {
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (std::string path = localFileBytes(url); !path.empty())
                paths.push_back(std::move(path));
        event->acceptProposedAction();
        onFilesDropped(paths);
        return;
    }
    QsciScintilla::dropEvent(event);
}

void GCodeEditor::keyPressEvent(QKeyEvent* event) {
    if (editGuard_ && !event->text().isEmpty()) {
        event->accept();
        if (onRefusedEdit)
            onRefusedEdit();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

} // namespace sparvel
