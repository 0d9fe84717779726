#include "scheduler/windows/fjobprogram.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct ProgramType
{
    const char* Name;
    TJobType Code;
};
constexpr ProgramType kTypes[] = {{"PLSQL_BLOCK", typPLSQL_BLOCK}, {"STORED_PROCEDURE", typSTORED_PROCEDURE},
                                  {"EXECUTABLE", typEXECUTABLE},   {"EXTERNAL_SCRIPT", typEXTERNAL_SCRIPT},
                                  {"SQL_SCRIPT", typSQL_SCRIPT},   {"BACKUP_SCRIPT", typBACKUP_SCRIPT}};
constexpr int kColName = 0;
constexpr int kColType = 1;
constexpr int kColDefault = 2;

TJobType TypeCode(const QString& name)
{
    for (const ProgramType& type : kTypes)
        if (name == QLatin1String(type.Name))
            return type.Code;
    return typPLSQL_BLOCK;
}

QString Trimmed(const QString& text)
{
    return TrimWhiteSpace(text);
}

} // namespace

const TqzJobEditorKind& TfrmJobProgram::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("PROGRAM"), otJobProgram, QStringLiteral("PROGRAM"), 52100, QSize(560, 420), true},
        QStringLiteral("PROGRAM"),
        QStringLiteral("プログラム"),
        sqlSelProgram};
    return kind;
}

TfrmJobProgram* TfrmJobProgram::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                       TOpenMode mode)
{
    return OpenEditor<TfrmJobProgram>(owner, schema, name, mode);
}

TfrmJobProgram::TfrmJobProgram(TfrmObject& owner)
    : TqzJobEditor(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobProgram"));
    BuildDefinePage();
    BuildArgumentPage();
    // A page change shows the argument page from the controls as they stand: the program is
    // read again only by a reload or after an apply.
    disconnect(pagObject(), &QTabWidget::currentChanged, this, nullptr);
    connect(pagObject(), &QTabWidget::currentChanged, this, &TfrmJobProgram::PageChanged);
}

