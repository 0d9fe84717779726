#pragma once

// The data of a SQL*Loader load: logical records cut from the data file's text, and the
// fields of a record as a table's field list reads them.

#include "platform/db/standins/sqlldrcontrol.h"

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
    // The same for one-character delimiters, the usual case, from enclosure to enclosure.
    qsizetype EndOfSimpleRecord(qsizetype from, qsizetype& endLength, bool& unsure) const;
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
    bool m_simple = false; // EndOfSimpleRecord finds the end
    qsizetype m_pos = 0;
};

// A field of a record as read: NULL, or a view of its text. The text lies in the record, in the
// control file (a constant) or, for an enclosed text whose doubled enclosures were made single,
// in the reader's own buffer (`Own`), which the next record overwrites.
struct TLoaderValue
{
    QStringView Text;
    bool Null = true;
    bool Own = false;

    explicit operator bool() const { return !Null; }
};

// Why a record cannot be read into a table's fields: the field and the message.
struct TLoaderFieldError
{
    QString Field;
    QString Message;
};

// Reads records into a table's fields: one value per field of the table's list, NULLIF and
// DEFAULTIF applied. The delimiters of each field are worked out once, for every record.
class TLoaderFieldReader
{
public:
    explicit TLoaderFieldReader(const TLoaderTable& table);

    // Reads the record; the error of a record that cannot be read. The values hold while the
    // record's text does, and until the next call.
    std::optional<TLoaderFieldError> Read(QStringView record);
    const std::vector<TLoaderValue>& Values() const { return m_values; }

private:
    struct Layout
    {
        const TLoaderField* Field = nullptr;
        const QString* Constant = nullptr; // the field's constant, if it is one
        int MaxLength = 0;
        QString Terminator; // empty: none, or whitespace
        bool WhitespaceTerminated = false;
        QString Open; // empty: not enclosed
        QString Close;
        bool Optional = false; // OPTIONALLY ENCLOSED
        int NullIfField = -1;  // the field a condition reads; -1: none of the list
        int DefaultIfField = -1;
        // Every delimiter of one character (or none): the delimiters as characters.
        bool Simple = false;
        char16_t TerminatorChar = 0; // 0: none
        char16_t OpenChar = 0;       // 0: not enclosed
        char16_t CloseChar = 0;
    };
    // Read field i from pos of a record on, and move pos past it: the message of a field that
    // cannot be read. ReadSimple for a layout of one-character delimiters.
    const char* ReadSimple(QStringView record, size_t i, qsizetype& pos);
    const char* ReadGeneral(QStringView record, size_t i, qsizetype& pos);
    // Whether the condition holds for the values as the data gave them.
    bool Holds(const TLoaderCondition& c, int field) const;

    const TLoaderTable& m_table;
    std::vector<Layout> m_layout;
    bool m_conditions = false;
    std::vector<TLoaderValue> m_values;
    std::vector<TLoaderValue> m_read; // the values before NULLIF and DEFAULTIF
    std::vector<QString> m_own;       // per field: the text of doubled enclosures made single
};

// The text of the records waiting for a table's insert and of their values found nowhere else:
// a param's value is a QString over this text (QString::fromRawData), not a copy of its own.
// The text holds until Clear, once the rows are inserted; its blocks are reused and kept to
// the end, so that a param's value never points at freed memory.
class TLoaderBatchText
{
public:
    QStringView Hold(QStringView text);
    // Gives back the room of the last text held (a record not loaded after all).
    void DropLast();
    // The value as a param takes it; a value of the reader's own buffer is held first.
    QString Text(const TLoaderValue& value);
    void Clear();

private:
    static constexpr qsizetype kBlockChars = 1 << 16;
    std::vector<std::vector<char16_t>> m_blocks;
    size_t m_block = 0;
    qsizetype m_used = 0;
    size_t m_lastBlock = 0;
    qsizetype m_lastUsed = 0;
};
