#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Discovery of the installed Oracle client (home folder, client library and its version,
// tnsnames.ora) and the net service names of its tnsnames.ora.

// Process-wide results of the discovery. OracleHomePath is preset by the shell from the
// OracleHome option before the first discovery; an empty value means "find it".
extern QString OracleHomePath;
extern QString OracleOCIPath;
extern qint32 OCIVersion;
// The client library's version as it reports it ("23.4.0.24.5"): OCIVersion holds no major
// version beyond 21, so the text is kept apart. Empty when unknown.
extern QString OCIVersionText;
extern QString TnsNamesPath;

// The discovery stopped with an error for the user: the client library cannot be loaded, or
// tnsnames.ora closes a parenthesis it never opened. The text is the message to show with the
// error icon (the common command runner does); the command then ends. The names found before
// the fault stay in the list that GetTnsNames filled.
class EOracleClientError : public std::runtime_error
{
public:
    explicit EOracleClientError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Raised when tnsnames.ora exists by name but cannot be read.
class ETnsNamesOpenError : public std::runtime_error
{
public:
    explicit ETnsNamesOpenError(const QString& path);
};

// Fills List with the net service names of the client's tnsnames.ora, after the discovery.
// No client and no TNS_ADMIN give an empty list without error.
void GetTnsNames(QStringList& list);

// Runs FindOracleHome, ReadOCIVersion and FindTnsNamesFile the first time, and again when
// the last run ended with an error; later calls return at once.
void FindOracleClient();
// Forgets the discovery so that the next FindOracleClient runs it again (the preset
// OracleHomePath is kept).
void ResetOracleClientDiscovery();

// The home: OracleHomePath as preset, else $ORACLE_HOME, else the first folder of the
// library search path holding the client library. The library is always an absolute path;
// when none exists, OracleOCIPath stays empty (no client installed).
void FindOracleHome();
// Loads OracleOCIPath (it stays loaded, as for a connection) and asks it for its version. A
// file that cannot be loaded raises EOracleClientError; a library without the version call
// leaves OCIVersion 0 and OCIVersionText empty.
void ReadOCIVersion();
// $TNS_ADMIN/tnsnames.ora, else <home>/network/admin/tnsnames.ora, else empty.
void FindTnsNamesFile();

// Five dot-separated parts, two decimal digits each: 12.1.0.2.0 gives 1201000200. A version
// that does not fit (major 22 and later) gives the largest value, so it still compares as
// newer than every older client.
qint32 ParseVersionNumber(const QString& text);
qint32 PackVersion(int major, int minor, int update, int patch, int portUpdate);
// The dotted text of a packed version ("19.3.0.0.0"); empty for 0.
QString VersionNumberText(qint32 version);

// Net service names at parenthesis depth 0 of the text of a tnsnames.ora file, outside
// comments and quotes, in file order. Returns false when a ")" closes nothing; the names
// before it are in `names`.
bool ScanTnsNames(const QByteArray& data, QStringList& names);

// The client library's file name on this system.
QString OracleClientLibraryName();
// Where a home holds the client library, in the order looked at: its library folder, then
// the home itself (an instant client).
QStringList OracleClientLibraryCandidates(const QString& home);