void TfrmJobProgram::BuildDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine());
    auto* head = new QGridLayout;
    m_cmbType = Track(new TqzComboBox(tabDefine()));
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    for (const ProgramType& type : kTypes)
        m_cmbType->addItem(QString::fromLatin1(type.Name));
    head->addWidget(new QLabel(QStringLiteral("タイプ"), tabDefine()), 0, 0);
    head->addWidget(m_cmbType, 0, 1);
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), tabDefine()));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    head->addWidget(m_chkEnabled, 0, 2);
    m_txtComment = Track(new TqzStrEdit(tabDefine()));
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    head->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine()), 1, 0);
    head->addWidget(m_txtComment, 1, 1, 1, 2);
    head->setColumnStretch(1, 1);
    page->addLayout(head);

    m_pnlPLSQL = new QWidget(tabDefine());
    m_pnlPLSQL->setObjectName(QStringLiteral("pnlPLSQL"));
    auto* plsql = new QVBoxLayout(m_pnlPLSQL);
    plsql->setContentsMargins(0, 0, 0, 0);
    m_fraPLSQL = new TfraMemo(m_pnlPLSQL);
    m_fraPLSQL->setObjectName(QStringLiteral("fraPLSQL"));
    m_fraPLSQL->txtSQL()->OnChange = [this](TEditor*) {
        if (!m_loading)
            OnChange();
    };
    plsql->addWidget(m_fraPLSQL);
    page->addWidget(m_pnlPLSQL, 1);

    m_pnlObject = new QWidget(tabDefine());
    m_pnlObject->setObjectName(QStringLiteral("pnlObject"));
    auto* object = new QVBoxLayout(m_pnlObject);
    object->setContentsMargins(0, 0, 0, 0);
    auto* grpOption = new QGroupBox(m_pnlObject);
    grpOption->setObjectName(QStringLiteral("grpOption"));
    auto* options = new QVBoxLayout(grpOption);
    const auto radio = [&](const char* name, const QString& caption) {
        auto* r = new TqzRadioButton(caption, grpOption);
        r->setObjectName(QString::fromLatin1(name));
        options->addWidget(r);
        connect(r, &QAbstractButton::clicked, this, [this] {
            if (m_loading)
                return;
            OnChange();
            TypeChanged();
        });
        return r;
    };
    m_rdoProcedure = radio("rdoProcedure", QStringLiteral("ストアド・プロシージャ"));
    m_rdoPackage = radio("rdoPackage", QStringLiteral("ストアド・プロシージャ（パッケージ）"));
    m_rdoRemote = radio("rdoRemote", QStringLiteral("リモート・ストアド・プロシージャ"));
    object->addWidget(grpOption);

    m_pnlProcedure = new QWidget(m_pnlObject);
    m_pnlProcedure->setObjectName(QStringLiteral("pnlProcedure"));
    auto* procedure = new QGridLayout(m_pnlProcedure);
    procedure->setContentsMargins(0, 0, 0, 0);
    const auto combo = [&](const char* name) {
        auto* c = Track(new TqzDropDownComboBox(m_pnlProcedure));
        c->setObjectName(QString::fromLatin1(name));
        c->SetEditable(true);
        c->SetCharCase(TEditCharCase::ecUpperCase);
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (!m_loading)
                TypeChanged();
        });
        return c;
    };
    m_cmbObjSchema = combo("cmbObjSchema");
    m_cmbObjPackage = combo("cmbObjPackage");
    m_cmbObjObject = combo("cmbObjObject");
    m_cmbObjSchema->OnDropDown = [this] { FillDropDown(m_cmbObjSchema, SchedulerUserNames(Owner())); };
    m_cmbObjPackage->OnDropDown = [this] {
        QStringList packages;
        Owner().GetObjectSchemaRequired(packages, m_cmbObjSchema->currentText(), QStringLiteral("PACKAGE"));
        FillDropDown(m_cmbObjPackage, packages);
    };
    m_cmbObjObject->OnDropDown = [this] {
        if (m_rdoProcedure->isChecked()) {
            FillDropDown(m_cmbObjObject, SchedulerObjectNames(Owner(), m_cmbObjSchema->currentText(),
                                                              QStringLiteral("PROCEDURE")));
        } else if (m_rdoPackage->isChecked()) {
            FillDropDown(m_cmbObjObject, GetPackageProcedures(Owner(), m_cmbObjSchema->currentText(),
                                                              m_cmbObjPackage->currentText()));
        }
    };
    procedure->addWidget(new QLabel(QStringLiteral("スキーマ"), m_pnlProcedure), 0, 0);
    procedure->addWidget(m_cmbObjSchema, 0, 1);
    m_lblObjPackage = new QLabel(QStringLiteral("パッケージ"), m_pnlProcedure);
    procedure->addWidget(m_lblObjPackage, 1, 0);
    procedure->addWidget(m_cmbObjPackage, 1, 1);
    procedure->addWidget(new QLabel(QStringLiteral("オブジェクト"), m_pnlProcedure), 2, 0);
    procedure->addWidget(m_cmbObjObject, 2, 1);
    procedure->setColumnStretch(1, 1);
    object->addWidget(m_pnlProcedure);

    const auto edit = [&](QWidget* parent, const char* name) {
        auto* e = Track(new TqzStrEdit(parent));
        e->setObjectName(QString::fromLatin1(name));
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                TypeChanged();
        });
        return e;
    };
    m_pnlRemoto = new QWidget(m_pnlObject);
    m_pnlRemoto->setObjectName(QStringLiteral("pnlRemoto"));
    auto* remote = new QHBoxLayout(m_pnlRemoto);
    remote->setContentsMargins(0, 0, 0, 0);
    m_txtRemote = edit(m_pnlRemoto, "txtRemote");
    remote->addWidget(new QLabel(QStringLiteral("プロシージャ"), m_pnlRemoto));
    remote->addWidget(m_txtRemote, 1);
    object->addWidget(m_pnlRemoto);
    object->addStretch(1);
    page->addWidget(m_pnlObject, 1);

    m_pnlFile = new QWidget(tabDefine());
    m_pnlFile->setObjectName(QStringLiteral("pnlFile"));
    auto* file = new QHBoxLayout(m_pnlFile);
    file->setContentsMargins(0, 0, 0, 0);
    m_txtFile = edit(m_pnlFile, "txtFile");
    auto* btnFile = new QPushButton(QStringLiteral("..."), m_pnlFile);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    connect(btnFile, &QPushButton::clicked, this, [this] {
        const QFileInfo current(m_txtFile->text());
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("ファイル選択"), current.filePath(),
                                         QStringLiteral("すべてのファイル(*.*) (*)"));
        if (!chosen.isEmpty()) {
            m_txtFile->setText(chosen);
            OnChange();
        }
    });
    file->addWidget(new QLabel(QStringLiteral("ファイル"), m_pnlFile));
    file->addWidget(m_txtFile, 1);
    file->addWidget(btnFile);
    page->addWidget(m_pnlFile);
    page->addStretch(0);

    connect(m_cmbType, &QComboBox::currentTextChanged, this, [this] {
        ShowPanels();
        if (!m_loading)
            TypeChanged();
    });
}

