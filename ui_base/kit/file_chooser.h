#pragma once
// The chooser of a file to open, listing names by their bytes. The toolkit's
// own file dialog leaves out every name that is not valid UTF-8 (a program
// copied from a Windows PC, named in its code page), so such a file could be
// neither seen nor opened. Here it is listed as the settings show such names
// (read as Windows-1252) and chosen by its own bytes.
//
// It keeps the ways of a desktop file dialog: Backspace (on the list, or in
// an empty name field) and Alt+Up go up a folder, and a name typed with '*'
// or '?' (`*.txt`) lists the files it matches. What it has to say goes
// through the dialog service it was given.

#include <QDialog>

#include "platform/folder_listing.h"

#include <filesystem>
#include <optional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace sparvel {

class DialogService;

class FileChooser final : public QDialog {
    Q_OBJECT

public:
    // Starts in `folder` (the nearest folder above it that exists when it is
    // gone) with the first of `filters` ("Label (*.a *.b);;All files (*)").
    // The nearest folder above one that cannot be read takes its place too.
    FileChooser(DialogService& dialogs, QWidget* parent, const QString& caption,
                const std::filesystem::path& folder, const QString& filters);

    // The file chosen, by its bytes; empty until the chooser is accepted.
    const std::filesystem::path& chosen() const { return chosen_; }
    // The folder listed now.
    const std::filesystem::path& folder() const { return folder_; }

    // Lists `folder`; false, with the folder left as it was and the operator
    // told, when it cannot be read.
    bool enterFolder(const std::filesystem::path& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow(const QString& caption);
    bool listFolderShown(const std::filesystem::path& folder, bool tellFailure);
    void relist();
    void selectionChanged();
    void activated(QListWidgetItem* item);
    // Open: the entry selected or the name typed; a folder is entered.
    void openChosen();
    // Chooses `path` unless the operator must be told why not.
    void takeFile(const std::filesystem::path& path);
    void goUp();
    // The entry whose shown name is `text`, or null.
    const FolderEntry* entryShownAs(const QString& text) const;
    // The patterns of a name typed with wildcards, when no entry has that
    // very name.
    std::optional<NameFilter> typedPatterns(const QString& text) const;
    void refuse(const QString& text);

    DialogService& dialogs_;
    std::filesystem::path folder_;
    std::filesystem::path chosen_;
    std::vector<NameFilter> filters_;
    std::vector<FolderEntry> entries_; // the folder's, as listed
    // Typed by the operator; in place of the kind chosen until another kind
    // is chosen.
    std::optional<NameFilter> typedFilter_;

    QLineEdit* lookIn_ = nullptr;
    QToolButton* up_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* types_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace sparvel
