#include "monitor/findexadviser.h"

#include "browser/fobject.h"
#include "browser/qzobjectsession.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "monitor/actionhints.h"
#include "monitor/indexadvicedb.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/qzmemocodeassist.h"
#include "sqleditor/qzmemoerrortarget.h"
#include "sqlexec/fsqllog.h"
#include "sqlexec/sqllogindex.h"
#include "sqltext/qzerrorlocate.h"
#include "sqltext/qzparse.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kAdviserTitle = QStringLiteral("インデックスアドバイザ");
constexpr int kAdviserHelpContext = 51600;
constexpr int kColumnLimitDefault = 2;
constexpr int kTargetRole = Qt::UserRole + 1;
const QString kColumnLimitWarning =
    QStringLiteral("作成するインデックス列の上限数は1以上の整数で入力して下さい。");

QStringList SplitLines(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

int NodeImage(const QTreeWidgetItem* node)
{
    return node->data(0, Qt::UserRole).toInt();
}

} // namespace

TfrmIndexAdviser* TfrmIndexAdviser::Create(IObjectWindow* owner)
{
    if (!owner)
        return nullptr;
    auto* window = new TfrmIndexAdviser(owner);
    window->Open(kAdvIndexImage);
    window->SizeFirstOpening(QSize(905, 650));
    return window;
}

TfrmIndexAdviser::TfrmIndexAdviser(IObjectWindow* owner)
    : TqzToolForm(kAdviserTitle, owner, QStringLiteral("INDEXADVISER"))
{
    setObjectName(QStringLiteral("frmIndexAdviser"));
    setProperty("helpContext", kAdviserHelpContext);
    BuildControls();
    SplitActionHints(*this);
    m_qrySQL = CreateQuery();
    m_qrySQL->setObjectName(QStringLiteral("qrySQL"));
    // Code assist asks the connection the window works for at the time of the request.
    m_codeAssist = std::make_unique<TqzMemoCodeAssist>(*m_txtSQL, nullptr, [this] {
        TqzMemoCodeAssistFacts facts;
        if (TfrmObject* window = Owner()) {
            facts.Query = window->Session().qryCodeAssist;
            facts.Connection.UserName = window->UserName();
            facts.Connection.DBVer = window->DBVer();
            facts.Connection.DBAMode = window->DBAMODE();
        }
        return facts;
    });
    LoadWindowSize();
}

TfrmIndexAdviser::~TfrmIndexAdviser()
{
    m_codeAssist.reset();
}

