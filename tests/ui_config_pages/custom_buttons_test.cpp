/*
 * Drives the custom tool button page from end to end, using a fake tool bar host and a scripted
 * dialog service. Each test builds a CustomButtonsWindow on a temporary folder. The window reads
 * the picture file there, or installs the defaults, and passes icons and action visibility to the
 * host. It then takes macro, hide and picture choices; accept commits them and reject reverts
 * them. The tests follow the window's call order: construct, load a snapshot, onShow, interact,
 * then accept, reject or restoreClick, with store reading the settings back afterwards.
 */
#include "ui/config_window/custom_buttons_window.h"

#include "platform/qt/catalogue_translator.h"
#include "tests/support/temp_folder.h"
#include "ui_base/kit/file_chooser.h"
#include "ui_base/kit/scripted_dialog_service.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace sparvel {
namespace {

// A tool bar of 45 coloured squares with a letter, as the main window's own.
class ToolBarHost final : public CustomButtonsHost {
public:
    // Filled by setToolBarIcons. The tests check its count to see that the window sent a full set
    // of pictures to the tool bar.
    std::vector<QIcon> icons;
    // Maps an action name to the last visibility sent. A later call overwrites earlier entries, so
    // at() reads the latest state, and it throws if the window never sent that action.
    std::map<std::string, bool> visible;
    std::vector<QImage> defaultToolBarPictures() override {
        std::vector<QImage> pictures;
        // Each picture gets a hue stepped by 37 degrees modulo 360, with its index drawn in the
        // middle. For k = 10 the hue is 370 % 360 = 10, so the 45 pictures are told apart by
        // colour and number.
        for (int k = 0; k < 45; ++k) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv((k * 37) % 360, 200, 230));
            QPainter p(&image);
            p.drawText(image.rect(), Qt::AlignCenter, QString::number(k));
            pictures.push_back(image);
        }
        return pictures;
    }
    void setToolBarIcons(const std::vector<QIcon>& i) override { icons = i; }
    void setActionsVisible(const std::vector<ActionVisibility>& actions) override {
        for (const auto& a : actions) {
            visible[a.action] = a.visible;
        }
    }
};

class CustomButtonsTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_{"custom-buttons"};
    ToolBarHost host_;
    ScriptedDialogService dialogs_;
    // The picture file path is the folder string with kToolButtonsFile appended directly, with
    // nothing in between.
    std::string file() const { return folder_.str() + kToolButtonsFile; }
};

TEST_F(CustomButtonsTest, DefaultsInstalledThenHideAndMacroTakenByOK) {
    // No picture file exists yet, so construction installs the defaults, and the host already
    // holds 45 icons before load or onShow.
    CustomButtonsWindow window(folder_.str(), host_, dialogs_);
    EXPECT_EQ(host_.icons.size(), 45u);
    EXPECT_EQ(window.ToolImagesD().size(), 45u);
    ConfigSnapshot s;
    s.MacroButD = 120;
    window.load(s);
    window.onShow();
    // The widget at index 3 shows MacroButD, which is 120 as set above.
    EXPECT_EQ(window.macroButtonWidgets[3]->text(), QStringLiteral("M120"));

    // Ticks the hide box at index 6, which belongs to the M90 column and its Aux1 action. The host
    // is checked only after accept below.
    window.hideBoxes[6]->setChecked(true); // M90: Aux1
    // Clicking macro button 4 opens the choice box for the widget at index 3, with the current
    // macro preselected. The box is placed with its left edge on the widget and 6 pixels below its
    // bottom.
    window.MacroButtonClick(4);
    EXPECT_EQ(window.macroChoiceBox->currentText(), QStringLiteral("M120"));
    const QPoint under = window.macroButtonWidgets[3]->mapTo(&window, QPoint(0, 0));
    EXPECT_EQ(window.macroChoiceBox->pos().x(), under.x());
    EXPECT_EQ(window.macroChoiceBox->pos().y(),
              under.y() + window.macroButtonWidgets[3]->height() + 6);
    // Choice 51 is M150, because index 0 is NONE and index 1 is M100, so the caption changes to
    // M150.
    window.macroChosen(51);
    EXPECT_EQ(window.macroButtonWidgets[3]->text(), QStringLiteral("M150"));

    window.resize(900, 300);
    window.show();
    // The page is sized, shown and grabbed into a screenshot folder beside the test binary;
    // nothing below reads that file.
    const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(dir);
    window.grab().save(dir + "/config_pages_custom_buttons.png");
    // Accept sends the hide flags to the host and writes the picture file, and both are checked
    // next.
    window.accept();

    EXPECT_FALSE(host_.visible.at("Aux1"));
    EXPECT_TRUE(host_.visible.at("Aux2"));
    ConfigSnapshot out;
    window.store(out);
    EXPECT_EQ(out.MacroButD, 150);
    // DisableAux[0] is the flag behind the M90 box ticked above.
    EXPECT_TRUE(out.customButtons.DisableAux[0]);
    const auto written = readImageList(file());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), 45u);
}

