// quillstone-tools: the sample database's stand-ins for Oracle's command-line tools, chosen by
// the name the program is run under (tkprof) or by its first argument:
//
//   tkprof tracefile outputfile [sort=...] [sys=...] [print=...] [aggregate=...]
//   quillstone-tools tkprof tracefile outputfile ...
//   exp, imp: see standinexp.h; expdp, impdp: see standindatapump.h; sqlldr: see standinsqlldr.h

#include "platform/db/standins/standindatapump.h"
#include "platform/db/standins/standinexp.h"
#include "platform/db/standins/standinsqlldr.h"
#include "platform/db/standins/standintkprof.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/scheduler/schedulerthread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

using Tool = int (*)(const QStringList&, QTextStream&);

Tool ToolNamed(const QString& name)
{
    if (name.compare(QLatin1String("tkprof"), Qt::CaseInsensitive) == 0)
        return RunTkprof;
    if (name.compare(QLatin1String("sqlldr"), Qt::CaseInsensitive) == 0)
        return RunSqlldr;
    if (name.compare(QLatin1String("exp"), Qt::CaseInsensitive) == 0)
        return RunExp;
    if (name.compare(QLatin1String("imp"), Qt::CaseInsensitive) == 0)
        return RunImp;
    if (name.compare(QLatin1String("expdp"), Qt::CaseInsensitive) == 0)
        return RunExpdp;
    if (name.compare(QLatin1String("impdp"), Qt::CaseInsensitive) == 0)
        return RunImpdp;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The tools go through whole tables once: pages past the catalog's come through the page
    // cache, so that their memory does not grow with the tables.
    sample::SetFileMapLimit(qint64(16) << 20);
    // A tool ends when its work is done: a scheduled run it took from the file would be cut.
    sample::scheduler::SetScheduledRunsOnFiles(false);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    QString name = QFileInfo(args.takeFirst()).completeBaseName();
    Tool tool = ToolNamed(name);
    if (!tool && !args.isEmpty() && (tool = ToolNamed(args.first())))
        name = args.takeFirst().toLower();
    if (!tool) {
        err << "Usage: quillstone-tools tkprof|sqlldr|exp|imp|expdp|impdp arguments...\n";
        return 1;
    }
    try {
        return tool(args, err);
    } catch (const std::exception& e) {
        // A fault that got past the tool's own handling of its statements: said, and a
        // failure's exit.
        err << InternalError(name, e).message() << "\n";
        return 1;
    }
}
