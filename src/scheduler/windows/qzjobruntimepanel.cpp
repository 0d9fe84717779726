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
    // A schema and an object box in a group; more rows may follow.
    const auto group = [&](QGroupBox*& box, const QString& caption, const char* name,
                           TqzDropDownComboBox*& schema, const char* schemaName, TqzDropDownComboBox*& object,
                           const char* objectName) {
        box = new QGroupBox(caption, m_grpRunTime);
        box->setObjectName(QString::fromLatin1(name));
        const auto combo = [&](const char* comboName) {
            auto* c = new TqzDropDownComboBox(box);
            track(c);
            c->setObjectName(QString::fromLatin1(comboName));
            c->SetEditable(true);
            c->SetCharCase(TEditCharCase::ecUpperCase);
            return c;
        };
        schema = combo(schemaName);
        object = combo(objectName);
        auto* pair = new QGridLayout(box);
        pair->addWidget(new QLabel(QStringLiteral("スキーマ"), box), 0, 0);
        pair->addWidget(schema, 0, 1);
        pair->addWidget(new QLabel(QStringLiteral("オブジェクト"), box), 1, 0);
        pair->addWidget(object, 1, 1);
        pair->setColumnStretch(1, 1);
        return pair;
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

    QGridLayout* que = group(m_grpQue, QStringLiteral("キュー"), "grpQue", m_cmbQueSchema, "cmbQueSchema",
                             m_cmbQueObject, "cmbQueObject");
    m_cmbAgent = new TqzDropDownComboBox(m_grpQue);
    track(m_cmbAgent);
    m_cmbAgent->setObjectName(QStringLiteral("cmbAgent"));
    m_cmbAgent->SetEditable(true);
    m_cmbAgent->SetCharCase(TEditCharCase::ecUpperCase);
    que->addWidget(new QLabel(QStringLiteral("エージェント"), m_grpQue), 2, 0);
    que->addWidget(m_cmbAgent, 2, 1);
    grid->addWidget(m_grpQue, row++, 0, 1, 2);
    group(m_grpFileWatcher, QStringLiteral("ファイル・ウォッチャ"), "grpFileWatcher", m_cmbFilSchema,
          "cmbFilSchema", m_cmbFilObject, "cmbFilObject");
    grid->addWidget(m_grpFileWatcher, row++, 0, 1, 2);
    if (layout.WithSchedule) {
        group(m_grpSchedule, QStringLiteral("スケジュール"), "grpSchedule", m_cmbSchSchema, "cmbSchSchema",
              m_cmbSchObject, "cmbSchObject");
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
        for (TqzComboBox* box : {m_cmbQueSchema, m_cmbQueObject, m_cmbAgent})
            box->setCurrentText(QString());
    if (!f.FileWatcher)
        for (TqzComboBox* box : {m_cmbFilSchema, m_cmbFilObject})
            box->setCurrentText(QString());
    if (m_grpSchedule && !f.Schedule)
        for (TqzComboBox* box : {m_cmbSchSchema, m_cmbSchObject})
            box->setCurrentText(QString());
}

QList<QWidget*> TqzJobRunTimePanel::TrackedControls() const
{
    QList<QWidget*> controls{m_cmbRunTimeType, m_txtRepeat,    m_txtStDate, m_txtEdDate,    m_txtCond,
                             m_cmbQueSchema,   m_cmbQueObject, m_cmbAgent,  m_cmbFilSchema, m_cmbFilObject};
    if (m_grpSchedule)
        controls << m_cmbSchSchema << m_cmbSchObject;
    return controls;
}
