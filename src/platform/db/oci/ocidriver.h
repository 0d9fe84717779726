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

// The version of a client library as its OCIClientVersion reports it (23.4.0.24.5 for an
// Oracle 23ai client: the parts are kept as they are, whatever a packed number can hold).
struct ClientLibraryVersion
{
    bool known = false; // false: the library has no OCIClientVersion (clients before 10.2)
    int major = 0, minor = 0, update = 0, patch = 0, portUpdate = 0;
    QString text() const; // "23.4.0.24.5"; empty when not known
};

// Loads the client library at an absolute path the way a connection does (it then stays
// loaded for the process; unloading a client library is never safe) and asks it for its
// version. False, with the system's reason in *why, when the file cannot be loaded.
bool readClientLibraryVersion(const QString& absolutePath, ClientLibraryVersion* version,
                              QString* why = nullptr);

// Registers the driver as "oci" (static libraries drop self-registering objects, so the
// program calls this at start). Safe to call more than once.
void registerOciDriver();

} // namespace qzdb
