#pragma once

// The pluggable database editor: creates one PDB in the container database of its connection,
// from the seed, as a clone, by plugging in an unplugged PDB or as a proxy, with storage limits
// and file name conversion. The session's DB_CREATE_FILE_DEST points at the chosen folder for
// the run and is set back afterwards, whatever happens.

#include "editors/table/qzobjeditor.h"
#include "multitenant/pdbsql.h"

class IObjectWindow;
class QComboBox;
class TqzCheckBox;
class TqzComboBox;
class TqzNumEdit;
class TqzQuery;
class TqzStrEdit;
class TqzStringGrid;

class TfrmPdb : public TqzObjEditor
{
    Q_OBJECT

public:
    // Opens the editor of the kind for the connection; sourcePdb is the clone source to
    // preselect. Null when a clone finds no PDB open read only (after the warning). A list that
    // cannot be read ends the call with its error or a quiet stop, and no editor opens.
    static TfrmPdb* Create(IObjectWindow* owner, const QString& sourcePdb, TPdbProcMode mode);

    TPdbProcMode Mode() const { return L_wPdbProcMode; }
    QString BeforeCreateDir() const { return L_wBeforeCreateDir; }
    QTabWidget* pagPdb() const { return pagObject(); }
    QWidget* tabNomal() const { return m_tabNomal; }
    QWidget* tabClone() const { return m_tabClone; }
    QWidget* tabPlugIn() const { return m_tabPlugIn; }
    QWidget* tabProxy() const { return m_tabProxy; }
    QWidget* tabStorage() const { return m_tabStorage; }
    TqzStrEdit* txtUser() const { return m_txtUser; }
    TqzStrEdit* txtPassword1() const { return m_txtPassword1; }
    TqzStrEdit* txtPassword2() const { return m_txtPassword2; }
    TqzStrEdit* txtDefTbsName() const { return m_txtDefTbsName; }
    TqzComboBox* cmbSourcePdb() const { return m_cmbSourcePdb; }
    TqzComboBox* cmbDbLink() const { return m_cmbDbLink; }
    TqzStrEdit* txtXmlFile() const { return m_txtXmlFile; }
    TqzComboBox* cmbDefChangePath() const { return m_cmbDefChangePath; }
    TqzStringGrid* grdDefChangePath() const { return m_grdDefChangePath; }
    TqzComboBox* cmbDbLinkProxy() const { return m_cmbDbLinkProxy; }
    TqzStrEdit* txtRefDbName() const { return m_txtRefDbName; }
    TqzNumEdit* txtPortProxy() const { return m_txtPortProxy; }
    TqzStrEdit* txtCreateDir() const { return m_txtCreateDir; }
    TqzCheckBox* chkSizeLimitTotal() const { return m_chkSizeLimitTotal; }
    TqzNumEdit* txtSizeLimitTotal() const { return m_txtSizeLimitTotal; }
    TqzComboBox* cmbSizeLimitTotalUnit() const { return m_cmbSizeLimitTotalUnit; }
    TqzCheckBox* chkSizeLimitTemp() const { return m_chkSizeLimitTemp; }
    TqzNumEdit* txtSizeLimitTemp() const { return m_txtSizeLimitTemp; }
    TqzComboBox* cmbSizeLimitTempUnit() const { return m_cmbSizeLimitTempUnit; }
    TqzComboBox* cmbFileConv() const { return m_cmbFileConv; }
    TqzStringGrid* grdFiles() const { return m_grdFiles; }

    // The fields as the statement reads them, and the statement.
    TPdbDefinition Definition() const;
    QStringList MakeSQL() const;
    // Warns about the first problem of the input, shows its page and control; true then.
    bool CheckInput();
    void cmbFileConvSelect();
    void cmbDbLinkDropDown();
    void cmbDbLinkProxyDropDown();

    // The create, asked first; the editor closes once the PDB stands.
    void Compile(QObject* sender) override;
    // The editor closes with its connection.
    void DBChange(QObject* sender) override;
    // The create stays offered whatever was edited.
    void UpdateActions() override {}

protected:
    // The two columns of each grid share its width.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The lists of the connection and the pages of the kind.
    void Preset(const QString& schema) override;
    QWidget* OpeningPage(TOpenMode mode) const override;
    // The pages fill one statement: only the source page holds edits of its own.
    bool ActivePageStandsAlone() const override { return IsActive(tabSource()); }
    bool LoadDefine() override { return true; }
    void GetSourceCreate(QStringList& s) override { s = MakeSQL(); }
    void GetSourceDrop(QStringList& /*s*/) override {}
    QList<QWidget*> ExistingOnlyPages() const override { return {}; }

private:
    friend class TqzObjEditor;
    static const TqzEditorKind& EditorKind();
    explicit TfrmPdb(TfrmObject& owner);
    void BuildControls();
    void CreatePdb();
    // The PDB of the name stands in the container.
    bool PdbExists(const QString& name);
    void SetCreateDir();
    void SetSourcePdb(const QString& name);
    void SetDbLink(TqzComboBox* box, bool unused);
    // Runs the statement on the main session with the editor's query.
    void RunSessionStatement(const QString& sql);
    void GridSelectCell(TqzStringGrid* grid, int col, int row);
    void GridEdited(TqzStringGrid* grid, int row, const QString& value);
    bool RefuseOn(const QString& message, QWidget* page, QWidget* control);

    TPdbProcMode L_wPdbProcMode = TPdbProcMode::ppNomal;
    QString L_wBeforeCreateDir;
    QString m_sourcePdb;        // the clone source to preselect
    bool* m_noSource = nullptr; // set when a clone finds no source
    TqzQuery* m_qrySub = nullptr;
    QWidget* m_tabNomal = nullptr;
    QWidget* m_tabClone = nullptr;
    QWidget* m_tabPlugIn = nullptr;
    QWidget* m_tabProxy = nullptr;
    QWidget* m_tabStorage = nullptr;
    TqzStrEdit* m_txtUser = nullptr;
    TqzStrEdit* m_txtPassword1 = nullptr;
    TqzStrEdit* m_txtPassword2 = nullptr;
    TqzStrEdit* m_txtDefTbsName = nullptr;
    TqzComboBox* m_cmbSourcePdb = nullptr;
    TqzComboBox* m_cmbDbLink = nullptr;
    TqzStrEdit* m_txtXmlFile = nullptr;
    TqzComboBox* m_cmbDefChangePath = nullptr;
    TqzStringGrid* m_grdDefChangePath = nullptr;
    TqzComboBox* m_cmbDbLinkProxy = nullptr;
    TqzStrEdit* m_txtRefDbName = nullptr;
    TqzNumEdit* m_txtPortProxy = nullptr;
    TqzStrEdit* m_txtCreateDir = nullptr;
    TqzCheckBox* m_chkSizeLimitTotal = nullptr;
    TqzNumEdit* m_txtSizeLimitTotal = nullptr;
    TqzComboBox* m_cmbSizeLimitTotalUnit = nullptr;
    TqzCheckBox* m_chkSizeLimitTemp = nullptr;
    TqzNumEdit* m_txtSizeLimitTemp = nullptr;
    TqzComboBox* m_cmbSizeLimitTempUnit = nullptr;
    TqzComboBox* m_cmbFileConv = nullptr;
    TqzStringGrid* m_grdFiles = nullptr;
};
