#pragma once

#include "common/qzcolordlg.h"

#include <QDateTime>
#include <QObject>

#include <functional>

// Whether the maker's information page has news since the user last opened it: the date of
// a small file on the web server, asked in the background, against the date the settings
// keep ("NewQzInfoTime"). Without an internet connection it warns once and checks no more.
class TqzInfoCheck : public QObject
{
    Q_OBJECT

public:
    explicit TqzInfoCheck(QObject* parent = nullptr);
    ~TqzInfoCheck() override;

    // Starts a check of the file at `url`; returns at once. Nothing happens while a check
    // runs, when the option is off, or after a check that found no connection or no date.
    void Start(const QString& url, bool checkInternet);
    // Opening the page: asks the date again (waiting for the answer) and keeps it as seen.
    // False without an internet connection.
    bool MarkSeen(const QString& url);

    bool Checking() const { return L_bCheckingQzInfo; }
    bool InternetConnected() const { return L_bInternetConnected; }
    bool ExistQzInfoUpFlg() const { return L_bExistQzInfoUpFlg; }
    bool ExistNewQzInfo() const { return L_bExistNewQzInfo; }

    // The date the user last opened the page; 2000/01/01 00:00:00 when never.
    static QDateTime SeenTime();
    static void SetSeenTime(const QDateTime& time);
    static QDateTime NeverSeen();

    // Seams for tests: the connection test and the header request.
    std::function<bool()> InternetTest;
    std::function<TRemoteFileInfo(const QString&)> FileInfo;

signals:
    // A check ended; ExistNewQzInfo tells whether there is news.
    void Finished();

private:
    void Complete(const TRemoteFileInfo& info);

    bool L_bQzInfoInitCheck = true;
    bool L_bCheckingQzInfo = false;
    bool L_bInternetConnected = false;
    bool L_bExistQzInfoUpFlg = false;
    bool L_bExistNewQzInfo = false;
    class QThread* m_worker = nullptr;
};
