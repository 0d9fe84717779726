// The tools' KEYWORD=value command lines and parameter files, per tool grammar: what a comma,
// a quote and an argument without a keyword mean, and the lines each refusal says.

#include "platform/db/standins/standincommandline.h"
#include "platform/db/standins/standinparams.h"
#include "platform/db/standins/standinsqlldr.h"
#include "platform/db/standins/standintkprof.h"
#include "support/qstringprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kLoaderTrailer = QStringLiteral("\n\nSQL*Loader-100: Syntax error on command-line");

// A value's pieces: bare as written, quoted in "", paired in \"\"; values apart by ",".
QString Pieces(const QList<TStandInValue>& values)
{
    QStringList shown;
    for (const TStandInValue& value : values) {
        QString text;
        for (const TStandInValue::Piece& p : value.pieces)
            text += p.paired   ? QStringLiteral("\\\"%1\\\"").arg(p.text)
                    : p.quoted ? QStringLiteral("\"%1\"").arg(p.text)
                               : p.text;
        shown << text;
    }
    return shown.join(u',');
}

// "KEY=value" items joined by "; " (" (file)" after one from a parameter file), then
// " / " and the positional arguments joined by "|"; or the lines of the refusal.
QString Parsed(const TStandInGrammar& grammar, const QStringList& arguments)
{
    TStandInCommandLine commandLine(grammar);
    QStringList items;
    try {
        commandLine.Parse(arguments, [&](const TStandInItem& item) {
            items << item.keyword + QLatin1Char('=') + (grammar.pieces ? Pieces(item.values) : item.value) +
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
        // exp, imp, expdp, impdp: a first argument without "=" is the logon; a plain value is
        // the whole argument, blanks and all; lists, quotes and backslash-quote names in pieces.
        {"exp",
         {"scott/tiger", "file=C:/Program Files/a.dmp", "owner=(scott, \"Mixed\")",
          "tables=hr.\\\"Emp\\\",dept log = x.log"},
         nullptr,
         "file=C:/Program Files/a.dmp; owner=scott,\"Mixed\"; tables=hr.\\\"Emp\\\",dept; log=x.log / "
         "scott/tiger"},
        {"exp", {"", "rows=n"}, nullptr, "rows=n / "},
        {"exp",
         {"file=a", "scott/tiger"},
         nullptr,
         "LRM-00108: invalid positional parameter value 'scott/tiger'"},
        {"exp", {"file=\"a\" scott"}, nullptr, "LRM-00108: invalid positional parameter value 'scott'"},
        {"exp", {"colour=red"}, nullptr, "LRM-00101: unknown parameter name 'colour'"},
        {"exp",
         {"rows=y", "a_very_long_parameter_name_of_fifty_characters__=(1)"},
         nullptr,
         "LRM-00101: unknown parameter name 'a_very_long_parameter_name_of_fifty_char'"},
        {"exp", {"log=(a,b)"}, nullptr, "LRM-00112: multiple values not allowed for parameter 'log'"},
        {"exp", {"owner=(scott,"}, nullptr, "LRM-00116: syntax error at 'end of file' following 'OWNER='"},
        {"exp", {"file=\"a.dmp"}, nullptr, "LRM-00116: syntax error at '\"a.dmp' following 'FILE='"},
        {"exp", {"file=,"}, nullptr, "LRM-00116: syntax error at ',' following 'FILE='"},
        // Their parameter file: # starts a remark; a list may run over lines; an error inside
        // names the file.
        {"exp",
         {"rows=n", "parfile=@", "log=b.log"},
         "# remark\nowner=a\ntables=(t1,\n  t2) rows=y\n",
         "rows=n; owner=a (file); tables=t1,t2 (file); rows=y (file); log=b.log / "},
        {"exp",
         {"parfile=@"},
         "owner=a\nparfile=\"@.missing\"\n",
         "LRM-00109: could not open parameter file '@.missing'\nLRM-00113: error when processing file '@'"},
        {"exp",
         {"parfile=@"},
         "owner=a\nfile=\"x\n",
         "LRM-00116: syntax error at '\"x\n' following 'FILE='\n"
         "LRM-00113: error when processing file '@'"},
        // A file naming itself stops at the depth Oracle's tools allow, each level named.
        {"exp",
         {"parfile=@"},
         "parfile=\"@\"\n",
         QStringLiteral("LRM-00109: could not open parameter file '@'") +
             QStringLiteral("\nLRM-00113: error when processing file '@'").repeated(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool + (" " + c.arguments.join(u' ').toStdString()));
        QFile::remove(parFile);
        if (c.parFileText) {
            QFile file(parFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(c.parFileText).replace('@', parFile.toUtf8()));
        }
        QStringList arguments = c.arguments;
        for (QString& argument : arguments)
            argument.replace(u'@', parFile);
        const TStandInGrammar grammar =
            qstrcmp(c.tool, "sqlldr") == 0 ? SqlldrGrammar()
            : qstrcmp(c.tool, "tkprof") == 0
                ? TkprofGrammar()
                : DumpToolGrammar({"FILE", "OWNER", "TABLES", "LOG", "ROWS"}, {"FILE", "OWNER", "TABLES"});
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

// The four tools' parameters as they read them: a list's values add up, another parameter's
// last value wins, USERID= over the logon argument, Y/N and choices refused by their LRM line.
TEST(StandInParams, ValuesAsTheToolsReadThem)
{
    TStandInParams params({"OWNER", "ROWS", "CONTENT"}, {"OWNER"});
    params.Parse({QStringLiteral("a/b"), QStringLiteral("owner=x"), QStringLiteral("rows=y"),
                  QStringLiteral("owner=(y,z)"), QStringLiteral("rows=n"),
                  QStringLiteral("content=metadata_only"), QStringLiteral("userid=c/d")});
    QStringList owners;
    for (const TStandInValue& v : params.Values(QStringLiteral("OWNER")))
        owners << v.text();
    EXPECT_EQ(owners, QStringList({"x", "y", "z"}));
    EXPECT_FALSE(params.YesNo(QStringLiteral("ROWS"), true));
    EXPECT_EQ(params.Text(QStringLiteral("USERID")), QStringLiteral("c/d"));
    EXPECT_EQ(params.Choice(QStringLiteral("CONTENT"), {"ALL", "METADATA_ONLY"}, QStringLiteral("ALL")),
              QStringLiteral("METADATA_ONLY"));
    EXPECT_EQ(params.Text(QStringLiteral("MISSING"), QStringLiteral("none")), QStringLiteral("none"));

    TStandInParams logon({"ROWS"}, {});
    logon.Parse({QStringLiteral("a/b"), QStringLiteral("rows=maybe")});
    EXPECT_EQ(logon.Text(QStringLiteral("USERID")), QStringLiteral("a/b"));
    try {
        logon.YesNo(QStringLiteral("ROWS"), true);
        ADD_FAILURE() << "ROWS=maybe taken";
    } catch (const EStandInParams& e) {
        EXPECT_EQ(e.lines(), QStringLiteral("LRM-00121: 'MAYBE' is not an allowable value for 'rows'"));
    }
}
