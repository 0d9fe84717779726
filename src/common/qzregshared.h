#pragma once

#include <QString>

#include <functional>

// Runs `change` (which reads and writes with TqzRegistry as usual) with the key `key` of the
// user's settings read anew from the file under its lock, and writes at once: what another
// running copy wrote there is seen (a new key is named after the keys that exist now), and
// nothing of it is lost. False when the file could not be written; the change is kept and
// written later, as any other, and the failure is reported as any settings write failure.
bool UpdateSharedSettings(const QString& key, const std::function<void()>& change);
