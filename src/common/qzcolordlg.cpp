#include "common/qzcolordlg.h"

#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

const QString kColorsKey = kSettingsRootKey.toString() + QStringLiteral("\\COLORS");
const QString kWebKey = kSettingsRootKey.toString() + QStringLiteral("\\WEB");
constexpr int kCustomColorCount = 16;
// A server that does not answer within this time counts as unreachable.
constexpr int kRequestMilliseconds = 15000;

QChar slotLetter(int slot)
{
    return QLatin1Char(char('A' + slot));
}

QString valueName(int slot)
{
    return QStringLiteral("Color_") + slotLetter(slot);
}

// Uses the system's proxy settings for each request, without changing the process-wide
// proxy choice of other network code.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

} // namespace

QString CustomColorText(int slot, const QColor& color)
{
    const QRgb rgb = color.rgb();
    const uint stored = (uint(qBlue(rgb)) << 16) | (uint(qGreen(rgb)) << 8) | uint(qRed(rgb));
    return QStringLiteral("Color") + slotLetter(slot) + QLatin1Char('=') +
           QStringLiteral("%1").arg(stored, 6, 16, QLatin1Char('0')).toUpper();
}

QColor CustomColorFromText(const QString& text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    bool ok = false;
    const uint stored = eq < 0 ? 0 : text.mid(eq + 1).trimmed().toUInt(&ok, 16);
    if (!ok || stored > 0xFFFFFF)
        return QColor(Qt::black);
    return QColor(int(stored & 0xFF), int((stored >> 8) & 0xFF), int((stored >> 16) & 0xFF));
}

bool ExecuteColorDialog(QWidget* owner, QColor& color)
{
    QColorDialog dialog(owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(color);

    AppRegistry.SetRootKey(RegistryRoot::CurrentUser);
    AppRegistry.SetReadOnlyAccess(false);
    if (AppRegistry.OpenKey(kColorsKey, true)) {
        for (int slot = 0; slot < kCustomColorCount; ++slot) {
            const QString fallback = QStringLiteral("Color") + slotLetter(slot) + QStringLiteral("=000000");
            QColorDialog::setCustomColor(
                slot, CustomColorFromText(AppRegistry.GetString(valueName(slot), fallback)));
        }
        AppRegistry.CloseKey();
    }

    const bool confirmed = RunModalDialog(dialog) == QDialog::Accepted;
    if (confirmed)
        color = dialog.selectedColor();

    if (AppRegistry.OpenKey(kColorsKey, true)) {
        for (int slot = 0; slot < kCustomColorCount; ++slot)
            AppRegistry.WriteString(valueName(slot), CustomColorText(slot, QColorDialog::customColor(slot)));
        AppRegistry.CloseKey();
    }
    return confirmed;
}

bool IsInternetConnected()
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    const auto reachability = info->reachability();
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

TRemoteFileInfo GetRemoteFileInfo(const QString& url)
{
    TRemoteFileInfo info;
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    if (url.trimmed().isEmpty() || !address.isValid() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return info;

    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkRequest request(address);
    request.setTransferTimeout(kRequestMilliseconds);
    std::unique_ptr<QNetworkReply> reply(manager.head(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (reply->error() != QNetworkReply::NoError)
        return info;
    const QVariant modified = reply->header(QNetworkRequest::LastModifiedHeader);
    if (!modified.isValid() || !modified.toDateTime().isValid())
        return info;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qulonglong bytes = length.toULongLong(&ok);
    if (!length.isValid() || !ok || bytes > 0xFFFFFFFFull)
        return info;
    info.LastModified = modified.toDateTime().toLocalTime();
    info.ContentLength = quint32(bytes);
    return info;
}

TqzWebAddresses ReadWebAddresses()
{
    TqzWebAddresses addresses;
    TqzRegistry registry;
    if (!registry.OpenKeyReadOnly(kWebKey))
        return addresses;
    addresses.ProductPage = registry.GetString(QStringLiteral("ProductPage"), {});
    addresses.FAQPage = registry.GetString(QStringLiteral("FAQPage"), {});
    addresses.InformationPage = registry.GetString(QStringLiteral("InformationPage"), {});
    addresses.NewsFile = registry.GetString(QStringLiteral("NewsFile"), {});
    registry.CloseKey();
    return addresses;
}
