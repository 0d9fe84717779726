#include "monitor/tracelistform.h"

#include "browser/fobject.h"
#include "monitor/actionhints.h"
#include "monitor/ftraceexec.h"
#include "monitor/sqlhandover.h"
#include "monitor/statementlistoutput.h"
#include "monitor/tracefolder.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qztoolparts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimeEdit>
#include <QToolBar>
#include <QVariant>

TqzTraceListForm::TqzTraceListForm(const QString& title, IObjectWindow* owner, const QString& sizeKey,
                                   const char* refreshHint, const QString& stem)
    : TqzToolForm(title, owner, sizeKey)
    , m_stem(stem)
{
    QAction* actStartTrace = NewAction("actStartTrace", "開始(&S)", "トレースを開始します。", 105);
    QAction* actEndTrace = NewAction("actEndTrace", "停止(&E)", "トレースを終了します。", 42);
    QAction* actRefresh = NewAction("actRefresh", "表示(&V)", refreshHint, 16);
    QAction* actSelectFolder =
        NewAction("actSelectFolder", "選択(&D)",
                  "トレースフォルダ選択|トレースファイルが格納されているフォルダを選択します。", 17);
    QAction* actOutput = NewAction("actOutput", "出力(&P)", "表の結果を外部に出力します。", 18);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    QAction* actExplan =
        NewAction("actExplan", "実行計画(&P)",
                  "実行計画|トレース情報内で選択中のSQL文に対する実行計画を表示します。", 28);
    QAction* actSQLCopy =
        NewAction("actSQLCopy", "SQL文をコピー(&C)",
                  "SQL文をコピー|トレース情報内で選択中のSQL文を、クリップボードにコピーします。", 21);
    QAction* actExcel = NewAction("actExcel", "Excel出力", "Excel出力|実行結果をEXCELに出力します。", -1);
    QAction* actCopy = NewAction("actCopy", "クリップボード出力",
                                 "クリップボード出力|実行結果をクリップボードにコピーします。", -1);
    connect(actStartTrace, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { TfrmTraceExec::ShowWindow(Owner(), 1); }); });
    connect(actEndTrace, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { TfrmTraceExec::ShowWindow(Owner(), 2); }); });
    connect(actRefresh, &QAction::triggered, this,
            [this, actRefresh] { RunCommand(this, [this, actRefresh] { Reload(actRefresh); }); });
    connect(actSelectFolder, &QAction::triggered, this, [this] {
        if (OwnerForm())
            SelectTraceFolder(this, OwnerForm()->DatabaseName());
    });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actExplan, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actExplanExecute(); }); });
    connect(actSQLCopy, &QAction::triggered, this, [this] { actSQLCopyExecute(); });
    connect(actExcel, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { StatementListToExcel(this, *m_lstStatements, m_stem); }); });
    connect(actCopy, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { StatementListToClipboard(*m_lstStatements); }); });
    DropDownMenu(*this, *actOutput, "popOutput", {actExcel, actCopy});
    connect(actOutput, &QAction::triggered, this, [this] {
        if (auto* button = findChild<QToolButton*>(QStringLiteral("btnOutput")))
            button->showMenu();
    });

    m_dtpFromDate = new QDateEdit(QDate::currentDate(), this);
    m_dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    m_dtpFromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_dtpFromTime = new QTimeEdit(QTime(0, 0), this);
    m_dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
    m_dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
}

TqzListView* TqzTraceListForm::NewStatementList(QWidget* parent, const char* name, const QStringList& columns,
                                                int sqlColumn, const char* menuName,
                                                const QList<QAction*>& menu)
{
    m_sqlColumn = sqlColumn;
    m_lstStatements = new TqzListView(parent);
    m_lstStatements->setObjectName(QString::fromLatin1(name));
    m_lstStatements->SetRowSelect(true);
    m_lstStatements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstStatements->setHeaderLabels(columns);
    auto* popup = new QMenu(this);
    popup->setObjectName(QString::fromLatin1(menuName));
    popup->addActions(menu);
    m_lstStatements->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstStatements, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(m_lstStatements->viewport()->mapToGlobal(at)); });
    connect(m_lstStatements, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actExplanExecute(); }); });
    connect(m_lstStatements, &QTreeWidget::itemSelectionChanged, this, &TqzTraceListForm::UpdateActions);
    return m_lstStatements;
}

