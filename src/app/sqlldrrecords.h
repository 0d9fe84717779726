#pragma once

// The data of a SQL*Loader load: logical records cut from the data file's text, and the
// fields of a record as a table's field list reads them.

#include "sqlldrcontrol.h"

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class QIODevice;

// Cuts the text into records: at each line break (LF, or CR LF) or at the "str" separator. With
// an enclosure, a line break inside an enclosed field belongs to the field, so that values
// holding line breaks come back whole.
class TLoaderRecordSplitter
{
public:
    // Over a text held whole.
    TLoaderRecordSplitter(const QString& text, const QString& separator, const TLoaderTable* layout);
    // Over a file read block by block as the records are taken: the text held is one block and
    // the record being cut, however long the file.
    TLoaderRecordSplitter(QIODevice& device, QStringDecoder decoder, const QString& separator,
                          const TLoaderTable* layout);

    // The next record and what ended it (empty for the last one without an end); false at
    // the end of the text. The views hold until the next call.
    bool Next(QStringView& record, QStringView& end);

private:
    void SetLayout(const TLoaderTable* layout);
    // Where the record from `from` ends; `unsure` when the scan reached the end of the text
    // held, so that more of the file could change the answer.
    qsizetype EndOfRecord(qsizetype from, qsizetype& endLength, bool& unsure) const;
    // Drops the records taken and appends the next block; false at the end of the file.
    bool ReadMore();

    QString m_text;
    QIODevice* m_device = nullptr;
    QStringDecoder m_decoder;
    bool m_atEnd = true;
    QString m_separator;
    QString m_terminator;
    QString m_open;
    QString m_close;
    qsizetype m_pos = 0;
};

// A field of a record: its text, or none for NULL.
using TLoaderValue = std::optional<QString>;

// Why a record cannot be read into a table's fields: the field and the message.
struct TLoaderFieldError
{
    QString Field;
    QString Message;
};

// The record's fields as the table reads them: one value per field of the table's list (NULLIF
// and DEFAULTIF applied). Returns the error of a record that cannot be read.
std::optional<TLoaderFieldError> ReadLoaderFields(QStringView record, const TLoaderTable& table,
                                                  std::vector<TLoaderValue>& values);
