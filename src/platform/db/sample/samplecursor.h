#pragma once

#include "platform/db/qzdbdriver.h"
#include "platform/db/qzpackedrowstore.h"
#include "platform/db/sample/samplesessiontext.h"
#include "platform/db/sample/sampletranslator.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace sample {

class SampleSession;
struct SessionContext;

// One column of the current row of a stepped SQLite statement as the layer's value for its
// Oracle type.
QVariant SampleColumnValue(sqlite3_stmt* stmt, int column, const qzdb::ColumnInfo& info,
                           const SessionContext& context);

// A date in the canonical "YYYY-MM-DD HH:MM:SS[.fff]" form SQLite holds dates in, read
// straight from its UTF-8 bytes (a result may hold millions of them); nothing when the text
// is of another shape or no date, which FromCanonical then judges.
std::optional<QDateTime> ReadCanonicalDateTime(const char* text, int size);

// An open query of a session. Rows come from SQLite as the caller fetches them, so a large
// result is never held whole. When its session is about to write, commit, roll back or
// change the catalog, the cursor reads its remaining rows into memory first: SQLite would
// otherwise show the change to the open statement or abort it, while an Oracle cursor keeps
// the rows of the moment it opened.
class SampleCursor
{
public:
    ~SampleCursor();
    SampleCursor(const SampleCursor&) = delete;
    SampleCursor& operator=(const SampleCursor&) = delete;

    const std::vector<qzdb::ColumnInfo>& columns() const { return m_translation->columns; }

    // Appends up to maxRows rows; returns how many (0 once the result is exhausted).
    int fetch(std::vector<std::vector<QVariant>>& rows, int maxRows);
    int fetchPacked(qzdb::PackedRows& rows, int maxRows);
    // True while a fetch still steps SQLite through the session; false once the rows left
    // are all read ahead or the session closed under the cursor (which may leave it dangling
    // for a cursor read ahead before), when only those rows and the error remain.
    bool readsFromSession() const { return m_session && (m_stmt || m_rowPending); }

private:
    friend class SampleSession;
    // `text`, when the query's text is one of the session's cache, takes the statement back.
    SampleCursor(SampleSession* session, std::shared_ptr<const Translation> translation,
                 std::shared_ptr<SessionText> text, sqlite3_stmt* stmt);

    // Steps to the first row at once, so an error of the query's start shows at its open;
    // the row is packed when it is fetched (or the cursor detaches).
    void readFirstRow();
    // Steps once and packs the row; false when the result is done. Throws the row's error.
    // Callers set the session's statement time to the cursor's around it.
    bool step(qzdb::PackedRows& rows);
    bool advance(); // steps: true on a row, false when done (released); throws the error
    void packRow(qzdb::PackedRows& rows);
    // The row the statement stands on, stepped to by readFirstRow and not yet packed.
    bool takePendingRow(qzdb::PackedRows& rows);
    // Hands `take` up to maxRows rows read ahead, in order; how many.
    template <typename Take> int takeBuffered(int maxRows, Take take);
    void bufferPendingRow(); // into the rows read ahead
    void detach();           // reads the rest into memory, then lets go of SQLite
    void release();          // hands the SQLite statement back to the session
    void abandon();          // the session is closing: drop the statement

    SampleSession* m_session; // null once the session closed (abandon)
    std::shared_ptr<const Translation> m_translation;
    std::shared_ptr<SessionText> m_text;
    sqlite3_stmt* m_stmt;
    bool m_rowPending = false;
    QDateTime m_statementTime;                        // SYSDATE stays the open's value for every row
    std::unique_ptr<qzdb::PackedRowStore> m_buffered; // rows read ahead by detach(), if it ran
    qint64 m_nextBuffered = 0;
    std::optional<EDatabaseError> m_pendingError; // met while detaching; raised after the rows
};

} // namespace sample
