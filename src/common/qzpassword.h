#pragma once

#include <QByteArray>

// The keyless scramble of passwords that earlier versions kept in their settings. New
// passwords go to the secret store; this stays so that such values can still be read once
// and moved there. Both sides work on 8-bit text.

// 2 * max(n, 64) + 4 alphabet characters for a password of n bytes; a new text each call.
QByteArray ScramblePassword(const QByteArray& password);
// The password of a scrambled text; empty for an empty or malformed text. Bytes up to and
// including the blank are removed from both ends.
QByteArray UnscramblePassword(const QByteArray& scrambled);
