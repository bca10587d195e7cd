// The program file from the operator's side: new, open, save, save as,
// reopen, the save prompt's three answers, a file changed on disk, a drop,
// and the start block.

#include "window_fixture.h"
#include "tests/support/pipe_rescue.h"

#include "ui/editor/find_replace_dialogs.h"
#include "ui/editor/gcode_editor.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/kit/file_chooser.h"
#include "ui_base/scene/scene_surface.h"
#include "wizards/drilling/drilling_dialog.h"
#include "tests/support/qt/wait.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sparvel::test {
namespace {

using test_support::PipeRescue;

class FileFlows : public WindowFixture {
protected:
    void SetUp() override {
        makeWindow();
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    std::string file(const std::string& name, const std::string& text) {
        const auto path = folder.path() / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::string read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    GCodeEditor& editor() { return *window->editor(); }
    // A compile under way as the window shows it: its commands checked since
    // it began, Stop offered.
    bool compileShown() { return window->compiling() && window->action("StopP")->isEnabled(); }
    // A file dragged from a file manager: entered at `at` of `target`, moved
    // on a pixel at a time `moves` times, dropped. False when the entry or a
    // move was refused.
    bool dragAndDrop(QObject* target, QPoint at, const std::string& path, int moves = 1) {
        // As a file manager writes it: the path's bytes, percent-escaped.
        QMimeData data;
        data.setUrls({QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(path).toPercentEncoding("/"))});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        bool accepted = enter.isAccepted();
        for (int step = 0; step < moves; ++step) {
            QDragMoveEvent move(at + QPoint(step, step), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(target, &move);
            accepted = accepted && move.isAccepted();
        }
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        return accepted;
    }
    void type(const QString& text) {
        editor().setCursorPosition(0, 0);
        editor().insert(text);
    }
};

TEST_F(FileFlows, OpenCompilesAndSaveWritesTheWholeProgram) {
    const std::string path = file("a.nc", "G0 X1\nG1 X2 F100\nM30\n");
    dialogs.fileNames = {QString::fromStdString(path)};
    window->action("OpenNC")->trigger();
    EXPECT_TRUE(window->session().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith("a.nc")) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith("Sparvel-CNC (Default) "));
    type("(edited)\n");
    EXPECT_FALSE(window->session().CompiledOK);
    window->action("Save")->trigger();
    EXPECT_EQ(read(path), "(edited)\nG0 X1\nG1 X2 F100\nM30\n") << "the file's line ends kept";
    EXPECT_FALSE(editor().isModified());
    EXPECT_EQ(window->runtime().recentFiles().Items().front(), path);
    // Reopened from the recent files, it compiles as saved.
    window->action("NewFile")->trigger();
    window->openRecent(0);
    EXPECT_TRUE(editor().text().startsWith("(edited)"));
    EXPECT_TRUE(window->session().CompiledOK);
}

TEST_F(FileFlows, UndoTakesBackThePositionLineAndThenTheEditsBeforeIt) {
    window->openProgramFile(file("f5.nc", "G0 X1\nM30"));
    editor().setFocus();
    editor().setCursorPosition(0, 0);
    QTest::keyClicks(&editor(), QStringLiteral("(a)"));
    QTest::keyClick(window.get(), Qt::Key_F5); // the position written into the program
    ASSERT_EQ(editor().text(), "(a)G0 X1\nM30\nG1X0.0000Y0.0000Z0.0000A0.0000");
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().text(), "(a)G0 X1\nM30") << "the whole line goes in one undo";
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().text(), "G0 X1\nM30") << "the edits before it are still undoable";
}

TEST_F(FileFlows, WizardCodeAfterTheProgramsEndComesWithAWarning) {
    auto* wizard = window->findChild<drilling::DrillingDialog*>();
    ASSERT_NE(wizard, nullptr);
    window->openProgramFile(file("end.nc", "G0 X1\nM30"));
    const size_t before = dialogs.shown.size();
    emit wizard->programGenerated(QStringLiteral("G81 X5 Z-2 R1\nG80\n"));
    EXPECT_EQ(editor().text(), "G0 X1\nM30\nG81 X5 Z-2 R1\nG80\n");
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.back().text,
              "The program ends in line 2 (M2 or M30): the lines added after it will not be run.");
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().text(), "G0 X1\nM30") << "the wizard's code goes in one undo";

    // A program without its end takes the code silently.
    window->openProgramFile(file("open.nc", "G0 X1\n(M30 later)\n"));
    const size_t quiet = dialogs.shown.size();
    emit wizard->programGenerated(QStringLiteral("G80\n"));
    EXPECT_EQ(editor().text(), "G0 X1\n(M30 later)\nG80\n");
    EXPECT_EQ(dialogs.shown.size(), quiet);
}

