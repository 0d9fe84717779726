/*
 * Runs a modal picker over the tables, views and synonyms of one owner in an Oracle dictionary and
 * hands the chosen names back. ShowWindow is the way in: it restores the layout, reads the
 * version, role and owner list, fills the object list, runs the dialog and appends the result.
 * Those facts, the type buttons, the owner box and the search box together shape what FillList
 * shows. A new owner or type, Enter in the search box or a reload event runs FillList again from
 * an empty list.
 */
#include "sqlexec/ftablelist.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzoracle.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/cmdline.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzimages.h"
#include "shell/qzmessages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLayoutKey = QStringLiteral("TABLELIST");
constexpr int kTypeRole = Qt::UserRole;

// The database version as major × 10000 + minor × 100 + patch from a text such as
// "12.1.0.2.0"; 999999 for a text that does not read so.
int VersionOfText(const QString& text)
{
    // The first three dotted parts count, so "12.1.0.2.0" gives 12 × 10000 + 1 × 100 + 0 = 120100.
    // The 999999 for an unreadable text passes the version test in FillList, as 10.1.0 (100100)
    // does and 9.2.0 (90200) does not.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 3)
        return 999999;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return 999999;
    }
    return numbers[0] * 10000 + numbers[1] * 100 + numbers[2];
}

QToolButton* ToolButton(QToolBar* bar, const QString& caption, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setToolTip(hint.isEmpty() ? caption : hint);
    button->setIcon(icon);
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    return button;
}

} // namespace

// A null owner leaves the title and connection unset, but ReadFacts dereferences FOwner, so
// filling the dialog needs a real one. The query is a child of the dialog and is deleted with it.
TfrmTableList::TfrmTableList(TfrmObject* owner)
    : QDialog(owner ? owner->window() : nullptr)
    , FOwner(owner)
    , m_qryTable(new TqzQuery(this))
{
    setObjectName(QStringLiteral("frmTableList"));
    // Changing the flags of a visible window hides it, so this comes before the first show.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowContextHelpButtonHint);
    CreateControls();
    resize(320, 420);
    if (owner) {
        setWindowTitle(QStringLiteral("表の選択 - ") + owner->UserName() + QStringLiteral(" @ ") +
                       owner->DatabaseName());
        m_qryTable->setConnection(owner->dbsMain());
    }
    setWindowIcon(TqzImageList::instance().Icon(12));
}

TfrmTableList::~TfrmTableList() = default;

void TfrmTableList::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* header = new QHBoxLayout;
    m_pnlPersonalColor = NewPersonalColorPanel(this);
    m_pnlPersonalColor->setFixedWidth(12);
    header->addWidget(m_pnlPersonalColor);
    auto* tolCmd = new QToolBar(this);
    QToolButton* btnOk = ToolButton(tolCmd, QStringLiteral("選択(&O)"), QStringLiteral("選択"), QIcon());
    QToolButton* btnExit = ToolButton(tolCmd, QStringLiteral("終了(&X)"), QString(), QIcon());
    tolCmd->addSeparator();
    const TqzImageList& images = TqzImageList::instance();
    m_btnTable = ToolButton(tolCmd, QString(), QStringLiteral("テーブル表示"), images.Icon(45));
    m_btnView = ToolButton(tolCmd, QString(), QStringLiteral("ビュー表示"), images.Icon(47));
    m_btnSynonym = ToolButton(tolCmd, QString(), QStringLiteral("シノニム表示"), images.Icon(60));
    // All three types start switched on, and LoadLayout takes these states as its defaults. The
    // handlers hang on clicked, which setChecked does not emit, so restoring the layout runs no
    // query.
    for (QToolButton* button : {m_btnTable, m_btnView, m_btnSynonym}) {
        button->setCheckable(true);
        button->setChecked(true);
        connect(button, &QToolButton::clicked, this,
                [this, button] { RunCommand(this, [this, button] { TypeButtonClick(button); }); });
    }
    header->addWidget(tolCmd, 1);
    layout->addLayout(header);

    auto* pnlTop = new QHBoxLayout;
    pnlTop->setContentsMargins(4, 0, 4, 0);
    pnlTop->addWidget(new QLabel(QStringLiteral("所有者"), this));
    m_cmbOwner = new TqzComboBox(this);
    m_cmbOwner->setEditable(false);
    m_cmbOwner->setMaxVisibleItems(20);
    m_cmbOwner->SetCharCase(TEditCharCase::ecUpperCase);
    pnlTop->addWidget(m_cmbOwner, 1);
    pnlTop->addWidget(new QLabel(QStringLiteral("検　索"), this));
    m_txtFindTable = new TqzStrEdit(this);
    m_txtFindTable->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtFindTable->installEventFilter(this);
    pnlTop->addWidget(m_txtFindTable, 1);
    layout->addLayout(pnlTop);

    m_lstTable = new QListWidget(this);
    m_lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The query has no ORDER BY; the order of the list, and of the names in ChosenNames, comes
    // from here.
    m_lstTable->setSortingEnabled(true);
    m_lstTable->setUniformItemSizes(true);
    layout->addWidget(m_lstTable, 1);

    connect(btnOk, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_lstTable, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // activated reports a choice by the user, so filling and preselecting the box in ReadFacts
    // starts no query.
    connect(m_cmbOwner, &QComboBox::activated, this, [this] { RunCommand(this, [this] { FillList(); }); });
}

