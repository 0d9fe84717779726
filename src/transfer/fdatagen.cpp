#include "transfer/fdatagen.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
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
#include "transfer/datagenrulepages.h"
#include "transfer/datagenrun.h"
#include "transfer/datagensettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// While a run goes on the user's keys and clicks wait for it, except Escape, which stops it:
// between rows the run lets the pending events through (at most every 50 ms), the user's
// input to this program eaten but Escape noted.
class RunInput : public QObject
{
public:
    explicit RunInput(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~RunInput() override { qApp->removeEventFilter(this); }
    RunInput(const RunInput&) = delete;
    RunInput& operator=(const RunInput&) = delete;

    bool EscapePressed()
    {
        if (!m_clock.isValid() || m_clock.elapsed() >= 50) {
            QCoreApplication::processEvents();
            m_clock.start();
        }
        return m_escape;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A question of the run takes its answer as any dialog does.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_escape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QWidget* m_window;
    QElapsedTimer m_clock;
    bool m_escape = false;
};

const QString kSizeKey = QStringLiteral("DATAGENERATE");
constexpr int kDataGenHelpContext = 21200;
constexpr int kKeyImage = 46;
QPointer<TfrmDataGenerate> g_current;

enum ListColumn { lcName = 0, lcType = 1, lcNotNull = 2, lcRule = 3, lcParam = 4 };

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
    const auto button = [tolMain](QToolButton*& target, const char* name, const char* caption, int image) {
        target = new QToolButton(tolMain);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(QString::fromUtf8(caption));
        target->setIcon(TqzImageList::instance().Icon(image));
        target->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tolMain->addWidget(target);
    };
    button(m_btnExec, "btnExec", "実行(&E)", 28);
    button(m_btnTest, "btnTest", "テスト(&T)", 43);
    button(m_btnExit, "btnExit", "終了(&X)", 42);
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
    m_tabOption = buildOptionPage();
    m_pagMain->addTab(m_tabOption, QStringLiteral("オプション"));
    m_tabLog = new QWidget;
    m_tabLog->setObjectName(QStringLiteral("tabLog"));
    auto* logLayout = new QVBoxLayout(m_tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    m_txtLog = new QPlainTextEdit(m_tabLog);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    m_txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_fraData = new TfraData(this, m_tabLog);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    for (QToolButton* b :
         {m_fraData->btnUpdate(), m_fraData->btnExcel(), m_fraData->btnCopy(), m_fraData->btnCSV(),
          m_fraData->btnIns(), m_fraData->btnDel(), m_fraData->btnGridType()})
        for (QAction* action : m_fraData->tolLeft()->actions())
            if (b && m_fraData->tolLeft()->widgetForAction(action) == b)
                action->setVisible(false);
    m_fraData->hide();
    auto* stsDatagen = new QLabel(QStringLiteral("[ESC]キーを押すと処理を中断"), m_tabLog);
    stsDatagen->setObjectName(QStringLiteral("stsDatagen"));
    logLayout->addWidget(m_txtLog, 1);
    logLayout->addWidget(m_fraData, 1);
    logLayout->addWidget(stsDatagen);
    m_pagMain->addTab(m_tabLog, QStringLiteral(" 結果"));
    layout->addWidget(m_pagMain, 1);

    connect(m_btnExec, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnExecClick(); }); });
    connect(m_btnTest, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnTestClick(); }); });
    connect(m_btnExit, &QToolButton::clicked, this, &QWidget::close);
}

