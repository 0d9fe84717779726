#include "tools/fcomp.h"

#include "browser/fobject.h"
#include "common/qzlocalwait.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "grid/gridexport.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"
#include "shell/qzwinreg.h"
#include "tools/comparerun.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCompTitle = QStringLiteral("オブジェクト比較");
constexpr int kCompHelpContext = 50600;
constexpr int kWindowIcon = 1;
constexpr int kResultRole = Qt::UserRole + 1;
constexpr QSize kDefaultSize(940, 560);

// The hints of the object-type buttons, in the order of the comparable types.
const char* const kTypeHints[] = {"テーブル",
                                  "インデックス",
                                  "ビュー",
                                  "JAVAソース",
                                  "JAVAクラス",
                                  "JAVAリソース",
                                  "プロシージャ",
                                  "ファンクション",
                                  "パッケージ",
                                  "パッケージボディ",
                                  "タイプ",
                                  "タイプボディ",
                                  "トリガー",
                                  "シーケンス",
                                  "クラスタ",
                                  "シノニム",
                                  "マテリアライズドビュー",
                                  "マテリアライズドビューログ",
                                  "リフレッシュグループ",
                                  "データベースリンク",
                                  "ライブラリ"};

bool IsAll(const QString& schema)
{
    return schema == QStringView(kCompareAllSchemas);
}

void Warn(const char* text, QWidget* focus)
{
    ShowMessageBox(QString::fromUtf8(text), MB_OK | MB_ICONWARNING);
    focus->setFocus();
}

} // namespace

TfrmComp* TfrmComp::ShowWindow(IObjectWindow* owner)
{
    if (!dynamic_cast<TfrmObject*>(owner))
        return nullptr;
    auto* window = new TfrmComp(owner);
    window->CreateTaskButton();
    window->SetTaskCaption(kCompTitle);
    window->SetIconIndex(kWindowIcon);
    window->ShowChild();
    // Until the user has sized it, wide enough for the groups and the 21 type buttons.
    window->SizeFirstOpening(kDefaultSize);
    for (int target : {1, 2}) {
        QComboBox& box = target == 1 ? *window->cmbDBName1() : *window->m_cmbDBName2;
        SelectEntry(box, owner->ConnectionText());
        target == 1 ? window->cmbDBName1Change() : window->cmbDBName2Change();
    }
    return window;
}

TfrmComp::TfrmComp(IObjectWindow* owner)
    : TqzToolForm(kCompTitle, owner, QStringLiteral("COMP"))
    , m_ownerForm2(owner->Window())
{
    setObjectName(QStringLiteral("frmComp"));
    setProperty("helpContext", kCompHelpContext);
    BuildControls();
    setWindowTitle(kCompTitle);
    SetTaskCaption(kCompTitle);
    m_chkEqual->setChecked(Equrl);
    m_chkNotEqual->setChecked(NotEqurl);
    m_chkOnly1->setChecked(Only1);
    m_chkOnly2->setChecked(Only2);
    TqzForm::LoadWindowSize();
    UpdateActions();
}

TfrmObject* TfrmComp::OwnerForm2() const
{
    return dynamic_cast<TfrmObject*>(m_ownerForm2.data());
}

