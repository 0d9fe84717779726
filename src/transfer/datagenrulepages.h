#pragma once

// The pages of the test-data generator's rule panel: each shows the parameters of one kind of
// rule, loads them from a column and stores them back.

#include "transfer/datagenmodel.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class TqzDropDownComboBox;

// A box for a whole number (digitsOnly) or a decimal one, with an optional minus sign.
QLineEdit* DataGenNumberEdit(QWidget* parent, const char* name, int maxLength, bool digitsOnly);

// A page that shows nothing: the one for no rule.
class TDataGenRulePage : public QWidget
{
    Q_OBJECT

public:
    // name: the page's object name; rules: the kinds of rule whose parameters it shows.
    explicit TDataGenRulePage(const char* name, const QList<int>& rules = {});

    bool Holds(int rule) const { return m_rules.contains(rule); }
    // Back to empty boxes.
    virtual void Clear() {}
    // The parameters of c, whose rule the page holds.
    virtual void Load(const TDataGenColumn& c);
    virtual void Store(TDataGenColumn& c);
    // Sets the boxes up for rule, just chosen.
    virtual void Select(int rule);
    // Enables the boxes their check boxes govern; `settle` also hides the ones that do not
    // apply and empties the ones disabled.
    virtual void Follow(bool settle);

signals:
    // The user changed a value the rule's summary or the enabled boxes follow.
    void Edited();
    // The user changed a value only the rule takes.
    void ValueChanged();

private:
    QList<int> m_rules;
};

class TDataGenNumberPage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenNumberPage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;
    void Select(int rule) override;
    void Follow(bool settle) override;

private:
    QLineEdit* m_txtNumFrom;
    QLineEdit* m_txtNumTo;
    QLineEdit* m_txtMarume;
    QLabel* m_lblMarume;
    QCheckBox* m_chkZeros;
    QCheckBox* m_chkPrefix;
    QLineEdit* m_txtPrefix;
};

class TDataGenDatePage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenDatePage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;
    void Select(int rule) override;

private:
    QDateTimeEdit* m_dtpDateFrom;
    QDateTimeEdit* m_dtpDateTo;
    QComboBox* m_cmbDateType;
};

class TDataGenStringPage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenStringPage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;
    void Select(int rule) override;
    void Follow(bool settle) override;
    // The maximum length, where the input check sends the focus.
    QLineEdit* txtStrDigit() const { return m_txtStrDigit; }

private:
    QComboBox* m_cmbStrType;
    QCheckBox* m_chkStrFull;
    QLabel* m_lblStrDigit;
    QLineEdit* m_txtStrDigit;
};

// The values to choose from, one a row; the grid keeps an empty last row to type into.
class TDataGenChoicePage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenChoicePage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;

private:
    QTableWidget* m_grdIn;
};

class TDataGenFixedPage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenFixedPage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;

private:
    QPlainTextEdit* m_txtVariable;
};

class TDataGenTemplatePage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenTemplatePage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;
    // The word lists both boxes offer, after an empty entry.
    void SetWordLists(const QStringList& lists);

private:
    QComboBox* m_cmbTemplate1;
    QComboBox* m_cmbTemplate2;
    QLineEdit* m_txtTemplateSep;
};

// A column of another table; an empty owner stands for the generated table's schema.
class TDataGenLinkPage : public TDataGenRulePage
{
    Q_OBJECT

public:
    explicit TDataGenLinkPage(const QString& schema);
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;
    void Select(int rule) override;
    TqzDropDownComboBox* cmbLinkOwner() const { return m_cmbLinkOwner; }
    TqzDropDownComboBox* cmbLinkTable() const { return m_cmbLinkTable; }
    TqzDropDownComboBox* cmbLinkColumn() const { return m_cmbLinkColumn; }

private:
    QString m_schema;
    TqzDropDownComboBox* m_cmbLinkOwner;
    TqzDropDownComboBox* m_cmbLinkTable;
    TqzDropDownComboBox* m_cmbLinkColumn;
};

// A column of the parent table, in the mode that adds child rows.
class TDataGenParentPage : public TDataGenRulePage
{
    Q_OBJECT

public:
    TDataGenParentPage();
    void Clear() override;
    void Load(const TDataGenColumn& c) override;
    void Store(TDataGenColumn& c) override;
    QComboBox* cmbColumn() const { return m_cmbColumn; }

private:
    QComboBox* m_cmbColumn;
};
