#pragma once

// The TRIGGER editor: shows one DML trigger of a table or view, creates a new one, replaces
// an existing one and drops it. The statement is built from the header settings and the
// body; the editor runs it itself and lists the trigger's compile errors under the page.

#include "editors/table/qzobjeditor.h"
#include "editors/table/triggermodel.h"

class QGroupBox;
class QIODevice;
class QLabel;
class QListWidget;
class QSplitter;
class QToolButton;
class TfraCross;
class TqzCheckBox;
class TqzRadioButton;

class TfrmTrigger : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a trigger (empty name: a new one in `schema`, on `tableName` when given).
    // When a window of that trigger is open already it comes to the front and the call ends
    // with the quiet stop.
    static TfrmTrigger* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                               const QString& tableName);
    // Writes the CREATE OR REPLACE statement of the trigger as the dictionary holds it;
    // nothing for a trigger that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzDropDownComboBox* cmbTableOwner() const { return m_cmbTableOwner; }
    TqzDropDownComboBox* cmbTableName() const { return m_cmbTableName; }
    TqzRadioButton* rdoBefore() const { return m_rdoBefore; }
    TqzRadioButton* rdoAfter() const { return m_rdoAfter; }
    TqzRadioButton* rdoInstead() const { return m_rdoInstead; }
    TqzCheckBox* chkInsert() const { return m_chkInsert; }
    TqzCheckBox* chkUpdate() const { return m_chkUpdate; }
    TqzCheckBox* chkDelete() const { return m_chkDelete; }
    TqzStrEdit* txtUpdCol() const { return m_txtUpdCol; }
    QToolButton* btnField() const { return m_btnField; }
    TqzCheckBox* chkRow() const { return m_chkRow; }
    TqzStrEdit* txtOld() const { return m_txtOld; }
    TqzStrEdit* txtNew() const { return m_txtNew; }
    TqzStrEdit* txtWhen() const { return m_txtWhen; }
    TfraMemo* fraBodyMemo() const { return m_fraBodyMemo; }
    TfraMemo* fraSourceMemo() const { return fraMemo(); }
    QListWidget* lstError() const { return m_lstError; }
    QWidget* tabCross() const { return m_tabCross; }
    TfraCross* fraCross() const { return m_fraCross; }
    // Lines written ahead of the body when the source was last built.
    int HeaderCount() const { return m_headerCount; }

    // The header settings as the controls hold them now, with the body editor's lines.
    TqzTriggerDef Edited() const;

    void chkRowClick();
    void chkUpdateClick();
    void btnFieldClick();
    void lstErrorDblClick();
    // Fills the error list from the dictionary; true when it lists an error.
    bool ShowErrors();
    void Compile(QObject* sender) override;

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    void Preset(const QString& schema) override;
    bool LoadDefine() override;
    void ShowPageData() override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TqzObjEditor;
    explicit TfrmTrigger(TfrmObject& owner);
    void BuildDefinePage();
    QGroupBox* BuildHead();
    void BuildCrossPage();
    void ShowDef(const TqzTriggerDef& def);
    // Puts the error list under the active page, as high as its content asks.
    void PlaceErrorList();
    void DoCompile();

    int m_headerCount = 0;
    TqzDropDownComboBox* m_cmbTableOwner = nullptr;
    TqzDropDownComboBox* m_cmbTableName = nullptr;
    TqzRadioButton* m_rdoBefore = nullptr;
    TqzRadioButton* m_rdoAfter = nullptr;
    TqzRadioButton* m_rdoInstead = nullptr;
    TqzCheckBox* m_chkInsert = nullptr;
    TqzCheckBox* m_chkUpdate = nullptr;
    TqzCheckBox* m_chkDelete = nullptr;
    QLabel* m_lblUpdCol = nullptr;
    TqzStrEdit* m_txtUpdCol = nullptr;
    QToolButton* m_btnField = nullptr;
    TqzCheckBox* m_chkRow = nullptr;
    TqzStrEdit* m_txtOld = nullptr;
    TqzStrEdit* m_txtNew = nullptr;
    QLabel* m_lblWhen = nullptr;
    TqzStrEdit* m_txtWhen = nullptr;
    TfraMemo* m_fraBodyMemo = nullptr;
    QListWidget* m_lstError = nullptr;
    QSplitter* m_splDefine = nullptr;
    QSplitter* m_splSource = nullptr;
    QSplitter* m_splCross = nullptr;
    QWidget* m_tabCross = nullptr;
    TfraCross* m_fraCross = nullptr;
};
