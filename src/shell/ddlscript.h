#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The statement lines every object editor builds: a line holding exactly "/" closes each
// statement. The preview and the execution windows share these rules.

// What a run of the execution window came to, for the caller: only a run without failures
// that was not stopped may go on to the after-backup, the reload and the success message.
struct TqzDDLOutcome
{
    int Blocks = 0;          // blocks sent to the database
    int Failed = 0;          // of them, those that raised an error
    bool Aborted = false;    // the window closed before the last block had run
    QList<int> FailedBlocks; // their places in the run, the first block sent being 0
    bool Succeeded() const { return Failed == 0 && !Aborted; }
};

// Takes the next block off the front of `lines`: up to (not including) a line that is exactly
// "/", or up to the end. Nothing when the lines are used up. An empty block (a leading "/",
// two "/" lines in a row) is skipped; a block of blank lines is returned.
std::optional<QStringList> TakeDDLBlock(QStringList& lines);

// The text with every password operand shown as "********" (MaskSqlSecrets): what the
// preview, the log and the saved file hold.
QString MaskSecrets(const QString& text);
QStringList MaskSecrets(const QStringList& lines);
