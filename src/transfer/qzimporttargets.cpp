#include "transfer/qzimporttargets.h"

#include "shell/eabort.h"
#include "shell/qzstdctl.h"
#include "transfer/qztransferform.h"
#include "transfer/toolparams.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QListWidget* NewSortedList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// The lines of a saved list (each entry followed by CR LF).
QStringList SavedLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QString JoinedLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList Entries(const QListWidget& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.item(i)->text();
    return entries;
}

} // namespace

TqzImportTargets::TqzImportTargets(TqzTransferForm& form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
{
    m_grpUser = new QGroupBox(QStringLiteral(" 対象ユーザー指定 "), this);
    m_grpUser->setObjectName(QStringLiteral("grpUser"));
    m_txtFromUser = new TqzStrEdit(m_grpUser);
    m_txtFromUser->setObjectName(QStringLiteral("txtFromUser"));
    m_txtFromUser->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbToUser = new QComboBox(m_grpUser);
    m_cmbToUser->setObjectName(QStringLiteral("cmbToUser"));
    m_cmbToUser->setMaxVisibleItems(20);
    m_cmbToUser->setMinimumWidth(100);
    connect(m_cmbToUser, &QComboBox::activated, this, &TqzImportTargets::cmbToUserChange);
    QPushButton* btnAddUser = NewButton(m_grpUser, "btnAddUser", "追加");
    QPushButton* btnDelUser = NewButton(m_grpUser, "btnDelUser", "取消");
    connect(btnAddUser, &QPushButton::clicked, this,
            [this] { RunCommand(&m_form, [this] { btnAddUserClick(); }); });
    m_lstUser = NewSortedList(m_grpUser, "lstUser");
    // The entries line up by padding.
    m_lstUser->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(btnDelUser, &QPushButton::clicked, this, [this] { qDeleteAll(m_lstUser->selectedItems()); });
    connect(m_lstUser, &QListWidget::itemClicked, this, &TqzImportTargets::lstUserClick);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(m_txtFromUser, 1);
    userRow->addWidget(new QLabel(QStringLiteral("→"), m_grpUser));
    userRow->addWidget(m_cmbToUser, 1);
    auto* userButtons = new QHBoxLayout;
    userButtons->addStretch(1);
    userButtons->addWidget(btnAddUser);
    userButtons->addWidget(btnDelUser);
    auto* userLayout = new QVBoxLayout(m_grpUser);
    userLayout->addLayout(userRow);
    userLayout->addLayout(userButtons);
    userLayout->addWidget(m_lstUser, 1);

    m_grpTable = new QGroupBox(QStringLiteral(" 対象テーブル指定 "), this);
    m_grpTable->setObjectName(QStringLiteral("grpTable"));
    m_txtFromTable = new QPlainTextEdit(m_grpTable);
    m_txtFromTable->setObjectName(QStringLiteral("txtFromTable"));
    m_txtFromTable->setFixedHeight(m_txtFromUser->sizeHint().height() + 6);
    m_txtFromTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPushButton* btnAddTable = NewButton(m_grpTable, "btnAddTable", "追加");
    QPushButton* btnDelTable = NewButton(m_grpTable, "btnDelTable", "取消");
    connect(btnAddTable, &QPushButton::clicked, this,
            [this] { RunCommand(&m_form, [this] { btnAddTableClick(); }); });
    m_lstTable = NewSortedList(m_grpTable, "lstTable");
    connect(btnDelTable, &QPushButton::clicked, this, [this] { qDeleteAll(m_lstTable->selectedItems()); });
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addStretch(1);
    tableButtons->addWidget(btnAddTable);
    tableButtons->addWidget(btnDelTable);
    auto* tableLayout = new QVBoxLayout(m_grpTable);
    tableLayout->addWidget(m_txtFromTable);
    tableLayout->addLayout(tableButtons);
    tableLayout->addWidget(m_lstTable, 1);

    auto* groups = new QHBoxLayout(this);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(m_grpUser, 3);
    groups->addWidget(m_grpTable, 2);
}

void TqzImportTargets::SetMode(int mode)
{
    Clear();
    const bool users = mode == imUser || mode == imTable;
    m_grpUser->setVisible(users);
    m_grpTable->setVisible(mode == imTable);
    // With neither group the page's space goes where it went without them.
    setVisible(users);
}

void TqzImportTargets::Clear()
{
    m_lstUser->clear();
    m_lstTable->clear();
}

void TqzImportTargets::Load(const QString& users, const QString& tables)
{
    m_lstUser->addItems(SavedLines(users));
    m_lstTable->addItems(SavedLines(tables));
}

QString TqzImportTargets::SavedUsers() const
{
    return JoinedLines(Users());
}

QString TqzImportTargets::SavedTables() const
{
    return JoinedLines(Tables());
}

QStringList TqzImportTargets::Users() const
{
    return Entries(*m_lstUser);
}

QStringList TqzImportTargets::Tables() const
{
    return Entries(*m_lstTable);
}

void TqzImportTargets::SetToUsers(const QStringList& users)
{
    const QString current = m_cmbToUser->currentText();
    m_cmbToUser->clear();
    m_cmbToUser->addItems(users);
    m_cmbToUser->setCurrentIndex(m_cmbToUser->findText(current));
}

void TqzImportTargets::btnAddUserClick()
{
    const QString from = m_txtFromUser->text().trimmed();
    if (from.isEmpty())
        m_form.Refuse(QStringLiteral("ユーザー名を指定して下さい。"), nullptr, m_txtFromUser);
    const QString to = m_cmbToUser->currentText().trimmed();
    const QString entry = ImpUserEntry(m_txtFromUser->text(), to.isEmpty() ? from : to);
    for (int i = 0; i < m_lstUser->count(); ++i) {
        if (ImpFromUser(m_lstUser->item(i)->text()) == from) {
            delete m_lstUser->takeItem(i);
            break;
        }
    }
    m_lstUser->addItem(entry);
}

void TqzImportTargets::lstUserClick()
{
    QListWidgetItem* item = m_lstUser->currentItem();
    if (!item)
        return;
    m_txtFromUser->SetTextAsIs(ImpFromUser(item->text()));
    m_cmbToUser->setCurrentIndex(m_cmbToUser->findText(ImpToUser(item->text())));
}

void TqzImportTargets::cmbToUserChange()
{
    const QString from = m_txtFromUser->text().trimmed();
    const QString to = m_cmbToUser->currentText().trimmed();
    for (int i = 0; i < m_lstUser->count(); ++i) {
        if (ImpFromUser(m_lstUser->item(i)->text()) == from) {
            delete m_lstUser->takeItem(i);
            m_lstUser->addItem(ImpUserEntry(from, to.isEmpty() ? from : to));
            return;
        }
    }
}

void TqzImportTargets::btnAddTableClick()
{
    const QString text = m_txtFromTable->toPlainText();
    if (text.trimmed().isEmpty())
        m_form.Refuse(QStringLiteral("テーブル名を指定して下さい。"), nullptr, m_txtFromTable);
    for (const QString& entry : Tables())
        if (entry.trimmed() == text.trimmed())
            return;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            m_lstTable->addItem(line);
}
