#include "transfer/fdatagen.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "grid/rdata.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "transfer/datagenloader.h"
#include "transfer/datagenmodepanel.h"
#include "transfer/datagenrulepages.h"
#include "transfer/datagenrulepanel.h"
#include "transfer/datagenrun.h"
#include "transfer/datagensettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// While a run goes on the user's keys and clicks wait for it; Escape, or the close of a window,
// stops it (TqzLocalWait). Between rows the run lets the pending events through, at most every
// 50 ms.
class RunInput
{
public:
    bool EscapePressed()
    {
        if (!m_clock.isValid() || m_clock.elapsed() >= 50) {
            QCoreApplication::processEvents();
            m_clock.start();
        }
        return m_stopped;
    }

private:
    bool m_stopped = false;
    QElapsedTimer m_clock;
    const TqzLocalWait m_wait{[this] { m_stopped = true; }, TqzLocalWait::Input::Blocked};
};

const QString kSizeKey = QStringLiteral("DATAGENERATE");
constexpr int kDataGenHelpContext = 21200;
constexpr int kKeyImage = 46;
QPointer<TfrmDataGenerate> g_current;

enum ListColumn { lcName = 0, lcType = 1, lcNotNull = 2, lcRule = 3, lcParam = 4 };
// The pages of the window's tabs, in order.
enum MainPage { mpOption = 0, mpLog = 1 };

int IntOfEdit(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A name read from the dictionary or the settings keeps its case in an upper-case box.
void SetNameText(QComboBox* box, const QString& text)
{
    auto* upper = qobject_cast<TqzComboBox*>(box);
    const TEditCharCase charCase = upper ? upper->CharCase() : TEditCharCase::ecNormal;
    if (upper)
        upper->SetCharCase(TEditCharCase::ecNormal);
    box->setEditText(text);
    if (upper)
        upper->SetCharCase(charCase);
}

} // namespace

TfrmDataGenerate::TfrmDataGenerate(TfrmObject& owner, const QString& schema, const QString& table)
    : TqzForm(&owner, kSizeKey)
    , m_schema(schema)
    , m_table(table)
{
    setObjectName(QStringLiteral("frmDataGenerate"));
    setWindowTitle(QStringLiteral("データ生成ツール"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    setProperty("helpContext", kDataGenHelpContext);
    setWindowIcon(TqzImageList::instance().Icon(103));
    resize(860, 680);
    buildControls();
    m_qryDict = CreateQuery();
}

TfrmDataGenerate::~TfrmDataGenerate()
{
    delete m_fraData;
    m_fraData = nullptr;
}

TfrmDataGenerate* TfrmDataGenerate::Current()
{
    return g_current.data();
}

TfrmObject* TfrmDataGenerate::Owner() const
{
    return dynamic_cast<TfrmObject*>(OwnerForm());
}

void TfrmDataGenerate::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto button = [tolMain](const char* name, const char* caption, int image) {
        auto* target = new QToolButton(tolMain);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(QString::fromUtf8(caption));
        target->setIcon(TqzImageList::instance().Icon(image));
        target->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tolMain->addWidget(target);
        return target;
    };
    QToolButton* btnExec = button("btnExec", "実行(&E)", 28);
    QToolButton* btnTest = button("btnTest", "テスト(&T)", 43);
    QToolButton* btnExit = button("btnExit", "終了(&X)", 42);
    tolMain->addSeparator();
    auto* cmbSchema = new QLineEdit(m_schema, tolMain);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    auto* txtName = new QLineEdit(m_table, tolMain);
    txtName->setObjectName(QStringLiteral("txtName"));
    for (QLineEdit* edit : {cmbSchema, txtName}) {
        edit->setReadOnly(true);
        edit->setMinimumWidth(150);
    }
    const auto labelled = [tolMain](const char* caption, QWidget* box) {
        auto* label = new QLabel(QString::fromUtf8(caption), tolMain);
        label->setContentsMargins(6, 0, 3, 0);
        tolMain->addWidget(label);
        tolMain->addWidget(box);
    };
    labelled("スキーマ", cmbSchema);
    labelled("名前", txtName);
    layout->addWidget(tolMain);

    m_pagMain = new QTabWidget(this);
    m_pagMain->setObjectName(QStringLiteral("pagMain"));
    m_pagMain->addTab(buildOptionPage(), QStringLiteral("オプション"));
    auto* tabLog = new QWidget;
    tabLog->setObjectName(QStringLiteral("tabLog"));
    auto* logLayout = new QVBoxLayout(tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    m_txtLog = new QPlainTextEdit(tabLog);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    m_txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_fraData = new TfraData(this, tabLog);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    for (QToolButton* b :
         {m_fraData->btnUpdate(), m_fraData->btnExcel(), m_fraData->btnCopy(), m_fraData->btnCSV(),
          m_fraData->btnIns(), m_fraData->btnDel(), m_fraData->btnGridType()})
        for (QAction* action : m_fraData->tolLeft()->actions())
            if (b && m_fraData->tolLeft()->widgetForAction(action) == b)
                action->setVisible(false);
    m_fraData->hide();
    auto* stsDatagen = new QLabel(QStringLiteral("[ESC]キーを押すと処理を中断"), tabLog);
    stsDatagen->setObjectName(QStringLiteral("stsDatagen"));
    logLayout->addWidget(m_txtLog, 1);
    logLayout->addWidget(m_fraData, 1);
    logLayout->addWidget(stsDatagen);
    m_pagMain->addTab(tabLog, QStringLiteral(" 結果"));
    layout->addWidget(m_pagMain, 1);

    connect(btnExec, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnExecClick(); }); });
    connect(btnTest, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnTestClick(); }); });
    connect(btnExit, &QToolButton::clicked, this, &TqzForm::CloseWindow);
}