TEST_F(FileFlows, TheSavePromptsThreeAnswers) {
    const std::string first = file("first.nc", "G0 X1\n");
    const std::string second = file("second.nc", "G0 X2\n");
    dialogs.fileNames = {QString::fromStdString(first)};
    window->action("OpenNC")->trigger();

    // Cancel: nothing opens, the edit stays.
    type("G0 Y5\n");
    dialogs.answers = {QMessageBox::Cancel};
    dialogs.fileNames = {QString::fromStdString(second)};
    window->action("OpenNC")->trigger();
    EXPECT_EQ(dialogs.shown.back().text, "Save changes to first.nc?");
    EXPECT_EQ(dialogs.shown.back().caption, "The file has changed");
    EXPECT_TRUE(editor().isModified());
    EXPECT_TRUE(editor().text().startsWith("G0 Y5"));

    // No: the edit is dropped, the other file opens, the first is untouched.
    dialogs.answers = {QMessageBox::No};
    window->action("OpenNC")->trigger();
    EXPECT_TRUE(editor().text().startsWith("G0 X2"));
    EXPECT_EQ(read(first), "G0 X1\n");

    // Yes: saved, then the new program.
    type("G0 Z3\n");
    dialogs.answers = {QMessageBox::Yes};
    window->action("NewFile")->trigger();
    EXPECT_EQ(read(second), "G0 Z3\nG0 X2\n");
    EXPECT_EQ(editor().text(), "");
    EXPECT_TRUE(window->session().programEmpty);
}

TEST_F(FileFlows, SavingANewProgramAsksForANameAndCancelWritesNothing) {
    type("G0 X1");
    dialogs.fileNames = {QString()};
    window->action("Save")->trigger();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, ScriptedDialogService::Shown::Kind::SaveFile);
    EXPECT_TRUE(editor().isModified());

    const std::string path = (folder.path() / "named").string();
    dialogs.fileNames = {QString::fromStdString(path)};
    window->action("Save")->trigger();
    EXPECT_EQ(read(path + ".dnc"), "G0 X1\r\n") << "the default extension is added";
    EXPECT_TRUE(window->windowTitle().endsWith("named.dnc"));

    // Closing with a modified new program, Yes, then Cancel in the save
    // dialog: the window stays open.
    window->action("NewFile")->trigger();
    type("G0 X9");
    dialogs.answers = {QMessageBox::Yes};
    dialogs.fileNames = {QString()};
    EXPECT_FALSE(window->close());
}

TEST_F(FileFlows, AFileThatCannotBeReadLeavesTheOpenProgram) {
    const std::string path = file("good.nc", "G0 X1\n");
    dialogs.fileNames = {QString::fromStdString(path)};
    window->action("OpenNC")->trigger();
    EXPECT_FALSE(window->openProgramFile((folder.path() / "missing.nc").string()));
    EXPECT_TRUE(editor().text().startsWith("G0 X1"));
    EXPECT_TRUE(window->windowTitle().endsWith("good.nc"));
    EXPECT_TRUE(dialogs.shown.back().text.contains("missing.nc"));
}

TEST_F(FileFlows, ANulByteRefusesTheFileAndLeavesItWhole) {
    const std::string good = file("good.nc", "G0 X1\n");
    dialogs.fileNames = {QString::fromStdString(good)};
    window->action("OpenNC")->trigger();
    const std::string bytes("G0 X1\r\n(note\0)\r\nG0 X2\r\nM30\r\n", 28);
    const std::string nul = file("nul.nc", bytes);

    dialogs.fileNames = {QString::fromStdString(nul)};
    window->action("OpenNC")->trigger();

    EXPECT_EQ(dialogs.shown.back().text.toStdString(),
              "The file " + nul + " holds a NUL byte in line 2 and cannot be opened.");
    EXPECT_TRUE(window->windowTitle().endsWith("good.nc"));
    // The open program keeps its toolpath: nothing of it goes before the new
    // file is accepted.
    EXPECT_GT(window->runtime().session().model().BlockCount(), 0);
    // A save now writes the program that is open, never a cut-short one over nul.nc.
    type("(edited)\n");
    window->action("Save")->trigger();
    EXPECT_EQ(read(nul), bytes);
    EXPECT_EQ(read(good), "(edited)\nG0 X1\n");
}

