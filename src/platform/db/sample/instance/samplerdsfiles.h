#pragma once

// The files of a managed instance's directory objects, as RDSADMIN.RDS_FILE_UTIL shows them:
// the table functions LISTDIR(directory) and READ_TEXT_FILE(directory, file), present with the
// rds knob only. The files are pretend ones kept in the catalog (SYS$RDSFILE), never the
// machine's file system.

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace sample {

class SampleDatabase;
class SampleSession;

// Whether owner.package.name is one of the two functions.
bool IsRdsFileFunction(const QString& owner, const QString& package, const QString& name);
// Their result columns: name and declared type.
std::vector<std::pair<QString, QString>> RdsFileFunctionColumns(const QString& name);
// Their rows for the arguments: LISTDIR's files in name order (FILENAME, TYPE, FILESIZE,
// MTIME), READ_TEXT_FILE's lines in file order (TEXT). The directory is a directory object's
// name as a string takes it: in double quotes as it is, else in upper case. ORA-29280 for a
// directory that does not exist or that the user may not read, ORA-29283 for a missing file.
std::vector<std::vector<QVariant>> RdsFileRows(SampleSession& session, const QString& name,
                                               const std::vector<QVariant>& args);

// Adds or replaces a pretend file of the directory object.
void PutRdsFile(sqlite3* db, const QString& directory, const QString& file, const QString& text);
void PutRdsFile(const std::shared_ptr<SampleDatabase>& database, const QString& directory,
                const QString& file, const QString& text);
// The seed's files: an export's dump and log in DATA_PUMP_DIR.
void SeedRdsFiles(sqlite3* db);

} // namespace sample