void TfrmComp::BuildControls()
{
    m_actExec = NewAction("actExec", "実行(&E)", "オブジェクト比較を実行します。", 28);
    m_actOutput = NewAction("actOutput", "出力(&P)", "表の結果を外部に出力します。", 36);
    m_actExcel = NewAction("actExcel", "Excel出力", "", -1);
    m_actClipboard = NewAction("actClipboard", "クリップボード出力", "", -1);
    m_actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    m_actOpen = NewAction("actOpen", "開く(&O)", "", -1);
    m_actOpen1 = NewAction("actOpen1", "比較先１のオブジェクトを開く", "", -1);
    m_actOpen2 = NewAction("actOpen2", "比較先２のオブジェクトを開く", "", -1);
    connect(m_actExec, &QAction::triggered, this, [this] { RunCommand(this, [this] { btnExecClick(); }); });
    connect(m_actExcel, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            GridExport::ToExcel(this, GridExport::ListTexts(*m_lstComp), QStringLiteral("OBJECTCOMP"),
                                {.escapeStops = false});
        });
    });
    connect(m_actClipboard, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            GridExport::ToClipboard(GridExport::ListTexts(*m_lstComp), this, {.firstRow = 1});
        });
    });
    connect(m_actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(m_actOpen, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { OpenSelected(true, true); }); });
    connect(m_actOpen1, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { OpenSelected(true, false); }); });
    connect(m_actOpen2, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { OpenSelected(false, true); }); });

    DropDownMenu(*this, *m_actOutput, "popOutput", {m_actExcel, m_actClipboard});
    QToolBar* tolCmd = CommandBar({m_actExec, m_actOutput, m_actExit});
    SetDropDownMode(*tolCmd, m_actOutput);
    m_pnlPersonalColor = NewPersonalColorPanel(this, OwnerForm());
    m_pnlPersonalColor->setFixedSize(16, 24);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addStretch(1);
    bar->addWidget(m_pnlPersonalColor);

    auto* grpFilter = new QGroupBox(QStringLiteral(" 表示するオブジェクトの条件 "), this);
    grpFilter->setObjectName(QStringLiteral("grpFilter"));
    const auto check = [grpFilter](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), grpFilter);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_chkEqual = check("chkEqual", "内容一致");
    m_chkNotEqual = check("chkNotEqual", "内容不一致");
    m_chkOnly1 = check("chkOnly1", "比較先１にのみ存在する");
    m_chkOnly2 = check("chkOnly2", "比較先２にのみ存在する");
    auto* filters = new QGridLayout(grpFilter);
    filters->addWidget(m_chkEqual, 0, 0);
    filters->addWidget(m_chkNotEqual, 1, 0);
    filters->addWidget(m_chkOnly1, 0, 1);
    filters->addWidget(m_chkOnly2, 1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(grpFilter);
    // The two target groups share the rest of the width.
    top->addWidget(BuildTargetGroup(1), 1);
    top->addWidget(BuildTargetGroup(2), 1);

    m_tolObject = new QToolBar(QStringLiteral("オブジェクト"), this);
    m_tolObject->setObjectName(QStringLiteral("tolObject"));
    const QList<int> types = ComparableObjectTypes();
    for (int i = 0; i < types.size(); ++i) {
        QAction* type = m_tolObject->addAction(TqzImageList::instance().Icon(types.at(i)),
                                               QString::fromUtf8(kTypeHints[i]));
        type->setObjectName(QStringLiteral("actType%1").arg(types.at(i)));
        type->setCheckable(true);
        type->setData(types.at(i));
    }
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("オブジェクト"), this));
    typeRow->addWidget(m_tolObject, 1);

    m_lstComp = new TqzListView(this);
    m_lstComp->setObjectName(QStringLiteral("lstComp"));
    m_lstComp->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstComp->SetRowSelect(true);
    m_lstComp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstComp->setHeaderLabels({QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"),
                                QStringLiteral("タイプ"), QStringLiteral("比較結果")});
    m_lstComp->setColumnWidth(0, 200);
    m_lstComp->setColumnWidth(1, 120);
    m_lstComp->setColumnWidth(2, 120);
    m_lstComp->header()->setStretchLastSection(true); // the result fills the rest
    m_popComp = new QMenu(this);
    m_popComp->setObjectName(QStringLiteral("popComp"));
    m_popComp->addActions({m_actOpen, m_actOpen1, m_actOpen2});
    m_lstComp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstComp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popComp->popup(m_lstComp->viewport()->mapToGlobal(at)); });
    connect(m_lstComp, &QTreeWidget::itemSelectionChanged, this, &TfrmComp::UpdateActions);
    connect(m_lstComp, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_actOpen->isEnabled())
            m_actOpen->trigger();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addLayout(top);
    layout->addLayout(typeRow);
    layout->addWidget(m_lstComp, 1);
}

QWidget* TfrmComp::BuildTargetGroup(int target)
{
    auto* group = new QGroupBox(target == 1 ? QStringLiteral("比較先１") : QStringLiteral("比較先２"), this);
    group->setObjectName(QStringLiteral("grpTarget%1").arg(target));
    QComboBox* db = nullptr;
    if (target == 1) {
        // The base's connection box is target 1's list; changing it rebinds the window.
        db = cmbDBName();
        db->disconnect(this);
        db->setParent(group);
        db->setObjectName(QStringLiteral("cmbDBName1"));
        connect(db, &QComboBox::activated, this,
                [this] { RunCommand(this, [this] { cmbDBName1Change(); }); });
    } else {
        m_cmbDBName2 = new QComboBox(group);
        m_cmbDBName2->setObjectName(QStringLiteral("cmbDBName2"));
        m_cmbDBName2->setItemDelegate(new TqzConnectionItemDelegate(m_cmbDBName2));
        db = m_cmbDBName2;
        connect(db, &QComboBox::activated, this,
                [this] { RunCommand(this, [this] { cmbDBName2Change(); }); });
    }
    db->setMinimumWidth(120);
    auto* schema = new TqzDropDownComboBox(group);
    schema->setObjectName(QStringLiteral("cmbSchema%1").arg(target));
    schema->SetEditable(true);
    schema->SetCharCase(TEditCharCase::ecUpperCase);
    schema->setMaxVisibleItems(20);
    schema->setInsertPolicy(QComboBox::NoInsert);
    schema->OnDropDown = [this, target] { RunCommand(this, [this, target] { FillSchemas(target); }); };
    (target == 1 ? m_cmbSchema1 : m_cmbSchema2) = schema;
    auto* layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("DB"), group), 0, 0);
    layout->addWidget(db, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("所有者"), group), 1, 0);
    layout->addWidget(schema, 1, 1);
    layout->setColumnStretch(1, 1);
    return group;
}

