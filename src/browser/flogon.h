#pragma once

#include "common/qzcolor.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QEventLoop;
class QColor;
class QLineEdit;
class QToolBar;
class QTreeView;
class QPushButton;
class SavedLogonList;
class SavedLogonModel;
struct LogonDialogLayout;
class TqzConnection;
class TqzObjectSession;
struct TqzLogonRequest;
struct TqzObjectLogon;

// The identification-colour drop-down: named colours behind one entry that holds any other
// colour and opens the colour dialog when the user chooses it.
class TColorBoxEx : public QComboBox
{
    Q_OBJECT

public:
    explicit TColorBoxEx(QWidget* parent = nullptr);

    void AddColor(const QString& caption, TColor color);
    TColor Selected() const;
    // A colour that is not among the named ones goes into the custom entry.
    void SetSelected(TColor color);
    // Opens the colour dialog on the current colour; a confirmed colour becomes the
    // selection (true), a cancelled dialog changes nothing (false).
    bool PickCustomColor();

    static QString CustomCaption();

private:
    void Activated(int index);
    void SetCustomColor(TColor color);

    TColor m_current = clBtnFace;
};

// The logon dialog: user, password and connect identifier, the saved logon list, and the
// values the object window of a new connection starts with. Reached only through the two
// class functions; a dialog lives for one attempt.
class TfrmLogon : public QDialog
{
    Q_OBJECT

public:
    // The main window's logon command, the command-line logon (AutoPass: no dialog) and the
    // object window's connect action. True when an object window was created; a failed
    // logon shows its error and offers the dialog again with the values entered.
    static bool ShowWindow(const QString& DBName, const QString& UserID, const QString& Password, int Mode,
                           const QString& i_sCharSet, bool OS, bool AutoPass, int p_nAcsPoint);
    // Logs the connection on as SYSDBA: at once with AutoConnect, otherwise after the dialog.
    // The user, database and password come from and go back to the connection's parameters.
    static bool ShowWindowSysDBA(TqzConnection& DB, bool AutoConnect, int p_nAcsPoint);
    // The same for the SYSDBA session of an object window, which keeps the password to itself:
    // AutoConnect logs on with it, the dialog asks for another user and password.
    static bool ShowWindowSysDBA(TqzObjectSession& session, bool AutoConnect, int p_nAcsPoint);

    explicit TfrmLogon(QWidget* parent = nullptr);
    ~TfrmLogon() override;

    void LoadWindowSize();
    void SaveWindowSize();
    void LoadLogonList();
    void SaveLogonList(bool Connected);

    void actOkExecute();
    void actCancelExecute();
    void actUpExecute();
    void actDownExecute();
    void actDelExecute();
    void actImportExecute();
    // Enabling of every action (the Update handlers).
    void UpdateActions();
    void chkOSClick();
    void lstUserIDSelectItem();

    // The saved logons the list shows, in its order.
    const SavedLogonList& SavedLogons() const;

    // The secret-store key of a saved logon.
    static QString SecretKey(const QString& userID, const QString& database, int mode);

    QTreeView* lstUserID = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QAction* actUp = nullptr;
    QAction* actDown = nullptr;
    QAction* actDel = nullptr;
    QAction* actImport = nullptr;
    QAction* actOk = nullptr;
    QAction* actCancel = nullptr;
    QCheckBox* chkOS = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLineEdit* txtPassword = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QLineEdit* txtComment = nullptr;
    QComboBox* cmbMode = nullptr;
    QComboBox* cmbCharacterSet = nullptr;
    QComboBox* cmbAccessPoint = nullptr;
    TColorBoxEx* cbxPersonalColor = nullptr;
    QCheckBox* chkSave = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TqzSysDBAOpen =
        std::function<void(const QString& user, const QString& database, const QString& password)>;
    static bool RunSysDBALogon(QString user, QString database, QString password, bool AutoConnect,
                               int p_nAcsPoint, const TqzSysDBAOpen& open);
    void FormCreate();
    LogonDialogLayout Layout() const;
    void SetCheckOS(bool checked);
    void SelectCharSet(const QString& name);
    void AddNamedColors();
    void MoveSelected(int delta);
    int SelectedRow() const;
    // Asks for the password of a saved logon; it fills the password box when it comes, unless
    // the box was typed into or another logon was taken over meanwhile.
    void TakeOverPassword(int row);
    // Waits until the password asked for has come (the logon goes on without the dialog).
    // The main window's status bar while the secret store is asked.
    static void ShowStoreWait(bool waiting);
    void WaitForPassword();
    TqzObjectLogon LogonValues() const;

    SavedLogonModel* m_logons = nullptr; // owned (child)
    quint64 m_passwordRequest = 0;
    bool m_passwordPending = false;
    QEventLoop* m_passwordWaiter = nullptr; // while WaitForPassword runs
};

// The character sets offered, "UTF8" first.
QStringList LogonCharacterSets();

// Seams to what the dialog works with; an empty function restores the default.
// Creates the object window of a logon, throwing on failure (default: the object window).
using TqzLogonPerformer = std::function<void(const TqzObjectLogon&)>;
void SetLogonPerformer(TqzLogonPerformer performer);
// The net service names of the client's tnsnames.ora; a quiet stop ends the dialog.
using TqzNetServiceNames = std::function<void(QStringList&)>;
void SetNetServiceNamesSource(TqzNetServiceNames source);
// The colour dialog: true with the chosen colour when confirmed.
using TqzColorPicker = std::function<bool(QWidget* owner, QColor& color)>;
void SetColorPicker(TqzColorPicker picker);
// The import of saved logons of earlier versions, handed the saved logon list; true when
// rows were imported. Without one the import command stays disabled.
using TqzLogonImporter = std::function<bool(SavedLogonList& list)>;
void SetLogonImporter(TqzLogonImporter importer);

// Makes the dialog the shell's logon entry and the SYSDBA logon of the object windows.
void RegisterLogonDialog();
// Starts the logon that the logon entry will make for `request` without a dialog (the command
// line's, with its password) on a worker thread, so that it overlaps the building of the main
// window. A saved logon that changes what is sent makes the entry log on anew.
void StartLogonAhead(const TqzLogonRequest& request);
