/*
 * Runs find, replace and replace-all for the G-code editor through Scintilla target searches,
 * driven by one FindDialog and one ReplaceDialog made at construction. FindOpt_ holds the
 * arguments of the last search: a find with the same arguments goes on from the selection, and any
 * other find starts over in searchFirst. Each dialog request passes through fromDialog, so its
 * questions belong to that dialog. Each edit first passes mayEdit and, for an empty replace text,
 * mayReplaceWith. Opening either dialog hides the other and clears FindOpt_.
 */
#include "ui/editor/find_replace.h"

#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/editor/find_replace_dialogs.h"
#include "ui/editor/gcode_editor.h"

#include <QWidget>

namespace sparvel {
namespace {

const QString kCaption = QStringLiteral("Sparvel");

// With no flag the search is case-insensitive and matches inside words.
int scintillaFlags(const SearchArgs& args) {
    int flags = 0;
    if (args.Options.caseSensitive)
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (args.Options.wholeWords)
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    return flags;
}

bool forward(const SearchArgs& args) {
    return args.Direction == SearchDirection::Forward;
}

} // namespace

FindReplace::FindReplace(GCodeEditor& editor, DialogService& dialogs, QWidget* dialogParent)
    : editor_(editor), dialogs_(dialogs) {
    // Without a parent, the dialogs hang on a hidden widget this object owns.
    if (!dialogParent) {
        ownParent_ = std::make_unique<QWidget>();
        dialogParent = ownParent_.get();
    }
    findDialog_ = new FindDialog(dialogParent);
    replaceDialog_ = new ReplaceDialog(dialogParent);
    connect(findDialog_, &FindDialog::findRequested, this,
            [this] { fromDialog(findDialog_, [this] { find(findDialog_->args()); }); });
    connect(replaceDialog_, &ReplaceDialog::findRequested, this,
            [this] { fromDialog(replaceDialog_, [this] { find(replaceDialog_->args()); }); });
    connect(replaceDialog_, &ReplaceDialog::replaceRequested, this,
            [this] { fromDialog(replaceDialog_, [this] { replace(replaceDialog_->args()); }); });
    connect(replaceDialog_, &ReplaceDialog::replaceAllRequested, this, [this] {
        fromDialog(replaceDialog_, [this] { replaceAll(replaceDialog_->args()); });
    });
}

void FindReplace::fromDialog(QWidget* dialog, const std::function<void()>& act) {
    {
        // The questions belong to the dialog: closing them hands the focus back
        // to it, so the next Enter is the dialog's and never reaches the editor.
        const DialogService::OwnerScope scope(dialogs_, dialog);
        act();
    }
    // The dialog gets the focus back only while it is still shown.
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

bool FindReplace::mayReplaceWith(const SearchArgs& args) {
    if (!args.ReplaceText.empty())
        return true;
    // An empty field deletes what it finds: only when the operator says so.
    return dialogs_.askYesNo(DialogService::Icon::Question, kCaption,
                             qtr("The replace text is empty. Delete the text found?"));
}

FindReplace::~FindReplace() = default;

void FindReplace::MyFindExecute() {
    // Cleared so the first find after opening starts over instead of going on from an earlier hit.
    FindOpt_.reset();
    replaceDialog_->hide();
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void FindReplace::MyReplaceExecute() {
    FindOpt_.reset();
    findDialog_->hide();
    replaceDialog_->show();
    replaceDialog_->raise();
    replaceDialog_->activateWindow();
}

bool FindReplace::find(const SearchArgs& args) {
    // An empty search text finds nothing and shows no message.
    if (args.SearchText.empty())
        return false;
    // A first find, or one whose options differ from the last, starts over.
    if (!FindOpt_ || SearchOptionsChanged(*FindOpt_, args))
        return searchFirst(args);
    // Same arguments: on from the last hit, which is the selection.
    const long from = forward(args) ? editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)
                                    : editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    return searchFrom(from, args);
}

bool FindReplace::searchFirst(const SearchArgs& args) {
    FindOpt_ = args;
    long from = 0;
    // The entire scope starts at 0 going forward and at the document length going backward;
    // otherwise the search starts at the selection.
    if (args.Start == SearchStart::FromEntireScope)
        from = forward(args) ? 0 : editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    else
        from = forward(args) ? editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)
                             : editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    return searchFrom(from, args);
}

bool FindReplace::searchFrom(long start, const SearchArgs& args) {
    const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const bool fwd = forward(args);
    // A target whose start lies after its end makes Scintilla search backward toward 0.
    long hit = searchRange(args, start, fwd ? length : 0);
    if (hit < 0) {
        // Asking to go on from the other end only makes sense when there is
        // something to find there.
        if (searchRange(args, 0, length) < 0) {
            notFound(args);
            return false;
        }
        const QString question =
            fwd ? qtr("End of document reached. Continue search/replace from start?")
                : qtr("Start of document reached. Continue search/replace from end?");
        if (!dialogs_.askYesNo(DialogService::Icon::Question, kCaption, question))
            return false;
        // The wrapped search covers the whole document from the other end.
        hit = searchRange(args, fwd ? 0 : length, fwd ? length : 0);
        if (hit < 0)
            return false;
    }
    // After a match, the target end is the end of the text found.
    selectHit(hit, editor_.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND), args.Direction);
    return true;
}

