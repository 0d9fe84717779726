#pragma once

#include <QString>
#include <QStringList>

class TqzQuery;

// The error locator: after a statement typed in an SQL editor failed, selects where. It
// reads and sets the editor only through this small target, so that any editor (and a test
// without one) can serve.
class TqzErrorLocatorTarget
{
public:
    virtual ~TqzErrorLocatorTarget() = default;

    // The editor's rows, numbered from 0.
    virtual QStringList Rows() const = 0;
    virtual bool HasSelection() const = 0;
    // Selects length characters from offset start, counted from the start of the text with
    // every line break counting two characters.
    virtual void Select(int start, int length) = 0;
    // Selects rows first to last as whole rows.
    virtual void SelectRows(int first, int last) = 0;
};

// Selects the offending identifier of a failed statement held in rows firstLine..lastLine:
// for ORA-00904 the identifier the message names, for ORA-00942 the first table of the
// statement that the dictionary does not know (checked on query, tables written without an
// owner in userName's schema). Otherwise, or when the name is not in the text, it selects
// the statement's rows: always for ORA-00904, for other errors only when nothing is
// selected. Database errors of the lookups pass to the caller; the query is left open on the
// last lookup.
void LocateSQLError(TqzErrorLocatorTarget& editor, TqzQuery* query, const QString& userName, int firstLine,
                    int lastLine, const QString& errorMessage);

// The first place in rows firstLine..lastLine where name, compared with the upper-cased
// rows, stands as a word of its own (a delimiter or the row's end on both sides), as an
// offset with line breaks counting two; -1 when there is none.
int FindSQLErrorName(const QStringList& rows, int firstLine, int lastLine, const QString& name);
