#pragma once

// A table of every kind of column in the sample database's TEASHOP schema, with the rows a
// table's script output has to carry, and the means to run a script into a fresh database
// and compare the rows it gives.

#include "../../browser/objectwindowfixture.h"

#include "browser/qzobjectsession.h"
#include "common/qzencoding.h"
#include "editors/table/tabledata.h"
#include "platform/db/qzquery.h"
#include "shell/ddlscript.h"

#include <QBuffer>

inline const QString kRowsTableDDL = QStringLiteral(
    "CREATE TABLE TEASHOP.QS_ROWS (ID NUMBER(5), DOUBLE_ID NUMBER GENERATED ALWAYS AS (ID * 2) VIRTUAL, "
    "NAME VARCHAR2(400), NOTE CLOB, MADE DATE, STAMP TIMESTAMP, PHOTO BLOB, CODE RAW(8), "
    "TOTAL NUMBER(10,2), TRIPLE_ID NUMBER AS (ID * 3) VIRTUAL)");

// The line before the rows of a table with a BLOB column: what the script leaves out.
inline const QString kBlobNote = QStringLiteral("-- BLOB 列の値は出力していません (NULL): PHOTO\r\n");

class TableRowsFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        window = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(window, nullptr);
        window->ExecuteSQL(kRowsTableDDL);
        savedOption = ScriptOption;
        savedEncoding = AppOption.Encoding;
        AppOption.Encoding = 2; // UTF-8
    }
    void TearDown() override
    {
        ScriptOption = savedOption;
        AppOption.Encoding = savedEncoding;
        ObjectWindowFixture::TearDown();
    }

    // The columns as the table editor's grid types them.
    static QList<TInsertColumn> RowsColumns()
    {
        QList<TInsertColumn> columns;
        for (const char* name :
             {"ID", "DOUBLE_ID", "NAME", "NOTE", "MADE", "STAMP", "PHOTO", "CODE", "TOTAL", "TRIPLE_ID"})
            columns << TInsertColumn{QString::fromLatin1(name), QByteArray(name).endsWith("_ID")};
        return columns;
    }

    void Insert(const QString& values)
    {
        window->ExecuteSQL(
            QStringLiteral("INSERT INTO TEASHOP.QS_ROWS(ID, NAME, NOTE, MADE, STAMP, PHOTO, CODE, "
                           "TOTAL) VALUES(") +
            values + QLatin1Char(')'));
    }

    TTableRowsRequest RowsRequest(const QString& target = QStringLiteral("TEASHOP.QS_ROWS")) const
    {
        return TTableRowsRequest{QStringLiteral("TEASHOP"), QStringLiteral("QS_ROWS"), target, RowsColumns()};
    }

    // The rows written into a script in the text-file encoding.
    QString ScriptOf(const TTableDataSettings& settings)
    {
        TqzFileBytes stream;
        WriteTableRows(*window, RowsRequest(), settings, stream);
        return GetFileEncoding().decode(stream.Bytes());
    }

    // One line per row of the table, each value as the data layer gives it as text.
    static QString RowsDump(TqzObjectSession& session, const QString& table)
    {
        TqzQuery* query = session.OpenSQL(QStringLiteral("SELECT ID, NAME, NOTE, MADE, STAMP, CODE, TOTAL, "
                                                         "DOUBLE_ID, TRIPLE_ID FROM ") +
                                          table + QStringLiteral(" ORDER BY ID"));
        QString dump;
        for (; !query->eof(); query->next()) {
            for (int i = 0; i < query->fieldCount(); ++i) {
                const TqzField& field = query->fields(i);
                dump += field.isNull() ? QStringLiteral("<null>")
                        : field.dataType() == TFieldType::ftOraTimeStamp
                            ? field.asDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"))
                            : QLatin1Char('[') + field.asString() + QLatin1Char(']');
                dump += QLatin1Char('|');
            }
            dump += QLatin1Char('\n');
        }
        query->close();
        return dump;
    }

    // Runs the script's statements, block by block, in a fresh sample database that holds
    // an empty QS_ROWS (unless the script creates it), and returns the rows they left there.
    QString RunIntoFreshDatabase(const QString& script, bool createTable = true)
    {
        const QString other = identifier + QStringLiteral("fresh");
        auto fresh = sample::SampleDatabase::open(other);
        TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
        logon.Database = other;
        auto session = Open(logon);
        if (createTable)
            session->ExecuteSQL(kRowsTableDDL);
        QStringList lines = script.split(QStringLiteral("\r\n"));
        while (const std::optional<QStringList> block = TakeDDLBlock(lines)) {
            const QString statement = block->join(QStringLiteral("\r\n")).trimmed();
            if (!statement.isEmpty())
                session->ExecuteSQL(statement);
        }
        return RowsDump(*session, QStringLiteral("TEASHOP.QS_ROWS"));
    }

    QString OwnRows() { return RowsDump(window->Session(), QStringLiteral("TEASHOP.QS_ROWS")); }

    TfrmObject* window = nullptr;
    TScriptOption savedOption;
    int savedEncoding = 0;
};