void TfrmJobProgram::BuildArgumentPage()
{
    m_tabArgument =
        new TqzJobArgumentPage(*this, [this](const QString& name, const QString& caption, const QString& hint,
                                             int image) { return NewAction(name, caption, hint, image); });
    m_tabArgument->OnSelectCell = [this] { SelectCell(); };
    m_tabArgument->BlankedColumns = [] { return QList<int>{kColName, kColType, kColDefault}; };
    const auto field = [&](QWidget* parent, const char* name) {
        auto* e = new TqzStrEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setEnabled(false);
        return e;
    };
    m_pnlArgProcedure = new QWidget(m_tabArgument);
    m_pnlArgProcedure->setObjectName(QStringLiteral("pnlArgProcedure"));
    auto* procedure = new QGridLayout(m_pnlArgProcedure);
    procedure->setContentsMargins(0, 0, 0, 0);
    m_txtArgObjSchema = field(m_pnlArgProcedure, "txtArgObjSchema");
    m_txtArgObjPackage = field(m_pnlArgProcedure, "txtArgObjPackage");
    m_txtArgObjObject = field(m_pnlArgProcedure, "txtArgObjObject");
    procedure->addWidget(new QLabel(QStringLiteral("スキーマ"), m_pnlArgProcedure), 0, 0);
    procedure->addWidget(m_txtArgObjSchema, 0, 1);
    m_lblArgObjPackage = new QLabel(QStringLiteral("パッケージ"), m_pnlArgProcedure);
    procedure->addWidget(m_lblArgObjPackage, 1, 0);
    procedure->addWidget(m_txtArgObjPackage, 1, 1);
    procedure->addWidget(new QLabel(QStringLiteral("オブジェクト"), m_pnlArgProcedure), 2, 0);
    procedure->addWidget(m_txtArgObjObject, 2, 1);
    procedure->setColumnStretch(1, 1);
    m_tabArgument->AddTop(m_pnlArgProcedure);

    m_pnlArgRemoto = new QWidget(m_tabArgument);
    m_pnlArgRemoto->setObjectName(QStringLiteral("pnlArgRemoto"));
    auto* remote = new QHBoxLayout(m_pnlArgRemoto);
    remote->setContentsMargins(0, 0, 0, 0);
    m_txtArgRemote = field(m_pnlArgRemoto, "txtArgRemote");
    remote->addWidget(new QLabel(QStringLiteral("プロシージャ"), m_pnlArgRemoto));
    remote->addWidget(m_txtArgRemote, 1);
    m_tabArgument->AddHead(m_pnlArgRemoto, 1);
    m_pnlArgExecutable = new QWidget(m_tabArgument);
    m_pnlArgExecutable->setObjectName(QStringLiteral("pnlArgExecutable"));
    auto* executable = new QHBoxLayout(m_pnlArgExecutable);
    executable->setContentsMargins(0, 0, 0, 0);
    m_txtArgFile = field(m_pnlArgExecutable, "txtArgFile");
    executable->addWidget(new QLabel(QStringLiteral("ファイル"), m_pnlArgExecutable));
    executable->addWidget(m_txtArgFile, 1);
    m_tabArgument->AddHead(m_pnlArgExecutable, 1);

    m_grdArgument = m_tabArgument->grdArgument();
    m_grdArgument->SetColCount(3);
    m_grdArgument->SetRowCount(2);
    m_grdArgument->SetHeader(
        {QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("デフォルト値")});
    m_grdArgument->SetGridMode(TqzGridEditorMode::geNormal);
    AddPage(m_tabArgument, QStringLiteral("引数"));
}

QString TfrmJobProgram::TypeText() const
{
    return m_cmbType->currentText();
}

bool TfrmJobProgram::IsScriptType(const QString& type) const
{
    return type != kStoredProcedure && type != kExecutable;
}

