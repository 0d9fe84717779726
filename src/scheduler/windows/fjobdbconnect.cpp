#include "scheduler/windows/fjobdbconnect.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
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
    m_grpAgent = new TqzSchemaObjectGroup(QStringLiteral("エージェント"), "grpAgent", "cmbAgtSchema",
                                          "cmbAgtObject", TqzSchemaObjectGroup::Layout::Column, tabDefine());
    Track(cmbAgtSchema())->OnDropDown = [this] {
        RunCommand(this, [this] { FillDropDown(cmbAgtSchema(), SchedulerUserNames(Owner())); });
    };
    Track(cmbAgtObject())->OnDropDown = [this] {
        RunCommand(this, [this] {
            FillDropDown(cmbAgtObject(),
                         SchedulerExternalDestinations(Owner(), cmbAgtSchema()->currentText()));
        });
    };
    grid->addWidget(m_grpAgent, 0, 0, 1, 2);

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
    m_grpAgent->ShowSchema(AgentSchemaShown());
    cmbAgtSchema()->setCurrentText(QString());
    cmbAgtObject()->setCurrentText(QString());
    m_txtConnect->clear();
    m_chkEnabled->setChecked(false);
    m_txtComment->clear();
}

void TfrmJobDBConnect::LoadRow(TqzQuery& row)
{
    cmbAgtSchema()->SetCurrentTextAsIs(row.fields(3).asString());
    cmbAgtObject()->SetCurrentTextAsIs(row.fields(4).asString());
    m_txtConnect->setText(row.fields(2).asString());
    m_chkEnabled->setChecked(row.fields(5).asString() == QLatin1String("TRUE"));
    m_txtComment->setText(row.fields(6).asString());
}

QList<QWidget*> TfrmJobDBConnect::TrackedControls() const
{
    return {cmbAgtSchema(), cmbAgtObject(), m_txtConnect, m_chkEnabled, m_txtComment};
}

void TfrmJobDBConnect::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    // The agent's owner is asked for only where the box is shown.
    if (AgentSchemaShown() && cmbAgtSchema()->currentText().trimmed().isEmpty())
        Refuse(QStringLiteral("エージェントのスキーマ名を入力して下さい。"), cmbAgtSchema());
    if (cmbAgtObject()->currentText().trimmed().isEmpty())
        Refuse(QStringLiteral("エージェントのオブジェクト名を入力して下さい。"), cmbAgtObject());
}

TDBConnectInf TfrmJobDBConnect::Current() const
{
    auto inf = NamedRecord<TDBConnectInf>();
    inf.sAgtSchema = AgentSchemaShown() ? cmbAgtSchema()->currentText() : QString();
    inf.sAgtObject = cmbAgtObject()->currentText();
    inf.sConnect = m_txtConnect->text();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    return inf;
}

TDBConnectInf TfrmJobDBConnect::Saved() const
{
    auto old = NamedRecord<TDBConnectInf>();
    old.sAgtSchema = AgentSchemaShown() ? cmbAgtSchema()->SaveValue() : QString();
    old.sAgtObject = cmbAgtObject()->SaveValue();
    old.sConnect = m_txtConnect->SaveValue();
    old.bEnabled = SavedChecked(m_chkEnabled);
    old.sComment = m_txtComment->SaveValue();
    return old;
}
