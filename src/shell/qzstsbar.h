#pragma once

#include <QStatusBar>

class QAction;

// The status bar of the main window. It keeps what its owner writes: the hints of menu and
// tool-bar items are not shown in it.
class TqzStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TqzStatusBar(QWidget* parent = nullptr);

    // Leaves every action to other targets.
    bool ExecuteAction(QAction* action);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QWidget* m_window = nullptr;
};
