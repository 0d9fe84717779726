#pragma once

#include "common/qzcolor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QObject;

// One saved logon as the settings keep it. Its password is not here: it lives in the secret
// store and is asked for only when the logon is chosen.
struct SavedLogon
{
    QString KeyName; // «DB000» ...
    QString UserID;
    QString Database; // connect identifier
    QString Comment;
    int Mode = 0;
    QString OS = QStringLiteral("0"); // "0" off; any other text on
    QString CharSet = QStringLiteral("UTF-8");
    int AccessPoint = 0;
    int ForegroundColor = 0;
    TColor BackgroundColor = clBtnFace;

    bool OSAuthentication() const { return OS != QLatin1String("0"); }
};

// What a logon is saved with: the values of the logon dialog.
struct LogonValuesToSave
{
    QString UserID;
    QString Database;
    QString Password;
    QString Comment;
    int Mode = 0;
    bool OS = false;
    QString CharSet;
    int AccessPoint = 0;
    TColor BackgroundColor = clBtnFace;
};

// The last values used, kept beside the saved logons.
struct LastLogonValues
{
    QString UserID;
    QString Database;
    QString Comment;
    bool OS = false;
    QString CharSet = QStringLiteral("UTF-8");
    int AccessPoint = 0;
};

// The saved logon list without a window: the rows in their saved order, reading and writing
// them in the settings, their passwords in the secret store and the move of a password an
// earlier version left scrambled in the settings. The logon dialog shows it through
// SavedLogonModel.
class SavedLogonList
{
public:
    using PasswordDone = std::function<void(const QString& password)>;

    // Rows in the saved order ("Sort"; a name given twice keeps its last place, a name without
    // its key is dropped), then the keys it does not name.
    void Load();
    // False when no last values are kept.
    static bool ReadLastValues(LastLogonValues& values);

    int Count() const { return static_cast<int>(m_rows.size()); }
    const SavedLogon& At(int row) const { return m_rows.at(row); }
    // The last row whose user and database equal these without case; -1 when none.
    int LastMatch(const QString& userID, const QString& database) const;
    // The first row whose user equals this with case and whose database without; -1 when none.
    int FirstSaveMatch(const QString& userID, const QString& database) const;
    // Rows taken over by an import, so later imported rows are checked against them too.
    void Append(const SavedLogon& logon) { m_rows.append(logon); }
    // The first row whose user and database equal these with case; -1 when none.
    int ExactMatch(const QString& userID, const QString& database) const;
    // Adds a logon taken over from an earlier version as a new row and key: the first «DBnnn»
    // that neither `usedNames` nor an existing key has, which is then added to usedNames. No
    // character set is written, so the entry loads with the default. The password goes to
    // the secret store; `stored` runs once the store holds it.
    void AddImported(SavedLogon logon, const QString& password, QStringList& usedNames,
                     std::function<void()> stored = {});
    // The names "Sort" holds, in order; empty when the key or the value is missing (the key
    // is not created).
    static QStringList ReadSortNames();
    static void WriteSortNames(const QStringList& names);

    // Moves a row in the list only; the order reaches the settings with WriteOrder.
    void Move(int from, int to);
    // Deletes the row's key and its password at once.
    void Remove(int row);

    // The password of a row, to done (at once, or when the secret store answers). A password
    // left scrambled by an earlier version is moved to the store here. Without an answering
    // store the password is empty and the user is told once.
    void RequestPassword(int row, QObject* context, PasswordDone done);

    // Writes "Sort", and with connected the last values, under the list's key.
    void WriteOrder(const LogonValuesToSave* connected);
    // Updates the first row matching for saving, or adds a new key when none matches and the
    // logon connected. The password goes to the secret store, never into the settings.
    void SaveEntry(const LogonValuesToSave& values, bool connected);

    // The secret-store key of a saved logon.
    static QString SecretKey(const QString& userID, const QString& database, int mode);
    static QString KeyPath();

private:
    void SaveEntryLoaded(const LogonValuesToSave& values, bool connected);

    QList<SavedLogon> m_rows;
    // Scrambled passwords of an earlier version, by key name, until moved to the store.
    std::map<QString, QString> m_legacyPasswords;
};
