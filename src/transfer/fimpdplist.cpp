#include "transfer/fimpdplist.h"

#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/qzimages.h"
#include "transfer/fimpdp.h"
#include "transfer/qztransferform.h"
#include "transfer/toolparams.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kImpdpListSizeKey = QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\IMPDPLIST");

} // namespace

TfrmImpdpList::TfrmImpdpList(TfrmImpdp& owner)
    : QDialog(&owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmImpdpList"));
    setWindowTitle(QStringLiteral("インポート可能オブジェクト一覧"));
    setWindowIcon(owner.windowIcon());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const std::tuple<const char*, const char*, int> actions[] = {
        {"btnSelect", "選択(&S)", 15}, {"btnRefresh", "最新(&R)", 16}, {"btnExit", "終了(&X)", 42}};
    for (const auto& [name, caption, image] : actions) {
        QAction* action = tolCmd->addAction(TqzImageList::instance().Icon(image), QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (QWidget* button = tolCmd->widgetForAction(action)) {
            button->setObjectName(QString::fromLatin1(name));
            button->setMinimumWidth(78);
        }
    }
    connect(tolCmd->actions().at(0), &QAction::triggered, this, &QDialog::accept);
    connect(tolCmd->actions().at(1), &QAction::triggered, this,
            [this] { RunCommand(this, [this] { Refresh(); }); });
    connect(tolCmd->actions().at(2), &QAction::triggered, this, &QDialog::reject);

    m_lstObject = new QListWidget(this);
    m_lstObject->setObjectName(QStringLiteral("lstObject"));
    m_lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_lstObject, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(m_lstObject, 1);

    setMinimumWidth(PickWindowMinimumWidth(*this, *tolCmd));
    resize(320, 400);
    TqzRegistry reg;
    if (reg.OpenKeyReadOnly(kImpdpListSizeKey)) {
        resize(reg.GetInteger(QStringLiteral("Width"), width()),
               reg.GetInteger(QStringLiteral("Height"), height()));
        reg.CloseKey();
    }
    const QPoint origin = owner.mapToGlobal(QPoint(0, 0));
    move(origin.x() + QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
    Fill();
}

void TfrmImpdpList::ShowWindow(TfrmImpdp& owner)
{
    const int mode = owner.rdoMode()->ItemIndex();
    if (mode != imUser && mode != imTable)
        return;
    TfrmImpdpList window(owner);
    if (RunModalDialog(window) == QDialog::Accepted)
        window.Apply();
}

void TfrmImpdpList::Fill()
{
    m_lstObject->clear();
    m_lstObject->addItems(m_owner.rdoMode()->ItemIndex() == imTable ? m_owner.DumpTables()
                                                                    : m_owner.DumpUsers());
}

void TfrmImpdpList::Refresh()
{
    if (ShowMessageBox(QStringLiteral("全DBを出力した場合など、Dumpファイルのサイズにより、\r\n"
                                      "一覧表示まで数分～数十分かかる場合があります。よろしいですか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (m_owner.ReadData())
        Fill();
}

void TfrmImpdpList::Apply()
{
    QStringList picked;
    for (int i = 0; i < m_lstObject->count(); ++i)
        if (m_lstObject->item(i)->isSelected())
            picked << m_lstObject->item(i)->text();
    QListWidget* users = m_owner.lstUser();
    users->clear();
    if (m_owner.rdoMode()->ItemIndex() != imTable) {
        for (const QString& user : picked)
            users->addItem(ImpUserEntry(user, user.trimmed()));
        return;
    }
    QListWidget* tables = m_owner.lstTable();
    tables->clear();
    QStringList owners;
    QStringList names;
    for (const QString& entry : picked) {
        const qsizetype dot = entry.indexOf(QLatin1Char('.'));
        const QString owner = dot < 0 ? QString() : entry.left(dot).trimmed();
        const QString table = (dot < 0 ? entry : entry.mid(dot + 1)).trimmed();
        if (!owner.isEmpty() && !owners.contains(owner, Qt::CaseInsensitive))
            owners << owner;
        if (!names.contains(table)) {
            names << table;
            tables->addItem(table);
        }
    }
    for (const QString& owner : owners)
        users->addItem(ImpUserEntry(owner, owner));
}

void TfrmImpdpList::done(int result)
{
    if (!isMaximized() && !isMinimized()) {
        TqzRegistry reg;
        if (reg.OpenKey(kImpdpListSizeKey, true)) {
            reg.WriteInteger(QStringLiteral("Width"), width());
            reg.WriteInteger(QStringLiteral("Height"), height());
            reg.CloseKey();
        }
    }
    QDialog::done(result);
}
