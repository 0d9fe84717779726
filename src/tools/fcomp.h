#pragma once

// The object comparison window: two targets (a connection and a schema or "(全て)" each), the
// object types and the display filters; runs the comparison, lists its results, opens the
// compared objects and writes the list to a workbook or the clipboard. Every use opens a new
// window.

#include "browser/qztoolform.h"
#include "tools/compareobjects.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QToolBar;
class TqzDropDownComboBox;
class TqzListView;

class TfrmComp : public TqzToolForm
{
    Q_OBJECT

public:
    // A new window bound to the object window (nothing without one).
    static TfrmComp* ShowWindow(IObjectWindow* owner);

    TqzListView* lstComp() const { return m_lstComp; }
    QMenu* popComp() const { return m_popComp; }
    QMenu* popOutput() const;
    QCheckBox* chkEqual() const { return m_chkEqual; }
    QCheckBox* chkNotEqual() const { return m_chkNotEqual; }
    QCheckBox* chkOnly1() const { return m_chkOnly1; }
    QCheckBox* chkOnly2() const { return m_chkOnly2; }
    QComboBox* cmbDBName1() const { return cmbDBName(); }
    QComboBox* cmbDBName2() const { return m_cmbDBName2; }
    TqzDropDownComboBox* cmbSchema1() const { return m_cmbSchema1; }
    TqzDropDownComboBox* cmbSchema2() const { return m_cmbSchema2; }
    QToolBar* tolObject() const { return m_tolObject; }
    QWidget* pnlPersonalColor() const { return m_pnlPersonalColor; }
    TfrmObject* OwnerForm2() const;

    void cmbDBName1Change();
    void cmbDBName2Change();
    // Checks the choices, then compares.
    void btnExecClick();
    void DBChange(QObject* sender) override;
    void Reload(QObject* sender) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmComp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildTargetGroup(int target);
    void UpdateActions();
    // Fills a schema list with "(全て)" and the target's users, keeping its text.
    void FillSchemas(int target);
    QSet<int> ChosenTypes() const;
    void CompareObjects();
    void AddRow(const CompareRow& row);
    // Opens the selected row's object in target 1, target 2 or both, as its result allows.
    void OpenSelected(bool first, bool second);
    // Fills a connection list with the main window's and selects the entry of that text.
    static bool SelectEntry(QComboBox& box, const QString& text);

    QPointer<QWidget> m_ownerForm2;
    QCheckBox* m_chkEqual = nullptr;
    QCheckBox* m_chkNotEqual = nullptr;
    QCheckBox* m_chkOnly1 = nullptr;
    QCheckBox* m_chkOnly2 = nullptr;
    QComboBox* m_cmbDBName2 = nullptr;
    TqzDropDownComboBox* m_cmbSchema1 = nullptr;
    TqzDropDownComboBox* m_cmbSchema2 = nullptr;
    QToolBar* m_tolObject = nullptr;
    QWidget* m_pnlPersonalColor = nullptr;
    TqzListView* m_lstComp = nullptr;
    QMenu* m_popComp = nullptr;
    QAction* m_actExec = nullptr;
    QAction* m_actOutput = nullptr;
    QAction* m_actExcel = nullptr;
    QAction* m_actClipboard = nullptr;
    QAction* m_actExit = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actOpen1 = nullptr;
    QAction* m_actOpen2 = nullptr;
    bool m_running = false;
};

// Registers "オブジェクト比較" with the main window's commands.
void RegisterCompareWindow();
void UnregisterCompareWindow();