QWidget* TfrmDataGenerate::buildOptionPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabOption"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral(" データ生成方法 "), page);
    group->setObjectName(QStringLiteral("grpMode"));
    auto* grid = new QGridLayout(group);
    m_rdoNormal = new QRadioButton(QStringLiteral("通常のデータ生成"), group);
    m_rdoNormal->setObjectName(QStringLiteral("rdoNormal"));
    m_rdoNormal->setChecked(true);
    auto* lblCount = new QLabel(QStringLiteral("作成件数"), group);
    m_txtCount = DataGenNumberEdit(group, "txtCount", 9, true);
    m_rdoMaster = new QRadioButton(QStringLiteral("親テーブルのデータに従属するデータを作成"), group);
    m_rdoMaster->setObjectName(QStringLiteral("rdoMaster"));
    auto* lblMaster = new QLabel(QStringLiteral("親テーブル名"), group);
    auto* masterSchema = new TqzDropDownComboBox(group);
    masterSchema->setObjectName(QStringLiteral("cmbMasterSchema"));
    auto* masterTable = new TqzDropDownComboBox(group);
    masterTable->setObjectName(QStringLiteral("cmbMasterTable"));
    for (TqzDropDownComboBox* box : {masterSchema, masterTable}) {
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMinimumWidth(150);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    masterSchema->OnDropDown = [this, masterSchema] {
        RunCommand(this, [this, masterSchema] { FillDropDown(masterSchema, Users()); });
    };
    masterTable->OnDropDown = [this, masterTable] {
        RunCommand(this, [this, masterTable] {
            FillDropDown(masterTable, Objects(m_cmbMasterSchema->currentText(), {QStringLiteral("TABLE")}));
        });
    };
    m_cmbMasterSchema = masterSchema;
    m_cmbMasterTable = masterTable;
    auto* lblChildren = new QLabel(QStringLiteral("親テーブル１件あたりの子テーブルの件数"), group);
    m_txtCountFrom = DataGenNumberEdit(group, "txtCountFrom", 9, true);
    m_txtCountTo = DataGenNumberEdit(group, "txtCountTo", 9, true);
    auto* lblTilde = new QLabel(QStringLiteral("～"), group);
    m_rdoUpdate =
        new QRadioButton(QStringLiteral("既存データのUPDATE(※主キーのないテーブルには行えません)"), group);
    m_rdoUpdate->setObjectName(QStringLiteral("rdoUpdate"));
    auto* lblWhere = new QLabel(QStringLiteral("条件指定(WHERE句以降を記述)"), group);
    m_txtWhere = new QPlainTextEdit(group);
    m_txtWhere->setObjectName(QStringLiteral("txtWhere"));
    m_txtWhere->setMaximumHeight(48);
    auto* note1 = new QLabel(
        QStringLiteral("※マスクデータを作成する場合、該当項目の設定値を「固定値」、内容を'*****'などとし、"),
        group);
    auto* note2 = new QLabel(QStringLiteral("　その他の項目の設定値は「未指定」としてください。"), group);
    grid->addWidget(m_rdoNormal, 0, 0, 1, 2);
    grid->addWidget(lblCount, 0, 2);
    grid->addWidget(m_txtCount, 0, 3);
    grid->addWidget(m_rdoMaster, 1, 0, 1, 2);
    grid->addWidget(lblMaster, 1, 2);
    grid->addWidget(m_cmbMasterSchema, 1, 3);
    grid->addWidget(m_cmbMasterTable, 1, 4, 1, 2);
    grid->addWidget(lblChildren, 2, 2, 1, 2, Qt::AlignRight);
    grid->addWidget(m_txtCountFrom, 2, 4);
    auto* toBox = new QHBoxLayout;
    toBox->addWidget(lblTilde);
    toBox->addWidget(m_txtCountTo);
    grid->addLayout(toBox, 2, 5);
    grid->addWidget(m_rdoUpdate, 3, 0, 1, 6);
    grid->addWidget(lblWhere, 4, 0);
    grid->addWidget(m_txtWhere, 4, 1, 1, 5);
    grid->addWidget(note1, 5, 1, 1, 5);
    grid->addWidget(note2, 6, 1, 1, 5);
    m_masterWidgets = {lblMaster,      m_cmbMasterSchema, m_cmbMasterTable, lblChildren,
                       m_txtCountFrom, lblTilde,          m_txtCountTo};
    m_masterWidgets << lblCount; // index 7: the count's label follows the plain mode
    pageLayout->addWidget(group);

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

    for (QRadioButton* r : {m_rdoNormal, m_rdoMaster, m_rdoUpdate})
        connect(r, &QRadioButton::clicked, this, [this] { RunCommand(this, [this] { rdoNormalClick(); }); });
    for (QLineEdit* edit : {m_txtCount, m_txtCountFrom, m_txtCountTo})
        connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
            if (text.startsWith(QLatin1Char('-')))
                edit->setText(text.mid(1));
        });
    connect(m_cmbMasterSchema, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbMasterTableSelect(); }); });
    connect(m_cmbMasterTable, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbMasterTableSelect(); }); });
    return page;
}

