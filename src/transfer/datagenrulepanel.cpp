#include "transfer/datagenrulepanel.h"

#include "transfer/datagenrulepages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

TDataGenRulePanel::TDataGenRulePanel(const QString& schema)
{
    setObjectName(QStringLiteral("pnlRule"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    auto* lblSetType = new QLabel(QStringLiteral("設定値"), this);
    m_cmbSetType = new QComboBox(this);
    m_cmbSetType->setObjectName(QStringLiteral("cmbSetType"));
    m_cmbSetType->setMinimumWidth(160);
    m_cmbSetType->setEnabled(false);
    m_lblNull = new QLabel(QStringLiteral("NULL比率(%)"), this);
    m_updNull = new QSpinBox(this);
    m_updNull->setObjectName(QStringLiteral("updNull"));
    m_updNull->setRange(0, 100);
    top->addWidget(lblSetType);
    top->addWidget(m_cmbSetType);
    top->addSpacing(20);
    top->addWidget(m_lblNull);
    top->addWidget(m_updNull);
    top->addStretch(1);
    layout->addLayout(top);

    m_pagSetType = new QStackedWidget(this);
    m_pagSetType->setObjectName(QStringLiteral("pagSetType"));
    m_strPage = new TDataGenStringPage;
    m_templatePage = new TDataGenTemplatePage;
    m_linkPage = new TDataGenLinkPage(schema);
    m_parentPage = new TDataGenParentPage;
    m_pages = {new TDataGenRulePage("tabNone"),
               new TDataGenNumberPage,
               new TDataGenDatePage,
               m_strPage,
               new TDataGenChoicePage,
               new TDataGenFixedPage,
               m_templatePage,
               m_linkPage,
               m_parentPage};
    for (TDataGenRulePage* page : m_pages) {
        m_pagSetType->addWidget(page);
        connect(page, &TDataGenRulePage::Edited, this, &TDataGenRulePanel::Edited);
        connect(page, &TDataGenRulePage::ValueChanged, this, &TDataGenRulePanel::ValueChanged);
    }
    layout->addWidget(m_pagSetType, 1);

    connect(m_cmbSetType, &QComboBox::activated, this, &TDataGenRulePanel::RuleChosen);
    connect(m_updNull, &QSpinBox::valueChanged, this, &TDataGenRulePanel::ValueChanged);
}

QLineEdit* TDataGenRulePanel::txtStrDigit() const
{
    return m_strPage->txtStrDigit();
}

TDataGenRulePage* TDataGenRulePanel::Page(int rule) const
{
    for (TDataGenRulePage* page : m_pages)
        if (page->Holds(rule))
            return page;
    return m_pages.first();
}

void TDataGenRulePanel::Offer(const QStringList& ruleNames)
{
    m_cmbSetType->setEnabled(true);
    const QSignalBlocker block(m_cmbSetType);
    m_cmbSetType->clear();
    m_cmbSetType->addItems(ruleNames);
}

void TDataGenRulePanel::Load(const TDataGenColumn* c)
{
    for (TDataGenRulePage* page : m_pages)
        page->Clear();
    if (!c) {
        m_cmbSetType->setCurrentIndex(-1);
        m_cmbSetType->setEnabled(false);
        m_updNull->setValue(0);
        return;
    }
    m_cmbSetType->setCurrentIndex(m_cmbSetType->findText(DataGenRuleName(c->SetType)));
    Page(c->SetType)->Load(*c);
    m_updNull->setValue(c->NullPar);
}

void TDataGenRulePanel::ShowChosenRule(bool notNull)
{
    const int rule = DataGenRuleOfName(m_cmbSetType->currentText());
    TDataGenRulePage* page = Page(rule);
    page->Select(rule);
    const bool nullAllowed = page != m_pages.first() && rule != dgFixed;
    m_pagSetType->setCurrentWidget(page);
    if (!nullAllowed || notNull) {
        // Not a change of the user's.
        const QSignalBlocker block(m_updNull);
        m_updNull->setValue(0);
    }
    m_lblNull->setEnabled(nullAllowed && !notNull);
    m_updNull->setEnabled(nullAllowed && !notNull);
    Follow(true);
}

void TDataGenRulePanel::Follow(bool settle)
{
    for (TDataGenRulePage* page : m_pages)
        page->Follow(settle);
}

QString TDataGenRulePanel::Store(TDataGenColumn& c) const
{
    const QString name = m_cmbSetType->currentIndex() >= 0 ? m_cmbSetType->currentText() : QString();
    const int rule = DataGenRuleOfName(name);
    c.SetType = rule < 0 ? dgNone : rule;
    Page(c.SetType)->Store(c);
    c.NullPar = m_updNull->isEnabled() ? m_updNull->value() : 0;
    return name;
}