void TfrmComp::UpdateActions()
{
    const bool rows = m_lstComp->topLevelItemCount() > 0;
    const bool selected = !m_lstComp->selectedItems().isEmpty();
    m_actExec->setEnabled(!m_running);
    m_actOutput->setEnabled(rows && !m_running);
    m_actExcel->setEnabled(rows && !m_running);
    m_actClipboard->setEnabled(rows && !m_running);
    for (QAction* open : {m_actOpen, m_actOpen1, m_actOpen2})
        open->setEnabled(selected && !m_running);
}

bool TfrmComp::SelectEntry(QComboBox& box, const QString& text)
{
    FillConnectionBox(box, nullptr);
    const int index = box.findText(text, Qt::MatchExactly);
    box.setCurrentIndex(index);
    return index >= 0;
}

void TfrmComp::cmbDBName1Change()
{
    if (auto* window = dynamic_cast<IObjectWindow*>(cmbDBName1()->currentData().value<QObject*>()))
        SetOwnerForm(window);
    m_cmbSchema1->setEditText(QStringView(kCompareAllSchemas).toString());
}

void TfrmComp::cmbDBName2Change()
{
    if (QObject* window = m_cmbDBName2->currentData().value<QObject*>())
        m_ownerForm2 = qobject_cast<QWidget*>(window);
    m_cmbSchema2->setEditText(QStringView(kCompareAllSchemas).toString());
}

void TfrmComp::FillSchemas(int target)
{
    TfrmObject* window = target == 1 ? Owner() : OwnerForm2();
    TqzDropDownComboBox* box = target == 1 ? m_cmbSchema1 : m_cmbSchema2;
    if (!window)
        return;
    const QString text = box->currentText();
    QStringList users;
    window->GetUser(users, false);
    users.prepend(QStringView(kCompareAllSchemas).toString());
    box->clear();
    box->addItems(users);
    box->setEditText(text);
}

void TfrmComp::Reload(QObject* /*sender*/)
{
    // The list shows what the last comparison found; there is nothing to read again.
}

void TfrmComp::DBChange(QObject* /*sender*/)
{
    const QString text1 = cmbDBName1()->currentText();
    const QString text2 = m_cmbDBName2->currentText();
    const bool kept1 = SelectEntry(*cmbDBName1(), text1);
    const bool kept2 = SelectEntry(*m_cmbDBName2, text2);
    if (kept1 && kept2 && Owner() && OwnerForm2())
        return;
    // A run going on holds the close with its wait: it stops at its next object, and the
    // window closes once it has ended.
    if (m_running)
        CloseWindow();
    else
        QTimer::singleShot(0, this, &TqzForm::CloseWindow);
}

void TfrmComp::closeEvent(QCloseEvent* event)
{
    if (frmMain)
        frmMain->SetDefMessage();
    TqzToolForm::closeEvent(event);
}

QSet<int> TfrmComp::ChosenTypes() const
{
    QSet<int> types;
    for (QAction* type : m_tolObject->actions())
        if (type->isChecked())
            types.insert(type->data().toInt());
    return types;
}

void TfrmComp::btnExecClick()
{
    if (m_running)
        return;
    if (!m_chkEqual->isChecked() && !m_chkNotEqual->isChecked() && !m_chkOnly1->isChecked() &&
        !m_chkOnly2->isChecked())
        return Warn("表示するオブジェクト条件を指定して下さい。", m_chkEqual);
    if (m_cmbSchema1->currentText().trimmed().isEmpty())
        return Warn("比較先１のスキーマを指定して下さい。", m_cmbSchema1);
    if (m_cmbSchema2->currentText().trimmed().isEmpty())
        return Warn("比較先２のスキーマを指定して下さい。", m_cmbSchema2);
    if (cmbDBName1()->currentText() == m_cmbDBName2->currentText() &&
        m_cmbSchema1->currentText() == m_cmbSchema2->currentText())
        return Warn("比較先が同一の場所を示しています。", m_cmbSchema1);
    CompareObjects();
}

