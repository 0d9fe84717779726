#include "transfer/fnametbl.h"

#include "browser/fobject.h"
#include "browser/sourcebackup.h"
#include "common/qzdbquery.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "grid/rdata.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"
#include "transfer/fsoption.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSizeKey = QStringLiteral("NAMETABLE");
constexpr int kHelpContext = 50300;
constexpr int kToolButtonWidth = 78;

const QString kTableCheck =
    QStringLiteral("SELECT OBJECT_NAME FROM   ALL_OBJECTS WHERE  OBJECT_TYPE = 'TABLE' AND    "
                   "OWNER = :OWNER AND    OBJECT_NAME = :OBJECT_NAME");
const QString kRowsSelect = QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ");

// One part of an entry without its surrounding double quotes, doubled quotes undoubled.
QString Unquoted(QString part)
{
    if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
        part = part.mid(1, part.size() - 2);
    return part.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QString QualifiedName(const QString& schema, const QString& name)
{
    // PUBLIC is a reserved word, but as the owner of public synonyms it is written bare.
    const QString owner = schema == QLatin1String("PUBLIC") ? schema : QuoteIdentifier(schema);
    return owner + QLatin1Char('.') + QuoteIdentifier(name);
}

bool IsPublic(const QString& schema)
{
    return schema.compare(QStringLiteral("PUBLIC"), Qt::CaseInsensitive) == 0;
}

// The lines of the block that fills the table with a row per object.
QStringList InitialDataBlock(const QString& table, bool allObjects, const QString& user)
{
    return {QStringLiteral("DECLARE"),
            allObjects
                ? QStringLiteral("  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS;")
                : QStringLiteral("  CURSOR CDATA IS SELECT ") + QuoteLiteral(user) +
                      QStringLiteral(" OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS;"),
            QStringLiteral("BEGIN"),
            QStringLiteral("  FOR RDATA IN CDATA LOOP"),
            QStringLiteral("    BEGIN"),
            QStringLiteral("      INSERT INTO ") + table,
            QStringLiteral("        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, "
                           "RDATA.OBJECT_NAME || '.SQL');"),
            QStringLiteral("    END;"),
            QStringLiteral("  END LOOP;"),
            QStringLiteral("END;")};
}

// The boxes turn typed text into upper case; a name read from the settings keeps its case.
void SetNameText(TqzComboBox* box, const QString& text)
{
    const TEditCharCase charCase = box->CharCase();
    box->SetCharCase(TEditCharCase::ecNormal);
    box->setEditText(text);
    box->SetCharCase(charCase);
}

} // namespace

TqzNameTableName SplitNameTableEntry(const QString& entry, const QString& user)
{
    TqzNameTableName result;
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        result.Name = Unquoted(entry);
    } else {
        result.Schema = Unquoted(entry.left(dot));
        result.Name = Unquoted(entry.mid(dot + 1));
    }
    if (result.Schema.isEmpty())
        result.Schema = user;
    return result;
}

TfrmNameTable::TfrmNameTable(QWidget* owner)
    : TqzForm(owner, kSizeKey)
{
    setObjectName(QStringLiteral("frmNameTable"));
    setWindowTitle(QStringLiteral("スクリプト名テーブル"));
    // Over the script output dialog, which stays on top.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    setProperty("helpContext", kHelpContext);
    resize(900, 480);
    buildControls();
    m_qryTblChk = CreateQuery();
    m_qrySynonym = CreateQuery();
}

TfrmNameTable::~TfrmNameTable()
{
    // The frame calls its host while it goes; the host part of this window must still be there.
    delete m_fraData;
    m_fraData = nullptr;
}

