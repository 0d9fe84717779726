#include "tools/foption.h"

#include "browser/fobject.h"
#include "common/qzfiledialog.h"
#include "common/qzoptiontable.h"
#include "common/qzoracle.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzhhelp.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/shortcuttree.h"
#include "sqlexec/sqlplushandover.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

const int kHelpContext = 50100;
const QString kOutputPrompt = QStringLiteral("出力先を選択して下さい。");

// The 22 object types of the list, in the order of their buttons.
const struct
{
    const char* Name;
    const char* Hint;
    bool TqzOption::*Field;
} kObjectTypes[] = {
    {"btnTable", "テーブル", &TqzOption::ShowTable},
    {"btnIndex", "インデックス", &TqzOption::ShowIndex},
    {"btnView", "ビュー", &TqzOption::ShowView},
    {"btnJavaS", "JAVAソース", &TqzOption::ShowJavaS},
    {"btnJavaC", "JAVAクラス", &TqzOption::ShowJavaC},
    {"btnJavaR", "JAVAリソース", &TqzOption::ShowJavaR},
    {"btnProc", "プロシージャ", &TqzOption::ShowProc},
    {"btnFunc", "ファンクション", &TqzOption::ShowFunc},
    {"btnPack", "パッケージ", &TqzOption::ShowPack},
    {"btnPackB", "パッケージボディ", &TqzOption::ShowPackB},
    {"btnType", "タイプ", &TqzOption::ShowType},
    {"btnTypeB", "タイプボディ", &TqzOption::ShowTypeB},
    {"btnTrigger", "トリガー", &TqzOption::ShowTrigger},
    {"btnSeq", "シーケンス", &TqzOption::ShowSeq},
    {"btnCluster", "クラスタ", &TqzOption::ShowCluster},
    {"btnSynonym", "シノニム", &TqzOption::ShowSynonym},
    {"btnMView", "マテリアライズドビュー", &TqzOption::ShowMView},
    {"btnMViewlog", "マテリアライズドビューログ", &TqzOption::ShowMViewlog},
    {"btnRefresh", "リフレッシュグループ", &TqzOption::ShowRefresh},
    {"btnDBLink", "データベースリンク", &TqzOption::ShowDBLink},
    {"btnLibrary", "ライブラリ", &TqzOption::ShowLibrary},
    {"btnConst", "制約", &TqzOption::ShowConst},
};
const int kFirstObjectTypeIcon = 45;

QCheckBox* NewCheck(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A titled group of radio buttons in `columns` columns; each button's id is its position.
QButtonGroup* NewRadioGroup(QWidget* owner, const char* name, const QString& title, const QStringList& items,
                            int columns, QGroupBox** frame = nullptr)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    auto* group = new QButtonGroup(owner);
    group->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        group->addButton(button, i);
        grid->addWidget(button, i / columns, i % columns);
    }
    if (frame)
        *frame = box;
    return group;
}

TqzNumEdit* NewNumber(const char* name, int digits)
{
    auto* box = new TqzNumEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->SetNumbersOnly(true);
    box->setMaxLength(digits);
    box->setMaximumWidth(16 + 9 * std::max(digits, 4));
    return box;
}

TqzStrEdit* NewText(const char* name)
{
    auto* box = new TqzStrEdit;
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QComboBox* NewList(const char* name, const QStringList& items, bool editable = false)
{
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(editable);
    list->addItems(items);
    return list;
}

QLabel* NewLabel(const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    if (stretch)
        row->addStretch();
    return row;
}

QGroupBox* NewGroup(const char* name, const QString& title, QLayout* layout)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(name));
    box->setLayout(layout);
    return box;
}

QVBoxLayout* Column(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    return layout;
}

// The 256 columns of a worksheet: "A" to "Z", "AA" to "AZ", ... "IV".
QStringList ColumnNames()
{
    QStringList names;
    for (int i = 0; i < 256; ++i)
        names << TfrmOption::ColumnName(i);
    return names;
}

QList<TfrmObject*> ObjectWindowsLastFirst()
{
    QList<TfrmObject*> windows;
    if (!frmMain)
        return windows;
    const QList<QMdiSubWindow*> subs = frmMain->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto* w = qobject_cast<TfrmObject*>((*it)->widget()))
            windows << w;
    return windows;
}

// The loader's default of a folder option.
QString DefaultFolder(QString TqzOption::*field)
{
    const void* target = &(AppOption.*field);
    const std::vector<TqzOptionGroup> groups = OptionGroups();
    for (const TqzOptionItem& item : groups.front().items)
        if (item.target == target)
            return item.stringDefault;
    return {};
}

QAction* MainAction(const QString& name)
{
    return frmMain ? frmMain->Action(name) : nullptr;
}

} // namespace

TfrmOption::TfrmOption(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション"));
    // A title without the window menu and its close box: the buttons below close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_pagOption = new QTabWidget;
    m_pagOption->setObjectName(QStringLiteral("pagOption"));
    m_lstShortCut = new TqzShortCutTree;
    const std::pair<QWidget*, const char*> pages[] = {
        {BuildObjectListPage(), "オブジェクトリスト"},
        {BuildDefinePage(), "定義情報"},
        {BuildSQLPage(), "SQL実行"},
        {BuildQueryPage(), "データ"},
        {NewShortCutPage(m_lstShortCut), "キー操作"},
        {BuildOutputPage(), "外部出力"},
        {BuildOutput2Page(), "外部出力2"},
        {BuildOtherPage(), "詳細設定"},
        {BuildOther2Page(), "詳細設定2"},
    };
    // The formatting page is edited in the editor options; its tab is never shown here.
    const char* const tabNames[] = {"tabObjectList", "tabDefine",  "tabSQL",   "tabQuery", "tabKey",
                                    "tabOutput",     "tabOutput2", "tabOther", "tabOther2"};
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        pages[i].first->setObjectName(QString::fromLatin1(tabNames[i]));
        m_pagOption->addTab(pages[i].first, QString::fromUtf8(pages[i].second));
    }

    m_btnOk = new QPushButton(QStringLiteral("OK"));
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* btnHelp = new QPushButton(QStringLiteral("ヘルプ"));
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmOption::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmOption::btnHelpClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(btnHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pagOption);
    layout->addLayout(buttons);

    // The SQL builder's fonts only matter where the builder is offered.
    m_grpSqlBuilder->setVisible(AppOption.ShowSqlBuilder);
    m_pagOption->setCurrentIndex(0);
    m_btnOk->setFocus();
}

TfrmOption::~TfrmOption() = default;

QString TfrmOption::ColumnName(int index)
{
    QString name;
    if (index >= 26)
        name += QChar(u'A' + index / 26 - 1);
    name += QChar(u'A' + index % 26);
    return name;
}