TEST_F(CustomButtonsTest, CancelPutsBackTheFlagsAndThePictureOfTheFile) {
    CustomButtonsWindow window(folder_.str(), host_, dialogs_);
    // Picture 19 as read at construction, kept to compare with after reject.
    const ButtonPicture original = window.ToolImages()[19].picture;
    window.load(ConfigSnapshot{});
    window.onShow();

    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString bmp = QString::fromStdString(folder_.str() + "mine.bmp");
    ASSERT_TRUE(green.save(bmp, "BMP"));
    // The scripted dialog answers the next file request with this BMP path.
    dialogs_.fileNames = {bmp};
    window.ToolButtonClick(19);
    EXPECT_NE(window.ToolImages()[19].picture, original);
    // The 64 x 64 BMP is scaled down to the 32 pixel button width when it replaces slot 19.
    EXPECT_EQ(window.ToolImages()[19].picture.width, 32);
    window.hideBoxes[1]->setChecked(true);
    // Reject brings back picture 19 and sends the visibility again, so SPCW, hidden by box 1, is
    // visible once more.
    window.reject();
    EXPECT_EQ(window.ToolImages()[19].picture, original);
    EXPECT_TRUE(host_.visible.at("SPCW"));

    // An empty file name stands for a cancelled dialog, and the click must then leave the picture
    // as it is.
    dialogs_.fileNames = {QString()}; // a cancelled picture dialog changes nothing
    window.ToolButtonClick(19);
    EXPECT_EQ(window.ToolImages()[19].picture, original);
}

// The picture chooser is the program's own, which lists names by their
// bytes: a picture named on Windows in its code page is seen, chosen with the
// keys and read.
TEST_F(CustomButtonsTest, APictureNamedInTheWindowsCodePageCanBeChosen) {
    CustomButtonsWindow window(folder_.str(), host_, dialogs_);
    window.load(ConfigSnapshot{});
    window.onShow();
    window.show();
    // The pictures folder holds one BMP whose name contains a non-ASCII byte and one text file.
    // The chooser is expected to list only the BMP.
    const std::filesystem::path pictures = folder_.path() / "pictures";
    std::filesystem::create_directory(pictures);
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::white); // the corner colour is the transparent one
    QPainter(&red).fillRect(8, 8, 24, 24, Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "BMP"));
    std::ofstream(pictures / "pi\350ce.bmp", std::ios::binary) << bmp.toStdString();
    std::ofstream(pictures / "notes.txt") << "text\n";

    QStringList listed;
    // Replaces the file request with the real FileChooser, driven by keys. It types the folder
    // into the focused field, presses Return to list it and records the listed names. Then Home
    // and Return choose the first entry.
    dialogs_.chooseFile = [&](QWidget* owner, const QString& caption,
                              const std::filesystem::path& start, const QString& filter) {
        FileChooser chooser(dialogs_, owner, caption, start, filter);
        chooser.show();
        QApplication::setActiveWindow(&chooser);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&chooser));
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(pictures.string()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        list->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return chooser.chosen();
    };
    // The button for picture 19 is found by its imageIndex property and clicked with the mouse, so
    // the click goes through the button's own connection rather than a direct ToolButtonClick
    // call.
    QToolButton* button = nullptr;
    for (auto* b : window.findChildren<QToolButton*>())
        if (b->property("imageIndex").toInt() == 19)
            button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);

    // The text file is filtered out, and the byte-named BMP is listed under the expected readable
    // name.
    EXPECT_EQ(listed, QStringList{QStringLiteral("pièce.bmp")});
    const QImage now = toImage(window.ToolImages()[19].picture);
    EXPECT_EQ(now.width(), 32);
    // The 40 x 40 picture scaled to 32 keeps red at its centre, because the white corner colour is
    // what becomes transparent.
    EXPECT_EQ(now.pixelColor(16, 16), QColor(Qt::red));
    // No dialog text containing "cannot" may appear; on failure the message lists every text
    // shown.
    EXPECT_TRUE(dialogs_.texts().filter(QStringLiteral("cannot")).isEmpty())
        << dialogs_.texts().join(", ").toStdString();
}

TEST_F(CustomButtonsTest, RestoreRemovesTheFileOnlyOnYes) {
    {
        CustomButtonsWindow window(folder_.str(), host_, dialogs_);
        window.onShow();
        window.accept();
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file())));
    CustomButtonsWindow window(folder_.str(), host_, dialogs_);
    // The scripted answer No keeps the file. Yes deletes it, and the window falls back to the 45
    // default pictures.
    dialogs_.answers = {QMessageBox::No};
    window.restoreClick();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file())));
    dialogs_.answers = {QMessageBox::Yes};
    window.restoreClick();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file())));
    EXPECT_EQ(window.ToolImages().size(), 45u);
}

} // namespace
} // namespace sparvel
