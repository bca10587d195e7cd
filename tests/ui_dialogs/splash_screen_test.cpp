#include "ui/dialogs/splash_picture.h"
#include "ui/dialogs/splash_screen.h"

#include "machine/machine_state.h"
#include "platform/program_path.h"
#include "platform/translation.h"
#include "qt_application.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>

using namespace sparvel;
using sparvel::test_support::TempFolder;

namespace {

class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::qtApplication();
        setTranslationFolder(executableFolder());
        setLanguage("en");
    }
    QString labelText(const SplashScreen& splash, const char* name) {
        auto* label = splash.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    QImage shownPicture(const SplashScreen& splash) {
        return splash.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
    }
    // Where people look at the windows: the build folder.
    void saveScreenshot(SplashScreen& splash, const char* name) {
        QString path = QDir(QString::fromStdString(executableFolder()))
                           .filePath(QStringLiteral("../screenshots/%1.png").arg(name));
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(splash.grab().save(path)) << path.toStdString();
    }
    TempFolder folder_{"splash"};
    MachineState state_;
};

TEST_F(SplashScreenTest, WithoutSplashBmpShowsTheBuiltInPictureAndTheVersion) {
    SplashScreen splash(folder_.str(), state_);
    EXPECT_TRUE(splash.showsBuiltInPicture());
    EXPECT_EQ(shownPicture(splash).size(), kSplashPictureSize);
    EXPECT_EQ(labelText(splash, "Title"), "Sparvel-CNC");
    EXPECT_EQ(labelText(splash, "Label1").toStdString(), state_.ProgramVersion.get());
    EXPECT_TRUE(labelText(splash, "Label1").startsWith("V "));
    EXPECT_EQ(labelText(splash, "FWLabel"), "FW:");
    EXPECT_EQ(labelText(splash, "SNLabel"), "");
    EXPECT_EQ(splash.timer().interval(), 3000);
    saveScreenshot(splash, "splash");
}

TEST_F(SplashScreenTest, ShowsSplashBmpFromTheProgramFolder) {
    QImage own(320, 200, QImage::Format_RGB32);
    own.fill(QColor(200, 30, 40));
    ASSERT_TRUE(own.save(QString::fromStdString(folder_.str() + "Splash.bmp"), "BMP"));

    SplashScreen splash(folder_.str(), state_);
    EXPECT_FALSE(splash.showsBuiltInPicture());
    QImage shown = shownPicture(splash);
    EXPECT_EQ(shown.size(), own.size());
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(200, 30, 40));
}

TEST_F(SplashScreenTest, AnUnreadableSplashBmpFallsBackToTheBuiltInPicture) {
    test_support::writeFile(folder_.path() / "Splash.bmp", "BM not really a picture");
    SplashScreen splash(folder_.str(), state_);
    EXPECT_TRUE(splash.showsBuiltInPicture());
    EXPECT_EQ(shownPicture(splash).size(), kSplashPictureSize);
}

TEST_F(SplashScreenTest, ALargeSplashBmpIsScaledToFitTheScreen) {
    QImage own(1600, 800, QImage::Format_RGB32);
    own.fill(Qt::darkGreen);
    ASSERT_TRUE(own.save(QString::fromStdString(folder_.str() + "Splash.bmp"), "BMP"));
    SplashScreen splash(folder_.str(), state_);
    EXPECT_EQ(shownPicture(splash).size(), QSize(800, 400));
}

TEST_F(SplashScreenTest, TheAboutWindowShowsFirmwareAndSerialNumber) {
    test_support::writeFile(folder_.path() / "OEMLink.txt", "https://maker.example/\nMaker web\n");
    SplashScreen about(folder_.str(), state_);
    about.SetFirmwareVersion('0', '0', '4', '9', "SPV00123");
    EXPECT_EQ(labelText(about, "FWLabel"), "FW: 0.049");
    EXPECT_EQ(labelText(about, "SNLabel"), "SN: SPV00123");
    EXPECT_EQ(state_.CustomMenu.get(), "Maker web");
    saveScreenshot(about, "about");
}

TEST_F(SplashScreenTest, ItsTimerClosesTheShownWindow) {
    SplashScreen splash(folder_.str(), state_);
    splash.timer().setInterval(20);
    QSignalSpy finished(&splash, &QDialog::finished);
    splash.open();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

} // namespace