QString TfrmOption::FolderValue(const QString& text)
{
    const QString folder = text.trimmed();
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// ---------------------------------------------------------------------------------------
// The binding table

void TfrmOption::Bind(QAbstractButton* box, bool TqzOption::*field)
{
    m_bindings.push_back({[box, field] { box->setChecked(AppOption.*field); },
                          [box, field] { AppOption.*field = box->isChecked(); }});
}

void TfrmOption::BindText(QLineEdit* box, QString TqzOption::*field)
{
    // A stored text is shown as it is, whatever case the box forces on typing.
    m_bindings.push_back({[box, field] {
                              if (auto* edit = qobject_cast<TqzStrEdit*>(box))
                                  edit->SetTextAsIs(AppOption.*field);
                              else
                                  box->setText(AppOption.*field);
                          },
                          [box, field] { AppOption.*field = box->text(); }});
}

void TfrmOption::BindFolder(QLineEdit* box, QString TqzOption::*field)
{
    m_bindings.push_back({[box, field] { box->setText(AppOption.*field); },
                          [box, field] {
                              box->setText(FolderValue(box->text()));
                              // An emptied box means the default folder, which the loader would
                              // also give an empty stored value; files must not land in the
                              // current folder meanwhile.
                              AppOption.*field = box->text().isEmpty() ? DefaultFolder(field) : box->text();
                          }});
}

void TfrmOption::BindNumber(TqzNumEdit* box, int TqzOption::*field, int shown)
{
    m_bindings.push_back({[box, field, shown] { box->setText(QString::number(AppOption.*field + shown)); },
                          [box, field, shown] { AppOption.*field = box->ValueInt() - shown; }});
}

template <typename T> void TfrmOption::BindIndex(QButtonGroup* group, T TqzOption::*field)
{
    m_bindings.push_back({[group, field] {
                              if (QAbstractButton* button = group->button(static_cast<int>(AppOption.*field)))
                                  button->setChecked(true);
                          },
                          [group, field] {
                              if (group->checkedId() >= 0)
                                  AppOption.*field = static_cast<T>(group->checkedId());
                          }});
}

template <typename T> void TfrmOption::BindIndex(QComboBox* list, T TqzOption::*field)
{
    m_bindings.push_back({[list, field] { list->setCurrentIndex(static_cast<int>(AppOption.*field)); },
                          [list, field] {
                              if (list->currentIndex() >= 0)
                                  AppOption.*field = static_cast<T>(list->currentIndex());
                          }});
}

void TfrmOption::BindFont(const FontSelector& font, QString TqzOption::*nameField, int TqzOption::*sizeField)
{
    m_bindings.push_back({[font, nameField, sizeField] {
                              const QList<QListWidgetItem*> found =
                                  font.list->findItems(AppOption.*nameField, Qt::MatchExactly);
                              font.list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
                              if (found.isEmpty())
                                  font.list->clearSelection();
                              font.size->setText(QString::number(AppOption.*sizeField));
                              QFont sample(AppOption.*nameField);
                              sample.setPointSize(std::max(1, AppOption.*sizeField));
                              sample.setFixedPitch(true);
                              font.sample->setFont(sample);
                          },
                          [font, nameField, sizeField] {
                              AppOption.*sizeField = font.size->ValueInt();
                              // A font not installed leaves no entry selected: the stored name stays.
                              if (QListWidgetItem* item = font.list->currentItem();
                                  item && item->isSelected())
                                  AppOption.*nameField = item->text();
                          }});
}

// ---------------------------------------------------------------------------------------
// The pages

QWidget* TfrmOption::BuildObjectListPage()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    auto* chkData = NewCheck("chkData", QStringLiteral("オブジェクト固有の詳細情報を表示する"));
    auto* chkRowSelect = NewCheck("chkRowSelect", QStringLiteral("オブジェクト選択時、行全体を反転する"));
    auto* chkDelErr = NewCheck("chkDelErr", QStringLiteral("オブジェクト一括削除時のエラーを無視する"));
    auto* chkFind = NewCheck("chkFind", QStringLiteral("絞り込み検索機能を表示する"));
    auto* chkFindAuto = NewCheck("chkFindAuto", QStringLiteral("総称検索を行う ( LIKE '%検索値%' )"));
    for (QWidget* w : {chkData, chkRowSelect, chkDelErr, chkFind})
        layout->addWidget(w);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(chkFindAuto);
    layout->addLayout(indented);
    connect(chkFind, &QCheckBox::toggled, chkFindAuto, &QWidget::setEnabled);
    Bind(chkData, &TqzOption::TreeData);
    Bind(chkRowSelect, &TqzOption::RowSelect);
    Bind(chkDelErr, &TqzOption::DelErr);
    Bind(chkFind, &TqzOption::Find);
    Bind(chkFindAuto, &TqzOption::FindAuto);

    auto* types = new QGridLayout;
    types->setSpacing(1);
    for (std::size_t i = 0; i < std::size(kObjectTypes); ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(kObjectTypes[i].Name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(24, 24);
        button->setIcon(TqzImageList::instance().Icon(kFirstObjectTypeIcon + static_cast<int>(i)));
        button->setToolTip(QString::fromUtf8(kObjectTypes[i].Hint));
        types->addWidget(button, static_cast<int>(i) / 11, static_cast<int>(i) % 11);
        Bind(button, kObjectTypes[i].Field);
    }
    types->setColumnStretch(11, 1);
    layout->addWidget(NewGroup("grpObjType", QStringLiteral("表示するオブジェクトタイプ"), types));

    auto* chkProgress = NewCheck("chkProgress", QStringLiteral("一覧表示中の途中経過を表示する"));
    auto* chkUserFirst = NewCheck("chkUserFirst", QStringLiteral("接続ユーザーを一番最初に表示する"));
    layout->addWidget(chkProgress);
    layout->addWidget(chkUserFirst);
    QGroupBox* sortBox = nullptr;
    QButtonGroup* rdoSort = NewRadioGroup(this, "rdoSort", QStringLiteral("ツリー順序"),
                                          {QStringLiteral("ユーザー → オブジェクトタイプ 順"),
                                           QStringLiteral("オブジェクトタイプ → ユーザー 順")},
                                          2, &sortBox);
    layout->addWidget(sortBox);
    auto* chkShowFragment =
        NewCheck("chkShowFragment", QStringLiteral("断片化の割合を初期表示 (インデックス一覧)"));
    layout->addWidget(chkShowFragment);
    layout->addStretch();
    Bind(chkProgress, &TqzOption::Progress);
    Bind(chkUserFirst, &TqzOption::UserFirst);
    BindIndex(rdoSort, &TqzOption::TreeSort);
    Bind(chkShowFragment, &TqzOption::ShowFragment);
    return page;
}

QLineEdit* TfrmOption::NewFolderRow(QWidget* /*page*/, const char* boxName, const char* buttonName,
                                    const QString& prompt)
{
    QLineEdit* box = NewText(boxName);
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, [this, box, prompt] { BrowseFolder(box, prompt); });
    box->setProperty("qsFolderButton", QVariant::fromValue(static_cast<QObject*>(button)));
    return box;
}