QWidget* TfrmDataGenerate::buildOptionPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabOption"));
    auto* pageLayout = new QVBoxLayout(page);
    m_grpMode = new TDataGenModePanel(page);
    TqzDropDownComboBox* masterSchema = m_grpMode->cmbMasterSchema();
    TqzDropDownComboBox* masterTable = m_grpMode->cmbMasterTable();
    masterSchema->OnDropDown = [this, masterSchema] {
        RunCommand(this, [this, masterSchema] { FillDropDown(masterSchema, Users()); });
    };
    masterTable->OnDropDown = [this, masterSchema, masterTable] {
        RunCommand(this, [this, masterSchema, masterTable] {
            FillDropDown(masterTable, Objects(masterSchema->currentText(), {QStringLiteral("TABLE")}));
        });
    };
    pageLayout->addWidget(m_grpMode);

    auto* split = new QSplitter(Qt::Vertical, page);
    m_lstColumn = new QTreeWidget(split);
    m_lstColumn->setObjectName(QStringLiteral("lstColumn"));
    m_lstColumn->setRootIsDecorated(false);
    m_lstColumn->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstColumn->setHeaderLabels({QStringLiteral("項目名"), QStringLiteral("データ型"),
                                  QStringLiteral("必須"), QStringLiteral("設定値"),
                                  QStringLiteral("パラメータ")});
    m_lstColumn->setColumnWidth(lcName, 160);
    m_lstColumn->setColumnWidth(lcType, 120);
    m_lstColumn->setColumnWidth(lcNotNull, 40);
    m_lstColumn->setColumnWidth(lcRule, 140);
    m_lstColumn->header()->setSectionsClickable(true);
    m_lstColumn->header()->setStretchLastSection(true);
    connect(m_lstColumn->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        const Qt::SortOrder order = m_lstColumn->header()->sortIndicatorSection() == section &&
                                            m_lstColumn->header()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_lstColumn->header()->setSortIndicatorShown(true);
        m_lstColumn->header()->setSortIndicator(section, order);
        m_lstColumn->sortItems(section, order);
    });
    connect(m_lstColumn, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunCommand(this, [this] { lstColumnSelectItem(); }); });
    split->addWidget(m_lstColumn);
    split->addWidget(buildRulePanel());
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({300, 200});
    pageLayout->addWidget(split, 1);

    connect(m_grpMode, &TDataGenModePanel::ModeClicked, this,
            [this] { RunCommand(this, [this] { rdoNormalClick(); }); });
    connect(m_grpMode, &TDataGenModePanel::ParentTableChosen, this,
            [this] { RunCommand(this, [this] { cmbMasterTableSelect(); }); });
    return page;
}

