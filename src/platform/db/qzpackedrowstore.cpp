/*
 * Rows enter through the open chunk and count once appended() has run, which also closes that
 * chunk when it is full. Closing a chunk and reading one back are the two moments at which the
 * budget is enforced. row() serves the open chunk directly and finds a full one through chunkOf(),
 * calling readIn() first when its data has been dropped. A chunk once written keeps its file
 * offset, so dropping it again just frees memory. A failed write stops further spilling until
 * clear().
 */
#include "platform/db/qzpackedrowstore.h"

#include "platform/db/qzdberror.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

namespace qzdb {

namespace {

EDatabaseError readBackError(const QString& detail)
{
    return EDatabaseError(
        0,
        QStringLiteral("The fetched records could not be read back from the temporary file: %1").arg(detail),
        EDatabaseError::Kind::Layer);
}

} // namespace

PackedRowStore::PackedRowStore()
    : PackedRowStore(Limits())
{
}

PackedRowStore::PackedRowStore(Limits limits)
    : m_limits(limits)
{
}

PackedRowStore::~PackedRowStore() = default;

void PackedRowStore::setLimits(const Limits& limits)
{
    Q_ASSERT(m_rowCount == 0);
    m_limits = limits;
}

void PackedRowStore::appended()
{
    // The total is worked out afresh from the last full chunk and the open one. The limits are
    // checked after a whole batch, so a chunk may pass them: 4000 open rows and a batch of 500
    // close as one chunk of 4500.
    const qint64 before = m_chunks.empty() ? 0 : m_chunks.back().firstRow + m_chunks.back().rows;
    m_rowCount = before + m_open.rowCount();
    if (m_open.rowCount() >= m_limits.chunkRows || m_open.byteSize() >= m_limits.chunkBytes)
        closeOpenChunk();
}

void PackedRowStore::closeOpenChunk()
{
    Chunk chunk;
    chunk.firstRow = m_chunks.empty() ? 0 : m_chunks.back().firstRow + m_chunks.back().rows;
    // Read before the move below takes the rows out of m_open.
    chunk.rows = m_open.rowCount();
    chunk.data = std::make_unique<PackedRows>(std::move(m_open));
    chunk.lastUse = ++m_useClock;
    m_memoryBytes += chunk.data->footprint();
    m_chunks.push_back(std::move(chunk));
    const Chunk& closed = m_chunks.back();
    m_open = PackedRows();
    // Room for a chunk like the last one up front: growing it step by step would copy it
    // several times.
    m_open.reserve(closed.data->byteSize() + closed.data->byteSize() / 8, closed.rows);
    // No view has been handed out here, so any full chunk may go; the one just closed has the
    // newest lastUse and goes last.
    keepWithinBudget(nullptr);
}

void PackedRowStore::keepWithinBudget(const Chunk* keep)
{
    while (memoryBytes() > m_limits.memoryBytes && !m_fileFailed) {
        Chunk* victim = nullptr;
        for (Chunk& chunk : m_chunks)
            if (chunk.data && &chunk != keep && (!victim || chunk.lastUse < victim->lastUse))
                victim = &chunk;
        // Just the open chunk and `keep` are left in memory, and neither can be dropped, so the
        // budget is exceeded for now.
        if (!victim)
            return;
        if (victim->fileOffset < 0 && !writeOut(*victim))
            return;
        m_memoryBytes -= victim->data->footprint();
        victim->data.reset();
    }
}

bool PackedRowStore::writeOut(Chunk& chunk)
{
    if (!m_file) {
        m_file =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quillstone-records-XXXXXX"));
        if (!m_file->open()) {
            // Without a file the rows stay in memory: the result still works, only unbounded.
            m_file.reset();
            m_fileFailed = true;
            return false;
        }
        // Where the system allows it, the name goes at once: the open file stays readable
        // here, and a crash leaves no copy of the result behind.
        QFile::remove(m_file->fileName());
    }
    const std::vector<quint32>& ends = chunk.data->rowEnds();
    const std::vector<char>& bytes = chunk.data->bytes();
    const qint64 endsSize = static_cast<qint64>(ends.size() * sizeof(quint32));
    const qint64 bytesSize = static_cast<qint64>(bytes.size());
    // Each chunk goes at the end of the file, row ends first and then bytes; readIn() depends on
    // that order.
    const qint64 offset = m_file->size();
    if (!m_file->seek(offset) ||
        m_file->write(reinterpret_cast<const char*>(ends.data()), endsSize) != endsSize ||
        m_file->write(bytes.data(), bytesSize) != bytesSize) {
        // Cuts off a half-written chunk. Chunks written earlier can still be read back.
        m_file->resize(offset);
        m_fileFailed = true;
        return false;
    }
    chunk.fileOffset = offset;
    chunk.fileBytes = endsSize + bytesSize;
    return true;
}

void PackedRowStore::readIn(Chunk& chunk)
{
    if (!m_file || !m_file->seek(chunk.fileOffset))
        throw readBackError(m_file ? m_file->errorString() : QStringLiteral("no file"));
    // The row count gives the size of the first part: 100 rows take 400 bytes of row ends, and the
    // rest of fileBytes is row data.
    const qint64 endsSize = static_cast<qint64>(chunk.rows) * static_cast<qint64>(sizeof(quint32));
    std::vector<quint32> ends(static_cast<size_t>(chunk.rows));
    std::vector<char> bytes(static_cast<size_t>(chunk.fileBytes - endsSize));
    if (m_file->read(reinterpret_cast<char*>(ends.data()), endsSize) != endsSize ||
        m_file->read(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw readBackError(m_file->errorString());
    chunk.data = std::make_unique<PackedRows>(PackedRows::fromRaw(std::move(bytes), std::move(ends)));
    m_memoryBytes += chunk.data->footprint();
}

PackedRowStore::Chunk& PackedRowStore::chunkOf(qint64 index)
{
    // Finds the first chunk that starts after the row and steps back one. With chunks starting at
    // 0, 4096 and 8192, row 5000 finds 8192 and returns the chunk at 4096. The row must lie in a
    // full chunk.
    auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), index,
                               [](qint64 row, const Chunk& chunk) { return row < chunk.firstRow; });
    return *(it - 1);
}

QByteArrayView PackedRowStore::row(qint64 index)
{
    Q_ASSERT(index >= 0 && index < m_rowCount);
    const qint64 openFirst = m_rowCount - m_open.rowCount();
    if (index >= openFirst)
        return m_open.row(static_cast<int>(index - openFirst));
    Chunk& chunk = chunkOf(index);
    chunk.lastUse = ++m_useClock;
    if (!chunk.data) {
        readIn(chunk);
        // The view returned below points into this chunk, so it must survive the trimming.
        keepWithinBudget(&chunk);
    }
    return chunk.data->row(static_cast<int>(index - chunk.firstRow));
}

void PackedRowStore::clear()
{
    m_chunks.clear();
    // A small block keeps its room for the next result (a query opened again and again);
    // a large one is let go.
    if (m_open.footprint() <= std::min(KeptOpenBytes, m_limits.memoryBytes))
        m_open.clear();
    else
        m_open = PackedRows();
    m_rowCount = 0;
    m_memoryBytes = 0;
    m_useClock = 0;
    m_file.reset();
    m_fileFailed = false;
}

} // namespace qzdb
