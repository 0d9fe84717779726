#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error of the workbook layer. The message is meant for the user as it stands;
// the kind lets a caller tell a missing file from a broken one without reading it.
class EExcelError : public std::exception
{
public:
    enum class Kind {
        MissingFile,  // the workbook file does not exist or cannot be read
        NotWorkbook,  // readable, but not an .xlsx workbook
        DamagedFile,  // an .xlsx whose zip container or XML parts are broken
        MissingSheet, // no sheet of that name or number
        BadSheetName, // a name Excel refuses, or one the workbook already has
        LastSheet,    // deleting the only sheet of a workbook
        BadCell,      // a row or column outside the sheet
        SaveFailed,   // the file could not be written; an old file stays as it was
        Unavailable,  // the program's own zip library could not be loaded
    };

    EExcelError(Kind kind, const QString& message);

    static EExcelError missingFile(const QString& path);
    static EExcelError notWorkbook(const QString& path);
    static EExcelError damaged(const QString& path, const QString& detail = {});
    static EExcelError missingSheet(const QString& sheet);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};
