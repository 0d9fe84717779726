#include "browser/flogon.h"

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "browser/qzobjectsession.h"
#include "common/qzcolordlg.h"
#include "common/qzcommondata.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/secrets/secretstore.h"
#include "shell/cmdline.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzimages.h"
#include "shell/qzwinreg.h"

#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 380;
constexpr int kDesignHeight = 470;
constexpr int kMinimumHeight = 420;
constexpr int kMaxText = 255;
constexpr int kRowValuesRole = Qt::UserRole + 1;
constexpr int kColorRole = Qt::UserRole + 2;

const QString kSampleIdentifier = QStringLiteral("sample:");

QString DatabaseKeyPath()
{
    return kSettingsRootKey.toString() + QStringLiteral("\\DATABASE");
}

QString GuiKeyPath(const QString& sub)
{
    return kSettingsRootKey.toString() + QStringLiteral("\\GUI\\") + sub;
}

// Blanks and control characters off both ends.
QString TrimControl(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

// The database box takes connect identifiers in upper case, except the file path of a
// sample database, which names a file on a case-sensitive file system.
QString DatabaseBoxText(const QString& text)
{
    if (text.startsWith(kSampleIdentifier, Qt::CaseInsensitive))
        return kSampleIdentifier + text.mid(kSampleIdentifier.size());
    return text.toUpper();
}

int ToIntDef(const QString& text, int defaultValue)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QPixmap ColorSwatch(TColor color, const QSize& size, int inset)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect box = QRect(QPoint(0, 0), size).adjusted(inset, inset, -inset, -inset);
    painter.fillRect(box, TColorToQColor(color));
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    return pixmap;
}

TqzLogonPerformer& Performer()
{
    static TqzLogonPerformer performer;
    return performer;
}

TqzNetServiceNames& NetServiceNames()
{
    static TqzNetServiceNames source;
    return source;
}

TqzColorPicker& ColorPicker()
{
    static TqzColorPicker picker;
    return picker;
}

TqzLogonImporter& Importer()
{
    static TqzLogonImporter importer;
    return importer;
}

void PerformLogon(const TqzObjectLogon& logon)
{
    if (Performer()) {
        Performer()(logon);
        return;
    }
    // The server may accept a logon with a warning (a password about to expire): say so.
    const qzdb::ServerWarning warning = CreateObjectWindow(logon)->dbsMain()->logonWarning();
    if (!warning.isEmpty())
        ShowMessageBox(warning.message, MB_OK | MB_ICONWARNING);
}

void ShowException(const QString& message)
{
    ShowMessageBox(message, MB_OK | MB_ICONERROR);
}

void ReadNetServiceNames(QStringList& names)
{
    names.clear();
    if (NetServiceNames()) {
        NetServiceNames()(names);
        return;
    }
    try {
        GetTnsNames(names);
    } catch (const ETnsNamesOpenError&) {
        // An unreadable tnsnames.ora leaves the list empty; the user can still type.
        names.clear();
    } catch (const EOracleClientError& e) {
        // The discovery stopped: the user is told, and the logon ends.
        ShowException(e.message());
        Abort();
    }
}

bool RunColorPicker(QWidget* owner, QColor& color)
{
    if (ColorPicker())
        return ColorPicker()(owner, color);
    return ExecuteColorDialog(owner, color);
}

QWidget* DialogOwner()
{
    return frmMain;
}

// Saved passwords live in the secret store; one failure stops the asking for the rest of a
// list, so that a store that does not answer costs one wait, not one per row.
class LogonSecrets
{
public:
    QString Read(const QString& key)
    {
        if (m_unavailable)
            return {};
        const SecretStore::ReadResult result = SecretStore::instance().read(key);
        if (result.status == SecretStore::Status::Unavailable) {
            Failed(result.error);
            return {};
        }
        return result.status == SecretStore::Status::Ok ? result.secret : QString();
    }

    // An empty password removes the key. False when the store did not answer.
    bool Write(const QString& key, const QString& password)
    {
        if (m_unavailable)
            return false;
        QString error;
        SecretStore& store = SecretStore::instance();
        const auto status =
            password.isEmpty() ? store.remove(key, &error) : store.write(key, password, &error);
        if (status == SecretStore::Status::Unavailable) {
            Failed(error);
            return false;
        }
        return true;
    }

private:
    void Failed(const QString& error)
    {
        m_unavailable = true;
        NotifyPasswordStoreUnavailable(error);
    }

    bool m_unavailable = false;
};

// Paints the saved logon list: texts in black, the identification colour in the icon's
// place, and a blue frame around the selected row.
class LogonListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        if (index.column() > 0)
            opt.palette.setColor(QPalette::Text, Qt::black);
        QStyledItemDelegate::paint(painter, opt, index);
        if (!selected)
            return;
        painter->save();
        painter->setPen(QColor(Qt::blue));
        const QRect r = option.rect;
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (index.column() == 0)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (index.column() == index.model()->columnCount() - 1)
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

struct NamedColor
{
    const char* caption;
    TColor color;
};

const NamedColor kNamedColors[] = {
    {"デフォルト", clBtnFace},  {"ゲインズボロ", 14474460},   {"ライトイエロー", 14745599},
    {"ピーチパフ", 12180223},   {"マネーグリーン", 12639424}, {"ライトグリーン", 9498256},
    {"ライトシアン", 16777184}, {"スカイブルー", 15780518},   {"ライトブルー", 15128749},
    {"プラム", 14524637},
};