void TfrmJobProgram::ShowPanels()
{
    const QString type = TypeText();
    m_pnlPLSQL->setVisible(IsScriptType(type));
    m_pnlObject->setVisible(type == kStoredProcedure);
    m_pnlFile->setVisible(type == kExecutable);
    const bool remote = m_rdoRemote->isChecked();
    m_pnlProcedure->setVisible(!remote);
    m_pnlRemoto->setVisible(remote);
    m_lblObjPackage->setVisible(m_rdoPackage->isChecked());
    m_cmbObjPackage->setVisible(m_rdoPackage->isChecked());
}

void TfrmJobProgram::TypeChanged()
{
    ShowPanels();
    m_typeChange = true;
}

void TfrmJobProgram::PageChanged(int /*index*/)
{
    if (pagObject()->currentWidget() != m_tabArgument)
        return;
    const TqzSqlWaitCursor wait;
    ShowArgumentHeader();
    if (m_typeChange)
        RebuildGrid();
}

void TfrmJobProgram::InitControls()
{
    m_loading = true;
    m_cmbType->setCurrentIndex(0);
    m_fraPLSQL->txtSQL()->Lines()->Clear();
    m_fraPLSQL->txtSQL()->SetText(QString());
    m_rdoProcedure->setChecked(true);
    for (TqzDropDownComboBox* box : {m_cmbObjSchema, m_cmbObjPackage, m_cmbObjObject}) {
        box->clear();
        box->setCurrentText(QString());
    }
    m_txtRemote->clear();
    m_txtFile->clear();
    m_txtComment->clear();
    m_chkEnabled->setChecked(false);
    for (int col = 0; col < 3; ++col)
        m_grdArgument->SetColWidths(col, 100);
    ShowPanels();
    m_loading = false;
}

void TfrmJobProgram::LoadRow(TqzQuery& row)
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // The action's split runs queries of its own: every field is read first.
    const QString type = row.fields(2).asString();
    const QString action = row.fields(3).asString();
    const bool enabled = row.fields(5).asString() == QLatin1String("TRUE");
    const QString comment = row.fields(6).asString();
    const int index = m_cmbType->findText(type);
    m_cmbType->setCurrentIndex(index >= 0 ? index : m_cmbType->findText(kStoredProcedure));
    const QString shown = TypeText();
    if (IsScriptType(shown)) {
        m_fraPLSQL->txtSQL()->SetText(action);
        m_fraPLSQL->txtSQL()->EmptyUndoBuffer();
    } else if (shown == kStoredProcedure) {
        const TqzProcedureAction parts = SplitProcedureAction(Owner(), action, Schema(), false);
        if (parts.Found) {
            (parts.Package.isEmpty() ? m_rdoProcedure : m_rdoPackage)->setChecked(true);
            m_cmbObjSchema->SetCurrentTextAsIs(parts.Schema);
            m_cmbObjPackage->SetCurrentTextAsIs(parts.Package);
            m_cmbObjObject->SetCurrentTextAsIs(parts.Object);
        } else {
            m_rdoRemote->setChecked(true);
            m_txtRemote->setText(action);
        }
    } else {
        m_txtFile->setText(action);
    }
    m_chkEnabled->setChecked(enabled);
    m_txtComment->setText(comment);
    ShowPanels();
}

QList<QWidget*> TfrmJobProgram::TrackedControls() const
{
    return {m_cmbType,    m_cmbObjSchema, m_cmbObjPackage, m_cmbObjObject, m_txtRemote, m_txtFile,
            m_chkEnabled, m_txtComment,   m_rdoProcedure,  m_rdoPackage,   m_rdoRemote};
}

QList<QWidget*> TfrmJobProgram::DefinitionPages() const
{
    return {tabDefine(), m_tabArgument};
}

void TfrmJobProgram::ShowPageData()
{
    // Every load: the saved state of what the base does not track, then the argument page.
    for (TqzRadioButton* r : {m_rdoProcedure, m_rdoPackage, m_rdoRemote})
        r->Save();
    m_savedSQL = SQLText();
    ShowArgumentHeader();
    RebuildGrid();
}

QString TfrmJobProgram::SQLText() const
{
    return m_fraPLSQL->txtSQL()->Text();
}

