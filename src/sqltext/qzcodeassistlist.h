#pragma once

#include "sqltext/qzcodeassistcontext.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TqzQuery;

// Code assist, second half: the candidates of a context read from the data dictionary, as
// plain rows that any popup can show: a caption (what is written into the editor when
// chosen), the text of the second column and an index into the main window's image list.

struct TqzCodeAssistCandidate
{
    QString Caption;
    QString SubItem;
    int ImageIndex = -1; // -1: no image
};

// The candidates in the order they are shown, with the captions of the popup's two columns.
struct TqzCodeAssistList
{
    QString CaptionTitle;
    QString SubItemTitle;
    std::vector<TqzCodeAssistCandidate> Items;
};

// The stored program a source editor shows, when code assist is asked there: its arguments
// lead the list of a bare word in an existing procedure, function or package body.
struct TqzCodeAssistProgram
{
    int ObjType = 0;   // object type code of the editor
    bool IsNew = true; // not yet in the database
    QString Schema;    // the schema and name boxes, as shown
    QString Name;
};

// Image of an object type as ALL_OBJECTS names it; -1 for a type the lists give none.
int CodeAssistObjectImage(const QString& objectType);

// The one statement of the object list: every listed object of :OWNER with its type and
// order number, sorted by type and name.
QString BuildObjectListSQL(int dbVer, bool dbaMode);

// Reads candidate lists on the caller's query. The primary-key columns of a column list come
// from a second query on the same connection, kept for later lists.
class TqzCodeAssistListBuilder
{
public:
    explicit TqzCodeAssistListBuilder(TqzQuery* query);
    ~TqzCodeAssistListBuilder();
    TqzCodeAssistListBuilder(const TqzCodeAssistListBuilder&) = delete;
    TqzCodeAssistListBuilder& operator=(const TqzCodeAssistListBuilder&) = delete;

    // The candidates of the context, or nothing where no list is shown (a table without
    // columns, a package without members, a user without listed objects asked with a dot).
    // lengthSemantics is the session's NLS_LENGTH_SEMANTICS; program is the stored program
    // being edited, if any; reserveWords follow the objects of a bare word. Database errors
    // pass to the caller.
    std::optional<TqzCodeAssistList> Build(const TqzCodeAssistContext& context,
                                           const TqzCodeAssistConnection& connection,
                                           const QString& lengthSemantics,
                                           const std::optional<TqzCodeAssistProgram>& program,
                                           const QStringList& reserveWords);

private:
    std::optional<TqzCodeAssistList> ColumnList(const TqzCodeAssistContext& context, int dbVer,
                                                const QString& lengthSemantics);
    std::optional<TqzCodeAssistList> MemberList(const TqzCodeAssistContext& context);
    std::optional<TqzCodeAssistList> ObjectList(const TqzCodeAssistContext& context,
                                                const TqzCodeAssistConnection& connection,
                                                const QString& lengthSemantics,
                                                const std::optional<TqzCodeAssistProgram>& program,
                                                const QStringList& reserveWords);
    void AddArguments(TqzCodeAssistList& list, int dbVer, const QString& lengthSemantics,
                      const TqzCodeAssistProgram& program);
    QStringList PrimaryKeyColumns(const QString& owner, const QString& name);

    TqzQuery* m_query;                    // not owned
    std::unique_ptr<TqzQuery> m_keyQuery; // on the connection of m_query
};
