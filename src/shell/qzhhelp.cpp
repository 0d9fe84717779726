#include "shell/qzhhelp.h"

#include "common/qzsubdialogs.h"
#include "platform/folders/folders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWhatsThis>

namespace {

const QString kMissingPage = QStringLiteral("ヘルプページが見つかりません。\n%1");
const QString kOpenFailed = QStringLiteral("ヘルプページを開けませんでした。\n%1");

QUrl pageUrl(const QString& folder, const QString& page)
{
    const QString path = QDir(folder).filePath(page);
    return QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}

} // namespace

THTMLHelp::THTMLHelp(QObject* owner)
    : QObject(owner)
{
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    ShowPopup = [](const QPoint& pos, const QString& text) { QWhatsThis::showText(pos, text); };
    ShowError = [](const QString& text) { ShowMessageBox(text, MB_ICONERROR); };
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