void TfrmJobProgram::ShowArgumentHeader()
{
    const QString type = TypeText();
    const bool procedure = type == kStoredProcedure && !m_rdoRemote->isChecked();
    const bool remote = type == kStoredProcedure && m_rdoRemote->isChecked();
    const bool executable = type == kExecutable;
    m_pnlArgProcedure->setVisible(!remote && !executable);
    m_pnlArgRemoto->setVisible(remote);
    m_pnlArgExecutable->setVisible(executable);
    m_txtArgObjSchema->setText(procedure ? m_cmbObjSchema->currentText() : QString());
    m_txtArgObjObject->setText(procedure ? m_cmbObjObject->currentText() : QString());
    const bool package = procedure && m_rdoPackage->isChecked();
    m_txtArgObjPackage->setText(package ? m_cmbObjPackage->currentText() : QString());
    m_lblArgObjPackage->setVisible(package);
    m_txtArgObjPackage->setVisible(package);
    m_txtArgRemote->setText(remote ? m_txtRemote->text() : QString());
    m_txtArgFile->setText(executable ? m_txtFile->text() : QString());
    m_tabArgument->tolInsDel()->setVisible(remote || executable);
}

bool TfrmJobProgram::ReadsProcedureParameters()
{
    if (IsNew())
        return true;
    if (GetStoredArgumentCount() == 0)
        return true;
    return m_cmbObjSchema->IsChanged() || m_cmbObjPackage->IsChanged() || m_cmbObjObject->IsChanged() ||
           m_rdoProcedure->isChecked() != m_rdoProcedure->SaveValue() ||
           m_rdoPackage->isChecked() != m_rdoPackage->SaveValue();
}

int TfrmJobProgram::ReadProgramArguments()
{
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelProgramArg, TJobStructure(), DBVerEx()),
                                                {Schema(), ObjectName()});
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    int row = 1;
    for (; !query->eof(); query->next(), ++row) {
        m_grdArgument->SetRowCount(row + 1);
        const QString value = query->fields(5).asString();
        m_grdArgument->SetCells(kColName, row, query->fields(2).asString());
        m_grdArgument->SetCells(kColType, row, query->fields(4).asString());
        m_grdArgument->SetCells(kColDefault, row, value == QLatin1String("<NO VALUE>") ? QString() : value);
    }
    return row - 1;
}

int TfrmJobProgram::ReadProcedureParameters()
{
    TJobStructure job;
    const bool package = m_rdoPackage->isChecked();
    job.ArgumentOption.bPackage = package;
    job.ArgumentOption.bFirstOverload = package;
    QStringList params{m_cmbObjSchema->currentText()};
    params << (package ? m_cmbObjPackage->currentText() : m_cmbObjObject->currentText());
    if (package)
        params << m_cmbObjObject->currentText();
    // Overloads share the name; the first one's parameters are offered.
    if (package)
        m_tabArgument->ShowOverloads(params);
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelJobArgDetail, job, DBVerEx()), params);
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    int row = 1;
    for (; !query->eof(); query->next(), ++row) {
        m_grdArgument->SetRowCount(row + 1);
        m_grdArgument->SetCells(kColName, row, query->fields(3).asString());
        m_grdArgument->SetCells(kColType, row, query->fields(5).asString());
    }
    return row - 1;
}

void TfrmJobProgram::RebuildGrid()
{
    m_tabArgument->BeginGrid();
    m_grdArgument->SetRowCount(2);
    int rows = 0;
    struct Finish
    {
        TfrmJobProgram& w;
        int& rows;
        ~Finish()
        {
            w.m_tabArgument->FinishGrid(rows);
            w.m_typeChange = false;
        }
    } finish{*this, rows};
    const QString type = TypeText();
    if (type == kStoredProcedure && !m_rdoRemote->isChecked()) {
        rows = ReadsProcedureParameters() ? ReadProcedureParameters() : ReadProgramArguments();
    } else if ((type == kStoredProcedure && m_rdoRemote->isChecked()) || type == kExecutable) {
        if (!IsNew() && !m_cmbType->IsChanged() && m_rdoRemote->isChecked() == m_rdoRemote->SaveValue() &&
            !m_txtRemote->IsChanged() && !m_txtFile->IsChanged())
            rows = ReadProgramArguments();
    }
    m_grdArgument->Save();
}

void TfrmJobProgram::SelectCell()
{
    const QString type = TypeText();
    const int col = m_grdArgument->Col();
    bool edit = false;
    if (type == kStoredProcedure && !m_rdoRemote->isChecked())
        edit = col == kColName || col == kColDefault;
    else if (type == kStoredProcedure || type == kExecutable)
        edit = true;
    if (!edit)
        m_grdArgument->SetEditorMode(false);
    m_grdArgument->SetOptions(edit ? goEditing : 0);
}

