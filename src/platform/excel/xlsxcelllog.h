#pragma once

#include "platform/excel/excelvalue.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTemporaryFile;

// Cells written in order (row by row, each row's columns rising) kept as compact records:
// in memory while they are few, then in a temporary file, so that a sheet of a million rows
// is saved without holding its cells in memory.
class XlsxCellLog
{
public:
    XlsxCellLog();
    ~XlsxCellLog();
    XlsxCellLog(const XlsxCellLog&) = delete;
    XlsxCellLog& operator=(const XlsxCellLog&) = delete;

    bool empty() const { return m_count == 0; }
    // Does (row, column) come after every cell held?
    bool follows(int row, int column) const
    {
        return empty() || row > m_lastRow || (row == m_lastRow && column > m_lastColumn);
    }
    // Only for a cell that follows; throws EExcelError (SaveFailed) when the temporary file
    // cannot be written.
    void append(int row, int column, const ExcelValue& value);

    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    int minColumn() const { return m_minColumn; }
    int maxColumn() const { return m_maxColumn; }

    std::optional<ExcelValue> find(int row, int column) const;

    // Reads the cells in order from the first one of a row.
    class Reader
    {
    public:
        explicit Reader(const XlsxCellLog& log, qint64 offset = 0);
        // False after the last cell.
        bool next(int& row, int& column, ExcelValue& value);

    private:
        bool ensure(qsizetype bytes);

        const XlsxCellLog& m_log;
        qint64 m_offset; // of the first byte not yet in m_buffer
        QByteArray m_buffer;
        qsizetype m_at = 0;
    };

private:
    void spill();
    // Copies stored bytes from `offset` on into `into`; the count copied.
    qint64 read(qint64 offset, char* into, qint64 bytes) const;

    QByteArray m_tail; // records not yet in the file
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_fileSize = 0;
    std::vector<std::pair<int, qint64>> m_index; // first row of every few rows, and its offset
    qint64 m_count = 0;
    int m_rowsSinceIndex = 0;
    int m_firstRow = 0;
    int m_lastRow = 0;
    int m_lastColumn = 0;
    int m_minColumn = 0;
    int m_maxColumn = 0;
};
