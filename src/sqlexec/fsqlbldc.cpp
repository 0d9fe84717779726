/*
 * Builds and runs the modal dialog that edits one join of the query builder. ShowWindow creates
 * the dialog on the stack, lets ShowConnect copy the join into the widgets, and writes the widgets
 * back into the join once the dialog is accepted. Until then the join stays untouched, so
 * cancelling needs no undo. Deletion is the exception: it destroys the join at once and sets a
 * flag that ShowWindow must check before it uses its pointer again.
 */
#include "sqlexec/fsqlbldc.h"

#include "common/qzsubdialogs.h"
#include "shell/fmain.h"
#include "shell/qzhhelp.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldtable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 51100;

// The two pointers are references, so the caller's members receive the new widgets. The group
// stays untitled until ShowConnect knows the table's name.
QGroupBox* ColumnGroup(QComboBox*& columns, QCheckBox*& allRows, QWidget* parent)
{
    auto* group = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(group);
    columns = new QComboBox(group);
    columns->setMaxVisibleItems(20);
    columns->setMinimumWidth(180);
    allRows = new QCheckBox(QStringLiteral("全行表示"), group);
    layout->addWidget(columns);
    layout->addWidget(allRows);
    return group;
}

} // namespace

TfrmSQLBldConnect::TfrmSQLBldConnect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQLBldConnect"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("結合"));
    auto* layout = new QVBoxLayout(this);
    auto* tables = new QHBoxLayout;
    m_grpTable1 = ColumnGroup(m_cmbColumn1, m_chkLeftFull, this);
    m_grpTable2 = ColumnGroup(m_cmbColumn2, m_chkRightFull, this);
    tables->addWidget(m_grpTable1);
    tables->addWidget(m_grpTable2);
    layout->addLayout(tables);

    auto* types = new QGroupBox(QStringLiteral(" 結合条件 "), this);
    auto* typeLayout = new QHBoxLayout(types);
    m_rdoConnectType = new QButtonGroup(this);
    const QStringList captions = {QStringLiteral("＝"), QStringLiteral("＞"), QStringLiteral(">="),
                                  QStringLiteral("＜"), QStringLiteral("<="), QStringLiteral("!=")};
    // The loop index becomes the button's id, and that id is cast straight to and from the join's
    // comparison type. The captions must therefore keep the order of that enumeration: choosing
    // ">=" gives id 2, which is stored as the type with value 2.
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), types);
        m_rdoConnectType->addButton(button, i);
        typeLayout->addWidget(button);
    }
    layout->addWidget(types);

    auto* buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_btnDelete = new QPushButton(QStringLiteral("削除"), this);
    m_btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
    m_btnOk->setDefault(true);
    buttons->addStretch();
    for (QPushButton* button : {m_btnOk, m_btnCancel, m_btnDelete, m_btnHelp})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Only one side keeps all of its rows.
    connect(m_chkLeftFull, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking the other box fires its own handler with `on` false, which does nothing, so
        // the two handlers can't loop. Both boxes may be off, which means an inner join.
        if (on)
            m_chkRightFull->setChecked(false);
    });
    connect(m_chkRightFull, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_chkLeftFull->setChecked(false);
    });
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [] {
        if (frmMain) {
            bool callHelp = true;
            frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kHelpContext, callHelp);
        }
    });
}

int TfrmSQLBldConnect::ConnectTypeIndex() const
{
    // The result is -1 while no button is checked.
    return m_rdoConnectType->checkedId();
}

void TfrmSQLBldConnect::SetConnectTypeIndex(int index)
{
    // An index without a button leaves the current choice as it is.
    if (QAbstractButton* button = m_rdoConnectType->button(index))
        button->setChecked(true);
}

QRadioButton* TfrmSQLBldConnect::ConnectTypeButton(int index) const
{
    return qobject_cast<QRadioButton*>(m_rdoConnectType->button(index));
}

void TfrmSQLBldConnect::ShowConnect(TqzSQLBuildConnect* connect)
{
    FConnect = connect;
    const auto fill = [](QGroupBox* group, QComboBox* columns, const TqzSQLBuildTable* table,
                         const QString& column) {
        group->setTitle(QLatin1Char(' ') + table->TableName() + QStringLiteral(" の列選択 "));
        columns->addItems(table->ColumnNames());
        // Filling an empty box selects its first entry, so the join's own column has to be picked
        // afterwards. The match is exact and case-sensitive.
        columns->setCurrentIndex(columns->findText(column));
    };
    fill(m_grpTable1, m_cmbColumn1, connect->FromTable(), connect->FromColumn());
    fill(m_grpTable2, m_cmbColumn2, connect->ToTable(), connect->ToColumn());
    SetConnectTypeIndex(connect->ConnectType());
    m_chkLeftFull->setChecked(connect->JoinType() == jtLeftOuter);
    m_chkRightFull->setChecked(connect->JoinType() == jtRightOuter);
}

// Closes the dialog through accept(), just as OK does; only m_deleted tells the two apart.
void TfrmSQLBldConnect::btnDeleteClick()
{
    delete FConnect;
    FConnect = nullptr;
    m_deleted = true;
    accept();
}

bool TfrmSQLBldConnect::ShowWindow(TqzSQLBuildConnect* AConnect)
{
    if (!AConnect)
        return false;
    TfrmSQLBldConnect dialog(frmMain);
    dialog.ShowConnect(AConnect);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    // AConnect points to a destroyed object here, so this return must stay ahead of the setters
    // below.
    if (dialog.m_deleted)
        return true;
    AConnect->SetFromColumn(dialog.m_cmbColumn1->currentText());
    AConnect->SetToColumn(dialog.m_cmbColumn2->currentText());
    // With no button checked the id is -1, which max() turns into 0, the first comparison "＝".
    AConnect->SetConnectType(static_cast<TqzSQLBuildConnectType>(std::max(0, dialog.ConnectTypeIndex())));
    // The checkbox handlers keep both boxes from being on together, so the order of these tests
    // doesn't matter.
    AConnect->SetJoinType(dialog.m_chkLeftFull->isChecked()    ? jtLeftOuter
                          : dialog.m_chkRightFull->isChecked() ? jtRightOuter
                                                               : jtInner);
    return true;
}
