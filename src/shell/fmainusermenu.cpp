// The main window's menus built from files and settings: user commands, reports, the web
// pages of the help menu and the information check.

#include "shell/fmain.h"

#include "common/qzcolordlg.h"
#include "common/qzoption.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzhhelp.h"
#include "shell/qzimages.h"
#include "shell/qzinfocheck.h"
#include "shell/qzusermenu.h"
#include "shell/qzwinreg.h"
#include "shell/usercommandfile.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

constexpr int kNewsImage = 118;
constexpr int kNewFeaturesHelpContext = 50;

// Removes the generated entries: everything above the menu's first separator.
void ClearGeneratedEntries(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        if (a->isSeparator())
            break;
        menu->removeAction(a);
        a->deleteLater();
    }
}

QAction* FirstSeparator(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            return a;
    }
    return nullptr;
}

// Only web pages are opened: an address from the settings never starts a program.
void OpenWebPage(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

// A generated entry goes to the current connection window's handler; the connection window
// reports what it handles itself, so errors stop here.
void HandToConnection(const std::function<void(IObjectWindow&, QAction&)>& handler, IObjectWindow* current,
                      QAction* entry)
{
    if (!current || !handler)
        return;
    try {
        handler(*current, *entry);
    } catch (...) {
    }
}

} // namespace

void TfrmMain::SetCommandList()
{
    QMenu* menu = Menu(QStringLiteral("mnuCommandMenu"));
    ClearGeneratedEntries(menu);
    QAction* separator = FirstSeparator(menu);
    for (const TqzUserCommandEntry& command : ReadUserCommandEntries(UserCommandFolder())) {
        auto* entry = new QAction(command.Name, menu);
        entry->setData(command.Seq);
        entry->setShortcut(command.ShortCut);
        entry->setEnabled(static_cast<bool>(OnUserCommandClick));
        connect(entry, &QAction::triggered, this, [this, entry] { mnuUserCommandClick(entry); });
        menu->insertAction(separator, entry);
        addAction(entry); // its shortcut works wherever the focus is
    }
    ForEachObjectWindow([](IObjectWindow* w) { w->SetCommandList(); }, true);
}

void TfrmMain::SetReportList()
{
    QMenu* menu = Menu(QStringLiteral("mnuReportMenu"));
    ClearGeneratedEntries(menu);
    QAction* separator = FirstSeparator(menu);
    for (const TqzReportEntry& report : ReadReportEntries(DataDir + QStringLiteral("xlsdef"))) {
        auto* entry = new QAction(report.Name, menu);
        entry->setData(report.Tag);
        connect(entry, &QAction::triggered, this, [this, entry] { mnuReportClick(entry); });
        menu->insertAction(separator, entry);
    }
    actToolReportSetupUpdate();
    ForEachObjectWindow([](IObjectWindow* w) { w->SetReportList(); }, true);
}

void TfrmMain::actToolReportSetupUpdate()
{
    QMenu* menu = Menu(QStringLiteral("mnuReportMenu"));
    if (!menu)
        return;
    IObjectWindow* current = CurrentForm();
    const bool enabled = OnReportClick && current && current->SelectedObjectCount() > 0;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            break;
        a->setEnabled(enabled);
    }
}

void TfrmMain::mnuUserCommandClick(QAction* entry)
{
    HandToConnection(OnUserCommandClick, CurrentForm(), entry);
}

void TfrmMain::mnuReportClick(QAction* entry)
{
    HandToConnection(OnReportClick, CurrentForm(), entry);
}

void TfrmMain::SetHomePage()
{
    const TqzWebAddresses addresses = ReadWebAddresses();
    QMenu* menu = Menu(QStringLiteral("mnuHelpHomePage"));
    menu->clear();
    TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    const struct
    {
        const char* Action;
        const char* Window;
        QString Address;
    } pages[] = {{"actHelpHomePageTop", "HomePageTop", addresses.ProductPage},
                 {"actHelpHomePageFAQ", "HomePageFAQ", addresses.FAQPage}};
    for (const auto& page : pages) {
        const QString window = QString::fromLatin1(page.Window);
        if (page.Address.trimmed().isEmpty()) {
            registry.UnregisterCreator(window);
            continue;
        }
        const QString address = page.Address;
        registry.RegisterCreator(window, [address](IObjectWindow*) { OpenWebPage(address); });
        menu->addAction(Action(QString::fromLatin1(page.Action)));
    }
    menu->menuAction()->setEnabled(!menu->isEmpty());
    Action(QStringLiteral("mnuQzInfo"))->setEnabled(!addresses.InformationPage.trimmed().isEmpty());
}

void TfrmMain::prcCheckQZInfoUpdated()
{
    const QString newsFile = ReadWebAddresses().NewsFile;
    // Without an address there is nothing to ask.
    if (newsFile.trimmed().isEmpty())
        return;
    if (!m_infoCheck) {
        m_infoCheck = new TqzInfoCheck(this);
        connect(m_infoCheck, &TqzInfoCheck::Finished, this, [this] {
            QAction* info = Action(QStringLiteral("mnuQzInfo"));
            info->setIcon(m_infoCheck->ExistNewQzInfo() ? TqzImageList::instance().Icon(kNewsImage)
                                                        : QIcon());
            info->setProperty("imageIndex", m_infoCheck->ExistNewQzInfo() ? kNewsImage : -1);
            menuBar()->update();
        });
    }
    m_infoCheck->Start(newsFile, AppOption.CheckInternet);
}

void TfrmMain::mnuQzInfoClick()
{
    const TqzWebAddresses addresses = ReadWebAddresses();
    if (!m_infoCheck)
        m_infoCheck = new TqzInfoCheck(this);
    if (!addresses.NewsFile.trimmed().isEmpty() && !m_infoCheck->MarkSeen(addresses.NewsFile))
        return;
    OpenWebPage(addresses.InformationPage);
}

void TfrmMain::mnuNewFeaturesClick()
{
    bool callHelp = true;
    if (m_help->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kNewFeaturesHelpContext, callHelp)) {
        bool again = true;
        m_help->OnApplicationHelp(THTMLHelp::HELP_CONTENTS, 0, again);
    }
}
