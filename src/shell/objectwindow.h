#pragma once

#include "common/qzoption.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class QWidget;
class TqzConnection;
class TqzQuery;

enum TDBType { dbtNomal = 0, dbtPDB = 1, dbtCDB = 2 };

// What the shell needs of the object window of one logon. The object window is an MDI child
// of the main window and implements this next to its widget class.
class IObjectWindow
{
public:
    virtual ~IObjectWindow() = default;

    // The widget that stands in the main window's MDI area.
    virtual QWidget* Window() = 0;

    // Session id of the main session (shown and used in SQL).
    virtual int MYSID() const = 0;
    // Process-unique number under which the connection is known to the connection registry.
    virtual int ConnectionNo() const = 0;
    // The object window's own window key.
    virtual int WindowKey() const = 0;

    virtual int DBVer() const = 0;
    virtual int DBVerEx() const = 0;
    virtual TDBType G_wDBType() const = 0;
    // 0 an ordinary connection, 1 Amazon RDS.
    virtual int G_nAcsPoint() const = 0;

    // The main session, on which every child window of the connection runs its queries.
    virtual TqzConnection* dbsMain() = 0;

    // "User_Name" and "Database" of the main session.
    virtual QString UserName() const = 0;
    virtual QString DatabaseName() const = 0;
    QString ConnectionText() const { return UserName() + QStringLiteral(" @ ") + DatabaseName(); }

    // Items of the object list, and how many of them are selected.
    virtual int ObjectCount() const = 0;
    virtual int SelectedObjectCount() const = 0;
    // View style of the object list: 2 list, 3 details.
    virtual void SetObjectListStyle(int style) = 0;

    // Runs one statement on the main session; database errors are thrown.
    virtual void ExecuteSQL(const QString& sql) = 0;
    // Opens an empty editor for the object type code, schema = the connection's user.
    virtual void actNewExecute(int objectType) = 0;
    // An editor for the object type code is installed (its new-object command can do something).
    virtual bool HasObjectEditor(int objectType) const = 0;
    // The window came to the front of the MDI area.
    virtual void FormActivate() = 0;
    // Takes over the shortcuts of the main window's object-list actions.
    virtual void SetShortCut() = 0;
    // The connection's user has the directory privileges that Data Pump needs.
    virtual bool chkDirObjGrant() = 0;
    // Copy the main window's user command and report entries into the window's own menus;
    // the main window calls them after it rebuilt its menus.
    virtual void SetCommandList() {}
    virtual void SetReportList() {}

    // A read-only query on the main session with the values bound to its parameters in
    // order; owned by the object window. Database errors are thrown.
    virtual TqzQuery* OpenSQLWithParams(const QString& /*sql*/, const QStringList& /*params*/)
    {
        throw std::logic_error("the connection window runs no queries");
    }
    // The editor of an object through the editors installed for its type code; null when
    // there is none for the type or it failed.
    virtual QWidget* OpenObject(int /*objectType*/, const QString& /*schema*/, const QString& /*objectName*/,
                                TOpenMode /*mode*/, bool /*showRefObject*/ = false, int /*defTopRecord*/ = 0)
    {
        return nullptr;
    }
};