QWidget* TfrmDataGenerate::buildRulePanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlRule"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    m_lblSetType = new QLabel(QStringLiteral("設定値"), panel);
    m_cmbSetType = new QComboBox(panel);
    m_cmbSetType->setObjectName(QStringLiteral("cmbSetType"));
    m_cmbSetType->setMinimumWidth(160);
    m_cmbSetType->setEnabled(false);
    m_lblNull = new QLabel(QStringLiteral("NULL比率(%)"), panel);
    m_updNull = new QSpinBox(panel);
    m_updNull->setObjectName(QStringLiteral("updNull"));
    m_updNull->setRange(0, 100);
    top->addWidget(m_lblSetType);
    top->addWidget(m_cmbSetType);
    top->addSpacing(20);
    top->addWidget(m_lblNull);
    top->addWidget(m_updNull);
    top->addStretch(1);
    layout->addLayout(top);

    m_pagSetType = new QStackedWidget(panel);
    m_pagSetType->setObjectName(QStringLiteral("pagSetType"));
    m_strPage = new TDataGenStringPage;
    m_templatePage = new TDataGenTemplatePage;
    m_linkPage = new TDataGenLinkPage(m_schema);
    m_parentPage = new TDataGenParentPage;
    m_rulePages = {new TDataGenRulePage("tabNone"),
                   new TDataGenNumberPage,
                   new TDataGenDatePage,
                   m_strPage,
                   new TDataGenChoicePage,
                   new TDataGenFixedPage,
                   m_templatePage,
                   m_linkPage,
                   m_parentPage};
    for (TDataGenRulePage* page : m_rulePages) {
        m_pagSetType->addWidget(page);
        connect(page, &TDataGenRulePage::Edited, this, [this] { OnChange(); });
        connect(page, &TDataGenRulePage::ValueChanged, this, [this] { StoreColumnRule(); });
    }
    TqzDropDownComboBox* linkOwner = m_linkPage->cmbLinkOwner();
    TqzDropDownComboBox* linkTable = m_linkPage->cmbLinkTable();
    TqzDropDownComboBox* linkColumn = m_linkPage->cmbLinkColumn();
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
    layout->addWidget(m_pagSetType, 1);

    connect(m_cmbSetType, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbSetTypeSelect(); }); });
    connect(m_updNull, &QSpinBox::valueChanged, this, [this] { StoreColumnRule(); });
    return panel;
}

void TfrmDataGenerate::ShowWindow(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    TfrmDataGenerate window(AOwner, Schema, ObjectName);
    window.SetOwnerForm(&AOwner);
    window.m_fraData->qryData().setConnection(AOwner.dbsMain());
    window.m_fraData->qryLob().setConnection(AOwner.dbsMain());
    window.m_fraData->qryData().setRowsetSize(100);
    SetNameText(window.m_cmbMasterSchema, Schema);
    window.m_pagMain->setCurrentWidget(window.m_tabOption);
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
    bool parentMode = m_rdoMaster->isChecked();
    QString parentOwner = m_cmbMasterSchema->currentText();
    QString parentTable = m_cmbMasterTable->currentText();
    m_keys = LoadDataGenKeys(*m_qryDict, dbVer, m_schema, m_table, parentMode, parentOwner, parentTable);
    for (int i = 0; i < m_lstColumn->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lstColumn->topLevelItem(i);
        if (m_keys.Primary.contains(item->text(lcName)))
            item->setIcon(lcName, TqzImageList::instance().Icon(kKeyImage));
    }
    SetNameText(m_cmbMasterSchema, parentOwner);
    SetNameText(m_cmbMasterTable, parentTable);
    if (parentMode && !m_rdoMaster->isChecked()) {
        m_rdoMaster->setChecked(true);
        FillParentColumns();
    }
    m_templatePage->SetWordLists(DataGenWordLists(DataDir));
}

void TfrmDataGenerate::FillParentColumns()
{
    m_parentPage->cmbColumn()->clear();
    TfrmObject* owner = Owner();
    const QString schema = m_cmbMasterSchema->currentText();
    const QString table = m_cmbMasterTable->currentText();
    if (schema.isEmpty() || table.isEmpty())
        return;
    const QList<TDataGenColumnRow> rows =
        LoadDataGenColumns(*m_qryDict, owner ? owner->DBVer() : 190000, schema, table, QString());
    for (const TDataGenColumnRow& row : rows)
        m_parentPage->cmbColumn()->addItem(row.Column.ColumnName);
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

int TfrmDataGenerate::ModeIndex() const
{
    return m_rdoMaster->isChecked() ? 1 : m_rdoUpdate->isChecked() ? 2 : 0;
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
        s.Mode = ModeIndex();
        for (TDataGenColumn& c : m_columns)
            c.ClearRule();
        LoadDataGenSettings(path, s, m_columns);
        (s.Mode == 1 ? m_rdoMaster : s.Mode == 2 ? m_rdoUpdate : m_rdoNormal)->setChecked(true);
        m_txtCount->setText(QString::number(s.Count));
        m_txtCountFrom->setText(QString::number(s.CountF));
        m_txtCountTo->setText(QString::number(s.CountT));
        SetNameText(m_cmbMasterSchema, s.MastOwner);
        SetNameText(m_cmbMasterTable, s.MastTable);
        m_txtWhere->setPlainText(s.UpdWhere);
        FillParentColumns();
        read = true;
    }
    if (!read) {
        QStringList parentColumns;
        for (int i = 0; i < m_parentPage->cmbColumn()->count(); ++i)
            parentColumns << m_parentPage->cmbColumn()->itemText(i);
        SetDefaultRules(m_columns, m_keys, m_rdoMaster->isChecked(), parentColumns,
                        QDateTime::currentDateTime());
    }
    RefreshRows();
}

