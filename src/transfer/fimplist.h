#pragma once

// The list of what an export dump holds, for the import window.

#include "transfer/qzdumplist.h"

class TfrmImp;

class TfrmImpList : public TqzDumpList
{
    Q_OBJECT

public:
    // Shows the list for the import window's method; the dump has been read for the current
    // file name.
    static void ShowWindow(TfrmImp& owner);

private:
    explicit TfrmImpList(TfrmImp& owner);
};
