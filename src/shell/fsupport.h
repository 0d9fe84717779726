#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class IObjectWindow;
class QAction;
class QPlainTextEdit;
class QToolButton;

// The support information: everything a support request needs (program, operating system,
// Oracle client, PATH and each open connection's facts) as plain text, to save, copy or print.
class TfrmSupport : public QDialog
{
    Q_OBJECT

public:
    // Builds the report for the main window's connections and shows it modally.
    static int ShowWindow();

    // The report for these object windows; those whose main session is not connected add
    // nothing. Never raises: a fact that cannot be had reads "Unknown".
    static QStringList BuildReport(const QList<IObjectWindow*>& objectWindows);

    TfrmSupport(QWidget* owner, const QStringList& report);

    QPlainTextEdit* txtSupport() const { return m_txtSupport; }
    QToolButton* btnOutput() const { return m_btnOutput; }
    QAction* actSaveFile() const { return m_actSaveFile; }
    QAction* actCopy() const { return m_actCopy; }
    QAction* actPrint() const { return m_actPrint; }
    QAction* actExit() const { return m_actExit; }

    void actSaveFileExecute();
    void actCopyExecute();
    void actPrintExecute();

private:
    QStringList m_report;
    QPlainTextEdit* m_txtSupport = nullptr;
    QToolButton* m_btnOutput = nullptr;
    QAction* m_actSaveFile = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actExit = nullptr;
};
