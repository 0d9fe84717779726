#pragma once

// The list of what an export dump holds, for the import window: its users, or its tables as
// owner "." table, picked into the import window's user and table entries.

#include <QDialog>

class QListWidget;
class TfrmImp;

class TfrmImpList : public QDialog
{
    Q_OBJECT

public:
    // Shows the list for the import window's method (nothing under "全データベース") and,
    // on "選択(&S)", replaces its user entries (and under "テーブル指定" its table entries)
    // with the picks. The dump has been read for the current file name.
    static void ShowWindow(TfrmImp& owner);

    QListWidget* lstObject() const { return m_lstObject; }

    // "最新(&R)": the dump is read again and the list refilled.
    void Refresh();

private:
    explicit TfrmImpList(TfrmImp& owner);
    void Fill();
    void Apply();
    void done(int result) override;

    TfrmImp& m_owner;
    QListWidget* m_lstObject = nullptr;
};
