/*
 * Each call appends a Shown record to `shown` and answers from the scripted queues. Questions take
 * from `answers`. Every file, folder and text prompt shares the one `fileNames` queue through
 * nextFileName, so a test must queue those answers in the order the calls are made.
 */
#include "ui_base/kit/scripted_dialog_service.h"

#include "config/settings/file_name_text.h"

#include <QEventLoop>
#include <QTimer>

namespace sparvel {

void ScriptedDialogService::message(Icon icon, const QString& caption, const QString& text) {
    // The record keeps `modal` at its default of true, which is what tells a message apart from a
    // notice.
    shown.push_back({Shown::Kind::Message, icon, caption, text, {}, owner()});
    if (holdMessagesMs <= 0)
        return;
    // The caller waits in this local loop while timers and queued calls still run; the loop is the
    // timer's context, so quitting needs no cleanup.
    QEventLoop loop;
    QTimer::singleShot(holdMessagesMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void ScriptedDialogService::notice(Icon icon, const QString& caption, const QString& text) {
    // The record is the same as a message's but with `modal` false, and it returns at once
    // whatever holdMessagesMs is.
    shown.push_back({Shown::Kind::Message, icon, caption, text, {}, owner(), {}, {}, false});
}

QMessageBox::StandardButton ScriptedDialogService::question(Icon icon, const QString& caption,
                                                            const QString& text,
                                                            QMessageBox::StandardButtons buttons) {
    shown.push_back({Shown::Kind::Question, icon, caption, text, {}, owner()});
    // With `answers` holding Yes then No, the first question gets Yes, the second No, and a third
    // falls to the default below.
    if (!answers.empty()) {
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // With Yes|No|Cancel offered this gives Cancel; with Yes|No it gives No.
    return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
}

QString ScriptedDialogService::nextFileName() {
    if (fileNames.empty())
        return {};
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

QString ScriptedDialogService::openFileName(const QString& caption, const QString& folder,
                                            const QString& filter) {
    shown.push_back(
        {Shown::Kind::OpenFile, Icon::Information, caption, {}, {}, owner(), folder, filter});
    return nextFileName();
}

std::filesystem::path ScriptedDialogService::openFilePath(const QString& caption,
                                                         const std::filesystem::path& folder,
                                                         const QString& filter) {
    // The folder's native form is passed through fileNameText before being recorded as text.
    shown.push_back({Shown::Kind::OpenFile, Icon::Information, caption, {}, {}, owner(),
                     QString::fromStdString(fileNameText(folder.native())), filter});
    // When chooseFile is set it takes over entirely, and nothing is taken from `fileNames`.
    if (chooseFile)
        return chooseFile(owner(), caption, folder, filter);
    return nextFileName().toStdString();
}

QString ScriptedDialogService::saveFileName(const QString& caption, const QString& folder,
                                            const QString&) {
    // The save chooser's filter is not recorded.
    shown.push_back({Shown::Kind::SaveFile, Icon::Information, caption, {}, {}, owner(), folder});
    return nextFileName();
}

QString ScriptedDialogService::existingFolder(const QString& caption, const QString& prompt,
                                              const QString& folder) {
    shown.push_back({Shown::Kind::Folder, Icon::Information, caption, prompt, {}, owner(), folder});
    return nextFileName();
}

std::optional<QString> ScriptedDialogService::textInput(const QString& caption,
                                                        const QString& prompt, const QString&) {
    // Nothing is recorded for the owner here, so it stays null.
    shown.push_back({Shown::Kind::Text, Icon::Question, caption, prompt});
    QString answer = nextFileName();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

void ScriptedDialogService::balloonHint(QWidget*, const QString& text) {
    // The widget argument is not recorded, and the owner stays null.
    shown.push_back({Shown::Kind::Balloon, Icon::Information, {}, text});
}

void ScriptedDialogService::messageHint(QWidget*, QPoint offset, const QString& text) {
    shown.push_back({Shown::Kind::Hint, Icon::Information, {}, text, offset});
}

QStringList ScriptedDialogService::texts() const {
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

} // namespace sparvel