enum class TLogonOutcome { Connected, Cancelled, Failed };

// Runs a logon; a failure is shown to the user and the dialog comes back.
TLogonOutcome AttemptLogon(const std::function<void()>& logon)
{
    try {
        logon();
        return TLogonOutcome::Connected;
    } catch (const EAbort&) {
        return TLogonOutcome::Cancelled;
    } catch (const EDatabaseError& e) {
        ShowException(e.message());
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    return TLogonOutcome::Failed;
}

// The window is open: a list that cannot be saved is reported, and must not log on again.
void SaveListAfterLogon(TfrmLogon& dialog)
{
    try {
        dialog.SaveLogonList(true);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// TColorBoxEx

TColorBoxEx::TColorBoxEx(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(24, 14));
    addItem(ColorSwatch(clBtnFace, iconSize(), 1), CustomCaption(), QVariant::fromValue<uint>(clBtnFace));
    connect(this, &QComboBox::activated, this, &TColorBoxEx::Activated);
}

QString TColorBoxEx::CustomCaption()
{
    return QStringLiteral("カスタム...");
}

void TColorBoxEx::AddColor(const QString& caption, TColor color)
{
    addItem(ColorSwatch(color, iconSize(), 1), caption, QVariant::fromValue<uint>(color));
}

TColor TColorBoxEx::Selected() const
{
    return m_current;
}

void TColorBoxEx::SetSelected(TColor color)
{
    m_current = color;
    for (int i = 1; i < count(); ++i) {
        if (itemData(i).toUInt() == color) {
            setCurrentIndex(i);
            return;
        }
    }
    SetCustomColor(color);
    setCurrentIndex(0);
}

void TColorBoxEx::SetCustomColor(TColor color)
{
    setItemData(0, QVariant::fromValue<uint>(color));
    setItemIcon(0, ColorSwatch(color, iconSize(), 1));
}

bool TColorBoxEx::PickCustomColor()
{
    QColor color = TColorToQColor(m_current);
    if (!RunColorPicker(this, color))
        return false;
    SetSelected(QColorToTColor(color));
    return true;
}

void TColorBoxEx::Activated(int index)
{
    if (index > 0) {
        m_current = itemData(index).toUInt();
        return;
    }
    const TColor before = m_current;
    if (!PickCustomColor())
        SetSelected(before);
}

// ---------------------------------------------------------------------------------------
// TfrmLogon

QStringList LogonCharacterSets()
{
    return {
        QStringLiteral("UTF8"),           QStringLiteral("AR8ISO8859P6"),  QStringLiteral("AR8MSWIN1256"),
        QStringLiteral("BLT8ISO8859P13"), QStringLiteral("BLT8MSWIN1257"), QStringLiteral("CL8ISO8859P5"),
        QStringLiteral("CL8MSWIN1251"),   QStringLiteral("EE8ISO8859P2"),  QStringLiteral("EE8MSWIN1250"),
        QStringLiteral("EL8ISO8859P7"),   QStringLiteral("EL8MSWIN1253"),  QStringLiteral("IW8ISO8859P8"),
        QStringLiteral("IW8MSWIN1255"),   QStringLiteral("JA16EUC"),       QStringLiteral("JA16EUCTILDE"),
        QStringLiteral("JA16SJIS"),       QStringLiteral("JA16SJISTILDE"), QStringLiteral("KO16MSWIN949"),
        QStringLiteral("NE8ISO8859P10"),  QStringLiteral("NEE8ISO8859P4"), QStringLiteral("TH8TISASCII"),
        QStringLiteral("TR8MSWIN1254"),   QStringLiteral("VN8MSWIN1258"),  QStringLiteral("WE8ISO8859P15"),
        QStringLiteral("WE8ISO8859P9"),   QStringLiteral("WE8MSWIN1252"),  QStringLiteral("ZHS16GBK"),
        QStringLiteral("ZHT16HKSCS"),     QStringLiteral("ZHT16MSWIN950"), QStringLiteral("ZHT32EUC")};
}

TfrmLogon::TfrmLogon(QWidget* parent)
    : QDialog(parent)
{
    FormCreate();
}

TfrmLogon::~TfrmLogon() = default;

void TfrmLogon::FormCreate()
{
    setWindowTitle(QStringLiteral("ログオン"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("helpContext", 200);
    setMinimumHeight(kMinimumHeight);
    resize(kDesignWidth, kDesignHeight);

    const TqzImageList& images = TqzImageList::instance();
    const auto makeAction = [&](const QString& caption, int image) {
        auto* action = new QAction(images.Icon(image), caption, this);
        action->setToolTip(caption);
        action->setStatusTip(caption);
        return action;
    };
    actUp = makeAction(QStringLiteral("上へ移動"), 35);
    actDown = makeAction(QStringLiteral("下へ移動"), 36);
    actDel = makeAction(QStringLiteral("削除"), 41);
    actImport = makeAction(QStringLiteral("接続先リストの取込"), 8);
    actOk = new QAction(QStringLiteral("接続"), this);
    actCancel = new QAction(QStringLiteral("キャンセル"), this);

    lstUserID = new QTreeWidget(this);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    lstUserID->setColumnCount(3);
    lstUserID->setHeaderLabels(
        {QStringLiteral("ユーザーID"), QStringLiteral("データベース"), QStringLiteral("コメント")});
    lstUserID->setRootIsDecorated(false);
    lstUserID->setItemsExpandable(false);
    lstUserID->setUniformRowHeights(true);
    lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstUserID->setIconSize(QSize(16, 16));
    lstUserID->setItemDelegate(new LogonListDelegate(lstUserID));
    lstUserID->header()->setStretchLastSection(true);
    lstUserID->header()->setSectionsMovable(false);
    lstUserID->setColumnWidth(0, 85);
    lstUserID->setColumnWidth(1, 100);
    lstUserID->installEventFilter(this);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->addAction(actUp);
    ToolBar1->addAction(actDown);
    ToolBar1->addAction(actDel);
    ToolBar2 = new QToolBar(this);
    ToolBar2->setOrientation(Qt::Vertical);
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->addAction(actImport);

    chkOS = new QCheckBox(QStringLiteral("OS認証"), this);
    txtUserID = new QLineEdit(this);
    txtUserID->setMaxLength(kMaxText);
    txtPassword = new QLineEdit(this);
    txtPassword->setMaxLength(kMaxText);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    cmbDatabase = new QComboBox(this);
    cmbDatabase->setEditable(true);
    cmbDatabase->setInsertPolicy(QComboBox::NoInsert);
    cmbDatabase->setMaxVisibleItems(20);
    cmbDatabase->lineEdit()->setMaxLength(kMaxText);
    cmbDatabase->completer()->setCompletionMode(QCompleter::InlineCompletion);
    cmbDatabase->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cmbDatabase->setCompleter(nullptr);
    txtComment = new QLineEdit(this);
    txtComment->setMaxLength(kMaxText);
    cmbMode = new QComboBox(this);
    cmbMode->addItems({QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
    cmbCharacterSet = new QComboBox(this);
    cmbCharacterSet->addItems(LogonCharacterSets());
    cmbCharacterSet->setCurrentIndex(0);
    cmbAccessPoint = new QComboBox(this);
    cmbAccessPoint->addItems({QStringLiteral("通常接続"), QStringLiteral("AMAZON RDS への接続")});
    cbxPersonalColor = new TColorBoxEx(this);
    cbxPersonalColor->SetSelected(clBtnFace);
    chkSave = new QCheckBox(QStringLiteral("接続先リストに登録する"), this);
    chkSave->setChecked(false);
    btnOk = new QPushButton(actOk->text(), this);
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(actCancel->text(), this);
    btnCancel->setAutoDefault(false);

    // Layout: the list with its tool bars on top, the fields below in a label column.
    auto* top = new QHBoxLayout;
    top->addWidget(lstUserID, 1);
    auto* bars = new QVBoxLayout;
    bars->addWidget(ToolBar1);
    bars->addStretch(1);
    bars->addWidget(ToolBar2);
    top->addLayout(bars);

    auto* fields = new QGridLayout;
    fields->setColumnMinimumWidth(0, 85);
    fields->setColumnStretch(1, 1);
    int row = 0;
    fields->addWidget(chkOS, row++, 1);
    const auto addField = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        ++row;
    };
    addField(QStringLiteral("ユーザーＩＤ"), txtUserID);
    addField(QStringLiteral("パスワード"), txtPassword);
    addField(QStringLiteral("データベース"), cmbDatabase);
    addField(QStringLiteral("コメント"), txtComment);
    addField(QStringLiteral("接続モード"), cmbMode);
    addField(QStringLiteral("文字コード"), cmbCharacterSet);
    addField(QStringLiteral("接続先"), cmbAccessPoint);
    addField(QStringLiteral("識別色"), cbxPersonalColor);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkSave);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(txtUserID, txtPassword);
    setTabOrder(txtPassword, cmbDatabase);
    setTabOrder(cmbDatabase, txtComment);
    setTabOrder(txtComment, cmbMode);
    setTabOrder(cmbMode, cmbCharacterSet);
    setTabOrder(cmbCharacterSet, cmbAccessPoint);
    setTabOrder(cmbAccessPoint, cbxPersonalColor);
    setTabOrder(cbxPersonalColor, chkSave);
    setTabOrder(chkSave, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(actOk, &QAction::triggered, this, &TfrmLogon::actOkExecute);
    connect(actCancel, &QAction::triggered, this, &TfrmLogon::actCancelExecute);
    connect(actUp, &QAction::triggered, this, &TfrmLogon::actUpExecute);
    connect(actDown, &QAction::triggered, this, &TfrmLogon::actDownExecute);
    connect(actDel, &QAction::triggered, this, &TfrmLogon::actDelExecute);
    connect(actImport, &QAction::triggered, this, &TfrmLogon::actImportExecute);
    connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    connect(actOk, &QAction::changed, this, [this] { btnOk->setEnabled(actOk->isEnabled()); });
    connect(chkOS, &QCheckBox::toggled, this, &TfrmLogon::chkOSClick);
    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!lstUserID->selectedItems().isEmpty())
            lstUserIDSelectItem();
        UpdateActions();
    });
    connect(lstUserID, &QTreeWidget::itemDoubleClicked, this, [this] { actOkExecute(); });
    connect(txtUserID, &QLineEdit::textChanged, this, &TfrmLogon::UpdateActions);
    connect(txtPassword, &QLineEdit::textChanged, this, &TfrmLogon::UpdateActions);
    connect(cmbDatabase->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString wanted = DatabaseBoxText(text);
        if (wanted == text)
            return;
        QLineEdit* edit = cmbDatabase->lineEdit();
        const int cursor = edit->cursorPosition();
        edit->setText(wanted);
        edit->setCursorPosition(cursor);
    });
    UpdateActions();
}

QString TfrmLogon::RowText(const QTreeWidgetItem* row, int column)
{
    if (!row)
        return {};
    const QStringList values = row->data(0, kRowValuesRole).toStringList();
    return column >= 0 && column < values.size() ? values.at(column) : QString();
}

QString TfrmLogon::SecretKey(const QString& userID, const QString& database, int mode)
{
    return userID + QLatin1Char('@') + database + QLatin1Char('#') + QString::number(mode);
}

QTreeWidgetItem* TfrmLogon::AddRow(const QString& userID, const QStringList& values)
{
    auto* row = new QTreeWidgetItem(lstUserID);
    row->setText(0, userID);
    row->setText(1, values.value(lcDatabase));
    row->setText(2, values.value(lcComment));
    row->setData(0, kRowValuesRole, values);
    const TColor color =
        static_cast<TColor>(ToIntDef(values.value(lcBackground), static_cast<int>(clBtnFace)));
    row->setIcon(0, ColorSwatch(color, lstUserID->iconSize(), 1));
    row->setData(0, kColorRole, QVariant::fromValue<uint>(color));
    return row;
}

void TfrmLogon::SetCheckOS(bool checked)
{
    if (chkOS->isChecked() == checked)
        chkOSClick();
    else
        chkOS->setChecked(checked); // runs chkOSClick
}

void TfrmLogon::chkOSClick()
{
    const bool os = chkOS->isChecked();
    txtUserID->setEnabled(!os);
    txtPassword->setEnabled(!os);
    if (os) {
        txtUserID->clear();
        txtPassword->clear();
    }
    UpdateActions();
}

void TfrmLogon::SelectCharSet(const QString& name)
{
    const int index = cmbCharacterSet->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        cmbCharacterSet->setCurrentIndex(index);
}

void TfrmLogon::AddNamedColors()
{
    for (const NamedColor& named : kNamedColors)
        cbxPersonalColor->AddColor(QString::fromUtf8(named.caption), named.color);
    cbxPersonalColor->SetSelected(clBtnFace);
}

void TfrmLogon::UpdateActions()
{
    QTreeWidgetItem* selected = lstUserID->selectedItems().value(0);
    const int index = selected ? lstUserID->indexOfTopLevelItem(selected) : -1;
    actUp->setEnabled(selected && index > 0);
    actDown->setEnabled(selected && index < lstUserID->topLevelItemCount() - 1);
    actDel->setEnabled(selected != nullptr);
    actImport->setEnabled(static_cast<bool>(Importer()));
    actOk->setEnabled(chkOS->isChecked() || (!txtUserID->text().isEmpty() && !txtPassword->text().isEmpty()));
    btnOk->setEnabled(actOk->isEnabled());
}

void TfrmLogon::LoadWindowSize()
{
    TqzRegistry reg;
    if (reg.OpenKeyReadOnly(GuiKeyPath(QStringLiteral("LOGON")))) {
        resize(reg.GetInteger(QStringLiteral("Width"), kDesignWidth),
               qMax(kMinimumHeight, reg.GetInteger(QStringLiteral("Height"), kDesignHeight)));
        reg.CloseKey();
    }
    if (reg.OpenKeyReadOnly(GuiKeyPath(QStringLiteral("LOGON\\LISTCOLWIDTH")))) {
        lstUserID->setColumnWidth(0, reg.GetInteger(QStringLiteral("UserID"), 85));
        lstUserID->setColumnWidth(1, reg.GetInteger(QStringLiteral("Database"), 100));
        lstUserID->setColumnWidth(2, reg.GetInteger(QStringLiteral("Comment"), 119));
        reg.CloseKey();
    }
}

void TfrmLogon::SaveWindowSize()
{
    try {
        TqzRegistry reg;
        if (reg.OpenKey(GuiKeyPath(QStringLiteral("LOGON")), true)) {
            reg.WriteInteger(QStringLiteral("Width"), width());
            reg.WriteInteger(QStringLiteral("Height"), height());
            reg.CloseKey();
        }
        if (reg.OpenKey(GuiKeyPath(QStringLiteral("LOGON\\LISTCOLWIDTH")), true)) {
            reg.WriteInteger(QStringLiteral("UserID"), lstUserID->columnWidth(0));
            reg.WriteInteger(QStringLiteral("Database"), lstUserID->columnWidth(1));
            reg.WriteInteger(QStringLiteral("Comment"), lstUserID->columnWidth(2));
            reg.WriteInteger(QStringLiteral("OS"), 10);
            reg.WriteInteger(QStringLiteral("Password"), 90);
            reg.WriteInteger(QStringLiteral("Mode"), 90);
            reg.WriteInteger(QStringLiteral("CharSet"), 150);
            reg.WriteInteger(QStringLiteral("AccessPoint"), 150);
            reg.WriteInteger(QStringLiteral("ForegroundColor"), 150);
            reg.WriteInteger(QStringLiteral("BackgroundColor"), 150);
            reg.CloseKey();
        }
    } catch (const ERegistryException&) {
        // A layout that cannot be kept is no reason to stop a logon.
    }
}

void TfrmLogon::LoadLogonList()
{
    QStringList names;
    ReadNetServiceNames(names);
    const QString typed = cmbDatabase->currentText();
    cmbDatabase->blockSignals(true);
    cmbDatabase->clear();
    cmbDatabase->addItems(names);
    if (!names.contains(kSampleIdentifier, Qt::CaseInsensitive))
        cmbDatabase->addItem(kSampleIdentifier);
    cmbDatabase->setEditText(typed);
    cmbDatabase->blockSignals(false);

    TqzRegistry reg;
    QStringList keys;
    QStringList sort;
    if (reg.OpenKeyReadOnly(DatabaseKeyPath())) {
        keys = reg.GetKeyNames();
        sort = TqzRegistry::SplitLines(reg.GetString(QStringLiteral("Sort"), TqzRegistry::JoinLines(keys)));
        reg.CloseKey();
    }

    // The saved order first (a name given twice keeps its last place; a name without its
    // key is dropped), then the keys it does not name.
    QStringList merged;
    for (qsizetype i = sort.size() - 1; i >= 0; --i) {
        const qsizetype at = keys.indexOf(sort.at(i), 0);
        qsizetype found = at;
        if (found < 0) {
            for (qsizetype k = 0; k < keys.size(); ++k) {
                if (keys.at(k).compare(sort.at(i), Qt::CaseInsensitive) == 0) {
                    found = k;
                    break;
                }
            }
        }
        if (found < 0)
            continue;
        merged.prepend(keys.at(found));
        keys.removeAt(found);
    }
    merged << keys;

    lstUserID->blockSignals(true);
    lstUserID->clear();
    LogonSecrets secrets;
    for (const QString& name : merged) {
        if (!reg.OpenKeyReadOnly(DatabaseKeyPath() + QLatin1Char('\\') + name))
            continue;
        const QString userID = reg.GetString(QStringLiteral("UserID"), QString());
        const QString database = reg.GetString(QStringLiteral("DataBase"), QString());
        const int mode = reg.GetInteger(QStringLiteral("Mode"), 0);
        QStringList values(lcCount);
        values[lcDatabase] = database;
        values[lcComment] = reg.GetString(QStringLiteral("Comment"), QString());
        values[lcMode] = QString::number(mode);
        values[lcOS] = reg.GetString(QStringLiteral("OS"), QStringLiteral("0"));
        values[lcCharSet] = reg.GetString(QStringLiteral("CharSet"), QStringLiteral("UTF-8"));
        values[lcAccessPoint] = QString::number(reg.GetInteger(QStringLiteral("AccessPoint"), 0));
        values[lcKeyName] = name;
        values[lcForeground] = QString::number(reg.GetInteger(QStringLiteral("ForegroundColor"), 0));
        values[lcBackground] =
            QString::number(reg.GetInteger(QStringLiteral("BackgroundColor"), static_cast<int>(clBtnFace)));
        const QString legacy = reg.GetString(QStringLiteral("Password"), QString());
        reg.CloseKey();

        const QString key = SecretKey(userID, database, mode);
        if (!legacy.isEmpty()) {
            // Left scrambled by an earlier version: moved to the secret store and blanked.
            values[lcPassword] = UnscramblePasswordText(legacy);
            if (secrets.Write(key, values[lcPassword])) {
                try {
                    TqzRegistry writer;
                    if (writer.OpenKey(DatabaseKeyPath() + QLatin1Char('\\') + name, false)) {
                        writer.WriteString(QStringLiteral("Password"), QString());
                        writer.CloseKey();
                    }
                } catch (const ERegistryException&) {
                    // Stays for the next load; the store already holds the password.
                }
            }
        } else {
            values[lcPassword] = secrets.Read(key);
        }
        AddRow(userID, values);
    }
    lstUserID->blockSignals(false);

    // Take over the values of the saved logon matching the typed user and database.
    const QString user = txtUserID->text();
    const QString database = cmbDatabase->currentText();
    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lstUserID->topLevelItem(i);
        if (row->text(0).compare(user, Qt::CaseInsensitive) != 0 ||
            RowText(row, lcDatabase).compare(database, Qt::CaseInsensitive) != 0)
            continue;
        txtComment->setText(RowText(row, lcComment));
        txtPassword->setText(RowText(row, lcPassword));
        if (cmbMode->isEnabled())
            cmbMode->setCurrentIndex(qBound(0, ToIntDef(RowText(row, lcMode), 0), 2));
        SelectCharSet(RowText(row, lcCharSet));
        if (cmbAccessPoint->isEnabled())
            cmbAccessPoint->setCurrentIndex(qBound(0, ToIntDef(RowText(row, lcAccessPoint), 0), 1));
        cbxPersonalColor->setCurrentIndex(0);
        cbxPersonalColor->SetSelected(
            static_cast<TColor>(ToIntDef(RowText(row, lcBackground), static_cast<int>(clBtnFace))));
    }
    UpdateActions();
}

