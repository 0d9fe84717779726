#pragma once
// The SQL colouring the editor widget benchmarks paint with: comments, strings, a block
// comment bracket and a few reserved words in their colours.

#include "editor/heditor.h"

inline void UseBenchSqlColours(TEditor& Ed, const QStringList& ReservedWords)
{
    TEditorFountain* f = Ed.View()->EditorFountain();
    f->Commenter = QStringLiteral("--");
    f->Quotation = QStringLiteral("'");
    f->DoubleQuotation = QStringLiteral("'");
    TFountainBracketItem* b = f->Brackets()->Add();
    b->SetLeftBracket(QStringLiteral("/*"));
    b->SetRightBracket(QStringLiteral("*/"));
    Ed.View()->Colors()->Reserve()->SetColor(Qt::blue);
    Ed.View()->Colors()->Str()->SetColor(Qt::darkRed);
    Ed.View()->Colors()->Comment()->SetColor(Qt::darkGreen);
    Ed.SetReserveWordList(ReservedWords);
}
