#pragma once

// The save and open dialogs of the output dialogs: the platform's file dialog with a filter
// in the "caption|pattern|caption|pattern" form, run through the program's prompter.

#include <QString>

class QWidget;

// The chosen file, or an empty text when the dialog was cancelled.
QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& folder,
                        const QString& fileName);
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& fileName);
