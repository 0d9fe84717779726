#include "editors/table/tablecommands.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/fmovetable.h"
#include "editors/table/ftable.h"
#include "editors/table/rstorage.h"
#include "editors/table/tabledatapage.h"
#include "shell/eabort.h"
#include "shell/fprint.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

namespace {

const QString kIndexOrganized = QStringLiteral("索引構成表");

bool isIndexImage(int image)
{
    return image == kIndexImage || image == kInvisibleIndexImage;
}

QAction* newAction(QObject* parent, const QString& name, const QString& caption, const QString& hint,
                   int image)
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (image >= 0)
        action->setIcon(TqzImageList::instance().Icon(image));
    return action;
}

// The selected node keeps its highlight while the tree has no focus, so that the node the
// popup's commands act on stays plain to see.
void HighlightSelectionAlways(QWidget* tree)
{
    QPalette palette = tree->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    tree->setPalette(palette);
}

} // namespace

TTableCommands::TTableCommands(TfrmTable& table)
    : QObject(&table)
    , m_table(table)
{
    setObjectName(QStringLiteral("TableCommands"));
    buildDataPage();
    buildConstMenu();
    buildActions();
    // The enabled states follow the window as an idle update would.
    auto* update = new QTimer(this);
    update->setInterval(200);
    connect(update, &QTimer::timeout, this, &TTableCommands::UpdateActions);
    update->start();
    UpdateActions();
}

void TTableCommands::buildDataPage()
{
    QWidget* tab = m_table.tabData();
    m_dataPage = new TTableDataPage(m_table.Owner(), tab);
    tab->layout()->addWidget(m_dataPage);
    m_dataPage->OnReload = [this] { m_table.Reload(nullptr); };
    m_dataPage->OnPageChange = [this] { m_table.pagObjectChange(); };
    m_dataPage->OnFieldList = [this] {
        TfrmFieldList::ShowWindow(&m_table.Owner(), m_table.Schema(), m_table.ObjectName(),
                                  m_dataPage->FShowFld());
        m_table.Reload(nullptr);
    };
    m_table.OnColumnsLoaded = [this] {
        m_dataPage->EndConditionEdit();
        const QString object = m_table.Schema() + QLatin1Char('.') + m_table.ObjectName();
        if (object != m_dataObject) {
            m_dataObject = object;
            m_dataPage->SetObject(m_table.Schema(), m_table.ObjectName());
            m_dataPage->SetDefTopRecord(m_table.DefTopRecord());
        }
        QList<TDataHostColumn> columns;
        for (const TTableColumnRow& row : m_table.ColumnRows())
            columns << TDataHostColumn{row.Cell(TableCol::Name), row.Cell(TableCol::Type), QString()};
        m_dataPage->SetColumns(columns);
    };
    m_table.OnResetShownColumns = [this] { m_dataPage->FShowFld().clear(); };
    m_table.OnShowData = [this] {
        m_table.SetModified(false);
        m_dataPage->ShowData();
    };
}