QLayout* TqzTraceListForm::CommandRow(const QString& menuTitle, const QList<QAction*>& menuTail)
{
    QAction* actStartTrace = Action(QStringLiteral("actStartTrace"));
    QAction* actEndTrace = Action(QStringLiteral("actEndTrace"));
    QAction* actRefresh = Action(QStringLiteral("actRefresh"));
    QAction* actSelectFolder = Action(QStringLiteral("actSelectFolder"));
    QAction* actOutput = Action(QStringLiteral("actOutput"));
    QToolBar* tolCmd = CommandBar({actStartTrace, actEndTrace});
    tolCmd->addSeparator();
    tolCmd->addActions({actRefresh, actSelectFolder, actOutput, Action(QStringLiteral("actExit"))});
    if (QToolButton* button = SetDropDownMode(*tolCmd, actOutput, QToolButton::MenuButtonPopup))
        button->setObjectName(QStringLiteral("btnOutput"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    // The window's own menu, merged into the main window's menu bar while it is in front.
    auto* menu = new QMenu(menuTitle, this);
    menu->setObjectName(QStringLiteral("mnuObject"));
    menu->addActions({actStartTrace, actEndTrace});
    menu->addSeparator();
    menu->addAction(actRefresh);
    QAction* folder = menu->addAction(QStringLiteral("トレースフォルダ選択"));
    folder->setObjectName(QStringLiteral("mnuSelectFolder"));
    folder->setToolTip(actSelectFolder->toolTip());
    connect(folder, &QAction::triggered, actSelectFolder, &QAction::trigger);
    menu->addSeparator();
    menu->addActions(menuTail);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(menu));
    return bar;
}

void TqzTraceListForm::FinishOpening()
{
    UpdateActions();
    SplitActionHints(*this);
    TqzForm::LoadWindowSize();
    if (IObjectWindow* owner = OwnerForm(); owner && RecordedTraceFolder(owner->DatabaseName()).isEmpty())
        SelectTraceFolder(this, owner->DatabaseName());
}

QDateTime TqzTraceListForm::Threshold() const
{
    return QDateTime(m_dtpFromDate->date(), m_dtpFromTime->time());
}

QString TqzTraceListForm::DisplayFolder()
{
    return TraceFolderForDisplay(this, Owner()->DatabaseName());
}

void TqzTraceListForm::UpdateActions()
{
    const bool selected = !m_lstStatements->selectedItems().isEmpty();
    const bool rows = m_lstStatements->topLevelItemCount() > 0;
    Action(QStringLiteral("actExplan"))->setEnabled(selected);
    Action(QStringLiteral("actSQLCopy"))->setEnabled(selected);
    Action(QStringLiteral("actOutput"))->setEnabled(rows);
    Action(QStringLiteral("actExcel"))->setEnabled(rows);
    Action(QStringLiteral("actCopy"))->setEnabled(rows);
}

QString TqzTraceListForm::SelectedSQL() const
{
    const QList<QTreeWidgetItem*> selected = m_lstStatements->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(m_sqlColumn);
}

void TqzTraceListForm::actExplanExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty() && OwnerForm())
        OpenSQLWindowWithPlan(*this, sql);
}

void TqzTraceListForm::actSQLCopyExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty())
        QApplication::clipboard()->setText(sql);
}

TqzTraceListForm::TStatementFill::TStatementFill(TqzTraceListForm& form, bool sort)
    : m_form(form)
    , m_sort(sort)
{
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    m_form.m_lstStatements->setUpdatesEnabled(false);
    m_form.m_lstStatements->clear();
}

TqzTraceListForm::TStatementFill::~TStatementFill()
{
    if (m_sort)
        m_form.m_lstStatements->Sort();
    m_form.m_lstStatements->setUpdatesEnabled(true);
    m_form.UpdateActions();
    if (frmMain)
        frmMain->SetDefMessage();
}
