#include "sqlexec/rexplan.h"

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace {

struct StatisticRow
{
    const char* name;
    const char* description;
};

// The ten statistics looked up in V$STATNAME, then the rows the statement processed.
constexpr StatisticRow kStatistics[11] = {
    {"recursive calls", "SQL文の解析等の為に内部的に発生するSQL文の回数"},
    {"db block gets", "INSERT, UPDATE, DELETE, SELECT(FOR UPDATE句有り)文 実行時のデータ要求数"},
    {"consistent gets", "SELECT(FOR UPDATE句無し)文 実行時のデータ要求数"},
    {"physical reads", "ディスクへのデータ要求数"},
    {"redo size", "REDOバイト数"},
    {"bytes sent via SQL*Net to client", "クライアントへの送信バイト数"},
    {"bytes received via SQL*Net from client", "クライアントからの受信バイト数"},
    {"SQL*Net roundtrips to/from client", "クライアントへ送受信した SQL*Netメッセージ数"},
    {"sorts (memory)", "メモリを使用したソート回数"},
    {"sorts (disk)", "ディスクを使用したソート回数"},
    {"Rows processed", "処理対象となった行数"},
};

enum PlanSection { psOperation, psObject, psCost, psBytes };

constexpr int kEventPumpInterval = 100; // milliseconds between looks at the Escape key

// Sets a flag for the life of the guard.
class BusyGuard
{
public:
    explicit BusyGuard(bool& flag)
        : m_flag(flag)
    {
        if (m_flag)
            Abort();
        m_flag = true;
    }
    ~BusyGuard() { m_flag = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_flag;
};

// A line break (CR LF, CR or LF) or, when `tabs`, a tab becomes one blank.
QString OneLine(QString text, bool tabs)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (tabs)
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

bool IsUnquotedIdentifier(const QString& part)
{
    if (part.isEmpty() || !part.at(0).isLetter())
        return false;
    for (const QChar c : part)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$') && c != QLatin1Char('#'))
            return false;
    return true;
}

bool IsQuotedIdentifier(const QString& part)
{
    return part.size() > 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')) &&
           !part.mid(1, part.size() - 2).contains(QLatin1Char('"'));
}

// The statement kinds whose changes a rollback to a savepoint undoes; DDL would commit.
bool GathersStatistics(qzdb::StatementKind kind)
{
    using K = qzdb::StatementKind;
    switch (kind) {
    case K::Select:
    case K::SelectForLock:
    case K::SelectForUnlock:
    case K::Insert:
    case K::Update:
    case K::Delete:
    case K::Merge:
        return true;
    default:
        return false;
    }
}

bool IsQuery(qzdb::StatementKind kind)
{
    using K = qzdb::StatementKind;
    return kind == K::Select || kind == K::SelectForLock || kind == K::SelectForUnlock;
}

int Depth(const QTreeWidgetItem* node)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// Every node below `item` in display order (expanded or not).
void CollectNodes(QTreeWidgetItem* item, std::vector<TqzTreeNode*>& nodes)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->type() == TqzTreeNode::NodeType)
            nodes.push_back(static_cast<TqzTreeNode*>(child));
        CollectNodes(child, nodes);
    }
}

} // namespace

bool IsTypedTableName(const QString& text)
{
    // A dot inside a quoted part belongs to the name.
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('.') && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    if (parts.size() > 2)
        return false;
    for (const QString& p : parts)
        if (!IsUnquotedIdentifier(p) && !IsQuotedIdentifier(p))
            return false;
    return true;
}

TqzTreeNode* TqzPlanTreeFiller::Add(int level, const QString& text)
{
    if (level > m_prev) {
        m_parent = m_last;
        m_prev = level;
    } else if (level < m_prev) {
        for (auto it = m_added.crbegin(); it != m_added.crend(); ++it) {
            m_parent = *it;
            if (Depth(m_parent) < level)
                break;
        }
        m_prev = level;
    }
    m_last = m_tree->AddChild(m_parent, text);
    m_added.append(m_last);
    return m_last;
}