void TTableCommands::buildConstMenu()
{
    QMenu* menu = m_table.popConst();
    const auto item = [&](const char* name, const QString& caption, void (TTableCommands::*slot)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    m_mnuConstOpen = item("mnuConstOpen", QStringLiteral("開く(&O)"), &TTableCommands::mnuConstOpenClick);
    m_mnuConstDelete =
        item("mnuConstDelete", QStringLiteral("削除(&D)"), &TTableCommands::mnuConstDeleteClick);
    m_mnuConstNew = item("mnuConstNew", QStringLiteral("新規作成(&N)"), &TTableCommands::mnuConstNewClick);
    m_mnuConstEnable =
        item("mnuConstEnable", QStringLiteral("有効にする(&E)"), &TTableCommands::mnuConstEnableClick);
    m_mnuConstDisable =
        item("mnuConstDisable", QStringLiteral("無効にする(&S)"), &TTableCommands::mnuConstDisableClick);
    connect(menu, &QMenu::aboutToShow, this, &TTableCommands::popConstPopup);
    connect(m_table.lstConst(), &QTreeWidget::itemDoubleClicked, this, [this] { mnuConstOpenClick(); });
    m_lstConst = m_table.lstConst();
    m_lstConst->installEventFilter(this);
    HighlightSelectionAlways(m_table.lstConst());
}

void TTableCommands::buildActions()
{
    // The table's own delete asks for its options.
    disconnect(m_table.actDelete(), &QAction::triggered, nullptr, nullptr);
    connect(m_table.actDelete(), &QAction::triggered, this, &TTableCommands::actDeleteExecute);

    m_actMove =
        newAction(this, QStringLiteral("actMove"), QStringLiteral("移動(&M)"),
                  QStringLiteral("テーブルの移動を行い、新しいセグメントにデータを再配置します。"), -1);
    connect(m_actMove, &QAction::triggered, this, &TTableCommands::actMoveExecute);
    m_actSave = newAction(this, QStringLiteral("actSave"), QStringLiteral("ファイル保存(&S)"),
                          QStringLiteral("オブジェクトの情報をファイルに保存します。"), -1);
    connect(m_actSave, &QAction::triggered, this, &TTableCommands::actSaveExecute);

    m_actPrint = newAction(this, QStringLiteral("actPrint"), QStringLiteral("印刷(&P)"),
                           QStringLiteral("オブジェクトの情報を印刷します。"), -1);
    connect(m_actPrint, &QAction::triggered, this, &TTableCommands::actPrintExecute);

    QToolBar* tools = m_table.tolCmd();
    tools->insertAction(m_table.actExit(), m_actMove);
    auto* popOutput = new QMenu(&m_table);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    QAction* mnuOutputPrint = popOutput->addAction(m_actPrint->text());
    mnuOutputPrint->setObjectName(QStringLiteral("mnuOutputPrint"));
    connect(mnuOutputPrint, &QAction::triggered, m_actPrint, &QAction::trigger);
    QAction* mnuOutputSave = popOutput->addAction(m_actSave->text());
    mnuOutputSave->setObjectName(QStringLiteral("mnuOutputSave"));
    connect(mnuOutputSave, &QAction::triggered, m_actSave, &QAction::trigger);
    QAction* actOutput = newAction(this, QStringLiteral("actOutput"), QStringLiteral("出力(&P)"),
                                   QStringLiteral("オブジェクトの情報を外部に出力します。"), -1);
    actOutput->setMenu(popOutput);
    tools->insertAction(m_table.actExit(), actOutput);
    connect(actOutput, &QAction::triggered, this, [popOutput, tools, actOutput] {
        if (QWidget* button = tools->widgetForAction(actOutput))
            popOutput->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    connect(m_actSave, &QAction::changed, actOutput,
            [this, actOutput] { actOutput->setEnabled(m_actSave->isEnabled()); });
    m_table.mnuObject()->addSeparator();
    QAction* mnuPrint = m_table.mnuObject()->addAction(m_actPrint->text());
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    connect(mnuPrint, &QAction::triggered, m_actPrint, &QAction::trigger);
    connect(m_actPrint, &QAction::changed, mnuPrint,
            [this, mnuPrint] { mnuPrint->setEnabled(m_actPrint->isEnabled()); });
}

bool TTableCommands::tableExists() const
{
    return !m_table.IsNew();
}

bool TTableCommands::moveAllowed() const
{
    TfraStorage* storage = m_table.fraStorage();
    if (!m_table.Modified() || m_table.ActivePage() != m_table.tabStorage() || !storage)
        return false;
    if (storage->cmbStorageType->IsChanged())
        return false;
    QWidget* inner = storage->pagStorage->currentWidget();
    return inner != storage->tabCluster && inner != storage->tabTemporary;
}

void TTableCommands::UpdateActions()
{
    m_table.actDelete()->setEnabled(tableExists() && m_table.ActivePage() != m_table.tabData());
    m_actMove->setEnabled(moveAllowed());
    m_actSave->setEnabled(tableExists() && !m_table.Modified());
    m_actPrint->setEnabled(m_actSave->isEnabled());
}

std::optional<TConstNode> TTableCommands::selectedNode() const
{
    const TqzTreeNode* node = m_table.lstConst()->Selected();
    if (!node)
        return std::nullopt;
    const QStringList sub = node->SubItems();
    return TConstNode{node->parent() ? 1 : 0, node->data(0, Qt::UserRole).toInt(), node->text(0),
                      sub.value(2), sub.value(3)};
}

void TTableCommands::popConstPopup()
{
    const std::optional<TConstNode> node = selectedNode();
    const TConstMenuState state =
        ConstPopupState(tableExists(), node ? &*node : nullptr, m_table.Owner().DBVer());
    m_mnuConstOpen->setEnabled(state.Open);
    m_mnuConstDelete->setEnabled(state.Delete);
    m_mnuConstNew->setEnabled(state.New);
    m_mnuConstEnable->setEnabled(state.Enable);
    m_mnuConstDisable->setEnabled(state.Disable);
    m_mnuConstNew->setIcon(state.NewImage >= 0 ? TqzImageList::instance().Icon(state.NewImage) : QIcon());
}

void TTableCommands::mnuConstOpenClick()
{
    const std::optional<TConstNode> node = selectedNode();
    if (!tableExists() || !node || node->Level != 1)
        return;
    TfrmObject& owner = m_table.Owner();
    if (isIndexImage(node->Image))
        owner.OpenObject(otIndex, node->Owner, node->Name, AppOption.OpenMode);
    else if (node->Image == kTriggerImage)
        owner.OpenObject(otTrigger, node->Owner, node->Name, AppOption.OpenMode);
    else if (node->Image == kConstraintImage)
        owner.OpenObject(otConstraint, m_table.Schema(), node->Name, omDefine);
}

void TTableCommands::mnuConstNewClick()
{
    const std::optional<TConstNode> node = selectedNode();
    if (!tableExists() || !node)
        return;
    int type = -1;
    if (isIndexImage(node->Image))
        type = otIndex;
    else if (node->Image == kTriggerImage)
        type = otTrigger;
    else if (node->Image == kConstraintImage)
        type = otConstraint;
    const TqzObjectEditor* editor = TqzObjectEditors::Find(type);
    if (!editor || !editor->Open)
        return;
    TqzOpenRequest request;
    request.Schema = m_table.Schema();
    request.OpenMode = omDefine;
    request.TableName = m_table.ObjectName();
    RunCommand(&m_table, [&] { editor->Open(m_table.Owner(), request); });
}

void TTableCommands::runNodeCommand(TConstAction action)
{
    const std::optional<TConstNode> node = selectedNode();
    if (!tableExists() || !node || node->Level != 1)
        return;
    const std::optional<TConstCommand> command =
        ConstNodeCommand(action, *node, m_table.Schema(), m_table.ObjectName());
    if (!command)
        return;
    RunCommand(&m_table, [&] {
        if (RunConstCommand(m_table.Owner(), *command))
            m_table.ShowConstTree();
    });
}

void TTableCommands::mnuConstDeleteClick()
{
    runNodeCommand(TConstAction::Delete);
}

void TTableCommands::mnuConstEnableClick()
{
    runNodeCommand(TConstAction::Enable);
}

void TTableCommands::mnuConstDisableClick()
{
    runNodeCommand(TConstAction::Disable);
}

void TTableCommands::actDeleteExecute()
{
    if (!tableExists())
        return;
    RunCommand(&m_table, [this] {
        if (!DeleteTable(m_table.Owner(), m_table.Schema(), m_table.ObjectName()))
            return;
        m_table.SetModified(false);
        m_table.actExit()->trigger();
    });
}

void TTableCommands::actMoveExecute()
{
    if (!moveAllowed())
        return;
    TfraStorage& storage = *m_table.fraStorage();
    const bool indexOrganized = storage.cmbStorageType->currentText() == kIndexOrganized;
    const std::optional<TMoveChoice> choice = TfrmMoveTable::ShowWindow(!indexOrganized, &m_table);
    if (!choice)
        return;
    RunCommand(&m_table, [&] {
        QStringList lines;
        storage.GetSourceAlterM(lines, choice->Online);
        // Every index goes UNUSABLE with the move, the key's index too.
        QList<TTableIndexRef> indexes;
        for (const auto& [owner, name] : m_table.TableIndexes())
            indexes << TTableIndexRef{owner, name};
        const QStringList script = MoveTableScript(lines, indexes, choice->Indexes);
        if (script.isEmpty()) {
            ShowMessageBox(QStringLiteral("移動と同時に変更できる箇所が見つかりませんでした。"),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (RunMoveScript(script, m_table.Schema(), m_table.ObjectName(), m_table.DDLRunner()))
            m_table.pagObjectChange();
    });
}

void TTableCommands::actSaveExecute()
{
    if (!tableExists() || m_table.Modified())
        return;
    RunCommand(&m_table, [this] {
        QStringList lines;
        m_table.GetSourceCreate(lines);
        SaveTableScript(&m_table, m_table.Schema(), m_table.ObjectName(), lines);
    });
}

void TTableCommands::actPrintExecute()
{
    if (!tableExists() || m_table.Modified())
        return;
    RunCommand(&m_table, [this] {
        TfrmPrint::ShowWindow(m_table.Schema() + QLatin1Char('.') + m_table.ObjectName(),
                              [this] { m_table.PrintProc(); });
    });
}

bool TTableCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The tree's events also arrive while the window is being torn down: only keys matter.
    if (event->type() == QEvent::KeyPress && watched == m_lstConst) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            mnuConstOpenClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            mnuConstDeleteClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