void TfrmLogon::SaveLogonList(bool Connected)
{
    QStringList names;
    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i)
        names << RowText(lstUserID->topLevelItem(i), lcKeyName);

    const QString user = txtUserID->text();
    const QString database = cmbDatabase->currentText();
    const QString os = chkOS->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    const TColor background = cbxPersonalColor->Selected();
    const int foreground = static_cast<int>(TqzConectionMgr::L_fncGetInvertColor(background));
    const int mode = cmbMode->currentIndex();

    TqzRegistry reg;
    if (!reg.OpenKey(DatabaseKeyPath(), true))
        throw ERegistryException(QStringLiteral("設定のキー %1 を開けません。").arg(DatabaseKeyPath()));
    if (Connected) {
        reg.WriteString(QStringLiteral("UserID"), user);
        reg.WriteString(QStringLiteral("Database"), database);
        reg.WriteString(QStringLiteral("OS"), os);
        reg.WriteString(QStringLiteral("CharSet"), cmbCharacterSet->currentText());
        reg.WriteInteger(QStringLiteral("AccessPoint"), cmbAccessPoint->currentIndex());
        reg.WriteInteger(QStringLiteral("ForegroundColor"), foreground);
        reg.WriteInteger(QStringLiteral("BackgroundColor"), static_cast<int>(background));
    }
    reg.WriteString(QStringLiteral("Sort"), TqzRegistry::JoinLines(names));
    const QStringList existing = reg.GetKeyNames();
    reg.CloseKey();

    if (!chkSave->isChecked())
        return;

    const auto writeEntry = [&] {
        reg.WriteString(QStringLiteral("Password"), QString());
        reg.WriteString(QStringLiteral("Comment"), txtComment->text());
        reg.WriteInteger(QStringLiteral("Mode"), mode);
        reg.WriteString(QStringLiteral("OS"), os);
        reg.WriteString(QStringLiteral("CharSet"), cmbCharacterSet->currentText());
        reg.WriteInteger(QStringLiteral("AccessPoint"), cmbAccessPoint->currentIndex());
        reg.WriteInteger(QStringLiteral("ForegroundColor"), foreground);
        reg.WriteInteger(QStringLiteral("BackgroundColor"), static_cast<int>(background));
    };

    LogonSecrets secrets;
    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lstUserID->topLevelItem(i);
        if (row->text(0) != user || RowText(row, lcDatabase).compare(database, Qt::CaseInsensitive) != 0)
            continue;
        if (!reg.OpenKey(DatabaseKeyPath() + QLatin1Char('\\') + RowText(row, lcKeyName), true))
            return;
        writeEntry();
        reg.CloseKey();
        // The entry keeps its own user and database; only the mode can move its password.
        const QString savedDatabase = RowText(row, lcDatabase);
        const int savedMode = ToIntDef(RowText(row, lcMode), 0);
        if (savedMode != mode)
            secrets.Write(SecretKey(row->text(0), savedDatabase, savedMode), QString());
        secrets.Write(SecretKey(row->text(0), savedDatabase, mode), txtPassword->text());
        return;
    }
    if (!Connected)
        return;

    int number = 0;
    QString name;
    for (;; ++number) {
        name = QString::asprintf("DB%.3d", number);
        if (!existing.contains(name, Qt::CaseInsensitive))
            break;
    }
    if (!reg.OpenKey(DatabaseKeyPath() + QLatin1Char('\\') + name, true))
        return;
    reg.WriteString(QStringLiteral("UserID"), user);
    reg.WriteString(QStringLiteral("Database"), database);
    writeEntry();
    reg.CloseKey();
    secrets.Write(SecretKey(user, database, mode), txtPassword->text());
}

