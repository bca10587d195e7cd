/*
 * Checks the change log window. Its read-only Memo1 holds the five release-note lines, headed by
 * the compiled version. A second Update replaces the text rather than appending to it. A
 * LanguageChange event sent after switching to Italian refills the text in that language. Each
 * test starts in English and TearDown sets English again, so a language switch does not carry into
 * the next test.
 */
#include "ui/dialogs/change_log_window.h"
#include "ui/dialogs/splash_info.h"

#include "platform/program_path.h"
#include "platform/translation.h"
#include "qt_application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>

using namespace sparvel;

namespace {

class ChangeLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::qtApplication();
        setTranslationFolder(executableFolder());
        setLanguage("en");
    }
    void TearDown() override { setLanguage("en"); }
};

TEST_F(ChangeLogWindowTest, FillsTheReadOnlyTextWithTheReleaseNotes) {
    ChangeLogWindow window;
    window.Update();
    window.Update(); // refilled, not appended
    QStringList lines = window.text().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.first(), QString::fromStdString("V" + compiledProgramVersion()));
    EXPECT_EQ(lines.last(), "- Texts in Italian, English and German.");
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
}

TEST_F(ChangeLogWindowTest, FollowsALanguageChange) {
    ChangeLogWindow window;
    window.Update();
    ASSERT_TRUE(setLanguage("it"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    QStringList lines = window.text().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.last(), "- Testi in italiano, inglese e tedesco.");
}

} // namespace
