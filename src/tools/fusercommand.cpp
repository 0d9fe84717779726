#include "tools/fusercommand.h"

#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzdocfile.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzusermenu.h"
#include "shell/qzwinreg.h"
#include "shell/usercommandfile.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/shortcuttree.h"
#include "tools/hotkeyedit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCommandButtonWidth = 78;
constexpr int kUserCommandHelpContext = 50400;

// The panel of substitution variables: heading, one row per variable, and the note.
QWidget* NewVariablesPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("pnlVariables"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(1);
    const auto text = [panel](const QString& caption) {
        auto* label = new QLabel(caption, panel);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    grid->addWidget(text(QStringLiteral("【 利用可能な置換変数 】")), 0, 0, 1, 2);
    const std::pair<const char*, const char*> rows[] = {{"&0 または &NAME", "オブジェクト名"},
                                                        {"&1 または &OWNER", "スキーマ名"},
                                                        {"&2 または &TYPE", "オブジェクトタイプ"},
                                                        {"&3 以降", "その他の詳細情報"}};
    int row = 1;
    for (const auto& [variable, meaning] : rows) {
        grid->addWidget(text(QStringLiteral("　") + QString::fromUtf8(variable)), row, 0);
        grid->addWidget(text(QStringLiteral("…　") + QString::fromUtf8(meaning)), row, 1);
        ++row;
    }
    grid->addWidget(text(QStringLiteral("※数値はオブジェクトリスト中の詳細情報の連番です。")), row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return panel;
}

// The name a command is listed under once saved: its file's name without the extension.
QString ListedName(const QString& typedName)
{
    return QFileInfo(UserCommandPath(typedName)).completeBaseName();
}

int FindEntry(const QList<TqzUserCommandEntry>& entries, const QString& name)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

TfrmUserCommand::TfrmUserCommand(QWidget* parent)
    : QDialog(parent)
    , m_lstCommand(new QListWidget(this))
    , m_txtName(new TqzStrEdit(this))
    , m_txtSeq(new TqzNumEdit(this))
    , m_hkShortCut(new TqzHotKeyEdit(this))
    , m_chkDialog(new TqzCheckBox(QStringLiteral("実行時に確認画面を表示する"), this))
    , m_chkError(new TqzCheckBox(QStringLiteral("エラーを無視する"), this))
    , m_chkSQLWindow(new TqzCheckBox(QStringLiteral("SQL実行画面を使用する"), this))
    , m_txtSQL(new TqzMemo(this))
{
    setObjectName(QStringLiteral("frmUserCommand"));
    setProperty("helpContext", kUserCommandHelpContext);
    setWindowTitle(QStringLiteral("ユーザー定義コマンド"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    CreateControls();
    resize(680, 600);
}

TfrmUserCommand::~TfrmUserCommand()
{
    // The controls go after this part of the dialog: what they signal then reaches nothing.
    m_filling = true;
    for (QObject* control :
         std::initializer_list<QObject*>{m_lstCommand, m_txtName, m_txtSeq, m_hkShortCut, m_chkDialog,
                                         m_chkError, m_chkSQLWindow, m_txtSQL})
        control->disconnect(this);
}

void TfrmUserCommand::CreateControls()
{
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    const auto button = [&](QToolButton*& target, const char* name, const char* caption, const char* hint) {
        target = new QToolButton(tolCmd);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(QString::fromUtf8(caption));
        target->setToolTip(QString::fromUtf8(hint));
        target->setStatusTip(QString::fromUtf8(hint));
        target->setToolButtonStyle(Qt::ToolButtonTextOnly);
        target->setFixedWidth(kCommandButtonWidth);
        tolCmd->addWidget(target);
    };
    button(m_btnSave, "btnSave", "保存(&S)", "現在の設定内容を選択中のコマンドに上書きします。");
    button(m_btnAdd, "btnAdd", "追加(&A)", "現在の設定内容を新たに追加します。");
    button(m_btnDelete, "btnDelete", "削除(&D)", "選択中のコマンドを削除します。");
    button(m_btnUndo, "btnUndo", "戻す(&R)", "表示中の情報を変更前の状態に戻します。");
    tolCmd->addSeparator();
    button(m_btnExit, "btnExit", "終了(&X)", "画面を閉じます。");

    m_lstCommand->setObjectName(QStringLiteral("lstCommand"));
    m_lstCommand->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstCommand->setMinimumWidth(120);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtName->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtSeq->setObjectName(QStringLiteral("txtSeq"));
    m_txtSeq->SetNumbersOnly(true);
    m_txtSeq->SetAllowMinus(true);
    m_txtSeq->setMaxLength(9);
    m_txtSeq->setMaximumWidth(80);
    m_hkShortCut->setObjectName(QStringLiteral("hkShortCut"));
    m_hkShortCut->setMaximumWidth(160);
    m_chkDialog->setObjectName(QStringLiteral("chkDialog"));
    m_chkError->setObjectName(QStringLiteral("chkError"));
    m_chkSQLWindow->setObjectName(QStringLiteral("chkSQLWindow"));
    m_txtSQL->setObjectName(QStringLiteral("txtSQL"));

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* pnlInput = new QWidget(pnlTop);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    auto* input = new QGridLayout(pnlInput);
    input->setContentsMargins(6, 2, 2, 2);
    const auto label = [&](const char* text, QWidget* buddy, int row) {
        auto* l = new QLabel(QString::fromUtf8(text), pnlInput);
        l->setBuddy(buddy);
        input->addWidget(l, row, 0);
        input->addWidget(buddy, row, 1, Qt::AlignLeft);
    };
    label("名　前", m_txtName, 0);
    m_txtName->setMinimumWidth(220);
    label("コマンド番号", m_txtSeq, 1);
    label("ショートカット", m_hkShortCut, 2);
    input->addWidget(m_chkDialog, 3, 0, 1, 2);
    input->addWidget(m_chkError, 4, 0, 1, 2);
    input->addWidget(m_chkSQLWindow, 5, 0, 1, 2);
    input->addWidget(NewVariablesPanel(pnlInput), 6, 0, 1, 2);
    input->setRowStretch(7, 1);
    input->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(m_lstCommand, 2);
    top->addWidget(pnlInput, 5);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splTop"));
    splitter->addWidget(pnlTop);
    splitter->addWidget(m_txtSQL);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({pnlTop->sizeHint().height(), 220});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(splitter, 1);

    connect(m_btnSave, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { SaveCommand(); }); });
    connect(m_btnAdd, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnAddClick(); }); });
    connect(m_btnDelete, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnDeleteClick(); }); });
    connect(m_btnUndo, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnUndoClick(); }); });
    connect(m_btnExit, &QToolButton::clicked, this, [this] { reject(); });
    connect(m_lstCommand, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            RunCommand(this, [this] { lstCommandClick(); });
    });
    connect(m_txtName, &QLineEdit::textChanged, this, &TfrmUserCommand::OnChange);
    connect(m_txtSeq, &QLineEdit::textChanged, this, &TfrmUserCommand::OnChange);
    connect(m_hkShortCut, &TqzHotKeyEdit::HotKeyChanged, this, &TfrmUserCommand::OnChange);
    for (TqzCheckBox* check : {m_chkDialog, m_chkError, m_chkSQLWindow})
        connect(check, &QCheckBox::toggled, this, &TfrmUserCommand::OnChange);
    connect(m_txtSQL, &TqzMemo::TextChanged, this, &TfrmUserCommand::OnChange);
    UpdateButtons();
}

