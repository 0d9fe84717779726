#pragma once

// The text forms of a data frame's result: the value text of a field, the heading texts,
// the clipboard and CSV forms of a value, the walk over every record with progress and
// Escape, and the CSV file writer that streams text to a file in a text encoding.

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "grid/rdatahost.h"
#include "platform/db/qzfieldtype.h"
#include "platform/db/qzpackedrows.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TqzField;
class TqzQuery;

// CSV quoting: 0 every value, 1 values of string fields, 2 values that need it.
enum class TCsvQuotation { All = 0, StringTypes = 1, WhenNeeded = 2 };

// Large values are not output; bytes become upper-case hexadecimal; NULL is empty.
QString OutputValueText(TqzField& field);
bool IsOutputStringType(TFieldType type);
// The same text in UTF-8, appended, from the field's value where it lies in the fetched record
// (a value view of the field's record, or null to read it through the field).
void AppendOutputValueUtf8(std::string& out, TqzField& field, const qzdb::PackedValueView* value);

// The text in double quotes with inner quotes doubled.
QString QuotedCsvText(const QString& text);
// A comma, a quote, white space, an ideographic space, CR or LF.
bool CsvTextNeedsQuotes(const QString& text);
// The value as the CSV line writes it; `quotable` says whether quoting mode 1 encloses it.
QString CsvValue(const QString& text, TCsvQuotation mode, bool quotable);
// The same, appended to a line being built.
void AppendCsvValue(QString& out, const QString& text, TCsvQuotation mode, bool quotable);
// The same rules for text in UTF-8, appended to a line being built.
bool CsvUtf8NeedsQuotes(std::string_view text);
void AppendCsvValueUtf8(std::string& out, std::string_view text, TCsvQuotation mode, bool quotable);
// The value as the clipboard and Excel blocks write it: a value holding TAB, CR, LF or a
// quote (and with the comma separator also a comma) is quoted with its breaks as LF.
QString ClipboardValue(const QString& text, bool commaSeparated);

// The fields that are output, in result order, with their position in the result.
QList<TqzField*> OutputFields(TqzQuery& query);

// The heading text of a field at position `index` of the result. Comments come from the
// host's column list: by position (clipboard, CSV) or by the last column of the field's name
// (Excel); an empty or missing comment gives the display name.
enum class THeadingLookup { ByPosition, ByName };
QString HeadingText(TqzField& field, TTitleMode mode, const QList<TDataHostColumn>& columns,
                    THeadingLookup lookup);

// How far a walk over the records got.
struct TOutputProgress
{
    int done = 0;
    int total = 0;
    bool stopped = false; // Escape ended it early
};

// Walks every record of an open query from the first with its controls detached: fetches the
// whole result first, calls `record` for each, and every `statusEvery` records (and before the
// first) shows the count on the status bar, lets pending events through and stops when Escape
// was pressed. The current record is the first one afterwards.
TOutputProgress WalkRecords(TqzQuery& query, int statusEvery, const std::function<void(int number)>& record);

// The line that tells how much of a stopped output was done.
QString OutputCountLine(const TOutputProgress& progress);

// A text file written piece by piece in an encoding (the byte-order mark first where the
// encoding has one, except for UTF-8), which replaces the target only on commit: a writer
// that is dropped uncommitted, or fails, leaves an existing file as it was and nothing else
// behind. Raises ETextFileError.
class TStreamTextFile
{
public:
    TStreamTextFile(const QString& path, const TqzTextEncoding& encoding);
    ~TStreamTextFile();
    TStreamTextFile(const TStreamTextFile&) = delete;
    TStreamTextFile& operator=(const TStreamTextFile&) = delete;

    // Pieces must end between characters that stand alone in the encoding (a line break
    // does), so that each can be encoded by itself.
    void write(const QString& text);
    // Bytes already in the file's encoding.
    void writeEncoded(QByteArrayView bytes);
    const TqzTextEncoding& encoding() const { return m_encoding; }
    void commit();
    qint64 bytesWritten() const { return m_bytes; }

private:
    QSaveFile m_file;
    TqzTextEncoding m_encoding;
    qint64 m_bytes = 0;
    bool m_committed = false;
};
