#pragma once
// Find and replace in the program editor. The find and replace dialogs hand
// their arguments here; a search with the same arguments as the last one
// continues after the last hit, other arguments start a new search. At the end
// (or the start, going backward) of the document the operator is asked whether
// to go on from the other end; text that occurs nowhere is reported at once.
// Every message and question goes through the dialog service.

#include "ui/editor/search_options.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sparvel {

class DialogService;
class FindDialog;
class GCodeEditor;
class ReplaceDialog;

class FindReplace : public QObject {
    Q_OBJECT
public:
    // The dialogs are created as windows of `dialogParent` (the main window),
    // which must outlive this object.
    FindReplace(GCodeEditor& editor, DialogService& dialogs, QWidget* dialogParent);
    ~FindReplace() override;

    // The MyFind and MyReplace actions: forget the last search, show the dialog.
    void MyFindExecute();
    void MyReplaceExecute();

    // The dialogs' buttons. True when a hit is selected afterwards.
    bool find(const SearchArgs& args);
    bool replace(const SearchArgs& args);
    // The number of replacements made.
    int replaceAll(const SearchArgs& args);

    // Asked before any replace; false while edits are refused (the simulation
    // runs), and nothing is replaced then.
    std::function<bool()> editAllowed;

    FindDialog* findDialog() const { return findDialog_; }
    ReplaceDialog* replaceDialog() const { return replaceDialog_; }
    // The arguments of the last search started (FindOpt), none after it was
    // forgotten.
    const std::optional<SearchArgs>& lastSearch() const { return FindOpt_; }

private:
    bool searchFirst(const SearchArgs& args);
    // From the caret in the search's direction, then the wrap-around question.
    bool searchFrom(long start, const SearchArgs& args);
    // Byte position of the first hit between `from` and `to` (backward when
    // from > to), -1 when none; selects nothing.
    long searchRange(const SearchArgs& args, long from, long to) const;
    void selectHit(long start, long end, SearchDirection direction);
    bool mayEdit();
    bool mayReplaceWith(const SearchArgs& args);
    // A dialog's button: its questions asked from it, and the dialog active again.
    void fromDialog(QWidget* dialog, const std::function<void()>& act);
    void notFound(const SearchArgs& args);

    GCodeEditor& editor_;
    DialogService& dialogs_;
    std::unique_ptr<QWidget> ownParent_;
    FindDialog* findDialog_ = nullptr;
    ReplaceDialog* replaceDialog_ = nullptr;
    std::optional<SearchArgs> FindOpt_;
};

} // namespace sparvel