TfraExplan::TfraExplan(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fraExplan"));
    const TqzImageList& images = TqzImageList::instance();

    m_tolLeft = new QToolBar(this);
    m_tolLeft->setObjectName(QStringLiteral("tolLeft"));
    m_tolLeft->setOrientation(Qt::Vertical);
    m_tolLeft->setIconSize(QSize(24, 24));
    auto addButton = [&](const char* name, const char* hint, int image, bool check) {
        auto* button = new QToolButton(m_tolLeft);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(QString::fromUtf8(hint));
        button->setIcon(images.Icon(image));
        button->setIconSize(QSize(24, 24));
        button->setCheckable(check);
        button->setChecked(check);
        m_tolLeft->addWidget(button);
        return button;
    };
    m_btnStat = addButton("btnStat", "統計情報を表示する", 90, true);
    m_btnPlan = addButton("btnPlan", "実行計画を表示する", 89, true);
    m_btnExcel = addButton("btnExcel", "結果をExcelファイルに出力する", 44, false);
    m_btnCopy = addButton("btnCopy", "結果をクリップボードにコピーする", 21, false);

    m_pnlBody = new QWidget(this);
    m_pnlBody->setObjectName(QStringLiteral("pnlBody"));
    m_splBody = new QSplitter(Qt::Vertical, m_pnlBody);
    m_splBody->setHandleWidth(3);
    m_splBody->setChildrenCollapsible(false);

    m_lstStat = new TqzListView(m_splBody);
    m_lstStat->setObjectName(QStringLiteral("lstStat"));
    m_lstStat->SetRowSelect(true);
    m_lstStat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstStat->setHeaderLabels({QStringLiteral("統計情報"), QStringLiteral("値"), QStringLiteral("説明")});
    m_lstStat->SetColumnAlignment(1, Qt::AlignRight);
    m_lstStat->setColumnWidth(0, 240);
    m_lstStat->setColumnWidth(1, 100);
    m_lstStat->header()->setStretchLastSection(true);

    m_pnlPlan = new QFrame(m_splBody);
    m_pnlPlan->setObjectName(QStringLiteral("pnlPlan"));
    m_pnlPlan->setFrameShape(QFrame::StyledPanel);
    m_pnlPlan->setFrameShadow(QFrame::Sunken);
    m_lstPlan = new TqzTreeView(m_pnlPlan);
    m_lstPlan->setObjectName(QStringLiteral("lstPlan"));
    m_lstPlan->setFrameShape(QFrame::NoFrame);
    m_lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstPlan->setAllColumnsShowFocus(true);
    m_lstPlan->setIndentation(19);
    m_lstPlan->setHeaderLabels({QStringLiteral("操作"), QStringLiteral("オブジェクト"),
                                QStringLiteral("COST"), QStringLiteral("BYTE")});
    m_lstPlan->SetColumnAlignment(psCost, Qt::AlignRight);
    m_lstPlan->SetColumnAlignment(psBytes, Qt::AlignRight);
    hedPlan()->setObjectName(QStringLiteral("hedPlan"));
    hedPlan()->resizeSection(psOperation, 260);
    hedPlan()->resizeSection(psObject, 300);
    hedPlan()->resizeSection(psCost, 80);
    hedPlan()->resizeSection(psBytes, 80);
    // The selected line in white on the highlight, whatever colour its operation has.
    QPalette palette = m_lstPlan->palette();
    palette.setColor(QPalette::HighlightedText, Qt::white);
    m_lstPlan->setPalette(palette);
    auto* planLayout = new QVBoxLayout(m_pnlPlan);
    planLayout->setContentsMargins(1, 1, 1, 1);
    planLayout->addWidget(m_lstPlan);
    m_lstPlan->viewport()->installEventFilter(this);
    connect(hedPlan(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != psOperation)
            hedPlanResize();
    });
    connect(m_lstPlan, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { lstPlanDblClick(); }); });

    m_splBody->addWidget(m_lstStat);
    m_splBody->addWidget(m_pnlPlan);
    m_splBody->setStretchFactor(1, 1);
    m_splBody->setSizes({176, 300});
    auto* bodyLayout = new QVBoxLayout(m_pnlBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_splBody);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tolLeft);
    row->addWidget(m_pnlBody, 1);

    m_qryData = new TqzQuery(this);
    m_qryData->setObjectName(QStringLiteral("qryData"));
    m_qryPlan = new TqzQuery(this);
    m_qryPlan->setObjectName(QStringLiteral("qryPlan"));
    m_qryPlan->setParamCreate(false);
    m_qryPlan->setReadOnly(true);

    connect(m_btnStat, &QToolButton::clicked, this, [this] { btnStatClick(); });
    connect(m_btnPlan, &QToolButton::clicked, this, [this] { btnPlanClick(); });
    connect(m_btnCopy, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnCopyClick(); }); });
    connect(m_btnExcel, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnExcelClick(); }); });

    btnStatClick();
    btnPlanClick();
    InitStat();
}

