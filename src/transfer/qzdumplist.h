#pragma once

// The list of what a dump holds, for an import window: its users, or its tables as owner "."
// table, picked into the window's user and table entries.

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;
class TqzImportTargets;
class TqzRadioGroup;

class TqzDumpList : public QDialog
{
    Q_OBJECT

public:
    QListWidget* lstObject() const { return m_lstObject; }

    // "最新(&R)": the dump is read again and the list refilled.
    void Refresh();

protected:
    // What the list shows and fills, all the import window's.
    struct Source
    {
        TqzRadioGroup* Mode = nullptr;       // the import method
        const QStringList* Users = nullptr;  // the dump's users as last read
        const QStringList* Tables = nullptr; // its tables, owner "." table
        TqzImportTargets* Targets = nullptr;
        std::function<bool()> Reread; // reads the dump again; false when nothing was read
        // How picked tables become entries: names told apart by case, and whether a table
        // without an owner adds a blank user.
        Qt::CaseSensitivity TableNameCase = Qt::CaseSensitive;
        bool BlankOwnerUser = false;
    };
    // Over the owner window, named `name`, its size kept under `sizeKey`; "選択(&S)" shows the
    // image `selectImage`.
    TqzDumpList(QWidget& owner, const QString& name, const QString& sizeKey, int selectImage, Source source);

    // Shows the list for the import method (nothing under "全データベース") and, on
    // "選択(&S)", replaces the user entries (and under "テーブル指定" the table entries) with
    // the picks.
    void Run();

private:
    void Fill();
    void Apply();
    void done(int result) override;

    QString m_sizeKey;
    Source m_source;
    QListWidget* m_lstObject = nullptr;
};
