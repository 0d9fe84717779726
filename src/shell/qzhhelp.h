#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QTextBrowser;

// The help context of a widget: its "helpContext" property, else the nearest one up its
// parents (for a child window of the main window, those of the form in it); 0 when none
// carries one.
int HelpContextOf(const QWidget* widget);

// The help window: shows the pages of the help folder, follows their links, and goes back,
// forward and to the contents. Links to anything but a local page go to the desktop.
class THelpViewer : public QWidget
{
    Q_OBJECT

public:
    explicit THelpViewer(QWidget* parent = nullptr);

    // Shows the page and brings the window to the front; false when the page cannot be read.
    bool ShowPage(const QUrl& page, const QUrl& contents);

    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
    QUrl m_contents;
};

// Answers the program's help requests with the HTML pages of the help folder shipped with
// the program: one page per help context number ("<number>.html") and a contents page
// ("index.html"), shown in the help window.
class THTMLHelp : public QObject
{
    Q_OBJECT

public:
    // Help commands of a request, numbered as the requests carry them.
    enum : quint16 {
        HELP_CONTEXT = 1,
        HELP_CONTENTS = 3,
        HELP_CONTEXTPOPUP = 8,
        HELP_FINDER = 11,
        HELP_SETPOPUP_POS = 13,
    };

    explicit THTMLHelp(QObject* owner = nullptr);
    ~THTMLHelp() override;

    // Handles one help request and sets CallHelp to false (the request needs nothing
    // more). A help file set to a file of another kind (with an extension) leaves the
    // request alone. Always returns false.
    bool OnApplicationHelp(quint16 command, qintptr data, bool& callHelp);

    // The help in use: HelpFile when set, else the folder "help" beside the program.
    void setHelpFile(const QString& helpFile) { m_helpFile = helpFile; }
    QString helpFile() const;

    // The page of a context number and the contents page; empty when the page is missing.
    QUrl contextUrl(qintptr context) const;
    QUrl contentsUrl() const;
    // The pop-up text of a context number from the folder's cshelp.txt (".topic <number>"
    // sections); empty when there is none.
    QString popupText(qintptr context) const;

    QPoint popupPos() const { return m_popupPos; }

    // The help window once a page has been shown in it.
    THelpViewer* Viewer() const { return m_viewer; }

    // F1 pressed in any window and claimed by no control and no shortcut asks for the page of
    // the focused control's help context (the contents when none has one); with no control
    // focused, of the main window's active child window.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // How a page is opened, a pop-up shown and a failure reported. They default to the
    // help window, a "What's this" pop-up and a message box.
    std::function<bool(const QUrl&)> OpenUrl;
    std::function<void(const QPoint&, const QString&)> ShowPopup;
    std::function<void(const QString&)> ShowError;

private:
    bool showPage(const QUrl& url, const QString& expectedPage);

    bool showInViewer(const QUrl& url);

    QString m_helpFile;
    QPoint m_popupPos;
    QPointer<THelpViewer> m_viewer;
    // The widget whose unclaimed F1 is on its way as a key press.
    QPointer<QWidget> m_helpKeyFrom;
};
