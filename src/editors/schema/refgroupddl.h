#pragma once

// The statements of the refresh group editor, all calls of SYS.DBMS_REFRESH: pure text, each
// block followed by a line "/".

#include "editors/schema/refgroupmodel.h"

#include <QString>
#include <QStringList>

// The group as the package names it, inside a string literal: 'OWNER.NAME' with each part
// quoted as an identifier would be.
QString RefreshGroupLiteral(const QString& owner, const QString& name);

// The MAKE block: BEGIN, the call with one argument a line, END;, "/". `groupName` is the
// group's name as the call gets it (the caller's schema prefix and the quoted name); the
// members join in list order.
QStringList RefreshMakeLines(const QString& groupName, const QList<TqzMViewRef>& members,
                             const TqzRefreshGroupDef& def);
// The DESTROY block.
QStringList RefreshDestroyLines(const QString& owner, const QString& name);
// An existing group made again with the settings shown: DESTROY, MAKE and COMMIT in one
// block, so that a failing MAKE leaves the group as it was.
QStringList RefreshRemakeLines(const QString& owner, const QString& name, const QString& groupName,
                               const QList<TqzMViewRef>& members, const TqzRefreshGroupDef& def);
// Refresh now; delete. Each commits.
QString RefreshNowStatement(const QString& owner, const QString& name);
QString RefreshDeleteStatement(const QString& owner, const QString& name);
