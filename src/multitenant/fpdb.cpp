#include "multitenant/fpdb.h"

#include "browser/fobject.h"
#include "common/qzcommondata.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editor/heditor.h"
#include "editors/table/qzobjeditorrun.h"
#include "multitenant/containersql.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/editorsettings.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/objectwindow.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPdbHelpContext = 41800;
constexpr int kPdbVer12201 = 12020001;
const QString kPdbUnusedLink = QStringLiteral("(未使用)");
const QString kPdbNone = QStringLiteral("なし");
const QString kPdbChange = QStringLiteral("変更");
const QString kPdbDirect = QStringLiteral("直接変更");

TqzStrEdit* NewPdbEdit(QWidget* parent, const char* name, bool upper)
{
    auto* edit = new TqzStrEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(240);
    if (upper)
        edit->SetCharCase(TEditCharCase::ecUpperCase);
    return edit;
}

TqzComboBox* NewPdbList(TqzComboBox* box, const char* name, const QStringList& items, const QString& current)
{
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentText(current);
    return box;
}

TqzNumEdit* NewPdbSize(QWidget* parent, const char* name)
{
    auto* edit = new TqzNumEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaxLength(9);
    edit->SetNumbersOnly(true);
    edit->SetAllowMinus(true);
    edit->setText(QStringLiteral("0"));
    return edit;
}

TqzStringGrid* NewPdbGrid(QWidget* parent, const char* name, const QString& first, const QString& second)
{
    auto* grid = new TqzStringGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetColCount(2);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetRowCount(2);
    grid->SetHeader({first, second});
    grid->SetGridMode(TqzGridEditorMode::geAccess);
    grid->SetOptions(0);
    return grid;
}

// A page of labelled rows.
QGridLayout* AddPdbRows(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(2, 1);
    return grid;
}

void AddPdbRow(QGridLayout* grid, const QString& caption, QWidget* control, int span = 1)
{
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, 0);
    grid->addWidget(control, row, 1, 1, span);
}

bool PdbBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

const TqzEditorKind& TfrmPdb::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("プラガブルDB"),
                                    otPdb,
                                    QStringLiteral("PDB"),
                                    kPdbHelpContext,
                                    QSize(761, 485),
                                    false};
    return kind;
}

TfrmPdb* TfrmPdb::Create(IObjectWindow* owner, const QString& sourcePdb, TPdbProcMode mode)
{
    auto* connection = dynamic_cast<TfrmObject*>(owner);
    if (!connection)
        return nullptr;
    bool noSource = false;
    try {
        return Open<TfrmPdb>(EditorKind(), *connection, QString(), QString(), omDefine, [&](TfrmPdb& editor) {
            editor.L_wPdbProcMode = mode;
            editor.m_sourcePdb = sourcePdb;
            editor.m_noSource = &noSource;
        });
    } catch (const EAbort&) {
        if (noSource)
            return nullptr;
        throw;
    }
}

TfrmPdb::TfrmPdb(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmPdb"));
    mnuObject()->setTitle(QStringLiteral("PDB(&O)"));
    // A new PDB only: nothing to read again or to delete.
    actRefresh()->setVisible(false);
    actDelete()->setVisible(false);
    BuildControls();
    m_qrySub = CreateQuery();
    m_qrySub->setObjectName(QStringLiteral("qrySub"));
}

