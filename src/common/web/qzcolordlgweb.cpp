// The network half of the web check (qzcolordlg): a library of its own, loaded when the check
// first runs, so that the network library and what it needs stay out of the program's start.
// Plain functions with C names, looked up by the loader in qzcolordlg.cpp.

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

// A server that does not answer within this time counts as unreachable.
constexpr int kRequestMilliseconds = 15000;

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

extern "C" Q_DECL_EXPORT bool qsWebInternetConnected()
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// The Last-Modified and Content-Length headers of a HEAD request to `address` (an http(s)
// URL); false when the request fails or either header is missing or out of range.
extern "C" Q_DECL_EXPORT bool qsWebFileHeaders(const QUrl* address, QDateTime* lastModified,
                                               quint32* contentLength)
{
    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkRequest request(*address);
    request.setTransferTimeout(kRequestMilliseconds);
    std::unique_ptr<QNetworkReply> reply(manager.head(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (reply->error() != QNetworkReply::NoError)
        return false;
    const QVariant modified = reply->header(QNetworkRequest::LastModifiedHeader);
    if (!modified.isValid() || !modified.toDateTime().isValid())
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qulonglong bytes = length.toULongLong(&ok);
    if (!length.isValid() || !ok || bytes > 0xFFFFFFFFull)
        return false;
    *lastModified = modified.toDateTime().toLocalTime();
    *contentLength = quint32(bytes);
    return true;
}
