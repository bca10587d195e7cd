/*
 * Shows the operator an existing-folder chooser opened at startFolder, with caption and prompt
 * passed through qtr, and returns the service's answer unchanged.
 */
#include "cam_job_browse.h"

#include "ui_base/kit/dialog_service.h"

#include "platform/qt/catalogue_translator.h"

namespace sparvel {

QString Vant3DJobsBrowseDialog(DialogService& dialogs, const QString& startFolder) {
    return dialogs.existingFolder(
        qtr("Avvio automatico file Vant3D"),
        qtr("Seleziona o crea una cartella con nome Vant3DJobs. Se il programma Vant3D si trova "
            "su un altro PC ablitare la condivisione con il pulsante destro."),
        startFolder);
}

} // namespace sparvel
