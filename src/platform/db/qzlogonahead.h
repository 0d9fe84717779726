#pragma once

// The logon that TqzConnection::openAhead() makes on a worker thread, seen from outside.

// True when a logon made ahead is waiting to be taken and has ended (with its session or its
// error): the connection that takes it waits for nothing.
bool LogonAheadEnded();
