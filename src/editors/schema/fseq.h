#pragma once

// The SEQUENCE editor: shows, creates, alters, advances and drops one sequence. A new last
// number cannot be altered: the sequence is dropped, created again from that number and the
// privileges it carried are granted again.

#include "editors/schema/seqmodel.h"
#include "editors/table/qzobjeditor.h"

class QIODevice;
class QLabel;
class QPushButton;
class TfraCross;
class TfraGrant;
class TqzCheckBox;
class TqzNumEdit;

class TfrmSeq : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a sequence (empty name: a new one in `schema`). When a window of that
    // sequence is open already it comes to the front and the call ends with the quiet stop.
    static TfrmSeq* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);
    // Writes the CREATE statement of the sequence as the dictionary holds it; nothing for a
    // sequence that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzNumEdit* txtLastNo() const { return m_txtLastNo; }
    TqzNumEdit* txtMin() const { return m_txtMin; }
    TqzNumEdit* txtMax() const { return m_txtMax; }
    TqzNumEdit* txtInc() const { return m_txtInc; }
    TqzNumEdit* txtCache() const { return m_txtCache; }
    TqzCheckBox* chkNoMin() const { return m_chkNoMin; }
    TqzCheckBox* chkNomax() const { return m_chkNomax; }
    TqzCheckBox* chkCycle() const { return m_chkCycle; }
    TqzCheckBox* chkOrder() const { return m_chkOrder; }
    QLabel* lblLastNo() const { return m_lblLastNo; }
    QWidget* pnlCurrent() const { return m_pnlCurrent; }
    QLabel* lblCurrentValue() const { return m_lblCurrentValue; }
    QAction* actInc() const { return m_actInc; }
    QWidget* tabGrant() const { return m_tabGrant; }
    TfraGrant* fraGrant() const { return m_fraGrant; }
    QWidget* tabCross() const { return m_tabCross; }
    TfraCross* fraCross() const { return m_fraCross; }

    // The definition as the controls hold it now.
    TqzSequenceDef Edited() const;

    void actIncExecute();
    void chkNoMinClick();
    void chkNomaxClick();
    void UpdateActions() override;
    void ChangedIsNew() override;

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourcePrivileges(QStringList& s) override;
    void GetSourceGrant(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmSeq(TfrmObject& owner);
    void BuildDefinePage();
    // The privileges and cross-reference pages.
    void BuildFramePages();
    void ShowDef(const TqzSequenceDef& def);

    TqzSequenceDef m_loaded; // what the controls showed after the last load
    QLabel* m_lblLastNo = nullptr;
    TqzNumEdit* m_txtLastNo = nullptr;
    TqzNumEdit* m_txtMin = nullptr;
    TqzCheckBox* m_chkNoMin = nullptr;
    TqzNumEdit* m_txtMax = nullptr;
    TqzCheckBox* m_chkNomax = nullptr;
    TqzNumEdit* m_txtInc = nullptr;
    TqzCheckBox* m_chkCycle = nullptr;
    TqzCheckBox* m_chkOrder = nullptr;
    TqzNumEdit* m_txtCache = nullptr;
    QWidget* m_pnlCurrent = nullptr;
    QLabel* m_lblCurrent = nullptr;
    QLabel* m_lblCurrentValue = nullptr;
    QPushButton* m_btnInc = nullptr;
    QAction* m_actInc = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
    QWidget* m_tabCross = nullptr;
    TfraCross* m_fraCross = nullptr;
};