void TfrmJobProgram::UpdateActions()
{
    TqzJobEditor::UpdateActions();
    if (m_tabArgument)
        m_tabArgument->UpdateMoveActions();
}

void TfrmJobProgram::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    const QString type = TypeText();
    const auto refuse = [this](const QString& message, QWidget* focus) {
        pagObject()->blockSignals(true);
        pagObject()->setCurrentWidget(tabDefine());
        pagObject()->blockSignals(false);
        Refuse(message, focus);
    };
    const auto blank = [](const QString& text) { return Trimmed(text).isEmpty(); };
    if (IsScriptType(type)) {
        if (blank(SQLText()))
            refuse(QStringLiteral("PL/SQLブロックを入力して下さい。"), m_fraPLSQL->txtSQL());
    } else if (type == kStoredProcedure && !m_rdoRemote->isChecked()) {
        if (blank(m_cmbObjSchema->currentText()))
            refuse(QStringLiteral("プロシージャのスキーマ名を入力して下さい。"), m_cmbObjSchema);
        if (m_rdoPackage->isChecked() && blank(m_cmbObjPackage->currentText()))
            refuse(QStringLiteral("パッケージ名を入力して下さい。"), m_cmbObjPackage);
        if (blank(m_cmbObjObject->currentText()))
            refuse(QStringLiteral("プロシージャ名を入力して下さい。"), m_cmbObjObject);
    } else if (type == kStoredProcedure) {
        if (blank(m_txtRemote->text()))
            refuse(QStringLiteral("リモート・ストアド・プロシージャ名を入力して下さい。"), m_txtRemote);
    } else if (blank(m_txtFile->text())) {
        refuse(QStringLiteral("ファイル名を入力して下さい。"), m_txtFile);
    }
    // The grid follows a changed type or action before the statements are built.
    if (m_typeChange && pagObject()->currentWidget() == tabDefine()) {
        const TqzSqlWaitCursor wait;
        ShowArgumentHeader();
        RebuildGrid();
    }
}

TActionInf TfrmJobProgram::Action(bool saved) const
{
    TActionInf action;
    const QString type = saved ? m_cmbType->SaveValue() : TypeText();
    action.wActionType = static_cast<TActionType>(TypeCode(type));
    if (IsScriptType(type)) {
        action.sSQL = QString(saved ? m_savedSQL : SQLText())
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                          .split(QLatin1Char('\n'));
        // The editor's last line break is no line of the action.
        while (!action.sSQL.isEmpty() && action.sSQL.last().isEmpty())
            action.sSQL.removeLast();
    } else if (type == kStoredProcedure) {
        const bool remote = saved ? m_rdoRemote->SaveValue() : m_rdoRemote->isChecked();
        const bool package = saved ? m_rdoPackage->SaveValue() : m_rdoPackage->isChecked();
        if (remote) {
            action.sRemote = saved ? m_txtRemote->SaveValue() : m_txtRemote->text();
        } else {
            action.sSchema = saved ? m_cmbObjSchema->SaveValue() : m_cmbObjSchema->currentText();
            action.sObject = saved ? m_cmbObjObject->SaveValue() : m_cmbObjObject->currentText();
            if (package)
                action.sPackage = saved ? m_cmbObjPackage->SaveValue() : m_cmbObjPackage->currentText();
        }
    } else {
        action.sFile = saved ? m_txtFile->SaveValue() : m_txtFile->text();
    }
    return action;
}

TArgumentInf TfrmJobProgram::Arguments() const
{
    TArgumentInf arguments;
    for (int row = 1; row < m_grdArgument->RowCount(); ++row) {
        if (m_grdArgument->isRowHidden(row - 1))
            continue;
        const QString name = m_grdArgument->Cells(kColName, row);
        const QString type = m_grdArgument->Cells(kColType, row);
        const QString value = m_grdArgument->Cells(kColDefault, row);
        if (name.isEmpty() && type.isEmpty() && value.isEmpty())
            continue;
        TArgumentDetails detail;
        detail.iPos = static_cast<int>(arguments.wDetails.size()) + 1;
        detail.sName = name;
        detail.sType = type;
        detail.sDefault = value;
        arguments.wDetails << detail;
    }
    arguments.iArgumentNum = static_cast<int>(arguments.wDetails.size());
    return arguments;
}

