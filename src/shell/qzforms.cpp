#include "shell/qzforms.h"

#include "common/qzcommondata.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"
#include "shell/qzmessages.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kTaskCaptionLength = 12;

// Sees the keys typed into any control of a child window before the control does, as the
// forms' key preview: Ctrl+PgUp and Ctrl+PgDn move between the form's pages and go no further.
class TqzKeyPreview : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_PageUp && key->key() != Qt::Key_PageDown))
            return false;
        for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            if (auto* form = qobject_cast<TqzForm*>(w)) {
                form->MovePage(key->key() == Qt::Key_PageUp ? -1 : 1);
                return true;
            }
        }
        return false;
    }
};

void InstallKeyPreview()
{
    static QPointer<TqzKeyPreview> preview;
    if (!preview) {
        preview = new TqzKeyPreview(qApp);
        qApp->installEventFilter(preview);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------

TqzTaskButton::TqzTaskButton(QWidget* parent)
    : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    setFixedSize(kMinimumWidth, 24);
    setFocusPolicy(Qt::NoFocus);
}

void TqzTaskButton::SetCaption(const QString& caption)
{
    setText(caption);
    QFont bold = font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(caption);
    setFixedWidth(std::max(kMinimumWidth, iconSize().width() + textWidth + 12));
}

void TqzTaskButton::paintEvent(QPaintEvent* event)
{
    QColor back;
    QColor fore;
    // Without a connection, or for a window no connection knows, the platform draws it.
    if (!frmMain || !frmMain->CurrentForm() || !frmMain->TaskColours(m_tag, back, fore)) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, back);
    QFont f = font();
    if (isChecked()) {
        f.setBold(true);
        p.setPen(QPen(fore, 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
    p.setFont(f);
    p.setPen(fore);
    const int imageWidth = iconSize().width();
    icon().paint(&p, QRect(3, 3, imageWidth, iconSize().height()));
    p.drawText(QRect(imageWidth + 5, 0, r.width() - imageWidth - 5, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---------------------------------------------------------------------------------------

void TqzConnectionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QColor back = option.palette.color(QPalette::Base);
    QColor fore = option.palette.color(QPalette::Text);
    auto* window = dynamic_cast<IObjectWindow*>(index.data(Qt::UserRole).value<QObject*>());
    // A connection without an identification colour of its own is drawn as any list's entry:
    // the colour rule would give it grey text on grey, which reads as a disabled entry.
    const int connection =
        window && ConectionMgr ? ConectionMgr->L_fncGetConnectionNo(window->WindowKey()) : 0;
    if (connection != 0 && frmMain && ConectionMgr->L_fncGetBackgroundColor(connection) != clBtnFace)
        frmMain->TaskColours(window->WindowKey(), back, fore);
    painter->fillRect(option.rect, back);
    painter->setPen(fore);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
}

// ---------------------------------------------------------------------------------------

TqzForm::TqzForm(QWidget* owner, const QString& sizeKey)
    : QWidget(nullptr)
    , m_useLowerName(AppOption.UseLowerName)
    , m_windowKey(TqzConectionMgr::NewWindowKey())
    , m_sizeKey(sizeKey)
{

    if (auto* objectWindow = dynamic_cast<IObjectWindow*>(owner))
        SetOwnerForm(objectWindow);
    else if (owner && owner == frmMain)
        SetOwnerForm(frmMain->CurrentForm());
    else if (auto* form = qobject_cast<TqzForm*>(owner))
        SetOwnerForm(form->OwnerForm());

    InstallKeyPreview();

    // Descendants that keep more than their size read it in their own constructor.
    TqzForm::LoadWindowSize();
}

TqzForm::~TqzForm()
{
    LeaveConnectionRegistry();
    ReleaseQueries();
    delete m_taskButton;
}

IObjectWindow* TqzForm::OwnerForm() const
{
    return m_ownerForm ? dynamic_cast<IObjectWindow*>(m_ownerForm.data()) : nullptr;
}

void TqzForm::SetOwnerForm(IObjectWindow* owner)
{
    QWidget* w = owner ? owner->Window() : nullptr;
    if (w == m_ownerForm)
        return;
    m_ownerForm = w;
    BindQueries();
}

TqzQuery* TqzForm::CreateQuery()
{
    auto* query = new TqzQuery(this);
    if (IObjectWindow* owner = OwnerForm())
        query->setConnection(owner->dbsMain());
    return query;
}

void TqzForm::BindQueries()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    for (TqzQuery* query : findChildren<TqzQuery*>()) {
        query->close();
        query->unprepare();
        query->setConnection(owner->dbsMain());
    }
}

void TqzForm::ReleaseQueries()
{
    for (TqzQuery* query : findChildren<TqzQuery*>()) {
        query->close();
        query->unprepare();
    }
}

void TqzForm::SetObjType(int type)
{
    if (type == m_objType)
        return;
    m_objType = type;
    SetIconIndex(type);
}

void TqzForm::SetIsNew(bool isNew)
{
    m_isNew = isNew;
    ChangedIsNew();
}

QString TqzForm::TaskCaption() const
{
    return m_taskButton ? m_taskButton->text() : QString();
}

void TqzForm::SetTaskCaption(const QString& caption)
{
    if (!m_taskButton)
        return;
    QString text = caption;
    if (text.size() > kTaskCaptionLength)
        text = text.left(kTaskCaptionLength) + QChar(0x2026);
    m_taskButton->SetCaption(text);
}

void TqzForm::MovePage(int step)
{
    QTabWidget* pages = PageControl();
    if (!pages || pages->count() <= 1)
        return;
    pages->setFocus();
    const int next = pages->currentIndex() + step;
    if (next >= 0 && next < pages->count())
        pages->setCurrentIndex(next);
}

QTabWidget* TqzForm::PageControl() const
{
    return findChild<QTabWidget*>();
}

void TqzForm::CreateTaskButton()
{
    if (!frmMain)
        return;
    if (!m_taskButton) {
        m_taskButton = new TqzTaskButton(frmMain->tolTask());
        m_taskButton->setObjectName(QStringLiteral("taskButton%1").arg(m_windowKey));
        connect(m_taskButton, &QToolButton::clicked, this, [this] { ShowFromTaskButton(); });
    }
    m_taskButton->setToolTip(windowTitle());
    m_taskButton->SetTag(m_windowKey);
    if (IObjectWindow* owner = OwnerForm()) {
        L_SELFINSTANCE_VALUE = m_windowKey;
        if (ConectionMgr)
            ConectionMgr->L_prcAddHandle(m_windowKey, owner->ConnectionNo());
    }
    m_taskButton->setIcon(windowIcon());
    frmMain->AddTaskButton(m_taskButton);
}

void TqzForm::SetIconIndex(int index)
{
    const QIcon icon = TqzImageList::instance().Icon(index);
    setWindowIcon(icon);
    if (frmMain) {
        if (QMdiSubWindow* sub = frmMain->SubWindowOf(this))
            sub->setWindowIcon(icon);
    }
    if (m_taskButton)
        m_taskButton->setIcon(icon);
}

void TqzForm::SetTaskTag(int value)
{
    if (m_taskButton && OwnerForm())
        m_taskButton->SetTag(value);
}

void TqzForm::SelectOwnerConnection()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || !frmMain)
        return;
    try {
        SetTaskTag(owner->WindowKey());
        // The form stays in front: the connection becomes current without its object window
        // coming forward.
        frmMain->SelectConnection(owner);
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("Databaseコネクション表示の切り替えに失敗しました。"),
                       MB_OK | MB_ICONWARNING);
    }
}

bool TqzForm::CloseQuery()
{
    bool result = true;
    if (m_modified) {
        // Named by its caption: the question may come for several windows in turn at the end.
        const QString question = QStringLiteral("情報が変更されています。コンパイルしますか？");
        const QString caption = windowTitle();
        const int answer =
            ShowMessageBox(caption.isEmpty() ? question : caption + QLatin1Char('\n') + question,
                           MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            result = false;
        } else if (answer == IDYES) {
            Compile(this);
            if (m_modified)
                result = false;
        }
    }
    if (result)
        SaveWindowSize();
    return result;
}

void TqzForm::Activate()
{
    if (frmMain)
        frmMain->SelectConnection(OwnerForm());
    if (m_taskButton)
        m_taskButton->setChecked(true);
}

QMdiSubWindow* TqzForm::ShowChild()
{
    if (!frmMain)
        return nullptr;
    QMdiArea* area = frmMain->MdiArea();
    if (QMdiSubWindow* sub = frmMain->SubWindowOf(this)) {
        if (m_loadedSize.isValid() && !sub->isMaximized() && !sub->isMinimized())
            sub->resize(m_loadedSize);
        frmMain->ActivateChild(this);
        frmMain->PlaceChildWindow(sub);
        return sub;
    }
    // Every child's first showing: over a maximised child it opens maximised; otherwise, and
    // as the size it is restored to, it takes its first size (stored, or given by the caller
    // through SizeFirstOpening until the maximising below has run).
    const QMdiSubWindow* front = area->currentSubWindow();
    const bool overMaximised = front && front->isMaximized() && front->isVisible();
    QMdiSubWindow* sub = frmMain->AddChildWindow(this);
    if (m_loadedSize.isValid())
        sub->resize(m_loadedSize);
    const bool keep = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    sub->show();
    // A size kept from a larger main window must not leave the window partly out of reach.
    frmMain->PlaceChildWindow(sub);
    area->setActiveSubWindow(sub);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keep);
    if (overMaximised) {
        // The opening code sizes the normal frame (the size it is restored to); then it is
        // maximised and laid out over the whole area.
        if (sub->isMaximized()) {
            sub->showNormal();
            frmMain->PlaceChildWindow(sub);
        }
        const QPointer<QMdiSubWindow> guard(sub);
        QMetaObject::invokeMethod(
            sub,
            [guard] {
                if (!guard || guard->isMinimized())
                    return;
                const QWidget* viewport = guard->parentWidget();
                if (guard->isMaximized() && viewport && guard->geometry() != viewport->rect())
                    guard->showNormal();
                if (!guard->isMaximized())
                    guard->showMaximized();
                if (QLayout* layout = guard->layout())
                    layout->activate();
            },
            Qt::QueuedConnection);
    }
    return sub;
}