TEST_F(FileFlows, ACodePageProgramIsSavedInItsOwnBytes) {
    const std::string path = file("ansi.nc", "(citt\xE0 90\xB0)\r\nG0 X1\r\nM30\r\n");
    dialogs.fileNames = {QString::fromStdString(path)};
    window->action("OpenNC")->trigger();
    EXPECT_TRUE(editor().text().startsWith(QString::fromUtf8("(citt\u00E0 90\u00B0)")));
    type(QString::fromUtf8("(\u00E8)\n"));
    window->action("Save")->trigger();
    EXPECT_EQ(read(path), "(\xE8)\r\n(citt\xE0 90\xB0)\r\nG0 X1\r\nM30\r\n");
}

// A program kept elsewhere and opened through a link: Save writes the file
// the link names, and the link stays as the operator made it.
TEST_F(FileFlows, AProgramOpenedThroughALinkIsSavedIntoTheFileItNames) {
    std::filesystem::create_directory(folder.path() / "jobs");
    const std::string target = file("jobs/part.nc", "G0 X1\nM30\n");
    const auto link = folder.path() / "part-link.nc";
    std::filesystem::create_symlink("jobs/part.nc", link);
    dialogs.fileNames = {QString::fromStdString(link.string())};
    window->action("OpenNC")->trigger();
    editor().setFocus();
    editor().setCursorPosition(0, 0);
    QTest::keyClicks(&editor(), QStringLiteral("(via link)"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    window->action("Save")->trigger();
    EXPECT_FALSE(editor().isModified());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read(target), "(via link)\nG0 X1\nM30\n");
}

// A save killed half way left its hidden temporary beside the program: it
// goes when a program is next opened from that folder. Nothing else there
// does, a write of a live process's included.
TEST_F(FileFlows, OpeningAProgramClearsTheTemporariesOfKilledSavesBesideIt) {
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const auto jobs = folder.path() / "jobs";
    std::filesystem::create_directory(jobs);
    const auto stale = jobs / (".part.nc.tmp" + std::to_string(dead) + "-0");
    std::ofstream(stale) << "G0 X1\nG0 X";
    const std::vector<std::filesystem::path> kept = {
        jobs / ".part.nc.tmp1-0", // its writer (init) still runs
        jobs / ".notes", jobs / ("part.nc.tmp" + std::to_string(dead) + "-0")};
    for (const auto& p : kept)
        std::ofstream(p) << "keep";
    dialogs.fileNames = {QString::fromStdString(file("jobs/part.nc", "G0 X1\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(editor().text().startsWith("G0 X1"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const auto& p : kept)
        EXPECT_TRUE(std::filesystem::exists(p)) << p;
}

TEST_F(FileFlows, AnEndlessCompileLeavesTheWindowAliveAndStopsOnEscapeOrStop) {
    // Two thousand million calls: only a cancel ends the compile.
    const std::string path = file("endless.nc", "G0 X1\nM98 P100 L2000000000\nM30\nO100\nG4 P0\nM99\n");
    const std::string good = file("good.nc", "G0 X1\nM30\n");
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Stop");
        bool heard = false;
        // Runs only if the window handles its events while it compiles, once
        // it offers Stop.
        test_support::ActWhenReady duringCompile([&] { return compileShown(); }, [&] {
            heard = true;
            EXPECT_FALSE(window->action("OpenNC")->isEnabled()) << "the program stays as it is meanwhile";
            window->repaint();
            if (escape)
                QTest::keyClick(&editor(), Qt::Key_Escape);
            else
                window->action("StopP")->trigger();
        });
        // From the first event it serves, the compile offers Stop and holds
        // the program, not only after the next refresh of the commands.
        bool firstSeen = false;
        test_support::ActWhenReady firstEvent([&] { return window->compiling(); }, [&] {
            firstSeen = true;
            EXPECT_TRUE(window->action("StopP")->isEnabled());
            EXPECT_FALSE(window->action("OpenNC")->isEnabled());
        });
        dialogs.fileNames = {QString::fromStdString(path)};
        window->action("OpenNC")->trigger(); // back once the compile has ended
        EXPECT_TRUE(firstSeen);
        EXPECT_TRUE(heard);
        EXPECT_FALSE(window->compiling());
        EXPECT_FALSE(window->session().CompiledOK);
        EXPECT_EQ(window->statusPanelText(2, 2), "Compile stopped by the operator");
        // The window goes on: the next program compiles.
        dialogs.fileNames = {QString::fromStdString(good)};
        window->action("OpenNC")->trigger();
        EXPECT_TRUE(window->session().CompiledOK);
    }
}

// A compile the memory budget stopped keeps nothing of its toolpath: neither
// the model nor the view holds the memory it took.
TEST_F(FileFlows, ACompileTheMemoryBudgetStoppedKeepsNoToolpath) {
    TGCodeLines& model = window->runtime().session().model();
    model.budget().setMemoryBytes(size_t(8) << 20);
    const std::string path = file("endless.nc", "G21 G91 G1 F1000\nM98 P100 L2000000000\nM30\n"
                                                "O100\nG1 X0.01\nG1 Y0.01\nM99\n");
    ASSERT_TRUE(window->openProgramFile(path));
    EXPECT_FALSE(window->session().CompiledOK);
    EXPECT_EQ(model.BlockCount(), 0);
    EXPECT_LT(model.memoryBytes(), size_t(1) << 20);
    EXPECT_EQ(window->view()->renderStats().pathSegments, 0);
    model.budget().setMemoryBytes(kPreviewMemoryBudget);
}

TEST_F(FileFlows, NothingChangesTheProgramWhileItCompilesAndTheNextCompileReadsTheEdits) {
    // The compile reads the editor's own bytes; it is endless (only Stop
    // ends it) once the call is typed in.
    const QString tail = QStringLiteral("G0 X1\nM30\nO100\nG4 P0\nM99\n");
    window->openProgramFile(file("calls.nc", tail.toStdString()));
    editor().setCursorPosition(1, 0);
    editor().insert(QStringLiteral("M98 P100 L2000000000\n")); // something to undo
    const QString compiled = editor().text();
    // A replace window left open from before.
    editor().setFocus();
    window->updateActions();
    window->action("MyReplace")->trigger();
    auto* replace = window->findChild<ReplaceDialog*>();
    ASSERT_NE(replace, nullptr);
    ASSERT_TRUE(replace->isVisible());
    replace->findText()->setText(QStringLiteral("X1"));
    replace->replaceText()->setText(QStringLiteral("X9"));
    QApplication::clipboard()->setText(QStringLiteral("G0 Y5\n"));
    const std::string other = file("other.nc", "G0 X2\nM30\n");

    bool heard = false;
    uint64_t version = 0;
    test_support::ActWhenReady duringCompile([&] { return compileShown(); }, [&] {
        heard = true;
        version = editor().textVersion();
        editor().setFocus();
        QTest::keyClicks(&editor(), QStringLiteral("G1"));
        QTest::keyClick(&editor(), Qt::Key_Return);
        QTest::keyClick(&editor(), Qt::Key_Delete);
        QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&editor(), Qt::Key_F5); // the position written into the program
        QTest::mouseClick(replace->replaceAll(), Qt::LeftButton); // back, not looping
        editor().append(QStringLiteral("G0 Z3\n"));              // as a wizard hands its code
        window->newProgram();
        EXPECT_FALSE(window->openProgramFile(other));
        EXPECT_FALSE(editor().loadText(QStringLiteral("M30\n")));
        EXPECT_EQ(editor().text(), compiled);
        EXPECT_EQ(editor().textVersion(), version);
        window->action("StopP")->trigger();
    });
    QTest::keyClick(window.get(), Qt::Key_F9); // back once the compile has ended
    ASSERT_TRUE(heard);
    EXPECT_EQ(window->statusPanelText(2, 2), "Compile stopped by the operator");
    EXPECT_EQ(editor().text(), compiled);
    EXPECT_FALSE(editor().isReadOnly());

    // Edits go through again, and the next compile reads them: the call
    // taken out, then a last line without its end that holds an error.
    replace->close(); // the replace window went active on its button
    QApplication::setActiveWindow(window.get());
    editor().setFocus();
    editor().setSelection(1, 0, 2, 0);
    QTest::keyClick(&editor(), Qt::Key_Delete);
    ASSERT_EQ(editor().text(), tail);
    QTest::keyClick(window.get(), Qt::Key_F9);
    EXPECT_TRUE(window->session().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    editor().selectAll(true);
    QTest::keyClicks(&editor(), QStringLiteral("G0 X1"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("G7 X3"));
    QTest::keyClick(window.get(), Qt::Key_F9);
    EXPECT_FALSE(window->session().CompiledOK);
    EXPECT_EQ(editor().markedLine(), 1);
}

TEST_F(FileFlows, ReopenDropsAFileThatIsGone) {
    const std::string kept = file("kept.nc", "G0 X1\n");
    const std::string gone = file("gone.nc", "G0 X2\n");
    window->openProgramFile(kept);
    window->openProgramFile(gone);
    std::filesystem::remove(gone);
    window->openRecent(0);
    EXPECT_EQ(dialogs.shown.back().text, "Impossible to find gone.nc");
    ASSERT_EQ(window->runtime().recentFiles().Count(), 1);
    window->openRecent(0);
    EXPECT_TRUE(window->windowTitle().endsWith("kept.nc"));
}

TEST_F(FileFlows, AChangedFileIsOfferedForReloadOnlyWhenIdle) {
    const std::string path = file("c.nc", "G0 X1\n");
    window->openProgramFile(path);
    file("c.nc", "G0 X7\n");
    window->session().Running = true;
    const size_t before = dialogs.shown.size();
    window->programFileChanged();
    EXPECT_EQ(dialogs.shown.size(), before) << "never during a run";
    window->session().Running = false;
    window->session().Jogging = true;
    window->programFileChanged();
    EXPECT_EQ(dialogs.shown.size(), before) << "never during a jog";
    window->session().Jogging = false;
    dialogs.answers = {QMessageBox::Yes};
    window->programFileChanged();
    EXPECT_EQ(dialogs.shown.back().text,
              "File changed by another program. Do you want to reload?");
    EXPECT_EQ(dialogs.shown.back().caption, "c.nc");
    EXPECT_TRUE(editor().text().startsWith("G0 X7"));
    // The reloaded program keeps its file: the caption names it, Save writes it.
    EXPECT_TRUE(window->windowTitle().endsWith("c.nc")) << window->windowTitle().toStdString();
    type("(kept)\n");
    window->action("Save")->trigger();
    EXPECT_EQ(read(path), "(kept)\nG0 X7\n");
}

// The resident memory of this process, in bytes.
size_t residentBytes() {
    std::ifstream status("/proc/self/statm");
    size_t pages = 0, resident = 0;
    status >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A file of 2 GiB of NUL bytes dropped on the window: refused at its first
// byte, without holding its size in memory, and the program shown before
// stays loaded with its toolpath.
TEST_F(FileFlows, AHugeFileOfNulBytesDroppedOnTheWindowIsRefusedAndTheOpenProgramStays) {
    const std::string good = file("good.nc", "G0 X1\nG1 X5 F100\nM30\n");
    ASSERT_TRUE(window->openProgramFile(good));
    const int blocks = window->runtime().session().model().BlockCount();
    ASSERT_GT(blocks, 0);
    const std::string huge = file("huge.nc", "");
    // Sparse: no disk is spent on it.
    std::filesystem::resize_file(huge, uint64_t{2} << 30);
    const size_t before = residentBytes();

    window->dropFiles({huge});

    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text.toStdString(),
              "The file " + huge + " holds a NUL byte in line 1 and cannot be opened.");
    EXPECT_LT(residentBytes(), before + (size_t{256} << 20)) << "the refused file's memory was kept";
    EXPECT_TRUE(editor().text().startsWith("G0 X1"));
    EXPECT_TRUE(window->windowTitle().endsWith("good.nc"));
    EXPECT_EQ(window->runtime().session().model().BlockCount(), blocks);
    EXPECT_TRUE(window->session().CompiledOK);
}

// A pipe named like a program would hold the window until a writer came, and
// a link to a device could feed it without end: whichever way it is opened,
// such a file is refused with a message and the open program stays.
TEST_F(FileFlows, APipeOrADeviceNamedLikeAProgramIsRefusedWhicheverWayItIsOpened) {
    const std::string good = file("good.nc", "G0 X1\n");
    const std::string pipe = (folder.path() / "pipe.nc").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = (folder.path() / "device.nc").string();
    std::filesystem::create_symlink("/dev/null", device);
    PipeRescue rescue(pipe);
    ASSERT_TRUE(window->openProgramFile(good));
    const auto expectRefused = [&](const std::string& path, size_t shownBefore) {
        ASSERT_GT(dialogs.shown.size(), shownBefore);
        EXPECT_EQ(dialogs.shown.back().text.toStdString(),
                  "The file " + path + " is not a regular file and cannot be opened.");
        EXPECT_TRUE(editor().text().startsWith("G0 X1"));
        EXPECT_TRUE(window->windowTitle().endsWith("good.nc"));
    };
    struct Way {
        const char* name;
        std::function<void(const std::string&)> open;
    };
    const std::vector<Way> ways{
        {"Open NC",
         [&](const std::string& path) {
             dialogs.fileNames = {QString::fromStdString(path)};
             window->action("OpenNC")->trigger();
         }},
        {"drop", [&](const std::string& path) { window->dropFiles({path}); }},
        {"recent file",
         [&](const std::string& path) {
             window->runtime().recentFiles().Add(path);
             window->openRecent(0);
         }},
    };
    for (const std::string& path : {pipe, device}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(path + " by " + way.name);
            const size_t before = dialogs.shown.size();
            way.open(path);
            expectRefused(path, before);
        }
    }
    // The open program's own name given to a pipe: the reload offer refuses it too.
    const std::string changing = file("changing.nc", "G0 X1\n");
    ASSERT_TRUE(window->openProgramFile(changing));
    std::filesystem::remove(changing);
    ASSERT_EQ(::mkfifo(changing.c_str(), 0600), 0);
    PipeRescue reloadRescue(changing);
    dialogs.answers = {QMessageBox::Yes};
    const size_t before = dialogs.shown.size();
    window->programFileChanged();
    ASSERT_GT(dialogs.shown.size(), before + 1) << "the reload offer, then the refusal";
    EXPECT_EQ(dialogs.shown.back().text.toStdString(),
              "The file " + changing + " is not a regular file and cannot be opened.");
    EXPECT_TRUE(editor().text().startsWith("G0 X1"));
    EXPECT_FALSE(rescue.rescued()) << "the window waited on the pipe";
    EXPECT_FALSE(reloadRescue.rescued()) << "the window waited on the pipe";
}

// A program copied from a Windows PC is often named in its code page, bytes
// that are not UTF-8: the Open dialog lists it beside the UTF-8 names, with
// the program filter still applied, and it opens, shows in the title and comes
// back from the recent files and from a drop by its own bytes. A pipe it lists
// is still refused.
TEST_F(FileFlows, AProgramNamedInTheWindowsCodePageIsListedChosenAndOpened) {
    const std::filesystem::path programs = folder.path() / "programs";
    std::filesystem::create_directory(programs);
    const std::string windowsName = "pi\350ce.nc"; // "pièce" in Windows-1252
    const std::string path = file("programs/" + windowsName, "G0 X3\nM30\n");
    file("programs/caf\xc3\xa9.nc", "G0 X4\n");
    file("programs/notes.txt", "text\n");
    const std::string pipe = (programs / "pipe.nc").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    PipeRescue rescue(pipe);
    window->runtime().registry().globals.OpenDialogMainID = programs.string();

    // The operator in the real chooser: picks the row that reads `pick`.
    QStringList listed;
    QString pick = QStringLiteral("pièce.nc");
    dialogs.chooseFile = [&](QWidget* owner, const QString& caption,
                             const std::filesystem::path& start, const QString& filter) {
        FileChooser chooser(dialogs, owner, caption, start, filter);
        chooser.show();
        auto* list = chooser.findChild<QListWidget*>(QStringLiteral("FileList"));
        listed.clear();
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        const auto found = list->findItems(pick, Qt::MatchExactly);
        if (found.size() != 1)
            return std::filesystem::path();
        list->setCurrentItem(found.front());
        QTest::mouseClick(chooser.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open),
                          Qt::LeftButton);
        return chooser.chosen();
    };
    window->action("OpenNC")->trigger();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("café.nc"), QStringLiteral("pièce.nc"),
                                   QStringLiteral("pipe.nc")}));
    EXPECT_TRUE(editor().text().startsWith("G0 X3")) << editor().text().toStdString();
    EXPECT_TRUE(window->session().CompiledOK);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(") pièce.nc")))
        << window->windowTitle().toStdString();
    EXPECT_EQ(window->runtime().recentFiles().Items().front(), path);
    EXPECT_EQ(window->runtime().registry().globals.OpenDialogMainID, programs.string());

    QMenu* reopen = nullptr;
    for (QAction* item : window->menu("FileMenu")->actions())
        if (item->menu() != nullptr && item->text().contains("Reopen"))
            reopen = item->menu();
    ASSERT_NE(reopen, nullptr);
    ASSERT_FALSE(reopen->actions().isEmpty());
    EXPECT_TRUE(reopen->actions().front()->text().endsWith(QStringLiteral("/pièce.nc")))
        << reopen->actions().front()->text().toStdString();
    window->action("NewFile")->trigger();
    reopen->actions().front()->trigger();
    EXPECT_TRUE(editor().text().startsWith("G0 X3")) << "reopened from the recent files";
    // Save as offers the name as it shows, not one of replacement characters.
    dialogs.fileNames = {QString()};
    window->action("SaveAs")->trigger();
    EXPECT_TRUE(dialogs.shown.back().folder.endsWith(QStringLiteral("/pièce.nc")))
        << dialogs.shown.back().folder.toStdString();

    // Dropped from a file manager on the editor, it opens as well.
    window->action("NewFile")->trigger();
    window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    ASSERT_TRUE(test_support::postedEventsHandled());
    QWidget* viewport = editor().viewport();
    const QPoint at = viewport->mapTo(window.get(), viewport->rect().center());
    EXPECT_TRUE(dragAndDrop(window->windowHandle(), at, path));
    EXPECT_TRUE(editor().text().startsWith("G0 X3")) << "dropped";
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(") pièce.nc")));

    pick = QStringLiteral("pipe.nc");
    window->action("OpenNC")->trigger();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text.toStdString(),
              "The file " + pipe + " is not a regular file and cannot be opened.");
    EXPECT_TRUE(editor().text().startsWith("G0 X3"));

    // The settings stay UTF-8 text and keep the name byte for byte.
    ASSERT_TRUE(window->close());
    std::ifstream in(folder.path() / "Sparvel.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("1=file://" + programs.string() + "/pi%E8ce.nc"), std::string::npos)
        << ini;
    EXPECT_EQ(ini.find(windowsName), std::string::npos);
}

