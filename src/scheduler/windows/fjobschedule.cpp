#include "scheduler/windows/fjobschedule.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

} // namespace

const TqzJobEditorKind& TfrmJobSchedule::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("SCHEDULE"), otJobSchedule, QStringLiteral("SCHEDULE"), 52200, QSize(560, 460), true},
        QStringLiteral("SCHEDULE"),
        QStringLiteral("スケジュール"),
        sqlSelSchedule};
    return kind;
}

TfrmJobSchedule* TfrmJobSchedule::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                         TOpenMode mode)
{
    return Open<TfrmJobSchedule>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobSchedule::TfrmJobSchedule(TfrmObject& owner)
    : TqzJobRecordEditor<TScheduleInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobSchedule"));
    auto* page = new QVBoxLayout(tabDefine());
    auto* grpRunTime = new QGroupBox(QStringLiteral("実行時期"), tabDefine());
    grpRunTime->setObjectName(QStringLiteral("grpRunTime"));
    auto* grid = new QGridLayout(grpRunTime);
    int row = 0;
    const auto edit = [&](QWidget* parent, const char* name) {
        auto* e = Track(new TqzStrEdit(parent));
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto combo = [&](QWidget* parent, const char* name) {
        auto* c = Track(new TqzDropDownComboBox(parent));
        c->setObjectName(QString::fromLatin1(name));
        c->SetEditable(true);
        c->SetCharCase(TEditCharCase::ecUpperCase);
        return c;
    };
    m_cmbRunTimeType = Track(new TqzComboBox(grpRunTime));
    m_cmbRunTimeType->setObjectName(QStringLiteral("cmbRunTimeType"));
    m_cmbRunTimeType->addItem(RunTimeTypeText(rttREPEAT), static_cast<int>(rttREPEAT));
    m_cmbRunTimeType->addItem(RunTimeTypeText(rttQUE), static_cast<int>(rttQUE));
    // File watchers came with 11.2.
    if (owner.DBVerEx() > kVer1120 - 1)
        m_cmbRunTimeType->addItem(RunTimeTypeText(rttFILEWATCHER), static_cast<int>(rttFILEWATCHER));
    grid->addWidget(m_cmbRunTimeType, row++, 0, 1, 2);
    m_lblRepeat = new QLabel(QStringLiteral("繰り返し間隔"), grpRunTime);
    m_txtRepeat = edit(grpRunTime, "txtRepeat");
    grid->addWidget(m_lblRepeat, row, 0);
    grid->addWidget(m_txtRepeat, row++, 1);
    m_txtStDate = edit(grpRunTime, "txtStDate");
    grid->addWidget(new QLabel(QStringLiteral("開始日"), grpRunTime), row, 0);
    grid->addWidget(m_txtStDate, row++, 1);
    m_txtEdDate = edit(grpRunTime, "txtEdDate");
    grid->addWidget(new QLabel(QStringLiteral("期限日"), grpRunTime), row, 0);
    grid->addWidget(m_txtEdDate, row++, 1);
    m_lblCond = new QLabel(QStringLiteral("条件"), grpRunTime);
    m_txtCond = edit(grpRunTime, "txtCond");
    grid->addWidget(m_lblCond, row, 0);
    grid->addWidget(m_txtCond, row++, 1);

    m_grpQue = new QGroupBox(QStringLiteral("キュー"), grpRunTime);
    m_grpQue->setObjectName(QStringLiteral("grpQue"));
    auto* que = new QGridLayout(m_grpQue);
    m_cmbQueSchema = combo(m_grpQue, "cmbQueSchema");
    m_cmbQueObject = combo(m_grpQue, "cmbQueObject");
    m_cmbAgent = combo(m_grpQue, "cmbAgent");
    que->addWidget(new QLabel(QStringLiteral("スキーマ"), m_grpQue), 0, 0);
    que->addWidget(m_cmbQueSchema, 0, 1);
    que->addWidget(new QLabel(QStringLiteral("オブジェクト"), m_grpQue), 1, 0);
    que->addWidget(m_cmbQueObject, 1, 1);
    que->addWidget(new QLabel(QStringLiteral("エージェント"), m_grpQue), 2, 0);
    que->addWidget(m_cmbAgent, 2, 1);
    que->setColumnStretch(1, 1);
    grid->addWidget(m_grpQue, row++, 0, 1, 2);

    m_grpFileWatcher = new QGroupBox(QStringLiteral("ファイル・ウォッチャ"), grpRunTime);
    m_grpFileWatcher->setObjectName(QStringLiteral("grpFileWatcher"));
    auto* fw = new QGridLayout(m_grpFileWatcher);
    m_cmbFilSchema = combo(m_grpFileWatcher, "cmbFilSchema");
    m_cmbFilObject = combo(m_grpFileWatcher, "cmbFilObject");
    fw->addWidget(new QLabel(QStringLiteral("スキーマ"), m_grpFileWatcher), 0, 0);
    fw->addWidget(m_cmbFilSchema, 0, 1);
    fw->addWidget(new QLabel(QStringLiteral("オブジェクト"), m_grpFileWatcher), 1, 0);
    fw->addWidget(m_cmbFilObject, 1, 1);
    fw->setColumnStretch(1, 1);
    grid->addWidget(m_grpFileWatcher, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    page->addWidget(grpRunTime);

    auto* comment = new QHBoxLayout;
    m_txtComment = edit(tabDefine(), "txtComment");
    comment->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine()));
    comment->addWidget(m_txtComment, 1);
    page->addLayout(comment);
    page->addStretch(1);

    m_cmbQueSchema->OnDropDown = [this] { FillDropDown(m_cmbQueSchema, SchedulerUserNames(Owner())); };
    m_cmbFilSchema->OnDropDown = [this] { FillDropDown(m_cmbFilSchema, SchedulerUserNames(Owner())); };
    m_cmbQueObject->OnDropDown = [this] {
        FillDropDown(m_cmbQueObject, SchedulerQueueNames(Owner(), m_cmbQueSchema->currentText()));
    };
    m_cmbAgent->OnDropDown = [this] { FillDropDown(m_cmbAgent, SchedulerAgentNames(Owner())); };
    m_cmbFilObject->OnDropDown = [this] {
        FillDropDown(m_cmbFilObject, SchedulerObjectNames(Owner(), m_cmbFilSchema->currentText(),
                                                          QStringLiteral("FILE WATCHER")));
    };
    connect(m_cmbRunTimeType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            SetRunTimeControls();
    });
}

