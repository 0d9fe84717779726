#include "scheduler/windows/qzjobruntimepanel.h"

#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TqzJobRunTimePanel::TqzJobRunTimePanel(QWidget* parent, const Layout& layout, int dbVerEx,
                                       const std::function<void(QWidget*)>& track)
    : QObject(parent)
{
    m_grpRunTime = new QGroupBox(QStringLiteral("実行時期"), parent);
    m_grpRunTime->setObjectName(QStringLiteral("grpRunTime"));
    auto* grid = new QGridLayout(m_grpRunTime);
    int row = 0;
    const auto edit = [&](const char* name) {
        auto* e = new TqzStrEdit(m_grpRunTime);
        track(e);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto field = [&](QLabel*& label, const QString& caption, TqzStrEdit*& target, const char* name) {
        label = new QLabel(caption, m_grpRunTime);
        target = edit(name);
        grid->addWidget(label, row, 0);
        grid->addWidget(target, row++, 1);
    };
    const auto group = [&](const QString& caption, const char* name, const char* schemaName,
                           const char* objectName) {
        auto* box = new TqzSchemaObjectGroup(caption, name, schemaName, objectName,
                                             TqzSchemaObjectGroup::Layout::Column, m_grpRunTime);
        track(box->cmbSchema());
        track(box->cmbObject());
        return box;
    };

    m_cmbRunTimeType = new TqzComboBox(m_grpRunTime);
    track(m_cmbRunTimeType);
    m_cmbRunTimeType->setObjectName(QStringLiteral("cmbRunTimeType"));
    for (const TRunTimeType type : layout.Types) {
        // File watchers came with 11.2.
        if (type == rttFILEWATCHER && dbVerEx <= kVer1120 - 1)
            continue;
        m_cmbRunTimeType->addItem(RunTimeTypeText(type), static_cast<int>(type));
    }
    grid->addWidget(m_cmbRunTimeType, row++, 0, 1, 2);
    if (layout.RepeatFirst)
        field(m_lblRepeat, QStringLiteral("繰り返し間隔"), m_txtRepeat, "txtRepeat");
    field(m_lblStDate, QStringLiteral("開始日"), m_txtStDate, "txtStDate");
    if (!layout.RepeatFirst)
        field(m_lblRepeat, QStringLiteral("繰り返し間隔"), m_txtRepeat, "txtRepeat");
    field(m_lblEdDate, QStringLiteral("期限日"), m_txtEdDate, "txtEdDate");
    field(m_lblCond, QStringLiteral("条件"), m_txtCond, "txtCond");

    m_grpQue = group(QStringLiteral("キュー"), "grpQue", "cmbQueSchema", "cmbQueObject");
    m_cmbAgent = new TqzDropDownComboBox(m_grpQue);
    track(m_cmbAgent);
    m_cmbAgent->setObjectName(QStringLiteral("cmbAgent"));
    m_cmbAgent->SetEditable(true);
    m_cmbAgent->SetCharCase(TEditCharCase::ecUpperCase);
    m_grpQue->AddRow(QStringLiteral("エージェント"), m_cmbAgent);
    grid->addWidget(m_grpQue, row++, 0, 1, 2);
    m_grpFileWatcher =
        group(QStringLiteral("ファイル・ウォッチャ"), "grpFileWatcher", "cmbFilSchema", "cmbFilObject");
    grid->addWidget(m_grpFileWatcher, row++, 0, 1, 2);
    if (layout.WithSchedule) {
        m_grpSchedule = group(QStringLiteral("スケジュール"), "grpSchedule", "cmbSchSchema", "cmbSchObject");
        grid->addWidget(m_grpSchedule, row++, 0, 1, 2);
    }
    grid->setColumnStretch(1, 1);
}

void TqzJobRunTimePanel::ShowFields(const TqzRunTimeFields& f)
{
    m_lblStDate->setVisible(f.StartDate);
    m_txtStDate->setVisible(f.StartDate);
    m_lblRepeat->setVisible(f.Repeat);
    m_txtRepeat->setVisible(f.Repeat);
    m_lblEdDate->setVisible(f.EndDate);
    m_txtEdDate->setVisible(f.EndDate);
    m_lblCond->setVisible(f.Condition);
    m_txtCond->setVisible(f.Condition);
    m_grpQue->setVisible(f.Queue);
    m_grpFileWatcher->setVisible(f.FileWatcher);
    if (m_grpSchedule)
        m_grpSchedule->setVisible(f.Schedule);
}

void TqzJobRunTimePanel::ClearHidden(const TqzRunTimeFields& f)
{
    if (!f.Repeat)
        m_txtRepeat->clear();
    if (!f.Condition)
        m_txtCond->clear();
    if (!f.Queue)
        for (TqzComboBox* box : {cmbQueSchema(), cmbQueObject(), m_cmbAgent})
            box->setCurrentText(QString());
    if (!f.FileWatcher)
        for (TqzComboBox* box : {cmbFilSchema(), cmbFilObject()})
            box->setCurrentText(QString());
    if (m_grpSchedule && !f.Schedule)
        for (TqzComboBox* box : {cmbSchSchema(), cmbSchObject()})
            box->setCurrentText(QString());
}

QList<QWidget*> TqzJobRunTimePanel::TrackedControls() const
{
    QList<QWidget*> controls{m_cmbRunTimeType, m_txtRepeat,    m_txtStDate, m_txtEdDate,    m_txtCond,
                             cmbQueSchema(),   cmbQueObject(), m_cmbAgent,  cmbFilSchema(), cmbFilObject()};
    if (m_grpSchedule)
        controls << cmbSchSchema() << cmbSchObject();
    return controls;
}
