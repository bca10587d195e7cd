// The chooser of a file to open lists every name by its bytes: a program named
// on a Windows PC in its code page is seen, chosen and handed back as it is,
// beside names in UTF-8, with the chooser's file kinds still applied. It goes
// about as a desktop file dialog does, and says what it cannot read.

#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/file_chooser.h"
#include "ui_base/kit/scripted_dialog_service.h"

#include "platform/program_path.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged_file_access.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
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
    // Shown and active, as the operator meets it, with the keys going to the
    // widget that has the focus.
    static void showActive(FileChooser& chooser) {
        chooser.show();
        QApplication::setActiveWindow(&chooser);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    }
    static void type(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // keyClicks knows ASCII alone: a letter such as 'à' goes with its key.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
    // The name field emptied and `text` typed in it, then Enter.
    static void enterName(FileChooser& chooser, const QString& text) {
        nameField(chooser).setFocus();
        nameField(chooser).selectAll();
        press(Qt::Key_Delete);
        type(text);
        press(Qt::Key_Return);
    }
    QString lastMessage() const {
        return dialogs.shown.empty() ? QString() : dialogs.shown.back().text;
    }

    test_support::TempFolder folder{"file-chooser"};
    ScriptedDialogService dialogs;
};

TEST_F(FileChooserTest, ListsNamesInTheWindowsCodePageAndChoosesThemByTheirBytes) {
    FileChooser chooser(dialogs, nullptr, QStringLiteral("Open NC"), folder.path(), kFilter);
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
    FileChooser chooser(dialogs, nullptr, QStringLiteral("Open NC"),
                        folder.path() / "gone" / "deeper", kFilter);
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
    // A name that is nowhere is refused through the dialog service, over the
    // chooser, which stays open.
    nameField(chooser).setText(QStringLiteral("missing.nc"));
    clickOpen(chooser);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown.back().kind, ScriptedDialogService::Shown::Kind::Message);
    EXPECT_EQ(dialogs.shown.back().caption, QStringLiteral("Open NC"));
    EXPECT_EQ(dialogs.shown.back().owner, &chooser);
    EXPECT_EQ(lastMessage().toStdString(),
              "The file " + (folder.path() / "missing.nc").string() + " does not exist.");
    EXPECT_TRUE(chooser.chosen().empty());
    EXPECT_TRUE(chooser.isVisible());

    nameField(chooser).setText(QStringLiteral("pièce.nc"));
    clickOpen(chooser);
    EXPECT_EQ(chooser.chosen(), folder.path() / kWindowsName);
}

