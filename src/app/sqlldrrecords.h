#pragma once

// The data of a SQL*Loader load: logical records cut from the data file's text, and the
// fields of a record as a table's field list reads them.

#include "sqlldrcontrol.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// Cuts the text into records: at each line break (LF, or CR LF) or at the "str" separator. With
// an enclosure, a line break inside an enclosed field belongs to the field, so that values
// holding line breaks come back whole.
class TLoaderRecordSplitter
{
public:
    TLoaderRecordSplitter(const QString& text, const QString& separator, const TLoaderTable* layout);

    // The next record and what ended it (empty for the last one without an end); false at
    // the end of the text.
    bool Next(QStringView& record, QStringView& end);

private:
    qsizetype EndOfRecord(qsizetype from, qsizetype& endLength) const;

    const QString& m_text;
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