TRunTimeType TfrmJobSchedule::RunTimeType(const QString& item) const
{
    const int type = RunTimeTypeOf(item);
    return type < 0 ? rttREPEAT : static_cast<TRunTimeType>(type);
}

void TfrmJobSchedule::SetRunTimeControls()
{
    const TqzRunTimeFields f = RunTimeFieldsOf(RunTimeType(m_cmbRunTimeType->currentText()), DBVerEx());
    m_lblRepeat->setVisible(f.Repeat);
    m_txtRepeat->setVisible(f.Repeat);
    m_lblCond->setVisible(f.Condition);
    m_txtCond->setVisible(f.Condition);
    m_grpQue->setVisible(f.Queue);
    m_grpFileWatcher->setVisible(f.FileWatcher);
    // A hidden field holds nothing: switching the type discards the other types' values.
    if (!f.Repeat)
        m_txtRepeat->clear();
    if (!f.Condition)
        m_txtCond->clear();
    if (!f.Queue)
        for (TqzComboBox* box : {m_cmbQueSchema, m_cmbQueObject, m_cmbAgent})
            box->setCurrentText(QString());
    if (!f.FileWatcher)
        for (TqzComboBox* box : {m_cmbFilSchema, m_cmbFilObject})
            box->setCurrentText(QString());
}

void TfrmJobSchedule::InitControls()
{
    m_loading = true;
    m_cmbRunTimeType->setCurrentIndex(0);
    m_txtRepeat->clear();
    // A schedule starts now and, until the user gives an end, never ends.
    m_txtStDate->setText(CurrentTimeExpression(Owner()));
    m_txtEdDate->clear();
    m_txtComment->clear();
    SetRunTimeControls();
    m_loading = false;
}

void TfrmJobSchedule::LoadRow(TqzQuery& row)
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    const QString type = row.fields(2).asString();
    TRunTimeType runTime = rttREPEAT;
    if (type == QLatin1String("EVENT"))
        runTime = rttQUE;
    else if (type == QLatin1String("FILE_WATCHER") && DBVerEx() >= kVer1120)
        runTime = rttFILEWATCHER;
    m_cmbRunTimeType->setCurrentIndex(m_cmbRunTimeType->findData(static_cast<int>(runTime)));
    SetRunTimeControls();
    if (runTime == rttREPEAT)
        m_txtRepeat->setText(row.fields(4).asString());
    m_txtStDate->setText(LoadedDateExpression(row.fields(13).asString()));
    m_txtEdDate->setText(LoadedDateExpression(row.fields(14).asString()));
    if (runTime != rttREPEAT)
        m_txtCond->setText(row.fields(8).asString());
    if (runTime == rttQUE) {
        m_cmbQueSchema->SetCurrentTextAsIs(row.fields(5).asString());
        m_cmbQueObject->SetCurrentTextAsIs(row.fields(6).asString());
        m_cmbAgent->SetCurrentTextAsIs(row.fields(7).asString());
    }
    if (runTime == rttFILEWATCHER) {
        m_cmbFilSchema->SetCurrentTextAsIs(row.fields(9).asString());
        m_cmbFilObject->SetCurrentTextAsIs(row.fields(10).asString());
    }
    m_txtComment->setText(row.fields(12).asString());
}