void TfrmPdb::BuildControls()
{
    QTabWidget* pages = pagObject();
    const QSignalBlocker block(pages);
    pages->removeTab(pages->indexOf(tabDefine()));
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);

    m_tabNomal = new QWidget(pages);
    m_tabNomal->setObjectName(QStringLiteral("tabNomal"));
    QGridLayout* rows = AddPdbRows(m_tabNomal);
    m_txtUser = NewPdbEdit(m_tabNomal, "txtUser", true);
    // Passwords keep their case: servers compare them case-sensitively.
    m_txtPassword1 = NewPdbEdit(m_tabNomal, "txtPassword1", false);
    m_txtPassword1->setEchoMode(QLineEdit::Password);
    m_txtPassword2 = NewPdbEdit(m_tabNomal, "txtPassword2", false);
    m_txtPassword2->setEchoMode(QLineEdit::Password);
    m_txtDefTbsName = NewPdbEdit(m_tabNomal, "txtDefTbsName", true);
    AddPdbRow(rows, QStringLiteral("管理者ユーザー名"), m_txtUser);
    AddPdbRow(rows, QStringLiteral("パスワード"), m_txtPassword1);
    AddPdbRow(rows, QStringLiteral("(確認入力)"), m_txtPassword2);
    AddPdbRow(rows, QStringLiteral("デフォルト表領域"), m_txtDefTbsName);
    rows->setRowStretch(rows->rowCount(), 1);

    m_tabClone = new QWidget(pages);
    m_tabClone->setObjectName(QStringLiteral("tabClone"));
    rows = AddPdbRows(m_tabClone);
    m_cmbSourcePdb = NewPdbList(new TqzComboBox(m_tabClone), "cmbSourcePdb", {}, QString());
    m_cmbSourcePdb->setMinimumWidth(240);
    auto* link = new TqzDropDownComboBox(m_tabClone);
    link->OnDropDown = [this] { RunCommand(this, [this] { cmbDbLinkDropDown(); }); };
    m_cmbDbLink = NewPdbList(link, "cmbDbLink", {}, QString());
    m_cmbDbLink->setMinimumWidth(240);
    AddPdbRow(rows, QStringLiteral("ソースPDB"), m_cmbSourcePdb);
    AddPdbRow(rows, QStringLiteral("DBリンク"), m_cmbDbLink);
    rows->setRowStretch(rows->rowCount(), 1);

    m_tabPlugIn = new QWidget(pages);
    m_tabPlugIn->setObjectName(QStringLiteral("tabPlugIn"));
    rows = AddPdbRows(m_tabPlugIn);
    m_txtXmlFile = NewPdbEdit(m_tabPlugIn, "txtXmlFile", false);
    m_cmbDefChangePath =
        NewPdbList(new TqzComboBox(m_tabPlugIn), "cmbDefChangePath", {kPdbNone, kPdbChange}, kPdbNone);
    m_grdDefChangePath =
        NewPdbGrid(m_tabPlugIn, "grdDefChangePath", QStringLiteral("定義パス"), QStringLiteral("移動後パス"));
    AddPdbRow(rows, QStringLiteral("XMLファイル"), m_txtXmlFile, 2);
    AddPdbRow(rows, QStringLiteral("DBFファイルの定義パス変換"), m_cmbDefChangePath);
    rows->addWidget(m_grdDefChangePath, rows->rowCount(), 0, 1, 3);
    rows->setRowStretch(rows->rowCount() - 1, 1);

    m_tabProxy = new QWidget(pages);
    m_tabProxy->setObjectName(QStringLiteral("tabProxy"));
    rows = AddPdbRows(m_tabProxy);
    auto* proxyLink = new TqzDropDownComboBox(m_tabProxy);
    proxyLink->OnDropDown = [this] { RunCommand(this, [this] { cmbDbLinkProxyDropDown(); }); };
    m_cmbDbLinkProxy = NewPdbList(proxyLink, "cmbDbLinkProxy", {}, QString());
    m_cmbDbLinkProxy->SetEditable(true);
    m_cmbDbLinkProxy->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbDbLinkProxy->setMinimumWidth(240);
    m_txtRefDbName = NewPdbEdit(m_tabProxy, "txtRefDbName", true);
    m_txtPortProxy = new TqzNumEdit(m_tabProxy);
    m_txtPortProxy->setObjectName(QStringLiteral("txtPortProxy"));
    m_txtPortProxy->setMaxLength(6);
    AddPdbRow(rows, QStringLiteral("DBリンク"), m_cmbDbLinkProxy);
    AddPdbRow(rows, QStringLiteral("参照先DB名"), m_txtRefDbName);
    AddPdbRow(rows, QStringLiteral("ポート番号"), m_txtPortProxy);
    rows->setRowStretch(rows->rowCount(), 1);

    m_tabStorage = new QWidget(pages);
    m_tabStorage->setObjectName(QStringLiteral("tabStorage"));
    rows = AddPdbRows(m_tabStorage);
    m_txtCreateDir = NewPdbEdit(m_tabStorage, "txtCreateDir", false);
    AddPdbRow(rows, QStringLiteral("PDB作成場所"), m_txtCreateDir, 2);
    auto* limits = new QGroupBox(QStringLiteral("サイズの制限"), m_tabStorage);
    auto* limitRows = new QGridLayout(limits);
    const QStringList units = {"TB", "GB", "MB", "KB", "B"};
    m_chkSizeLimitTotal = new TqzCheckBox(QStringLiteral("制限を指定"), limits);
    m_chkSizeLimitTotal->setObjectName(QStringLiteral("chkSizeLimitTotal"));
    m_txtSizeLimitTotal = NewPdbSize(limits, "txtSizeLimitTotal");
    m_cmbSizeLimitTotalUnit = NewPdbList(new TqzComboBox(limits), "cmbSizeLimitTotalUnit", units, "GB");
    m_chkSizeLimitTemp = new TqzCheckBox(QStringLiteral("制限を指定"), limits);
    m_chkSizeLimitTemp->setObjectName(QStringLiteral("chkSizeLimitTemp"));
    m_txtSizeLimitTemp = NewPdbSize(limits, "txtSizeLimitTemp");
    m_cmbSizeLimitTempUnit = NewPdbList(new TqzComboBox(limits), "cmbSizeLimitTempUnit", units, "GB");
    limitRows->addWidget(new QLabel(QStringLiteral("合計サイズ"), limits), 0, 0);
    limitRows->addWidget(m_chkSizeLimitTotal, 0, 1);
    limitRows->addWidget(m_txtSizeLimitTotal, 0, 2);
    limitRows->addWidget(m_cmbSizeLimitTotalUnit, 0, 3);
    limitRows->addWidget(new QLabel(QStringLiteral("一時表領域サイズ"), limits), 1, 0);
    limitRows->addWidget(m_chkSizeLimitTemp, 1, 1);
    limitRows->addWidget(m_txtSizeLimitTemp, 1, 2);
    limitRows->addWidget(m_cmbSizeLimitTempUnit, 1, 3);
    limitRows->setColumnStretch(4, 1);
    rows->addWidget(limits, rows->rowCount(), 0, 1, 3);
    m_cmbFileConv =
        NewPdbList(new TqzComboBox(m_tabStorage), "cmbFileConv", {kPdbNone, kPdbDirect}, kPdbNone);
    connect(m_cmbFileConv, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbFileConvSelect(); }); });
    AddPdbRow(rows, QStringLiteral("ファイル名の変更"), m_cmbFileConv);
    m_grdFiles = NewPdbGrid(m_tabStorage, "grdFiles", QStringLiteral("変換前"), QStringLiteral("変換後"));
    rows->addWidget(m_grdFiles, rows->rowCount(), 0, 1, 3);
    rows->setRowStretch(rows->rowCount() - 1, 1);

    for (TqzStringGrid* grid : {m_grdDefChangePath, m_grdFiles}) {
        grid->installEventFilter(this);
        grid->OnSelectCell = [this](TqzStringGrid* g, int col, int row, bool&) {
            GridSelectCell(g, col, row);
        };
        grid->OnSetEditText = [this](TqzStringGrid* g, int, int row, const QString& value) {
            GridEdited(g, row, value);
        };
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_txtUser, m_txtPassword1, m_txtPassword2, m_txtDefTbsName, m_cmbSourcePdb, m_cmbDbLink,
             m_txtXmlFile, m_cmbDefChangePath, m_cmbDbLinkProxy, m_txtRefDbName, m_txtPortProxy,
             m_txtCreateDir, m_chkSizeLimitTotal, m_txtSizeLimitTotal, m_chkSizeLimitTemp,
             m_txtSizeLimitTemp})
        WatchChanges(control);

    pages->insertTab(0, m_tabNomal, QStringLiteral("新規作成"));
    pages->insertTab(1, m_tabClone, QStringLiteral("クローン"));
    pages->insertTab(2, m_tabPlugIn, QStringLiteral("プラグイン"));
    pages->insertTab(3, m_tabProxy, QStringLiteral("プロキシ"));
    pages->insertTab(4, m_tabStorage, QStringLiteral("領域情報"));
}

