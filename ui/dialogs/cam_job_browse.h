#pragma once
// The folder chooser of the CAM job folder, with the prompt that tells the
// operator how the folder must be named and shared.

#include <QString>

namespace sparvel {

class DialogService;

// The chosen folder; empty when the operator cancelled.
QString Vant3DJobsBrowseDialog(DialogService& dialogs, const QString& startFolder);

} // namespace sparvel