QWidget* TfrmOption::BuildDefinePage()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    layout->addWidget(new QLabel(QStringLiteral("各種オブジェクト定義画面の、共通設定を入力します。")));
    QComboBox* cmbOpenMode = NewList(
        "cmbOpenMode", {QStringLiteral("定義情報"), QStringLiteral("ソース情報"), QStringLiteral("データ")});
    layout->addLayout(Row({NewLabel(QStringLiteral("初期表示タブ"), cmbOpenMode), cmbOpenMode}));
    BindIndex(cmbOpenMode, &TqzOption::OpenMode);
    const std::pair<const char*, const char*> checks[] = {
        {"chkShowDDL", "定義変更時に実行される DDL 文を表示する"},
        {"chkShowStorageSource", "SQL文に領域情報を含める"},
        {"chkShowColumnSource", "SQL文に項目名を含める(VIEW)"},
        {"chkCloseDDL", "定義変更時にエラーが発生しなかった場合、自動で DDL 実行画面を閉じる"},
    };
    bool TqzOption::*const checkFields[] = {&TqzOption::ShowDDL, &TqzOption::ShowStorageSource,
                                            &TqzOption::ShowColumnSource, &TqzOption::CloseDDL};
    for (std::size_t i = 0; i < std::size(checks); ++i) {
        QCheckBox* box = NewCheck(checks[i].first, QString::fromUtf8(checks[i].second));
        layout->addWidget(box);
        Bind(box, checkFields[i]);
    }

    // The two source backups: a check box governing a group of folder and three options.
    struct Backup
    {
        const char* Check;
        const char* Caption;
        const char* Group;
        const char* Box;
        const char* Button;
        const char* Dialog;
        const char* Renum;
        const char* Head;
        bool TqzOption::*On;
        QString TqzOption::*Dir;
        bool TqzOption::*DialogField;
        bool TqzOption::*RenumField;
        bool TqzOption::*HeadField;
    };
    const Backup backups[] = {
        {"chkBeforeSource", "変更前のソースを保存する", "grpBeforeSource", "txtBeforeSource",
         "btnBeforeSource", "chkBeforeSrcDialog", "chkBeforeSrcRenum", "chkBeforeSrcHead",
         &TqzOption::SaveBeforeSrc, &TqzOption::SaveBeforeSrcDir, &TqzOption::SaveBeforeSrcDialog,
         &TqzOption::SaveBeforeSrcRenum, &TqzOption::SaveBeforeSrcHead},
        {"chkAfterSource", "変更後のソースを保存する", "grpAfterSource", "txtAfterSource", "btnAfterSource",
         "chkAfterSrcDialog", "chkAfterSrcRenum", "chkAfterSrcHead", &TqzOption::SaveAfterSrc,
         &TqzOption::SaveAfterSrcDir, &TqzOption::SaveAfterSrcDialog, &TqzOption::SaveAfterSrcRenum,
         &TqzOption::SaveAfterSrcHead},
    };
    for (const Backup& b : backups) {
        QCheckBox* on = NewCheck(b.Check, QString::fromUtf8(b.Caption));
        layout->addWidget(on);
        QLineEdit* box = NewFolderRow(page, b.Box, b.Button, kOutputPrompt);
        auto* button = qobject_cast<QToolButton*>(box->property("qsFolderButton").value<QObject*>());
        QCheckBox* dialog = NewCheck(b.Dialog, QStringLiteral("ダイアログ表示"));
        QCheckBox* renum = NewCheck(b.Renum, QStringLiteral("自動採番"));
        QCheckBox* head = NewCheck(b.Head, QStringLiteral("修正履歴"));
        auto* grid = new QGridLayout;
        grid->setContentsMargins(20, 0, 0, 0);
        grid->setVerticalSpacing(2);
        auto* folderRow = new QHBoxLayout;
        folderRow->addWidget(NewLabel(QStringLiteral("出力先"), box));
        folderRow->addWidget(box, 1);
        folderRow->addWidget(button);
        grid->addLayout(folderRow, 0, 0);
        grid->addLayout(Row({dialog, renum, head}), 1, 0);
        auto* group = new QWidget;
        group->setObjectName(QString::fromLatin1(b.Group));
        group->setLayout(grid);
        layout->addWidget(group);
        connect(on, &QCheckBox::toggled, group, &QWidget::setEnabled);
        Bind(on, b.On);
        BindFolder(box, b.Dir);
        Bind(dialog, b.DialogField);
        Bind(renum, b.RenumField);
        Bind(head, b.HeadField);
    }

    const std::pair<const char*, const char*> tail[] = {
        {"chkBackupData", "テーブル再作成時に、データ退避テーブルを作成する"},
        {"chkDefaultAutoQuote",
         "省略時値に文字列を指定した際、シングルクォーテーションを自動付加する(TABLE)"},
        {"chkPurgeTable", "テーブル再作成時の DROP TABLE 文に PURGE オプションを付加する"},
    };
    bool TqzOption::*const tailFields[] = {&TqzOption::BackupData, &TqzOption::DefaultAutoQuote,
                                           &TqzOption::PurgeTable};
    for (std::size_t i = 0; i < std::size(tail); ++i) {
        QCheckBox* box = NewCheck(tail[i].first, QString::fromUtf8(tail[i].second));
        layout->addWidget(box);
        Bind(box, tailFields[i]);
    }
    layout->addStretch();
    return page;
}

TfrmOption::FontSelector TfrmOption::NewFontSelector(const QString& title, const char* prefix, QWidget*& box)
{
    FontSelector font;
    const QString name = QString::fromLatin1(prefix);
    font.list = new QListWidget;
    font.list->setObjectName(QStringLiteral("lst%1FontName").arg(name));
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    font.list->addItems(families);
    font.list->setMinimumHeight(60);
    font.size = NewNumber(qPrintable(QStringLiteral("txt%1FontSize").arg(name)), 3);
    font.sample = new QLabel(QStringLiteral("ABCxzy\nあいう亜井宇"));
    font.sample->setObjectName(QStringLiteral("txt%1FontSample").arg(name));
    font.sample->setFrameShape(QFrame::StyledPanel);
    font.sample->setAlignment(Qt::AlignCenter);
    font.sample->setMinimumHeight(44);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    grid->addWidget(font.list, 0, 0, 3, 1);
    grid->addLayout(Row({NewLabel(QStringLiteral("サイズ(pt)"), font.size), font.size}), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("サンプル")), 1, 1);
    grid->addWidget(font.sample, 2, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto* group = new QGroupBox(title);
    group->setLayout(grid);
    box = group;
    const FontSelector f = font;
    connect(font.list, &QListWidget::currentItemChanged, this, [f](QListWidgetItem* item) {
        if (!item)
            return;
        QFont sample = f.sample->font();
        sample.setFamily(item->text());
        f.sample->setFont(sample);
    });
    connect(font.size, &QLineEdit::editingFinished, this, [f] {
        QFont sample = f.sample->font();
        const QString text = f.size->text().trimmed();
        if (text.isEmpty()) {
            f.size->setText(QString::number(sample.pointSize()));
            return;
        }
        bool ok = false;
        const int size = text.toInt(&ok);
        sample.setPointSize(ok && size > 0 ? size : 10);
        f.sample->setFont(sample);
    });
    return font;
}

