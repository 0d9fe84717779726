#include "shell/qzinfocheck.h"

#include "common/qzdatetime.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"

#include <QThread>
#include <QTimeZone>

#include <memory>

namespace {

const QString kSeenValue = QStringLiteral("NewQzInfoTime");

bool HasDateOrSize(const TRemoteFileInfo& info)
{
    return info.LastModified.isValid() || info.ContentLength != 0;
}

} // namespace

TqzInfoCheck::TqzInfoCheck(QObject* parent)
    : QObject(parent)
    , InternetTest(IsInternetConnected)
    , FileInfo(GetRemoteFileInfo)
{
}

TqzInfoCheck::~TqzInfoCheck()
{
    // A request still running finishes on its own; its answer goes nowhere.
    if (m_worker) {
        m_worker->disconnect(this);
        m_worker->wait();
        delete m_worker;
    }
}

QDateTime TqzInfoCheck::NeverSeen()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

QDateTime TqzInfoCheck::SeenTime()
{
    TqzRegistry registry;
    if (!registry.OpenKey(kSettingsRootKey.toString(), true))
        return NeverSeen();
    return FromTDateTime(registry.GetDateTime(kSeenValue, ToTDateTime(NeverSeen())));
}

void TqzInfoCheck::SetSeenTime(const QDateTime& time)
{
    TqzRegistry registry;
    if (registry.OpenKey(kSettingsRootKey.toString(), true))
        registry.WriteDateTime(kSeenValue, ToTDateTime(time.toLocalTime()));
}

void TqzInfoCheck::Start(const QString& url, bool checkInternet)
{
    if (L_bCheckingQzInfo || !checkInternet)
        return;
    if (!L_bQzInfoInitCheck && (!L_bInternetConnected || !L_bExistQzInfoUpFlg))
        return;
    L_bCheckingQzInfo = true;
    L_bQzInfoInitCheck = false;
    L_bExistNewQzInfo = false;
    L_bInternetConnected = InternetTest && InternetTest();
    if (!L_bInternetConnected) {
        ShowMessageBox(
            QStringLiteral("インターネットに繋がりませんでした。\r\n"
                           "現在、インターネットに接続できない環境でご利用の場合は\r\n"
                           "オプション画面 - 詳細設定2 にて\r\n"
                           "[Quillstone起動時にインターネットが利用可能かどうかをチェックする]の\r\n"
                           "チェックをOFFにしてください。"),
            MB_OK | MB_ICONWARNING);
        L_bCheckingQzInfo = false;
        emit Finished();
        return;
    }
    // The request waits on the server: it runs on a thread of its own, and its answer comes
    // back to this thread.
    const auto fileInfo = FileInfo;
    auto result = std::make_shared<TRemoteFileInfo>();
    m_worker = QThread::create([fileInfo, url, result] {
        try {
            *result = fileInfo(url);
        } catch (...) {
            *result = TRemoteFileInfo();
        }
    });
    connect(m_worker, &QThread::finished, this, [this, result] {
        const TRemoteFileInfo info = *result;
        m_worker->deleteLater();
        m_worker = nullptr;
        Complete(info);
    });
    m_worker->start();
}

void TqzInfoCheck::Complete(const TRemoteFileInfo& info)
{
    try {
        const QDateTime seen = SeenTime();
        L_bExistQzInfoUpFlg = HasDateOrSize(info);
        if (L_bExistQzInfoUpFlg)
            L_bExistNewQzInfo =
                seen == NeverSeen() || (info.LastModified.isValid() && info.LastModified > seen);
    } catch (...) {
        // The check never raises.
    }
    L_bCheckingQzInfo = false;
    emit Finished();
}

bool TqzInfoCheck::MarkSeen(const QString& url)
{
    L_bInternetConnected = InternetTest && InternetTest();
    if (!L_bInternetConnected) {
        ShowMessageBox(QStringLiteral("インターネットに接続できませんでした。"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const QDateTime seen = SeenTime();
    const TRemoteFileInfo info = FileInfo ? FileInfo(url) : TRemoteFileInfo();
    L_bExistQzInfoUpFlg = HasDateOrSize(info);
    if (L_bExistQzInfoUpFlg && info.LastModified.isValid() &&
        (seen == NeverSeen() || info.LastModified > seen)) {
        SetSeenTime(info.LastModified);
        L_bExistNewQzInfo = false;
    }
    return true;
}
