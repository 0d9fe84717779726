// The pluggable database page of the database information window: the open mode and logging
// settings of the pluggable database of the connection, changed while it is open restricted.

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "monitor/dbstatements.h"
#include "monitor/fdb.h"
#include "monitor/pdbstatus.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/editorsettings.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QWidget* TfrmDB::BuildPdbPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const auto panel = [page, layout](const char* name, const char* caption) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        new QHBoxLayout(box);
        layout->addWidget(box);
        return box;
    };
    const auto pair = [](QWidget* box, const char* n1, const char* c1, const char* n2, const char* c2,
                         QRadioButton*& r1, QRadioButton*& r2) {
        r1 = new QRadioButton(QString::fromUtf8(c1), box);
        r1->setObjectName(QString::fromLatin1(n1));
        r2 = new QRadioButton(QString::fromUtf8(c2), box);
        r2->setObjectName(QString::fromLatin1(n2));
        auto* group = new QButtonGroup(box);
        group->addButton(r1);
        group->addButton(r2);
        box->layout()->addWidget(r1);
        box->layout()->addWidget(r2);
        static_cast<QHBoxLayout*>(box->layout())->addStretch(1);
    };
    m_pnlStatus = panel("pnlStatus", "Openﾓｰﾄﾞ");
    m_lblPdbOpenModeValue = new QLabel(m_pnlStatus);
    m_lblPdbOpenModeValue->setObjectName(QStringLiteral("lblPdbOpenModeValue"));
    m_pnlStatus->layout()->addWidget(m_lblPdbOpenModeValue);
    m_pnlLogging = panel("pnlLogging", "ﾛｸﾞ出力");
    pair(m_pnlLogging, "rdoPdbLogging", "LOGGING", "rdoPdbNoLogging", "NO LOGGING", m_rdoPdbLogging,
         m_rdoPdbNoLogging);
    m_pnlForceLogging = panel("pnlForceLogging", "強制ﾛｸﾞ出力");
    pair(m_pnlForceLogging, "rdoPdbForceLoggingYes", "YES", "rdoPdbForceLoggingNo", "NO",
         m_rdoPdbForceLoggingYes, m_rdoPdbForceLoggingNo);
    m_pnlForceNoLogging = panel("pnlForceNoLogging", "強制ﾛｸﾞ出力なし");
    pair(m_pnlForceNoLogging, "rdoPdbForceNoLoggingYes", "YES", "rdoPdbForceNoLoggingNo", "NO",
         m_rdoPdbForceNoLoggingYes, m_rdoPdbForceNoLoggingNo);
    // Force logging and force nologging exclude each other.
    connect(m_rdoPdbForceLoggingYes, &QRadioButton::clicked, this,
            [this] { m_rdoPdbForceNoLoggingNo->setChecked(true); });
    connect(m_rdoPdbForceNoLoggingYes, &QRadioButton::clicked, this,
            [this] { m_rdoPdbForceLoggingNo->setChecked(true); });

    auto* command = new QWidget(page);
    command->setObjectName(QStringLiteral("pnlPdbCommand"));
    auto* commandLayout = new QHBoxLayout(command);
    m_btnPdbCommit = new QPushButton(QStringLiteral("設定値の変更"), command);
    m_btnPdbCommit->setObjectName(QStringLiteral("btnPdbCommit"));
    connect(m_btnPdbCommit, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnPdbCommitClick(); }); });
    commandLayout->addStretch(1);
    commandLayout->addWidget(m_btnPdbCommit);
    layout->addWidget(command);
    auto* message = new QLabel(
        QStringLiteral("ログ出力の設定を行う場合は、プラガブルDBを制限モードでOPENする必要があります。"),
        page);
    message->setObjectName(QStringLiteral("pnlMessage"));
    message->setStyleSheet(QStringLiteral("color: #7f0000"));
    m_pnlMessage = message;
    layout->addWidget(message);
    layout->addStretch(1);
    return page;
}

void TfrmDB::ReadPdbState()
{
    TfrmObject* owner = Owner();
    if (!owner || owner->DBVerEx() < 12000000)
        return;
    try {
        m_qrySub->setSQL(
            QStringLiteral("SELECT VP.CON_ID, VP.NAME, VP.OPEN_MODE OPENMODE, VP.RESTRICTED \"MODE\" "
                           "FROM V$PDBS VP"));
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{m_qrySub};
        m_qrySub->open();
        if (!m_qrySub->eof())
            m_pdbStatus->prcSetCurrentValue(m_qrySub->fields(1).asString(), m_qrySub->fields(2).asString(),
                                            static_cast<int>(m_qrySub->fields(0).asLargeInt()),
                                            m_qrySub->fields(3).asString() == QLatin1String("YES"));
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
        Abort();
    }
}

