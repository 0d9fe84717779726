#pragma once

#include <QApplication>

// The SQL-wait cursor over the whole application while the object window works on its list;
// restored on every path out.
class SqlWaitCursor
{
public:
    SqlWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SqlWaitCursor() { QApplication::restoreOverrideCursor(); }
    SqlWaitCursor(const SqlWaitCursor&) = delete;
    SqlWaitCursor& operator=(const SqlWaitCursor&) = delete;
};
