#include "ui_base/kit/file_chooser.h"

#include "config/settings/file_name_text.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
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

FileChooser::FileChooser(QWidget* parent, const QString& caption, const fs::path& folder,
                         const QString& filters)
    : QDialog(parent), filters_(parseNameFilters(filters.toStdString())) {
    if (filters_.empty())
        filters_.push_back({});
    buildWindow(caption);
    // Nothing is said before the chooser is shown: a folder that cannot be
    // read gives way to the top of the file system.
    if (!listFolderShown(existingFolder(folder), false))
        listFolderShown(fs::path("/"), false);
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
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { relist(); });

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    QPushButton* open = buttons_->button(QDialogButtonBox::Open);
    open->setText(tr("Open"));
    open->setDefault(true);
    open->setEnabled(false);
    buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { openChosen(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(name_, &QLineEdit::textChanged, this,
            [open](const QString& text) { open->setEnabled(!text.trimmed().isEmpty()); });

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
    name_->setFocus();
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
    const NameFilter& filter = filters_[static_cast<size_t>(std::max(0, types_->currentIndex()))];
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
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty())
        name_->setText(selected.front()->text());
}

void FileChooser::activated(QListWidgetItem* item) {
    if (item == nullptr)
        return;
    const fs::path path = folder_ / item->data(kBytesRole).toByteArray().toStdString();
    if (item->data(kFolderRole).toBool()) {
        enterFolder(path);
        return;
    }
    chosen_ = path;
    accept();
}

const FolderEntry* FileChooser::entryShownAs(const QString& text) const {
    for (const FolderEntry& entry : entries_)
        if (shown(entry.name) == text)
            return &entry;
    return nullptr;
}

void FileChooser::openChosen() {
    const QString text = name_->text().trimmed();
    if (text.isEmpty()) {
        QListWidgetItem* item = list_->currentItem();
        if (item != nullptr && item->data(kFolderRole).toBool())
            activated(item);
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
    if (fs::is_directory(path, error)) {
        enterFolder(path);
        return;
    }
    // Whatever else is there (a pipe too) goes to the one who opens it, which
    // decides what it can read.
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found || error) {
        refuse(tr("The file %1 does not exist.").arg(shown(path.native())));
        return;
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
    QMessageBox::warning(this, windowTitle(), text);
}

} // namespace sparvel