TEST_F(FileFlows, OpenAndSaveAsStartInTheProgramFolderTheFirstTime) {
    using Kind = ScriptedDialogService::Shown::Kind;
    const QString programFolder = QString::fromStdString(folder.str());
    window->action("OpenNC")->trigger(); // cancelled
    ASSERT_EQ(dialogs.shown.back().kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.shown.back().folder, programFolder);
    window->action("SaveAs")->trigger(); // cancelled
    ASSERT_EQ(dialogs.shown.back().kind, Kind::SaveFile);
    EXPECT_TRUE(dialogs.shown.back().folder.startsWith(programFolder))
        << dialogs.shown.back().folder.toStdString();
}

// Drops arrive where the operator lets go: the 3D view, which draws in a
// native window of its own, is the largest place to aim at.
TEST_F(FileFlows, OnlyOneDroppedFileOpensWhereverItIsDropped) {
    scene::SceneSurface* view = nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (auto* s = dynamic_cast<scene::SceneSurface*>(w))
            view = s;
    ASSERT_NE(view, nullptr);
    const auto drop = [&](QObject* target, const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const auto& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        data.setUrls(urls);
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    };
    const std::string a = file("a.nc", "G0 X1\n");
    const std::string b = file("b.nc", "G0 X2\n");
    drop(view, {a, b});
    EXPECT_TRUE(window->session().programEmpty);
    drop(view, {folder.path().string()});
    EXPECT_TRUE(window->session().programEmpty);
    drop(view, {b});
    EXPECT_TRUE(editor().text().startsWith("G0 X2"));
    drop(window.get(), {a});
    EXPECT_TRUE(editor().text().startsWith("G0 X1"));
}