void TfrmNameTable::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_btnCommit = new QToolButton(tolMain);
    m_btnCommit->setObjectName(QStringLiteral("btnCommit"));
    m_btnCommit->setText(QStringLiteral("登録(&C)"));
    m_btnCommit->setMinimumWidth(kToolButtonWidth);
    auto* popCommit = new QMenu(m_btnCommit);
    m_mnuInstData = popCommit->addAction(QStringLiteral("初期データ登録"));
    m_mnuInstData->setObjectName(QStringLiteral("mnuInstData"));
    m_mnuInstData->setToolTip(QStringLiteral("初期データ登録"));
    m_mnuInstData->setStatusTip(QStringLiteral("初期データを登録します。"));
    m_mnuInstData->setEnabled(false);
    m_btnCommit->setMenu(popCommit);
    m_btnCommit->setPopupMode(QToolButton::MenuButtonPopup);
    m_btnExit = new QToolButton(tolMain);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setText(QStringLiteral("終了(&X)"));
    m_btnExit->setMinimumWidth(kToolButtonWidth);
    tolMain->addWidget(m_btnCommit);
    tolMain->addWidget(m_btnExit);
    tolMain->addSeparator();

    m_cmbDBName = new QComboBox(tolMain);
    m_cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    m_cmbDBName->setMinimumWidth(180);
    m_cmbDBName->setItemDelegate(new TqzConnectionItemDelegate(m_cmbDBName));
    m_cmbSchema = new TqzDropDownComboBox(tolMain);
    m_cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    m_cmbName = new TqzDropDownComboBox(tolMain);
    m_cmbName->setObjectName(QStringLiteral("cmbName"));
    for (TqzDropDownComboBox* box : {m_cmbSchema, m_cmbName}) {
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMinimumWidth(140);
    }
    const auto addLabelled = [tolMain](const char* caption, QWidget* box) {
        auto* label = new QLabel(QString::fromUtf8(caption), tolMain);
        label->setBuddy(box);
        label->setContentsMargins(6, 0, 3, 0);
        tolMain->addWidget(label);
        tolMain->addWidget(box);
    };
    addLabelled("データベース", m_cmbDBName);
    addLabelled("スキーマ", m_cmbSchema);
    addLabelled("名前", m_cmbName);
    layout->addWidget(tolMain);

    m_fraData = new TfraData(this, this);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    layout->addWidget(m_fraData, 1);

    connect(m_btnCommit, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnCommitClick(); }); });
    connect(m_mnuInstData, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { mnuInstDataClick(); }); });
    connect(m_btnExit, &QToolButton::clicked, this, &TqzForm::CloseWindow);
    connect(m_cmbDBName, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbDBNameSelect(); }); });
    for (TqzDropDownComboBox* box : {m_cmbSchema, m_cmbName})
        connect(box, &QComboBox::editTextChanged, this, [this] { cmbSchemaChange(); });
    m_cmbSchema->OnDropDown = [this] { RunCommand(this, [this] { cmbSchemaDropDown(); }); };
    m_cmbName->OnDropDown = [this] { RunCommand(this, [this] { cmbNameDropDown(); }); };
    connect(&m_fraData->qryData(), &TqzQuery::stateChanged, this, [this] { UpdateInstDataItem(); });
}

TfrmObject* TfrmNameTable::Owner() const
{
    return dynamic_cast<TfrmObject*>(OwnerForm());
}

void TfrmNameTable::ShowWindow(TfrmObject& AOwner)
{
    TfrmNameTable window(&AOwner);
    window.SetOwnerForm(&AOwner);
    window.CreateTaskButton();
    FillConnectionBox(*window.m_cmbDBName, &AOwner);
    RunCommand(&window, [&window] { window.cmbDBNameSelect(); });
    window.LoadWindowSize();
    window.ShowModalWindow();
    window.SaveWindowSize();
}

void TfrmNameTable::cmbDBNameSelect()
{
    if (m_cmbDBName->currentIndex() < 0)
        return;
    if (auto* window = dynamic_cast<IObjectWindow*>(m_cmbDBName->currentData().value<QObject*>()))
        SetOwnerForm(window);
    SelectOwnerConnection();
    m_fraData->qryData().close();
    m_fraData->qryLob().close();
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    m_fraData->qryData().setConnection(owner->dbsMain());
    m_fraData->qryLob().setConnection(owner->dbsMain());
    const TqzNameTableName entry = SplitNameTableEntry(
        ScriptNameTable(ScriptOption.NameTable, owner->DatabaseName()), owner->UserName());
    // Setting the boxes' texts is not the user typing: the rows are read below.
    SetNameText(m_cmbSchema, entry.Schema);
    SetNameText(m_cmbName, entry.Name);
    setWindowTitle(QStringLiteral("スクリプト名テーブル編集 - ") + entry.Schema + QLatin1Char('.') +
                   entry.Name + QStringLiteral(" @ ") + owner->DatabaseName());
    SetTaskCaption(entry.Name);
    Reload(nullptr);
}

bool TfrmNameTable::TableExists(const QString& schema, const QString& name)
{
    return DictionaryHasRow(*m_qryTblChk, kTableCheck, {{"OWNER", schema}, {"OBJECT_NAME", name}});
}

void TfrmNameTable::Reload(QObject* /*sender*/)
{
    const QString schema = m_cmbSchema->currentText();
    const QString name = m_cmbName->currentText();
    if (!TableExists(schema, name))
        return;
    m_fraData->qryData().close();
    if (schema.isEmpty() || name.isEmpty())
        return;
    m_fraData->setSQL(kRowsSelect + QualifiedName(schema, name));
    m_fraData->Prepare();
    m_fraData->Open();
    m_fraData->setTableName(schema + QLatin1Char('.') + name);
}

void TfrmNameTable::DBChange(QObject* /*sender*/)
{
    if (!FillConnectionBox(*m_cmbDBName, OwnerForm()))
        CloseWindow();
}

void TfrmNameTable::cmbSchemaChange()
{
    m_fraData->qryData().close();
}

void TfrmNameTable::cmbSchemaDropDown()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const QString text = m_cmbSchema->currentText();
    QStringList users;
    owner->GetUser(users, true);
    const QSignalBlocker blocker(m_cmbSchema);
    m_cmbSchema->clear();
    m_cmbSchema->addItems(users);
    SetNameText(m_cmbSchema, text);
}

