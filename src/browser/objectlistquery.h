#pragma once

// What the object window's tree and list ask of the dictionary, kept apart from the widgets:
// which type folders the tree shows, what a selected node lists, the owner condition and
// find pattern, and the list query with its columns for every object type and version.

#include <QList>
#include <QString>
#include <QStringList>

struct TqzOption;

// One column of the object list; its saved width is named view type + index.
struct TObjectListColumn
{
    QString Caption;
    int Width = 0;      // default width
    bool Right = false; // right-aligned, sorted as a number
};

// What the list of one tree node is built from.
struct TObjectListRequest
{
    QString TypePattern = QStringLiteral("%");
    QString OwnerCondition;               // "LIKE '...'" or "IN ('...','...')"
    QString Name = QStringLiteral("'%'"); // the quoted name pattern
    int DBVer = 0;
    int DBVerEx = 0;
    bool DBAMODE = false;
    bool TreeData = false; // the type-specific lists of the six optional types
    bool Fragment = false; // the fragmentation column of index lists
};

struct TObjectListQuery
{
    QString SQL;      // lines joined by CR LF
    QString ViewType; // names the saved column widths
    QList<TObjectListColumn> Columns;
    // The field that holds the "'0'" placeholder of an index list (skipped, or replaced by
    // the fragmentation ratio); -1 for other lists.
    int PlaceholderField = -1;
};

TObjectListQuery BuildObjectListQuery(const TObjectListRequest& request);

// "IN (...)" of the configured users when the owner pattern is "%", Disp is 2 and users are
// configured; "LIKE" the quoted owner pattern otherwise.
QString ObjectOwnerCondition(const QString& ownerPattern, int disp, const QStringList& configuredUsers);

// The name pattern of a find text (not yet quoted): the trimmed text, wrapped in "%" when
// findAuto is on and the text holds no "%".
QString ObjectFindPattern(const QString& findText, bool findAuto);

// The find history after a search for `text`: moved to the top when present (compared
// exactly), inserted there otherwise; at most kObjectFindHistorySize entries.
inline constexpr int kObjectFindHistorySize = 20;
QStringList ObjectFindHistory(const QStringList& history, const QString& text);

// The object type codes of the tree's type folders, in order: those whose option is on and
// whose version condition the database meets.
QList<int> ObjectTreeTypeCodes(const TqzOption& option, int dbVer);

// What a selected tree node lists. Level 0 is the database, level 1 a user (users first) or
// a type folder (types first), level 2 the other kind under it.
struct TObjectNodeFilter
{
    bool Listed = false; // false: the list stays empty, without columns
    QString TypePattern;
    QString OwnerPattern;
};

struct TObjectNodeContext
{
    bool TypesFirst = false;
    int Disp = 0;
    QString LogonUser; // the main session's User_Name
    bool ShowLevel0 = true;
    bool ShowLevel1 = true;
};

TObjectNodeFilter ObjectNodeFilter(int level, const QString& nodeText, const QString& parentText,
                                   const TObjectNodeContext& context);
