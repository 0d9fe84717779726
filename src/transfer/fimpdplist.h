#pragma once

// The list of what a Data Pump dump holds, for the Data Pump import window.

#include "transfer/qzdumplist.h"

class TfrmImpdp;

class TfrmImpdpList : public TqzDumpList
{
    Q_OBJECT

public:
    // Shows the list for the import window's method; the dump has been read for the current
    // key. "最新(&R)" asks before it reads the dump again.
    static void ShowWindow(TfrmImpdp& owner);

private:
    explicit TfrmImpdpList(TfrmImpdp& owner);
};