TfraExplan::~TfraExplan() = default;

QHeaderView* TfraExplan::hedPlan() const
{
    return m_lstPlan->header();
}

QSplitterHandle* TfraExplan::spl1() const
{
    return m_splBody->handle(1);
}

bool TfraExplan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstPlan->viewport() && event->type() == QEvent::Resize)
        hedPlanResize();
    return QFrame::eventFilter(watched, event);
}

TfrmObject& TfraExplan::ObjectWindow() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<TqzForm*>(w)) {
            IObjectWindow* owner = host->OwnerForm();
            if (auto* objectWindow = owner ? dynamic_cast<TfrmObject*>(owner->Window()) : nullptr)
                return *objectWindow;
            break;
        }
    }
    Abort();
}

void TfraExplan::BindQueries(TfrmObject& owner)
{
    m_qryData->setConnection(owner.dbsMain());
    m_qryPlan->setConnection(owner.dbsMain());
}

void TfraExplan::ExecuteSQL(const QString& sql) const
{
    ObjectWindow().ExecuteSQL(sql);
}

void TfraExplan::SetSQL(const QString& value)
{
    m_qryData->close();
    m_qryData->setSQL(QString());
    QString text = TrimBlanksAndControls(value);
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    m_qryData->setParamCreate(text.left(6).toUpper() != QLatin1String("CREATE"));
    m_qryData->setSQL(text);
    FSQL = m_qryData->sql();
}

void TfraExplan::ShowData()
{
    if (m_btnPlan->isChecked())
        ShowPlan();
    if (m_btnStat->isChecked())
        ShowStat();
}

void TfraExplan::ShowPlan()
{
    TfrmObject& owner = ObjectWindow();
    BusyGuard busy(m_busy);
    BindQueries(owner);
    const QString planTable = AppOption.PlanTable;
    const QString statementId = QuoteLiteral(AppOption.PlanTableID);

    ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
    // A name that is not a plain table name never reaches a statement.
    bool usable = IsTypedTableName(planTable);
    if (usable) {
        try {
            ExecuteSQL(QStringLiteral("DELETE FROM ") + planTable + QStringLiteral(" WHERE STATEMENT_ID = ") +
                       statementId);
        } catch (const std::exception&) {
            usable = false;
        }
    }
    if (!usable) {
        ShowMessageBox(planTable + QStringLiteral("を使用できません。\n") +
                           QStringLiteral("添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\n") +
                           QStringLiteral("既存の PLAN_TABLE 名をオプション画面で設定してください。"),
                       MB_OK | MB_ICONWARNING);
        ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        return;
    }
    try {
        ExecuteSQL(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + statementId +
                   QStringLiteral(" INTO ") + planTable + QStringLiteral(" FOR ") + FSQL);
        FillPlan(owner, planTable, statementId);
    } catch (...) {
        ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        throw;
    }
    ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
}