bool TfrmPdb::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (TqzStringGrid* grid : {m_grdDefChangePath, m_grdFiles})
            if (watched == grid)
                for (int col = 0; col < 2; ++col)
                    grid->SetColWidths(col, (grid->width() - 32) / 2);
    return TqzObjEditor::eventFilter(watched, event);
}

void TfrmPdb::Preset(const QString& /*schema*/)
{
    QTabWidget* pages = pagObject();
    QWidget* modePage = OpeningPage(omDefine);
    for (int i = 0; i < 4; ++i)
        pages->setTabVisible(i, pages->widget(i) == modePage);
    m_cmbFileConv->setEnabled(L_wPdbProcMode != TPdbProcMode::ppPlugin);
    SetCreateDir();
    SetSourcePdb(m_sourcePdb);
    if (L_wPdbProcMode == TPdbProcMode::ppClone && m_cmbSourcePdb->count() == 0) {
        ShowMessageBox(QStringLiteral("READ ONLYモードでOPENしているプラガブルDBが存在しません。"),
                       MB_OK | MB_ICONWARNING);
        if (m_noSource)
            *m_noSource = true;
        Abort();
    }
    SetDbLink(m_cmbDbLink, true);
    if (OwnerForm()->DBVerEx() >= kPdbVer12201) {
        SetDbLink(m_cmbDbLinkProxy, false);
        m_txtPortProxy->setText(QStringLiteral("1521"));
    }
    fraMemo()->ShowData();
}

