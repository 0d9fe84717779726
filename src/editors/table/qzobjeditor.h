#pragma once

// The base of every object editor window: one schema object of one connection, loaded from
// the dictionary, changed by the user, and changed in the database through a script that the
// editor builds from its pages. The base holds what all editors share (the name panel, the
// page control with the definition and source pages, the four common actions and their menu,
// the duplicate-window test, captions, page switching, the compile sequence, reload, delete
// and the window size); an editor adds its pages and controls, its dictionary model and its
// statement builders through the hooks below.

#include "common/qzoption.h"
#include "editors/table/qzobjeditorrun.h"
#include "shell/qzforms.h"
#include "shell/qzstdctl.h"

#include <QList>
#include <QSize>

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

class QAction;
class QIODevice;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class TfraGrant;
class TfraMemo;
class TfrmObject;

// What an editor class tells the base about itself.
struct TqzEditorKind
{
    QString TypeWord; // opens the caption: "SEQUENCE"
    int ObjType = 0;  // object-type code, also the icon
    QString SizeKey;  // the window size's key below GUI
    int HelpContext = 0;
    QSize DesignedSize; // client size until a size is stored
    bool HasSchema = true;
};

class TqzObjEditor : public TqzForm
{
    Q_OBJECT

public:
    ~TqzObjEditor() override;

    // The caption of an existing object's window, which the duplicate test looks for.
    static QString ObjectCaption(const TqzEditorKind& kind, const QString& schema, const QString& name,
                                 const QString& database);
    // When a window of class `meta` is open for this existing object, brings it to the front
    // and ends the call with the quiet stop. A new object (empty name) never has one.
    static void AbortWhenOpen(const QMetaObject& meta, const TqzEditorKind& kind, TfrmObject& owner,
                              const QString& schema, const QString& name);

    const TqzEditorKind& Kind() const { return m_kind; }
    TfrmObject& Owner() const { return m_owner; }

    QTabWidget* pagObject() const { return m_pagObject; }
    QWidget* tabDefine() const { return m_tabDefine; }
    QWidget* tabSource() const { return m_tabSource; }
    TfraMemo* fraMemo() const { return m_fraMemo; }
    QToolBar* tolCmd() const { return m_tolCmd; }
    QWidget* pnlName() const { return m_pnlName; }
    QWidget* pnlPersonalColor() const { return m_pnlPersonalColor; }
    TqzDropDownComboBox* cmbSchema() const { return m_cmbSchema; }
    TqzStrEdit* txtName() const { return m_txtName; }
    QAction* actCompile() const { return m_actCompile; }
    QAction* actRefresh() const { return m_actRefresh; }
    QAction* actDelete() const { return m_actDelete; }
    QAction* actExit() const { return m_actExit; }
    QMenu* mnuObject() const { return m_mnuObject; }
    // The page shown, as the protocol sees it: a page change the editor refused never made
    // another page active.
    QWidget* ActivePage() const { return m_activePage; }
    QString Schema() const;
    QString ObjectName() const;
    // Puts an object's schema and name into the name panel as the dictionary holds them.
    void ShowName(const QString& schema, const QString& name);

    // The protocol's steps, public so that the object window and tests can drive them.
    void ShowDefine();
    bool pagObjectChanging();
    void pagObjectChange();
    // The statements a compile would run now, from the active page's pieces.
    virtual QStringList BuildScript();
    virtual void actDeleteExecute();
    void actExitExecute();
    void cmbSchemaDropDown();
    // Marks the editor modified and brings its actions up to date.
    void OnChange() override;
    virtual void UpdateActions();

