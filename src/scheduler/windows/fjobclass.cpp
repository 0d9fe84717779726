#include "scheduler/windows/fjobclass.h"
#include "scheduler/windows/qzjobshared.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kMaxLogHistory = 1000000;

struct Level
{
    TJobLevel Value;
    const char* Item;       // the box's item
    const char* Dictionary; // LOGGING_LEVEL of the view
};
constexpr Level kLevels[] = {{lvLOGGING_OFF, "LOGGING_OFF", "OFF"},
                             {lvLOGGING_RUNS, "LOGGING_RUNS", "RUNS"},
                             {lvLOGGING_FAILED_RUNS, "LOGGING_FAILED_RUNS", "FAILED RUNS"},
                             {lvLOGGING_FULL, "LOGGING_FULL", "FULL"}};

TJobLevel LevelOfItem(const QString& item)
{
    for (const Level& level : kLevels)
        if (item == QLatin1String(level.Item))
            return level.Value;
    return lvLOGGING_RUNS;
}

} // namespace

const TqzJobEditorKind& TfrmJobClass::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("JOB CLASS"), otJobClass, QStringLiteral("JOBCLASS"), 52000, QSize(520, 250), true},
        QStringLiteral("JOB CLASS"),
        QStringLiteral("ジョブクラス"),
        sqlSelJobCls};
    return kind;
}

TfrmJobClass* TfrmJobClass::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                   TOpenMode mode)
{
    return Open<TfrmJobClass>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobClass::TfrmJobClass(TfrmObject& owner)
    : TqzJobRecordEditor<TJobClassInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobClass"));
    auto* grid = new QGridLayout(tabDefine());
    int row = 0;
    const auto place = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption, tabDefine()), row, 0);
        grid->addWidget(control, row++, 1);
    };
    const auto edit = [&](const char* name) {
        auto* e = new TqzStrEdit(tabDefine());
        e->setObjectName(QString::fromLatin1(name));
        return Track(e);
    };
    m_txtResource = edit("txtResource");
    place(QStringLiteral("リソースコンシューマグループ"), m_txtResource);
    m_txtService = edit("txtService");
    place(QStringLiteral("データベースサービス"), m_txtService);
    m_cmbLogLevel = Track(new TqzComboBox(tabDefine()));
    m_cmbLogLevel->setObjectName(QStringLiteral("cmbLogLevel"));
    m_cmbLogLevel->SetCharCase(TEditCharCase::ecUpperCase);
    // From 11.2 the scheduler can log failed runs alone.
    for (const Level& level : kLevels)
        if (level.Value != lvLOGGING_FAILED_RUNS || owner.DBVerEx() > kVer1120 - 1)
            m_cmbLogLevel->addItem(QString::fromLatin1(level.Item), static_cast<int>(level.Value));
    place(QStringLiteral("ログ情報量"), m_cmbLogLevel);
    m_txtLogHistory = Track(new TqzNumEdit(tabDefine()));
    m_txtLogHistory->setObjectName(QStringLiteral("txtLogHistory"));
    m_txtLogHistory->SetAllowMinus(true);
    m_txtLogHistory->setMaximumWidth(120);
    place(QStringLiteral("ログ保持日数"), m_txtLogHistory);
    m_txtComment = edit("txtComment");
    place(QStringLiteral("コメント"), m_txtComment);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void TfrmJobClass::SelectLevel(TJobLevel level)
{
    const int index = m_cmbLogLevel->findData(static_cast<int>(level));
    if (index >= 0)
        m_cmbLogLevel->setCurrentIndex(index);
}

void TfrmJobClass::InitControls()
{
    m_txtResource->clear();
    m_txtService->clear();
    SelectLevel(lvLOGGING_RUNS);
    m_txtLogHistory->setText(QStringLiteral("1"));
    m_txtComment->clear();
}

QStringList TfrmJobClass::LoadParams() const
{
    // Before 12.1.0.2 job classes have no owner column.
    if (DBVerEx() < kVer12102)
        return {ObjectName()};
    return TqzJobEditor::LoadParams();
}

void TfrmJobClass::LoadRow(TqzQuery& row)
{
    m_txtResource->setText(row.fields(2).asString());
    m_txtService->setText(row.fields(3).asString());
    const QString level = row.fields(4).asString();
    for (const Level& l : kLevels)
        if (level == QLatin1String(l.Dictionary))
            SelectLevel(l.Value);
    m_txtLogHistory->SetValueInt(static_cast<int>(row.fields(5).asInteger()));
    if (m_txtLogHistory->text().isEmpty())
        m_txtLogHistory->setText(QStringLiteral("0"));
    m_txtComment->setText(row.fields(6).asString());
}

QList<QWidget*> TfrmJobClass::TrackedControls() const
{
    return {m_txtResource, m_txtService, m_cmbLogLevel, m_txtLogHistory, m_txtComment};
}

void TfrmJobClass::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    const int days = m_txtLogHistory->ValueInt();
    if (!IsIntegerStr(m_txtLogHistory->text()) || days < 0 || days > kMaxLogHistory)
        Refuse(QStringLiteral("ログ保持日数は 0～1000000 の整数で設定してください。"), m_txtLogHistory);
}

TJobClassInf TfrmJobClass::Current() const
{
    auto inf = NamedRecord<TJobClassInf>();
    inf.sResource = m_txtResource->text();
    inf.sService = m_txtService->text();
    inf.wLogLevel = LevelOfItem(m_cmbLogLevel->currentText());
    inf.iLogHistory = m_txtLogHistory->text().toInt();
    inf.sComment = m_txtComment->text();
    return inf;
}

TJobClassInf TfrmJobClass::Saved() const
{
    auto old = NamedRecord<TJobClassInf>();
    old.sResource = m_txtResource->SaveValue();
    old.sService = m_txtService->SaveValue();
    old.wLogLevel = LevelOfItem(m_cmbLogLevel->SaveValue());
    old.iLogHistory = m_txtLogHistory->SaveValue().toInt();
    old.sComment = m_txtComment->SaveValue();
    return old;
}
