#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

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
// sort, so that names of equal order keep the sequence that sort leaves.
QList<TqzUserCommandEntry> ReadUserCommandEntries(const QString& folder);
// The ".def" files of `folder`, sorted by name.
QList<TqzReportEntry> ReadReportEntries(const QString& folder);

// A shortcut in the stored encoding (virtual key code plus 0x2000 Shift, 0x4000 Ctrl and
// 0x8000 Alt) as a key sequence; empty for 0 or a key this program does not know.
QKeySequence StoredShortCutToKeySequence(int value);