void TfrmDB::ShowPdbLogging()
{
    TfrmObject* owner = Owner();
    if (!owner || owner->DBVerEx() < 12000000)
        return;
    const TclsPdbStatusBase& s = *m_pdbStatus;
    m_pnlStatus->setVisible(s.IsEnabledStatus);
    m_pnlLogging->setVisible(s.IsEnabledLogging);
    m_pnlForceLogging->setVisible(s.IsEnabledForceLogging);
    m_pnlForceNoLogging->setVisible(s.IsEnabledForceNoLogging);
    m_btnPdbCommit->setEnabled(s.IsPDBModeRestricted);
    m_pnlMessage->setVisible(!s.IsPDBModeRestricted);
    for (QRadioButton* r : {m_rdoPdbLogging, m_rdoPdbNoLogging, m_rdoPdbForceLoggingYes,
                            m_rdoPdbForceLoggingNo, m_rdoPdbForceNoLoggingYes, m_rdoPdbForceNoLoggingNo})
        r->setEnabled(s.IsPDBModeRestricted);
    try {
        m_qrySub->setSQL(s.fncGetLoggingStatusQuery());
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{m_qrySub};
        m_qrySub->open();
        if (m_qrySub->eof())
            return;
        m_lblPdbOpenModeValue->setText(s.PDBOpenMode);
        const bool logging = m_qrySub->fields(2).asString() != QLatin1String("NOLOGGING");
        (logging ? m_rdoPdbLogging : m_rdoPdbNoLogging)->setChecked(true);
        bool force = false;
        if (s.IsEnabledForceLogging) {
            force = m_qrySub->fields(3).asString() != QLatin1String("NO");
            (force ? m_rdoPdbForceLoggingYes : m_rdoPdbForceLoggingNo)->setChecked(true);
        }
        bool forceNo = false;
        if (s.IsEnabledForceNoLogging) {
            forceNo = m_qrySub->fields(4).asString() != QLatin1String("NO");
            (forceNo ? m_rdoPdbForceNoLoggingYes : m_rdoPdbForceNoLoggingNo)->setChecked(true);
        }
        m_pdbStatus->prcSetLastValue(logging, force, forceNo);
    } catch (...) {
        // The page keeps what it showed.
    }
}

bool TfrmDB::IsPdbLoggingChanged() const
{
    const TclsPdbStatusBase& s = *m_pdbStatus;
    return m_rdoPdbLogging->isChecked() != s.IsEnabledLoggingLastValue ||
           m_rdoPdbForceLoggingYes->isChecked() != s.IsEnabledForceLoggingLastValue ||
           m_rdoPdbForceNoLoggingYes->isChecked() != s.IsEnabledForceNoLoggingLastValue;
}

void TfrmDB::btnPdbCommitClick()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    if (!IsPdbLoggingChanged()) {
        ShowMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const TclsPdbStatusBase& s = *m_pdbStatus;
    QStringList script;
    {
        const TqzSqlWaitCursor wait;
        TqzPdbLogging chosen;
        chosen.Logging = m_rdoPdbLogging->isChecked();
        chosen.ForceLogging = m_rdoPdbForceLoggingYes->isChecked();
        chosen.ForceNoLogging = m_rdoPdbForceNoLoggingYes->isChecked();
        TqzPdbLogging last;
        last.Logging = s.IsEnabledLoggingLastValue;
        last.ForceLogging = s.IsEnabledForceLoggingLastValue;
        last.ForceNoLogging = s.IsEnabledForceNoLoggingLastValue;
        script = PdbLoggingScript(s.PDBName, FormatOption.Indent, chosen, last);
    }
    if (!TfrmDDLPreview::ShowWindow(script, QString(), s.PDBName))
        return;
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(owner, script);
    TfrmDDLExec::WaitProc();
    // A run that failed or was stopped is not reported as done.
    if (outcome.Failed == 0 && !outcome.Aborted)
        ShowMessageBox(s.PDBName + QStringLiteral(" を更新しました。"), MB_OK | MB_ICONINFORMATION);
    ShowPdbLogging();
}