void TfrmLogon::actOkExecute()
{
    txtUserID->setText(TrimControl(txtUserID->text()));
    txtPassword->setText(TrimControl(txtPassword->text()));
    cmbDatabase->setEditText(TrimControl(cmbDatabase->currentText()));
    if (!chkOS->isChecked() && txtUserID->text().isEmpty()) {
        ShowMessageBoxFmt(QStringLiteral("%sを入力して下さい。"), {QStringLiteral("ユーザー名")},
                          MB_OK | MB_ICONWARNING);
        txtUserID->setFocus();
        return;
    }
    if (cmbDatabase->currentText().isEmpty()) {
        ShowMessageBoxFmt(QStringLiteral("%sを入力して下さい。"), {QStringLiteral("データベース")},
                          MB_OK | MB_ICONWARNING);
        cmbDatabase->setFocus();
        return;
    }
    accept();
}

void TfrmLogon::actCancelExecute()
{
    SaveWindowSize();
    reject();
}

void TfrmLogon::MoveSelected(int delta)
{
    QTreeWidgetItem* selected = lstUserID->selectedItems().value(0);
    if (!selected)
        return;
    const int index = lstUserID->indexOfTopLevelItem(selected);
    const int target = index + delta;
    if (target < 0 || target >= lstUserID->topLevelItemCount())
        return;
    lstUserID->blockSignals(true);
    QTreeWidgetItem* row = lstUserID->takeTopLevelItem(index);
    lstUserID->insertTopLevelItem(target, row);
    lstUserID->setCurrentItem(row);
    row->setSelected(true);
    lstUserID->blockSignals(false);
    UpdateActions();
}