void TqzForm::CloseWindow()
{
    if (QMdiSubWindow* sub = frmMain ? frmMain->SubWindowOf(this) : nullptr)
        sub->close();
    else
        close();
}

void TqzForm::SizeFirstOpening(const QSize& size)
{
    if (GuiSettings::ReadInt(SizeKey(), QStringLiteral("Width"), -1) >= 0 || !frmMain)
        return;
    QMdiSubWindow* frame = frmMain->SubWindowOf(this);
    // A maximised frame keeps filling the area: the size is the one it is restored to.
    if (!frame || frame->isMaximized() || frame->isMinimized())
        return;
    // A given size is widened where a tool bar would be cut.
    frame->resize(size.isValid() ? QSize(std::max(size.width(), FittedWidth()), size.height())
                                 : FittedFrameSize());
    // A designed size larger than the area of a small main window is moved and cut to fit.
    frmMain->PlaceChildWindow(frame);
}

QSize TqzForm::FittedFrameSize() const
{
    const QMdiSubWindow* frame = frmMain ? frmMain->SubWindowOf(this) : nullptr;
    if (!frame)
        return size();
    return frame->size().expandedTo(sizeHint().expandedTo(FittedNeed(true)) + (frame->size() - size()));
}

int TqzForm::FittedWidth() const
{
    const QMdiSubWindow* frame = frmMain ? frmMain->SubWindowOf(this) : nullptr;
    return frame ? FittedNeed(false).width() + frame->width() - width() : width();
}

