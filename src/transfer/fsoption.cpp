#include "transfer/fsoption.h"

#include "browser/fobject.h"
#include "browser/sourcebackup.h"
#include "common/qzconst.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzhhelp.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "transfer/fnametbl.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kHelpContext = 20300;

// A radio group of items side by side in a frame; the item ids are their indexes.
QButtonGroup* RadioItems(QGroupBox* group, const QStringList& captions, bool vertical)
{
    auto* buttons = new QButtonGroup(group);
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(group))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(group));
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new TqzRadioButton(captions.at(i), group);
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    if (!vertical)
        layout->addStretch();
    return buttons;
}

void CheckItem(QButtonGroup* buttons, int index)
{
    if (QAbstractButton* button = buttons->button(index))
        button->setChecked(true);
}

// The checked item, or the value held before when none is (the field keeps what it had).
int CheckedItem(const QButtonGroup* buttons, int previous)
{
    const int id = buttons->checkedId();
    return id < 0 ? previous : id;
}

bool EndsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator());
}

} // namespace

void SetScriptNameTable(QStringList& nameTable, const QString& database, const QString& table)
{
    const QString entry = database + QLatin1Char('=') + table;
    for (qsizetype i = 0; i < nameTable.size(); ++i) {
        const qsizetype eq = nameTable.at(i).indexOf(QLatin1Char('='));
        if (eq > 0 && nameTable.at(i).left(eq).compare(database, Qt::CaseInsensitive) == 0) {
            if (table.isEmpty())
                nameTable.removeAt(i);
            else
                nameTable[i] = entry;
            return;
        }
    }
    if (!table.isEmpty())
        nameTable << entry;
}

QString ScriptOutputPath(const QString& text, bool oneScript)
{
    if (oneScript || EndsWithSeparator(text))
        return text;
    return text.trimmed() + QLatin1Char('/');
}

