#pragma once

// The text form of records on the clipboard: one line per record, values separated by TAB,
// lines by CR LF (or LF). A value that begins with a double quote is quoted: TAB and line
// breaks inside it belong to it, and two quotes stand for one (they keep the value quoted,
// so the copied form reads back whole).

#include <QString>
#include <QStringList>

#include <vector>

// True when the text holds a TAB or a CR LF, i.e. is records rather than a word.
bool IsRecordText(const QString& text);

// The records of the text, each a list of values; a text without a final line break reads
// as if it had one.
std::vector<QStringList> ParseRecordText(const QString& text);
