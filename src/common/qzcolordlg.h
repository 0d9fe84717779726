#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

class QWidget;

// The colour dialog with the sixteen custom colours kept in the settings, and the check of
// a file on a web server by its response headers.

// Shows the colour dialog owned by Owner, offering the custom colours saved last time.
// True when the user confirmed; Color then holds the chosen colour. The custom colours are
// saved again however the dialog ends.
bool ExecuteColorDialog(QWidget* owner, QColor& color);

// The settings text of one custom colour slot (0 for A .. 15 for P): "ColorA=RRGGBB" with
// the colour's value in the stored byte order (blue, green, red), and back. An unreadable
// text gives black.
QString CustomColorText(int slot, const QColor& color);
QColor CustomColorFromText(const QString& text);

struct TRemoteFileInfo
{
    QDateTime LastModified; // local time; invalid when unknown
    quint32 ContentLength = 0;
};

// Whether the system reports a network connection. True when it cannot tell.
bool IsInternetConnected();

// The Last-Modified time and Content-Length of the file at URL, asked with a HEAD request
// through the system's proxy settings. A failed request, a missing header, or a URL that
// is empty or not http(s) gives the empty record; an empty URL contacts nothing.
TRemoteFileInfo GetRemoteFileInfo(const QString& url);

// The web addresses of the program's information services, from the settings; all empty
// unless the user (or the installation) set them, and then nothing is contacted.
struct TqzWebAddresses
{
    QString ProductPage;
    QString FAQPage;
    QString InformationPage;
    QString NewsFile;
};
TqzWebAddresses ReadWebAddresses();
