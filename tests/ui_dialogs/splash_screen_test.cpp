/*
 * Tests the splash window built from a program folder and a MachineState. It checks the built-in
 * picture or the folder's Splash.bmp, scaled down when too large; the version, firmware and serial
 * labels; the branding file applied to the state; and the timer that accepts and closes the
 * window. Pipes, huge sparse files and a NUL in the branding file must each be refused with a
 * message while the window still shows. The fixture gives each test a fresh temporary folder and
 * state, with the Qt application made once and English set.
 */
#include "ui/dialogs/splash_picture.h"
#include "ui/dialogs/splash_screen.h"

#include "machine/machine_state.h"
#include "platform/program_path.h"
#include "platform/translation.h"
#include "qt_application.h"
#include "tests/support/file_text.h"
#include "tests/support/pipe_rescue.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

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
        // A missing label fails the comparison instead of dereferencing null.
        return label ? label->text() : QStringLiteral("<missing>");
    }
    QImage shownPicture(const SplashScreen& splash) {
        // Unlike labelText, this assumes Image1 exists.
        return splash.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
    }
    // Where people look at the windows: the build folder.
    void saveScreenshot(SplashScreen& splash, const char* name) {
        // Resolves to a screenshots folder beside the executable's folder, created when missing.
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
    // The constructor stores the version text in the state, and Label1 shows that same text.
    EXPECT_EQ(labelText(splash, "Label1").toStdString(), state_.ProgramVersion.get());
    EXPECT_TRUE(labelText(splash, "Label1").startsWith("V "));
    EXPECT_EQ(labelText(splash, "FWLabel"), "FW:");
    // No serial number is known before SetFirmwareVersion, so this label is empty while FWLabel
    // shows just "FW:".
    EXPECT_EQ(labelText(splash, "SNLabel"), "");
    // Three seconds pass before the timer closes the window unless a test changes the interval.
    EXPECT_EQ(splash.timer().interval(), 3000);
    saveScreenshot(splash, "splash");
}

TEST_F(SplashScreenTest, ShowsSplashBmpFromTheProgramFolder) {
    QImage own(320, 200, QImage::Format_RGB32);
    own.fill(QColor(200, 30, 40));
    // str() is joined straight to the file name, so it carries its trailing separator.
    ASSERT_TRUE(own.save(QString::fromStdString(folder_.str() + "Splash.bmp"), "BMP"));

    SplashScreen splash(folder_.str(), state_);
    EXPECT_FALSE(splash.showsBuiltInPicture());
    QImage shown = shownPicture(splash);
    EXPECT_EQ(shown.size(), own.size());
    // A pixel of the uniform fill shows that the folder's picture is on screen at its own size,
    // since it fits.
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(200, 30, 40));
}

TEST_F(SplashScreenTest, AnUnreadableSplashBmpFallsBackToTheBuiltInPicture) {
    // The right file name, but not a readable BMP.
    test_support::writeFile(folder_.path() / "Splash.bmp", "BM not really a picture");
    SplashScreen splash(folder_.str(), state_);
    EXPECT_TRUE(splash.showsBuiltInPicture());
    EXPECT_EQ(shownPicture(splash).size(), kSplashPictureSize);
}