void TfrmLogon::actUpExecute()
{
    MoveSelected(-1);
}

void TfrmLogon::actDownExecute()
{
    MoveSelected(1);
}

void TfrmLogon::actDelExecute()
{
    QTreeWidgetItem* selected = lstUserID->selectedItems().value(0);
    if (!selected)
        return;
    TqzRegistry reg;
    if (reg.OpenKey(DatabaseKeyPath(), true)) {
        reg.DeleteKey(RowText(selected, lcKeyName));
        reg.CloseKey();
    }
    LogonSecrets secrets;
    secrets.Write(
        SecretKey(selected->text(0), RowText(selected, lcDatabase), ToIntDef(RowText(selected, lcMode), 0)),
        QString());
    delete selected;
    UpdateActions();
}

void TfrmLogon::actImportExecute()
{
    if (!Importer())
        return;
    const bool save = chkSave->isChecked();
    chkSave->setChecked(true);
    SaveLogonList(false);
    chkSave->setChecked(save);
    LoadLogonList();
    if (Importer()(lstUserID))
        LoadLogonList();
}

void TfrmLogon::lstUserIDSelectItem()
{
    const QTreeWidgetItem* row = lstUserID->selectedItems().value(0);
    if (!row)
        return;
    txtUserID->setText(row->text(0));
    cmbDatabase->setEditText(RowText(row, lcDatabase));
    txtComment->setText(RowText(row, lcComment));
    txtPassword->setText(RowText(row, lcPassword));
    if (cmbMode->isEnabled())
        cmbMode->setCurrentIndex(qBound(0, ToIntDef(RowText(row, lcMode), 0), 2));
    SetCheckOS(RowText(row, lcOS) != QLatin1String("0"));
    cmbCharacterSet->setCurrentIndex(0);
    SelectCharSet(RowText(row, lcCharSet));
    if (cmbAccessPoint->isEnabled())
        cmbAccessPoint->setCurrentIndex(qBound(0, ToIntDef(RowText(row, lcAccessPoint), 0), 1));
    cbxPersonalColor->SetSelected(
        static_cast<TColor>(ToIntDef(RowText(row, lcBackground), static_cast<int>(clBtnFace))));
}

