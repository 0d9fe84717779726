#include "common/qzfiledialog.h"

#include "common/qzconst.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString Run(QFileDialog& dialog, const QString& filter, const QString& fileName, int* chosenFilter)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = DialogFilters(filter);
    dialog.setNameFilters(filters);
    if (!fileName.isEmpty())
        dialog.selectFile(QFileInfo(fileName).fileName());
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (chosenFilter)
        *chosenFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().first();
}

} // namespace

TqzSaveAs SqlScriptSaveAs(const QString& fileName)
{
    return {.Filter = SFilterSQLFiles + QLatin1Char('|') + SFilterAllFiles,
            .Folder = AppOption.FileDir,
            .FileName = fileName,
            .Extensions = {QStringLiteral(".sql")}};
}

QString AskSaveFileName(QWidget* parent, const TqzSaveAs& request, int* filter)
{
    QFileDialog dialog(parent, request.Title, request.Folder);
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    int chosen = -1;
    QString fileName = Run(dialog, request.Filter, request.FileName, &chosen);
    if (filter)
        *filter = chosen;
    if (!fileName.isEmpty() && !request.Extensions.isEmpty() && !HasKnownFileExt(fileName))
        fileName += request.Extensions.value(chosen, request.Extensions.first());
    return fileName;
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& fileName)
{
    QFileDialog dialog(parent, title, fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog, filter, fileName, nullptr);
}
