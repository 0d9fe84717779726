#pragma once

// The statements of the PROFILE editor from its limit values: pure text, each statement
// followed by a line "/".

#include <QList>
#include <QString>
#include <QStringList>

// One limit box: the resource it sets, its text and whether it changed since the load.
struct TqzProfileLimit
{
    QString Resource;
    QString Text;
    bool Changed = false;
};

// The resource whose box is in kilobytes.
extern const QString kPrivateSga;

// The PRIVATE_SGA limit as the box shows it, from the dictionary's byte count: kilobytes, or
// the bytes unchanged when they are not a whole number of kilobytes (then `inBytes`).
QString ProfileSgaText(const QString& bytes, bool* inBytes);
// The statement word of a PRIVATE_SGA box text: "K" after a whole number of kilobytes.
QString ProfileSgaValue(const QString& text, bool inBytes);

// CREATE PROFILE … LIMIT with a line for each limit that is not blank. sgaInBytes: the loaded
// PRIVATE_SGA was a byte count, written in bytes while its box keeps it.
QStringList ProfileCreateLines(const QString& name, const QList<TqzProfileLimit>& limits, bool sgaInBytes);
// ALTER PROFILE … LIMIT with a line for each changed limit (DEFAULT for an emptied box);
// nothing when none changed.
QStringList ProfileAlterLines(const QString& name, const QList<TqzProfileLimit>& limits, bool sgaInBytes);
