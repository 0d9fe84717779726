#pragma once

// The program's save and open dialogs: the platform's file dialog (never the native one) with a
// filter in the "caption|pattern|caption|pattern" form, run through the program's prompter.
// Their file lists tell a file's icon and type by its name only: reading a file to type it
// opens it, and closing that descriptor ends every lock the process holds on the file (those
// of an open sample database's files among them).

#include <QString>
#include <QStringList>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

struct TqzSaveAs
{
    QString Filter;
    QString Folder;
    // The name proposed; only its file part is shown.
    QString FileName;
    // What a chosen name without a known extension gets, by the filter chosen (the first entry
    // for a filter past the list); nothing is added when the list is empty.
    QStringList Extensions;
    QString Title = QStringLiteral("名前を付けて保存");
};

// An SQL script saved to the options' file folder: SQL and all-files filters, ".sql" added.
TqzSaveAs SqlScriptSaveAs(const QString& fileName);

// The chosen file, or an empty text when the dialog was cancelled; *filter gets the index of
// the filter chosen.
QString AskSaveFileName(QWidget* parent, const TqzSaveAs& request, int* filter = nullptr);
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& fileName);
// The folder chosen (starting in `folder`), or an empty text when the dialog was cancelled.
QString AskFolderName(QWidget* parent, const QString& title, const QString& folder);

// Makes a file dialog one of the program's: not the native one, and files typed by name only.
// Called right after the dialog is made, before it runs.
void PrepareFileDialog(QFileDialog& dialog);
// The icon provider of every file list of the program (a QFileSystemModel's too): icons and
// types by name only. Lives for the whole process.
QAbstractFileIconProvider* NameOnlyIconProvider();