void TfrmIndexAdviser::BuildControls()
{
    QAction* actExec = NewAction("actExec", "解析(&E)", "解析|入力したSQL文を解析します。", 28);
    QAction* actPrev = NewAction("actPrev", "前(&P)", "前の履歴|過去に実行したSQL文を呼び出します。", 29);
    QAction* actNext = NewAction("actNext", "次(&N)", "次の履歴|過去に実行したSQL文を呼び出します。", 30);
    QAction* actLog = NewAction("actLog", "履歴(&L)", "履歴|過去に実行したSQL文を一覧表示します。", 86);
    QAction* actExit = NewAction("actExit", "終了(&X)", "終了|画面を閉じます。", 42);
    QAction* actCreate = NewAction("actCreate", "作成", "作成|インデックスを作成します。", 15);
    QAction* actTest = NewAction(
        "actTest", "テスト", "テスト|インデックス作成前と作成後の、それぞれの実行コストを計測します。", 43);
    QAction* actNameChange =
        NewAction("actNameChange", "名前の変更", "名前の変更|インデックス名を変更します。", -1);
    QAction* mnuIndexOpen = NewAction("mnuIndexOpen", "開く(&O)", "", 17);
    QAction* mnuIndexDelete = NewAction("mnuIndexDelete", "削除(&D)", "", 41);
    QAction* mnuIndexVisible = NewAction("mnuIndexVisible", "有効にする(&V)", "", -1);
    QAction* mnuIndexInvisible = NewAction("mnuIndexInvisible", "無効にする(&I)", "", -1);
    const auto run = [this](QAction* action, std::function<void()> body) {
        connect(action, &QAction::triggered, this, [this, body] { RunCommand(this, body); });
    };
    run(actExec, [this] { actExecExecute(); });
    run(actPrev, [this] { actPrevExecute(); });
    run(actNext, [this] { actNextExecute(); });
    run(actLog, [this] { actLogExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    run(actCreate, [this] { actCreateExecute(); });
    run(actTest, [this] { actTestExecute(); });
    run(actNameChange, [this] { actNameChangeExecute(); });
    run(mnuIndexOpen, [this] { mnuIndexOpenClick(); });
    run(mnuIndexDelete, [this] { mnuIndexDeleteClick(); });
    run(mnuIndexVisible, [this] { mnuIndexVisibleClick(true); });
    run(mnuIndexInvisible, [this] { mnuIndexVisibleClick(false); });

    QToolBar* tolCmd = CommandBar({actExec, actPrev, actNext, actLog, actExit});
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel());
    bar->addWidget(new QLabel(QStringLiteral("作成するインデックス列の上限数"), this));
    m_txtColCount = new TqzNumEdit(this);
    m_txtColCount->setObjectName(QStringLiteral("txtColCount"));
    m_txtColCount->SetNumbersOnly(true);
    m_txtColCount->setText(QStringLiteral("2"));
    m_txtColCount->setMaximumWidth(50);
    connect(m_txtColCount, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text == QLatin1String("0")) {
            ShowMessageBox(kColumnLimitWarning, MB_OK | MB_ICONWARNING);
            m_txtColCount->setFocus();
            m_txtColCount->selectAll();
        }
    });
    bar->addWidget(m_txtColCount);
    bar->addStretch(1);

    auto* pnlSQL = new QSplitter(Qt::Horizontal, this);
    pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
    m_txtSQL = new TqzMemo(pnlSQL);
    m_txtSQL->setObjectName(QStringLiteral("txtSQL"));
    m_txtSQL->OnChange = [this](TEditor*) { UpdateActions(); };
    m_grdParam = new TqzStringGrid(pnlSQL);
    m_grdParam->setObjectName(QStringLiteral("grdParam"));
    m_grdParam->SetColCount(2);
    m_grdParam->SetRowCount(2);
    m_grdParam->SetFixedCols(0);
    m_grdParam->SetColWidths(0, 120);
    m_grdParam->SetColWidths(1, 134);
    m_grdParam->SetOptions(goEditing);
    m_grdParam->OnSelectCell = [](TqzStringGrid* grid, int col, int, bool&) {
        // Names are not edited.
        if (col == 0) {
            grid->SetOptions(grid->Options() & ~goEditing);
            grid->SetEditorMode(false);
        } else {
            grid->SetOptions(grid->Options() | goEditing);
        }
    };
    m_grdParam->OnDrawCell = [](TqzStringGrid* grid, int col, int row, const QRect& rect, QStyle::State,
                                QPainter* painter) {
        if (col != 0 || row < grid->FixedRows())
            return;
        painter->fillRect(rect, grid->palette().color(QPalette::Button));
        painter->setPen(grid->palette().color(QPalette::WindowText));
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grid->Cells(col, row));
    };
    m_grdParam->hide();
    pnlSQL->setStretchFactor(0, 1);

    const auto makeTree = [this](const char* name, const QStringList& headers) {
        auto* tree = new TqzTreeView(this);
        tree->setObjectName(QString::fromLatin1(name));
        tree->setHeaderLabels(headers);
        tree->setColumnWidth(0, 220);
        tree->setColumnWidth(1, 120);
        tree->setColumnWidth(2, 300);
        tree->setColumnWidth(3, 110);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        tree->installEventFilter(this);
        return tree;
    };
    m_lstIndex = makeTree("lstIndex", {QStringLiteral("現在のインデックス"), QStringLiteral("タイプ"),
                                       QStringLiteral("パラメータ"), QStringLiteral("使用 / 未使用")});
    m_lstNewIndex = makeTree("lstNewIndex", {QStringLiteral("作成するインデックス"), QStringLiteral("タイプ"),
                                             QStringLiteral("パラメータ"), QStringLiteral("未作成/作成済")});

    m_popIndex = new QMenu(this);
    m_popIndex->setObjectName(QStringLiteral("popIndex"));
    m_popIndex->addActions({mnuIndexOpen, mnuIndexDelete, mnuIndexVisible, mnuIndexInvisible});
    m_popNewIndex = new QMenu(this);
    m_popNewIndex->setObjectName(QStringLiteral("popNewIndex"));
    m_popNewIndex->addActions({actCreate, actTest, actNameChange});
    connect(m_lstIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_lstIndex->itemAt(at))
            m_lstIndex->setCurrentItem(item);
        popIndexPopup();
        m_popIndex->popup(m_lstIndex->viewport()->mapToGlobal(at));
    });
    connect(m_lstNewIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_lstNewIndex->itemAt(at))
            m_lstNewIndex->setCurrentItem(item);
        UpdateActions();
        m_popNewIndex->popup(m_lstNewIndex->viewport()->mapToGlobal(at));
    });
    connect(m_lstIndex, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { mnuIndexOpenClick(); }); });
    connect(m_lstNewIndex, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actNameChangeExecute(); }); });
    connect(m_lstNewIndex, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });

    QSplitter* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(pnlSQL);
    splitter->addWidget(m_lstIndex);
    splitter->addWidget(m_lstNewIndex);
    splitter->setSizes({183, 220, 191});

    auto* pnlButton = new QHBoxLayout;
    auto* btnCreate = new QPushButton(this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    auto* btnTest = new QPushButton(this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    for (auto [button, action] : {std::pair{btnCreate, actCreate}, std::pair{btnTest, actTest}}) {
        button->setText(action->text());
        button->setIcon(action->icon());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        pnlButton->addWidget(button);
    }
    pnlButton->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    layout->addLayout(pnlButton);
    // Text put into the editor by other windows enables 解析 too.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &TfrmIndexAdviser::UpdateActions);
    idle->start(200);
    UpdateActions();
}

void TfrmIndexAdviser::Reload(QObject* /*sender*/)
{
    UpdateCaption();
    UpdateActions();
}

void TfrmIndexAdviser::LoadWindowSize()
{
    TqzForm::LoadWindowSize();
    const int limit = GuiSettings::ReadInt(SizeKey(), QStringLiteral("ColCount"), kColumnLimitDefault);
    m_txtColCount->setText(QString::number(std::max(limit, 1)));
}

void TfrmIndexAdviser::SaveWindowSize()
{
    TqzForm::SaveWindowSize();
    GuiSettings::WriteInt(SizeKey(), QStringLiteral("ColCount"), m_txtColCount->ValueInt());
}

bool TfrmIndexAdviser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstIndex && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { mnuIndexOpenClick(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            RunCommand(this, [this] { mnuIndexDeleteClick(); });
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        UpdateActions();
    return TqzToolForm::eventFilter(watched, event);
}

TqzTreeNode* TfrmIndexAdviser::SelectedIndexNode() const
{
    auto* node = dynamic_cast<TqzTreeNode*>(m_lstIndex->currentItem());
    if (!node || !node->parent() || node->text(0) == NoIndexText())
        return nullptr;
    const int image = NodeImage(node);
    return image == kAdvIndexImage || image == kAdvInvisibleIndexImage ? node : nullptr;
}

TqzTreeNode* TfrmIndexAdviser::SelectedProposal() const
{
    auto* node = dynamic_cast<TqzTreeNode*>(m_lstNewIndex->currentItem());
    if (!node || !node->parent() || node->SubItems().value(2) != NotCreatedText())
        return nullptr;
    return node;
}

void TfrmIndexAdviser::UpdateActions()
{
    const QString text = m_txtSQL->Text();
    Action(QStringLiteral("actExec"))->setEnabled(!text.isEmpty() && text != QLatin1String("\r\n"));
    const bool proposal = SelectedProposal() != nullptr;
    for (const char* name : {"actCreate", "actTest", "actNameChange"})
        Action(QString::fromLatin1(name))->setEnabled(proposal);
}

void TfrmIndexAdviser::popIndexPopup()
{
    QAction* open = Action(QStringLiteral("mnuIndexOpen"));
    QAction* drop = Action(QStringLiteral("mnuIndexDelete"));
    QAction* visible = Action(QStringLiteral("mnuIndexVisible"));
    QAction* invisible = Action(QStringLiteral("mnuIndexInvisible"));
    TqzTreeNode* node = SelectedIndexNode();
    for (QAction* action : {open, drop, visible, invisible})
        action->setEnabled(node != nullptr);
    const bool versioned = OwnerForm() && OwnerForm()->DBVer() >= 110000;
    visible->setVisible(versioned);
    invisible->setVisible(versioned);
    if (node && NodeImage(node) == kAdvIndexImage)
        visible->setEnabled(false);
    if (node && NodeImage(node) == kAdvInvisibleIndexImage)
        invisible->setEnabled(false);
}

QString TfrmIndexAdviser::StatementText(bool selectionFirst) const
{
    const QString selected = m_txtSQL->SelText();
    return selectionFirst && !selected.isEmpty() ? selected : m_txtSQL->Text();
}

void TfrmIndexAdviser::CheckBind(const QStringList& names)
{
    if (names.isEmpty()) {
        m_grdParam->hide();
        return;
    }
    m_grdParam->SetEditorMode(false);
    bool changed = false;
    if (m_grdParam->isHidden()) {
        changed = true;
        m_grdParam->show();
    }
    if (m_grdParam->RowCount() != names.size() + 1) {
        m_grdParam->SetRowCount(static_cast<int>(names.size()) + 1);
        changed = true;
    }
    m_grdParam->SetCells(0, 0, QStringLiteral("バインド変数名"));
    m_grdParam->SetCells(1, 0, QStringLiteral("値"));
    for (int row = 1; row < m_grdParam->RowCount(); ++row) {
        const QString& name = names.at(row - 1);
        if (m_grdParam->Cells(0, row) != name) {
            m_grdParam->SetCells(1, row, QString());
            changed = true;
        }
        m_grdParam->SetCells(0, row, name);
    }
    m_grdParam->SetFixedRows(1);
    m_grdParam->SetCurrentCell(1, 1);
    if (changed) {
        if (frmMain)
            frmMain->ShowMessage(QStringLiteral("バインド変数値を入力して下さい。"), this);
        Abort();
    }
}

bool TfrmIndexAdviser::ExecutePlan()
{
    IObjectWindow* owner = OwnerForm();
    QStringList lines = SplitLines(StatementText(AppOption.UsePartial));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed() == QLatin1String("/")) {
            lines = lines.mid(0, i);
            break;
        }
    }
    StripSQLComments(lines, true);
    const QString text = lines.join(QStringLiteral("\r\n"));
    try {
        CheckBind(ParseParamNames(text));
        if (text.trimmed().isEmpty())
            return false;
        if (!ExplainIntoPlanTable(*owner, text)) {
            ShowMessageBox(PlanTableUnusableMessage(), MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EDatabaseError& e) {
        m_txtSQL->setFocus();
        TqzMemoErrorTarget target(*m_txtSQL);
        try {
            LocateSQLError(target, m_qrySQL, owner->UserName(), 0,
                           std::max(0, m_txtSQL->Lines()->Count() - 1), e.message());
        } catch (const std::exception&) {
            // The statement's own error is what the user is told.
        }
        ShowMessageBox(e.message(), MB_OK | MB_ICONWARNING);
        return false;
    }
}

void TfrmIndexAdviser::actExecExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    if (m_txtColCount->ValueInt() < 1) {
        ShowMessageBox(kColumnLimitWarning, MB_OK | MB_ICONWARNING);
        m_txtColCount->setFocus();
        return;
    }
    const TqzSqlWaitCursor wait;
    if (m_txtSQL->Modified() && AppOption.SQLBuf > 0 && AddSQLHistory(SplitLines(m_txtSQL->Text())))
        FLog = 0;
    m_txtSQL->SetModified(false);

    owner->ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
    std::vector<std::pair<QString, QString>> planIndexes;
    try {
        if (!ExecutePlan()) {
            owner->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
            return;
        }
        planIndexes = PlanIndexes(*owner);
        owner->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
    } catch (const EDatabaseError& e) {
        owner->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        m_txtSQL->setFocus();
        ShowMessageBox(e.message(), MB_OK | MB_ICONERROR);
        return;
    }

    std::vector<TAdviceTable> tables;
    QStringList words;
    bool analysable = false;
    try {
        analysable = ParseForAdvice(SplitLines(StatementText(true)), tables, words);
    } catch (const ESQLParseError& e) {
        ShowMessageBox(e.message(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!analysable) {
        ShowMessageBox(QStringLiteral("この SQL を解析することが出来ません。"), MB_OK | MB_ICONWARNING);
        return;
    }
    TDbIndexDictionary dictionary(*owner);
    const TAdviceResult result =
        AnalyseIndexes(dictionary, tables, words, owner->UserName(), m_txtColCount->ValueInt(), planIndexes);
    FillTree(m_lstIndex, result.Existing, false);
    FillTree(m_lstNewIndex, result.Proposals, true);
    UpdateActions();
    if (result.Existing.empty())
        ShowMessageBox(QStringLiteral("対象のテーブルが見つかりません。") +
                           (result.Dual ? QStringLiteral("\r\n(DUALは対象となりません。)") : QString()),
                       MB_OK | MB_ICONERROR);
}

void TfrmIndexAdviser::FillTree(TqzTreeView* tree, const TAdvTree& content, bool proposals)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    const TqzImageList& images = TqzImageList::instance();
    for (const TAdvTableNode& table : content) {
        TqzTreeNode* parent = tree->AddChild(nullptr, table.Text);
        parent->setData(0, Qt::UserRole, kAdvTableImage);
        parent->setData(0, kTargetRole, table.Target);
        parent->setIcon(0, images.Icon(kAdvTableImage));
        for (const TAdvNode& index : table.Children) {
            TqzTreeNode* node = tree->AddChild(parent, index.Text);
            node->SetSubItems(index.SubItems);
            node->setData(0, Qt::UserRole, index.Image);
            node->setIcon(0, images.Icon(index.Image));
            const bool red =
                !proposals && (index.Text == NoIndexText() || index.SubItems.value(2) == UnusedText());
            const bool grey = proposals && index.SubItems.value(2) == CreatedText();
            if (red || grey)
                for (int column = 0; column < tree->columnCount(); ++column)
                    node->setForeground(column, red ? QColor(Qt::red) : QColor(Qt::gray));
        }
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
}

void TfrmIndexAdviser::actTestExecute()
{
    IObjectWindow* owner = OwnerForm();
    TqzTreeNode* node = SelectedProposal();
    if (!owner || !node)
        return;
    if (ShowMessageBox(
            QStringLiteral("作成前と作成後でコストを比較します。\r\n(インデックスを作成し、比較後にインデック"
                           "スを削除します。)\r\nよろしいですか？"),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const TqzSqlWaitCursor wait;
    const TCostTestResult result = RunCostTest(
        *owner, {node->text(0), node->parent()->data(0, kTargetRole).toString(), node->SubItems().value(1)},
        [this] { return ExecutePlan(); });
    switch (result.Result) {
    case TCostTestResult::NoCostBefore:
    case TCostTestResult::NoCostAfter:
        ShowMessageBox(QStringLiteral("コストを計算できません。"), MB_OK | MB_ICONERROR);
        break;
    case TCostTestResult::Done:
        ShowMessageBox(CostTestMessage(result.Before, result.After), MB_OK);
        break;
    case TCostTestResult::NotExplained:
    case TCostTestResult::NotExplainedAfter:
        break;
    }
}

void TfrmIndexAdviser::actCreateExecute()
{
    IObjectWindow* owner = OwnerForm();
    TqzTreeNode* node = SelectedProposal();
    if (!owner || !node)
        return;
    QStringList script = {
        QStringLiteral("CREATE INDEX ") + QuoteIdentifier(node->text(0)),
        QStringLiteral("ON ") + node->parent()->data(0, kTargetRole).toString() + QLatin1Char('(') +
            QuoteDelimitedNames(node->SubItems().value(1), QLatin1Char(','), QStringLiteral(",")) +
            QLatin1Char(')'),
        QStringLiteral("/")};
    if (TfrmDDLPreview::ShowWindow(script, owner->UserName(), node->text(0))) {
        TfrmDDLExec::ShowWindow(owner, script);
        TfrmDDLExec::WaitProc();
    }
    actExecExecute();
}

void TfrmIndexAdviser::actNameChangeExecute()
{
    TqzTreeNode* node = SelectedProposal();
    if (!node)
        return;
    QString name = node->text(0);
    for (;;) {
        if (!InputQueryChecks(QStringLiteral("インデックス名の変更"),
                              QStringLiteral("新しいインデックス名を入力して下さい。"), name, {}, false))
            return;
        if (!name.trimmed().isEmpty())
            break;
    }
    node->setText(0, name);
}

void TfrmIndexAdviser::mnuIndexOpenClick()
{
    IObjectWindow* owner = OwnerForm();
    TqzTreeNode* node = SelectedIndexNode();
    if (owner && node)
        owner->OpenObject(kAdvIndexImage, node->SubItems().value(3), node->text(0), AppOption.OpenMode);
}

void TfrmIndexAdviser::mnuIndexDeleteClick()
{
    IObjectWindow* owner = OwnerForm();
    TqzTreeNode* node = SelectedIndexNode();
    if (!owner || !node)
        return;
    const QString question =
        node->SubItems().value(2) == UsedText()
            ? QStringLiteral("インデックスを削除しますか？")
            : QStringLiteral(
                  "このインデックスが他のSQLで使用される場合もありますが、\r\nインデックスを削除しますか？");
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    owner->ExecuteSQL(QStringLiteral("DROP INDEX ") + QuoteIdentifier(node->SubItems().value(3)) +
                      QLatin1Char('.') + QuoteIdentifier(node->text(0)));
    actExecExecute();
    ShowMessageBox(QStringLiteral("インデックスが削除されました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmIndexAdviser::mnuIndexVisibleClick(bool visible)
{
    IObjectWindow* owner = OwnerForm();
    TqzTreeNode* node = SelectedIndexNode();
    if (!owner || !node)
        return;
    if (ShowMessageBox(visible ? QStringLiteral("インデックスを有効にしますか？")
                               : QStringLiteral("インデックスを無効にしますか？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    owner->ExecuteSQL(QStringLiteral("ALTER INDEX ") + QuoteIdentifier(node->SubItems().value(3)) +
                      QLatin1Char('.') + QuoteIdentifier(node->text(0)) +
                      (visible ? QStringLiteral(" VISIBLE") : QStringLiteral(" INVISIBLE")));
    actExecExecute();
}

void TfrmIndexAdviser::LoadEntry(const QString& fileName)
{
    const TqzSqlWaitCursor wait;
    QStringList lines;
    try {
        lines = LoadSQLLogEntry(slpHistory, static_cast<int>(SQLHistoryIndex.indexOf(fileName)));
    } catch (const std::exception&) {
        // An entry that cannot be read leaves the editor empty.
    }
    m_txtSQL->SetText(lines.join(QStringLiteral("\r\n")));
    m_txtSQL->SetModified(false);
    m_txtSQL->SetRowCol(0, 0);
    UpdateActions();
}

void TfrmIndexAdviser::actPrevExecute()
{
    const QStringList& history = SQLLogIndex(slpHistory);
    if (FLog >= history.size() - 1)
        return;
    ++FLog;
    LoadEntry(history.at(FLog));
}

void TfrmIndexAdviser::actNextExecute()
{
    if (FLog < 0)
        return;
    --FLog;
    m_txtSQL->SetText(QString());
    m_txtSQL->SetModified(false);
    if (FLog >= 0)
        LoadEntry(SQLLogIndex(slpHistory).at(FLog));
    UpdateActions();
}

void TfrmIndexAdviser::actLogExecute()
{
    const QString chosen = TfrmSQLLog::ShowWindow(this);
    if (chosen.isEmpty())
        return;
    const int index = chosen.mid(1).toInt();
    if (index < 0)
        return;
    const TSQLLogPage page = chosen.startsWith(QLatin1Char('F')) ? slpFavorite : slpHistory;
    FLog = index;
    const TqzSqlWaitCursor wait;
    QStringList lines;
    try {
        lines = LoadSQLLogEntry(page, index);
    } catch (const std::exception&) {
        // An entry that cannot be read leaves the editor empty.
    }
    m_txtSQL->SetText(lines.join(QStringLiteral("\r\n")));
    m_txtSQL->SetModified(false);
    m_txtSQL->SetRowCol(0, 0);
    UpdateActions();
}