void TfrmComp::AddRow(const CompareRow& row)
{
    auto* item = new QTreeWidgetItem(m_lstComp);
    item->setText(0, row.Name);
    item->setText(1, row.Schema);
    item->setText(2, row.TypeName);
    item->setText(3, CompareResultText(row.Result));
    item->setData(0, Qt::UserRole, row.TypeCode);
    item->setData(0, kResultRole, static_cast<int>(row.Result));
    if (row.TypeCode >= 0)
        item->setIcon(0, TqzImageList::instance().Icon(row.TypeCode));
    m_lstComp->scrollToItem(item);
}

void TfrmComp::CompareObjects()
{
    TfrmObject* window1 = Owner();
    TfrmObject* window2 = OwnerForm2();
    if (!window1 || !window2)
        return;
    Equrl = m_chkEqual->isChecked();
    NotEqurl = m_chkNotEqual->isChecked();
    Only1 = m_chkOnly1->isChecked();
    Only2 = m_chkOnly2->isChecked();
    const TqzCompareTarget target1{window1, cmbDBName1()->currentText(),
                                   m_cmbSchema1->currentText().trimmed()};
    const TqzCompareTarget target2{window2, m_cmbDBName2->currentText(),
                                   m_cmbSchema2->currentText().trimmed()};
    const CompareFilters filters{Equrl, NotEqurl, Only1, Only2};

    struct RunState
    {
        TfrmComp* form;
        explicit RunState(TfrmComp* f)
            : form(f)
        {
            form->m_running = true;
            form->UpdateActions();
        }
        ~RunState()
        {
            form->m_running = false;
            form->UpdateActions();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    };
    CompareCounts counts;
    bool finished = false;
    {
        const RunState state(this);
        // A close asked for during the run (the window's, or a target's going) stops it at its
        // next object and runs once it has ended.
        const TqzLocalWait run;
        const TqzSqlWaitCursor wait;
        if (frmMain) {
            frmMain->ShowMessage(QStringLiteral(" 比較中... [ESC]キーを押すと処理を中断"), this);
            frmMain->repaint();
        }
        // The events between objects bring Escape, and a closing window or a target going.
        const auto escape = [] {
            ProcessLoopEvents();
            return IsEscapePressed();
        };
        finished = ::CompareObjects(
            target1, target2, ChosenTypes(), filters, escape, [this] { m_lstComp->clear(); },
            [this](const CompareRow& row) { AddRow(row); }, &counts);
        if (finished)
            m_lstComp->Sort();
    }
    // Stopped by a close: the window goes without the outcome.
    if (TqzLocalWait::ClosePending())
        return;
    const QString done = QStringLiteral("オブジェクト比較を終了しました。");
    // A target that listed nothing makes every object look like the other side's own.
    QString empty;
    if (finished && counts.Empty1)
        empty += QStringLiteral("\r\n比較先１からはオブジェクトが1件も読み込めませんでした。");
    if (finished && counts.Empty2)
        empty += QStringLiteral("\r\n比較先２からはオブジェクトが1件も読み込めませんでした。");
    if (finished && counts.Failed == 0 && empty.isEmpty())
        ShowMessageBox(done, MB_OK | MB_ICONINFORMATION);
    else if (finished && counts.Failed == 0)
        ShowMessageBox(done + empty, MB_OK | MB_ICONWARNING);
    else
        ShowMessageBox(LoopOutcomeText(done, counts.Done, counts.Failed, counts.Unprocessed) + empty,
                       MB_OK | MB_ICONWARNING);
}

void TfrmComp::OpenSelected(bool first, bool second)
{
    const QString schema1 = m_cmbSchema1->currentText().trimmed();
    const QString schema2 = m_cmbSchema2->currentText().trimmed();
    // Two different named schemas: each side's objects are in its own schema.
    const bool ownSchemas = !IsAll(schema1) && !IsAll(schema2) && schema1 != schema2;
    SelectionLoop(*m_lstComp, false, [&](QTreeWidgetItem& item) {
        const auto result = static_cast<CompareResult>(item.data(0, kResultRole).toInt());
        const int type = item.data(0, Qt::UserRole).toInt();
        if (first && result != CompareResult::Only2)
            if (TfrmObject* window = Owner())
                window->OpenObject(type, ownSchemas ? schema1 : item.text(1), item.text(0),
                                   AppOption.OpenMode, false, 0);
        if (second && result != CompareResult::Only1)
            if (TfrmObject* window = OwnerForm2())
                window->OpenObject(type, ownSchemas ? schema2 : item.text(1), item.text(0),
                                   AppOption.OpenMode, false, 0);
        return LoopStep::Pending; // the row stays selected
    });
}

void RegisterCompareWindow()
{
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmComp"), [](IObjectWindow* current) { TfrmComp::ShowWindow(current); });
}

void UnregisterCompareWindow()
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmComp"));
}

QMenu* TfrmComp::popOutput() const
{
    return m_actOutput->menu();
}
