/*
 * Asks for the file, size, group and thread of a redo log file in a modal dialog and runs the
 * resulting statement on the owner's connection. The two static entry points choose the mode, 1
 * without a group and 2 for a given group, and the constructor locks the fields that do not apply.
 * The OK handler tests the same mode and connection type again, so its checks must stay in step
 * with the fields locked there. Since the dialog accepts only after the command succeeds, a true
 * result means the statement has run, not just that OK was pressed.
 */
#include "monitor/fredolog.h"

#include "common/qzsubdialogs.h"
#include "monitor/dbstatements.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzstdctl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kRedoLogHelpContext = 41300;
}

// The 0 is only a filler, because the constructor reads the group in mode 2 alone; the group field
// starts empty here.
bool TfrmRedoLog::ShowWindow(IObjectWindow* owner)
{
    TfrmRedoLog dialog(owner, 1, 0);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

bool TfrmRedoLog::ShowWindow(IObjectWindow* owner, int group)
{
    TfrmRedoLog dialog(owner, 2, group);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

TfrmRedoLog::TfrmRedoLog(IObjectWindow* owner, int mode, int group)
    : QDialog(owner ? owner->Window() : nullptr)
    , OwnerForm(owner)
    , FMode(mode)
{
    setObjectName(QStringLiteral("frmRedoLog"));
    setWindowTitle(QStringLiteral("REDOログファイル追加"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setProperty("helpContext", kRedoLogHelpContext);
    auto* grid = new QGridLayout;
    m_txtFileName = new TqzStrEdit(this);
    m_txtFileName->setObjectName(QStringLiteral("txtFileName"));
    m_txtFileName->setMinimumWidth(300);
    m_txtSize = new TqzNumEdit(this);
    m_txtSize->setObjectName(QStringLiteral("txtSize"));
    m_txtSize->SetNumbersOnly(true);
    m_cmbSize = new TqzComboBox(this);
    m_cmbSize->setObjectName(QStringLiteral("cmbSize"));
    m_cmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                         QStringLiteral("KB"), QStringLiteral("B")});
    // Indexes count from zero in the list above (TB 0, GB 1, MB 2, KB 3), so KB is preselected.
    // Reordering the units changes this default.
    m_cmbSize->setCurrentIndex(3);
    m_txtGroup = new TqzNumEdit(this);
    m_txtGroup->setObjectName(QStringLiteral("txtGroup"));
    m_txtGroup->SetNumbersOnly(true);
    m_txtThread = new TqzNumEdit(this);
    m_txtThread->setObjectName(QStringLiteral("txtThread"));
    m_txtThread->SetNumbersOnly(true);
    m_chkReuse = new QCheckBox(QStringLiteral("既存のファイルを再利用する"), this);
    m_chkReuse->setObjectName(QStringLiteral("chkReuse"));
    grid->addWidget(new QLabel(QStringLiteral("ファイル名"), this), 0, 0);
    grid->addWidget(m_txtFileName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("サイズ"), this), 1, 0);
    grid->addWidget(m_txtSize, 1, 1);
    grid->addWidget(m_cmbSize, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("GROUP番号"), this), 2, 0);
    grid->addWidget(m_txtGroup, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("THREAD番号"), this), 3, 0);
    grid->addWidget(m_txtThread, 3, 1);
    grid->addWidget(m_chkReuse, 4, 1, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // OK goes through the checks instead of straight to accept, so bad input or a failed command
    // can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const bool rds = owner && owner->G_nAcsPoint() == 1;
    // Only the size and its unit stay editable in this case.
    if (mode == 1 && rds) {
        for (QWidget* w : {static_cast<QWidget*>(m_txtFileName), static_cast<QWidget*>(m_txtGroup),
                           static_cast<QWidget*>(m_txtThread), static_cast<QWidget*>(m_chkReuse)})
            w->setEnabled(false);
    }
    // The group is fixed by the caller and the size cannot be entered. Disabled fields are still
    // read on OK, so the group set here reaches the request.
    if (mode == 2) {
        m_txtGroup->setText(QString::number(group));
        for (QWidget* w : {static_cast<QWidget*>(m_txtGroup), static_cast<QWidget*>(m_txtThread),
                           static_cast<QWidget*>(m_txtSize), static_cast<QWidget*>(m_cmbSize)})
            w->setEnabled(false);
    }
}

void TfrmRedoLog::btnOkClick()
{
    const bool rds = OwnerForm && OwnerForm->G_nAcsPoint() == 1;
    // An empty name must pass when rds is set, since mode 1 has then locked the field and the user
    // could not fill it.
    if (m_txtFileName->IsNull() && !rds) {
        ShowMessageBox(QStringLiteral("ファイル名を指定して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtFileName->setFocus();
        return;
    }
    // Mode 2 locks the size field, so it is required in mode 1 only.
    if (m_txtSize->IsNull() && FMode == 1) {
        ShowMessageBox(QStringLiteral("ファイルサイズを指定して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtSize->setFocus();
        return;
    }
    // Numbers travel as the text typed, and an empty group or thread is passed on without a
    // message.
    TqzRedoLogRequest request;
    request.Mode = FMode;
    request.Rds = rds;
    request.FileName = m_txtFileName->text();
    request.Size = m_txtSize->text();
    request.Unit = m_cmbSize->currentText();
    request.Group = m_txtGroup->text();
    request.Thread = m_txtThread->text();
    request.Reuse = m_chkReuse->isChecked();
    // A failure is shown and the dialog stays open with its values.
    if (RunCommand(this, [&] { OwnerForm->ExecuteSQL(RedoAddStatement(request)); }))
        accept();
}
