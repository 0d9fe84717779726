#pragma once

#include "platform/db/qzpackedrows.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace qzdb {

// Every row of a result in fetch order, packed, in memory that stays within a budget however
// many rows there are. Rows go into chunks; once the chunks held pass the budget, the least
// recently read full chunk is written to a temporary file (once: full chunks never change) and
// dropped, and read back when one of its rows is asked for again. A result that fits the
// budget never touches a file. Rows are numbered from 0 in the order they were appended.
class PackedRowStore
{
public:
    struct Limits
    {
        int chunkRows = 4096;                    // a chunk is full at this many rows ...
        qsizetype chunkBytes = 256 * 1024;       // ... or at this many bytes
        qsizetype memoryBytes = 8 * 1024 * 1024; // chunks held in memory, the open one included
    };

    PackedRowStore();
    explicit PackedRowStore(Limits limits);
    ~PackedRowStore();
    PackedRowStore(const PackedRowStore&) = delete;
    PackedRowStore& operator=(const PackedRowStore&) = delete;

    const Limits& limits() const { return m_limits; }
    void setLimits(const Limits& limits); // only while empty

    qint64 rowCount() const { return m_rowCount; }

    // Appending: rows written into openChunk() belong to the store after appended().
    PackedRows& openChunk() { return m_open; }
    void appended();

    // A row's bytes, valid until the next call on the store. Throws EDatabaseError when a
    // chunk cannot be read back.
    QByteArrayView row(qint64 index);

    void clear();

    // Memory the chunks take now, and whether any went to the file.
    qsizetype memoryBytes() const { return m_memoryBytes + m_open.footprint(); }
    bool spilled() const { return m_file != nullptr; }

private:
    struct Chunk
    {
        qint64 firstRow = 0;
        int rows = 0;
        std::unique_ptr<PackedRows> data; // null while only in the file
        qint64 fileOffset = -1;           // where its row ends and bytes start, -1 before written
        qint64 fileBytes = 0;
        quint64 lastUse = 0;
    };
    static constexpr qsizetype KeptOpenBytes = 16 * 1024;
    void closeOpenChunk();
    void keepWithinBudget(const Chunk* keep);
    bool writeOut(Chunk& chunk);
    void readIn(Chunk& chunk);
    Chunk& chunkOf(qint64 index);

    Limits m_limits;
    std::vector<Chunk> m_chunks; // full chunks, in row order
    PackedRows m_open;           // rows after the last full chunk
    qint64 m_rowCount = 0;
    qsizetype m_memoryBytes = 0; // held by full chunks
    quint64 m_useClock = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_fileFailed = false; // no file could be written: chunks stay in memory
};

} // namespace qzdb