QWidget* TfrmOption::BuildSQLPage()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    QWidget* diagram = nullptr;
    QWidget* grid = nullptr;
    m_diagramFont = NewFontSelector(QStringLiteral(" ダイアグラム部 "), "Diagram", diagram);
    m_gridFont = NewFontSelector(QStringLiteral(" グリッド部 "), "Grid", grid);
    auto* builder = new QHBoxLayout;
    builder->addWidget(diagram);
    builder->addWidget(grid);
    m_grpSqlBuilder = NewGroup("grpSqlBuilder", QStringLiteral("SQLビルダ"), builder);
    m_grpSqlBuilder->setFixedHeight(200);
    layout->addWidget(m_grpSqlBuilder);
    BindFont(m_diagramFont, &TqzOption::DiagramFontName, &TqzOption::DiagramFontSize);
    BindFont(m_gridFont, &TqzOption::GridFontName, &TqzOption::GridFontSize);

    TqzNumEdit* txtSQLBuf = NewNumber("txtSQLBuf", 3);
    QCheckBox* chkUsePartial =
        NewCheck("chkUsePartial", QStringLiteral("文字選択された範囲のSQLのみを実行する"));
    auto* exec = new QVBoxLayout;
    exec->addLayout(Row({NewLabel(QStringLiteral("SQL履歴数"), txtSQLBuf), txtSQLBuf}));
    exec->addWidget(chkUsePartial);
    layout->addWidget(NewGroup("grpSQL", QStringLiteral("SQL実行"), exec));
    BindNumber(txtSQLBuf, &TqzOption::SQLBuf);
    Bind(chkUsePartial, &TqzOption::UsePartial);

    auto* memo = new TqzMemo;
    memo->setObjectName(QStringLiteral("txtSQLPlusOP"));
    ApplyDisplayOptions(memo);
    auto* plus = new QVBoxLayout;
    plus->addWidget(memo);
    layout->addWidget(NewGroup("grpSQLPlus", QStringLiteral("SQL*Plusコマンド"), plus), 1);
    m_bindings.push_back({[memo] { memo->SetText(AppOption.SQLPlusOP); },
                          [memo] {
                              QString text = memo->Text();
                              text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                              text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                              AppOption.SQLPlusOP = text;
                          }});
    return page;
}

