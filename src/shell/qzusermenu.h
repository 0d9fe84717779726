#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

// The entries of the user command and report menus, read from the definition files in the
// data folder. A file whose root is not "QZDOC", or whose version is missing or above the
// one this program reads, is refused and gets no entry.

struct TqzUserCommandEntry
{
    QString Name; // the file name without its extension
    int Seq = 0;  // the menu order
    QKeySequence ShortCut;
};

struct TqzReportEntry
{
    QString Name;
    // 0 for a report of the first kind or an unknown kind, else the output type + 1.
    int Tag = 0;
};

// The ".cmd" files of `folder`, sorted by name (case ignored), then by SEQ with an exchange
// sort, so that names of equal order keep the sequence that sort leaves. With
// `withRefused`, a file that cannot be read or is refused is listed too, with order 0 and
// no shortcut (the command editor lists them, so that they can be deleted).
QList<TqzUserCommandEntry> ReadUserCommandEntries(const QString& folder, bool withRefused = false);
// Orders entries already in name order by SEQ, with the exchange sort of the menus.
void SortUserCommandEntries(QList<TqzUserCommandEntry>& entries);
// The ".def" files of `folder`, sorted by name.
QList<TqzReportEntry> ReadReportEntries(const QString& folder);
// For each file the two readers above skipped because it is not well-formed (cut short,
// nested too deep), once per run: the reason and the file. Taken, the list is empty.
QStringList TakeSkippedDefinitionNotices();

// A shortcut in the stored encoding (virtual key code plus 0x2000 Shift, 0x4000 Ctrl and
// 0x8000 Alt) as a key sequence; empty for 0 or a key this program does not know.
QKeySequence StoredShortCutToKeySequence(int value);
// The stored encoding of a key with its modifiers; 0 for a key that has none (the keys
// StoredShortCutToKeySequence knows: letters, digits, F1 to F24, the number pad's digits).
int KeyToStoredShortCut(int key, Qt::KeyboardModifiers modifiers);

// The refusal of a shortcut another command holds, naming that command (its caption without
// the "(&X)" or "&" of its access key).
QString ShortCutTakenText(const QString& holder);
