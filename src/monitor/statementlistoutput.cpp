#include "monitor/statementlistoutput.h"

#include "grid/gridexport.h"

#include <QTreeWidget>

void StatementListToExcel(QWidget* parent, const QTreeWidget& list, const QString& stem, int firstColumn)
{
    GridExcelRule rule;
    rule.rememberFolder = false;
    rule.escapeStops = false;
    GridExport::ToExcel(parent, GridExport::ListTexts(list, firstColumn), stem, rule);
}

void StatementListToClipboard(const QTreeWidget& list)
{
    // Statements are full of commas: comma-separated, such a value is quoted.
    GridExport::ToClipboard(GridExport::ListTexts(list), list.window(), {.firstRow = 1});
}
