#include "transfer/fimplist.h"

#include "transfer/fimp.h"

TfrmImpList::TfrmImpList(TfrmImp& owner)
    : TqzDumpList(owner, QStringLiteral("frmImpList"),
                  QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\IMPLIST"), 17,
                  {owner.rdoMode(), &owner.DumpUsers(), &owner.DumpTables(), owner.targets(),
                   [&owner] {
                       owner.ReadData();
                       return true;
                   },
                   Qt::CaseInsensitive, true})
{
}

void TfrmImpList::ShowWindow(TfrmImp& owner)
{
    TfrmImpList window(owner);
    window.Run();
}
