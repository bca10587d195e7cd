// The chooser of a file to open lists every name by its bytes: a program named
// on a Windows PC in its code page is seen, chosen and handed back as it is,
// beside names in UTF-8, with the chooser's file kinds still applied.

#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/file_chooser.h"

#include "platform/program_path.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

// Readable failures for Qt's strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace sparvel {
namespace {

namespace fs = std::filesystem;

const std::string kWindowsName = "pi\350ce.nc";  // "pièce" in Windows-1252
const std::string kWindowsFolder = "lavori\xe0"; // "lavorià"
const QString kFilter = QStringLiteral("File g-code (*.iso *.nc *.?nc *.ngc);;All files (*)");

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& name :
             {kWindowsName, std::string("caf\xc3\xa9.nc"), std::string("notes.txt"),
              std::string("Part10.ISO"), std::string("part2.iso")})
            std::ofstream(folder.path() / name) << "G0 X1\n";
        fs::create_directory(folder.path() / kWindowsFolder);
        std::ofstream(folder.path() / kWindowsFolder / "inside.ngc") << "G0 X2\n";
        ASSERT_EQ(::mkfifo((folder.path() / "pipe.nc").c_str(), 0600), 0);
    }

    static QStringList rows(const FileChooser& chooser) {
        QStringList out;
        auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
        for (int row = 0; row < list->count(); ++row)
            out << list->item(row)->text();
        return out;
    }
    static void select(FileChooser& chooser, const QString& text) {
        auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.front());
    }
    static QLineEdit& nameField(FileChooser& chooser) {
        return *chooser.findChild<QLineEdit*>(QStringLiteral("FileName"));
    }
    static void clickOpen(FileChooser& chooser) {
        auto* buttons = chooser.findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    }

    test_support::TempFolder folder{"file-chooser"};
};

TEST_F(FileChooserTest, ListsNamesInTheWindowsCodePageAndChoosesThemByTheirBytes) {
    FileChooser chooser(nullptr, QStringLiteral("Open NC"), folder.path(), kFilter);
    chooser.show();
    // Folders first, then the programs the filter lets through, numbers in
    // their order; the Windows names read as their letters.
    EXPECT_EQ(rows(chooser), (QStringList{QStringLiteral("lavorià"), QStringLiteral("café.nc"),
                                          QStringLiteral("part2.iso"), QStringLiteral("Part10.ISO"),
                                          QStringLiteral("pièce.nc"), QStringLiteral("pipe.nc")}));
    chooser.findChild<QComboBox*>(QStringLiteral("FileTypes"))->setCurrentIndex(1);
    EXPECT_TRUE(rows(chooser).contains(QStringLiteral("notes.txt")));
    chooser.findChild<QComboBox*>(QStringLiteral("FileTypes"))->setCurrentIndex(0);
    EXPECT_FALSE(rows(chooser).contains(QStringLiteral("notes.txt")));

    select(chooser, QStringLiteral("pièce.nc"));
    EXPECT_EQ(nameField(chooser).text(), QStringLiteral("pièce.nc"));
    clickOpen(chooser);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosen(), folder.path() / kWindowsName);
}

TEST_F(FileChooserTest, EntersFoldersGoesUpAndTakesATypedName) {
    FileChooser chooser(nullptr, QStringLiteral("Open NC"), folder.path() / "gone" / "deeper",
                        kFilter);
    chooser.show();
    EXPECT_EQ(chooser.folder(), folder.path()) << "a folder that is gone gives way to its parent";

    // A folder named in the code page is entered by its bytes.
    auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
    select(chooser, QStringLiteral("lavorià"));
    emit list->itemActivated(list->currentItem());
    EXPECT_EQ(chooser.folder(), folder.path() / kWindowsFolder);
    EXPECT_EQ(rows(chooser), QStringList{QStringLiteral("inside.ngc")});
    EXPECT_EQ(chooser.findChild<QLineEdit*>(QStringLiteral("LookIn"))->text().toStdString(),
              folder.path().string() + "/lavori\xc3\xa0");

    // Up comes back with the folder left selected.
    QTest::mouseClick(chooser.findChild<QToolButton*>(QStringLiteral("FolderUp")), Qt::LeftButton);
    EXPECT_EQ(chooser.folder(), folder.path());
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("lavorià"));

    // A folder's path typed is entered; a program's name typed as it shows
    // is chosen by the bytes it has.
    fs::create_directory(folder.path() / "sub");
    nameField(chooser).setText(QString::fromStdString((folder.path() / "sub").string()));
    clickOpen(chooser);
    EXPECT_EQ(chooser.folder(), folder.path() / "sub");
    EXPECT_FALSE(chooser.isHidden());
    nameField(chooser).setText(QStringLiteral(".."));
    clickOpen(chooser);
    EXPECT_EQ(chooser.folder(), folder.path());
    // A name that is nowhere is refused in a box of the chooser's own, which
    // stays open.
    QString refusal;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->accept();
        }
    });
    nameField(chooser).setText(QStringLiteral("missing.nc"));
    clickOpen(chooser);
    EXPECT_EQ(refusal.toStdString(),
              "The file " + (folder.path() / "missing.nc").string() + " does not exist.");
    EXPECT_TRUE(chooser.chosen().empty());
    EXPECT_TRUE(chooser.isVisible());

    nameField(chooser).setText(QStringLiteral("pièce.nc"));
    clickOpen(chooser);
    EXPECT_EQ(chooser.chosen(), folder.path() / kWindowsName);
}

// The real service's chooser is modal: it is answered from the event loop.
TEST_F(FileChooserTest, TheServiceAnswersWithTheBytesChosenOrNothingOnCancel) {
    QtDialogService dialogs(nullptr);
    for (const bool cancel : {false, true}) {
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<FileChooser*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            if (cancel) {
                chooser->reject();
                return;
            }
            select(*chooser, QStringLiteral("pièce.nc"));
            clickOpen(*chooser);
        });
        const fs::path chosen =
            dialogs.openFilePath(QStringLiteral("Open NC"), folder.path(), kFilter);
        EXPECT_EQ(chosen, cancel ? fs::path() : folder.path() / kWindowsName);
    }
}

TEST_F(FileChooserTest, ReadsWholeInItalianAndEnglishAtEitherSize) {
    setTranslationFolder(executableFolder());
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    for (const char* language : {"it_IT", "en_US"}) {
        ASSERT_TRUE(switchLanguage(language));
        for (const QSize size : {QSize(), QSize(1280, 800)}) {
            FileChooser chooser(nullptr, qtr("Open NC"), folder.path(), qtr(kFilter.toStdString()));
            if (size.isValid())
                chooser.resize(size);
            chooser.show();
            select(chooser, QStringLiteral("pièce.nc"));
            EXPECT_TRUE(test_support::clippedTextsOnceSettled(chooser).isEmpty())
                << language << ' ' << test_support::clippedTexts(chooser).join(", ").toStdString();
            const QString name =
                QStringLiteral(SPARVEL_SCREENSHOT_DIR "/file_chooser_") + QLatin1String(language) +
                (size.isValid() ? QStringLiteral("_1280x800") : QString()) + QStringLiteral(".png");
            chooser.grab().save(name);
        }
    }
    switchLanguage("en_US");
}

} // namespace
} // namespace sparvel