TfrmScriptOption::TfrmScriptOption(TfrmObject* owner, QWidget* parent)
    : QDialog(parent)
    , FOwner(owner)
{
    setObjectName(QStringLiteral("frmScriptOption"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("helpContext", kHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Where the scripts go.
    auto* output = new QGroupBox(QStringLiteral(" 出力先 "), this);
    auto* outputLayout = new QVBoxLayout(output);
    auto* dirRow = new QHBoxLayout;
    m_txtDir = new TqzStrEdit(output);
    m_txtDir->setMinimumWidth(380);
    auto* btnDialog = new QPushButton(QStringLiteral("..."), output);
    btnDialog->setObjectName(QStringLiteral("btnDialog"));
    btnDialog->setFixedWidth(32);
    dirRow->addWidget(new QLabel(QStringLiteral("出力先"), output));
    dirRow->addWidget(m_txtDir, 1);
    dirRow->addWidget(btnDialog);
    outputLayout->addLayout(dirRow);
    m_chkOneScript = new TqzCheckBox(QStringLiteral("同時に出力するスクリプトを一つにまとめる"), output);
    m_chkDir = new TqzCheckBox(QStringLiteral("タイプに応じたサブフォルダを作成する"), output);
    m_chkSameName = new TqzCheckBox(QStringLiteral("すでに同じファイルが存在する場合は上書きする"), output);
    for (QWidget* check : {m_chkOneScript, m_chkDir, m_chkSameName})
        outputLayout->addWidget(check);
    auto* tableRow = new QHBoxLayout;
    m_lblNameTable = new QLabel(QStringLiteral("名前TBL"), output);
    auto* nameTable = new TqzDropDownComboBox(output);
    nameTable->SetEditable(true);
    nameTable->OnDropDown = [this] { cmbNameTableDropDown(); };
    m_cmbNameTable = nameTable;
    m_lblNameTable->setBuddy(m_cmbNameTable);
    tableRow->addWidget(m_lblNameTable);
    tableRow->addWidget(m_cmbNameTable, 1);
    m_btnNameTable = new QPushButton(QStringLiteral("設定"), output);
    m_btnNameTable->setObjectName(QStringLiteral("btnNameTable"));
    tableRow->addWidget(m_btnNameTable);
    outputLayout->addLayout(tableRow);
    layout->addWidget(output);

    // What a table's script carries.
    const QStringList destinations = {QStringLiteral("自身のスクリプトに追加"),
                                      QStringLiteral("別フォルダに出力"), QStringLiteral("別ファイルに出力")};
    m_chkIndex = new TqzCheckBox(QStringLiteral("テーブルスクリプトに従属インデックスも追加する"), this);
    m_chkInsert = new TqzCheckBox(QStringLiteral("テーブルスクリプト出力時、データも出力(INSERT文)"), this);
    m_grpInsert = new QGroupBox(this);
    m_grpInsert->setObjectName(QStringLiteral("rdoInsert"));
    m_rdoInsert = RadioItems(m_grpInsert, destinations, false);
    layout->addWidget(m_chkIndex);
    layout->addWidget(m_chkInsert);
    layout->addWidget(m_grpInsert);

    auto* grpList = new QGroupBox(QStringLiteral(" エクステント情報の出力 "), this);
    auto* listLayout = new QHBoxLayout(grpList);
    m_chkListPct = new TqzCheckBox(QStringLiteral("PCTFREE/USED"), grpList);
    m_chkListTrn = new TqzCheckBox(QStringLiteral("INI/MAXTRANS"), grpList);
    m_chkListTBS = new TqzCheckBox(QStringLiteral("TABLESPACE"), grpList);
    m_chkListStorage = new TqzCheckBox(QStringLiteral("STORAGE"), grpList);
    m_chkListCacheLog = new TqzCheckBox(QStringLiteral("CACHE/LOG"), grpList);
    for (QWidget* check : {m_chkListPct, m_chkListTrn, m_chkListTBS, m_chkListStorage, m_chkListCacheLog})
        listLayout->addWidget(check);
    listLayout->addStretch();
    layout->addWidget(grpList);

    m_chkListViewCol = new TqzCheckBox(QStringLiteral("ビューのスクリプト出力時、項目名を出力する"), this);
    m_chkListViewForce =
        new TqzCheckBox(QStringLiteral("ビューのスクリプト出力時、FORCE オプションを付加する"), this);
    m_chkGrant = new TqzCheckBox(QStringLiteral("オブジェクト権限を出力する"), this);
    m_grpGrant = new QGroupBox(this);
    m_grpGrant->setObjectName(QStringLiteral("rdoGrant"));
    m_rdoGrant = RadioItems(m_grpGrant, destinations, false);
    for (QWidget* item : {static_cast<QWidget*>(m_chkListViewCol), static_cast<QWidget*>(m_chkListViewForce),
                          static_cast<QWidget*>(m_chkGrant), static_cast<QWidget*>(m_grpGrant)})
        layout->addWidget(item);

    auto* grpOwner = new QGroupBox(QStringLiteral(" スキーマ名の出力 "), this);
    grpOwner->setObjectName(QStringLiteral("rdoOwner"));
    m_rdoOwner = RadioItems(
        grpOwner,
        {QStringLiteral("常に出力する"), QStringLiteral("ログインユーザーと違うスキーマの場合に出力する"),
         QStringLiteral("オブジェクト所有者と違うスキーマの場合に出力する"), QStringLiteral("出力しない")},
        true);
    layout->addWidget(grpOwner);
    m_chkNullLine = new TqzCheckBox(QStringLiteral("空白行を出力しない"), this);
    layout->addWidget(m_chkNullLine);

    auto* buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
    m_btnOk->setDefault(true);
    buttons->addStretch();
    for (QPushButton* button : {m_btnOk, m_btnCancel, m_btnHelp})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Both radio groups start disabled: their check boxes start unchecked.
    m_grpInsert->setEnabled(false);
    m_grpGrant->setEnabled(false);

    connect(m_chkOneScript, &QCheckBox::toggled, this, [this] { chkOneScriptClick(); });
    connect(m_chkInsert, &QCheckBox::toggled, this, [this] { chkInsertClick(); });
    connect(m_chkGrant, &QCheckBox::toggled, this, [this] { chkGrantClick(); });
    connect(btnDialog, &QPushButton::clicked, this, [this] { btnDialogClick(); });
    connect(m_btnNameTable, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnNameTableClick(); }); });
    connect(m_cmbNameTable, &QComboBox::editTextChanged, this, [this] { cmbNameTableChange(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

TfrmObject* TfrmScriptOption::OwnerForm() const
{
    return FOwner;
}

QAbstractButton* TfrmScriptOption::OwnerItem(int index) const
{
    return m_rdoOwner->button(index);
}

QAbstractButton* TfrmScriptOption::InsertItem(int index) const
{
    return m_rdoInsert->button(index);
}

QAbstractButton* TfrmScriptOption::GrantItem(int index) const
{
    return m_rdoGrant->button(index);
}

void TfrmScriptOption::OptionsToControls()
{
    const TScriptOption& o = ScriptOption;
    m_chkOneScript->setChecked(o.OneScript);
    m_chkDir->setChecked(o.Dir);
    m_chkSameName->setChecked(o.SameName);
    m_txtDir->setText(o.Path);
    if (HasOwner())
        m_cmbNameTable->setEditText(ScriptNameTable(o.NameTable, FOwner->DatabaseName()));
    CheckItem(m_rdoOwner, o.Owner);
    m_chkIndex->setChecked(o.Index);
    m_chkInsert->setChecked(o.Insert);
    CheckItem(m_rdoInsert, o.InsertMode);
    m_chkListPct->setChecked(o.Pct);
    m_chkListTrn->setChecked(o.Trn);
    m_chkListTBS->setChecked(o.TBS);
    m_chkListStorage->setChecked(o.Storage);
    m_chkListCacheLog->setChecked(o.CacheLog);
    m_chkListViewCol->setChecked(o.ViewCol);
    m_chkListViewForce->setChecked(o.ViewForce);
    m_chkGrant->setChecked(o.Grant);
    CheckItem(m_rdoGrant, o.GrantMode);
    m_chkNullLine->setChecked(o.NullLine);
    // The toggles above ran the rules only for boxes that changed.
    chkOneScriptClick();
    chkInsertClick();
    chkGrantClick();
}

void TfrmScriptOption::ControlsToOptions()
{
    m_txtDir->setText(ScriptOutputPath(m_txtDir->text(), m_chkOneScript->isChecked()));
    TScriptOption& o = ScriptOption;
    o.OneScript = m_chkOneScript->isChecked();
    o.Dir = m_chkDir->isChecked();
    o.SameName = m_chkSameName->isChecked();
    o.Path = m_txtDir->text();
    o.Owner = CheckedItem(m_rdoOwner, o.Owner);
    o.Index = m_chkIndex->isChecked();
    o.Insert = m_chkInsert->isChecked();
    o.InsertMode = CheckedItem(m_rdoInsert, o.InsertMode);
    o.Pct = m_chkListPct->isChecked();
    o.Trn = m_chkListTrn->isChecked();
    o.TBS = m_chkListTBS->isChecked();
    o.Storage = m_chkListStorage->isChecked();
    o.CacheLog = m_chkListCacheLog->isChecked();
    o.ViewCol = m_chkListViewCol->isChecked();
    o.ViewForce = m_chkListViewForce->isChecked();
    o.Grant = m_chkGrant->isChecked();
    o.GrantMode = CheckedItem(m_rdoGrant, o.GrantMode);
    o.NullLine = m_chkNullLine->isChecked();
    if (HasOwner())
        SetScriptNameTable(o.NameTable, FOwner->DatabaseName(), m_cmbNameTable->currentText());
}

void TfrmScriptOption::chkOneScriptClick()
{
    const bool one = m_chkOneScript->isChecked();
    if (one)
        m_chkDir->setChecked(false);
    m_chkDir->setEnabled(!one);
    m_cmbNameTable->setEnabled(!one && HasOwner());
    cmbNameTableChange();
}

void TfrmScriptOption::cmbNameTableChange()
{
    m_btnNameTable->setEnabled(!m_cmbNameTable->IsNull() && HasOwner());
}

void TfrmScriptOption::btnNameTableClick()
{
    if (!HasOwner())
        return;
    const QString database = FOwner->DatabaseName();
    SetScriptNameTable(ScriptOption.NameTable, database, m_cmbNameTable->currentText());
    TfrmNameTable::ShowWindow(*FOwner);
    m_cmbNameTable->setEditText(ScriptNameTable(ScriptOption.NameTable, database));
}

void TfrmScriptOption::chkInsertClick()
{
    m_grpInsert->setEnabled(m_chkInsert->isChecked());
}

void TfrmScriptOption::chkGrantClick()
{
    m_grpGrant->setEnabled(m_chkGrant->isChecked());
}

void TfrmScriptOption::btnHelpClick()
{
    if (!frmMain)
        return;
    bool callHelp = true;
    frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kHelpContext, callHelp);
}

void TfrmScriptOption::btnDialogClick()
{
    if (m_chkOneScript->isChecked()) {
        QString path = m_txtDir->text();
        if (EndsWithSeparator(path))
            path.chop(1);
        const QFileInfo current(path);
        const QString chosen =
            AskSaveFileName(this, {.Filter = SFilterSQLFiles + QLatin1Char('|') + SFilterAllFiles,
                                   .Folder = current.path(),
                                   .FileName = current.fileName(),
                                   .Extensions = {QStringLiteral(".sql")},
                                   .Title = QStringLiteral("出力先の設定")});
        if (chosen.isEmpty())
            return;
        m_txtDir->setText(chosen);
    } else {
        QFileDialog folder(this, QStringLiteral("出力先を選択して下さい。"));
        PrepareFileDialog(folder);
        folder.setOption(QFileDialog::ShowDirsOnly);
        folder.setFileMode(QFileDialog::Directory);
        folder.setDirectory(m_txtDir->text());
        if (RunModalDialog(folder) != QDialog::Accepted || folder.selectedFiles().isEmpty())
            return;
        m_txtDir->setText(folder.selectedFiles().first());
    }
}

void TfrmScriptOption::cmbNameTableDropDown()
{
    if (!HasOwner())
        return;
    const QString text = m_cmbNameTable->currentText();
    QStringList tables;
    {
        const TqzSqlWaitCursor wait;
        FOwner->GetObject(tables, FOwner->UserName(), QStringLiteral("TABLE"));
    }
    m_cmbNameTable->clear();
    m_cmbNameTable->addItems(tables);
    m_cmbNameTable->setEditText(text);
}

bool TfrmScriptOption::NameTableWorks()
{
    const QString table = m_cmbNameTable->currentText();
    QString error;
    // Only a [schema.]name goes into the statement; anything else would change what it does.
    if (!IsTableNameText(table)) {
        error = QStringLiteral("テーブル名は [スキーマ.]テーブル の形で指定して下さい。");
    } else {
        try {
            const TqzSqlWaitCursor wait;
            FOwner
                ->OpenSQL(QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ") + table)
                ->close();
            return true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    ShowMessageBox(QStringLiteral("名前TBL名が無効です。\n") + error, MB_OK | MB_ICONWARNING);
    m_cmbNameTable->setFocus();
    return false;
}

void TfrmScriptOption::btnOkClick()
{
    if (m_cmbNameTable->isEnabled() && !m_cmbNameTable->IsNull() && HasOwner() && !NameTableWorks())
        return;
    accept();
}

namespace {

// Centred on the screen rather than over the caller.
void CentreOnScreen(QDialog& dialog)
{
    dialog.adjustSize();
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

} // namespace

bool TfrmScriptOption::ShowWindow(TfrmObject& AOwner, QString& ScriptPath, QString& NameTable)
{
    TfrmScriptOption dialog(&AOwner, &AOwner);
    dialog.setWindowTitle(QStringLiteral("スクリプト出力"));
    dialog.m_btnOk->setText(QStringLiteral("開始"));
    dialog.OptionsToControls();
    CentreOnScreen(dialog);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.ControlsToOptions();
    ScriptPath = dialog.m_txtDir->text();
    NameTable = dialog.m_cmbNameTable->currentText();
    return true;
}

bool TfrmScriptOption::ShowWindowAsOptions()
{
    TfrmScriptOption dialog(nullptr, frmMain);
    dialog.setWindowTitle(QStringLiteral("スクリプト出力オプション"));
    dialog.OptionsToControls();
    dialog.m_lblNameTable->setEnabled(false);
    dialog.m_cmbNameTable->setEnabled(false);
    dialog.m_btnNameTable->setEnabled(false);
    CentreOnScreen(dialog);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.ControlsToOptions();
    return true;
}

void RegisterScriptOptionDialog()
{
    TfrmObject::ShowScriptOptionDialog = [](TfrmObject& owner, QString& path, QString& table) {
        return TfrmScriptOption::ShowWindow(owner, path, table);
    };
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmScriptOption"), [](IObjectWindow*) { TfrmScriptOption::ShowWindowAsOptions(); });
}
