#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

// The print preview: one stored page at a time on a sheet of the printer's paper, with
// paging and zoom (0.5 to 2.0 in steps of 0.25).
class TfrmPreview : public QDialog
{
    Q_OBJECT

public:
    // Shows the pages of the print dialog's page store in place of the main window; true
    // when the user chose to print.
    static bool ShowWindow();

    explicit TfrmPreview(QWidget* owner);

    void DrawPreview();

    int Page() const { return FPage; }
    double Rate() const { return FRate; }
    QAction* actPrint() const { return m_actPrint; }
    QAction* actPrevPage() const { return m_actPrevPage; }
    QAction* actNextPage() const { return m_actNextPage; }
    QAction* actZoomUp() const { return m_actZoomUp; }
    QAction* actZoomDown() const { return m_actZoomDown; }
    QAction* actExit() const { return m_actExit; }
    QLabel* imgPreview() const { return m_imgPreview; }

private:
    void UpdateActions();

    int FPage = 1;
    double FRate = 1.0;
    QLabel* m_imgPreview = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actPrevPage = nullptr;
    QAction* m_actNextPage = nullptr;
    QAction* m_actZoomUp = nullptr;
    QAction* m_actZoomDown = nullptr;
    QAction* m_actExit = nullptr;
};
