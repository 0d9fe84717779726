#pragma once

// The dialog in which the user picks saved performance snapshots to delete: one line per
// snapshot with its time stamp and a check box. Deleting the files is the caller's work.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QListWidget;

class TfrmStatList : public QDialog
{
    Q_OBJECT

public:
    // The snapshot file names, without folder, in the order shown; toDate turns one into its
    // time stamp. True when the dialog closed with the delete button: marks then holds, for
    // each name, whether it was checked. Closing otherwise leaves marks alone.
    static bool ShowWindow(QWidget* owner, const QStringList& names,
                           const std::function<QString(const QString&)>& toDate, std::vector<bool>& marks);

    QListWidget* lstLog() const { return m_lstLog; }

private:
    explicit TfrmStatList(QWidget* owner);
    QListWidget* m_lstLog = nullptr;
};
