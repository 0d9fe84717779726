#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class TEditor;

// The statements of a change, shown before anything runs when the options ask for previews:
// the user starts them, cancels, or saves them as an SQL file. Password operands are shown, and
// saved, masked (MaskSecrets); the caller's own lines are what runs.
class TfrmDDLPreview : public QDialog
{
    Q_OBJECT

public:
    // True to go ahead; at once, without a window, when previews are off (ShowDDL).
    static bool ShowWindow(const QStringList& sql, const QString& schema, const QString& objName);

    explicit TfrmDDLPreview(QWidget* parent = nullptr);

    TEditor* txtLog() const { return m_txtLog; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnSave() const { return m_btnSave; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    // The name the save dialog offers: schema "." object ".sql", or object ".sql".
    QString DefaultFileName() const;

    void btnSaveClick();

private:
    void SetNames(const QString& schema, const QString& objName);

    TEditor* m_txtLog;
    QPushButton* m_btnOK;
    QPushButton* m_btnSave;
    QPushButton* m_btnCancel;
    QStringList m_lines; // as shown and saved: secrets masked
    QString FSchema;
    QString FObjName;
};
