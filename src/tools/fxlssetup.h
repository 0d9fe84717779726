#pragma once

// The report definition editor: one tab per definition of the data folder's "xlsdef"
// folder, the selected one's type, name, template, detail layout and three item lists.

#include "common/qzxls.h"

#include <QDialog>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QToolButton;
class TqzStringGrid;

class TfrmXLSSetup : public QDialog
{
    Q_OBJECT

public:
    // Opens the dialog modally over the main window; however it ends, the main window then
    // builds its report menu again. When the first definition cannot be read the dialog
    // does not open.
    static void ShowWindow();

    explicit TfrmXLSSetup(QWidget* parent = nullptr);

    // One tab per definition file, the first selected and loaded.
    void LoadDefinitionList();
    // Shows the selected tab's definition; a file that cannot be read leaves the fields
    // empty and raises EQzDocError.
    void LoadDefinition();
    // Checks the input; a failure is a warning on the control at fault and a quiet stop.
    void CheckInput();
    // Writes the shown definition (and drops the file of its old name after a rename).
    void SaveDefinition();
    // The window's place and the grids' column widths under the XLSSETUP key: read when
    // the key exists, written after the dialog closed.
    void LoadLayout();
    void SaveLayout() const;

    QTabBar* tabReport() const { return m_tabReport; }
    QComboBox* cmbDataType() const { return m_cmbDataType; }
    QLineEdit* txtName() const { return m_txtName; }
    QLineEdit* txtXlsFile() const { return m_txtXlsFile; }
    QLineEdit* txtBodyTop() const { return m_txtBodyTop; }
    QLineEdit* txtBodyCount() const { return m_txtBodyCount; }
    QRadioButton* rdoOutputType(int index) const { return m_rdoOutput[index]; }
    QGroupBox* grpOutputType() const { return m_grpOutput; }
    TqzStringGrid* grid(int part) const { return m_grids[part]; }
    QAction* actOk() const { return m_actOk; }
    QAction* actAdd() const { return m_actAdd; }
    QAction* actDelete() const { return m_actDelete; }
    QAction* actRefresh() const { return m_actRefresh; }
    QAction* actExit() const { return m_actExit; }
    // The row actions of a grid: 0 add, 1 delete, 2 up, 3 down.
    QAction* rowAction(int part, int which) const { return m_rowActions[part][which]; }
    bool Changed() const { return FChanged; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    QWidget* NewGridGroup(int part, const QString& title);
    void ClearGrid(int part);
    void AddGridRow(int part, int row, int col, const QString& caption);
    void OnChange();
    void UpdateActions();
    void cmbDataTypeSelect();
    void TypeRule(int typeIndex);
    void tabReportChanged(int index);
    void SelectTab(int index);
    void RowAction(int part, int which);
    bool FormCloseQuery();
    TqzRepData ChosenType() const;
    void Warn(const QString& message, QWidget* focus);
    void WarnCell(const QString& message, int part, int col, int row);

    QTabBar* m_tabReport = nullptr;
    QComboBox* m_cmbDataType = nullptr;
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtXlsFile = nullptr;
    QToolButton* m_btnXLSFile = nullptr;
    QLineEdit* m_txtBodyTop = nullptr;
    QLineEdit* m_txtBodyCount = nullptr;
    QGroupBox* m_grpOutput = nullptr;
    QRadioButton* m_rdoOutput[2] = {};
    TqzStringGrid* m_grids[3] = {};
    QAction* m_rowActions[3][4] = {};
    QAction* m_actOk = nullptr;
    QAction* m_actAdd = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actExit = nullptr;

    bool FChanged = false;
    bool m_filling = false;
    int m_shownTab = -1;      // the tab whose definition the fields show
    int m_typeIndex = -1;     // the remembered type (list index)
    QString m_rememberedName; // the name as loaded or last saved
};

void RegisterXLSSetupDialog();
void UnregisterXLSSetupDialog();