QWidget* TfrmOption::BuildQueryPage()
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(4);
    right->setSpacing(4);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    QWidget* fontBox = nullptr;
    m_dataFont = NewFontSelector(QStringLiteral(" 結果表示 "), "Data", fontBox);
    left->addWidget(fontBox);
    BindFont(m_dataFont, &TqzOption::DataFontName, &TqzOption::DataFontSize);
    QGroupBox* showBox = nullptr;
    QButtonGroup* rdoDataShowMode = NewRadioGroup(
        this, "rdoDataShowMode", QStringLiteral("横方向出力時の表示方法"),
        {QStringLiteral("標準"), QStringLiteral("左寄せ"), QStringLiteral("右寄せ")}, 3, &showBox);
    left->addWidget(showBox);
    BindIndex(rdoDataShowMode, &TqzOption::DataShowMode);
    TqzNumEdit* widthH = NewNumber("txtDataColWidthH", 3);
    TqzNumEdit* widthV = NewNumber("txtDataColWidthV", 3);
    auto* widths = new QGridLayout;
    widths->addWidget(NewLabel(QStringLiteral("横方向出力時の列幅(字数)"), widthH), 0, 0);
    widths->addWidget(widthH, 0, 1);
    widths->addWidget(NewLabel(QStringLiteral("縦方向出力時の最大列幅(字数)"), widthV), 1, 0);
    widths->addWidget(widthV, 1, 1);
    widths->setColumnStretch(2, 1);
    left->addLayout(widths);
    BindNumber(widthH, &TqzOption::DataColWidthH);
    BindNumber(widthV, &TqzOption::DataColWidthV);
    QCheckBox* draw = NewCheck("chkDraw100ColOver", QStringLiteral("100列以上表示する際に列幅調整を行う"));
    left->addWidget(draw);
    Bind(draw, &TqzOption::Draw100ColOver);
    QCheckBox* where =
        NewCheck("chkShowWhereGrid", QStringLiteral("抽出条件・ソート順設定画面を予め開いておく"));
    QCheckBox* quote =
        NewCheck("chkWhereAutoQuote",
                 QStringLiteral("抽出条件に文字列を指定した際、\nシングルクォーテーションを自動付加する"));
    auto* table = new QVBoxLayout;
    table->addWidget(where);
    table->addWidget(quote);
    left->addWidget(NewGroup("grpTableData",
                             QStringLiteral(" テーブル・ビュー・マテリアライズドビューデータ表示 "), table));
    left->addStretch();
    Bind(where, &TqzOption::ShowWhereGrid);
    Bind(quote, &TqzOption::WhereAutoQuote);

    const std::pair<const char*, const char*> checks[] = {
        {"chkUpdateToCommit", "データ編集時に自動的に COMMIT する"},
        {"chkUpdateMode", "初期状態をデータ編集可能にする"},
        {"chkShowNull", "NULL値を表示する"},
    };
    bool TqzOption::*const fields[] = {&TqzOption::UpdateToCommit, &TqzOption::UpdateMode,
                                       &TqzOption::ShowNull};
    for (std::size_t i = 0; i < std::size(checks); ++i) {
        QCheckBox* box = NewCheck(checks[i].first, QString::fromUtf8(checks[i].second));
        right->addWidget(box);
        Bind(box, fields[i]);
    }
    QComboBox* dateFormat =
        NewList("cmbDateFormat",
                {QStringLiteral("yy/MM/dd"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("MM/dd/yy"),
                 QStringLiteral("MM/dd/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("dd/MM/yyyy")},
                true);
    QComboBox* timeFormat = NewList("cmbTimeFormat", {QStringLiteral("HH:mm:ss")}, true);
    QComboBox* nls =
        NewList("cmbNLSDateFormat",
                {QStringLiteral("設定しない"), QStringLiteral("前項で指定した日付と時刻両方の書式をセット"),
                 QStringLiteral("前項で指定した日付書式のみをセット")});
    auto* formats = new QGridLayout;
    formats->addWidget(NewLabel(QStringLiteral("日付"), dateFormat), 0, 0);
    formats->addWidget(dateFormat, 0, 1);
    formats->addWidget(NewLabel(QStringLiteral("時刻"), timeFormat), 1, 0);
    formats->addWidget(timeFormat, 1, 1);
    formats->addWidget(NewLabel(QStringLiteral("NLS_DATE_FORMAT 設定"), nls), 2, 0, 1, 2);
    formats->addWidget(nls, 3, 0, 1, 2);
    right->addWidget(NewGroup("grpDateFormat", QStringLiteral("日付型の表示書式"), formats));
    for (QComboBox* box : {dateFormat, timeFormat}) {
        QString TqzOption::*field = box == dateFormat ? &TqzOption::DateFormat : &TqzOption::TimeFormat;
        m_bindings.push_back({[box, field] { box->setCurrentText(AppOption.*field); },
                              [box, field] { AppOption.*field = box->currentText(); }});
    }
    BindIndex(nls, &TqzOption::NLSDateFormat);
    TqzNumEdit* top = NewNumber("txtDefTopRecord", 9);
    right->addWidget(NewLabel(QStringLiteral("件数を指定して開く場合の既定レコード件数"), top));
    right->addLayout(Row({top}));
    BindNumber(top, &TqzOption::DefTopRecord);
    QCheckBox* stripe = NewCheck("chkAddStripe", QStringLiteral("グリッドを一行ごとに色分けする"));
    right->addWidget(stripe);
    right->addStretch();
    Bind(stripe, &TqzOption::AddStripe);
    return page;
}

QWidget* TfrmOption::BuildOutputPage()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    const QStringList titleItems{QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"),
                                 QStringLiteral("出力しない")};

    // Excel output.
    auto* excel = new QGridLayout;
    excel->setVerticalSpacing(2);
    QLineEdit* excelDir = NewFolderRow(page, "txtExcelDir", "btnExcelDir", kOutputPrompt);
    auto* excelDirRow = new QHBoxLayout;
    excelDirRow->addWidget(NewLabel(QStringLiteral("デフォルトの出力先"), excelDir));
    excelDirRow->addWidget(excelDir, 1);
    excelDirRow->addWidget(qobject_cast<QWidget*>(excelDir->property("qsFolderButton").value<QObject*>()));
    excel->addLayout(excelDirRow, 0, 0, 1, 2);
    QGroupBox* modeBox = nullptr;
    QButtonGroup* rdoExcel = NewRadioGroup(this, "rdoExcel", QStringLiteral(" 出力方向 "),
                                           {QStringLiteral("縦方向"), QStringLiteral("横方向")}, 2, &modeBox);
    excel->addWidget(modeBox, 1, 0);
    QCheckBox* dialog = NewCheck("chkExcelDialog", QStringLiteral("標準ダイアログを使用する"));
    QCheckBox* refresh = NewCheck("chkExcelRefresh", QStringLiteral("最新のデータを読み直してから出力する"));
    auto* checks = new QVBoxLayout;
    checks->addWidget(dialog);
    checks->addWidget(refresh);
    excel->addLayout(checks, 1, 1);

    const auto fileRow = [this](const char* boxName, const char* buttonName) {
        QLineEdit* box = NewText(boxName);
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this, box] { BrowseFormFile(box); });
        return std::pair<QLineEdit*, QToolButton*>(box, button);
    };
    const auto [formSQL, btnFormSQL] = fileRow("txtFormSQL", "btnFormSQL");
    const auto [formMatrix, btnFormMatrix] = fileRow("txtFormMatrix", "btnFormMatrix");
    TqzNumEdit* sqlTop = NewNumber("txtSQLTop", 5);
    QComboBox* sqlLeft = NewList("cmbSQLLeft", ColumnNames());
    sqlLeft->setMaxVisibleItems(16);
    TqzNumEdit* matrixRow = NewNumber("txtMatrixRow", 5);
    TqzNumEdit* matrixCol = NewNumber("txtMatrixCol", 3);
    auto* forms = new QGridLayout;
    forms->setVerticalSpacing(2);
    forms->addWidget(NewLabel(QStringLiteral("ＳＱＬ結果"), formSQL), 0, 0);
    forms->addWidget(formSQL, 0, 1);
    forms->addWidget(btnFormSQL, 0, 2);
    forms->addLayout(Row({NewLabel(QStringLiteral("開始行"), sqlTop), sqlTop,
                          NewLabel(QStringLiteral("桁"), sqlLeft), sqlLeft}),
                     0, 3);
    forms->addWidget(NewLabel(QStringLiteral("マトリックス表"), formMatrix), 1, 0);
    forms->addWidget(formMatrix, 1, 1);
    forms->addWidget(btnFormMatrix, 1, 2);
    forms->addLayout(Row({NewLabel(QStringLiteral("頁行数"), matrixRow), matrixRow,
                          NewLabel(QStringLiteral("桁数"), matrixCol), matrixCol}),
                     1, 3);
    forms->setColumnStretch(1, 1);
    excel->addWidget(NewGroup("grpForm", QStringLiteral(" フォームファイル名 "), forms), 2, 0, 1, 2);
    QGroupBox* titleBox = nullptr;
    QButtonGroup* rdoExcelTitle =
        NewRadioGroup(this, "rdoExcelTitle", QStringLiteral(" 列タイトル出力 "), titleItems, 3, &titleBox);
    excel->addWidget(titleBox, 3, 0, 1, 2);
    layout->addWidget(NewGroup("grpExcel", QStringLiteral(" EXCEL出力 "), excel));
    BindFolder(excelDir, &TqzOption::ExcelDir);
    BindIndex(rdoExcel, &TqzOption::ExcelMode);
    Bind(dialog, &TqzOption::ExcelDialog);
    BindText(formSQL, &TqzOption::ExcelForm);
    BindNumber(sqlTop, &TqzOption::ExcelTop, 1);
    BindIndex(sqlLeft, &TqzOption::ExcelLeft);
    BindText(formMatrix, &TqzOption::ExcelFormMatrix);
    BindNumber(matrixRow, &TqzOption::ExcelMatrixRow);
    BindNumber(matrixCol, &TqzOption::ExcelMatrixCol);
    Bind(refresh, &TqzOption::ExcelRefresh);
    BindIndex(rdoExcelTitle, &TqzOption::ExcelTitle);

    // Clipboard output.
    auto* paste = new QGridLayout;
    paste->setVerticalSpacing(2);
    QGroupBox* columnBox = nullptr;
    QButtonGroup* rdoPasteColumn =
        NewRadioGroup(this, "rdoPasteColumn", QStringLiteral("項目区切り文字"),
                      {QStringLiteral("タブ"), QStringLiteral("カンマ")}, 2, &columnBox);
    QGroupBox* pasteTitleBox = nullptr;
    QButtonGroup* rdoPasteTitle = NewRadioGroup(this, "rdoPasteTitle", QStringLiteral(" 列タイトル出力 "),
                                                titleItems, 3, &pasteTitleBox);
    QCheckBox* pasteDialog = NewCheck("chkPasteDialog", QStringLiteral("出力時に確認ダイアログを表示する"));
    QCheckBox* pasteComp = NewCheck("chkPasteCompDialog", QStringLiteral("完了時にダイアログを表示する"));
    paste->addWidget(columnBox, 0, 0);
    paste->addWidget(pasteDialog, 0, 1);
    paste->addWidget(pasteTitleBox, 1, 0);
    paste->addWidget(pasteComp, 1, 1);
    layout->addWidget(NewGroup("grpPaste", QStringLiteral(" クリップボード出力 "), paste));
    BindIndex(rdoPasteColumn, &TqzOption::PasteColumn);
    Bind(pasteDialog, &TqzOption::PasteDialog);
    BindIndex(rdoPasteTitle, &TqzOption::PasteTitle);
    Bind(pasteComp, &TqzOption::PasteCompDialog);

    // File input and output.
    QLineEdit* fileDir = NewFolderRow(page, "txtFileDir", "btnFileDir", kOutputPrompt);
    QComboBox* encoding =
        NewList("cmbEncoding", {QStringLiteral("SHIFT-JIS"), QStringLiteral("UTF-7"), QStringLiteral("UTF-8"),
                                QStringLiteral("UTF-16 (LE)"), QStringLiteral("UTF-16 (BE)")});
    auto* file = new QGridLayout;
    file->setVerticalSpacing(2);
    file->addWidget(NewLabel(QStringLiteral("デフォルトの出力先"), fileDir), 0, 0);
    file->addWidget(fileDir, 0, 1);
    file->addWidget(qobject_cast<QWidget*>(fileDir->property("qsFolderButton").value<QObject*>()), 0, 2);
    file->addWidget(NewLabel(QStringLiteral("テキストファイルの形式"), encoding), 1, 0);
    file->addLayout(Row({encoding}), 1, 1);
    layout->addWidget(NewGroup("grpFile", QStringLiteral(" ファイル入出力 "), file));
    layout->addStretch();
    BindFolder(fileDir, &TqzOption::FileDir);
    BindIndex(encoding, &TqzOption::Encoding);
    return page;
}

