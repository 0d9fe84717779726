#include "common/qzcolordlg.h"

#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/loader/programlibrary.h"

#include <QColorDialog>
#include <QUrl>

namespace {

const QString kColorsKey = kSettingsRootKey.toString() + QStringLiteral("\\COLORS");
const QString kWebKey = kSettingsRootKey.toString() + QStringLiteral("\\WEB");
constexpr int kCustomColorCount = 16;

QChar slotLetter(int slot)
{
    return QLatin1Char(char('A' + slot));
}

QString valueName(int slot)
{
    return QStringLiteral("Color_") + slotLetter(slot);
}

// The network half of the check, a library of its own (web/qzcolordlgweb.cpp) loaded when
// first used: the network library costs every start several milliseconds otherwise. Looked
// for beside the program, then where the build made it.
TProgramLibrary& WebLibrary()
{
    static TProgramLibrary library(QStringLiteral("qs_common_web"), QStringLiteral(QS_WEB_LIBRARY));
    return library;
}

template <typename Function> Function WebFunction(const char* name)
{
    return WebLibrary().Find<Function>(name);
}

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
    using Connected = bool (*)();
    const auto connected = WebFunction<Connected>("qsWebInternetConnected");
    return !connected || connected();
}

TRemoteFileInfo GetRemoteFileInfo(const QString& url)
{
    TRemoteFileInfo info;
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    if (url.trimmed().isEmpty() || !address.isValid() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return info;
    using FileHeaders = bool (*)(const QUrl*, QDateTime*, quint32*);
    const auto headers = WebFunction<FileHeaders>("qsWebFileHeaders");
    QDateTime modified;
    quint32 length = 0;
    if (headers && headers(&address, &modified, &length)) {
        info.LastModified = modified;
        info.ContentLength = length;
    }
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
