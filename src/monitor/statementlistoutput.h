#pragma once

// The result list of the statement windows (SQL capture, table access matrix) written to a new
// workbook or to the clipboard.

#include <QString>

class QTreeWidget;
class QWidget;

// Asks for the workbook's name (proposed: the Excel folder + stem, made unique), writes the
// column captions and then one row per list row, and reports the file written. The columns
// before firstColumn are left out.
void StatementListToExcel(QWidget* parent, const QTreeWidget& list, const QString& stem, int firstColumn = 0);

// Copies the rows, comma- or tab-separated as the options (and the question, when it is asked)
// choose; Escape stops the copy, and the rows gathered so far are copied.
void StatementListToClipboard(const QTreeWidget& list);
