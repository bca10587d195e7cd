// The update check against a web server on the loopback address that the
// test runs itself: each kind of answer with its progress log and result, the
// start-up check's hint, and the download button.

#include "ui/dialogs/check_updates_window.h"

#include "local_http_server.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/qt/wait.h"
#include "ui_base/kit/scripted_dialog_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <ostream>

// Google Test finds PrintTo by argument-dependent lookup, so it has to sit in Qt's namespace
// beside QStringList; a failed comparison of progress logs then prints each line quoted instead of
// as raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE

namespace sparvel {
namespace {

using test_support::httpAnswer;
using test_support::LocalHttpServer;

// Records what the window asks of the main window: menuItem keeps every enable and disable of the
// menu item in order, so a start-up check can be seen to turn it off and back on, and closed
// counts the requests to close the program.
struct Host final : CheckUpdatesHost {
    std::vector<bool> menuItem; // each change of "Check for updates"
    int closed = 0;
    void setCheckForUpdatesEnabled(bool enabled) override { menuItem.push_back(enabled); }
    void closeProgram() override { ++closed; }
};

// Each test builds its own windows from this fixture; browsed collects every address handed to the
// browser, and browserStarts is what the browser launch reports back.
class CheckUpdatesTest : public ::testing::Test {
protected:
    ScriptedDialogService dialogs;
    Host host;
    std::vector<QUrl> browsed;
    bool browserStarts = true;