void TfraExplan::FillPlan(TfrmObject& owner, const QString& planTable, const QString& statementId)
{
    TqzSqlWaitCursor wait;
    m_lstPlan->setUpdatesEnabled(false);
    struct FillEnd
    {
        TfraExplan* self;
        ~FillEnd()
        {
            self->m_qryPlan->close();
            self->m_lstPlan->setUpdatesEnabled(true);
        }
    } fillEnd{this};

    m_lstPlan->clear();
    hedPlan()->setSectionResizeMode(psObject, QHeaderView::Interactive);
    hedPlan()->resizeSection(psObject, 300);
    hedPlan()->resizeSection(psCost, 80);
    hedPlan()->resizeSection(psBytes, 120);
    hedPlanResize();

    const QString costColumns =
        owner.VerStr(70300, QStringLiteral("COST, BYTES, "), QStringLiteral("' ', ' ', "));
    m_qryPlan->setSQL(QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ") +
                      costColumns + QStringLiteral("OPTIMIZER") + QStringLiteral(" FROM ") + planTable +
                      QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + statementId +
                      QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + statementId +
                      QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION"));
    m_qryPlan->open();

    TqzPlanTreeFiller filler(m_lstPlan);
    while (!m_qryPlan->eof()) {
        bool isNumber = false;
        int cur = m_qryPlan->fields(0).asString().toInt(&isNumber);
        if (!isNumber)
            cur = 0;
        const QString operation = m_qryPlan->fields(1).asString();
        const QString options = m_qryPlan->fields(2).asString();
        const QString objectOwner = m_qryPlan->fields(3).asString();
        const QString objectName = m_qryPlan->fields(4).asString();
        TqzTreeNode* node = filler.Add(cur, operation + QLatin1Char(' ') + options);
        QString object;
        if (cur == 0)
            object = QStringLiteral("OPTIMIZER_MODE = ") + m_qryPlan->fields(7).asString();
        else if (!objectOwner.isEmpty())
            object = objectOwner + QLatin1Char('.') + objectName;
        else
            object = objectName;
        node->SetSubItems({object, m_qryPlan->fields(5).asString(), m_qryPlan->fields(6).asString()});
        ApplyPlanLineColours(node);
        m_qryPlan->next();
    }
    if (QTreeWidgetItem* first = m_lstPlan->topLevelItem(0))
        m_lstPlan->expandRecursively(m_lstPlan->indexFromItem(first));
}

void TfraExplan::ApplyPlanLineColours(TqzTreeNode* node)
{
    // Only the operation column is marked; the others keep the tree's own colour.
    if (node->text(psOperation).contains(QLatin1String("ACCESS FULL")))
        node->setForeground(psOperation, QColor(Qt::red));
}

void TfraExplan::hedPlanResize()
{
    const int rest = m_lstPlan->viewport()->width() - hedPlan()->sectionSize(psObject) -
                     hedPlan()->sectionSize(psCost) - hedPlan()->sectionSize(psBytes) - 20;
    hedPlan()->resizeSection(psOperation, std::max(30, rest));
}

void TfraExplan::InitStat()
{
    m_lstStat->clear();
    for (int i = 0; i < 11; ++i) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromUtf8(kStatistics[i].name));
        item->setText(2, QString::fromUtf8(kStatistics[i].description));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        m_lstStat->addTopLevelItem(item);
        m_statRows[i] = item;
    }
}

std::array<qint64, 10> TfraExplan::ReadStatistics(TfrmObject& owner) const
{
    std::array<qint64, 10> values{};
    TqzQuery* query = owner.Session().qryExecBG;
    try {
        query->close();
        query->setSQL(QStringLiteral("SELECT B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = ") +
                      QString::number(owner.MYSID()) +
                      QStringLiteral(" AND A.STATISTIC# = B.STATISTIC# AND ") +
                      QStringLiteral("B.NAME IN('recursive calls','db block gets', 'consistent gets', ") +
                      QStringLiteral("'physical reads', 'redo size', 'bytes sent via SQL*Net to client', ") +
                      QStringLiteral(
                          "'bytes received via SQL*Net from client', 'SQL*Net roundtrips to/from client', ") +
                      QStringLiteral("'sorts (memory)', 'sorts (disk)')"));
        query->open();
        for (; !query->eof(); query->next()) {
            const QString name = query->fields(0).asString();
            for (int i = 0; i < 10; ++i) {
                if (name != QLatin1String(kStatistics[i].name))
                    continue;
                bool ok = false;
                const qint64 value = query->fields(1).value().toLongLong(&ok);
                values[i] = ok ? value : 0;
            }
        }
        query->close();
    } catch (...) {
        query->close();
        throw;
    }
    return values;
}