    void ChangedIsNew() override;
    void Compile(QObject* sender) override;
    void Reload(QObject* sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // Replaces the preview, backups and execution window (tests).
    void SetDDLRunner(std::unique_ptr<TqzDDLRunner> runner);
    // The runner the compile goes through (for an editor with a compile of its own).
    TqzDDLRunner& DDLRunner() const { return *m_runner; }

protected:
    TqzObjEditor(TfrmObject& owner, const TqzEditorKind& kind);

    // The rest of the construction, once the editor's own controls exist: task button, icon,
    // queries, names and presets, opening page, new or existing, colour, first load. A
    // failure passes to the caller, which deletes the window.
    void Start(const QString& schema, const QString& name, TOpenMode mode);
    // Starts a just built editor; on failure the editor is deleted and the error passes on.
    static void Launch(TqzObjEditor* editor, const QString& schema, const QString& name, TOpenMode mode);
    // Opens an editor of class T for the object (empty name: a new one); a window of that
    // object already open comes to the front instead and the call ends with the quiet stop.
    // prepare sees the built editor before it starts.
    template <class T, class Prepare = std::nullptr_t>
    static T* Open(const TqzEditorKind& kind, TfrmObject& owner, const QString& schema, const QString& name,
                   TOpenMode mode, Prepare prepare = nullptr)
    {
        AbortWhenOpen(T::staticMetaObject, kind, owner, schema, name);
        auto* editor = new T(owner);
        if constexpr (!std::is_null_pointer_v<Prepare>) {
            try {
                prepare(*editor);
            } catch (...) {
                delete editor;
                throw;
            }
        }
        Launch(editor, schema, name, mode);
        return editor;
    }
    // Script output through a just built editor that is never shown: loads the object in
    // script mode on the definition page and writes the CREATE text the loader put into the
    // source editor. An object that is not found writes nothing. The editor is deleted.
    static void WriteScript(TqzObjEditor* editor, const QString& schema, const QString& name,
                            QIODevice& stream);

    // --- hooks ---
    virtual void PrepareQueries() {}
    // Presets that follow the schema and the name (before the first load).
    virtual void Preset(const QString& /*schema*/) {}
    // The page an opening mode selects; the base knows the source page only.
    virtual QWidget* OpeningPage(TOpenMode mode) const;
    // Fills the controls from the dictionary (an existing object) or with the defaults of a
    // new one; false when an existing object is not found.
    virtual bool LoadDefine() = 0;
    // Shows the data of the active page when it is neither definition nor source.
    virtual void ShowPageData() {}
    // Whether the active page holds edits of its own: leaving it changed asks to compile or
    // discard them, and a page shown loads again. An editor whose pages together make one
    // statement says so of its source page only.
    virtual bool ActivePageStandsAlone() const { return true; }
    // The object must be created (or dropped and created again) rather than altered.
    virtual bool IsCreate() const;
    // An existing object that is created again is dropped first.
    virtual bool DropsBeforeCreate() const { return true; }
    // The checks before a compile; each failing one warns, focuses its control and aborts.
    virtual void CheckCompile();
    virtual void GetSourceCreate(QStringList& s) = 0;
    virtual void GetSourceAlter(QStringList& /*s*/) {}
    virtual void GetSourceDrop(QStringList& s) = 0;
    // The statement of the delete action; the DROP of a compile unless the editor says so.
    virtual void GetSourceDelete(QStringList& s) { GetSourceDrop(s); }
    // The statements of the privileges page for its changed marks (that page active).
    virtual void GetSourcePrivileges(QStringList& /*s*/) {}
    // The privileges the object held, granted again after a re-create (any other page).
    virtual void GetSourceGrant(QStringList& /*s*/) {}
    // Pages that only an existing object has.
    virtual QList<QWidget*> ExistingOnlyPages() const;
    // Pages whose compile builds CREATE or ALTER from the controls: the definition page,
    // and any page of the editor's own that edits the same object.
    virtual QList<QWidget*> DefinitionPages() const { return {m_tabDefine}; }
    // Aftercare of a compile whose statements all ran, before the reload.
    virtual void AfterCompile() {}
    // Aftercare of a compile that failed or was stopped (the edits stay).
    virtual void CompileFailed() {}
    // The statements of the latest failed compile that ran without an error.
    const QStringList& StatementsRun() const { return m_statementsRun; }
    // Forgets the columns a data page was told to show: after a compile that ran its script
    // or found nothing to run, the reload shows every column of what stands now.
    virtual void ResetShownColumns() {}
    // The passwords that the built script holds, for the preview and the log to mask.

    // A page after the present ones; the editor's own pages.
    void AddPage(QWidget* page, const QString& caption);
    // The page whose statements come from GetSourcePrivileges; while it is active, no
    // privileges are granted again after a re-create.
    void SetPrivilegesPage(QWidget* page) { m_tabGrant = page; }
    // Adds a privileges page "権限" holding a new privileges frame, which it returns.
    TfraGrant* AddPrivilegesPage();
    QWidget* PrivilegesPage() const { return m_tabGrant; }
    QAction* NewAction(const QString& name, const QString& caption, const QString& hint, int image);
    // A tool button placed after the compile button.
    void AddToolAction(QAction* action);
    // Shows a warning, puts the focus on the control and ends the command quietly.
    [[noreturn]] static void Refuse(const QString& message, QWidget* focus);
    bool IsActive(const QWidget* page) const { return page && page == m_activePage; }
    // The lines of the source editor.
    QStringList SourceLines() const;
    // The source page is shown and its text holds only blanks.
    bool SourceEmptied() const;
    // Any edit of a control marks the editor modified.
    void WatchChanges(QWidget* control);
    // The end of a compile that ran its script or found nothing to run: the object exists,
    // the shown columns are forgotten and the active page loads again.
    void EndCompile();
    // Replaces a drop-down list, keeping the box's text; not an edit.
    void FillDropDown(TqzComboBox* box, const QStringList& items);

private:
    void BuildControls();
    void TabChanged(int index);
    void ShowSource();
    void Run(const std::function<void()>& command);
    void DoCompile();

    TfrmObject& m_owner;
    TqzEditorKind m_kind;
    std::unique_ptr<TqzDDLRunner> m_runner;
    QSize m_windowSize;
    bool m_sizeStored = false;
    QStringList m_statementsRun;

    QTabWidget* m_pagObject = nullptr;
    QWidget* m_tabDefine = nullptr;
    QWidget* m_tabSource = nullptr;
    TfraMemo* m_fraMemo = nullptr;
    QToolBar* m_tolCmd = nullptr;
    QWidget* m_pnlName = nullptr;
    TqzDropDownComboBox* m_cmbSchema = nullptr;
    TqzStrEdit* m_txtName = nullptr;
    QWidget* m_pnlPersonalColor = nullptr;
    QWidget* m_pnlHeader = nullptr; // tool bar, name panel and colour mark
    QAction* m_actCompile = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actExit = nullptr;
    QMenu* m_mnuObject = nullptr;
    QWidget* m_tabGrant = nullptr;
    QWidget* m_activePage = nullptr;
    bool m_switching = false;
};