    // The program version is fixed at 1.9.0 so every case's list is judged against the same
    // number.
    std::unique_ptr<CheckUpdatesWindow> makeWindow(const QString& server) {
        CheckUpdatesOptions options;
        options.server = server.toStdString();
        options.programVersion = "V 1.9.0";
        // The lambda reads browserStarts when the button is pressed, not when the window is made,
        // so one window can meet a failing and then a working browser.
        options.openBrowser = [this](const QUrl& url) {
            browsed.push_back(url);
            return browserStarts;
        };
        options.timeoutMs = 1500; // for the silent server
        return std::make_unique<CheckUpdatesWindow>(dialogs, host, options);
    }
    // The check runs on the event loop, so this waits with events processed, for at most 20 s,
    // until the window reports no check running.
    static void waitForChecks(CheckUpdatesWindow& window) {
        ASSERT_TRUE(
            test_support::eventuallyWithEvents([&] { return window.checksRunning() == 0; }, 20000));
    }
    // The download is on offer exactly when the button named Button2 is enabled.
    static bool downloadOffered(CheckUpdatesWindow& window) {
        return window.findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled();
    }
    // Counts only the hint notes among every dialog shown, so confirmation boxes from other steps
    // do not add to it.
    int hints() const {
        return static_cast<int>(
            std::count_if(dialogs.shown.begin(), dialogs.shown.end(), [](auto& s) {
                return s.kind == ScriptedDialogService::Shown::Kind::Hint;
            }));
    }
};

TEST_F(CheckUpdatesTest, EachAnswerWithItsLogAndResult) {
    // fetched is the log of an answer that was read in full; refused stops after Connected because
    // an answer arrived but was rejected, as with a bad status, a short body or an oversized one.
    const QStringList fetched{"Connecting", "Connected", "Success", "Disconnect"};
    const QStringList refused{"Connecting", "Connected", "Disconnect"};
    struct Case {
        const char* name;
        std::optional<QByteArray> answer; // nothing: no server at all
        QStringList log;
        QString result;
        bool offered;
    };
    const QString newer = "New version found";
    const QString same = "Program is up to date";
    const QString none = "Inpossible to get version informations.";
    const QString garbage = "The server's answer is not an update list";
    // For cut short the header promises 500 bytes but only 10 come before the connection closes;
    // too long sends 2 << 20 = 2097152 filler bytes after a valid first line; silent server is an
    // empty answer, which the server never sends, so only the 1500 ms timeout ends that check.
    const Case cases[] = {
        {"newer", httpAnswer(200, "V1.10.0 (December 2026)\r\n- Faster compile.\r\n"), fetched,
         newer, true},
        {"same", httpAnswer(200, "V1.9.0 (November 2026)\n- Notes.\n"), fetched, same, false},
        {"older", httpAnswer(200, "V1.8.9 (2025)\n"), fetched, same, false},
        // A list that was read gives a verdict; one that names no release is
        // shown, and said not to be understood.
        {"empty", httpAnswer(200, ""), fetched, same, false},
        {"broken", httpAnswer(200, "<html><body>Welcome</body></html>"), fetched, garbage, false},
        {"binary", httpAnswer(200, QByteArray("\x1f\x8b\x08\0\0\0\0\0", 8)), fetched, garbage,
         false},
        {"no parenthesis", httpAnswer(200, "V9.0.0\n"), fetched, garbage, false},
        {"cut short", httpAnswer(200, "V2.0.0 (20", 500), refused, none, false},
        {"missing", httpAnswer(404, "V9.0.0 (not a list)\n"), refused, none, false},
        {"server error", httpAnswer(500, "V9.0.0 (not a list)\n"), refused, none, false},
        {"too long", httpAnswer(200, "V9.0.0 (2026)\n" + QByteArray(2 << 20, 'x')), refused, none,
         false},
        {"silent server", QByteArray(), {"Connecting", "Disconnect"}, none, false},
        {"server down", std::nullopt, {"Connecting", "Disconnect"}, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LocalHttpServer> server;
        // Starts at a port where nothing listens and changes only when the case has an answer,
        // even an empty one, so server down alone meets a refused connection.
        QString address = test_support::addressOfNoServer();
        if (c.answer) {
            server = std::make_unique<LocalHttpServer>(*c.answer);
            address = server->address();
        }
        auto window = makeWindow(address);
        window->show();
        waitForChecks(*window);
        // The log ends with the verdict line, appended after the case's own steps.
        EXPECT_EQ(window->progressLines(), QStringList(c.log) << c.result);
        if (c.log != fetched) {
            EXPECT_EQ(window->releaseNotes(), ""); // nothing of a failed answer is shown
        }
        EXPECT_EQ(window->NewVerAvail(), c.offered);
        EXPECT_EQ(downloadOffered(*window), c.offered);
        // The server records the path of each complete request: exactly one, for the update list,
        // so the check neither retries nor asks for anything else.
        if (server) {
            EXPECT_EQ(server->paths(), QStringList{"/Download/Updates/updates.txt"});
        }
        window->hide();
    }
}

// A server given by name: the name is looked up before the fetch, and one
// that resolves nowhere is unreachable as a server that is down.
TEST_F(CheckUpdatesTest, AServerGivenByNameIsFoundOrReportedUnreachable) {
    // Replacing the numeric host with localhost keeps the port but makes the address go through
    // name lookup.
    LocalHttpServer server(httpAnswer(200, "V1.10.0 (2026)\n"));
    QString named = server.address();
    named.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const struct {
        QString address;
        QStringList log;
    } cases[] = {
        {named, {"Connecting", "Connected", "Success", "Disconnect", "New version found"}},
        {"http://sparvel-updates.invalid",
         {"Connecting", "Disconnect", "Inpossible to get version informations."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        auto window = makeWindow(c.address);
        window->show();
        waitForChecks(*window);
        EXPECT_EQ(window->progressLines(), c.log);
        window->hide();
    }
}

// The release notes are the list with its CR LF line ends turned into LF, and the cursor stays at
// 0 so the notes open at the top; Label4 shows the program version as it was configured.
TEST_F(CheckUpdatesTest, ShowsTheVersionAndTheListAsReleaseNotes) {
    LocalHttpServer server(httpAnswer(200, "V1.10.0 (December 2026)\r\n- Faster compile.\r\n"));
    auto window = makeWindow(server.address());
    window->show();
    waitForChecks(*window);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label4"))->text(), "V 1.9.0");
    EXPECT_EQ(window->releaseNotes(), "V1.10.0 (December 2026)\n- Faster compile.\n");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->textCursor().position(),
              0);
#ifdef SPARVEL_SCREENSHOT_DIR
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/check_updates_newer.png"));
#endif
    // Nothing cut in either language at the window's own size.
    const std::string language = currentLanguage();
    // Each language is switched to in turn and the window checked for clipped text, since a text
    // that fits in one can be cut in another; the language saved just above is restored at the end
    // so later tests start in it.
    for (const char* l : {"it_IT", "en_US", "de_DE"}) {
        ASSERT_TRUE(switchLanguage(l));
        const QStringList cut = test_support::clippedTextsOnceSettled(*window);
        EXPECT_TRUE(cut.isEmpty()) << l << ": " << cut.join(QStringLiteral(" | ")).toStdString();
#ifdef SPARVEL_SCREENSHOT_DIR
        window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/check_updates_") +
                            QLatin1String(l) + QStringLiteral(".png"));
#endif
    }
    switchLanguage(language);

    // Shown again: a fresh check, nothing kept from the last one.
    window->hide();
    // Showing the window again starts a new check at once: only Connecting is logged before events
    // run, and after waiting there are five lines, the four of a read answer and the verdict.
    window->show();
    EXPECT_EQ(window->progressLines(), QStringList{"Connecting"});
    EXPECT_EQ(window->releaseNotes(), "");
    EXPECT_FALSE(downloadOffered(*window));
    waitForChecks(*window);
    EXPECT_EQ(window->progressLines().size(), 5);
}

TEST_F(CheckUpdatesTest, TheStartUpCheckLeavesAHintAndAFailedCheckForgetsIt) {
    // The server is held in a unique_ptr so it can be destroyed halfway through, leaving its port
    // with nothing listening.
    auto newer = std::make_unique<LocalHttpServer>(httpAnswer(200, "V1.10.0 (2026)\n"));
    auto window = makeWindow(newer->address());
    window->startupCheck();
    // startupCheck turns the menu item off before its fetch finishes, and the window stays hidden
    // throughout.
    EXPECT_EQ(host.menuItem, std::vector<bool>{false});
    waitForChecks(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.menuItem, (std::vector<bool>{false, true}));
    EXPECT_TRUE(window->NewVerAvail());
    ASSERT_EQ(hints(), 1);
    EXPECT_EQ(dialogs.shown.back().text, "An update is available.\nClick on ? Check Updates");
    EXPECT_EQ(dialogs.shown.back().offset, QPoint(210, 50)) << "from the main window's corner";

    // The next check fails: no release is known any more, so no hint and no offer.
    newer.reset();
    // With the server gone this check fails; the hint count staying at 1 shows that the earlier
    // hint is not repeated.
    window->startupCheck();
    waitForChecks(*window);
    EXPECT_FALSE(window->NewVerAvail());
    EXPECT_FALSE(downloadOffered(*window));
    EXPECT_EQ(hints(), 1);
}

// Even with nothing to offer, the menu item is still disabled for the check and enabled again
// after it.
TEST_F(CheckUpdatesTest, AnUpToDateStartUpCheckShowsNoHint) {
    LocalHttpServer same(httpAnswer(200, "V1.9.0 (2026)\n"));
    auto window = makeWindow(same.address());
    window->startupCheck();
    waitForChecks(*window);
    EXPECT_EQ(hints(), 0);
    EXPECT_EQ(host.menuItem, (std::vector<bool>{false, true}));
}

TEST_F(CheckUpdatesTest, TheDownloadButtonOpensTheBrowserAndClosesOnlyWhenItStarted) {
    LocalHttpServer server(httpAnswer(200, "V1.10.0 (December 2026)\n"));
    // The download goes to the archive path on the same server the list came from.
    const QUrl setup(server.address() + "/download/sparvelsetup.zip");
    // Each show starts a fresh check, so press waits for it before the button is enabled; the
    // click then asks the scripted confirmation, answered from dialogs.answers.
    auto press = [&](CheckUpdatesWindow& window) {
        window.show();
        waitForChecks(window);
        ASSERT_TRUE(downloadOffered(window));
        window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    };
    auto window = makeWindow(server.address());

    // No: nothing is launched, the window closes, the program stays.
    dialogs.answers = {QMessageBox::No};
    press(*window);
    EXPECT_TRUE(browsed.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(dialogs.shown.back().caption, "Sparvel-CNC update");
    EXPECT_EQ(dialogs.shown.back().text,
              "This will close the program and launch the browser for downloading the update.\n"
              "Are you sure you want to close the program?");

    // Yes, but no browser starts: the program stays and says where to go.
    dialogs.answers = {QMessageBox::Yes};
    browserStarts = false;
    press(*window);
    // The browser is asked for the archive even though it reports failure; the window stays open
    // and its message names the address to use instead.
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0], setup);
    EXPECT_EQ(host.closed, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.shown.back().text.contains(setup.toString()));
    window->hide();

    // Yes with a browser: the window and the program close.
    dialogs.answers = {QMessageBox::Yes};
    browserStarts = true;
    press(*window);
    // browsed grows to 2 across both Yes presses; only this one, with a browser that started, asks
    // the host to close.
    EXPECT_EQ(browsed.size(), 2u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.closed, 1);
}

} // namespace
} // namespace sparvel