// A file dragged from a file manager over the 3D view and dropped there, as
// the window system hands it over: to the top-level window at the pointer,
// which passes it to what lies under the pointer.
TEST_F(FileFlows, AFileDraggedAcrossTheViewAndDroppedThereOpens) {
    QWidget* view = window->view();
    ASSERT_NE(view, nullptr);
    window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    ASSERT_TRUE(test_support::postedEventsHandled());
    QWindow* top = window->windowHandle();
    ASSERT_NE(top, nullptr);
    const QPoint centre = view->mapTo(window.get(), view->rect().center());
    const std::string path = file("dragged.nc", "G0 X3\n");
    EXPECT_TRUE(dragAndDrop(top, centre, path, 3));
    EXPECT_TRUE(editor().text().startsWith("G0 X3"));

    // Dragged across and out again: nothing opens, nothing is left hanging.
    window->action("NewFile")->trigger();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent again(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &again);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(top, &leave);
    EXPECT_TRUE(window->session().programEmpty);

    // Where the window system hands the drag to the view's own native window.
    scene::SceneSurface* surface = nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (auto* s = dynamic_cast<scene::SceneSurface*>(w))
            surface = s;
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(dragAndDrop(surface, view->rect().center(), path));
    EXPECT_TRUE(editor().text().startsWith("G0 X3"));
}