void TfrmDataGenerate::SaveSettings()
{
    TDataGenSettings s;
    s.Mode = ModeIndex();
    s.Count = IntOfEdit(m_txtCount);
    s.MastOwner = m_cmbMasterSchema->currentText();
    s.MastTable = m_cmbMasterTable->currentText();
    s.CountF = IntOfEdit(m_txtCountFrom);
    s.CountT = IntOfEdit(m_txtCountTo);
    s.UpdWhere = m_txtWhere->toPlainText();
    // A settings file that cannot be written does not stop the run.
    SaveDataGenSettings(DataGenSettingsPath(DataDir, m_table), s, m_columns);
}

void TfrmDataGenerate::rdoNormalClick()
{
    const bool plain = m_rdoNormal->isChecked();
    const bool master = m_rdoMaster->isChecked();
    m_txtCount->setEnabled(plain);
    m_masterWidgets.last()->setEnabled(plain);
    for (int i = 0; i + 1 < m_masterWidgets.size(); ++i)
        m_masterWidgets.at(i)->setEnabled(master);
    m_txtWhere->setEnabled(m_rdoUpdate->isChecked());
    if (master)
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
    if (record < 0 || record >= m_columns.size()) {
        LoadRulePanel();
        return;
    }
    const TDataGenColumn& c = m_columns.at(record);
    m_lblSetType->setEnabled(true);
    m_cmbSetType->setEnabled(true);
    {
        const QSignalBlocker block(m_cmbSetType);
        m_cmbSetType->clear();
        m_cmbSetType->addItems(OfferedRules(c, m_keys, m_rdoMaster->isChecked()));
    }
    LoadRulePanel();
}

void TfrmDataGenerate::LoadRulePanel()
{
    m_changing = true;
    for (TDataGenRulePage* page : m_rulePages)
        page->Clear();
    const int record = SelectedRecord();
    if (record < 0 || record >= m_columns.size()) {
        m_cmbSetType->setCurrentIndex(-1);
        m_cmbSetType->setEnabled(false);
        m_updNull->setValue(0);
    } else {
        const TDataGenColumn& c = m_columns.at(record);
        m_cmbSetType->setCurrentIndex(m_cmbSetType->findText(DataGenRuleName(c.SetType)));
        RulePage(c.SetType)->Load(c);
        m_updNull->setValue(c.NullPar);
    }
    cmbSetTypeSelect();
    m_changing = false;
}

TDataGenRulePage* TfrmDataGenerate::RulePage(int rule) const
{
    for (TDataGenRulePage* page : m_rulePages)
        if (page->Holds(rule))
            return page;
    return m_rulePages.first();
}

void TfrmDataGenerate::cmbSetTypeSelect()
{
    const int rule = DataGenRuleOfName(m_cmbSetType->currentText());
    TDataGenRulePage* page = RulePage(rule);
    page->Select(rule);
    const bool nullAllowed = page != m_rulePages.first() && rule != dgFixed;
    m_pagSetType->setCurrentWidget(page);
    const int record = SelectedRecord();
    const bool notNull = record >= 0 && record < m_columns.size() && m_columns.at(record).NotNull;
    if (!nullAllowed || notNull) {
        const bool changing = m_changing;
        m_changing = true;
        m_updNull->setValue(0);
        m_changing = changing;
    }
    m_lblNull->setEnabled(nullAllowed && !notNull);
    m_updNull->setEnabled(nullAllowed && !notNull);
    for (TDataGenRulePage* p : m_rulePages)
        p->Follow(true);
    StoreColumnRule();
}

