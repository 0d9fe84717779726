#pragma once

// The VIEW editor: shows a view's columns with their comments, its whole CREATE OR REPLACE
// statement on the source page (where a new view is written and an existing one replaced),
// its rows on the data page and the plan of that query, its privileges and cross
// references. The definition page changes only comments. Compiling runs the triggers on the
// view again after the statements, from their DDL taken before anything ran.

#include "editors/schema/viewddl.h"
#include "editors/schema/viewmodel.h"
#include "editors/table/qzobjeditor.h"
#include "grid/rdatahost.h"

class QIODevice;
class QMenu;
class QSplitter;
class QToolButton;
class TfraCross;
class TfraData;
class TfraExplan;
class TfraGrant;
class TfraWhere;
class TqzQuery;
class TqzStringGrid;

// The columns of the column grid.
enum TViewGridCol { vcName = 0, vcType, vcSize, vcNotNull, vcDefault, vcComment, vcCount };

class TfrmView : public TqzObjEditor, public IDataFrameHost
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a view (empty name: a new one in `schema`); defTopRecord above 0 is the
    // data page's row limit. An open window of the view comes to the front instead and the
    // call ends with the quiet stop.
    static TfrmView* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                            int defTopRecord);
    // Writes the view's script as script output: the script options decide FORCE, the
    // column list and the schema prefix. New names, both given, script a copy. Nothing for a
    // view that is not found.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream,
                          const QString& newSchema = QString(), const QString& newName = QString());

    ~TfrmView() override;

    // The view's statements into s as the active page wants them: on the source page (and
    // for script output) the whole script, on any other page the changed comments.
    void BuildViewDDL(QStringList& s);

    // The report entries of the menus, one per view definition document.
    void SetReportList();
    // Writes the view's definition document of that report into a workbook file; false
    // when nothing was written.
    bool WriteExcelFile(const QString& repName, const QString& fileName);
    void ReportClick(QAction& entry);

    void txtNameExit(QWidget* control);
    void btnFindClick();
    void grdColumnEditButtonClick();
    void actSaveExecute();
    void actPrintExecute();
    void actDataGenerateExecute();
    QAction* actDataGenerate() const { return m_actDataGenerate; }
    void UpdateActions() override;
    void ChangedIsNew() override;

    // IDataFrameHost
    TDataHostKind DataHostKind() const override { return TDataHostKind::ViewEditor; }
    QString RecordLimitText() const override;
    QList<TDataHostColumn> ColumnFacts() const override;
    IObjectWindow* ObjectWindow() const override { return OwnerForm(); }
    void ReloadData() override;

    QLineEdit* txtComment() const;
    QLineEdit* txtFind() const;
    TqzStringGrid* grdColumn() const { return m_grdColumn; }
    QWidget* tabData() const { return m_tabData; }
    QWidget* tabExplan() const { return m_tabExplan; }
    QWidget* tabGrant() const { return m_tabGrant; }
    QWidget* tabCross() const { return m_tabCross; }
    TfraWhere* fraWhere() const { return m_fraWhere; }
    TfraData* fraData() const { return m_fraData; }
    TfraExplan* fraExplan() const { return m_fraExplan; }
    TfraGrant* fraGrant() const { return m_fraGrant; }
    TfraCross* fraCross() const { return m_fraCross; }
    QAction* actOutput() const { return m_actOutput; }
    QAction* actPrint() const { return m_actPrint; }
    QAction* actSave() const { return m_actSave; }
    QMenu* popOutput() const;

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    void Preset(const QString& schema) override;
    bool LoadDefine() override;
    void ShowPageData() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourcePrivileges(QStringList& s) override;
    void GetSourceGrant(QStringList& s) override;
    bool DropsBeforeCreate() const override { return false; }
    void ResetShownColumns() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzObjEditor;
    explicit TfrmView(TfrmObject& owner);
    void BuildDefinePage();
    void BuildDataPages();
    void BuildFramePages();
    void BuildOutputActions();
    void BuildDataGenerateAction();
    void ShowColumns(const QList<TqzViewColumn>& columns);
    QList<TqzViewColumn> GridColumns() const;
    // The request of the builder from the controls; changes-only marks from the baselines.
    TqzViewDDL DDLFromControls(bool scriptOutput) const;
    // The scripts of the triggers on the view, appended after a non-empty script; a trigger
    // whose script cannot be built stops the compile before anything runs.
    void AppendTriggerScripts(QStringList& s);
    void ResizeColumns();
    void ShowData();
    void ShowPlan();

    int m_defTopRecord = 0;
    TqzQuery* m_qryLenSem = nullptr;
    QWidget* m_pnlFieldTop = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QToolButton* m_btnFind = nullptr;
    TqzStringGrid* m_grdColumn = nullptr;
    QWidget* m_tabData = nullptr;
    QWidget* m_tabExplan = nullptr;
    QSplitter* m_splWhere = nullptr;
    QSplitter* m_splExplan = nullptr;
    TfraWhere* m_fraWhere = nullptr;
    TfraData* m_fraData = nullptr;
    TfraExplan* m_fraExplan = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
    QWidget* m_tabCross = nullptr;
    TfraCross* m_fraCross = nullptr;
    QAction* m_actOutput = nullptr;
    QAction* m_actDataGenerate = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
    QList<QAction*> m_reportEntries;
};
