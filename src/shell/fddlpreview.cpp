#include "shell/fddlpreview.h"

#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editor/heditor.h"
#include "shell/ddlscript.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzimages.h"
#include "shell/sqleditorcommands.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSizeKey = QStringLiteral("SQLPREVIEW");
// The index defragmentation script names no single object.
const QString kDefragScript = QStringLiteral("インデックスの断片化解消");

} // namespace

TfrmDDLPreview::TfrmDDLPreview(QWidget* parent)
    : QDialog(parent)
    , m_txtLog(NewSqlEditor(this))
    , m_btnOK(new QPushButton(QStringLiteral("開始(&E)"), this))
    , m_btnSave(new QPushButton(QStringLiteral("&SQL出力"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmDDLPreview"));
    setProperty("helpContext", 50800);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    setWindowIcon(TqzImageList::instance().Icon(10));
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->SetReadOnly(true);
    m_txtLog->SetScrollBars(ssVertical);
    m_txtLog->SetWordWrap(false);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->addWidget(m_txtLog, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_btnOK, m_btnSave, m_btnCancel}) {
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    resize(592, 366);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnSave, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnSaveClick(); }); });
}

void TfrmDDLPreview::SetNames(const QString& schema, const QString& objName)
{
    FSchema = schema;
    FObjName = objName;
    if (objName == kDefragScript) {
        FObjName = QStringLiteral("script");
        setWindowTitle(objName + QStringLiteral("を実行"));
    } else if (!schema.isEmpty()) {
        setWindowTitle(schema + QLatin1Char('.') + objName + QStringLiteral(" のコンパイル"));
    } else {
        setWindowTitle(objName + QStringLiteral(" のコンパイル"));
    }
}

QString TfrmDDLPreview::DefaultFileName() const
{
    return (FSchema.isEmpty() ? QString() : FSchema + QLatin1Char('.')) + FObjName + QStringLiteral(".sql");
}

bool TfrmDDLPreview::ShowWindow(const QStringList& sql, const QString& schema, const QString& objName)
{
    if (!AppOption.ShowDDL)
        return true;
    TfrmDDLPreview dialog(frmMain);
    dialog.SetNames(schema, objName);
    if (frmMain)
        dialog.move(frmMain->geometry().center() - dialog.rect().center());
    GuiSettings::LoadBounds(kSizeKey, dialog);
    ApplyDisplayOptions(dialog.m_txtLog);
    // The window's own design wins over the user's settings: a vertical scroll bar, no wrap.
    dialog.m_txtLog->SetScrollBars(ssVertical);
    dialog.m_txtLog->SetWordWrap(false);
    dialog.m_txtLog->SetReadOnly(false);
    dialog.m_lines = MaskSecrets(sql);
    dialog.m_txtLog->SetLines(dialog.m_lines);
    dialog.m_txtLog->SetReadOnly(true);
    const bool accepted = RunModalDialog(dialog) == QDialog::Accepted;
    GuiSettings::SaveBounds(kSizeKey, dialog);
    return accepted;
}

void TfrmDDLPreview::btnSaveClick()
{
    // No default suffix: a name without a known extension gets ".sql", in lower case as the
    // file system keeps it.
    const QString fileName =
        AskSaveFileName(this, {.Filter = SFilterSQLFiles + QLatin1Char('|') + SFilterAllFiles,
                               .FileName = DefaultFileName(),
                               .Extensions = {QStringLiteral(".sql")}});
    if (fileName.isEmpty())
        return;
    SaveLinesToFile(m_lines, fileName, GetFileEncoding());
    ShowMessageBox(QStringLiteral("SQL文の保存が完了しました。"), MB_OK | MB_ICONINFORMATION);
}