QWidget* TfrmPdb::OpeningPage(TOpenMode /*mode*/) const
{
    return pagObject()->widget(static_cast<int>(L_wPdbProcMode));
}

void TfrmPdb::SetCreateDir()
{
    m_txtCreateDir->clear();
    L_wBeforeCreateDir.clear();
    const TqzSqlWaitCursor wait;
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qrySub};
    m_qrySub->setSQL(PdbCreateDirSQL());
    m_qrySub->open();
    if (!m_qrySub->eof()) {
        m_txtCreateDir->setText(m_qrySub->fieldByName(QStringLiteral("VALUE")).asString());
        L_wBeforeCreateDir = m_txtCreateDir->text();
    }
}

void TfrmPdb::SetSourcePdb(const QString& name)
{
    const QSignalBlocker block(m_cmbSourcePdb);
    m_cmbSourcePdb->clear();
    const TqzSqlWaitCursor wait;
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qrySub};
    m_qrySub->setSQL(PdbSourcePdbSQL());
    QStringList names;
    for (m_qrySub->open(); !m_qrySub->eof(); m_qrySub->next())
        names << m_qrySub->fields(0).asString();
    names.sort();
    m_cmbSourcePdb->addItems(names);
    m_cmbSourcePdb->setCurrentIndex(name.isEmpty() ? -1 : names.indexOf(name));
}

void TfrmPdb::SetDbLink(TqzComboBox* box, bool unused)
{
    const QString chosen = box->currentText();
    QStringList links;
    try {
        const TqzSqlWaitCursor wait;
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{m_qrySub};
        m_qrySub->setSQL(PdbDbLinkSQL());
        for (m_qrySub->open(); !m_qrySub->eof(); m_qrySub->next())
            links << m_qrySub->fields(0).asString();
    } catch (const EDatabaseError& e) {
        ShowMessageBox(QStringLiteral("一度セッションを閉じて下さい。\r\n\r\n") + e.message(),
                       MB_OK | MB_ICONERROR);
        Abort();
    }
    links.sort();
    if (unused)
        links.prepend(kPdbUnusedLink);
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(links);
    // The choice stays when the new list still has it; the typed text of the open box stays.
    const int again = links.indexOf(chosen);
    box->setCurrentIndex(again >= 0 ? again : unused ? 0 : -1);
    if (!unused)
        box->setEditText(chosen);
}

void TfrmPdb::cmbDbLinkDropDown()
{
    SetDbLink(m_cmbDbLink, true);
}

void TfrmPdb::cmbDbLinkProxyDropDown()
{
    SetDbLink(m_cmbDbLinkProxy, false);
}