QWidget* TfrmDataGenerate::buildRulePanel()
{
    m_pnlRule = new TDataGenRulePanel(m_schema);
    TDataGenLinkPage* link = m_pnlRule->linkPage();
    TqzDropDownComboBox* linkOwner = link->cmbLinkOwner();
    TqzDropDownComboBox* linkTable = link->cmbLinkTable();
    TqzDropDownComboBox* linkColumn = link->cmbLinkColumn();
    linkOwner->OnDropDown = [this, linkOwner] {
        RunCommand(this, [this, linkOwner] { FillDropDown(linkOwner, Users()); });
    };
    linkTable->OnDropDown = [this, linkOwner, linkTable] {
        RunCommand(this, [this, linkOwner, linkTable] {
            FillDropDown(linkTable, Objects(linkOwner->currentText(),
                                            {QStringLiteral("TABLE"), QStringLiteral("VIEW")}));
        });
    };
    linkColumn->OnDropDown = [this, linkOwner, linkTable, linkColumn] {
        RunCommand(this, [this, linkOwner, linkTable, linkColumn] {
            QStringList names;
            TfrmObject* owner = Owner();
            for (const TDataGenColumnRow& row :
                 LoadDataGenColumns(*m_qryDict, owner ? owner->DBVer() : 190000, linkOwner->currentText(),
                                    linkTable->currentText(), QString()))
                names << row.Column.ColumnName;
            FillDropDown(linkColumn, names);
            StoreColumnRule();
        });
    };
    connect(m_pnlRule, &TDataGenRulePanel::RuleChosen, this,
            [this] { RunCommand(this, [this] { cmbSetTypeSelect(); }); });
    connect(m_pnlRule, &TDataGenRulePanel::Edited, this, [this] { OnChange(); });
    connect(m_pnlRule, &TDataGenRulePanel::ValueChanged, this, [this] { StoreColumnRule(); });
    return m_pnlRule;
}

void TfrmDataGenerate::ShowWindow(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    TfrmDataGenerate window(AOwner, Schema, ObjectName);
    window.SetOwnerForm(&AOwner);
    window.m_fraData->qryData().setConnection(AOwner.dbsMain());
    window.m_fraData->qryLob().setConnection(AOwner.dbsMain());
    window.m_fraData->qryData().setRowsetSize(100);
    SetNameText(window.m_grpMode->cmbMasterSchema(), Schema);
    window.m_pagMain->setCurrentIndex(mpOption);
    window.LoadColumns();
    g_current = &window;
    window.LoadWindowSize();
    window.ShowModalWindow();
    window.SaveWindowSize();
    g_current = nullptr;
}

void TfrmDataGenerate::showEvent(QShowEvent* event)
{
    TqzForm::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // The character set decides the length of fullwidth strings; a failure leaves it off.
    try {
        m_qryDict->close();
        m_qryDict->setParamCreate(false);
        m_qryDict->setSQL(
            QStringLiteral("select * from nls_database_parameters where parameter ='NLS_CHARACTERSET'"));
        m_qryDict->open();
        if (!m_qryDict->eof() && m_qryDict->fieldCount() > 1)
            m_isSJIS = m_qryDict->fields(1).asString().indexOf(QStringLiteral("SJIS")) >= 1;
        m_qryDict->close();
    } catch (const EDatabaseError&) {
        m_isSJIS = false;
    }
    m_qryDict->setParamCreate(true);
    // Reading the settings asks a question: after the window is on the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            RunCommand(this, [this] {
                LoadSettings();
                rdoNormalClick();
            });
        },
        Qt::QueuedConnection);
}