// Backspace and Alt+Up go up a folder from the list and from the empty name
// field, with the folder left selected; Backspace in a name still deletes.
TEST_F(FileChooserTest, BackspaceAndAltUpGoUpAFolder) {
    const fs::path inner = folder.path() / kWindowsFolder;
    fs::create_directory(inner / "deeper");
    FileChooser chooser(dialogs, nullptr, QStringLiteral("Open NC"), inner / "deeper", kFilter);
    showActive(chooser);
    auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
    struct Case {
        const char* where;
        QWidget* focus;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
    };
    const Case cases[] = {
        {"name field, Backspace", &nameField(chooser), Qt::NoModifier, Qt::Key_Backspace},
        {"name field, Alt+Up", &nameField(chooser), Qt::AltModifier, Qt::Key_Up},
        {"list, Backspace", list, Qt::NoModifier, Qt::Key_Backspace},
        {"list, Alt+Up", list, Qt::AltModifier, Qt::Key_Up},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(chooser.enterFolder(inner / "deeper")) << c.where;
        c.focus->setFocus();
        press(c.key, c.modifiers);
        EXPECT_EQ(chooser.folder(), inner) << c.where;
        ASSERT_NE(list->currentItem(), nullptr) << c.where;
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("deeper")) << c.where;
        // A folder selected leaves the name empty, so Backspace goes on up.
        EXPECT_TRUE(nameField(chooser).text().isEmpty()) << c.where;
    }
    press(Qt::Key_Backspace); // still in the list
    EXPECT_EQ(chooser.folder(), folder.path());
    // Enter on the list enters the folder selected, once.
    press(Qt::Key_Return);
    EXPECT_EQ(chooser.folder(), inner);
    EXPECT_TRUE(chooser.isVisible());

    nameField(chooser).setFocus();
    type(QStringLiteral("ab"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(nameField(chooser).text(), QStringLiteral("a"));
    EXPECT_EQ(chooser.folder(), inner) << "Backspace in a name deletes a letter";
    EXPECT_TRUE(dialogs.shown.empty());
}

// A name typed with wildcards lists the files it matches, in every folder
// entered, until another kind of file is chosen; a name that is there,
// wildcards and all, is still that name.
TEST_F(FileChooserTest, ATypedPatternFiltersTheList) {
    std::ofstream(folder.path() / "odd*name.nc") << "G0 X1\n";
    std::ofstream(folder.path() / kWindowsFolder / "read.me.txt") << "text\n";
    FileChooser chooser(dialogs, nullptr, QStringLiteral("Open NC"), folder.path(), kFilter);
    showActive(chooser);

    enterName(chooser, QStringLiteral("*.txt"));
    EXPECT_EQ(rows(chooser), (QStringList{QStringLiteral("lavorià"), QStringLiteral("notes.txt")}));
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_TRUE(chooser.chosen().empty());
    EXPECT_TRUE(dialogs.shown.empty()) << lastMessage().toStdString();
    EXPECT_EQ(nameField(chooser).selectedText(), QStringLiteral("*.txt"));

    enterName(chooser, QStringLiteral("*.ISO pi?ce.*"));
    EXPECT_EQ(rows(chooser),
              (QStringList{QStringLiteral("lavorià"), QStringLiteral("part2.iso"),
                           QStringLiteral("Part10.ISO"), QStringLiteral("pièce.nc")}));
    enterName(chooser, QStringLiteral("*.txt"));
    enterName(chooser, QStringLiteral("lavorià"));
    EXPECT_EQ(rows(chooser), QStringList{QStringLiteral("read.me.txt")})
        << "kept in the folder entered";

    chooser.findChild<QComboBox*>(QStringLiteral("FileTypes"))->setCurrentIndex(1);
    EXPECT_EQ(rows(chooser),
              (QStringList{QStringLiteral("inside.ngc"), QStringLiteral("read.me.txt")}));
    press(Qt::Key_Backspace);
    enterName(chooser, QStringLiteral("odd*name.nc"));
    EXPECT_EQ(chooser.chosen(), folder.path() / "odd*name.nc");
    EXPECT_TRUE(dialogs.shown.empty()) << lastMessage().toStdString();
}

// A folder the user may not read is said so and the chooser stays where it
// was, whether it is entered from the list, typed, or on the way to a file
// typed; a file there that may not be read is said so too. Opened in such a
// folder, the chooser starts in the nearest one above it.
TEST_F(FileChooserTest, AFolderThatCannotBeReadIsSaidSoAndTheChooserStays) {
    fs::permissions(folder.path(), fs::perms(0755));
    const fs::path locked = folder.path() / "locked";
    fs::create_directories(locked / "inner");
    std::ofstream(locked / "inside.nc") << "G0 X1\n";
    const fs::path closed = folder.path() / "closed.nc";
    std::ofstream(closed) << "G0 X1\n";
    fs::permissions(closed, fs::perms::none);
    fs::permissions(locked, fs::perms::none);
    const std::string lockedSaid = "The folder " + locked.string() + " cannot be read.";
    {
        test_support::UnprivilegedFileAccess asAUser;
        FileChooser chooser(dialogs, nullptr, QStringLiteral("Open NC"), locked / "inner", kFilter);
        showActive(chooser);
        EXPECT_EQ(chooser.folder(), folder.path());
        EXPECT_TRUE(dialogs.shown.empty()) << "nothing is said before the chooser is shown";
        const QStringList before = rows(chooser);
        ASSERT_TRUE(before.contains(QStringLiteral("locked")));

        // From the list: the row selected, Enter.
        auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
        list->setFocus();
        select(chooser, QStringLiteral("locked"));
        press(Qt::Key_Return);
        EXPECT_EQ(lastMessage().toStdString(), lockedSaid);
        EXPECT_EQ(chooser.folder(), folder.path());
        EXPECT_EQ(rows(chooser), before);

        struct Case {
            QString typed;
            std::string said;
        };
        const Case cases[] = {
            {QStringLiteral("locked"), lockedSaid},
            {QStringLiteral("locked/inside.nc"), lockedSaid},
            {QStringLiteral("locked/inner/deeper.nc"), lockedSaid},
            {QString::fromStdString((locked / "inside.nc").string()), lockedSaid},
            {QStringLiteral("closed.nc"), "The file " + closed.string() + " cannot be read."},
        };
        for (const Case& c : cases) {
            dialogs.shown.clear();
            enterName(chooser, c.typed);
            EXPECT_EQ(lastMessage().toStdString(), c.said) << c.typed.toStdString();
            EXPECT_EQ(chooser.folder(), folder.path()) << c.typed.toStdString();
            EXPECT_EQ(rows(chooser), before) << c.typed.toStdString();
            EXPECT_TRUE(chooser.chosen().empty()) << c.typed.toStdString();
            EXPECT_TRUE(chooser.isVisible()) << c.typed.toStdString();
        }
    }
    fs::permissions(locked, fs::perms(0755));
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
            FileChooser chooser(dialogs, nullptr, qtr("Open NC"), folder.path(),
                                qtr(kFilter.toStdString()));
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
