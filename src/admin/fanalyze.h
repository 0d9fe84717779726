#pragma once

// The statistics dialog "統計情報": gathers or deletes optimizer statistics of the tables and
// indexes selected in an object window (DBMS_STATS), and analyzes its selected clusters
// (statistics, structure check, chained rows, which a grid then lists). One statement per
// object in list order; each object is deselected once its statement has run.

#include "shell/qzforms.h"

class QPushButton;
class TfrmObject;
class TqzCheckBox;
class TqzDBGridV;
class TqzNumEdit;
class TqzQuery;
class TqzRadioButton;

enum class TqzAnalyzeOption { Compute, Estimate, Delete, Structure, Chain };

// The statement for one object of the type code, or empty for a type the option has none for.
QString AnalyzeStatement(int objectType, TqzAnalyzeOption option, const QString& schema, const QString& name,
                         const QString& sample, bool cascade);

class TfrmAnalyze : public TqzForm
{
    Q_OBJECT

public:
    explicit TfrmAnalyze(TfrmObject& owner);
    // Shows the dialog modally over the object window and frees it when it closes.
    static void ShowWindow(TfrmObject& owner);

    TqzRadioButton* rdoComp() const { return m_rdoComp; }
    TqzRadioButton* rdoEst() const { return m_rdoEst; }
    TqzRadioButton* rdoDel() const { return m_rdoDel; }
    TqzRadioButton* rdoCheck() const { return m_rdoCheck; }
    TqzRadioButton* rdoChain() const { return m_rdoChain; }
    TqzNumEdit* txtSample() const { return m_txtSample; }
    TqzCheckBox* chkCascade() const { return m_chkCascade; }
    TqzDBGridV* grdChain() const { return m_grdChain; }
    TqzQuery* qryChain() const { return m_qryChain; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    TqzAnalyzeOption Option() const;
    void OnClick();
    void btnOkClick();

private:
    void BuildControls();

    TfrmObject& m_owner;
    TqzRadioButton* m_rdoComp = nullptr;
    TqzRadioButton* m_rdoEst = nullptr;
    TqzRadioButton* m_rdoDel = nullptr;
    TqzRadioButton* m_rdoCheck = nullptr;
    TqzRadioButton* m_rdoChain = nullptr;
    TqzNumEdit* m_txtSample = nullptr;
    TqzCheckBox* m_chkCascade = nullptr;
    TqzDBGridV* m_grdChain = nullptr;
    TqzQuery* m_qryChain = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