QWidget* TfrmOption::BuildOutput2Page()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    auto* csv = new QVBoxLayout;
    QGroupBox* titleBox = nullptr;
    QButtonGroup* rdoCSVTitle = NewRadioGroup(
        this, "rdoCSVTitle", QStringLiteral(" 列タイトル出力 "),
        {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")}, 3,
        &titleBox);
    QGroupBox* quoteBox = nullptr;
    QButtonGroup* rdoCSVQuotation =
        NewRadioGroup(this, "rdoCSVQuotation", QStringLiteral("二重引用符 (\") で値を囲う条件"),
                      {QStringLiteral("すべて囲う"), QStringLiteral("文字列型のみ囲う"),
                       QStringLiteral("必要なときのみ囲う")},
                      3, &quoteBox);
    QCheckBox* refresh = NewCheck("chkCSVRefresh", QStringLiteral("最新のデータを読み直してから出力する"));
    QComboBox* lineBreak = NewList("cmbLineBreak", {QStringLiteral("CR+LF"), QStringLiteral("LF")});
    QLineEdit* dir = NewFolderRow(page, "txtCSVDir", "btnCSVDir", kOutputPrompt);
    csv->addWidget(titleBox);
    csv->addWidget(quoteBox);
    csv->addWidget(refresh);
    csv->addLayout(Row({NewLabel(QStringLiteral("改行コード"), lineBreak), lineBreak}));
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(NewLabel(QStringLiteral("デフォルトの出力先"), dir));
    dirRow->addWidget(dir, 1);
    dirRow->addWidget(qobject_cast<QWidget*>(dir->property("qsFolderButton").value<QObject*>()));
    csv->addLayout(dirRow);
    layout->addWidget(NewGroup("grpCSV", QStringLiteral("CSV出力"), csv));
    layout->addStretch();
    BindIndex(rdoCSVTitle, &TqzOption::CSVTitle);
    BindIndex(rdoCSVQuotation, &TqzOption::CSVQuotation);
    Bind(refresh, &TqzOption::CSVRefresh);
    BindIndex(lineBreak, &TqzOption::CSVLineBreak);
    BindFolder(dir, &TqzOption::CSVDir);
    return page;
}

QWidget* TfrmOption::BuildOtherPage()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    int row = 0;
    const auto labelled = [&](const QString& label, QWidget* box, QWidget* after = nullptr) {
        grid->addWidget(NewLabel(label, box), row, 0);
        auto* cell = new QHBoxLayout;
        cell->addWidget(box, qobject_cast<QLineEdit*>(box) && !qobject_cast<TqzNumEdit*>(box) ? 1 : 0);
        if (after)
            cell->addWidget(after);
        if (!after || qobject_cast<QLabel*>(after))
            cell->addStretch();
        grid->addLayout(cell, row++, 1);
    };
    TqzNumEdit* outputBuf = NewNumber("txtOutputBuf", 7);
    labelled(QStringLiteral("DBMS_OUTPUT バッファ"), outputBuf, new QLabel(QStringLiteral("バイト")));
    auto* planTable = NewText("txtPlanTable");
    planTable->SetCharCase(AppOption.UseLowerName ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase);
    labelled(QStringLiteral("実行計画用テーブル名"), planTable);
    QLineEdit* planId = NewText("txtPlanTableID");
    labelled(QStringLiteral("実行計画用ステートメントID"), planId);
    TqzNumEdit* crossLevel = NewNumber("txtCrossLevel", 3);
    labelled(QStringLiteral("クロスリファレンス 最大階層"), crossLevel);
    QLineEdit* tempDir = NewFolderRow(page, "txtTempDir", "btnTempDir",
                                      QStringLiteral("作業ファイル作成先を選択して下さい。"));
    labelled(QStringLiteral("作業ファイル作成先"), tempDir,
             qobject_cast<QWidget*>(tempDir->property("qsFolderButton").value<QObject*>()));
    QLineEdit* home = NewFolderRow(page, "txtOracleHome", "btnOracleHome",
                                   QStringLiteral("ORACLE_HOME を選択して下さい。"));
    labelled(QStringLiteral("ORACLE_HOME"), home,
             qobject_cast<QWidget*>(home->property("qsFolderButton").value<QObject*>()));
    auto* note = new QLabel(
        QStringLiteral("※次回起動時から有効になります。空白の場合、ORACLE_HOMEは自動検出されます。"));
    grid->addWidget(note, row++, 1);
    TqzNumEdit* genCommit = NewNumber("txtDataGenCommit", 7);
    labelled(QStringLiteral("データ生成ツール コミット件数"), genCommit,
             new QLabel(QStringLiteral("件ごと")));
    QLineEdit* sqlPlus = NewText("txtSQLPlus");
    auto* btnSQLPlus = new QToolButton;
    btnSQLPlus->setObjectName(QStringLiteral("btnSQLPlus"));
    btnSQLPlus->setText(QStringLiteral("..."));
    connect(btnSQLPlus, &QToolButton::clicked, this, &TfrmOption::BrowseSQLPlus);
    labelled(QStringLiteral("SQL*Plus"), sqlPlus, btnSQLPlus);
    TqzNumEdit* idx = NewNumber("txtIdxReBuild", 3);
    labelled(QStringLiteral("INDEXの断片化解消閾値設定"), idx, new QLabel(QStringLiteral("％")));
    auto* other = new QVBoxLayout;
    other->addLayout(grid);
    QCheckBox* lower =
        NewCheck("chkUseLowerName", QStringLiteral("英小文字のオブジェクト名を使用可能にする"));
    QCheckBox* debugDialog =
        NewCheck("chkDebugDialog", QStringLiteral("デバッグ実行時に再コンパイルの確認ダイアログを表示する"));
    QCheckBox* debugCompile = NewCheck(
        "chkDebugCompile", QStringLiteral("デバッグ実行時に再コンパイルを行いデバッグ情報を生成する"));
    for (QWidget* w : {lower, debugDialog, debugCompile})
        other->addWidget(w);
    layout->addWidget(NewGroup("grpOther", QStringLiteral(" その他設定 "), other));
    BindNumber(outputBuf, &TqzOption::OutputBuf);
    BindText(planTable, &TqzOption::PlanTable);
    BindText(planId, &TqzOption::PlanTableID);
    BindNumber(crossLevel, &TqzOption::CrossLevel);
    Bind(lower, &TqzOption::UseLowerName);
    Bind(debugDialog, &TqzOption::DebugDialog);
    Bind(debugCompile, &TqzOption::DebugCompile);
    BindFolder(tempDir, &TqzOption::TempDir);
    BindText(home, &TqzOption::OracleHome);
    BindNumber(genCommit, &TqzOption::DataGenCommit);
    BindText(sqlPlus, &TqzOption::SQLPlus);
    BindNumber(idx, &TqzOption::IdxRebuild);

    QGroupBox* modeBox = nullptr;
    QButtonGroup* rdoPerformMode = NewRadioGroup(
        this, "rdoPerformMode", QStringLiteral("自動保存"),
        {QStringLiteral("DB接続終了時に自動保存を行う"), QStringLiteral("自動保存を行わない")}, 2, &modeBox);
    auto* day = new QSpinBox;
    day->setObjectName(QStringLiteral("spnPerformDay"));
    day->setRange(0, 999);
    QCheckBox* performDialog =
        NewCheck("chkPerformDialog", QStringLiteral("保存時に確認ダイアログを表示する"));
    auto* perform = new QVBoxLayout;
    perform->addWidget(modeBox);
    perform->addLayout(Row({NewLabel(QStringLiteral("自動保存間隔"), day), day,
                            new QLabel(QStringLiteral("日以上経過")), performDialog}));
    layout->addWidget(NewGroup("grpPerform", QStringLiteral("パフォーマンス情報の自動保存設定"), perform));
    layout->addStretch();
    BindIndex(rdoPerformMode, &TqzOption::PerformMode);
    m_bindings.push_back(
        {[day] { day->setValue(AppOption.PerformDay); }, [day] { AppOption.PerformDay = day->value(); }});
    Bind(performDialog, &TqzOption::PerformDialog);
    const auto follow = [rdoPerformMode, day, performDialog] {
        const bool save = rdoPerformMode->checkedId() == 0;
        day->setEnabled(save);
        performDialog->setEnabled(save);
    };
    connect(rdoPerformMode, &QButtonGroup::idToggled, this, follow);
    return page;
}

