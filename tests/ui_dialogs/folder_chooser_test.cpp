// The job folder's chooser as the operator meets it: a short title, the long
// prompt inside the window in full, and the folder chosen there as the answer.

#include "ui/dialogs/cam_job_browse.h"
#include "ui_base/kit/dialog_service.h"

#include "platform/program_path.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "qt_application.h"
#include "tests/support/temp_folder.h"
#include "tests/support/qt/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

using namespace sparvel;

namespace {

TEST(FolderChooser, TheJobFolderPromptStandsWholeInsideTheChooserInItalianAndEnglish) {
    test_support::qtApplication();
    setTranslationFolder(executableFolder());
    test_support::TempFolder base{"folder-chooser"};
    // A Vant3DJobs folder in a fresh temporary folder, which is the answer given to the chooser in
    // each language.
    const QString jobs = QString::fromStdString((base.path() / "Vant3DJobs").string());
    ASSERT_TRUE(QDir().mkpath(jobs));
    // Makes the screenshot folder if it is missing; mkpath also succeeds when the folder already
    // exists.
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    QtDialogService dialogs(nullptr);
    for (const char* language : {"it_IT", "en_US"}) {
        ASSERT_TRUE(switchLanguage(language));
        QString title, prompt;
        bool promptWhole = false;
        // The chooser is modal: it is looked at and answered from the event loop.
        const auto chooserUp = [] {
            return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        };
        // Set up before Vant3DJobsBrowseDialog is called, because that call returns only after the
        // chooser is answered; the second lambda runs once the first finds a modal QFileDialog.
        test_support::ActWhenReady answer([&] { return chooserUp() != nullptr; }, [&] {
            QFileDialog* chooser = chooserUp();
            title = chooser->windowTitle();
            if (auto* text = chooser->findChild<QLabel*>(QStringLiteral("FolderPrompt"))) {
                prompt = text->text();
                // The prompt counts as whole only if it is visible, wraps, and is at least as tall
                // as its text needs at its current width, so no wrapped line is cut off.
                promptWhole = text->isVisible() && text->wordWrap() &&
                              text->height() >= text->heightForWidth(text->width());
            }
            chooser->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/job_folder_chooser_") +
                                 QLatin1String(language) + QStringLiteral(".png"));
            // The directory set here is what the chooser gives back on accept; it is compared
            // through QDir rather than as a string.
            chooser->setDirectory(jobs);
            static_cast<QDialog*>(chooser)->accept(); // its Choose button
        });
        const QString chosen = Vant3DJobsBrowseDialog(dialogs, jobs);
        // The expected texts are the Italian source strings passed through qtr, so in each
        // language they are whatever the translation gives.
        EXPECT_EQ(title, qtr("Avvio automatico file Vant3D")) << language;
        EXPECT_EQ(prompt, qtr("Seleziona o crea una cartella con nome Vant3DJobs. Se il programma "
                              "Vant3D si trova su un altro PC ablitare la condivisione con il "
                              "pulsante destro."))
            << language;
        EXPECT_TRUE(promptWhole) << language;
        EXPECT_EQ(QDir(chosen), QDir(jobs)) << language;
    }
    // Leaves the program in English for the tests that follow.
    switchLanguage("en_US");
}

} // namespace