void TfrmUserCommand::ShowWindow()
{
    const auto rebuildMenus = qScopeGuard([] {
        if (frmMain)
            frmMain->SetCommandList();
    });
    TfrmUserCommand dialog(frmMain);
    dialog.LoadCommandList();
    ApplyDisplayOptions(dialog.m_txtSQL);
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.m_lstCommand->setFocus();
    RunModalDialog(dialog);
}

void TfrmUserCommand::OnChange()
{
    if (m_filling)
        return;
    FModified = true;
    UpdateButtons();
}

void TfrmUserCommand::UpdateButtons()
{
    const bool selected = m_lstCommand->currentRow() >= 0;
    m_btnSave->setEnabled(selected && FModified && !m_txtName->IsChanged());
    m_btnAdd->setEnabled(FModified);
    m_btnDelete->setEnabled(selected);
    m_btnUndo->setEnabled(FModified);
}

void TfrmUserCommand::FillList(int selectRow)
{
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    m_lstCommand->clear();
    for (const TqzUserCommandEntry& entry : m_entries)
        m_lstCommand->addItem(entry.Name);
    m_lstCommand->setCurrentRow(selectRow);
}

void TfrmUserCommand::SelectRow(int row)
{
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    m_lstCommand->setCurrentRow(row);
}

void TfrmUserCommand::LoadCommandList()
{
    m_entries = ReadUserCommandEntries(UserCommandFolder(), true);
    FillList(m_entries.isEmpty() ? -1 : 0);
    ShowCommand();
}

void TfrmUserCommand::ShowCommand()
{
    FBIndex = m_lstCommand->currentRow();
    m_filling = true;
    const auto done = qScopeGuard([this] {
        // The name shown is what "保存" compares with; nothing typed yet.
        m_txtName->Save();
        FModified = false;
        m_filling = false;
        UpdateButtons();
    });
    m_txtName->clear();
    m_txtSeq->clear();
    m_hkShortCut->SetHotKey(0);
    for (TqzCheckBox* check : {m_chkDialog, m_chkError, m_chkSQLWindow})
        check->setChecked(false);
    m_txtSQL->Lines()->SetText(QString());
    m_txtSQL->EmptyUndoBuffer();
    if (FBIndex < 0 || FBIndex >= m_entries.size())
        return;
    const QString name = m_entries.at(FBIndex).Name;
    const QString path = UserCommandPath(name);
    const TqzUserCommandRead read = ReadUserCommandFile(path);
    if (!read.Accepted())
        throw QzDocError(QzDocRefusalText(read.DocStatus), path);
    m_txtName->SetTextAsIs(name);
    m_txtSeq->SetValueInt(read.Command.Seq);
    m_hkShortCut->SetHotKey(read.Command.ShortCut);
    m_chkDialog->setChecked(read.Command.Dialog);
    m_chkSQLWindow->setChecked(read.Command.SQLWindow);
    m_chkError->setChecked(read.Command.Error);
    m_txtSQL->Lines()->SetText(read.Command.SQL);
    m_txtSQL->EmptyUndoBuffer();
    m_txtSQL->SetRowCol(0, 0);
}

