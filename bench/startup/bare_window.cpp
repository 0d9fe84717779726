// The yardstick of the start-up benchmark: a bare Qt main window (menu bar, MDI area, status
// bar) that prints "ready <microseconds since the epoch>" once it has been drawn, and ends.

#include "app/readyline.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace {

class ReadyOnFirstPaint : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_done || event->type() != QEvent::Paint)
            return false;
        m_done = true;
        ReportReadyAndQuit();
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ReadyOnFirstPaint probe;
    app.installEventFilter(&probe);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillstone for Oracle"));
    window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    window.setCentralWidget(new QMdiArea);
    window.statusBar()->showMessage(QStringLiteral("準備完了"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