void TfrmDataGenerate::LoadColumns()
{
    TqzSqlWaitCursor wait;
    m_columns.clear();
    TfrmObject* owner = Owner();
    const int dbVer = owner ? owner->DBVer() : 190000;
    const QString semantics = GetNLSLengthSemantics(m_qryDict);
    const QList<TDataGenColumnRow> rows = LoadDataGenColumns(*m_qryDict, dbVer, m_schema, m_table, semantics);
    m_lstColumn->clear();
    for (int i = 0; i < rows.size(); ++i) {
        m_columns << rows.at(i).Column;
        auto* item = new QTreeWidgetItem(m_lstColumn);
        item->setText(lcName, rows.at(i).Column.ColumnName);
        item->setText(lcType, rows.at(i).TypeText);
        item->setText(lcNotNull, rows.at(i).Column.NotNull ? QStringLiteral("Y") : QString());
        item->setTextAlignment(lcNotNull, Qt::AlignCenter);
        item->setData(lcName, Qt::UserRole, i);
    }
    bool parentMode = m_grpMode->rdoMaster()->isChecked();
    QString parentOwner = m_grpMode->cmbMasterSchema()->currentText();
    QString parentTable = m_grpMode->cmbMasterTable()->currentText();
    m_keys = LoadDataGenKeys(*m_qryDict, dbVer, m_schema, m_table, parentMode, parentOwner, parentTable);
    for (int i = 0; i < m_lstColumn->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lstColumn->topLevelItem(i);
        if (m_keys.Primary.contains(item->text(lcName)))
            item->setIcon(lcName, TqzImageList::instance().Icon(kKeyImage));
    }
    SetNameText(m_grpMode->cmbMasterSchema(), parentOwner);
    SetNameText(m_grpMode->cmbMasterTable(), parentTable);
    if (parentMode && !m_grpMode->rdoMaster()->isChecked()) {
        m_grpMode->rdoMaster()->setChecked(true);
        FillParentColumns();
    }
    m_pnlRule->templatePage()->SetWordLists(DataGenWordLists(DataDir));
}

void TfrmDataGenerate::FillParentColumns()
{
    m_pnlRule->parentPage()->cmbColumn()->clear();
    TfrmObject* owner = Owner();
    const QString schema = m_grpMode->cmbMasterSchema()->currentText();
    const QString table = m_grpMode->cmbMasterTable()->currentText();
    if (schema.isEmpty() || table.isEmpty())
        return;
    const QList<TDataGenColumnRow> rows =
        LoadDataGenColumns(*m_qryDict, owner ? owner->DBVer() : 190000, schema, table, QString());
    for (const TDataGenColumnRow& row : rows)
        m_pnlRule->parentPage()->cmbColumn()->addItem(row.Column.ColumnName);
}

QStringList TfrmDataGenerate::Users() const
{
    QStringList users;
    if (TfrmObject* owner = Owner())
        owner->GetUser(users, false);
    return users;
}

QStringList TfrmDataGenerate::Objects(const QString& schema, const QStringList& types) const
{
    QStringList names;
    if (TfrmObject* owner = Owner())
        for (const QString& type : types) {
            QStringList some;
            owner->GetObject(some, schema, type);
            names << some;
        }
    return names;
}

void TfrmDataGenerate::FillDropDown(QComboBox* box, const QStringList& items)
{
    // Filling the list is not the user typing: the text stays as it was.
    const QString text = box->currentText();
    const bool changing = m_changing;
    m_changing = true;
    {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        SetNameText(box, text);
    }
    m_changing = changing;
}

void TfrmDataGenerate::cmbMasterTableSelect()
{
    FillParentColumns();
}

QVector<int> TfrmDataGenerate::ListOrder() const
{
    QVector<int> order;
    for (int i = 0; i < m_lstColumn->topLevelItemCount(); ++i)
        order << m_lstColumn->topLevelItem(i)->data(lcName, Qt::UserRole).toInt();
    return order;
}

QTreeWidgetItem* TfrmDataGenerate::RowOfRecord(int record) const
{
    for (int i = 0; i < m_lstColumn->topLevelItemCount(); ++i)
        if (m_lstColumn->topLevelItem(i)->data(lcName, Qt::UserRole).toInt() == record)
            return m_lstColumn->topLevelItem(i);
    return nullptr;
}

int TfrmDataGenerate::SelectedRecord() const
{
    const QList<QTreeWidgetItem*> selected = m_lstColumn->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(lcName, Qt::UserRole).toInt();
}

void TfrmDataGenerate::RefreshRows()
{
    // Each row through the panel, last to first: rules the box does not offer are dropped.
    for (int i = m_lstColumn->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_lstColumn->topLevelItem(i);
        m_lstColumn->setCurrentItem(item);
        item->setSelected(true);
        lstColumnSelectItem();
        m_changing = false;
        StoreColumnRule();
    }
}

