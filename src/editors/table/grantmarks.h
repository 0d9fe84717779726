#pragma once

// The rules of the privileges page, kept apart from its widgets: which object privileges an
// object type has, how the two boxes of a privilege show the marks of several grantees, what a
// click on them does to each mark, and the statement a changed mark needs.
//
// A mark is "" (not granted), "*" (granted) or "G" (granted with grant option).

#include <QList>
#include <QString>
#include <QStringList>

#include <Qt>

inline const QString kMarkNone;
inline const QString kMarkGranted = QStringLiteral("*");
inline const QString kMarkGrantOption = QStringLiteral("G");

// One object privilege: its Oracle name (the column caption and the statement's word) and the
// text of its check-list item.
struct TqzGrantPrivilege
{
    QString Name;
    QString Caption;
};

// The privileges of an object type code, in column order; none for a type without any.
QList<TqzGrantPrivilege> GrantPrivilegesOf(int objectType);

// The mark a dictionary row gives: "G" when GRANTABLE is "YES", else "*".
QString MarkOfGrantable(const QString& grantable);

// How a box shows `count` of `selected` grantees: unchecked for none, checked for all,
// grayed in between.
Qt::CheckState BoxStateOf(int count, int selected);

// The marks of the selected grantees for one privilege, as the left box (granted) and the
// right box (grant option) show them.
struct TqzBoxStates
{
    Qt::CheckState Left = Qt::Unchecked;
    Qt::CheckState Right = Qt::Unchecked;
};
TqzBoxStates BoxStatesOf(const QStringList& marks);

// A grantee's mark after the boxes were clicked: an unchecked left box takes the privilege
// away, a checked one grants it, a grayed one leaves it; a checked right box then gives the
// grant option. A grayed right box leaves the grant option of a grantee that has it, so that
// clicking some other box never takes it away behind the user's back.
QString MarkAfterClick(const QString& mark, Qt::CheckState left, Qt::CheckState right);

// The statement for a mark that changed from `loaded` to `current`, empty when it did not.
// `object` is the object as the statement names it, `grantee` already quoted.
QString GrantChangeStatement(const QString& privilege, const QString& object, const QString& grantee,
                             const QString& loaded, const QString& current);

// The object as GRANT and REVOKE name it: "DIRECTORY name" for a directory, else
// schema "." name, each part quoted as needed.
QString GrantObjectText(int objectType, const QString& schema, const QString& objectName);