TPdbDefinition TfrmPdb::Definition() const
{
    TPdbDefinition def;
    def.Mode = L_wPdbProcMode;
    def.Name = ObjectName();
    def.AdminUser = m_txtUser->text();
    def.Password = m_txtPassword1->text();
    def.DefaultTablespace = m_txtDefTbsName->text();
    def.SourcePdb = m_cmbSourcePdb->currentText();
    def.DbLink = m_cmbDbLink->currentIndex() > 0 ? m_cmbDbLink->currentText() : QString();
    def.XmlFile = m_txtXmlFile->text();
    def.ConvertPaths = m_cmbDefChangePath->currentText() != kPdbNone;
    // The last row is the empty entry row.
    for (int row = 1; row < m_grdDefChangePath->RowCount() - 1; ++row)
        def.PathPairs.append({m_grdDefChangePath->Cells(0, row), m_grdDefChangePath->Cells(1, row)});
    def.ProxyDbLink = m_cmbDbLinkProxy->currentText();
    def.RefDbName = m_txtRefDbName->text();
    def.ProxyPort = m_txtPortProxy->text();
    def.LimitTotal = m_chkSizeLimitTotal->isChecked();
    def.TotalSize = m_txtSizeLimitTotal->text();
    def.TotalUnit = m_cmbSizeLimitTotalUnit->currentText();
    def.LimitTemp = m_chkSizeLimitTemp->isChecked();
    def.TempSize = m_txtSizeLimitTemp->text();
    def.TempUnit = m_cmbSizeLimitTempUnit->currentText();
    def.ConvertFiles = m_cmbFileConv->currentText() != kPdbNone;
    for (int row = 1; row < m_grdFiles->RowCount(); ++row)
        def.FilePairs.append({m_grdFiles->Cells(0, row), m_grdFiles->Cells(1, row)});
    return def;
}

QStringList TfrmPdb::MakeSQL() const
{
    const TqzSqlWaitCursor wait;
    return PdbCreateLines(Definition(), FormatOption.Indent);
}

bool TfrmPdb::RefuseOn(const QString& message, QWidget* page, QWidget* control)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    if (page && pagObject()->currentWidget() != page)
        pagObject()->setCurrentWidget(page);
    if (control)
        control->setFocus();
    return true;
}