void TfrmDataGenerate::LoadSettings()
{
    const QString path = DataGenSettingsPath(DataDir, m_table);
    bool read = false;
    if (QFile::exists(path) && ShowMessageBox(QStringLiteral("前回の設定値を読み込みますか？"),
                                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
        TDataGenSettings s;
        s.Mode = m_grpMode->ModeIndex();
        for (TDataGenColumn& c : m_columns)
            c.ClearRule();
        LoadDataGenSettings(path, s, m_columns);
        m_grpMode->SetModeIndex(s.Mode);
        m_grpMode->txtCount()->setText(QString::number(s.Count));
        m_grpMode->txtCountFrom()->setText(QString::number(s.CountF));
        m_grpMode->txtCountTo()->setText(QString::number(s.CountT));
        SetNameText(m_grpMode->cmbMasterSchema(), s.MastOwner);
        SetNameText(m_grpMode->cmbMasterTable(), s.MastTable);
        m_grpMode->txtWhere()->setPlainText(s.UpdWhere);
        FillParentColumns();
        read = true;
    }
    if (!read) {
        QStringList parentColumns;
        for (int i = 0; i < m_pnlRule->parentPage()->cmbColumn()->count(); ++i)
            parentColumns << m_pnlRule->parentPage()->cmbColumn()->itemText(i);
        SetDefaultRules(m_columns, m_keys, m_grpMode->rdoMaster()->isChecked(), parentColumns,
                        QDateTime::currentDateTime());
    }
    RefreshRows();
}

void TfrmDataGenerate::SaveSettings()
{
    TDataGenSettings s;
    s.Mode = m_grpMode->ModeIndex();
    s.Count = IntOfEdit(m_grpMode->txtCount());
    s.MastOwner = m_grpMode->cmbMasterSchema()->currentText();
    s.MastTable = m_grpMode->cmbMasterTable()->currentText();
    s.CountF = IntOfEdit(m_grpMode->txtCountFrom());
    s.CountT = IntOfEdit(m_grpMode->txtCountTo());
    s.UpdWhere = m_grpMode->txtWhere()->toPlainText();
    // A settings file that cannot be written does not stop the run.
    SaveDataGenSettings(DataGenSettingsPath(DataDir, m_table), s, m_columns);
}

void TfrmDataGenerate::rdoNormalClick()
{
    m_grpMode->EnableForMode();
    if (m_grpMode->rdoMaster()->isChecked())
        return;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].SetType != dgParent)
            continue;
        m_columns[i].ClearRule();
        if (QTreeWidgetItem* item = RowOfRecord(i)) {
            item->setText(lcRule, QString());
            item->setText(lcParam, QString());
        }
    }
    if (SelectedRecord() >= 0)
        lstColumnSelectItem();
}

void TfrmDataGenerate::lstColumnSelectItem()
{
    const int record = SelectedRecord();
    if (record >= 0 && record < m_columns.size())
        m_pnlRule->Offer(OfferedRules(m_columns.at(record), m_keys, m_grpMode->rdoMaster()->isChecked()));
    LoadRulePanel();
}

void TfrmDataGenerate::LoadRulePanel()
{
    m_changing = true;
    const int record = SelectedRecord();
    m_pnlRule->Load(record >= 0 && record < m_columns.size() ? &m_columns.at(record) : nullptr);
    cmbSetTypeSelect();
    m_changing = false;
}

void TfrmDataGenerate::cmbSetTypeSelect()
{
    const int record = SelectedRecord();
    m_pnlRule->ShowChosenRule(record >= 0 && record < m_columns.size() && m_columns.at(record).NotNull);
    StoreColumnRule();
}

void TfrmDataGenerate::OnChange()
{
    if (m_changing)
        return;
    m_pnlRule->Follow(false);
    StoreColumnRule();
}

void TfrmDataGenerate::StoreColumnRule()
{
    if (m_changing)
        return;
    const int record = SelectedRecord();
    QTreeWidgetItem* item = RowOfRecord(record);
    if (record < 0 || record >= m_columns.size() || !item)
        return;
    TDataGenColumn& c = m_columns[record];
    c.ClearRule();
    item->setText(lcRule, m_pnlRule->Store(c));
    item->setText(lcParam, RuleParameterText(c));
}

