#pragma once
// The key macro file, one event per line, and the translation of recorded key codes: a
// macro keeps the platform-neutral virtual-key numbers its file format was made for.

#include "common/qzmacrolist.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The file text of the events: six quoted decimals per line, CR LF after each.
QByteArray FormatMacroFile(const std::vector<TKeyMacroData>& Events);

// The events of a file's bytes (a byte-order mark picks the encoding). A line that does not
// give six non-empty integer fields fails the whole file: false, with its 1-based number in
// `FailedLine`.
bool ParseMacroFile(const QByteArray& Bytes, std::vector<TKeyMacroData>& Events, int& FailedLine);

// A key of the keyboard as a virtual-key number and back; 0 and Qt::Key_unknown for keys
// without one.
quint16 VirtualKeyOfQtKey(int QtKey);
int QtKeyOfVirtualKey(quint16 VirtualKey);