// A file dropped on the program editor opens as it does elsewhere on the
// window; it is not text to insert.
TEST_F(FileFlows, AFileDroppedOnTheEditorOpens) {
    window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    ASSERT_TRUE(test_support::postedEventsHandled());
    QWidget* viewport = editor().viewport();
    const QPoint at = viewport->mapTo(window.get(), viewport->rect().center());
    EXPECT_TRUE(dragAndDrop(window->windowHandle(), at, file("onto_editor.nc", "G0 X4\n")));
    EXPECT_EQ(editor().text(), "G0 X4\n");
    EXPECT_TRUE(window->windowTitle().endsWith("onto_editor.nc"));
}

TEST_F(FileFlows, TheStartBlockIsMarkedAndShownInRedFromRowTwo) {
    window->openProgramFile(file("s.nc", "G0 X1\nG0 X2\nG0 X3\nM30\n"));
    auto* panel = window->findChild<QLabel*>("SB1_6");
    EXPECT_EQ(panel->text(), "Start Block: 1");
    EXPECT_TRUE(panel->styleSheet().isEmpty());
    editor().setCursorPosition(2, 0);
    window->action("StartHere")->trigger();
    EXPECT_EQ(window->session().StartBlockRow, 3);
    EXPECT_EQ(panel->text(), "Start Block: 3");
    EXPECT_TRUE(panel->styleSheet().contains("red"));
    EXPECT_EQ(editor().startBlockLine(), 2);
}