void TfrmDataGenerate::FocusRow(int record)
{
    if (QTreeWidgetItem* item = RowOfRecord(record)) {
        m_lstColumn->setFocus();
        m_lstColumn->setCurrentItem(item);
        item->setSelected(true);
    }
}

bool TfrmDataGenerate::FixedValueWorks(const TDataGenColumn& column)
{
    TqzQuery query;
    query.setConnection(OwnerForm()->dbsMain());
    query.setParamCreate(false);
    bool failed = false;
    query.setSQL(QStringLiteral("SAVEPOINT SV1"));
    query.execSQL();
    try {
        query.setSQL(QStringLiteral("SELECT ") + column.Variable.join(QLatin1Char('\n')) +
                     QStringLiteral(" FROM DUAL"));
        query.open();
        query.close();
    } catch (const EDatabaseError&) {
        failed = true;
    }
    // The check leaves the session's transaction as it was.
    query.setSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
    query.execSQL();
    return !failed;
}

void TfrmDataGenerate::InputCheck()
{
    const auto fail = [this](const QString& text, QWidget* focus) {
        ShowMessageBox(text, MB_ICONWARNING);
        m_pagMain->setCurrentIndex(mpOption);
        if (focus)
            focus->setFocus();
        Abort();
    };
    if (m_grpMode->rdoNormal()->isChecked() && IntOfEdit(m_grpMode->txtCount()) < 1)
        fail(QStringLiteral("作成件数を入力して下さい。"), m_grpMode->txtCount());
    if (m_grpMode->rdoMaster()->isChecked()) {
        if (m_grpMode->cmbMasterSchema()->currentText().isEmpty())
            fail(QStringLiteral("親テーブルを指定して下さい。"), m_grpMode->cmbMasterSchema());
        if (m_grpMode->cmbMasterTable()->currentText().isEmpty())
            fail(QStringLiteral("親テーブルを指定して下さい。"), m_grpMode->cmbMasterTable());
        if (IntOfEdit(m_grpMode->txtCountFrom()) < 1)
            fail(QStringLiteral("作成件数を入力して下さい。"), m_grpMode->txtCountFrom());
        if (IntOfEdit(m_grpMode->txtCountTo()) < 1)
            fail(QStringLiteral("作成件数を入力して下さい。"), m_grpMode->txtCountTo());
    }
    if (m_grpMode->rdoUpdate()->isChecked() && m_keys.Primary.isEmpty())
        fail(QStringLiteral("主キーのないテーブルのUPDATEは行えません。"), nullptr);
    bool any = false;
    for (int record : ListOrder()) {
        const TDataGenColumn& c = m_columns.at(record);
        if (c.SetType == dgNone ||
            (m_grpMode->rdoUpdate()->isChecked() && m_keys.Primary.contains(c.ColumnName)))
            continue;
        any = true;
        bool digits = false;
        QString problem = CheckColumnRule(c, &digits);
        if (problem.isEmpty() && c.SetType == dgFixed && !FixedValueWorks(c))
            problem = QStringLiteral("固定値として設定された値が無効です。");
        if (!problem.isEmpty()) {
            FocusRow(record);
            fail(problem, digits ? static_cast<QWidget*>(m_pnlRule->txtStrDigit()) : m_lstColumn);
        }
    }
    if (!any)
        fail(QStringLiteral("いずれかの項目に設定値を指定して下さい。"), m_lstColumn);
}

void TfrmDataGenerate::ShowLog()
{
    m_fraData->hide();
    m_txtLog->show();
    m_pagMain->setCurrentIndex(mpLog);
}