void TfrmNameTable::cmbNameDropDown()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const QString text = m_cmbName->currentText();
    QStringList tables;
    owner->GetObject(tables, m_cmbSchema->currentText(), QStringLiteral("TABLE"));
    const QSignalBlocker blocker(m_cmbName);
    m_cmbName->clear();
    m_cmbName->addItems(tables);
    SetNameText(m_cmbName, text);
}

TqzNameTableName TfrmNameTable::PublicSynonymTarget(const QString& name)
{
    TfrmObject* owner = Owner();
    const QString view = owner->DBAMODE() ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS");
    const QString head =
        QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ") + view + QStringLiteral(" WHERE OWNER = ");
    const QString schema = QStringLiteral("PUBLIC");
    if (owner->DBVer() >= 120100) {
        m_qrySynonym->close();
        m_qrySynonym->setSQL(head + QuoteLiteral(schema) + QStringLiteral(" AND SYNONYM_NAME = ") +
                             QuoteLiteral(name));
        m_qrySynonym->open();
    } else {
        OpenDictionaryQuery(*m_qrySynonym, head + QStringLiteral(":AOWNER AND SYNONYM_NAME = :ANAME"),
                            {{"AOWNER", schema}, {"ANAME", name}});
    }
    TqzNameTableName target;
    if (!m_qrySynonym->eof()) {
        target.Schema = m_qrySynonym->fieldByName(QStringLiteral("TABLE_OWNER")).asString();
        target.Name = m_qrySynonym->fieldByName(QStringLiteral("TABLE_NAME")).asString();
    }
    m_qrySynonym->close();
    return target;
}

void TfrmNameTable::btnCommitClick()
{
    if (m_cmbName->IsNull()) {
        ShowMessageBox(QStringLiteral("名前を入力して下さい。"), MB_ICONWARNING);
        m_cmbName->setFocus();
        Abort();
    }
    if (m_cmbSchema->IsNull()) {
        ShowMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), MB_ICONWARNING);
        m_cmbSchema->setFocus();
        Abort();
    }
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const QString schema = m_cmbSchema->currentText();
    const QString name = m_cmbName->currentText();
    const bool isPublic = IsPublic(schema);
    try {
        const TqzNameTableName table = isPublic ? PublicSynonymTarget(name) : TqzNameTableName{schema, name};
        if (!TableExists(table.Schema, table.Name)) {
            if (isPublic) {
                ShowMessageBox(QStringLiteral("テーブルが見つかりません。"), MB_ICONWARNING);
                return;
            }
            if (ShowMessageBox(QStringLiteral("テーブルが見つかりません。新規作成しますか？"),
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            owner->ExecuteSQL(QStringLiteral("CREATE TABLE ") + QualifiedName(schema, name) +
                              QStringLiteral("(") + QStringLiteral("  OWNER       VARCHAR2(255),") +
                              QStringLiteral("  OBJECT_NAME VARCHAR2(255),") +
                              QStringLiteral("  OBJECT_TYPE VARCHAR2(255),") +
                              QStringLiteral("  SCRIPT_NAME VARCHAR2(255))"));
            mnuInstDataClick();
        }
        const QString checked = isPublic ? QuoteIdentifier(name) : QualifiedName(schema, name);
        try {
            TqzQuery* layout = owner->OpenSQL(kRowsSelect + checked);
            layout->close();
        } catch (const EDatabaseError& error) {
            if (error.message().contains(QStringLiteral("ORA-00904"))) {
                ShowMessageBox(QStringLiteral("テーブルレイアウトが一致しません。"), MB_ICONWARNING);
                return;
            }
            throw;
        }
        Reload(nullptr);
    } catch (const EAbort&) {
        // A quiet stop of a step still registers the table.
    } catch (const EDatabaseError&) {
        // So does a refused statement.
    }
    SetScriptNameTable(ScriptOption.NameTable, owner->DatabaseName(), QualifiedName(schema, name));
}

void TfrmNameTable::mnuInstDataClick()
{
    TfrmObject* owner = Owner();
    if (!owner || !m_fraData->qryData().active())
        return;
    bool allObjects = false;
    const int answer = ShowCheckMessageBox(
        QStringLiteral("初期データを登録しますか？"), MB_YESNO | MB_ICONQUESTION,
        {TqzCheckItem{QStringLiteral("全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)"),
                      &allObjects}});
    if (answer != IDYES)
        return;
    owner->ExecuteSQLScript(
        InitialDataBlock(QualifiedName(m_cmbSchema->currentText(), m_cmbName->currentText()), allObjects,
                         owner->UserName()),
        false);
    Reload(nullptr);
}

void TfrmNameTable::UpdateInstDataItem()
{
    m_mnuInstData->setEnabled(m_fraData->qryData().active());
}