QSize TqzForm::FittedNeed(bool columns) const
{
    QSize need(0, 0);
    // A tool bar's hint may leave out the buttons behind its extension: each button counts.
    for (const QToolBar* bar : findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(this))
            continue;
        int whole = 0;
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action); button && action->isVisible())
                whole += button->sizeHint().width() + bar->layout()->spacing();
        const QMargins margins = bar->contentsMargins();
        whole += margins.left() + margins.right() + 2 * bar->layout()->contentsMargins().left() +
                 bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar) +
                 bar->style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, bar);
        const int beside = std::max(0, width() - bar->width());
        need.setWidth(std::max(need.width(), whole + beside));
    }
    // Every column of a list, with its frame and scroll bar.
    for (const QTreeView* list : findChildren<QTreeView*>()) {
        if (!columns || !list->isVisibleTo(this))
            continue;
        const int columns = list->header()->length() + 2 * list->frameWidth() +
                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        const int beside = std::max(0, width() - list->viewport()->width() - 2 * list->frameWidth());
        need.setWidth(std::max(need.width(), columns + beside));
    }
    // Every scrolled page whole, without its scroll bars.
    for (const QScrollArea* area : findChildren<QScrollArea*>()) {
        if (!columns || !area->isVisibleTo(this) || !area->widget())
            continue;
        const QSize content = area->widget()->sizeHint().expandedTo(area->widget()->minimumSizeHint());
        const QSize beside(std::max(0, width() - area->viewport()->width()),
                           std::max(0, height() - area->viewport()->height()));
        need = need.expandedTo(content + beside);
    }
    return need;
}

void NotifyObjectChanged(IObjectWindow* connection, int objType)
{
    if (!frmMain || !connection)
        return;
    QWidget* window = connection->Window();
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* sub : frmMain->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        children << sub;
    // A window that closed meanwhile is passed over.
    for (const QPointer<QMdiSubWindow>& sub : children) {
        TqzObjectChangedEvent notice(window, objType);
        if (sub && sub->widget())
            QCoreApplication::sendEvent(sub->widget(), &notice);
    }
}

void TqzForm::Compile(QObject* /*sender*/)
{
}

