/*
 * Runs Qt's own file dialog and returns one path: both entry points set mode and start folder,
 * then Run adds the filters, preselects the name and shows it.
 */
#include "grid/outputfiledialog.h"

#include "common/qzsubdialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString Run(QFileDialog& dialog, const QString& filter, const QString& fileName)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(DialogFilters(filter));
    // The folder part is dropped, so the dialog stays in its start folder.
    if (!fileName.isEmpty())
        dialog.selectFile(QFileInfo(fileName).fileName());
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& folder,
                        const QString& fileName)
{
    QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return Run(dialog, filter, fileName);
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& fileName)
{
    // Without a name the folder is empty, which leaves the start folder to Qt.
    QFileDialog dialog(parent, title, fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog, filter, fileName);
}
