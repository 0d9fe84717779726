#pragma once

// The list of what a Data Pump dump holds, for the Data Pump import window: its users, or its
// tables as owner "." table, picked into the import window's mapping and table lists.

#include <QDialog>

class QListWidget;
class TfrmImpdp;

class TfrmImpdpList : public QDialog
{
    Q_OBJECT

public:
    // Shows the list for the import window's method (nothing under "全データベース") and, on
    // "選択(&S)", replaces its mapping lines (and under "テーブル指定" its table lines) with
    // the picks. The dump has been read for the current key.
    static void ShowWindow(TfrmImpdp& owner);

    QListWidget* lstObject() const { return m_lstObject; }

    // "最新(&R)": after the question the dump is read again and the list refilled.
    void Refresh();

private:
    explicit TfrmImpdpList(TfrmImpdp& owner);
    void Fill();
    void Apply();
    void done(int result) override;

    TfrmImpdp& m_owner;
    QListWidget* m_lstObject = nullptr;
};
