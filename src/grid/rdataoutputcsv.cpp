#include "grid/rdataoutputcsv.h"

#include "platform/db/qzquery.h"

namespace {

// Gathered output handed to the file at once: large pieces keep the writes few, and the
// memory stays the same however many records there are.
constexpr qsizetype kPieceSize = 1 << 20;

} // namespace

TCsvRecordWriter::TCsvRecordWriter(TStreamTextFile& file, QList<TqzField*> fields, QList<bool> quotable,
                                   TCsvQuotation mode, const QString& lineBreak)
    : m_file(file)
    , m_fields(std::move(fields))
    , m_quotable(std::move(quotable))
    , m_mode(mode)
    , m_lineBreak(lineBreak)
    , m_lineBreakUtf8(lineBreak.toStdString())
    , m_utf8(file.encoding().kind() == TextEncodingKind::Utf8)
{
    if (m_utf8)
        m_bytes.reserve(static_cast<size_t>(kPieceSize) + 4096);
    else
        m_text.reserve(kPieceSize + 4096);
}

void TCsvRecordWriter::writeLine(const QString& line)
{
    if (m_utf8)
        m_bytes += line.toStdString();
    else
        m_text += line;
    flushWhenLarge();
}

void TCsvRecordWriter::writeRecord(TqzQuery& query)
{
    if (m_utf8)
        writeRecordUtf8(query);
    else
        writeRecordText();
    flushWhenLarge();
}

void TCsvRecordWriter::writeRecordUtf8(TqzQuery& query)
{
    const bool viewed = query.viewReadRecord(m_values);
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        TqzField& field = *m_fields.at(i);
        const size_t at = static_cast<size_t>(field.valueIndex());
        const qzdb::PackedValueView* value = viewed && at < m_values.size() ? &m_values[at] : nullptr;
        if (i > 0)
            m_bytes += ',';
        // The text goes straight into the line; the rare value that needs quotes it has not
        // got yet (or holds a quote to double) is taken out and put back quoted.
        const bool enclosed =
            m_mode == TCsvQuotation::All || (m_mode == TCsvQuotation::StringTypes && m_quotable.at(i));
        if (enclosed)
            m_bytes += '"';
        const size_t start = m_bytes.size();
        AppendOutputValueUtf8(m_bytes, field, value);
        const std::string_view text(m_bytes.data() + start, m_bytes.size() - start);
        const bool requote = enclosed ? text.find('"') != std::string_view::npos
                                      : m_mode == TCsvQuotation::WhenNeeded && CsvUtf8NeedsQuotes(text);
        if (requote) {
            m_value.assign(text);
            m_bytes.resize(enclosed ? start - 1 : start);
            AppendCsvValueUtf8(m_bytes, m_value, m_mode, m_quotable.at(i));
        } else if (enclosed) {
            m_bytes += '"';
        }
    }
    m_bytes += m_lineBreakUtf8;
}

void TCsvRecordWriter::writeRecordText()
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            m_text += u',';
        AppendCsvValue(m_text, OutputValueText(*m_fields.at(i)), m_mode, m_quotable.at(i));
    }
    m_text += m_lineBreak;
}

void TCsvRecordWriter::flushWhenLarge()
{
    if (m_bytes.size() >= static_cast<size_t>(kPieceSize) || m_text.size() >= kPieceSize)
        flush();
}

void TCsvRecordWriter::flush()
{
    // clear and truncate keep the buffers for the next piece.
    if (!m_bytes.empty()) {
        m_file.writeEncoded(QByteArrayView(m_bytes.data(), static_cast<qsizetype>(m_bytes.size())));
        m_bytes.clear();
    }
    if (!m_text.isEmpty()) {
        m_file.write(m_text);
        m_text.truncate(0);
    }
}