QList<QWidget*> TfrmJobSchedule::TrackedControls() const
{
    return {m_cmbRunTimeType, m_txtRepeat, m_txtStDate,    m_txtEdDate,    m_txtCond,   m_cmbQueSchema,
            m_cmbQueObject,   m_cmbAgent,  m_cmbFilSchema, m_cmbFilObject, m_txtComment};
}

void TfrmJobSchedule::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    switch (RunTimeType(m_cmbRunTimeType->currentText())) {
    case rttQUE:
        if (IsBlankText(m_cmbQueSchema->currentText()))
            Refuse(QStringLiteral("キューのスキーマ名を入力して下さい。"), m_cmbQueSchema);
        if (IsBlankText(m_cmbQueObject->currentText()))
            Refuse(QStringLiteral("キュー名を入力して下さい。"), m_cmbQueObject);
        if (!IsNew() && IsBlankText(m_txtCond->text()))
            Refuse(QStringLiteral("条件を入力して下さい。"), m_txtCond);
        break;
    case rttFILEWATCHER:
        if (IsBlankText(m_cmbFilSchema->currentText()))
            Refuse(QStringLiteral("ファイル・ウォッチャのスキーマ名を入力して下さい。"), m_cmbFilSchema);
        if (IsBlankText(m_cmbFilObject->currentText()))
            Refuse(QStringLiteral("ファイル・ウォッチャ名を入力して下さい。"), m_cmbFilObject);
        if (!IsNew() && IsBlankText(m_txtCond->text()))
            Refuse(QStringLiteral("条件を入力して下さい。"), m_txtCond);
        break;
    default:
        if (IsNew() && IsBlankText(m_txtRepeat->text()))
            Refuse(QStringLiteral("繰り返し間隔を入力して下さい。"), m_txtRepeat);
        if (!IsNew() && IsBlankText(m_txtRepeat->text()) && IsBlankText(m_txtStDate->text()))
            Refuse(QStringLiteral("繰り返し間隔か開始日のどちらか入力して下さい。"), m_txtRepeat);
        break;
    }
    CheckDateOrder(m_txtStDate, m_txtEdDate);
}

TScheduleInf TfrmJobSchedule::Current() const
{
    auto inf = NamedRecord<TScheduleInf>();
    inf.wRunTimeType = RunTimeType(m_cmbRunTimeType->currentText());
    inf.sStDate = m_txtStDate->text();
    inf.sEdDate = m_txtEdDate->text();
    inf.sComment = m_txtComment->text();
    if (inf.wRunTimeType == rttREPEAT) {
        inf.sRepeat = m_txtRepeat->text();
    } else {
        inf.sCond = m_txtCond->text();
        if (inf.wRunTimeType == rttQUE) {
            inf.sQueSchema = m_cmbQueSchema->currentText();
            inf.sQueObject = m_cmbQueObject->currentText();
            inf.sQueAgent = m_cmbAgent->currentText();
        } else {
            inf.sFWSchema = m_cmbFilSchema->currentText();
            inf.sFWObject = m_cmbFilObject->currentText();
        }
    }
    return inf;
}

TScheduleInf TfrmJobSchedule::Saved() const
{
    auto inf = NamedRecord<TScheduleInf>();
    inf.wRunTimeType = RunTimeType(m_cmbRunTimeType->SaveValue());
    inf.sStDate = m_txtStDate->SaveValue();
    inf.sEdDate = m_txtEdDate->SaveValue();
    inf.sComment = m_txtComment->SaveValue();
    if (inf.wRunTimeType == rttREPEAT) {
        inf.sRepeat = m_txtRepeat->SaveValue();
    } else {
        inf.sCond = m_txtCond->SaveValue();
        if (inf.wRunTimeType == rttQUE) {
            inf.sQueSchema = m_cmbQueSchema->SaveValue();
            inf.sQueObject = m_cmbQueObject->SaveValue();
            inf.sQueAgent = m_cmbAgent->SaveValue();
        } else {
            inf.sFWSchema = m_cmbFilSchema->SaveValue();
            inf.sFWObject = m_cmbFilObject->SaveValue();
        }
    }
    return inf;
}