qint64 TfraExplan::RunStatement()
{
    struct RunEnd
    {
        TqzQuery* query;
        ~RunEnd()
        {
            query->close();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } runEnd{m_qryData};

    m_qryData->prepare();
    if (!IsQuery(m_qryData->commandKind())) {
        m_qryData->execSQL();
        return m_qryData->rowsAffected();
    }
    m_qryData->open();
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    qint64 rows = 0;
    QElapsedTimer sincePump;
    bool pumped = false;
    while (!m_qryData->eof()) {
        ++rows;
        if (!pumped || sincePump.elapsed() >= kEventPumpInterval) {
            pumped = true;
            ProcessLoopEvents();
            sincePump.restart();
            if (IsEscapePressed())
                break;
        }
        m_qryData->next();
    }
    return rows;
}

void TfraExplan::ShowStat()
{
    TfrmObject& owner = ObjectWindow();
    BusyGuard busy(m_busy);
    BindQueries(owner);
    // Only what a rollback to a savepoint undoes is run: DDL would commit on its own.
    if (!GathersStatistics(m_qryData->commandKind())) {
        ShowMessageBox(
            QStringLiteral("統計情報は SELECT、INSERT、UPDATE、DELETE、MERGE 文でのみ表示できます。\n"
                           "このSQL文は実行せず、実行計画のみ表示します。"),
            MB_OK | MB_ICONWARNING);
        return;
    }

    ExecuteSQL(QStringLiteral("SAVEPOINT SV2"));
    try {
        TqzObjectSession& session = owner.Session();
        if (!session.dbsBG->connected()) {
            try {
                session.OpenBackground();
            } catch (...) {
                // Told below as the statistics session's failure.
            }
        }
        if (!session.dbsBG->connected()) {
            ShowMessageBox(QStringLiteral("統計用セッションの接続に失敗しました。"), MB_OK | MB_ICONWARNING);
            ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV2"));
            return;
        }

        std::optional<std::array<qint64, 10>> before;
        {
            TqzSqlWaitCursor wait;
            try {
                before = ReadStatistics(owner);
            } catch (const EDatabaseError& e) {
                // The server refused the statistics views.
                if (!e.isNative())
                    throw;
            }
        }
        if (!before) {
            ShowPrivilegeWarning();
            ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV2"));
            return;
        }
        TqzSqlWaitCursor wait;
        const qint64 rows = RunStatement();
        const std::array<qint64, 10> after = ReadStatistics(owner);

        m_lstStat->setUpdatesEnabled(false);
        for (int i = 0; i < 10; ++i)
            m_statRows[i]->setText(1, QString::number(after[i] - (*before)[i]));
        m_statRows[10]->setText(1, QString::number(rows));
        m_lstStat->setUpdatesEnabled(true);
    } catch (...) {
        ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV2"));
        throw;
    }
    ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV2"));
}

void TfraExplan::btnStatClick()
{
    const bool shown = m_btnStat->isChecked();
    m_lstStat->setVisible(shown);
    if (QSplitterHandle* handle = spl1())
        handle->setVisible(shown);
}

void TfraExplan::btnPlanClick()
{
    const bool shown = m_btnPlan->isChecked();
    m_pnlPlan->setVisible(shown);
    m_btnExcel->setEnabled(shown);
    m_btnCopy->setEnabled(shown);
}

QString TfraExplan::IndentedText(const TqzTreeNode* node)
{
    const int depth = Depth(node);
    const QString text = node->text(psOperation);
    return depth == 0 ? text : QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("┗") + text;
}

QString TfraExplan::PlanText(QChar separator, const std::function<bool(int line, int count)>& stop) const
{
    std::vector<TqzTreeNode*> nodes;
    CollectNodes(m_lstPlan->invisibleRootItem(), nodes);
    const int count = static_cast<int>(nodes.size());
    QString text;
    for (int i = 0; i < count; ++i) {
        if (stop && stop(i + 1, count))
            break;
        const TqzTreeNode* node = nodes[i];
        text += OneLine(IndentedText(node), true);
        for (const QString& column : node->SubItems())
            text += separator + OneLine(column, true);
        text += QLatin1String("\r\n");
    }
    return text;
}

void TfraExplan::btnCopyClick()
{
    BusyGuard busy(m_busy);
    bool comma = AppOption.PasteColumn == 1;
    if (AppOption.PasteDialog) {
        const TqzCheckList checks{{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
        if (ShowCheckMessageBox(QStringLiteral("結果をクリップボードにコピーしますか？"),
                                MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
            return;
    }
    AppOption.PasteColumn = comma ? 1 : 0;
    struct CopyEnd
    {
        ~CopyEnd()
        {
            if (AppOption.PasteCompDialog && frmMain)
                frmMain->SetDefMessage();
        }
    } copyEnd;

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const QString text = PlanText(comma ? QLatin1Char(',') : QLatin1Char('\t'), [](int line, int count) {
        if (frmMain)
            frmMain->SetLoopMessage(line, count);
        ProcessLoopEvents();
        return IsEscapePressed();
    });
    clipboard->setText(text);
    const QString done = QStringLiteral("クリップボードに出力しました。");
    if (AppOption.PasteCompDialog)
        ShowMessageBox(done, MB_OK | MB_ICONINFORMATION);
    else if (frmMain)
        frmMain->ShowMessage(done, window());
}

void TfraExplan::btnExcelClick()
{
    BusyGuard busy(m_busy);
    const QString fileName = AskExcelSaveFile(this, AppOption.ExcelDir, QStringLiteral("EXECUTEPLAN"));
    if (fileName.isEmpty())
        return;

    struct OutputEnd
    {
        ~OutputEnd()
        {
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } outputEnd;
    TqzSqlWaitCursor wait;
    ExcelWorkbook book;
    const int sheet = book.activeSheet();
    book.setColumnWidth(sheet, 1, 50);
    book.setColumnWidth(sheet, 2, 50);
    const QTreeWidgetItem* header = m_lstPlan->headerItem();
    for (int c = 0; c < 4; ++c)
        book.setCell(sheet, 1, c + 1, ExcelValue(OneLine(header->text(c), false)));
    std::vector<TqzTreeNode*> nodes;
    CollectNodes(m_lstPlan->invisibleRootItem(), nodes);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        const TqzTreeNode* node = nodes[n];
        book.setCell(sheet, n + 2, 1, ExcelValue(OneLine(IndentedText(node), false)));
        const QStringList columns = node->SubItems();
        for (int c = 0; c < columns.size(); ++c)
            book.setCell(sheet, n + 2, c + 2, ExcelValue(OneLine(columns.at(c), false)));
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    QDir().mkpath(folder);
    book.save(fileName);
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
    AppOption.ExcelDir = folder + QLatin1Char('/');
}

void TfraExplan::lstPlanDblClick()
{
    const TqzTreeNode* node = m_lstPlan->Selected();
    if (!node || node->SubItems().isEmpty() || node->SubItems().first().trimmed().isEmpty())
        return;
    try {
        TfrmObject& owner = ObjectWindow();
        const QString object = node->SubItems().first();
        const qsizetype dot = object.indexOf(QLatin1Char('.'));
        const QString schema = dot < 0 ? QString() : object.left(dot);
        const QString name = dot < 0 ? object : object.mid(dot + 1);
        // Without an owner, a public synonym or an object of the user's own.
        const QString sql =
            QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME") +
            (dot < 0 ? QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)")
                     : QStringLiteral(" AND OWNER = :OWNER"));
        QList<std::pair<QString, int>> objects;
        TqzQuery* query = owner.OpenSQLWithParams(sql, {name, dot < 0 ? owner.UserName() : schema});
        for (; !query->eof(); query->next())
            objects.append({query->fields(0).asString(), GetObjectTypeCode(query->fields(1).asString())});
        query->close();
        for (const auto& [objectOwner, type] : objects)
            if (type != otTablePartition && type != otIndexPartition)
                owner.OpenObject(type, objectOwner, name, AppOption.OpenMode, true, 0);
    } catch (...) {
        // An object that cannot be looked up or opened is passed over.
    }
}
