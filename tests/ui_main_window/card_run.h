#pragma once
// The program in the window's editor saved on the board's card and started
// there, as the operator does it on the card page.

#include "window_fixture.h"

#include "ui/sd/sd_page.h"
#include "ui/sd/sd_tree_model.h"

#include <QMessageBox>
#include <QTreeView>

#include <string>
#include <vector>

namespace sparvel::test {

inline const SdNode* findOnCard(const SdNode& from, const std::vector<std::string>& path,
                                size_t at = 0) {
    if (at == path.size())
        return &from;
    for (const auto& child : from.children())
        if (child->text() == path[at])
            return findOnCard(*child, path, at + 1);
    return nullptr;
}

// Saves the compiled program as `spvName` in the card's work folder, selects
// it and starts it.
inline ::testing::AssertionResult startCardRun(MainWindow& window, ScriptedDialogService& dialogs,
                                               const std::string& spvName) {
    SdPage* sd = window.sdPage();
    dialogs.answers = {QMessageBox::Ok};
    if (!sd->SaveSDExecute())
        return ::testing::AssertionFailure() << "not saved on the card";
    const SdNode* program = findOnCard(sd->files().root(), {"Sparvel", "Work", spvName});
    if (program == nullptr)
        return ::testing::AssertionFailure() << spvName << " is not on the card";
    sd->tree()->setCurrentIndex(sd->model().indexOf(program));
    if (!sd->StartSDExecute())
        return ::testing::AssertionFailure() << "the card run did not start";
    return ::testing::AssertionSuccess();
}

} // namespace sparvel::test
