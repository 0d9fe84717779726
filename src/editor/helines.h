#pragma once
// The editor's text seen as logical lines; each line operation is one edit of the rows.

#include "editor/herows.h"

#include <QString>
#include <QStringList>

class TEditorStrings
{
public:
    // The editor whose Lines these are and the row list it currently shows.
    TEditorStrings(TEditorClient* Editor, TEditorScreenStrings* List)
        : FEditor(Editor)
        , FList(List)
    {
    }
    void SetList(TEditorScreenStrings* List) { FList = List; }

    int Count() const;
    QString Get(int Index) const;
    void Put(int Index, const QString& S);
    void Insert(int Index, const QString& S);
    int Add(const QString& S);
    void Delete(int Index);
    void Clear();
    // All rows joined, CR LF after every raCrlf row.
    QString Text() const;
    // Replaces the text without an undo step; a final line break adds no empty line.
    void SetText(const QString& Value);
    int LineToRow(int Index) const;
    // Takes the given lines (each ends with a line break) and puts the caret after them.
    void Assign(const QStringList& Source);

    void BeginUpdate();
    void EndUpdate();

private:
    TEditorClient* FEditor;
    TEditorScreenStrings* FList;
    int FUpdateCount = 0;
};