bool TfrmPdb::CheckInput()
{
    if (PdbBlank(ObjectName()))
        return RefuseOn(QStringLiteral("名前を入力して下さい。"), nullptr, txtName());
    switch (L_wPdbProcMode) {
    case TPdbProcMode::ppNomal:
        if (PdbBlank(m_txtUser->text()))
            return RefuseOn(QStringLiteral("管理者ユーザー名を入力して下さい。"), m_tabNomal, m_txtUser);
        if (PdbBlank(m_txtPassword1->text()))
            return RefuseOn(QStringLiteral("パスワードを入力して下さい。"), m_tabNomal, m_txtPassword1);
        if (PdbBlank(m_txtPassword2->text()))
            return RefuseOn(QStringLiteral("パスワードを入力して下さい。"), m_tabNomal, m_txtPassword2);
        if (m_txtPassword1->text() != m_txtPassword2->text())
            return RefuseOn(QStringLiteral("パスワードが一致しません。"), m_tabNomal, m_txtPassword2);
        // Written in double quotes, the password cannot hold one.
        if (m_txtPassword1->text().contains(QLatin1Char('"')))
            return RefuseOn(QStringLiteral("パスワードに「\"」は使用できません。"), m_tabNomal,
                            m_txtPassword1);
        break;
    case TPdbProcMode::ppClone:
        if (PdbBlank(m_cmbSourcePdb->currentText()))
            return RefuseOn(QStringLiteral("ソースPDBを入力して下さい。"), m_tabClone, m_cmbSourcePdb);
        break;
    case TPdbProcMode::ppPlugin:
        if (PdbBlank(m_txtXmlFile->text()))
            return RefuseOn(QStringLiteral("XMLファイルを入力して下さい。"), m_tabPlugIn, m_txtXmlFile);
        if (m_cmbDefChangePath->currentText() != kPdbNone) {
            bool complete = false;
            bool half = false;
            for (int row = 1; row < m_grdDefChangePath->RowCount() - 1; ++row) {
                const bool from = !m_grdDefChangePath->Cells(0, row).isEmpty();
                const bool to = !m_grdDefChangePath->Cells(1, row).isEmpty();
                complete = complete || (from && to);
                half = half || from != to;
            }
            if (!complete || half)
                return RefuseOn(QStringLiteral("DBFファイルの定義パス変換を入力して下さい。"), m_tabPlugIn,
                                m_grdDefChangePath);
        }
        break;
    case TPdbProcMode::ppProxy:
        if (PdbBlank(m_cmbDbLinkProxy->currentText()))
            return RefuseOn(QStringLiteral("DBリンクを選択してください。"), m_tabProxy, m_cmbDbLinkProxy);
        if (PdbBlank(m_txtRefDbName->text()))
            return RefuseOn(QStringLiteral("参照先DB名を選択してください。"), m_tabProxy, m_txtRefDbName);
        break;
    }
    if (m_txtCreateDir->text().isEmpty())
        return RefuseOn(QStringLiteral("PDB作成場所を入力して下さい。"), m_tabStorage, m_txtCreateDir);
    if (m_chkSizeLimitTotal->isChecked() && m_txtSizeLimitTotal->ValueInt() <= 0)
        return RefuseOn(QStringLiteral("合計サイズを入力して下さい。"), m_tabStorage, m_txtSizeLimitTotal);
    if (m_chkSizeLimitTemp->isChecked() && m_txtSizeLimitTemp->ValueInt() <= 0)
        return RefuseOn(QStringLiteral("一時表領域サイズを入力して下さい。"), m_tabStorage,
                        m_txtSizeLimitTemp);
    if (m_cmbFileConv->currentText() != kPdbNone) {
        bool missing = m_grdFiles->Cells(0, 1).isEmpty() || m_grdFiles->Cells(1, 1).isEmpty();
        for (int row = 2; row < m_grdFiles->RowCount(); ++row)
            missing =
                missing || (!m_grdFiles->Cells(0, row).isEmpty() && m_grdFiles->Cells(1, row).isEmpty());
        if (missing)
            return RefuseOn(QStringLiteral("ファイル名変換を入力して下さい。"), m_tabStorage, m_grdFiles);
    }
    return false;
}

void TfrmPdb::RunSessionStatement(const QString& sql)
{
    m_qrySub->close();
    m_qrySub->setSQL(sql);
    m_qrySub->execSQL();
}

void TfrmPdb::Compile(QObject* /*sender*/)
{
    RunCommand(this, [this] { CreatePdb(); });
}