void TqzForm::Reload(QObject* /*sender*/)
{
}

void TqzForm::DBChange(QObject* /*sender*/)
{
}

void TqzForm::LoadWindowSize()
{
    if (m_sizeKey.isEmpty())
        return;
    const QSize current = m_loadedSize.isValid() ? m_loadedSize : size();
    m_loadedSize = QSize(GuiSettings::ReadInt(m_sizeKey, QStringLiteral("Width"), current.width()),
                         GuiSettings::ReadInt(m_sizeKey, QStringLiteral("Height"), current.height()));
}

void TqzForm::SaveWindowSize()
{
    if (m_sizeKey.isEmpty())
        return;
    QWidget* frame = frmMain ? static_cast<QWidget*>(frmMain->SubWindowOf(this)) : nullptr;
    if (!frame)
        frame = this;
    // A maximised or minimised window keeps the size it had when last normal.
    if (frame->isMaximized() || frame->isMinimized())
        return;
    GuiSettings::WriteInt(m_sizeKey, QStringLiteral("Width"), frame->width());
    GuiSettings::WriteInt(m_sizeKey, QStringLiteral("Height"), frame->height());
}

void TqzForm::LeaveConnectionRegistry()
{
    if (ConectionMgr)
        ConectionMgr->L_prcRemoveHandle(m_windowKey);
}

QString TqzForm::GetSchemaPrefix(const QString& schema) const
{
    return GetRefSchemaPrefix(schema, schema);
}

QString TqzForm::GetRefSchemaPrefix(const QString& schema, const QString& baseSchema) const
{
    bool produce = true;
    if (SourceMode == smText) {
        switch (ScriptOption.Owner) {
        case 0:
            break;
        case 1: {
            IObjectWindow* owner = OwnerForm();
            produce = !owner || schema.trimmed() != owner->UserName();
            break;
        }
        case 2:
            produce = schema.trimmed() != baseSchema.trimmed();
            break;
        default:
            produce = false;
        }
    }
    if (!produce || schema.trimmed().isEmpty())
        return {};
    return QuoteIdentifier(schema) + QLatin1Char('.');
}

void TqzForm::PrepareControls()
{
    if (m_prepared)
        return;
    m_prepared = true;
    // With lower-case names allowed, no edit forces its text to upper case.
    if (!m_useLowerName)
        return;
    for (auto* edit : findChildren<TqzStrEdit*>())
        edit->SetCharCase(TEditCharCase::ecNormal);
    for (auto* combo : findChildren<TqzComboBox*>())
        combo->SetCharCase(TEditCharCase::ecNormal);
}

bool TqzForm::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        PrepareControls();
    if (event->type() == WM_DBCHANGE) {
        DBChange(this);
        return true;
    }
    if (event->type() == WM_RELOAD) {
        Reload(this);
        return true;
    }
    if (event->type() == WM_OBJECTCHANGED) {
        const auto* change = static_cast<TqzObjectChangedEvent*>(event);
        IObjectWindow* owner = OwnerForm();
        if (owner && owner->Window() == change->Connection && ListsObjects(change->ObjType))
            RunCommand(this, [this] { Reload(this); });
        return true;
    }
    return QWidget::event(event);
}

void TqzForm::closeEvent(QCloseEvent* event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    LeaveConnectionRegistry();
    event->accept();
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TqzForm::ShowModalWindow()
{
    if (frmMain)
        move(frmMain->geometry().center() - rect().center());
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    show();
    {
        // The caller's windows stay while this one is open: a close asked for meanwhile closes
        // this window first (with its questions) and runs once it has gone.
        const TqzLocalWait wait(TqzLocalWait::CloseWindows({this}), TqzLocalWait::Input::Free, {this});
        loop.exec();
    }
    m_modalLoop = nullptr;
}

void TqzForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && m_taskButton)
        m_taskButton->setToolTip(windowTitle());
    QWidget::changeEvent(event);
}

void TqzForm::ShowFromTaskButton()
{
    if (frmMain)
        frmMain->ActivateChild(this);
}

bool FillConnectionBox(QComboBox& box, IObjectWindow* own)
{
    box.clear();
    if (frmMain) {
        const QComboBox* source = frmMain->cmbDBName();
        for (int i = 0; i < source->count(); ++i)
            box.addItem(source->itemText(i), source->itemData(i));
    } else if (own) {
        box.addItem(own->ConnectionText(), QVariant::fromValue<QObject*>(own->Window()));
    }
    // By the window rather than the session id: two databases can give a session the same id.
    for (int i = 0; i < box.count(); ++i) {
        if (own && box.itemData(i).value<QObject*>() == own->Window()) {
            box.setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