void TfrmTableList::TypeButtonClick(QToolButton* button)
{
    // The button has already toggled when clicked arrives. Switching off the last one is undone,
    // since FillList would otherwise build "IN ()", which Oracle rejects.
    if (!m_btnTable->isChecked() && !m_btnView->isChecked() && !m_btnSynonym->isChecked())
        button->setChecked(true);
    FillList();
}

// Must run before the first FillList, which relies on the version, role and owner set here. The
// two queries fall back to a default when they fail; an exception from GetUser is not caught here.
void TfrmTableList::ReadFacts()
{
    if (ForcedDBVersion > 0) {
        m_dbVer = ForcedDBVersion;
    } else {
        try {
            TqzQuery* query = FOwner->OpenSQL(QStringLiteral(
                "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
            m_dbVer = VersionOfText(query->eof() ? QString() : query->fields(0).asString());
            query->close();
        } catch (...) {
            // Zero keeps FillList from naming the recycle bin views.
            m_dbVer = 0;
        }
    }
    try {
        TqzQuery* query = FOwner->OpenSQL(
            QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
        // This compares text: "0" sorts below "1", while any larger count starts with a digit from
        // 1 to 9 and passes.
        m_dbaMode = !query->eof() && query->fields(0).asString() >= QLatin1String("1");
        query->close();
    } catch (...) {
        m_dbaMode = false;
    }
    QStringList users;
    FOwner->GetUser(users, true);
    m_cmbOwner->addItems(users);
    m_cmbOwner->model()->sort(0);
    // Looked up after the sort, which moves the rows. A user name that is not listed gives -1,
    // which leaves no owner selected.
    m_cmbOwner->setCurrentIndex(m_cmbOwner->findText(FOwner->UserName()));
}

void TfrmTableList::FillList()
{
    TqzSqlWaitCursor wait;
    m_lstTable->setUpdatesEnabled(false);
    // Switches repainting back on however the function is left, also by an exception from the
    // query; otherwise the list would stay frozen.
    struct TRestore
    {
        QListWidget* list;
        ~TRestore() { list->setUpdatesEnabled(true); }
    } restore{m_lstTable};
    m_lstTable->clear();

    QStringList types;
    if (m_btnTable->isChecked())
        types << QStringLiteral("'TABLE'");
    if (m_btnView->isChecked())
        types << QStringLiteral("'VIEW'");
    if (m_btnSynonym->isChecked())
        types << QStringLiteral("'SYNONYM'");
    QString sql = QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN (") +
                  types.join(QLatin1Char(',')) + QStringLiteral(") AND OWNER = :OWNER");
    // The recycle bin came with version 10, and its dropped objects are kept out of the list.
    // 99999 is the highest packed value below 10.0.0.
    if (m_dbVer > 99999)
        sql += m_dbaMode
                   ? QStringLiteral("\r\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                   : QStringLiteral("\r\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
    OpenDictionaryQuery(*m_qryTable, sql, {{"OWNER", m_cmbOwner->currentText()}});
    const QString find = m_txtFindTable->text();
    const bool filter = !find.trimmed().isEmpty();
    const TqzImageList& images = TqzImageList::instance();
    for (; !m_qryTable->eof(); m_qryTable->next()) {
        const QString name = m_qryTable->fields(0).asString();
        // The box turns input to upper case, which suits ordinary dictionary names: "EMP" finds
        // both EMPLOYEES and TEMP_A. The text is matched with its spaces, but blanks alone filter
        // nothing.
        if (filter && !name.contains(find, Qt::CaseSensitive))
            continue;
        const int type = GetObjectTypeCode(m_qryTable->fields(1).asString());
        auto* item = new QListWidgetItem(images.Icon(type), name);
        item->setData(kTypeRole, type);
        m_lstTable->addItem(item);
    }
    m_qryTable->close();
}

QStringList TfrmTableList::ChosenNames() const
{
    QStringList names;
    const QString owner = m_cmbOwner->currentText();
    // Goes row by row, so the names follow the list and not the order of the clicks. With HR as
    // owner, EMPLOYEES becomes HR.EMPLOYEES.
    for (int i = 0; i < m_lstTable->count(); ++i)
        if (m_lstTable->item(i)->isSelected())
            names << (owner.isEmpty() ? m_lstTable->item(i)->text()
                                      : owner + QLatin1Char('.') + m_lstTable->item(i)->text());
    return names;
}

bool TfrmTableList::event(QEvent* event)
{
    if (event->type() == WM_RELOAD) {
        RunCommand(this, [this] { FillList(); });
        return true;
    }
    return QDialog::event(event);
}

bool TfrmTableList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtFindTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the key from the edit box once the search has run.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { FillList(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmTableList::LoadLayout()
{
    // A minimised window comes back as a normal one.
    const int state = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WindowState"), 0);
    // 2 means maximised, as SaveLayout writes it. Size and type buttons then keep their values
    // from the constructor.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Opens near the pointer: with a title bar of 30 pixels and the pointer at (800, 400), the
    // corner goes to (770, 370).
    move(QCursor::pos() - QPoint(caption, caption));
    resize(GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Width"), width()),
           GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Height"), height()));
    m_btnTable->setChecked(
        GuiSettings::ReadBool(kLayoutKey, QStringLiteral("ShowTable"), m_btnTable->isChecked()));
    m_btnView->setChecked(
        GuiSettings::ReadBool(kLayoutKey, QStringLiteral("ShowView"), m_btnView->isChecked()));
    m_btnSynonym->setChecked(
        GuiSettings::ReadBool(kLayoutKey, QStringLiteral("ShowSynonym"), m_btnSynonym->isChecked()));
}

void TfrmTableList::SaveLayout()
{
    const bool maximized = isMaximized();
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WindowState"), maximized ? 2 : 0);
    // Leaves the stored size and type buttons of the last normal window as they were.
    if (maximized)
        return;
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Left"), x());
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Top"), y());
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Width"), width());
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Height"), height());
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("TableWidth"), m_lstTable->width());
    GuiSettings::WriteBool(kLayoutKey, QStringLiteral("ShowTable"), m_btnTable->isChecked());
    GuiSettings::WriteBool(kLayoutKey, QStringLiteral("ShowView"), m_btnView->isChecked());
    GuiSettings::WriteBool(kLayoutKey, QStringLiteral("ShowSynonym"), m_btnSynonym->isChecked());
}

void TfrmTableList::ShowWindow(TfrmObject* AOwner, QStringList& TableList)
{
    if (!AOwner)
        return;
    TfrmTableList dialog(AOwner);
    // The layout has to come before FillList because it sets the type buttons that decide what is
    // queried.
    dialog.LoadLayout();
    PaintPersonalColor(*dialog.m_pnlPersonalColor, *AOwner);
    dialog.ReadFacts();
    dialog.FillList();
    const int result = RunModalDialog(dialog);
    dialog.SaveLayout();
    // The names are read from the list widget, so this must happen while the dialog still exists.
    if (result == QDialog::Accepted)
        TableList << dialog.ChosenNames();
}
