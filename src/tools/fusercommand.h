#pragma once

#include "shell/qzusermenu.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QToolButton;
class TqzCheckBox;
class TqzHotKeyEdit;
class TqzMemo;
class TqzNumEdit;
class TqzStrEdit;

// The editor of the user commands ("ユーザー定義コマンド"): the command files listed by their
// order, the one selected shown in the input controls, saved, added under another name,
// deleted or read again. Every save writes its file at once; the menus follow when the
// dialog closes.
class TfrmUserCommand : public QDialog
{
    Q_OBJECT

public:
    // Opens the dialog modally over the main window. However it ends, the main window then
    // builds its command menu again, and every object window its copy. When the first
    // command cannot be shown the dialog does not open and the error passes on.
    static void ShowWindow();

    explicit TfrmUserCommand(QWidget* parent = nullptr);
    ~TfrmUserCommand() override;

    // Lists the command files by their order, selects the first and shows it.
    void LoadCommandList();
    // Shows the selected command (or nothing) in the input controls. A file that cannot be
    // read or is refused leaves them empty and raises EQzDocError.
    void ShowCommand();
    // Writes the input into the command file of the typed name and lists it. An empty name
    // or statement is a warning and a quiet stop; a failed write raises and changes nothing.
    void SaveCommand();

    QListWidget* lstCommand() const { return m_lstCommand; }
    TqzStrEdit* txtName() const { return m_txtName; }
    TqzNumEdit* txtSeq() const { return m_txtSeq; }
    TqzHotKeyEdit* hkShortCut() const { return m_hkShortCut; }
    TqzCheckBox* chkDialog() const { return m_chkDialog; }
    TqzCheckBox* chkError() const { return m_chkError; }
    TqzCheckBox* chkSQLWindow() const { return m_chkSQLWindow; }
    TqzMemo* txtSQL() const { return m_txtSQL; }
    QToolButton* btnSave() const { return m_btnSave; }
    QToolButton* btnAdd() const { return m_btnAdd; }
    QToolButton* btnDelete() const { return m_btnDelete; }
    QToolButton* btnUndo() const { return m_btnUndo; }
    QToolButton* btnExit() const { return m_btnExit; }
    bool Modified() const { return FModified; }

public slots:
    // Escape, the close box and "終了(&X)" ask first when the input was changed.
    void reject() override;

private:
    void CreateControls();
    void OnChange();
    void UpdateButtons();
    void lstCommandClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnUndoClick();
    // May the dialog close? Asks about changed input; a failed save keeps it open.
    bool FormCloseQuery();
    // Shows the list's entries and selects the row without running the click handler.
    void FillList(int selectRow);
    void SelectRow(int row);

    QListWidget* m_lstCommand;
    TqzStrEdit* m_txtName;
    TqzNumEdit* m_txtSeq;
    TqzHotKeyEdit* m_hkShortCut;
    TqzCheckBox* m_chkDialog;
    TqzCheckBox* m_chkError;
    TqzCheckBox* m_chkSQLWindow;
    TqzMemo* m_txtSQL;
    QToolButton* m_btnSave = nullptr;
    QToolButton* m_btnAdd = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QToolButton* m_btnUndo = nullptr;
    QToolButton* m_btnExit = nullptr;

    // The listed commands (file name without extension, and order), as the list shows them.
    QList<TqzUserCommandEntry> m_entries;
    int FBIndex = -1;       // the row of the command shown
    bool FModified = false; // the input changed since it was shown or saved
    bool m_filling = false; // controls and list are being set by the dialog itself
};

// Registers "ユーザー定義コマンドの登録" with the main window's commands.
void RegisterUserCommandDialog();
void UnregisterUserCommandDialog();
