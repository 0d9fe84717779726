#include "transfer/qzimportform.h"

#include "browser/fobject.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"
#include "transfer/qzimporttargets.h"
#include "transfer/toolparams.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TqzImportForm::TqzImportForm(const QString& title, IObjectWindow* owner, const QString& sizeKey)
    : TqzDumpToolForm(title, owner, sizeKey)
{
}

QListWidget* TqzImportForm::lstUser() const
{
    return m_targets->lstUser();
}

QListWidget* TqzImportForm::lstTable() const
{
    return m_targets->lstTable();
}

void TqzImportForm::Reload(QObject* /*sender*/)
{
    UpdateCaption();
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    QStringList users;
    owner->GetUser(users, true);
    m_targets->SetToUsers(users);
}

TqzRadioGroup* TqzImportForm::NewModeGroup(QWidget* page)
{
    m_rdoMode = new TqzRadioGroup(
        QStringLiteral(" インポート方法 "),
        {QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"), QStringLiteral("テーブル指定")},
        true, page);
    m_rdoMode->setObjectName(QStringLiteral("rdoMode"));
    connect(m_rdoMode, &TqzRadioGroup::Clicked, this, [this] { rdoModeClick(); });
    return m_rdoMode;
}

TqzStrEdit* TqzImportForm::NewDumpFileBox(QWidget* page, const char* name)
{
    auto* box = Named(new TqzStrEdit(page), name);
    connect(box, &QLineEdit::textChanged, this, [this] { m_targets->Clear(); });
    return box;
}

QPushButton* TqzImportForm::NewListButton(QWidget* page)
{
    m_btnList = Named(new QPushButton(QStringLiteral("一覧"), page), "btnList");
    connect(m_btnList, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnListClick(); }); });
    return m_btnList;
}

TqzImportTargets* TqzImportForm::NewTargets(QWidget* page)
{
    m_targets = new TqzImportTargets(*this, page);
    return m_targets;
}

void TqzImportForm::RefuseIncompleteSelection(QLineEdit* fileBox)
{
    const int mode = m_rdoMode->ItemIndex();
    if (mode < 0)
        Refuse(QStringLiteral("インポート方法を選択して下さい。"), m_tabSelect, m_rdoMode);
    if (fileBox->text().trimmed().isEmpty())
        Refuse(QStringLiteral("入力ファイル名を入力して下さい。"), m_tabSelect, fileBox);
    if ((mode == imUser || mode == imTable) && m_targets->lstUser()->count() == 0)
        Refuse(QStringLiteral("対象ユーザーを選択して下さい。"), m_tabSelect, m_targets->lstUser());
    if (mode == imTable && m_targets->lstTable()->count() == 0)
        Refuse(QStringLiteral("対象テーブルを選択して下さい。"), m_tabSelect, m_targets->lstTable());
}

void TqzImportForm::rdoModeClick()
{
    const int mode = m_rdoMode->ItemIndex();
    m_targets->SetMode(mode);
    m_btnList->setEnabled(mode == imUser || mode == imTable);
}
