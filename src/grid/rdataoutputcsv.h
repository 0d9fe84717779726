#pragma once

// The CSV lines of a data frame's records, gathered and handed to the file a large piece at a
// time. For a UTF-8 file a line is built as bytes straight from the fetched values (no QVariant
// or QString per value); other encodings build the text and encode it, with the same result.

#include "grid/rdataoutput.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <vector>

class TCsvRecordWriter
{
public:
    // `quotable` says per field whether quoting mode 1 encloses it.
    TCsvRecordWriter(TStreamTextFile& file, QList<TqzField*> fields, QList<bool> quotable, TCsvQuotation mode,
                     const QString& lineBreak);

    // A line already made (the headings), line break included.
    void writeLine(const QString& line);
    // The line of the query's current record.
    void writeRecord(TqzQuery& query);
    // Hands what is gathered to the file.
    void flush();

private:
    void writeRecordUtf8(TqzQuery& query);
    void writeRecordText();
    void flushWhenLarge();

    TStreamTextFile& m_file;
    QList<TqzField*> m_fields;
    QList<bool> m_quotable;
    TCsvQuotation m_mode;
    QString m_lineBreak;
    std::string m_lineBreakUtf8;
    bool m_utf8;
    QString m_text;      // lines not yet written, other encodings
    std::string m_bytes; // lines not yet written, UTF-8
    std::string m_value; // a value's text while it is quoted, reused
    std::vector<qzdb::PackedValueView> m_values;
};