bool TfrmLogon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstUserID && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            actOkExecute();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            actDelExecute();
            return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TqzObjectLogon TfrmLogon::LogonValues() const
{
    TqzObjectLogon logon;
    logon.UserID = txtUserID->text();
    logon.Password = txtPassword->text();
    logon.Database = cmbDatabase->currentText();
    logon.Mode = cmbMode->currentIndex();
    logon.CharSet = cmbCharacterSet->currentText();
    logon.AcsPoint = cmbAccessPoint->currentIndex();
    logon.Comment = txtComment->text();
    logon.BackgroundColor = cbxPersonalColor->Selected();
    logon.ForegroundColor = TqzConectionMgr::L_fncGetInvertColor(logon.BackgroundColor);
    logon.ForcedVersion = ForcedDBVersion;
    logon.Debug = ForceDebug;
    return logon;
}

bool TfrmLogon::ShowWindow(const QString& DBName, const QString& UserID, const QString& Password, int Mode,
                           const QString& i_sCharSet, bool OS, bool AutoPass, int p_nAcsPoint)
{
    TqzLogonRequest request{DBName, UserID, Password, Mode, i_sCharSet, OS, AutoPass, p_nAcsPoint};
    // A failed logon offers the dialog again with what was entered, until a logon succeeds
    // or the user cancels.
    for (;;) {
        TfrmLogon dialog(DialogOwner());
        QString charSet = request.CharSet;
        if (!request.UserID.isEmpty()) {
            dialog.txtUserID->setText(TrimControl(request.UserID));
            dialog.cmbDatabase->setEditText(TrimControl(request.DBName));
            dialog.txtPassword->setText(TrimControl(request.Password));
            dialog.SetCheckOS(request.OS);
            dialog.cmbMode->setCurrentIndex(qBound(0, request.Mode, 2));
            dialog.cmbAccessPoint->setCurrentIndex(qBound(0, request.AcsPoint, 1));
        } else {
            TqzRegistry reg;
            if (reg.OpenKeyReadOnly(DatabaseKeyPath())) {
                dialog.txtUserID->setText(reg.GetString(QStringLiteral("UserID"), QString()));
                dialog.cmbDatabase->setEditText(reg.GetString(QStringLiteral("Database"), QString()));
                dialog.txtComment->setText(reg.GetString(QStringLiteral("Comment"), QString()));
                dialog.SetCheckOS(reg.GetString(QStringLiteral("OS"), QStringLiteral("0")) !=
                                  QLatin1String("0"));
                dialog.cmbAccessPoint->setCurrentIndex(
                    qBound(0, reg.GetInteger(QStringLiteral("AccessPoint"), 0), 1));
                charSet = reg.GetString(QStringLiteral("CharSet"), QStringLiteral("UTF-8"));
                reg.CloseKey();
            }
        }
        dialog.AddNamedColors();
        try {
            dialog.LoadLogonList();
        } catch (const EAbort&) {
            return false;
        }
        if (request.AutoPass) {
            // A matching saved logon must not change what the command line asked for.
            dialog.cmbMode->setCurrentIndex(qBound(0, request.Mode, 2));
            dialog.cmbAccessPoint->setCurrentIndex(qBound(0, request.AcsPoint, 1));
        }
        dialog.SelectCharSet(charSet);
        dialog.LoadWindowSize();
        dialog.cmbDatabase->lineEdit()->deselect();

        if (!request.AutoPass && RunModalDialog(dialog) != QDialog::Accepted)
            return false;

        dialog.SaveWindowSize();
        switch (AttemptLogon([&] { PerformLogon(dialog.LogonValues()); })) {
        case TLogonOutcome::Cancelled:
            return false;
        case TLogonOutcome::Connected:
            SaveListAfterLogon(dialog);
            return true;
        case TLogonOutcome::Failed:
            break;
        }
        // The comment and colour are not handed on: a matching saved logon brings them back.
        request = TqzLogonRequest{dialog.cmbDatabase->currentText(),
                                  dialog.txtUserID->text(),
                                  dialog.txtPassword->text(),
                                  dialog.cmbMode->currentIndex(),
                                  dialog.cmbCharacterSet->currentText(),
                                  dialog.chkOS->isChecked(),
                                  false,
                                  dialog.cmbAccessPoint->currentIndex()};
    }
}