// The picture and the branding file are read as every file is: a pipe by
// either name would hold the start for good, a device or a planted file of
// gigabytes would fill the memory. Each is refused, kept for the caller to
// say, and the splash shows without it.
TEST_F(SplashScreenTest, APipeOrAFileTooLargeAsThePictureOrTheBrandingFileIsRefusedAndTheSplashShows) {
    const std::string picture = folder_.str() + "Splash.bmp";
    const std::string branding = folder_.str() + "OEMLink.txt";
    // Makes a file of the given size by extending an empty one, so no gigabytes have to be
    // written.
    const auto sparse = [](const std::string& path, uint64_t size) {
        test_support::writeFile(path, "");
        std::filesystem::resize_file(path, size);
    };
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::vector<std::string> said;
    };
    // `said` lists the expected refusal texts in order, the branding file's first; the limits are
    // 64 KB for the branding file and 64 MB for the picture.
    const std::vector<Case> cases{
        {"pipes",
         [&] {
             ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
             ASSERT_EQ(::mkfifo(branding.c_str(), 0600), 0);
         },
         {"The file " + branding + " is not a regular file and cannot be opened.",
          "The file " + picture + " is not a regular file and cannot be opened."}},
        {"gigabytes",
         [&] {
             // 3 << 30 bytes is 3 GiB, above both limits.
             sparse(picture, uint64_t{3} << 30);
             sparse(branding, uint64_t{3} << 30);
         },
         {"The file " + branding + " is larger than 64 KB and cannot be opened.",
          "The file " + picture + " is larger than 64 MB and cannot be opened."}},
        {"a NUL in the branding file",
         [&] { test_support::writeFile(branding, std::string("https://maker.example/\nMaker\0web\n", 33)); },
         {"The file " + branding + " holds a NUL byte in line 2 and cannot be opened."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with neither file present, so no case sees another's leftovers.
        std::filesystem::remove(picture);
        std::filesystem::remove(branding);
        c.plant();
        const bool pipes = c.what == std::string("pipes");
        // Given the two pipes only in the pipe case, and nothing in the others.
        test_support::PipeRescue rescue(pipes ? std::vector<std::string>{picture, branding}
                                              : std::vector<std::string>{});
        // A fresh state for each case, so an empty CustomMenu shows that the refused branding file
        // set nothing.
        MachineState state;
        SplashScreen splash(folder_.str(), state);
        EXPECT_FALSE(rescue.rescued()) << "the splash waited on a pipe";
        EXPECT_TRUE(splash.showsBuiltInPicture());
        EXPECT_EQ(state.CustomMenu.get(), "");
        std::vector<std::string> said;
        for (const FileRefusal& refused : splash.refusals())
            said.push_back(refused.text());
        EXPECT_EQ(said, c.said);
    }
}

TEST_F(SplashScreenTest, ALargeSplashBmpIsScaledToFitTheScreen) {
    QImage own(1600, 800, QImage::Format_RGB32);
    own.fill(Qt::darkGreen);
    ASSERT_TRUE(own.save(QString::fromStdString(folder_.str() + "Splash.bmp"), "BMP"));
    SplashScreen splash(folder_.str(), state_);
    // 1600 by 800 comes out as 800 by 400, halved with its 2:1 shape kept.
    EXPECT_EQ(shownPicture(splash).size(), QSize(800, 400));
}

TEST_F(SplashScreenTest, TheAboutWindowShowsFirmwareAndSerialNumber) {
    test_support::writeFile(folder_.path() / "OEMLink.txt", "https://maker.example/\nMaker web\n");
    SplashScreen about(folder_.str(), state_);
    // The firmware characters are shown as first, dot, rest, and the serial number follows "SN: ".
    about.SetFirmwareVersion('0', '0', '4', '9', "SPV00123");
    EXPECT_EQ(labelText(about, "FWLabel"), "FW: 0.049");
    EXPECT_EQ(labelText(about, "SNLabel"), "SN: SPV00123");
    // The caption from the branding file reaches the state while the window is built.
    EXPECT_EQ(state_.CustomMenu.get(), "Maker web");
    saveScreenshot(about, "about");
}

TEST_F(SplashScreenTest, ItsTimerClosesTheShownWindow) {
    SplashScreen splash(folder_.str(), state_);
    // Shortened so the test does not wait three seconds.
    splash.timer().setInterval(20);
    QSignalSpy finished(&splash, &QDialog::finished);
    splash.open();
    EXPECT_TRUE(splash.isVisible());
    // Waits up to ten seconds for finished, which the timer's close emits.
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_FALSE(splash.isVisible());
    // The timer closes the window by accepting it, not rejecting it.
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

} // namespace
