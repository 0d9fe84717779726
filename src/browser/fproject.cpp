/*
 * Builds a modal dialog with one checkable row per user and keeps the checked names in the
 * registry under the database's name. ShowWindow drives it: the constructor fills the rows,
 * LoadSchemas ticks the stored ones, and SaveSchemas runs only after the dialog was accepted.
 * Loading has to follow filling, since it can only tick rows that exist. OK goes through only with
 * at least one row checked, so ShowWindow does not store an empty choice.
 */
#include "browser/fproject.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString SchemaKey(const QString& database)
{
    return kSettingsRootKey.toString() + QStringLiteral("\\OBJECTTREE\\") + database;
}

const QString kSchemaValue = QStringLiteral("Schema");

} // namespace

TfrmProject::TfrmProject(TfrmObject& owner)
    : QDialog(&owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProject"));
    setWindowTitle(QStringLiteral("表示ユーザー設定"));
    resize(352, 304);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("表示するユーザー"), this));
    m_chkUserList = new QListWidget(this);
    m_chkUserList->setObjectName(QStringLiteral("chkUserList"));
    layout->addWidget(m_chkUserList);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    // The handlers hang on the buttons' own clicked signals and the box's accepted signal stays
    // unconnected, so btnOkClick can refuse and leave the dialog open.
    connect(ok, &QPushButton::clicked, this, &TfrmProject::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmProject::btnCancelClick);

    QStringList users;
    owner.GetUser(users, true);
    for (const QString& user : users) {
        auto* item = new QListWidgetItem(user, m_chkUserList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once the item has a check state, so the flag alone would not
        // show one.
        item->setCheckState(Qt::Unchecked);
    }
}

bool TfrmProject::ShowWindow(TfrmObject& owner, const QString& /*projectName*/)
{
    TfrmProject dialog(owner);
    dialog.LoadSchemas(owner.DatabaseName());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.SaveSchemas(owner.DatabaseName());
    return true;
}

// Sets checks but does not clear any, so it expects freshly built rows. A missing key leaves all
// rows unchecked.
void TfrmProject::LoadSchemas(const QString& database)
{
    TqzRegistry reg;
    if (!reg.OpenKeyReadOnly(SchemaKey(database)))
        return;
    const QString stored = reg.GetString(kSchemaValue, QString());
    reg.CloseKey();
    // A stored "HR\r\nSCOTT\r\n" gives HR and SCOTT; SkipEmptyParts drops the empty piece after
    // the last line break.
    for (const QString& line : stored.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        for (int i = 0; i < m_chkUserList->count(); ++i) {
            if (m_chkUserList->item(i)->text().compare(line, Qt::CaseInsensitive) == 0) {
                m_chkUserList->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

// Writes the whole value anew from the rows, so a stored name that had no row is dropped by the
// next save.
void TfrmProject::SaveSchemas(const QString& database)
{
    QString value;
    for (int i = 0; i < m_chkUserList->count(); ++i)
        if (m_chkUserList->item(i)->checkState() == Qt::Checked)
            value += m_chkUserList->item(i)->text() + QStringLiteral("\r\n");
    TqzRegistry reg;
    if (!reg.OpenKey(SchemaKey(database), true))
        return;
    reg.WriteString(kSchemaValue, value);
    reg.CloseKey();
}

void TfrmProject::btnOkClick()
{
    for (int i = 0; i < m_chkUserList->count(); ++i) {
        if (m_chkUserList->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    }
    ShowMessageBox(QStringLiteral("所属するユーザーを最低一つは選択して下さい。"), MB_OK | MB_ICONWARNING);
    m_chkUserList->setFocus();
}

void TfrmProject::btnCancelClick()
{
    reject();
}