bool TfrmLogon::ShowWindowSysDBA(TqzConnection& DB, bool AutoConnect, int p_nAcsPoint)
{
    return RunSysDBALogon(DB.param(QStringLiteral("User_Name")), DB.param(QStringLiteral("Database")),
                          DB.param(QStringLiteral("Password")), AutoConnect, p_nAcsPoint,
                          [&DB](const QString& user, const QString& database, const QString& password) {
                              DB.setParam(QStringLiteral("Database"), database);
                              DB.setParam(QStringLiteral("User_Name"), user);
                              DB.setParam(QStringLiteral("Password"), password);
                              DB.setParam(QStringLiteral("AuthMode"), QStringLiteral("SysDBA"));
                              DB.open();
                          });
}

bool TfrmLogon::ShowWindowSysDBA(TqzObjectSession& session, bool AutoConnect, int p_nAcsPoint)
{
    if (AutoConnect) {
        // The session logs on with the connection's own credential, which no window sees.
        try {
            session.LogonSysDBA();
            return true;
        } catch (const EAbort&) {
            return false;
        } catch (const std::exception& e) {
            ShowException(QString::fromUtf8(e.what()));
        }
    }
    return RunSysDBALogon(session.UserName(), session.DatabaseName(), QString(), false, p_nAcsPoint,
                          [&session](const QString& user, const QString&, const QString& password) {
                              session.LogonSysDBA(user, password);
                          });
}

