// The tools' KEYWORD=value command lines and parameter files, per tool grammar: what a comma,
// a quote and an argument without a keyword mean, and the lines each refusal says.

#include "platform/db/standins/standincommandline.h"
#include "platform/db/standins/standinsqlldr.h"
#include "platform/db/standins/standintkprof.h"
#include "support/qstringprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kLoaderTrailer = QStringLiteral("\n\nSQL*Loader-100: Syntax error on command-line");

// "KEY=value" items joined by "; " (" (file)" after one from a parameter file), then
// " / " and the positional arguments joined by "|"; or the lines of the refusal.
QString Parsed(const TStandInGrammar& grammar, const QStringList& arguments)
{
    TStandInCommandLine commandLine(grammar);
    QStringList items;
    try {
        commandLine.Parse(arguments, [&](const TStandInItem& item) {
            items << item.keyword + QLatin1Char('=') + item.value +
                         (item.fromFile ? QStringLiteral(" (file)") : QString());
        });
    } catch (const EStandInParams& e) {
        return e.lines();
    }
    return items.join(QStringLiteral("; ")) + QStringLiteral(" / ") + commandLine.Positional().join(u'|');
}

} // namespace

TEST(StandInCommandLine, ToolGrammars)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString parFile = dir.filePath(QStringLiteral("load.par"));
    struct Case
    {
        const char* tool;
        QStringList arguments;   // "@" stands for the parameter file
        const char* parFileText; // nullptr: no file
        QString expected;        // "@" stands for the parameter file
    };
    const std::vector<Case> cases = {
        // sqlldr: each argument one item; ' and " come off a value enclosed in a pair of them.
        {"sqlldr",
         {"control=emp.ctl", " DATA = 'my file.dat' ", "log=\"a b.log\"", "bad='x.bad\""},
         nullptr,
         "control=emp.ctl; DATA=my file.dat; log=a b.log; bad='x.bad\" / "},
        {"sqlldr", {"control=a.ctl,data=b.dat"}, nullptr, "control=a.ctl,data=b.dat / "},
        {"sqlldr",
         {"control=emp.ctl", "emp.dat"},
         nullptr,
         "LRM-00112: multiple values not allowed for parameter 'emp.dat'" + kLoaderTrailer},
        // Its parameter file: items apart by blanks, commas and line breaks, blanks around "="
        // and quoted commas kept, read in the place of PARFILE.
        {"sqlldr",
         {"errors=5", "PARFILE=@", "rows=10"},
         "control = emp.ctl,data='a, b.dat'\n\n  userid=scott/tiger skip=1\n",
         "errors=5; control=emp.ctl (file); data=a, b.dat (file); userid=scott/tiger (file); skip=1 (file); "
         "rows=10 / "},
        {"sqlldr",
         {"parfile=@"},
         "control=emp.ctl data='a.dat\n",
         "LRM-00111: no closing quote for value 'data='a.dat\n'" + kLoaderTrailer},
        {"sqlldr",
         {"parfile=@"},
         "parfile=other.par\n",
         "LRM-00123: parameter file other.par nested in a parameter file" + kLoaderTrailer},
        {"sqlldr",
         {"parfile=@"},
         "emp.ctl\n",
         "LRM-00112: multiple values not allowed for parameter 'emp.ctl'" + kLoaderTrailer},
        {"sqlldr",
         {"parfile=@.missing"},
         nullptr,
         "LRM-00109: could not open parameter file '@.missing'" + kLoaderTrailer},
        // tkprof: two arguments without a keyword; a value's quotes and commas stay; PARFILE is
        // an item like any other.
        {"tkprof",
         {"t.trc", "sort=(prscnt, exeela)", "out", "sys='no'", "parfile=x"},
         nullptr,
         "sort=(prscnt, exeela); sys='no'; parfile=x / t.trc|out"},
        {"tkprof",
         {"t.trc", "out", "third"},
         nullptr,
         "LRM-00108: invalid positional parameter value 'third'"},
        {"tkprof", {"sys=no"}, nullptr, "sys=no / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool + (" " + c.arguments.join(u' ').toStdString()));
        QFile::remove(parFile);
        if (c.parFileText) {
            QFile file(parFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.parFileText);
        }
        QStringList arguments = c.arguments;
        for (QString& argument : arguments)
            argument.replace(u'@', parFile);
        const TStandInGrammar grammar = qstrcmp(c.tool, "sqlldr") == 0 ? SqlldrGrammar() : TkprofGrammar();
        EXPECT_EQ(Parsed(grammar, arguments), QString(c.expected).replace(u'@', parFile));
    }
}

TEST(StandInCommandLine, ListValues)
{
    struct Case
    {
        const char* value;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"prscnt", {"prscnt"}},
        {"(prscnt, exeela )", {"prscnt", "exeela"}},
        {"prscnt,", {"prscnt", ""}},
        {"(prscnt", {"(prscnt"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStandInCommandLine::ListValues(QString::fromUtf8(c.value)), c.expected) << c.value;
}
