#pragma once

#include "common/qzoption.h"

#include <QDialog>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TqzMemo;
class TqzNumEdit;
class TqzShortCutTree;

// The options dialog ("オプション"): every page bound to a field of the option record, the
// shortcut page over the main window's commands. OK checks the boxes with the dialog open,
// then writes the record and applies what takes effect at once; Cancel changes nothing.
class TfrmOption : public QDialog
{
    Q_OBJECT

public:
    // Opens the dialog modally over the main window; true after OK.
    static bool ShowWindow();

    explicit TfrmOption(QWidget* parent = nullptr);
    ~TfrmOption() override;

    // An empty or missing SQL*Plus program is looked for below the Oracle home.
    static void GetProgramPath();
    // Every control from its field; the shortcut tree from the commands.
    void LoadControls();
    // Every control into its field, then the shortcuts, the open object windows and the
    // date and time formats.
    void SaveControls();

    QTabWidget* pagOption() const { return m_pagOption; }
    TqzShortCutTree* lstShortCut() const { return m_lstShortCut; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // A folder box's text as stored: trimmed, ending in "/"; empty stays empty.
    static QString FolderValue(const QString& text);
    // The spreadsheet column name of a 0-based index ("A", ..., "IV").
    static QString ColumnName(int index);

private:
    struct Binding
    {
        std::function<void()> load;
        std::function<void()> save;
    };
    struct FontSelector
    {
        QListWidget* list = nullptr;
        TqzNumEdit* size = nullptr;
        QLabel* sample = nullptr;
    };

    QWidget* BuildObjectListPage();
    QWidget* BuildDefinePage();
    QWidget* BuildSQLPage();
    QWidget* BuildQueryPage();
    QWidget* BuildOutputPage();
    QWidget* BuildOutput2Page();
    QWidget* BuildOtherPage();
    QWidget* BuildOther2Page();

    // Controls and the field they show, one row of the binding table each.
    void Bind(QAbstractButton* box, bool TqzOption::*field);
    void BindText(QLineEdit* box, QString TqzOption::*field);
    void BindFolder(QLineEdit* box, QString TqzOption::*field);
    void BindNumber(TqzNumEdit* box, int TqzOption::*field, int shown = 0);
    template <typename T> void BindIndex(QButtonGroup* group, T TqzOption::*field);
    template <typename T> void BindIndex(QComboBox* list, T TqzOption::*field);
    void BindFont(const FontSelector& selector, QString TqzOption::*nameField, int TqzOption::*sizeField);

    FontSelector NewFontSelector(const QString& title, const char* prefix, QWidget*& box);
    QLineEdit* NewFolderRow(QWidget* page, const char* boxName, const char* buttonName,
                            const QString& prompt);
    void BrowseFolder(QLineEdit* box, const QString& prompt);
    void BrowseFormFile(QLineEdit* box);
    void BrowseSQLPlus();
    void UpdateEnabling();
    void btnOkClick();
    // The page of the failing check's box current, its message, the focus on the box; false.
    bool Fail(QWidget* box, const QString& message);
    bool CheckInput();
    void btnHelpClick();

    std::vector<Binding> m_bindings;
    QTabWidget* m_pagOption = nullptr;
    TqzShortCutTree* m_lstShortCut = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QGroupBox* m_grpSqlBuilder = nullptr;
    FontSelector m_dataFont;
    FontSelector m_diagramFont;
    FontSelector m_gridFont;
};

// Makes the main window's option command open the dialog.
void RegisterOptionDialog();
void UnregisterOptionDialog();
