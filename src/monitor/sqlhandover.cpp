#include "monitor/sqlhandover.h"

#include "shell/objectwindow.h"
#include "shell/qzforms.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsql.h"

#include <QToolButton>

void OpenSQLWindowWithPlan(TqzForm& from, const QString& sql)
{
    IObjectWindow* owner = from.OwnerForm();
    if (!owner)
        return;
    // The SQL window takes the main window's current connection, which is the form's own.
    from.SelectOwnerConnection();
    auto* window = new TfrmSQL(owner->Window());
    window->txtSQL()->SetText(sql);
    window->btnExplan()->setChecked(true);
    window->btnExplanClick();
    window->actExecExecute(nullptr);
}
