#include "common/qzfiledialog.h"

#include "common/qzconst.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

// Qt's own provider types a file whose name says too little by its first bytes.
class TNameOnlyIconProvider : public QFileIconProvider
{
public:
    TNameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(info.isRoot() ? Drive : Folder);
        const QMimeType mime = NameMime(info);
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        const QMimeType mime = NameMime(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType NameMime(const QFileInfo& info) const
    {
        return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase m_mimes;
};

QString Run(QFileDialog& dialog, const QString& filter, const QString& fileName, int* chosenFilter)
{
    PrepareFileDialog(dialog);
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

QAbstractFileIconProvider* NameOnlyIconProvider()
{
    // Never destroyed: file lists may outlive any owner but the process.
    static auto* const provider = new TNameOnlyIconProvider;
    return provider;
}

void PrepareFileDialog(QFileDialog& dialog)
{
    // The widget dialog is made here when the native one was chosen first; the provider is
    // set on its file list before the event loop types the first folder's files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(NameOnlyIconProvider());
}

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

QString AskFolderName(QWidget* parent, const QString& title, const QString& folder)
{
    QFileDialog dialog(parent, title, folder);
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setSizeGripEnabled(true);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
