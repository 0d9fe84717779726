#pragma once

// The REFRESH GROUP editor: shows a refresh group's schedule, rollback segment, refresh
// options and member materialized views; makes a group, makes an existing one again with the
// settings and members shown, refreshes it now and destroys it. Every change goes through
// SYS.DBMS_REFRESH: a changed group is destroyed and made again.

#include "editors/schema/refgroupmodel.h"
#include "editors/table/qzobjeditor.h"

class QIODevice;
class QToolButton;
class QTreeWidgetItem;
class TqzCheckBox;
class TqzListView;

class TfrmRefresh : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a group (empty name: a new one); an open window of that group comes to the
    // front instead and the call ends with the quiet stop.
    static TfrmRefresh* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);
    // Writes the MAKE block of the group as the dictionary holds it; nothing for a group that
    // does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzStrEdit* txtStartDate() const { return m_txtStartDate; }
    TqzStrEdit* txtNextDate() const { return m_txtNextDate; }
    TqzCheckBox* chk1() const { return m_chk1; }
    TqzCheckBox* chk2() const { return m_chk2; }
    TqzDropDownComboBox* cmbRBS() const { return m_cmbRBS; }
    TqzListView* lstChild() const { return m_lstChild; }
    TqzListView* lstSnap() const { return m_lstSnap; }
    QLineEdit* txtFind() const { return m_txtFind; }
    QToolButton* btnFind() const { return m_btnFind; }
    QToolButton* btnInsAll() const { return m_btnInsAll; }
    QToolButton* btnIns() const { return m_btnIns; }
    QToolButton* btnDel() const { return m_btnDel; }
    QToolButton* btnDelAll() const { return m_btnDelAll; }
    QAction* actUpdate() const { return m_actUpdate; }

    // The settings and members as the controls hold them now.
    TqzRefreshGroupDef Edited() const;
    QList<TqzMViewRef> Members() const;

    QStringList BuildScript() override;
    // Refresh now.
    void actUpdateExecute();
    void btnInsClick();
    void btnDelClick();
    void btnInsAllClick();
    void btnDelAllClick();
    void btnFindClick();
    void cmbRBSDropDown();
    void UpdateActions() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool LoadDefine() override;
    bool IsCreate() const override { return true; }
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourceDelete(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmRefresh(TfrmObject& owner);
    void BuildDefinePage();
    TqzListView* NewList(const char* name, QWidget* parent);
    // Moves the selected items (or all) from one list to the other, the target sorted.
    void MoveItems(TqzListView* from, TqzListView* to, bool all);
    static void Fill(TqzListView* list, const QList<TqzMViewRef>& refs);

    TqzStrEdit* m_txtStartDate = nullptr;
    TqzStrEdit* m_txtNextDate = nullptr;
    TqzCheckBox* m_chk1 = nullptr;
    TqzCheckBox* m_chk2 = nullptr;
    TqzDropDownComboBox* m_cmbRBS = nullptr;
    TqzListView* m_lstChild = nullptr;
    TqzListView* m_lstSnap = nullptr;
    QLineEdit* m_txtFind = nullptr;
    QToolButton* m_btnFind = nullptr;
    QToolButton* m_btnInsAll = nullptr;
    QToolButton* m_btnIns = nullptr;
    QToolButton* m_btnDel = nullptr;
    QToolButton* m_btnDelAll = nullptr;
    QAction* m_actUpdate = nullptr;
};
