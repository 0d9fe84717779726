#include "scheduler/windows/fjobdbconnect.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

} // namespace

const TqzJobEditorKind& TfrmJobDBConnect::Kind()
{
    static const TqzJobEditorKind kind{{QStringLiteral("DATABASE DESTINATION"), otJobDBConnect,
                                        QStringLiteral("JOBDBCONNECT"), 52500, QSize(560, 260), true},
                                       QStringLiteral("DATABASE DESTINATION"),
                                       QStringLiteral("データベース接続先"),
                                       sqlSelDBConnect};
    return kind;
}

TfrmJobDBConnect* TfrmJobDBConnect::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                           TOpenMode mode)
{
    return Open<TfrmJobDBConnect>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobDBConnect::TfrmJobDBConnect(TfrmObject& owner)
    : TqzJobRecordEditor<TDBConnectInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobDBConnect"));
    auto* grid = new QGridLayout(tabDefine());
    auto* grpAgent = new QGroupBox(QStringLiteral("エージェント"), tabDefine());
    grpAgent->setObjectName(QStringLiteral("grpAgent"));
    auto* agentGrid = new QGridLayout(grpAgent);
    const auto combo = [&](const char* name) {
        auto* box = new TqzDropDownComboBox(grpAgent);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        return Track(box);
    };
    m_lblAgtSchema = new QLabel(QStringLiteral("スキーマ"), grpAgent);
    m_cmbAgtSchema = combo("cmbAgtSchema");
    m_cmbAgtSchema->OnDropDown = [this] {
        RunCommand(this, [this] { FillDropDown(m_cmbAgtSchema, SchedulerUserNames(Owner())); });
    };
    m_cmbAgtObject = combo("cmbAgtObject");
    m_cmbAgtObject->OnDropDown = [this] {
        RunCommand(this, [this] {
            FillDropDown(m_cmbAgtObject,
                         SchedulerExternalDestinations(Owner(), m_cmbAgtSchema->currentText()));
        });
    };
    agentGrid->addWidget(m_lblAgtSchema, 0, 0);
    agentGrid->addWidget(m_cmbAgtSchema, 0, 1);
    agentGrid->addWidget(new QLabel(QStringLiteral("オブジェクト"), grpAgent), 1, 0);
    agentGrid->addWidget(m_cmbAgtObject, 1, 1);
    agentGrid->setColumnStretch(1, 1);
    grid->addWidget(grpAgent, 0, 0, 1, 2);

    int row = 1;
    const auto edit = [&](const char* name, const QString& caption) {
        auto* e = Track(new TqzStrEdit(tabDefine()));
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(caption, tabDefine()), row, 0);
        grid->addWidget(e, row++, 1);
        return e;
    };
    m_txtConnect = edit("txtConnect", QStringLiteral("接続情報"));
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), tabDefine()));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    grid->addWidget(m_chkEnabled, row++, 1);
    m_txtComment = edit("txtComment", QStringLiteral("コメント"));
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

bool TfrmJobDBConnect::AgentSchemaShown() const
{
    // Agents have an owner from 12.1.0.2.
    return DBVerEx() >= kVer12102;
}

void TfrmJobDBConnect::InitControls()
{
    m_lblAgtSchema->setVisible(AgentSchemaShown());
    m_cmbAgtSchema->setVisible(AgentSchemaShown());
    m_cmbAgtSchema->setCurrentText(QString());
    m_cmbAgtObject->setCurrentText(QString());
    m_txtConnect->clear();
    m_chkEnabled->setChecked(false);
    m_txtComment->clear();
}

void TfrmJobDBConnect::LoadRow(TqzQuery& row)
{
    m_cmbAgtSchema->SetCurrentTextAsIs(row.fields(3).asString());
    m_cmbAgtObject->SetCurrentTextAsIs(row.fields(4).asString());
    m_txtConnect->setText(row.fields(2).asString());
    m_chkEnabled->setChecked(row.fields(5).asString() == QLatin1String("TRUE"));
    m_txtComment->setText(row.fields(6).asString());
}

QList<QWidget*> TfrmJobDBConnect::TrackedControls() const
{
    return {m_cmbAgtSchema, m_cmbAgtObject, m_txtConnect, m_chkEnabled, m_txtComment};
}

void TfrmJobDBConnect::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    // The agent's owner is asked for only where the box is shown.
    if (AgentSchemaShown() && m_cmbAgtSchema->currentText().trimmed().isEmpty())
        Refuse(QStringLiteral("エージェントのスキーマ名を入力して下さい。"), m_cmbAgtSchema);
    if (m_cmbAgtObject->currentText().trimmed().isEmpty())
        Refuse(QStringLiteral("エージェントのオブジェクト名を入力して下さい。"), m_cmbAgtObject);
}

TDBConnectInf TfrmJobDBConnect::Current() const
{
    auto inf = NamedRecord<TDBConnectInf>();
    inf.sAgtSchema = AgentSchemaShown() ? m_cmbAgtSchema->currentText() : QString();
    inf.sAgtObject = m_cmbAgtObject->currentText();
    inf.sConnect = m_txtConnect->text();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    return inf;
}

TDBConnectInf TfrmJobDBConnect::Saved() const
{
    auto old = NamedRecord<TDBConnectInf>();
    old.sAgtSchema = AgentSchemaShown() ? m_cmbAgtSchema->SaveValue() : QString();
    old.sAgtObject = m_cmbAgtObject->SaveValue();
    old.sConnect = m_txtConnect->SaveValue();
    old.bEnabled = SavedChecked(m_chkEnabled);
    old.sComment = m_txtComment->SaveValue();
    return old;
}
