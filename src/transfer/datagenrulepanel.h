#pragma once

#include "transfer/datagenmodel.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class TDataGenLinkPage;
class TDataGenParentPage;
class TDataGenRulePage;
class TDataGenStringPage;
class TDataGenTemplatePage;

// The rule of one column of the test-data generator: the rule box, the NULL share and the page
// of the rule's parameters.
class TDataGenRulePanel : public QWidget
{
    Q_OBJECT

public:
    // schema: the generated table's, which a link to another table starts from.
    explicit TDataGenRulePanel(const QString& schema);

    // The rules the box offers the column just chosen.
    void Offer(const QStringList& ruleNames);
    // Shows the rule of c; without a column, no rule and nothing to choose.
    void Load(const TDataGenColumn* c);
    // Shows the page of the rule in the box; the NULL share is 0 and disabled where the rule
    // or a NOT NULL column allows none.
    void ShowChosenRule(bool notNull);
    // Enables the boxes their check boxes govern; see TDataGenRulePage::Follow.
    void Follow(bool settle);
    // The rule in the box and its parameters into c; returns the rule's name (empty for none).
    QString Store(TDataGenColumn& c) const;

    QComboBox* cmbSetType() const { return m_cmbSetType; }
    QSpinBox* updNull() const { return m_updNull; }
    QStackedWidget* pagSetType() const { return m_pagSetType; }
    QLineEdit* txtStrDigit() const;
    TDataGenTemplatePage* templatePage() const { return m_templatePage; }
    TDataGenLinkPage* linkPage() const { return m_linkPage; }
    TDataGenParentPage* parentPage() const { return m_parentPage; }

signals:
    // The user chose a rule in the box.
    void RuleChosen();
    // See TDataGenRulePage.
    void Edited();
    void ValueChanged();

private:
    // The page that shows the parameters of rule.
    TDataGenRulePage* Page(int rule) const;

    QComboBox* m_cmbSetType;
    QLabel* m_lblNull;
    QSpinBox* m_updNull;
    QStackedWidget* m_pagSetType;
    // The page of each kind of rule, the one for no rule first.
    QList<TDataGenRulePage*> m_pages;
    TDataGenStringPage* m_strPage;
    TDataGenTemplatePage* m_templatePage;
    TDataGenLinkPage* m_linkPage;
    TDataGenParentPage* m_parentPage;
};
