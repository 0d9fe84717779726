#pragma once

// The editor of a stored program unit whose whole definition is source text: procedure,
// function, package, package body, type, type body and Java source. The source page holds the
// unit as a runnable CREATE OR REPLACE script above the list of its compile errors; a compile
// runs the script as written on the object window's main session (no preview) and lists the
// errors the dictionary then holds. Further pages show the unit's privileges and cross
// references.

#include "editors/table/qzobjeditor.h"
#include "plsql/sourcemodel.h"

#include <QPointer>

#include <optional>

class QIODevice;
class QListWidget;
class QMenu;
class QSplitter;
class TfraCross;
class TfraGrant;
class TfrmSample;

class TfrmSource : public TqzObjEditor
{
    Q_OBJECT

public:
    // The kind of editor of a unit type; null for a type this editor does not serve.
    static const TqzEditorKind* EditorKind(int objType);
    // The editor of a unit (empty name: a new one of that type in `schema`). An open window
    // of the unit comes to the front instead and the call ends with the quiet stop.
    static TfrmSource* Create(TfrmObject& owner, const QString& schema, const QString& name, int objType,
                              TOpenMode mode);
    // Writes the unit's script as script output; nothing for a unit the dictionary lacks.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, int objType,
                          QIODevice& stream);

    ~TfrmSource() override;

    // This editor's open sample viewer, null when none.
    QPointer<TfrmSample> SampleWindow;

    QListWidget* lstError() const { return m_lstError; }
    QSplitter* spl1() const { return m_spl1; }
    QWidget* tabGrant() const { return PrivilegesPage(); }
    QWidget* tabCross() const { return m_tabCross; }
    TfraGrant* fraGrant() const { return m_fraGrant; }
    TfraCross* fraCross() const { return m_fraCross; }
    QAction* actExec() const { return m_actExec; }
    QAction* actOutput() const { return m_actOutput; }
    QAction* actPrint() const { return m_actPrint; }
    QAction* actSave() const { return m_actSave; }
    QAction* actSample() const { return m_actSample; }
    QMenu* popOutput() const;

    // Fills the error list from the dictionary with the unit's errors, then those of the other
    // units a compiled script created (each item headed by its unit); true when it holds a row.
    bool ShowErrors(const QList<TqzCreatedUnit>& created = {});
    void lstErrorDblClick();
    // The schema or name box lost the focus: a blank text gets the type's template, else the
    // names in the text follow the box.
    void txtNameExit(QWidget* control);
    void actPrintExecute();
    void actSaveExecute();
    void actExecExecute();
    void actSampleExecute();
    void actDeleteExecute() override;
    void UpdateActions() override;
    void Compile(QObject* sender) override;
    // The error list's height, 0 while it is hidden.
    int ErrorListHeight() const;

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmSource(TfrmObject& owner, const TqzEditorKind& kind);
    void BuildSourcePage();
    void BuildFramePages();
    void BuildActions();
    void DoCompile();
    // The script of the unit from the dictionary, the declaration line always rewritten;
    // nothing for a new unit or one not found.
    std::optional<QStringList> LoadSource();
    std::optional<QStringList> LoadStoredSource();
    void SetSourceText(const QStringList& lines);
    void SetErrorListHeight(int height);
    // Opens the list at half the page; it keeps that share as the page is laid out or
    // resized, until the user moves the splitter.
    void ShowErrorListAtHalf();
    int HalfPageHeight() const;

    QSplitter* m_spl1 = nullptr;
    QListWidget* m_lstError = nullptr;
    QWidget* m_tabCross = nullptr;
    TfraGrant* m_fraGrant = nullptr;
    TfraCross* m_fraCross = nullptr;
    QAction* m_actExec = nullptr;
    QAction* m_actOutput = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actSample = nullptr;
    QStringList m_script;         // the script the last load read
    int m_saveHeight = 0;         // where the user last left the open error list
    bool m_errorListHalf = false; // the open list follows half the page's height
};
