/*
 * Builds the page for one chain rule and turns its three text boxes into SQL. LoadRow fills the
 * boxes from a row, Current and Saved read the same boxes as they stand now and as they were
 * saved, and BuildScript hands the current record to the script builder. CompileFailed handles a
 * script that did not go through and puts the previous rule back from Saved, so a field missing
 * from Saved would be lost in that recovery.
 */
#include "scheduler/windows/fjobchainrule.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/chainsql.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

const TqzJobEditorKind& TfrmJobRule::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("RULE"), otJobRule, QStringLiteral("JOBRULE"), 52800, QSize(560, 260), true},
        QStringLiteral("RULE"),
        QStringLiteral("ルール"),
        sqlSelChainRule};
    return kind;
}

TfrmJobRule::TfrmJobRule(TfrmObject& owner, const QString& chain)
    : TqzChainItemEditor(owner, Kind(), chain)
{
    setObjectName(QStringLiteral("frmJobRule"));
    auto* page = new QVBoxLayout(tabDefine());
    auto* grid = new QGridLayout;
    const auto edit = [&](const char* name, const char* label, int row) {
        auto* e = Track(new TqzStrEdit(tabDefine()));
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(QString::fromUtf8(label), tabDefine()), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    m_txtCondition = edit("txtCondition", "条件", 0);
    m_txtAction = edit("txtAction", "アクション", 1);
    m_txtComment = edit("txtComment", "コメント", 2);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    page->addStretch(1);
}

void TfrmJobRule::InitControls()
{
    m_txtCondition->clear();
    m_txtAction->clear();
    m_txtComment->clear();
}

void TfrmJobRule::LoadRow(TqzQuery& row)
{
    // Read by position, in the column order of sqlSelChainRule; a change to that select list has
    // to be matched here.
    m_txtCondition->setText(row.fields(4).asString());
    m_txtAction->setText(row.fields(5).asString());
    m_txtComment->setText(row.fields(6).asString());
}

QList<QWidget*> TfrmJobRule::TrackedControls() const
{
    return {m_txtCondition, m_txtAction, m_txtComment};
}

void TfrmJobRule::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    if (IsBlankText(m_txtCondition->text()))
        Refuse(QStringLiteral("条件を入力して下さい。"), m_txtCondition);
    if (IsBlankText(m_txtAction->text()))
        Refuse(QStringLiteral("アクションを入力して下さい。"), m_txtAction);
}

TChainRuleInf TfrmJobRule::Current() const
{
    auto inf = ItemRecord<TChainRuleInf>();
    inf.sCondition = m_txtCondition->text();
    inf.sAction = m_txtAction->text();
    inf.sComment = m_txtComment->text();
    return inf;
}

TChainRuleInf TfrmJobRule::Saved() const
{
    // Starts from Current to carry over the fields ItemRecord fills, then replaces the three texts
    // with their saved values.
    TChainRuleInf inf = Current();
    inf.sCondition = m_txtCondition->SaveValue();
    inf.sAction = m_txtAction->SaveValue();
    inf.sComment = m_txtComment->SaveValue();
    return inf;
}

QStringList TfrmJobRule::BuildScript()
{
    // The rule is built whole, an existing one after its drop, whatever changed.
    if (!IsActive(tabDefine()))
        return {};
    // The second argument asks for the drop. It is true for an existing rule; after a failed
    // restore in CompileFailed the editor counts as new, so the next script leaves the drop out.
    return ScriptLines(RuleCompileScript(Current(), !IsNew(), DBVerEx()));
}

QString TfrmJobRule::DropText(bool force)
{
    TJobStructure job;
    job.ChainRuleInf << ItemRecord<TChainRuleInf>();
    job.DropOption.bForce = force;
    return GetJobSQL(sqlDropChainRule, job, DBVerEx());
}

void TfrmJobRule::CompileFailed()
{
    if (IsNew())
        return;
    // The drop may have gone through before the definition failed.
    {
        // Asks the database whether the rule is still there. A row means the drop did not take
        // effect, so nothing is restored and the user's edits stay in the boxes.
        TqzQuery* query =
            Owner().OpenSQLWithParams(GetJobSQL(sqlSelChainRule, TJobStructure(), DBVerEx()), LoadParams());
        const bool exists = !query->eof();
        query->close();
        if (exists)
            return;
    }
    // Copied out before the boxes are overwritten, then used for both the boxes and the create
    // script, so screen and database agree once the script succeeds.
    const TChainRuleInf old = Saved();
    m_txtCondition->setText(old.sCondition);
    m_txtAction->setText(old.sAction);
    m_txtComment->setText(old.sComment);
    QStringList script = ScriptLines(RuleCreateScript(old, DBVerEx()));
    if (DDLRunner().Execute(script).Succeeded()) {
        SetModified(false);
        ShowMessageBox(
            QStringLiteral("ルールの定義に失敗したため、元のルールを定義し直しました。\r\nルール ") +
                ItemPath() + QStringLiteral(" は変更前の定義のままです。"),
            MB_OK | MB_ICONWARNING);
        return;
    }
    // The rule is gone: the editor now stands for a new rule holding the old definition.
    SetIsNew(true);
    SetModified(true);
    ShowMessageBox(QStringLiteral("ルールの定義に失敗し、元のルールも定義し直せませんでした。\r\nルール ") +
                       ItemPath() +
                       QStringLiteral(" は削除されたままです。画面には変更前の定義を表示しています。"),
                   MB_OK | MB_ICONWARNING);
}