TEST_F(FileFlows, TheErrorLineIsMarkedAndTheRunningRowFollows) {
    window->openProgramFile(file("e.nc", "G0 X1\nG1 X2 F100\nG7 X3\nG0 X4\nM30\n"));
    EXPECT_FALSE(window->session().CompiledOK);
    EXPECT_EQ(editor().markedLine(), 2);
    EXPECT_TRUE(editor().markShowsError());
    EXPECT_TRUE(editor().ShowCurrentRow(0));
    EXPECT_EQ(editor().markedLine(), 0) << "row 0 marks the first line";
    EXPECT_FALSE(editor().ShowCurrentRow(50));
    EXPECT_EQ(editor().markedLine(), 0);

    // The picture an operator sees: the error marked, the lines above the
    // start block in silver.
    window->openProgramFile(file("f.nc", "(part)\nG21 G90\nG0 X1 Y1\nG1 X20 F300\nG1 Y20\nG0 Z5\nM30\n"));
    editor().setCursorPosition(2, 0);
    window->action("StartHere")->trigger();
    ASSERT_EQ(window->session().StartBlockRow, 3);
    editor().setCursorPosition(4, 0);
    editor().insert("G7 X3\n");
    window->compileEditorProgram();
    EXPECT_EQ(editor().markedLine(), 4);
    window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    ASSERT_TRUE(test_support::postedEventsHandled());
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/editor_start_block_error.png"));
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

TEST_F(FileFlows, TheSimulationGuardsTheEditorAndStepsThroughTheProgram) {
    window->openProgramFile(file("sim.nc", "G21 G90\nG0 X10\nG1 X20 F500\nG1 Y10\nM30\n"));
    ASSERT_TRUE(window->session().CompiledOK);
    window->updateActions();
    ASSERT_TRUE(window->action("Simulate")->isEnabled());
    ASSERT_TRUE(test_support::postedEventsHandled());
    auto* leftPanel = window->findChild<QWidget*>("Panel2");
    ASSERT_NE(leftPanel, nullptr);
    const int panelWidth = leftPanel->width();
    window->action("Simulate")->trigger();
    EXPECT_TRUE(window->session().SimON);
    ASSERT_TRUE(test_support::postedEventsHandled());
    // The replay's controls fit the panel: it need not widen over the 3D view.
    EXPECT_LE(leftPanel->minimumSizeHint().width(), panelWidth);
    EXPECT_LE(leftPanel->width(), panelWidth);
    EXPECT_TRUE(editor().isReadOnly());
    EXPECT_TRUE(window->findChild<QWidget*>("SimPanel")->isVisible());
    window->updateActions();
    EXPECT_FALSE(window->action("RunP")->isEnabled()) << "no run during a simulation";
    window->action("SimFW")->trigger();
    window->action("SimFW")->trigger();
    int line = 0;
    int index = 0;
    editor().getCursorPosition(&line, &index);
    EXPECT_GE(line, 1) << "the editor follows the replay";
    // Typing is refused with the message while the simulation runs.
    QTest::keyClick(&editor(), Qt::Key_A);
    EXPECT_EQ(dialogs.shown.back().text, "Stop Simulation to edit.");
    window->action("Simulate")->trigger();
    EXPECT_FALSE(window->session().SimON);
    EXPECT_FALSE(editor().isReadOnly());
    EXPECT_FALSE(window->findChild<QWidget*>("SimPanel")->isVisible());
}

} // namespace
} // namespace sparvel::test