void TfrmPdb::CreatePdb()
{
    ExitActiveControl();
    if (CheckInput())
        return;
    const QString name = ObjectName();
    bool openAfter = false;
    if (ShowCheckMessageBox(name + QStringLiteral(" を作成します。よろしいですか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                            {{QStringLiteral("作成後にプラガブルDBをオープンする"), &openAfter}}) != IDYES)
        return;
    try {
        const TqzSqlWaitCursor wait;
        RunSessionStatement(PdbSetCreateDirSQL(m_txtCreateDir->text().trimmed()));
    } catch (const EDatabaseError& e) {
        ShowMessageBox(e.message() +
                           QStringLiteral("\r\n\r\nサーバー上に存在するフォルダを指定してください。"),
                       MB_OK | MB_ICONERROR);
        m_txtCreateDir->setFocus();
        return;
    }
    // From here the session's folder is set back on every path.
    const auto restore = [this] {
        const TqzSqlWaitCursor wait;
        RunSessionStatement(PdbSetCreateDirSQL(L_wBeforeCreateDir));
    };
    bool created = false;
    QStringList ran; // of a run that failed
    try {
        QStringList lines = IsActive(tabSource()) ? SourceLines() : MakeSQL();
        if (openAfter)
            lines += PdbOpenAfterCreateLines(name);
        if (TfrmDDLPreview::ShowWindow(lines, QString(), name)) {
            QStringList run = lines;
            const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(OwnerForm(), run);
            TfrmDDLExec::WaitProc();
            // A failed or stopped run keeps the editor open with its input.
            created = outcome.Succeeded();
            if (!created)
                ran = ::StatementsRun(lines, outcome);
        }
    } catch (...) {
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
    // A run that failed after its CREATE leaves the PDB standing: that is said, and the editor,
    // which only creates, is done with it as after a success.
    const bool standing = created || (!ran.isEmpty() && PdbExists(name));
    if (!standing)
        return;
    NotifyObjectChanged(&Owner(), otPdb);
    QStringList lines;
    if (!created)
        lines << PartialRunLines(ran);
    lines << name + QStringLiteral(" を作成しました。");
    QString message = lines.join(QStringLiteral("\r\n"));
    if (L_wBeforeCreateDir.isEmpty() && !(created && openAfter))
        message +=
            QStringLiteral(
                "\r\n\r\n※プラガブルDBをオープンする際、初期化パラメータ「DB_CREATE_FILE_DEST」の\r\n") +
            QChar(0x3000) + QStringLiteral("設定が必要となる場合がありますのでご注意ください。");
    ShowMessageBox(message, MB_OK | (created ? MB_ICONINFORMATION : MB_ICONWARNING));
    SetModified(false);
    CloseWindow();
}

bool TfrmPdb::PdbExists(const QString& name)
{
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qrySub};
    m_qrySub->close();
    m_qrySub->setSQL(PdbOpenModeSQL());
    m_qrySub->paramByName(QStringLiteral("DB_NAME")).setAsWideString(NameAsHeld(name));
    m_qrySub->open();
    return !m_qrySub->eof();
}

void TfrmPdb::DBChange(QObject* /*sender*/)
{
    if (OwnerForm())
        return;
    SetModified(false);
    CloseWindow();
}

void TfrmPdb::cmbFileConvSelect()
{
    OnChange();
    if (m_cmbFileConv->currentText() != kPdbDirect || m_grdFiles->RowCount() != 2)
        return;
    QString pdb = QStringLiteral("PDB$SEED");
    if (L_wPdbProcMode == TPdbProcMode::ppClone) {
        pdb = m_cmbSourcePdb->currentText();
        if (pdb.isEmpty()) {
            ShowMessageBox(QStringLiteral("ソースPDBを指定してください。"), MB_OK | MB_ICONWARNING);
            m_cmbFileConv->setCurrentText(kPdbNone);
            Abort();
        }
    }
    const TqzSqlWaitCursor wait;
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qrySub};
    m_qrySub->setSQL(PdbFilesSQL());
    m_qrySub->paramByName(QStringLiteral("PDB_NAME")).setAsWideString(pdb);
    for (m_qrySub->open(); !m_qrySub->eof(); m_qrySub->next()) {
        if (!m_grdFiles->Cells(0, 1).isEmpty())
            m_grdFiles->SetRowCount(m_grdFiles->RowCount() + 1);
        m_grdFiles->SetCells(0, m_grdFiles->RowCount() - 1,
                             m_qrySub->fieldByName(QStringLiteral("FILE_NAME")).asString());
    }
    for (int row = 1; row < m_grdFiles->RowCount(); ++row)
        m_grdFiles->SetCells(1, row, PdbCloneFileName(m_grdFiles->Cells(0, row)));
    m_grdFiles->Save();
}

void TfrmPdb::GridSelectCell(TqzStringGrid* grid, int col, int row)
{
    bool edit = false;
    if (grid == m_grdDefChangePath)
        edit = m_cmbDefChangePath->currentText() == kPdbChange;
    else
        edit = col == 1 && m_cmbFileConv->currentText() == kPdbDirect &&
               (row != 1 || !m_grdFiles->Cells(0, 1).isEmpty());
    if (!edit)
        grid->SetEditorMode(false);
    grid->SetOptions(edit ? goEditing | goAlwaysShowEditor : 0);
}

void TfrmPdb::GridEdited(TqzStringGrid* grid, int row, const QString& value)
{
    // The path grid always ends with an empty entry row.
    if (grid == m_grdDefChangePath && row == grid->RowCount() - 1 && !value.isEmpty())
        grid->SetRowCount(grid->RowCount() + 1);
    if (grid->IsChanged())
        OnChange();
}