int TfrmJobProgram::GetStoredArgumentCount()
{
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelProgramArg, TJobStructure(), DBVerEx()),
                                                {Schema(), ObjectName()});
    int count = 0;
    for (; !query->eof(); query->next())
        ++count;
    query->close();
    return count;
}

QString TfrmJobProgram::CreateText()
{
    auto inf = NamedRecord<TProgramInf>();
    inf.wJobType = TypeCode(TypeText());
    inf.wAction = Action(false);
    inf.wArgument = Arguments();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    TJobStructure job;
    job.ProgramInf << inf;
    return GetJobSQL(sqlCreateProgram, job, DBVerEx());
}

QString TfrmJobProgram::AlterText()
{
    auto inf = NamedRecord<TProgramInf>();
    const QString type = TypeText();
    inf.wJobType = TypeCode(type);
    inf.wAction = Action(false);
    inf.wArgument = Arguments();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    auto old = NamedRecord<TProgramInf>();
    old.wJobType = TypeCode(m_cmbType->SaveValue());
    old.wAction = Action(true);
    old.bEnabled = SavedChecked(m_chkEnabled);
    old.sComment = m_txtComment->SaveValue();
    old.wArgument.iArgumentNum = GetStoredArgumentCount();

    inf.bTypeChange = m_cmbType->IsChanged();
    const bool procedure = type == kStoredProcedure && !m_rdoRemote->isChecked();
    const bool remote = type == kStoredProcedure && m_rdoRemote->isChecked();
    const bool procedureChanged = m_rdoProcedure->isChecked() != m_rdoProcedure->SaveValue() ||
                                  m_rdoPackage->isChecked() != m_rdoPackage->SaveValue() ||
                                  m_cmbObjSchema->IsChanged() || m_cmbObjPackage->IsChanged() ||
                                  m_cmbObjObject->IsChanged();
    if (IsScriptType(type))
        inf.bActionChange = inf.bTypeChange || SQLText() != m_savedSQL;
    else if (procedure)
        inf.bActionChange = inf.bTypeChange || procedureChanged;
    else if (remote)
        inf.bActionChange = inf.bTypeChange || m_rdoRemote->isChecked() != m_rdoRemote->SaveValue() ||
                            m_txtRemote->IsChanged();
    else
        inf.bActionChange = inf.bTypeChange || m_txtFile->IsChanged();

    const bool schemaObjectChanged = m_cmbObjSchema->IsChanged() || m_cmbObjObject->IsChanged();
    inf.bArgInit =
        inf.bTypeChange || m_grdArgument->RowCount() != m_grdArgument->SaveRowCount() ||
        (procedure && m_rdoProcedure->isChecked() && schemaObjectChanged) ||
        (procedure && m_rdoPackage->isChecked() && (schemaObjectChanged || m_cmbObjPackage->IsChanged())) ||
        (remote && m_txtRemote->IsChanged()) || (type == kExecutable && m_txtFile->IsChanged());
    bool argUpd = old.wArgument.iArgumentNum != inf.wArgument.iArgumentNum;
    for (int row = 1; row < m_grdArgument->RowCount() && !argUpd; ++row) {
        if (m_grdArgument->isRowHidden(row - 1))
            continue;
        bool blank = true;
        for (int col = 0; col < 3; ++col)
            blank = blank && m_grdArgument->Cells(col, row).isEmpty();
        if (blank)
            continue;
        if (m_grdArgument->SaveRowCount() != m_grdArgument->RowCount())
            argUpd = true;
        for (int col = 0; col < 3; ++col)
            if (m_grdArgument->Cells(col, row) != m_grdArgument->GetSaveCells(col, row))
                argUpd = true;
    }
    inf.bArgUpd = argUpd;
    // Arguments defined again over stored ones of other names would clash: the stored ones
    // are dropped first.
    inf.bArgInit = inf.bArgInit || argUpd;
    TJobStructure job;
    job.ProgramInf << inf;
    job.ProgramInfOld << old;
    return GetJobSQL(sqlAlterProgram, job, DBVerEx());
}

QString TfrmJobProgram::DropText(bool force)
{
    TJobStructure job;
    job.ProgramInf << NamedRecord<TProgramInf>();
    job.DropOption.bForce = force;
    return GetJobSQL(sqlDropProgram, job, DBVerEx());
}
