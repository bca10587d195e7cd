#include "ui_base/kit/file_chooser.h"

#include "config/settings/file_name_text.h"
#include "ui_base/kit/dialog_service.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace sparvel {
namespace fs = std::filesystem;
namespace {

constexpr int kBytesRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

QString shown(std::string_view bytes) {
    return QString::fromStdString(fileNameText(bytes));
}

// An absolute folder without a trailing separator, so that its parent is the
// folder above it.
fs::path cleanFolder(const fs::path& folder) {
    std::error_code error;
    fs::path out = fs::absolute(folder, error).lexically_normal();
    if (error)
        out = folder.lexically_normal();
    if (out.has_relative_path() && !out.has_filename())
        out = out.parent_path();
    return out;
}

// `folder`, or the nearest folder above it that exists.
fs::path existingFolder(fs::path folder) {
    folder = cleanFolder(folder.empty() ? fs::path("/") : folder);
    std::error_code error;
    while (!fs::is_directory(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

} // namespace

FileChooser::FileChooser(DialogService& dialogs, QWidget* parent, const QString& caption,
                         const fs::path& folder, const QString& filters)
    : QDialog(parent), dialogs_(dialogs), filters_(parseNameFilters(filters.toStdString())) {
    if (filters_.empty())
        filters_.push_back({});
    buildWindow(caption);
    // Nothing is said before the chooser is shown: a folder that cannot be
    // read gives way to the nearest one above it that can.
    fs::path start = existingFolder(folder);
    while (!listFolderShown(start, false) && start.has_relative_path())
        start = start.parent_path();
}

void FileChooser::buildWindow(const QString& caption) {
    setObjectName(QStringLiteral("FileChooser"));
    setWindowTitle(caption);
    setSizeGripEnabled(true);

    lookIn_ = new QLineEdit(this);
    lookIn_->setObjectName(QStringLiteral("LookIn"));
    lookIn_->setReadOnly(true);
    lookIn_->setFocusPolicy(Qt::NoFocus);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("FolderUp"));
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setToolTip(tr("Up"));
    up_->setAutoRaise(true);
    // Not the button's own shortcut, which clicks it only once it has shown
    // itself pressed for a while.
    auto* upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(upKey, &QShortcut::activated, this, [this] { goUp(); });
    connect(up_, &QToolButton::clicked, this, [this] { goUp(); });

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FileList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { activated(item); });

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("FileName"));
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("FileTypes"));
    for (const NameFilter& filter : filters_)
        types_->addItem(QString::fromStdString(filter.label));
    connect(types_, &QComboBox::currentIndexChanged, this, [this] {
        typedFilter_.reset();
        relist();
    });

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    QPushButton* open = buttons_->button(QDialogButtonBox::Open);
    open->setText(tr("Open"));
    open->setDefault(true);
    open->setEnabled(false);
    buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { openChosen(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Open takes the name typed, or with none the folder selected.
    const auto openable = [this, open] {
        const QListWidgetItem* item = list_->currentItem();
        open->setEnabled(
            !name_->text().trimmed().isEmpty() ||
            (item != nullptr && item->isSelected() && item->data(kFolderRole).toBool()));
    };
    connect(name_, &QLineEdit::textChanged, this, openable);
    connect(list_, &QListWidget::itemSelectionChanged, this, openable);

    // One grid, so that the folder, the name and the kind line up.
    auto* grid = new QGridLayout(this);
    auto* lookInLabel = new QLabel(tr("Look in:"), this);
    auto* nameLabel = new QLabel(tr("File name:"), this);
    nameLabel->setBuddy(name_);
    auto* typesLabel = new QLabel(tr("Files of type:"), this);
    typesLabel->setBuddy(types_);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addWidget(lookIn_, 0, 1);
    grid->addWidget(up_, 0, 2);
    grid->addWidget(list_, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(name_, 2, 1, 1, 2);
    grid->addWidget(typesLabel, 3, 0);
    grid->addWidget(types_, 3, 1, 1, 2);
    grid->addWidget(buttons_, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    resize(640, 440);
    name_->installEventFilter(this);
    list_->installEventFilter(this);
    name_->setFocus();
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // The list's own handling would let the key on to the Open button
        // as well: the entry would be taken twice.
        if (watched == list_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            activated(list_->currentItem());
            return true;
        }
        // In the name field only once it is empty, and not by the key still
        // held down that emptied it.
        if (key->key() == Qt::Key_Backspace && plain &&
            (watched == list_ ||
             (watched == name_ && name_->text().isEmpty() && !key->isAutoRepeat()))) {
            goUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool FileChooser::enterFolder(const fs::path& folder) {
    return listFolderShown(folder, true);
}

bool FileChooser::listFolderShown(const fs::path& folder, bool tellFailure) {
    const fs::path clean = cleanFolder(folder);
    std::error_code error;
    std::vector<FolderEntry> entries = listFolder(clean, error);
    if (error) {
        if (tellFailure)
            refuse(tr("The folder %1 cannot be read.").arg(shown(clean.native())));
        return false;
    }
    folder_ = clean;
    entries_ = std::move(entries);
    lookIn_->setText(shown(folder_.native()));
    up_->setEnabled(folder_.has_relative_path());
    name_->clear();
    relist();
    return true;
}

void FileChooser::relist() {
    const NameFilter& filter =
        typedFilter_ ? *typedFilter_
                     : filters_[static_cast<size_t>(std::max(0, types_->currentIndex()))];
    struct Row {
        QString text;
        const FolderEntry* entry;
    };
    std::vector<Row> rows;
    for (const FolderEntry& entry : entries_)
        if (entry.isFolder || filter.matches(entry.name))
            rows.push_back({shown(entry.name), &entry});
    // As a file manager orders them: folders first, "part2" before "part10",
    // an accented letter beside its plain one. The program's own locale is C
    // (a point in every number), whose order is the bytes'.
    QLocale order = QLocale::system();
    if (order.language() == QLocale::C)
        order = QLocale(QLocale::English);
    QCollator collator(order);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(rows.begin(), rows.end(), [&collator](const Row& a, const Row& b) {
        if (a.entry->isFolder != b.entry->isFolder)
            return a.entry->isFolder;
        const int order = collator.compare(a.text, b.text);
        return order != 0 ? order < 0 : a.entry->name < b.entry->name;
    });
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    list_->clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(row.entry->isFolder ? folderIcon : fileIcon, row.text);
        item->setData(kBytesRole, QByteArray::fromStdString(row.entry->name));
        item->setData(kFolderRole, row.entry->isFolder);
        list_->addItem(item);
    }
}

void FileChooser::selectionChanged() {
    // A folder selected leaves the name empty: Open then enters it, and
    // Backspace there goes on up.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty())
        name_->setText(selected.front()->data(kFolderRole).toBool() ? QString()
                                                                    : selected.front()->text());
}

void FileChooser::activated(QListWidgetItem* item) {
    if (item == nullptr)
        return;
    const fs::path path = folder_ / item->data(kBytesRole).toByteArray().toStdString();
    if (item->data(kFolderRole).toBool()) {
        enterFolder(path);
        return;
    }
    takeFile(path);
}

const FolderEntry* FileChooser::entryShownAs(const QString& text) const {
    for (const FolderEntry& entry : entries_)
        if (shown(entry.name) == text)
            return &entry;
    return nullptr;
}

std::optional<NameFilter> FileChooser::typedPatterns(const QString& text) const {
    if (!text.contains(QLatin1Char('*')) && !text.contains(QLatin1Char('?')))
        return std::nullopt;
    // A path is a path, and a name that is there, wildcards and all, is that
    // name.
    if (text.contains(QLatin1Char('/')) || entryShownAs(text) != nullptr)
        return std::nullopt;
    std::vector<NameFilter> typed = parseNameFilters(text.toStdString());
    if (typed.empty())
        return std::nullopt;
    return std::move(typed.front());
}

void FileChooser::openChosen() {
    const QString text = name_->text().trimmed();
    if (text.isEmpty()) {
        QListWidgetItem* item = list_->currentItem();
        if (item != nullptr && item->data(kFolderRole).toBool())
            activated(item);
        return;
    }
    if (std::optional<NameFilter> patterns = typedPatterns(text)) {
        typedFilter_ = std::move(patterns);
        relist();
        // A name typed next replaces the pattern.
        name_->selectAll();
        return;
    }
    // A name in this folder is known by its bytes: the one selected, else the
    // name as typed, else the one that shows as typed (a name in the code
    // page reads as its letters). An absolute path replaces the folder.
    fs::path path;
    std::error_code error;
    const QListWidgetItem* item = list_->currentItem();
    if (item != nullptr && item->isSelected() && item->text() == text) {
        path = folder_ / item->data(kBytesRole).toByteArray().toStdString();
    } else {
        path = folder_ / fs::path(text.toStdString());
        if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
            if (const FolderEntry* entry = entryShownAs(text))
                path = folder_ / entry->name;
    }
    if (checkPath(path).kind == PathCheck::Kind::Folder) {
        enterFolder(path);
        return;
    }
    takeFile(path);
}

void FileChooser::takeFile(const fs::path& path) {
    // Whatever else is there (a pipe too) goes to the one who opens it, which
    // decides what it can read.
    const PathCheck check = checkPath(path);
    switch (check.kind) {
    case PathCheck::Kind::Missing:
        refuse(tr("The file %1 does not exist.").arg(shown(path.native())));
        return;
    case PathCheck::Kind::FolderUnreadable:
        refuse(tr("The folder %1 cannot be read.").arg(shown(check.folder.native())));
        return;
    case PathCheck::Kind::FileUnreadable:
        refuse(tr("The file %1 cannot be read.").arg(shown(path.native())));
        return;
    case PathCheck::Kind::Folder:
    case PathCheck::Kind::Openable:
        break;
    }
    chosen_ = path;
    accept();
}

void FileChooser::goUp() {
    if (!folder_.has_relative_path())
        return;
    const std::string left = folder_.filename().native();
    if (!enterFolder(folder_.parent_path()))
        return;
    // The folder just left stays in sight, selected.
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->data(kBytesRole).toByteArray().toStdString() == left) {
            list_->setCurrentRow(row);
            list_->scrollToItem(list_->item(row));
            break;
        }
}

void FileChooser::refuse(const QString& text) {
    // Over the chooser, which stays open for another choice.
    DialogService::OwnerScope owner(dialogs_, this);
    dialogs_.warning(windowTitle(), text);
}

} // namespace sparvel