void TfrmUserCommand::SaveCommand()
{
    if (m_txtName->IsNull()) {
        ShowMessageBox(QStringLiteral("名前を入力して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtName->setFocus();
        Abort();
    }
    const QString sql = m_txtSQL->Lines()->Text();
    if (sql.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("ＳＱＬ文を入力して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtSQL->setFocus();
        Abort();
    }
    // A key another command holds would leave both dead: refused, naming the holder.
    const QString listed = ListedName(m_txtName->text());
    const QKeySequence key = StoredShortCutToKeySequence(m_hkShortCut->HotKey());
    if (!key.isEmpty()) {
        QString holder;
        for (const QString& name : ShortCutCommandNames()) {
            const QAction* action = frmMain ? frmMain->Action(name) : nullptr;
            if (action && action->shortcut() == key)
                holder = action->text();
        }
        for (const TqzUserCommandEntry& entry : m_entries)
            if (entry.ShortCut == key && entry.Name.compare(listed, Qt::CaseInsensitive) != 0)
                holder = entry.Name;
        if (!holder.isEmpty()) {
            ShowMessageBox(ShortCutTakenText(holder), MB_OK | MB_ICONWARNING);
            m_hkShortCut->setFocus();
            Abort();
        }
    }
    TqzUserCommandData command;
    command.Seq = m_txtSeq->ValueInt();
    command.Name = m_txtName->text();
    command.ShortCut = m_hkShortCut->HotKey();
    command.Dialog = m_chkDialog->isChecked();
    command.SQLWindow = m_chkSQLWindow->isChecked();
    command.Error = m_chkError->isChecked();
    command.SQL = sql;
    const QString path = UserCommandPath(command.Name);
    WriteUserCommandFile(path, command);

    const QString name = QFileInfo(path).completeBaseName();
    const int existing = FindEntry(m_entries, name);
    if (existing < 0) {
        m_entries.append({name, command.Seq, key});
    } else {
        m_entries[existing].Seq = command.Seq;
        m_entries[existing].ShortCut = key;
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    SortUserCommandEntries(m_entries);
    FillList(FindEntry(m_entries, name));
    FBIndex = m_lstCommand->currentRow();
    // The dialog now shows the command as it is listed.
    m_filling = true;
    m_txtName->SetTextAsIs(name);
    m_txtName->Save();
    m_filling = false;
    FModified = false;
    UpdateButtons();
}

void TfrmUserCommand::btnAddClick()
{
    const QString name = ListedName(m_txtName->text());
    const int same = FindEntry(m_entries, name);
    if (!m_txtName->IsNull() && same >= 0 && same != m_lstCommand->currentRow()) {
        ShowMessageBox(QStringLiteral("同名のコマンドが既に存在しています。"), MB_OK | MB_ICONWARNING);
        m_txtName->setFocus();
        Abort();
    }
    SaveCommand();
}

void TfrmUserCommand::btnDeleteClick()
{
    const int row = m_lstCommand->currentRow();
    if (row < 0 || row >= m_entries.size())
        return;
    if (ShowMessageBox(QStringLiteral("選択中のコマンドを削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString path = UserCommandPath(m_entries.at(row).Name);
    QFile file(path);
    if (!file.remove())
        ShowMessageBox(QStringLiteral("ファイル %1 を削除できません: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()),
                       MB_OK | MB_ICONERROR);
    LoadCommandList();
}

void TfrmUserCommand::btnUndoClick()
{
    if (ShowMessageBox(QStringLiteral("全ての変更を取り消しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ShowCommand();
}

void TfrmUserCommand::lstCommandClick()
{
    const int clicked = m_lstCommand->currentRow();
    if (FModified && clicked != FBIndex) {
        const int answer = ShowMessageBox(QStringLiteral("情報が変更されています。登録しますか？"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            SelectRow(FBIndex);
            return;
        }
        if (answer == IDYES) {
            // The list is ordered again by the save: the clicked command is found by name.
            const QString clickedName = clicked >= 0 ? m_entries.at(clicked).Name : QString();
            SelectRow(FBIndex);
            SaveCommand();
            SelectRow(FindEntry(m_entries, clickedName));
        }
    }
    ShowCommand();
}

bool TfrmUserCommand::FormCloseQuery()
{
    if (!FModified)
        return true;
    const int answer = ShowMessageBox(QStringLiteral("情報が変更されています。登録しますか？"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return RunCommand(this, [this] { SaveCommand(); });
    return true;
}

void TfrmUserCommand::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void RegisterUserCommandDialog()
{
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmUserCommand"),
                                                  [](IObjectWindow*) { TfrmUserCommand::ShowWindow(); });
}

void UnregisterUserCommandDialog()
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmUserCommand"));
}
