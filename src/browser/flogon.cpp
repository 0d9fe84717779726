#include "browser/flogon.h"

#include "browser/fconnection.h"
#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "browser/qzobjectsession.h"
#include "browser/savedlogonmodel.h"
#include "browser/savedlogons.h"
#include "common/qzcolordlg.h"
#include "common/qzcommondata.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzlogonahead.h"
#include "shell/cmdline.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzimages.h"
#include "shell/qzwinreg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QEvent>
#include <QEventLoop>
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
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int kDesignWidth = 380;
constexpr int kDesignHeight = 470;
constexpr int kMinimumHeight = 420;
constexpr int kMaxText = 255;

const QString kSampleIdentifier = QStringLiteral("sample:");

QString GuiKeyPath(const QString& sub)
{
    return kSettingsRootKey.toString() + QStringLiteral("\\GUI\\") + sub;
}

} // namespace

// The dialog's size and list column widths as the settings keep them.
struct LogonDialogLayout
{
    int Width = kDesignWidth;
    int Height = kDesignHeight;
    int UserIDWidth = 85;
    int DatabaseWidth = 100;
    int CommentWidth = 119;

    // Values the settings do not hold stay as they are.
    void Load();
    void Save() const;
};

namespace {

// The database box takes connect identifiers in upper case, except the file path of a
// sample database, which names a file on a case-sensitive file system.
QString DatabaseBoxText(const QString& text)
{
    if (text.startsWith(kSampleIdentifier, Qt::CaseInsensitive))
        return kSampleIdentifier + text.mid(kSampleIdentifier.size());
    return text.toUpper();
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

// Runs a logon, then saves the saved logon list. A failed logon is shown to the user and
// answers nothing: the dialog comes back. A quiet stop answers false. Once connected the
// window is open: a list that cannot be saved is reported, and must not log on again.
std::optional<bool> RunLogon(const std::function<void()>& logon, const std::function<void()>& saveList)
{
    try {
        logon();
    } catch (const EAbort&) {
        return false;
    } catch (const EDatabaseError& e) {
        ShowException(e.message());
        return std::nullopt;
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    try {
        saveList();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    return true;
}

// A logon that goes on without showing the dialog (the command line's, with its password):
// the values the dialog would hold, taken from the same places, and the same settings written
// back, without building the dialog's controls.
class DirectLogon
{
public:
    explicit DirectLogon(const TqzLogonRequest& request)
        : m_os(request.OS)
        , m_mode(qBound(0, request.Mode, 2))
        , m_accessPoint(qBound(0, request.AcsPoint, 1))
    {
        // OS authentication empties the user and password; the boxes hold 255 characters.
        if (!m_os) {
            m_values.UserID = TrimBlanksAndControls(request.UserID).left(kMaxText);
            m_values.Password = TrimBlanksAndControls(request.Password).left(kMaxText);
        }
        m_values.Database = TrimBlanksAndControls(request.DBName).left(kMaxText);
        m_values.CharSet = LogonCharacterSets().constFirst();
        m_requestedCharSet = request.CharSet;
    }

    // Reads what the dialog reads before a logon; false when the logon ends quietly (the
    // client's list of net service names stopped it).
    bool Load()
    {
        try {
            QStringList names;
            ReadNetServiceNames(names); // only for its failures: nobody sees the names
        } catch (const EAbort&) {
            return false;
        }
        m_list.Load();
        // A saved logon of this user and database supplies the comment, character set and
        // colour; the mode, access point and the password given on the command line stay as
        // asked (the secret store is not asked at all).
        const int match = m_list.LastMatch(m_values.UserID, m_values.Database);
        if (match >= 0) {
            const SavedLogon& logon = m_list.At(match);
            m_values.Comment = logon.Comment.left(kMaxText);
            SelectCharSet(logon.CharSet);
            m_values.BackgroundColor = logon.BackgroundColor;
        }
        SelectCharSet(m_requestedCharSet);
        m_layout.Load();
        return true;
    }

    TqzObjectLogon Values() const
    {
        TqzObjectLogon logon;
        logon.UserID = m_values.UserID;
        logon.Password = m_values.Password;
        logon.Database = m_values.Database;
        logon.Mode = m_mode;
        logon.CharSet = m_values.CharSet;
        logon.AcsPoint = m_accessPoint;
        logon.Comment = m_values.Comment;
        logon.BackgroundColor = m_values.BackgroundColor;
        logon.ForegroundColor = TqzConectionMgr::L_fncGetInvertColor(logon.BackgroundColor);
        logon.ForcedVersion = ForcedDBVersion;
        logon.Debug = ForceDebug;
        return logon;
    }

    void SaveWindowSize() const { m_layout.Save(); }

    // The order and the last values; the entry itself is saved only from the dialog.
    void SaveLogonList()
    {
        LogonValuesToSave values = m_values;
        values.Mode = m_mode;
        values.OS = m_os;
        values.AccessPoint = m_accessPoint;
        m_list.WriteOrder(&values);
    }

    // What the dialog offers after a failed logon.
    TqzLogonRequest RetryRequest() const
    {
        return TqzLogonRequest{
            m_values.Database, m_values.UserID, m_values.Password, m_mode, m_values.CharSet, m_os, false,
            m_accessPoint};
    }

private:
    void SelectCharSet(const QString& name)
    {
        if (LogonCharacterSets().contains(name))
            m_values.CharSet = name;
    }

    LogonValuesToSave m_values;
    bool m_os;
    int m_mode;
    int m_accessPoint;
    QString m_requestedCharSet;
    SavedLogonList m_list;
    LogonDialogLayout m_layout;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TColorBoxEx

TColorBoxEx::TColorBoxEx(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(24, 14));
    addItem(LogonColorSwatch(clBtnFace, iconSize()), CustomCaption(), QVariant::fromValue<uint>(clBtnFace));
    connect(this, &QComboBox::activated, this, &TColorBoxEx::Activated);
}

QString TColorBoxEx::CustomCaption()
{
    return QStringLiteral("カスタム...");
}

void TColorBoxEx::AddColor(const QString& caption, TColor color)
{
    addItem(LogonColorSwatch(color, iconSize()), caption, QVariant::fromValue<uint>(color));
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
    setItemIcon(0, LogonColorSwatch(color, iconSize()));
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

TfrmLogon::~TfrmLogon()
{
    if (m_passwordPending)
        ShowStoreWait(false);
}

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

    m_logons = new SavedLogonModel(this);
    lstUserID = new QTreeView(this);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    lstUserID->setModel(m_logons);
    lstUserID->setRootIsDecorated(false);
    lstUserID->setItemsExpandable(false);
    lstUserID->setUniformRowHeights(true);
    lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstUserID->setIconSize(QSize(16, 16));
    m_logons->SetSwatchSize(lstUserID->iconSize());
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
    connect(lstUserID->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (SelectedRow() >= 0)
            lstUserIDSelectItem();
        UpdateActions();
    });
    connect(lstUserID, &QTreeView::doubleClicked, this, [this] { actOkExecute(); });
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

const SavedLogonList& TfrmLogon::SavedLogons() const
{
    return m_logons->List();
}

int TfrmLogon::SelectedRow() const
{
    const QModelIndexList rows = lstUserID->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString TfrmLogon::SecretKey(const QString& userID, const QString& database, int mode)
{
    return SavedLogonList::SecretKey(userID, database, mode);
}

void TfrmLogon::TakeOverPassword(int row)
{
    const quint64 request = ++m_passwordRequest;
    m_passwordPending = true;
    // The store may take a moment (or not answer at all): the status bar says what is awaited.
    ShowStoreWait(true);
    m_logons->List().RequestPassword(row, this, [this, request](const QString& password) {
        if (request != m_passwordRequest)
            return; // another logon was taken over since
        m_passwordPending = false;
        ShowStoreWait(false);
        // A box typed into keeps its text; one disabled by OS authentication stays empty.
        if (!txtPassword->isModified() && txtPassword->isEnabled())
            txtPassword->setText(password);
        if (m_passwordWaiter)
            m_passwordWaiter->quit();
    });
}

void TfrmLogon::ShowStoreWait(bool waiting)
{
    if (frmMain)
        frmMain->ShowMessage(waiting ? QStringLiteral("パスワード保管庫の応答を待っています...") : QString(),
                             nullptr);
}

void TfrmLogon::WaitForPassword()
{
    if (!m_passwordPending)
        return;
    // The store answers or times out; no window is shown, nor closed, meanwhile.
    const TqzLocalWait wait;
    QEventLoop loop;
    m_passwordWaiter = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_passwordWaiter = nullptr;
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
    const int selected = SelectedRow();
    actUp->setEnabled(selected > 0);
    actDown->setEnabled(selected >= 0 && selected < m_logons->rowCount() - 1);
    actDel->setEnabled(selected >= 0);
    actImport->setEnabled(static_cast<bool>(Importer()));
    actOk->setEnabled(chkOS->isChecked() || (!txtUserID->text().isEmpty() && !txtPassword->text().isEmpty()));
    btnOk->setEnabled(actOk->isEnabled());
}

void LogonDialogLayout::Load()
{
    TqzRegistry reg;
    if (reg.OpenKeyReadOnly(GuiKeyPath(QStringLiteral("LOGON")))) {
        Width = reg.GetInteger(QStringLiteral("Width"), kDesignWidth);
        Height = qMax(kMinimumHeight, reg.GetInteger(QStringLiteral("Height"), kDesignHeight));
        reg.CloseKey();
    }
    if (reg.OpenKeyReadOnly(GuiKeyPath(QStringLiteral("LOGON\\LISTCOLWIDTH")))) {
        UserIDWidth = reg.GetInteger(QStringLiteral("UserID"), 85);
        DatabaseWidth = reg.GetInteger(QStringLiteral("Database"), 100);
        CommentWidth = reg.GetInteger(QStringLiteral("Comment"), 119);
        reg.CloseKey();
    }
}

void LogonDialogLayout::Save() const
{
    try {
        TqzRegistry reg;
        if (reg.OpenKey(GuiKeyPath(QStringLiteral("LOGON")), true)) {
            reg.WriteInteger(QStringLiteral("Width"), Width);
            reg.WriteInteger(QStringLiteral("Height"), Height);
            reg.CloseKey();
        }
        if (reg.OpenKey(GuiKeyPath(QStringLiteral("LOGON\\LISTCOLWIDTH")), true)) {
            reg.WriteInteger(QStringLiteral("UserID"), UserIDWidth);
            reg.WriteInteger(QStringLiteral("Database"), DatabaseWidth);
            reg.WriteInteger(QStringLiteral("Comment"), CommentWidth);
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

LogonDialogLayout TfrmLogon::Layout() const
{
    LogonDialogLayout layout;
    layout.Width = width();
    layout.Height = height();
    layout.UserIDWidth = lstUserID->columnWidth(0);
    layout.DatabaseWidth = lstUserID->columnWidth(1);
    layout.CommentWidth = lstUserID->columnWidth(2);
    return layout;
}

void TfrmLogon::LoadWindowSize()
{
    LogonDialogLayout layout = Layout();
    layout.Load();
    resize(layout.Width, layout.Height);
    lstUserID->setColumnWidth(0, layout.UserIDWidth);
    lstUserID->setColumnWidth(1, layout.DatabaseWidth);
    lstUserID->setColumnWidth(2, layout.CommentWidth);
}

void TfrmLogon::SaveWindowSize()
{
    Layout().Save();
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

    lstUserID->selectionModel()->blockSignals(true);
    m_logons->Reload();
    lstUserID->selectionModel()->blockSignals(false);

    // Take over the values of the saved logon matching the typed user and database.
    const SavedLogonList& list = m_logons->List();
    const int match = list.LastMatch(txtUserID->text(), cmbDatabase->currentText());
    if (match >= 0) {
        const SavedLogon& logon = list.At(match);
        txtComment->setText(logon.Comment);
        txtPassword->setText(QString());
        TakeOverPassword(match);
        if (cmbMode->isEnabled())
            cmbMode->setCurrentIndex(qBound(0, logon.Mode, 2));
        SelectCharSet(logon.CharSet);
        if (cmbAccessPoint->isEnabled())
            cmbAccessPoint->setCurrentIndex(qBound(0, logon.AccessPoint, 1));
        cbxPersonalColor->setCurrentIndex(0);
        cbxPersonalColor->SetSelected(logon.BackgroundColor);
    }
    UpdateActions();
}

void TfrmLogon::SaveLogonList(bool Connected)
{
    LogonValuesToSave values;
    values.UserID = txtUserID->text();
    values.Database = cmbDatabase->currentText();
    values.Password = txtPassword->text();
    values.Comment = txtComment->text();
    values.Mode = cmbMode->currentIndex();
    values.OS = chkOS->isChecked();
    values.CharSet = cmbCharacterSet->currentText();
    values.AccessPoint = cmbAccessPoint->currentIndex();
    values.BackgroundColor = cbxPersonalColor->Selected();

    SavedLogonList& list = m_logons->List();
    list.WriteOrder(Connected ? &values : nullptr);
    if (chkSave->isChecked())
        list.SaveEntry(values, Connected);
}

void TfrmLogon::actOkExecute()
{
    txtUserID->setText(TrimBlanksAndControls(txtUserID->text()));
    txtPassword->setText(TrimBlanksAndControls(txtPassword->text()));
    cmbDatabase->setEditText(TrimBlanksAndControls(cmbDatabase->currentText()));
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
    // No logon goes out without its password (a failed one counts against the account): a
    // saved entry whose password is not kept waits for it, as the greyed 接続 button does.
    if (!chkOS->isChecked() && txtPassword->text().isEmpty()) {
        txtPassword->setFocus();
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
    const int index = SelectedRow();
    const int target = index + delta;
    if (index < 0 || target < 0 || target >= m_logons->rowCount())
        return;
    // The moved row stays selected; its values are in the boxes already.
    lstUserID->selectionModel()->blockSignals(true);
    m_logons->MoveRow(index, target);
    lstUserID->setCurrentIndex(m_logons->index(target, 0));
    lstUserID->selectionModel()->blockSignals(false);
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
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    m_logons->RemoveRow(selected);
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
    const bool imported = Importer()(m_logons->List());
    if (imported)
        LoadLogonList();
    else
        m_logons->Refresh();
}

void TfrmLogon::lstUserIDSelectItem()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const SavedLogon& logon = m_logons->List().At(row);
    txtUserID->setText(logon.UserID);
    cmbDatabase->setEditText(logon.Database);
    txtComment->setText(logon.Comment);
    txtPassword->setText(QString());
    TakeOverPassword(row);
    if (cmbMode->isEnabled())
        cmbMode->setCurrentIndex(qBound(0, logon.Mode, 2));
    SetCheckOS(logon.OSAuthentication());
    cmbCharacterSet->setCurrentIndex(0);
    SelectCharSet(logon.CharSet);
    if (cmbAccessPoint->isEnabled())
        cmbAccessPoint->setCurrentIndex(qBound(0, logon.AccessPoint, 1));
    cbxPersonalColor->SetSelected(logon.BackgroundColor);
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
        if (request.AutoPass && !request.UserID.isEmpty()) {
            // No dialog is shown: none is built.
            DirectLogon direct(request);
            if (!direct.Load())
                return false;
            direct.SaveWindowSize();
            // The logon made ahead with these values has ended: the new window's first queries
            // are short, and one that lasts shows the wait cursor through the call runner.
            std::optional<TqzQuietWaitCursors> quiet;
            if (LogonAheadEnded())
                quiet.emplace();
            if (const std::optional<bool> done =
                    RunLogon([&] { PerformLogon(direct.Values()); }, [&] { direct.SaveLogonList(); }))
                return *done;
            request = direct.RetryRequest();
            continue;
        }
        TfrmLogon dialog(DialogOwner());
        QString charSet = request.CharSet;
        if (!request.UserID.isEmpty()) {
            dialog.txtUserID->setText(TrimBlanksAndControls(request.UserID));
            dialog.cmbDatabase->setEditText(TrimBlanksAndControls(request.DBName));
            dialog.txtPassword->setText(TrimBlanksAndControls(request.Password));
            dialog.SetCheckOS(request.OS);
            dialog.cmbMode->setCurrentIndex(qBound(0, request.Mode, 2));
            dialog.cmbAccessPoint->setCurrentIndex(qBound(0, request.AcsPoint, 1));
        } else {
            LastLogonValues last;
            if (SavedLogonList::ReadLastValues(last)) {
                dialog.txtUserID->setText(last.UserID);
                dialog.cmbDatabase->setEditText(last.Database);
                dialog.txtComment->setText(last.Comment);
                dialog.SetCheckOS(last.OS);
                dialog.cmbAccessPoint->setCurrentIndex(qBound(0, last.AccessPoint, 1));
                charSet = last.CharSet;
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
        // With no saved logon to pick, typing starts in the user box.
        if (dialog.m_logons->rowCount() == 0)
            dialog.txtUserID->setFocus();

        if (request.AutoPass)
            dialog.WaitForPassword();
        else if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;

        dialog.SaveWindowSize();
        if (const std::optional<bool> done =
                RunLogon([&] { PerformLogon(dialog.LogonValues()); }, [&] { dialog.SaveLogonList(true); }))
            return *done;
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
        dialog.txtUserID->setText(TrimBlanksAndControls(user));
        dialog.cmbDatabase->setEditText(TrimBlanksAndControls(database));
        dialog.txtPassword->setText(TrimBlanksAndControls(password));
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

        if (AutoConnect)
            dialog.WaitForPassword();
        else if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;

        dialog.SaveWindowSize();
        user = dialog.txtUserID->text();
        database = dialog.cmbDatabase->currentText();
        password = dialog.txtPassword->text();
        if (const std::optional<bool> done =
                RunLogon([&] { open(user, database, password); }, [&] { dialog.SaveLogonList(true); }))
            return *done;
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

void StartLogonAhead(const TqzLogonRequest& request)
{
    if (request.AutoPass && !request.UserID.isEmpty() && !Performer())
        TqzObjectSession::LogonAhead(DirectLogon(request).Values());
}

void RegisterLogonDialog()
{
    SetLogonImporter([](SavedLogonList& list) {
        bool imported = false;
        RunCommand(QApplication::activeModalWidget(), [&] { imported = TfrmConnection::ShowWindow(list); });
        return imported;
    });
    SetSysDBALogon([](TqzObjectSession& session, bool autoConnect) {
        return TfrmLogon::ShowWindowSysDBA(session, autoConnect, session.G_nAcsPoint);
    });
    TqzWindowRegistry::instance().SetLogonLauncher([](const TqzLogonRequest& r) {
        return TfrmLogon::ShowWindow(r.DBName, r.UserID, r.Password, r.Mode, r.CharSet, r.OS, r.AutoPass,
                                     r.AcsPoint);
    });
}