long FindReplace::searchRange(const SearchArgs& args, long from, long to) const {
    const QByteArray needle = QByteArray::fromStdString(args.SearchText);
    editor_.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, scintillaFlags(args));
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, from);
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, to);
    return editor_.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                 static_cast<uintptr_t>(needle.size()), needle.constData());
}

void FindReplace::selectHit(long start, long end, SearchDirection direction) {
    // The hit's line is unfolded and scrolled into view by the editor's visibility policy.
    const int line = static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                            static_cast<unsigned long>(start)));
    editor_.SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    // The caret ends where the next search in the same direction begins.
    if (direction == SearchDirection::Forward)
        editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
    else
        editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, end, start);
    editor_.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

bool FindReplace::mayEdit() {
    // When editAllowed says no, the operator is told to stop the simulation; a read-only editor
    // refuses without a message.
    if (editAllowed && !editAllowed()) {
        dialogs_.information(kCaption, qtr("Stop Simulation to edit."));
        return false;
    }
    // A run or a compile reads the document: a replacement would be refused
    // and Replace all would find the same text again without end.
    return !editor_.isReadOnly();
}

void FindReplace::notFound(const SearchArgs& args) {
    dialogs_.information(kCaption, qtr("Can't find ") + QLatin1Char('"') +
                                       QString::fromStdString(args.SearchText) +
                                       QLatin1Char('"'));
}

bool FindReplace::replace(const SearchArgs& args) {
    if (args.SearchText.empty() || !mayEdit())
        return false;
    const QByteArray selected = editor_.selectedText().toUtf8();
    // When the selection is not a match to replace, this only searches.
    if (planSingleReplace(std::string_view(selected.constData(), selected.size()), args) ==
        ReplaceStep::SearchOnly)
        return searchFirst(args);
    if (!mayReplaceWith(args))
        return false;

    const QByteArray replacement = QByteArray::fromStdString(args.ReplaceText);
    // The selection becomes the target, so exactly the selected text is replaced.
    editor_.SendScintilla(QsciScintillaBase::SCI_TARGETFROMSELECTION);
    editor_.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                          static_cast<uintptr_t>(replacement.size()), replacement.constData());
    const long after = editor_.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    // The caret goes after the new text before the next search starts.
    editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, after, after);
    FindOpt_.reset();
    return searchFirst(args);
}

int FindReplace::replaceAll(const SearchArgs& args) {
    FindOpt_.reset();
    if (args.SearchText.empty() || !mayEdit() || !mayReplaceWith(args))
        return 0;
    const QByteArray replacement = QByteArray::fromStdString(args.ReplaceText);
    int count = 0;
    long from = 0;
    // Every replacement is one undo step.
    editor_.beginUndoAction();
    for (;;) {
        // The length is read again each round, since every replacement changes it.
        const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (searchRange(args, from, length) < 0)
            break;
        editor_.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                              static_cast<uintptr_t>(replacement.size()),
                              replacement.constData());
        // On after the new text, so a replacement that holds the search text
        // is never searched again.
        from = editor_.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        // For example, replacing "X" with "XX" in "XX": a hit at 0 gives "XXX" and from 2; a hit
        // at 2 gives "XXXX" and from 4; the loop ends with a count of 2.
        ++count;
    }
    editor_.endUndoAction();
    // The count replaces the %d in the translated text.
    if (count > 0)
        dialogs_.information(kCaption, qtr("%d replacements made.")
                                           .replace(QStringLiteral("%d"), QString::number(count)));
    else
        notFound(args);
    return count;
}

} // namespace sparvel
