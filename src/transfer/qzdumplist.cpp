#include "transfer/qzdumplist.h"

#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/qzimages.h"
#include "transfer/qzimporttargets.h"
#include "transfer/qztransferform.h"
#include "transfer/toolparams.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TqzDumpList::TqzDumpList(QWidget& owner, const QString& name, const QString& sizeKey, int selectImage,
                         Source source)
    : QDialog(&owner)
    , m_sizeKey(sizeKey)
    , m_source(std::move(source))
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("インポート可能オブジェクト一覧"));
    setWindowIcon(owner.windowIcon());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const std::tuple<const char*, const char*, int> actions[] = {
        {"btnSelect", "選択(&S)", selectImage}, {"btnRefresh", "最新(&R)", 16}, {"btnExit", "終了(&X)", 42}};
    for (const auto& [actionName, caption, image] : actions) {
        QAction* action = tolCmd->addAction(TqzImageList::instance().Icon(image), QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(actionName));
        if (QWidget* button = tolCmd->widgetForAction(action)) {
            button->setObjectName(QString::fromLatin1(actionName));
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
    if (reg.OpenKeyReadOnly(m_sizeKey)) {
        resize(reg.GetInteger(QStringLiteral("Width"), width()),
               reg.GetInteger(QStringLiteral("Height"), height()));
        reg.CloseKey();
    }
    const QPoint origin = owner.mapToGlobal(QPoint(0, 0));
    move(origin.x() + QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
    Fill();
}

void TqzDumpList::Run()
{
    const int mode = m_source.Mode->ItemIndex();
    if (mode != imUser && mode != imTable)
        return;
    if (RunModalDialog(*this) == QDialog::Accepted)
        Apply();
}

void TqzDumpList::Fill()
{
    m_lstObject->clear();
    m_lstObject->addItems(m_source.Mode->ItemIndex() == imTable ? *m_source.Tables : *m_source.Users);
}

void TqzDumpList::Refresh()
{
    if (m_source.Reread())
        Fill();
}

void TqzDumpList::Apply()
{
    QStringList picked;
    for (int i = 0; i < m_lstObject->count(); ++i)
        if (m_lstObject->item(i)->isSelected())
            picked << m_lstObject->item(i)->text();
    QListWidget* users = m_source.Targets->lstUser();
    users->clear();
    if (m_source.Mode->ItemIndex() != imTable) {
        for (const QString& user : picked)
            users->addItem(ImpUserEntry(user, user.trimmed()));
        return;
    }
    QListWidget* tables = m_source.Targets->lstTable();
    tables->clear();
    QStringList owners;
    QStringList names;
    for (const QString& entry : picked) {
        const qsizetype dot = entry.indexOf(QLatin1Char('.'));
        const QString owner = dot < 0 ? QString() : entry.left(dot).trimmed();
        const QString table = (dot < 0 ? entry : entry.mid(dot + 1)).trimmed();
        if ((m_source.BlankOwnerUser || !owner.isEmpty()) && !owners.contains(owner, Qt::CaseInsensitive))
            owners << owner;
        if (!names.contains(table, m_source.TableNameCase)) {
            names << table;
            tables->addItem(table);
        }
    }
    for (const QString& owner : owners)
        users->addItem(ImpUserEntry(owner, owner));
}

void TqzDumpList::done(int result)
{
    if (!isMaximized() && !isMinimized()) {
        TqzRegistry reg;
        if (reg.OpenKey(m_sizeKey, true)) {
            reg.WriteInteger(QStringLiteral("Width"), width());
            reg.WriteInteger(QStringLiteral("Height"), height());
            reg.CloseKey();
        }
    }
    QDialog::done(result);
}
