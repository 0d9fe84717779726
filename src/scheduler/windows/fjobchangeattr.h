#pragma once

// The change-attribute dialog: which attribute of which steps of a chain (chain mode, from the
// chain editor) or of a running chain (running mode, from the job run history window) is set,
// and to what. The dialog reads the steps that can be chosen; its callers build and run the
// statement from its choices.

#include "scheduler/qzjob.h"
#include "scheduler/windows/answerbuttons.h"
#include "scheduler/windows/chainsql.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class TfrmObject;
class TqzDropDownComboBox;
class TqzStepPicker;

class TfrmJobAttributeMsg : public QDialog
{
    Q_OBJECT

public:
    // The steps and the value lists are read on the connection's main session.
    TfrmJobAttributeMsg(TfrmObject& connection, QWidget* parent);

    void SetOwnerName(const QString& owner) { m_ownerName = owner; }
    void SetChainName(const QString& chain) { m_chainName = chain; }
    void SetJobName(const QString& job) { m_jobName = job; }
    // sqlAlterChainStep: chain mode; sqlAlterRunChainStep: running mode.
    void SetSQLType(TJobSQLType type) { m_sqlType = type; }
    // Prepares the mode and fills the lists; the caller's steps, one a line, start as targets.
    void ShowData(const QString& selectStepList);

    // The radio index of the attribute chosen, 0 (SKIP) to 7 (STATE).
    int AttributeIndex() const;
    TqzStepAttrChoice Attribute() const { return static_cast<TqzStepAttrChoice>(AttributeIndex()); }
    // The value box read as a Boolean.
    bool Value() const;
    // STATE's value: the state, "FAILED" followed by the error code for FAILED.
    QString StateValue() const;
    QStringList Targets() const;

    QLabel* lblMsg() const { return m_lblMsg; }
    QRadioButton* rdoChangeAttr(int index) const;
    QComboBox* cmbAttrValue() const { return m_cmbAttrValue; }
    TqzDropDownComboBox* cmbAttrSchema() const { return m_cmbAttrSchema; }
    TqzDropDownComboBox* cmbAttrObject() const { return m_cmbAttrObject; }
    QComboBox* cmbAttrStateValue() const { return m_cmbAttrStateValue; }
    QLineEdit* txtErrorCode() const { return m_txtErrorCode; }
    TqzStepPicker* picker() const { return m_picker; }
    QPushButton* btnYes() const { return m_answers->btnYes(); }
    QPushButton* btnNo() const { return m_answers->btnNo(); }
    QPushButton* btnCancel() const { return m_answers->btnCancel(); }

    void rdoChangeAttrClick();
    void cmbAttrStateValueChange();
    void cmbAttrSchemaDropDown();
    void cmbAttrObjectDropDown();
    void btnYesClick();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildValues();

    TfrmObject& m_connection;
    QString m_ownerName;
    QString m_chainName;
    QString m_jobName;
    TJobSQLType m_sqlType = sqlAlterChainStep;
    QLabel* m_lblMsg = nullptr;
    QButtonGroup* m_rdoChangeAttr = nullptr;
    QComboBox* m_cmbAttrValue = nullptr;
    QLabel* m_lblAttrSchema = nullptr;
    TqzDropDownComboBox* m_cmbAttrSchema = nullptr;
    QLabel* m_lblAttrObject = nullptr;
    TqzDropDownComboBox* m_cmbAttrObject = nullptr;
    QLabel* m_lblAttrStateValue = nullptr;
    QComboBox* m_cmbAttrStateValue = nullptr;
    QLabel* m_lblErrorCode = nullptr;
    QLineEdit* m_txtErrorCode = nullptr;
    TqzStepPicker* m_picker = nullptr;
    TqzAnswerButtons* m_answers = nullptr;
};

// The chain editor's change of one attribute of its selected steps: asks, runs the one block
// naming all target steps and tells it. Returns whether it ran.
bool ChangeChainStepAttribute(QWidget* parent, TfrmObject& connection, const QString& schema,
                              const QString& chain, const QStringList& selectedSteps);