QWidget* TfrmOption::BuildOther2Page()
{
    auto* page = new QWidget;
    auto* layout = Column(page);
    QCheckBox* enabled = NewCheck("chkKAEnabled", QStringLiteral("キープアライブ"));
    TqzNumEdit* interval = NewNumber("txtKAInterval", 3);
    auto* intervalText =
        new QLabel(QStringLiteral("秒に1回キープアライブを実行してセッションが切断されないようにする。"));
    intervalText->setObjectName(QStringLiteral("lblKAInterval"));
    QCheckBox* standby = NewCheck("chkKAStandby", QStringLiteral("スタンバイモードを無効にする"));
    auto* note1 = new QLabel(QStringLiteral("※スタンバイ中はキープアライブが実行できません。"));
    note1->setObjectName(QStringLiteral("lblKANote1"));
    auto* note2 =
        new QLabel(QStringLiteral("\u3000スタンバイによる接続切断を防止する場合はONにしてください。"));
    note2->setObjectName(QStringLiteral("lblKANote2"));
    auto* keepAlive = new QVBoxLayout;
    keepAlive->addWidget(enabled);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(20, 0, 0, 0);
    inner->addLayout(Row({interval, intervalText}));
    inner->addWidget(standby);
    inner->addWidget(note1);
    inner->addWidget(note2);
    keepAlive->addLayout(inner);
    layout->addWidget(NewGroup("grpKeepAlive", QString(), keepAlive));
    const auto follow = [=] {
        for (QWidget* w : std::initializer_list<QWidget*>{interval, intervalText, standby, note1, note2})
            w->setEnabled(enabled->isChecked());
    };
    connect(enabled, &QCheckBox::toggled, this, follow);
    Bind(enabled, &TqzOption::KeepAliveEnabled);
    BindNumber(interval, &TqzOption::KeepAliveInterval);
    Bind(standby, &TqzOption::KeepAliveInvalidStandby);

    QCheckBox* internet =
        NewCheck("chkCheckInternet",
                 QStringLiteral("Quillstone起動時にインターネットが利用可能かどうかをチェックする"));
    layout->addWidget(internet);
    Bind(internet, &TqzOption::CheckInternet);

    auto* days = new QSpinBox;
    days->setObjectName(QStringLiteral("spnJobHistoryDay"));
    days->setRange(0, 999);
    TqzNumEdit* records = NewNumber("txtJobHistoryRecord", 9);
    QCheckBox* schema = NewCheck("chkJobHistorySchema", QStringLiteral("所有者にログインユーザーを指定する"));
    auto* jobs = new QVBoxLayout;
    jobs->addLayout(Row({NewLabel(QStringLiteral("ジョブ要求日時"), days), days,
                         new QLabel(QStringLiteral("日前まで表示"))}));
    jobs->addLayout(Row({NewLabel(QStringLiteral("表示件数"), records), records}));
    jobs->addWidget(schema);
    layout->addWidget(NewGroup("grpJobHistory", QStringLiteral("ジョブ履歴の初期検索条件"), jobs));
    layout->addStretch();
    m_bindings.push_back({[days] { days->setValue(AppOption.JobHistoryDay); },
                          [days] { AppOption.JobHistoryDay = days->value(); }});
    BindNumber(records, &TqzOption::JobHistoryRecord);
    Bind(schema, &TqzOption::JobHistorySchema);
    return page;
}

// ---------------------------------------------------------------------------------------
// Pickers

void TfrmOption::BrowseFolder(QLineEdit* box, const QString& prompt)
{
    QFileDialog folder(this, prompt);
    PrepareFileDialog(folder);
    folder.setOption(QFileDialog::ShowDirsOnly);
    folder.setFileMode(QFileDialog::Directory);
    folder.setDirectory(box->text());
    if (RunModalDialog(folder) != QDialog::Accepted || folder.selectedFiles().isEmpty())
        return;
    box->setText(folder.selectedFiles().first());
}

void TfrmOption::BrowseFormFile(QLineEdit* box)
{
    if (box->text().endsWith(QLatin1Char('\\')) || box->text().endsWith(QLatin1Char('/')))
        box->setText(box->text().chopped(1));
    const QFileInfo current(box->text());
    QFileDialog open(this, QStringLiteral("フォームファイルの選択"));
    PrepareFileDialog(open);
    open.setOption(QFileDialog::ReadOnly);
    open.setFileMode(QFileDialog::ExistingFile);
    open.setNameFilters(DialogFilters(ExcelFilter + QStringLiteral("|すべてのファイル(*.*)|*.*")));
    open.setDirectory(current.path());
    open.selectFile(current.fileName());
    if (RunModalDialog(open) != QDialog::Accepted || open.selectedFiles().isEmpty())
        return;
    box->setText(open.selectedFiles().first());
}