void TfrmDataGenerate::btnExecClick()
{
    ExitActiveControl();
    InputCheck();
    const QString question = m_grpMode->rdoUpdate()->isChecked()
                                 ? QStringLiteral("データを更新します。よろしいですか？")
                                 : QStringLiteral("データを生成します。よろしいですか？");
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SaveSettings();
    ShowLog();
    TqzSqlWaitCursor wait;
    m_txtLog->clear();
    TDataGenRunner runner(OwnerForm()->dbsMain(), m_columns, ListOrder(), m_keys, TDataGenRandom::Process());
    runner.Schema = m_schema;
    runner.Table = m_table;
    runner.DataDir = DataDir;
    runner.IsSJIS = m_isSJIS;
    runner.CommitOption = AppOption.DataGenCommit;
    runner.DbVersion = OwnerForm()->DBVer();
    runner.Hooks.Log = [this](const QString& line) { m_txtLog->appendPlainText(line); };
    runner.Hooks.AskContinue = [](const QString& question, bool& ignoreLater) {
        const TqzCheckList checks{{QStringLiteral("以降のエラーを無視する"), &ignoreLater}};
        return ShowCheckMessageBox(question, MB_YESNO | MB_ICONWARNING, checks) == IDYES;
    };
    RunInput input;
    runner.Hooks.EscapePressed = [&input] { return input.EscapePressed(); };
    runner.Hooks.ShowError = [](const QString& text) { ShowMessageBox(text, MB_ICONERROR); };
    // The Escape hint in the main window's status bar while the run goes on.
    struct StatusHint
    {
        StatusHint()
        {
            if (frmMain)
                frmMain->SetLoopMessage(0, 0);
        }
        ~StatusHint()
        {
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } hint;
    if (m_grpMode->rdoMaster()->isChecked())
        runner.RunChildGeneration(m_grpMode->cmbMasterSchema()->currentText(),
                                  m_grpMode->cmbMasterTable()->currentText(),
                                  IntOfEdit(m_grpMode->txtCountFrom()), IntOfEdit(m_grpMode->txtCountTo()));
    else if (m_grpMode->rdoUpdate()->isChecked())
        runner.RunUpdateGeneration(m_grpMode->txtWhere()->toPlainText());
    else
        runner.RunInsertGeneration(IntOfEdit(m_grpMode->txtCount()));
    m_txtLog->verticalScrollBar()->setValue(m_txtLog->verticalScrollBar()->maximum());
}

void TfrmDataGenerate::btnTestClick()
{
    ExitActiveControl();
    InputCheck();
    if (ShowMessageBox(
            QStringLiteral("データ生成のテストを行い、生成されるデータを表示します。\r\n(実際にテーブルには"
                           "データは生成されません。)よろしいですか？"),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SaveSettings();
    m_txtLog->hide();
    m_fraData->show();
    TqzSqlWaitCursor wait;
    m_fraData->qryData().close();
    TDataGenRunner runner(OwnerForm()->dbsMain(), m_columns, ListOrder(), m_keys, TDataGenRandom::Process());
    runner.Schema = m_schema;
    runner.Table = m_table;
    runner.DataDir = DataDir;
    runner.IsSJIS = m_isSJIS;
    runner.DbVersion = OwnerForm()->DBVer();
    RunInput input;
    runner.Hooks.EscapePressed = [&input] { return input.EscapePressed(); };
    runner.Hooks.ShowError = [](const QString& text) { ShowMessageBox(text, MB_ICONERROR); };
    const TDataGenRunner::Mode mode = m_grpMode->rdoMaster()->isChecked()   ? TDataGenRunner::Mode::Parent
                                      : m_grpMode->rdoUpdate()->isChecked() ? TDataGenRunner::Mode::Update
                                                                            : TDataGenRunner::Mode::Plain;
    runner.TestRun(mode, IntOfEdit(m_grpMode->txtCount()), m_grpMode->cmbMasterSchema()->currentText(),
                   m_grpMode->cmbMasterTable()->currentText(), IntOfEdit(m_grpMode->txtCountFrom()),
                   IntOfEdit(m_grpMode->txtCountTo()), m_grpMode->txtWhere()->toPlainText(),
                   [this](const QString& table) {
                       m_fraData->setSQL(QStringLiteral("SELECT * FROM ") + table);
                       m_fraData->Prepare();
                       m_fraData->qryData().setReadOnly(true);
                       m_fraData->Open();
                       // The copy goes away next: every row is read now.
                       m_fraData->qryData().fetchAll();
                   });
    m_pagMain->setCurrentIndex(mpLog);
}
