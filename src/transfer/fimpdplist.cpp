#include "transfer/fimpdplist.h"

#include "transfer/fimpdp.h"

TfrmImpdpList::TfrmImpdpList(TfrmImpdp& owner)
    : TqzDumpList(owner, QStringLiteral("frmImpdpList"),
                  QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\IMPDPLIST"), 15,
                  {owner.rdoMode(), &owner.DumpUsers(), &owner.DumpTables(), owner.targets(),
                   [&owner] { return owner.ConfirmListing() && owner.ReadData(); }, Qt::CaseSensitive, false})
{
}

void TfrmImpdpList::ShowWindow(TfrmImpdp& owner)
{
    TfrmImpdpList window(owner);
    window.Run();
}