void TfrmOption::BrowseSQLPlus()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("txtSQLPlus"));
    const QFileInfo current(box->text());
    QFileDialog open(this, QStringLiteral("SQL*Plusの選択"));
    PrepareFileDialog(open);
    open.setFileMode(QFileDialog::ExistingFile);
    open.setNameFilters(DialogFilters(QStringLiteral("実行ファイル(*.exe)|*.exe|すべてのファイル(*.*)|*.*")));
    open.setDirectory(current.path());
    open.selectFile(current.fileName());
    if (RunModalDialog(open) != QDialog::Accepted || open.selectedFiles().isEmpty())
        return;
    box->setText(open.selectedFiles().first());
}

// ---------------------------------------------------------------------------------------
// Opening, checks and write-back

void TfrmOption::GetProgramPath()
{
    if (QFileInfo(AppOption.SQLPlus).isFile())
        return;
    AppOption.SQLPlus = FindSQLPlusProgram(OracleHomePath);
}

void TfrmOption::UpdateEnabling()
{
    // The enabling rules follow their boxes' toggles; once here for the loaded values.
    for (const char* name : {"chkFind", "chkBeforeSource", "chkAfterSource", "chkKAEnabled"}) {
        auto* box = findChild<QCheckBox*>(QString::fromLatin1(name));
        box->toggled(box->isChecked());
    }
    auto* mode = findChild<QButtonGroup*>(QStringLiteral("rdoPerformMode"));
    mode->idToggled(mode->checkedId(), true);
}

void TfrmOption::LoadControls()
{
    for (const Binding& binding : m_bindings)
        binding.load();
    m_lstShortCut->Build(MainAction);
    UpdateEnabling();
}

void TfrmOption::SaveControls()
{
    const int treeSort = AppOption.TreeSort;
    for (const Binding& binding : m_bindings)
        binding.save();
    AppOption.TimeOracle = TimeFormatInOracleNotation(AppOption.TimeFormat);

    m_lstShortCut->Apply(MainAction);
    if (frmMain)
        frmMain->SetShortCut();

    for (TfrmObject* w : ObjectWindowsLastFirst()) {
        if (AppOption.TreeSort != treeSort) {
            (AppOption.TreeSort == 1 ? w->btnTree2() : w->btnTree1())->setChecked(true);
            w->btnTreeClick();
        }
        w->pnlFind()->setVisible(AppOption.Find);
        w->lstObject()->SetRowSelect(AppOption.RowSelect);
    }

    FormatSettings.ShortDateFormat = FormatSettings.LongDateFormat = AppOption.DateFormat;
    FormatSettings.ShortTimeFormat = FormatSettings.LongTimeFormat = AppOption.TimeFormat;
}

bool TfrmOption::Fail(QWidget* box, const QString& message)
{
    for (int i = 0; i < m_pagOption->count(); ++i)
        if (m_pagOption->widget(i)->isAncestorOf(box))
            m_pagOption->setCurrentIndex(i);
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    box->setFocus();
    return false;
}

bool TfrmOption::CheckInput()
{
    const auto number = [this](const char* name) {
        return findChild<TqzNumEdit*>(QString::fromLatin1(name));
    };
    if (number("txtDataFontSize")->ValueInt() == 0)
        return Fail(m_dataFont.size, QStringLiteral("サイズ(pt)は1以上の整数で入力して下さい。"));
    // The SQL builder's boxes are checked only where the user can see them.
    if (!m_grpSqlBuilder->isHidden()) {
        if (m_diagramFont.size->ValueInt() == 0)
            return Fail(m_diagramFont.size,
                        QStringLiteral("ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"));
        if (m_gridFont.size->ValueInt() == 0)
            return Fail(m_gridFont.size,
                        QStringLiteral("グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"));
    }
    if (TqzNumEdit* box = number("txtDefTopRecord"); box->ValueInt() <= 0)
        return Fail(
            box, QStringLiteral("件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"));
    if (TqzNumEdit* box = number("txtSQLTop"); box->ValueInt() <= 0 || box->ValueInt() > 65535)
        return Fail(box, QStringLiteral("開始行は1から65535までの整数で入力して下さい。"));
    if (TqzNumEdit* box = number("txtMatrixRow"); box->ValueInt() <= 0 || box->ValueInt() > 65535)
        return Fail(box, QStringLiteral("頁行数は1から65535までの整数で入力して下さい。"));
    if (TqzNumEdit* box = number("txtMatrixCol"); box->ValueInt() <= 0 || box->ValueInt() > 255)
        return Fail(box, QStringLiteral("桁数は1から255までの整数で入力して下さい。"));
    if (TqzNumEdit* box = number("txtOutputBuf"); box->ValueInt() == 0)
        return Fail(box, QStringLiteral("DBMS_OUTPUT バッファは1以上の整数で入力して下さい。"));
    auto* home = findChild<QLineEdit*>(QStringLiteral("txtOracleHome"));
    if (!home->text().isEmpty()) {
        if (!QFileInfo(home->text()).isDir())
            return Fail(home, QStringLiteral("指定されたフォルダが見つかりません。"));
        const QStringList libraries = OracleClientLibraryCandidates(home->text());
        if (std::none_of(libraries.begin(), libraries.end(),
                         [](const QString& f) { return QFileInfo(f).isFile(); }))
            return Fail(home, QStringLiteral("OCI_DLLが見つかりません\n") +
                                  QDir::toNativeSeparators(libraries.first()));
    }
    auto* sqlPlus = findChild<QLineEdit*>(QStringLiteral("txtSQLPlus"));
    if (!sqlPlus->text().isEmpty() && !QFileInfo(sqlPlus->text()).isFile())
        return Fail(sqlPlus, QStringLiteral("指定したSQL*Plusが存在していません。"));
    if (TqzNumEdit* box = number("txtIdxReBuild"); box->ValueInt() == 0 || box->ValueInt() > 100)
        return Fail(box, QStringLiteral("INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"));
    return true;
}

void TfrmOption::btnOkClick()
{
    if (CheckInput())
        accept();
}

void TfrmOption::btnHelpClick()
{
    if (!frmMain)
        return;
    bool callHelp = true;
    frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kHelpContext, callHelp);
}

bool TfrmOption::ShowWindow()
{
    TfrmOption dialog(frmMain);
    GetProgramPath();
    dialog.LoadControls();
    // The formatting options are not edited here; whatever happens they keep their values.
    const TqzFormatOption format = FormatOption;
    dialog.adjustSize();
    dialog.setFixedSize(dialog.size().expandedTo(QSize(605, 500)));
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    const bool ok = RunModalDialog(dialog) == QDialog::Accepted;
    if (ok)
        dialog.SaveControls();
    FormatOption = format;
    if (!ok)
        return false;
    for (TfrmObject* w : ObjectWindowsLastFirst())
        w->SetOptionKeepAlive();
    return true;
}

void RegisterOptionDialog()
{
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmOption"),
                                                  [](IObjectWindow*) { TfrmOption::ShowWindow(); });
}

void UnregisterOptionDialog()
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmOption"));
}
