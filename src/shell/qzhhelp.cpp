#include "shell/qzhhelp.h"

#include "common/qzsubdialogs.h"
#include "platform/folders/folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

const QString kMissingPage = QStringLiteral("ヘルプページが見つかりません。\n%1");
const QString kOpenFailed = QStringLiteral("ヘルプページを開けませんでした。\n%1");

QUrl pageUrl(const QString& folder, const QString& page)
{
    const QString path = QDir(folder).filePath(page);
    return QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}

// F1 alone: with Shift, Ctrl, Alt or Meta it is another key.
bool IsHelpKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers chord =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key.key() == Qt::Key_F1 && chord == Qt::NoModifier;
}

} // namespace

int HelpContextOf(const QWidget* widget)
{
    // A child window that holds the focus itself (its page tab was clicked, say) stands for the
    // form it frames, which is its child, not its parent.
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(widget); sub && sub->widget())
        widget = sub->widget();
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

THelpViewer::THelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 640);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);

    auto* bar = new QToolBar(this);
    QAction* back = bar->addAction(QStringLiteral("戻る"), m_browser, &QTextBrowser::backward);
    QAction* forward = bar->addAction(QStringLiteral("進む"), m_browser, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("目次"), this, [this] { m_browser->setSource(m_contents); });
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Quillstone for Oracle ヘルプ") : title);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser);
}

bool THelpViewer::ShowPage(const QUrl& page, const QUrl& contents)
{
    if (!QFileInfo(page.toLocalFile()).isReadable())
        return false;
    m_contents = contents.isEmpty() ? page : contents;
    m_browser->setSource(page);
    show();
    raise();
    activateWindow();
    return true;
}

THTMLHelp::THTMLHelp(QObject* owner)
    : QObject(owner)
{
    OpenUrl = [this](const QUrl& url) { return showInViewer(url); };
    ShowPopup = [](const QPoint& pos, const QString& text) { QWhatsThis::showText(pos, text); };
    ShowError = [](const QString& text) { ShowMessageBox(text, MB_ICONERROR); };
    if (qApp)
        qApp->installEventFilter(this);
}

QString THTMLHelp::helpFile() const
{
    if (!m_helpFile.isEmpty())
        return m_helpFile;
    return QDir(Folders::programDir()).filePath(QStringLiteral("help"));
}

QUrl THTMLHelp::contextUrl(qintptr context) const
{
    return pageUrl(helpFile(), QString::number(context) + QStringLiteral(".html"));
}

QUrl THTMLHelp::contentsUrl() const
{
    return pageUrl(helpFile(), QStringLiteral("index.html"));
}

QString THTMLHelp::popupText(qintptr context) const
{
    QFile file(QDir(helpFile()).filePath(QStringLiteral("cshelp.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString wanted = QString::number(context);
    QStringList text;
    bool inTopic = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String(".topic"))) {
            if (inTopic)
                break;
            inTopic = trimmed.mid(6).trimmed() == wanted;
            continue;
        }
        if (inTopic)
            text << trimmed;
    }
    return text.join(QLatin1Char('\n')).trimmed();
}

THTMLHelp::~THTMLHelp()
{
    delete m_viewer;
}

bool THTMLHelp::showInViewer(const QUrl& url)
{
    if (!m_viewer) {
        // A window of its own beside the main window, closed with it.
        auto* ownerWidget = qobject_cast<QWidget*>(parent());
        QWidget* mainWindow = ownerWidget ? ownerWidget->window() : nullptr;
        m_viewer = new THelpViewer(mainWindow);
        if (mainWindow)
            m_viewer->move(mainWindow->geometry().center() - m_viewer->rect().center());
    }
    return m_viewer->ShowPage(url, contentsUrl());
}

bool THTMLHelp::showPage(const QUrl& url, const QString& expectedPage)
{
    if (url.isEmpty()) {
        ShowError(kMissingPage.arg(QDir::toNativeSeparators(QDir(helpFile()).filePath(expectedPage))));
        return false;
    }
    if (!OpenUrl(url)) {
        ShowError(kOpenFailed.arg(url.toString()));
        return false;
    }
    return true;
}

bool THTMLHelp::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !IsHelpKey(*key))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The override climbs from the focused control to its window; arriving at the window
        // unaccepted means no control wants F1 for itself.
        m_helpKeyFrom = nullptr;
        if (widget->isWindow()) {
            QWidget* focus = QApplication::focusWidget();
            m_helpKeyFrom = focus && focus->window() == widget ? focus : widget;
            // No control has the focus (a child window that has just opened): the active
            // child window's form is the one in front.
            if (!focus)
                if (const auto* area = widget->findChild<QMdiArea*>(); area && area->activeSubWindow())
                    m_helpKeyFrom = area->activeSubWindow();
        }
        return false;
    }
    // The key press comes only when no shortcut took F1.
    if (!m_helpKeyFrom)
        return false;
    if (qobject_cast<THelpViewer*>(m_helpKeyFrom->window())) {
        // Help on the help window would only take the reader away from the page.
        m_helpKeyFrom = nullptr;
        key->accept();
        return true;
    }
    const int context = HelpContextOf(m_helpKeyFrom);
    m_helpKeyFrom = nullptr;
    bool callHelp = true;
    if (context > 0)
        OnApplicationHelp(HELP_CONTEXT, context, callHelp);
    else
        OnApplicationHelp(HELP_CONTENTS, 0, callHelp);
    key->accept();
    return true;
}

bool THTMLHelp::OnApplicationHelp(quint16 command, qintptr data, bool& callHelp)
{
    // A help file of another kind (an old .hlp, say) is left to whoever set it.
    const QFileInfo help(helpFile());
    if (!m_helpFile.isEmpty() && !help.isDir() && !help.suffix().isEmpty())
        return false;
    callHelp = false;
    switch (command) {
    case HELP_CONTEXT:
        showPage(contextUrl(data), QString::number(data) + QStringLiteral(".html"));
        break;
    case HELP_CONTENTS:
    case HELP_FINDER:
        showPage(contentsUrl(), QStringLiteral("index.html"));
        break;
    case HELP_CONTEXTPOPUP: {
        const QUrl page = contextUrl(data);
        if (!page.isEmpty() && OpenUrl(page))
            break;
        const QString text = popupText(data);
        if (!text.isEmpty())
            ShowPopup(m_popupPos, text);
        break;
    }
    case HELP_SETPOPUP_POS:
        m_popupPos = QPoint(int(data & 0xFFFF), int((data >> 16) & 0xFFFF));
        break;
    default:
        break;
    }
    return false;
}
