#include "browser/savedlogons.h"

#include "common/qzcommondata.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzregshared.h"
#include "platform/secrets/secretstore.h"

#include <QObject>

namespace {

// The value names under the list's key and the keys of the saved logons.
const QString kUserID = QStringLiteral("UserID");
// Written so; registry value names are case-insensitive, so files that spell it "DataBase"
// (as earlier versions read it) load the same.
const QString kDatabase = QStringLiteral("Database");
const QString kComment = QStringLiteral("Comment");
const QString kPassword = QStringLiteral("Password");
const QString kMode = QStringLiteral("Mode");
const QString kOS = QStringLiteral("OS");
const QString kCharSet = QStringLiteral("CharSet");
const QString kAccessPoint = QStringLiteral("AccessPoint");
const QString kForeground = QStringLiteral("ForegroundColor");
const QString kBackground = QStringLiteral("BackgroundColor");
const QString kSort = QStringLiteral("Sort");
const QString kDefaultCharSet = QStringLiteral("UTF-8");

QString osText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

int foregroundFor(TColor background)
{
    return static_cast<int>(TqzConectionMgr::L_fncGetInvertColor(background));
}

QString entryPath(const QString& keyName)
{
    return SavedLogonList::KeyPath() + QLatin1Char('\\') + keyName;
}

void storeFailed(SecretStore::Status status, const QString& error)
{
    if (status == SecretStore::Status::Unavailable)
        NotifyPasswordStoreUnavailable(error);
}

// The answer of a password write or removal: only a missing store matters, and the user hears
// of that once. Nothing waits for it but `stored`, run when the store has it.
void savePassword(const QString& secretKey, const QString& password, std::function<void()> stored = {})
{
    SecretStore::instance().startSave(
        secretKey, password, nullptr,
        [stored = std::move(stored)](SecretStore::Status status, const QString& error) {
            storeFailed(status, error);
            if (status == SecretStore::Status::Ok && stored)
                stored();
        });
}

// The first «DBnnn» that none of `taken` names (compared without case, as key names are).
QString firstFreeKeyName(const QStringList& taken)
{
    for (int number = 0;; ++number) {
        const QString name = QString::asprintf("DB%.3d", number);
        if (!taken.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

// Opens, creating it, a key the list must write; an error says which key could not be opened.
void openForWriting(TqzRegistry& reg, const QString& path)
{
    if (!reg.OpenKey(path, true))
        throw ERegistryException(QStringLiteral("設定のキー %1 を開けません。").arg(path));
}

QStringList existingKeyNames()
{
    TqzRegistry names;
    if (!names.OpenKeyReadOnly(SavedLogonList::KeyPath()))
        return {};
    return names.GetKeyNames();
}

// The values a saved logon shares with the last values, written into the open key.
void writeEntryValues(TqzRegistry& reg, const LogonValuesToSave& values)
{
    reg.WriteString(kPassword, QString());
    reg.WriteString(kComment, values.Comment);
    reg.WriteInteger(kMode, values.Mode);
    reg.WriteString(kOS, osText(values.OS));
    reg.WriteString(kCharSet, values.CharSet);
    reg.WriteInteger(kAccessPoint, values.AccessPoint);
    reg.WriteInteger(kForeground, foregroundFor(values.BackgroundColor));
    reg.WriteInteger(kBackground, static_cast<int>(values.BackgroundColor));
}

// The saved order first, then the keys it does not name, in their own order.
QStringList mergeOrder(QStringList keys, const QStringList& sort)
{
    QStringList merged;
    for (qsizetype i = sort.size() - 1; i >= 0; --i) {
        qsizetype found = keys.indexOf(sort.at(i));
        for (qsizetype k = 0; found < 0 && k < keys.size(); ++k) {
            if (keys.at(k).compare(sort.at(i), Qt::CaseInsensitive) == 0)
                found = k;
        }
        if (found < 0)
            continue;
        merged.prepend(keys.at(found));
        keys.removeAt(found);
    }
    return merged + keys;
}

} // namespace

QString SavedLogonList::KeyPath()
{
    return kSettingsRootKey.toString() + QStringLiteral("\\DATABASE");
}

QString SavedLogonList::SecretKey(const QString& userID, const QString& database, int mode)
{
    return userID + QLatin1Char('@') + database + QLatin1Char('#') + QString::number(mode);
}

bool SavedLogonList::ReadLastValues(LastLogonValues& values)
{
    TqzRegistry reg;
    if (!reg.OpenKeyReadOnly(KeyPath()))
        return false;
    values.UserID = reg.GetString(kUserID, QString());
    values.Database = reg.GetString(kDatabase, QString());
    values.Comment = reg.GetString(kComment, QString());
    values.OS = reg.GetString(kOS, QStringLiteral("0")) != QLatin1String("0");
    values.AccessPoint = reg.GetInteger(kAccessPoint, 0);
    values.CharSet = reg.GetString(kCharSet, kDefaultCharSet);
    reg.CloseKey();
    return true;
}

void SavedLogonList::Load()
{
    m_rows.clear();
    m_legacyPasswords.clear();
    TqzRegistry reg;
    QStringList keys;
    QStringList sort;
    if (reg.OpenKeyReadOnly(KeyPath())) {
        keys = reg.GetKeyNames();
        sort = TqzRegistry::SplitLines(reg.GetString(kSort, TqzRegistry::JoinLines(keys)));
        reg.CloseKey();
    }
    for (const QString& name : mergeOrder(keys, sort)) {
        if (!reg.OpenKeyReadOnly(entryPath(name)))
            continue;
        SavedLogon logon;
        logon.KeyName = name;
        logon.UserID = reg.GetString(kUserID, QString());
        logon.Database = reg.GetString(kDatabase, QString());
        logon.Comment = reg.GetString(kComment, QString());
        logon.Mode = reg.GetInteger(kMode, 0);
        logon.OS = reg.GetString(kOS, QStringLiteral("0"));
        logon.CharSet = reg.GetString(kCharSet, kDefaultCharSet);
        logon.AccessPoint = reg.GetInteger(kAccessPoint, 0);
        logon.ForegroundColor = reg.GetInteger(kForeground, 0);
        logon.BackgroundColor = static_cast<TColor>(reg.GetInteger(kBackground, static_cast<int>(clBtnFace)));
        const QString legacy = reg.GetString(kPassword, QString());
        reg.CloseKey();
        if (!legacy.isEmpty())
            m_legacyPasswords[name] = legacy;
        m_rows.append(logon);
    }
}

int SavedLogonList::LastMatch(const QString& userID, const QString& database) const
{
    for (int row = Count() - 1; row >= 0; --row) {
        const SavedLogon& logon = m_rows.at(row);
        if (logon.UserID.compare(userID, Qt::CaseInsensitive) == 0 &&
            logon.Database.compare(database, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

int SavedLogonList::FirstSaveMatch(const QString& userID, const QString& database) const
{
    for (int row = 0; row < Count(); ++row) {
        const SavedLogon& logon = m_rows.at(row);
        if (logon.UserID == userID && logon.Database.compare(database, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void SavedLogonList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    m_rows.move(from, to);
}

void SavedLogonList::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    const SavedLogon logon = m_rows.takeAt(row);
    m_legacyPasswords.erase(logon.KeyName);
    TqzRegistry reg;
    if (reg.OpenKey(KeyPath(), true)) {
        reg.DeleteKey(logon.KeyName);
        reg.CloseKey();
    }
    savePassword(SecretKey(logon.UserID, logon.Database, logon.Mode), QString());
}

void SavedLogonList::RequestPassword(int row, QObject* context, PasswordDone done)
{
    if (row < 0 || row >= Count()) {
        done(QString()); // whoever waits for an answer gets one
        return;
    }
    const SavedLogon& logon = m_rows.at(row);
    const QString secretKey = SecretKey(logon.UserID, logon.Database, logon.Mode);
    const auto legacy = m_legacyPasswords.find(logon.KeyName);
    if (legacy == m_legacyPasswords.end()) {
        SecretStore::instance().startRead(
            secretKey, context, [done = std::move(done)](const SecretStore::ReadResult& result) {
                storeFailed(result.status, result.error);
                done(result.status == SecretStore::Status::Ok ? result.secret : QString());
            });
        return;
    }
    // Left scrambled by an earlier version: moved to the secret store, and blanked in the
    // settings once the store has it (until the list is loaded again the scrambled text still
    // answers, so a store that failed once does not lose the password for this list).
    const QString password = UnscramblePasswordText(legacy->second);
    const QString path = entryPath(logon.KeyName);
    SecretStore::instance().startWrite(secretKey, password, nullptr,
                                       [path](SecretStore::Status status, const QString& error) {
                                           storeFailed(status, error);
                                           if (status != SecretStore::Status::Ok)
                                               return; // stays for the next time
                                           try {
                                               TqzRegistry reg;
                                               if (reg.OpenKey(path, false)) {
                                                   reg.WriteString(kPassword, QString());
                                                   reg.CloseKey();
                                               }
                                           } catch (const ERegistryException&) {
                                               // Moved again next time; the store has it.
                                           }
                                       });
    done(password);
}

void SavedLogonList::WriteOrder(const LogonValuesToSave* connected)
{
    QStringList names;
    for (const SavedLogon& logon : m_rows)
        names << logon.KeyName;
    TqzRegistry reg;
    openForWriting(reg, KeyPath());
    if (connected) {
        reg.WriteString(kUserID, connected->UserID);
        reg.WriteString(kDatabase, connected->Database);
        reg.WriteString(kOS, osText(connected->OS));
        reg.WriteString(kCharSet, connected->CharSet);
        reg.WriteInteger(kAccessPoint, connected->AccessPoint);
        reg.WriteInteger(kForeground, foregroundFor(connected->BackgroundColor));
        reg.WriteInteger(kBackground, static_cast<int>(connected->BackgroundColor));
    }
    reg.WriteString(kSort, TqzRegistry::JoinLines(names));
    reg.CloseKey();
}

void SavedLogonList::SaveEntry(const LogonValuesToSave& values, bool connected)
{
    // Another running copy may have saved logons since this list was read: the match and the
    // name of a new key come from the settings as they are now, and are written at once.
    // This list (shown in the dialog) keeps its rows; only the saved row's mode follows.
    UpdateSharedSettings(KeyPath(), [&] {
        SavedLogonList current;
        current.Load();
        current.SaveEntryLoaded(values, connected);
    });
    const int match = FirstSaveMatch(values.UserID, values.Database);
    if (match >= 0) {
        m_rows[match].Mode = values.Mode;
        m_legacyPasswords.erase(m_rows[match].KeyName);
    }
}

void SavedLogonList::SaveEntryLoaded(const LogonValuesToSave& values, bool connected)
{
    TqzRegistry reg;
    const int match = FirstSaveMatch(values.UserID, values.Database);
    if (match >= 0) {
        SavedLogon& logon = m_rows[match];
        if (!reg.OpenKey(entryPath(logon.KeyName), true))
            return;
        writeEntryValues(reg, values);
        reg.CloseKey();
        m_legacyPasswords.erase(logon.KeyName);
        // The entry keeps its own user and database; only the mode can move its password.
        if (logon.Mode != values.Mode)
            savePassword(SecretKey(logon.UserID, logon.Database, logon.Mode), QString());
        logon.Mode = values.Mode;
        savePassword(SecretKey(logon.UserID, logon.Database, values.Mode), values.Password);
        return;
    }
    if (!connected)
        return;

    const QString name = firstFreeKeyName(existingKeyNames());
    if (!reg.OpenKey(entryPath(name), true))
        return;
    reg.WriteString(kUserID, values.UserID);
    reg.WriteString(kDatabase, values.Database);
    writeEntryValues(reg, values);
    reg.CloseKey();
    savePassword(SecretKey(values.UserID, values.Database, values.Mode), values.Password);
}

int SavedLogonList::ExactMatch(const QString& userID, const QString& database) const
{
    for (int row = 0; row < Count(); ++row) {
        const SavedLogon& logon = m_rows.at(row);
        if (logon.UserID == userID && logon.Database == database)
            return row;
    }
    return -1;
}

void SavedLogonList::AddImported(SavedLogon logon, const QString& password, QStringList& usedNames,
                                 std::function<void()> stored)
{
    // A key "Sort" does not name is still a saved logon: never written over.
    logon.KeyName = firstFreeKeyName(usedNames + existingKeyNames());
    usedNames << logon.KeyName;
    m_rows.append(logon);
    TqzRegistry reg;
    openForWriting(reg, entryPath(logon.KeyName));
    reg.WriteString(kUserID, logon.UserID);
    reg.WriteString(kDatabase, logon.Database);
    reg.WriteString(kComment, logon.Comment);
    reg.WriteString(kPassword, QString());
    reg.WriteInteger(kMode, logon.Mode);
    reg.WriteString(kOS, logon.OS);
    reg.WriteInteger(kAccessPoint, logon.AccessPoint);
    reg.WriteInteger(kForeground, logon.ForegroundColor);
    reg.WriteInteger(kBackground, static_cast<int>(logon.BackgroundColor));
    reg.CloseKey();
    savePassword(SecretKey(logon.UserID, logon.Database, logon.Mode), password, std::move(stored));
}

QStringList SavedLogonList::ReadSortNames()
{
    TqzRegistry reg;
    if (!reg.OpenKeyReadOnly(KeyPath()))
        return {};
    QStringList names = TqzRegistry::SplitLines(reg.GetString(kSort, QString()));
    names.removeAll(QString());
    return names;
}

void SavedLogonList::WriteSortNames(const QStringList& names)
{
    TqzRegistry reg;
    openForWriting(reg, KeyPath());
    reg.WriteString(kSort, TqzRegistry::JoinLines(names));
    reg.CloseKey();
}