bool TfrmLogon::RunSysDBALogon(QString user, QString database, QString password, bool AutoConnect,
                               int p_nAcsPoint, const TqzSysDBAOpen& open)
{
    for (;;) {
        TfrmLogon dialog(DialogOwner());
        dialog.txtUserID->setText(TrimControl(user));
        dialog.cmbDatabase->setEditText(TrimControl(database));
        dialog.txtPassword->setText(TrimControl(password));
        dialog.cmbMode->setCurrentIndex(1);
        dialog.cmbMode->setEnabled(false);
        dialog.cmbAccessPoint->setCurrentIndex(qBound(0, p_nAcsPoint, 1));
        try {
            dialog.LoadLogonList();
        } catch (const EAbort&) {
            return false;
        }
        dialog.LoadWindowSize();
        dialog.cmbDatabase->lineEdit()->deselect();

        if (!AutoConnect && RunModalDialog(dialog) != QDialog::Accepted)
            return false;

        dialog.SaveWindowSize();
        user = dialog.txtUserID->text();
        database = dialog.cmbDatabase->currentText();
        password = dialog.txtPassword->text();
        switch (AttemptLogon([&] { open(user, database, password); })) {
        case TLogonOutcome::Cancelled:
            return false;
        case TLogonOutcome::Connected:
            SaveListAfterLogon(dialog);
            return true;
        case TLogonOutcome::Failed:
            break;
        }
        // The next dialog shows what was entered.
        AutoConnect = false;
    }
}

void SetLogonPerformer(TqzLogonPerformer performer)
{
    Performer() = std::move(performer);
}

void SetNetServiceNamesSource(TqzNetServiceNames source)
{
    NetServiceNames() = std::move(source);
}

void SetColorPicker(TqzColorPicker picker)
{
    ColorPicker() = std::move(picker);
}

void SetLogonImporter(TqzLogonImporter importer)
{
    Importer() = std::move(importer);
}

void RegisterLogonDialog()
{
    SetSysDBALogon([](TqzObjectSession& session, bool autoConnect) {
        return TfrmLogon::ShowWindowSysDBA(session, autoConnect, session.G_nAcsPoint);
    });
    TqzWindowRegistry::instance().SetLogonLauncher([](const TqzLogonRequest& r) {
        return TfrmLogon::ShowWindow(r.DBName, r.UserID, r.Password, r.Mode, r.CharSet, r.OS, r.AutoPass,
                                     r.AcsPoint);
    });
}
