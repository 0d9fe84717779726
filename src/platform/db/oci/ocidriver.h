#pragma once

// The "oci" driver: reaches Oracle through the client library the user installed, loaded at
// run time from an absolute path.

#include <QString>

#include <functional>

namespace qzdb {

// Where the client library is when a connection names none (ConnectParams::vendorLib). The
// program installs the client discovery here at start; it returns the absolute path of the
// library, or an empty text when no client was found.
using ClientLibraryLocator = std::function<QString()>;
void setClientLibraryLocator(ClientLibraryLocator locator);

// Registers the driver as "oci" (static libraries drop self-registering objects, so the
// program calls this at start). Safe to call more than once.
void registerOciDriver();

} // namespace qzdb