void TfrmDataGenerate::OnChange()
{
    if (m_changing)
        return;
    for (TDataGenRulePage* page : m_rulePages)
        page->Follow(false);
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
    const QString name = m_cmbSetType->currentIndex() >= 0 ? m_cmbSetType->currentText() : QString();
    const int rule = DataGenRuleOfName(name);
    c.SetType = rule < 0 ? dgNone : rule;
    RulePage(c.SetType)->Store(c);
    c.NullPar = m_updNull->isEnabled() ? m_updNull->value() : 0;
    item->setText(lcRule, name);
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
        m_pagMain->setCurrentWidget(m_tabOption);
        if (focus)
            focus->setFocus();
        Abort();
    };
    if (m_rdoNormal->isChecked() && IntOfEdit(m_txtCount) < 1)
        fail(QStringLiteral("作成件数を入力して下さい。"), m_txtCount);
    if (m_rdoMaster->isChecked()) {
        if (m_cmbMasterSchema->currentText().isEmpty())
            fail(QStringLiteral("親テーブルを指定して下さい。"), m_cmbMasterSchema);
        if (m_cmbMasterTable->currentText().isEmpty())
            fail(QStringLiteral("親テーブルを指定して下さい。"), m_cmbMasterTable);
        if (IntOfEdit(m_txtCountFrom) < 1)
            fail(QStringLiteral("作成件数を入力して下さい。"), m_txtCountFrom);
        if (IntOfEdit(m_txtCountTo) < 1)
            fail(QStringLiteral("作成件数を入力して下さい。"), m_txtCountTo);
    }
    if (m_rdoUpdate->isChecked() && m_keys.Primary.isEmpty())
        fail(QStringLiteral("主キーのないテーブルのUPDATEは行えません。"), nullptr);
    bool any = false;
    for (int record : ListOrder()) {
        const TDataGenColumn& c = m_columns.at(record);
        if (c.SetType == dgNone || (m_rdoUpdate->isChecked() && m_keys.Primary.contains(c.ColumnName)))
            continue;
        any = true;
        bool digits = false;
        QString problem = CheckColumnRule(c, &digits);
        if (problem.isEmpty() && c.SetType == dgFixed && !FixedValueWorks(c))
            problem = QStringLiteral("固定値として設定された値が無効です。");
        if (!problem.isEmpty()) {
            FocusRow(record);
            fail(problem, digits ? static_cast<QWidget*>(m_strPage->txtStrDigit()) : m_lstColumn);
        }
    }
    if (!any)
        fail(QStringLiteral("いずれかの項目に設定値を指定して下さい。"), m_lstColumn);
}

void TfrmDataGenerate::ShowLog()
{
    m_fraData->hide();
    m_txtLog->show();
    m_pagMain->setCurrentWidget(m_tabLog);
}

void TfrmDataGenerate::btnExecClick()
{
    ExitActiveControl();
    InputCheck();
    const QString question = m_rdoUpdate->isChecked()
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
    RunInput input(this);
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
    if (m_rdoMaster->isChecked())
        runner.RunChildGeneration(m_cmbMasterSchema->currentText(), m_cmbMasterTable->currentText(),
                                  IntOfEdit(m_txtCountFrom), IntOfEdit(m_txtCountTo));
    else if (m_rdoUpdate->isChecked())
        runner.RunUpdateGeneration(m_txtWhere->toPlainText());
    else
        runner.RunInsertGeneration(IntOfEdit(m_txtCount));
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
    RunInput input(this);
    runner.Hooks.EscapePressed = [&input] { return input.EscapePressed(); };
    runner.Hooks.ShowError = [](const QString& text) { ShowMessageBox(text, MB_ICONERROR); };
    const TDataGenRunner::Mode mode = m_rdoMaster->isChecked()   ? TDataGenRunner::Mode::Parent
                                      : m_rdoUpdate->isChecked() ? TDataGenRunner::Mode::Update
                                                                 : TDataGenRunner::Mode::Plain;
    runner.TestRun(mode, IntOfEdit(m_txtCount), m_cmbMasterSchema->currentText(),
                   m_cmbMasterTable->currentText(), IntOfEdit(m_txtCountFrom), IntOfEdit(m_txtCountTo),
                   m_txtWhere->toPlainText(), [this](const QString& table) {
                       m_fraData->setSQL(QStringLiteral("SELECT * FROM ") + table);
                       m_fraData->Prepare();
                       m_fraData->qryData().setReadOnly(true);
                       m_fraData->Open();
                       // The copy goes away next: every row is read now.
                       m_fraData->qryData().fetchAll();
                   });
    m_pagMain->setCurrentWidget(m_tabLog);
}
