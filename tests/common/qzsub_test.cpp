#include "common/qzsub.h"

#include <gtest/gtest.h>

namespace {

TEST(TrimWhiteSpace, RemovesOnlyTabLineBreaksAndBlanksAtTheEnds)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral(" \t\r\n "), QString()},
        {QStringLiteral("\t SELECT  1 \r\n"), QStringLiteral("SELECT  1")},
        {QStringLiteral("\u3000全角\u3000"), QStringLiteral("\u3000全角\u3000")},
        {QStringLiteral("\fA\f"), QStringLiteral("\fA\f")},
        {QStringLiteral(" a b "), QStringLiteral("a b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimWhiteSpace(c.in), c.out) << c.in.toStdString();
}

} // namespace

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "commonfixture.h"
#include "constrainedfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

TEST(QuoteIdentifier, QuotesEveryNameThatIsNotAPlainUpperCaseName)
{
    AppOption.UseLowerName = false;
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("EMP"), QStringLiteral("EMP")},
        {QStringLiteral("SCOTT"), QStringLiteral("SCOTT")},
        {QStringLiteral("EMP_2$#"), QStringLiteral("EMP_2$#")},
        {QStringLiteral("社員"), QStringLiteral("社員")},
        // A point inside one name is part of the name, not a schema's.
        {QStringLiteral("A.B"), QStringLiteral("\"A.B\"")},
        {QStringLiteral("LINK.WORLD"), QStringLiteral("\"LINK.WORLD\"")},
        {QStringLiteral("emp_lower"), QStringLiteral("\"emp_lower\"")},
        {QStringLiteral("X/Y"), QStringLiteral("\"X/Y\"")},
        {QStringLiteral("ÄÖ_1"), QStringLiteral("ÄÖ_1")},
        {QStringLiteral("社員1"), QStringLiteral("社員1")},
        {QStringLiteral("1社員"), QStringLiteral("\"1社員\"")},
        {QStringLiteral("$A"), QStringLiteral("\"$A\"")},
        // Reserved words name nothing bare; other keywords do.
        {QStringLiteral("SELECT"), QStringLiteral("\"SELECT\"")},
        {QStringLiteral("TABLE"), QStringLiteral("\"TABLE\"")},
        {QStringLiteral("NAME"), QStringLiteral("NAME")},
        {QStringLiteral("emp"), QStringLiteral("\"emp\"")},
        {QStringLiteral("Emp"), QStringLiteral("\"Emp\"")},
        {QStringLiteral("MY-TAB"), QStringLiteral("\"MY-TAB\"")},
        {QStringLiteral("A B"), QStringLiteral("\"A B\"")},
        {QStringLiteral(" EMP"), QStringLiteral("\" EMP\"")},
        {QStringLiteral("EMP(1)"), QStringLiteral("\"EMP(1)\"")},
        {QStringLiteral("EMP（1）"), QStringLiteral("\"EMP（1）\"")},
        {QStringLiteral("A@B"), QStringLiteral("\"A@B\"")},
        {QStringLiteral("A=B"), QStringLiteral("\"A=B\"")},
        // A quote, a semicolon or a leading digit can no longer leave the name.
        {QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {QStringLiteral("A\"B"), QStringLiteral("\"A\"\"B\"")},
        {QStringLiteral("a'b"), QStringLiteral("\"a'b\"")},
        {QStringLiteral("A'B"), QStringLiteral("\"A'B\"")},
        {QStringLiteral("A;B"), QStringLiteral("\"A;B\"")},
        {QStringLiteral("1ABC"), QStringLiteral("\"1ABC\"")},
        {QStringLiteral("_A"), QStringLiteral("\"_A\"")},
        {QStringLiteral("EMP\" WHERE 1=1 --"), QStringLiteral("\"EMP\"\" WHERE 1=1 --\"")},
        // Already one quoted name: left as it is, unless it holds a blank, "(", ")", "@" or "=".
        {QStringLiteral("\"Emp\""), QStringLiteral("\"Emp\"")},
        {QStringLiteral("\"a\"\"b\""), QStringLiteral("\"a\"\"b\"")},
        {QStringLiteral("\"A B\""), QStringLiteral("\"\"\"A B\"\"\"")},
        {QStringLiteral("\"EMP\"; DROP TABLE X; \""), QStringLiteral("\"\"\"EMP\"\"; DROP TABLE X; \"\"\"")},
        {QStringLiteral("\"EMP"), QStringLiteral("\"\"\"EMP\"")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteIdentifier(c.in), c.out) << c.in.toStdString();
}

TEST(QuoteIdentifier, LinkNamesQuoteEachPartOfTheGlobalName)
{
    AppOption.UseLowerName = false;
    EXPECT_EQ(QuoteLinkName(QStringLiteral("LINK.WORLD")), QStringLiteral("LINK.WORLD"));
    EXPECT_EQ(QuoteLinkName(QStringLiteral("LINK.WORLD@HR")), QStringLiteral("LINK.WORLD@HR"));
    EXPECT_EQ(QuoteLinkName(QStringLiteral("my link.World")), QStringLiteral("\"my link\".\"World\""));
    EXPECT_EQ(QuoteLinkName(QStringLiteral("L\";X")), QStringLiteral("\"L\"\";X\""));
}

TEST(QuoteIdentifier, LowerCaseNamesOptionQuotesEveryUnquotedName)
{
    AppOption.UseLowerName = true;
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("EMP")), QStringLiteral("\"EMP\""));
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("\"emp\"")), QStringLiteral("\"emp\""));
    AppOption.UseLowerName = false;
}

TEST(QuoteIdentifier, ANameIsHeldAsTheStatementItIsQuotedIntoMakesIt)
{
    AppOption.UseLowerName = false;
    const struct
    {
        QString typed;
        QString held;
    } cases[] = {
        {QStringLiteral("\"LOW\""), QStringLiteral("LOW")},
        {QStringLiteral("\"Emp\""), QStringLiteral("Emp")},
        {QStringLiteral("\"a\"\"b\""), QStringLiteral("a\"b")},
        {QStringLiteral("LOW"), QStringLiteral("LOW")},
        {QStringLiteral("emp"), QStringLiteral("emp")},
        // Quoted again by QuoteIdentifier: the quotes are part of the name.
        {QStringLiteral("\"A B\""), QStringLiteral("\"A B\"")},
        {QStringLiteral("\"EMP"), QStringLiteral("\"EMP")},
        {QStringLiteral("a\"b"), QStringLiteral("a\"b")},
        {QStringLiteral("\"\""), QStringLiteral("\"\"")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameAsHeld(c.typed), c.held) << c.typed.toStdString();
}

TEST(QuoteLiteral, DoublesInnerQuotes)
{
    EXPECT_EQ(QuoteLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(QuoteLiteral(QString()), QStringLiteral("''"));
    EXPECT_EQ(QuoteLiteral(QStringLiteral("'; DROP")), QStringLiteral("'''; DROP'"));
}

TEST(TextHelpers, RangesArraysAndByteWidths)
{
    EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 2, 4), QStringLiteral("BCD"));
    EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 5, 9), QStringLiteral("EF"));
    EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 4, 3), QString());

    const QStringList words{QStringLiteral("LEC"), QStringLiteral("X")};
    EXPECT_TRUE(ContainsAnyStr(QStringLiteral("SELECT"), words, false));
    EXPECT_FALSE(ContainsAnyStr(QStringLiteral("SELECT"), words, true));
    EXPECT_FALSE(ContainsAnyStr(QStringLiteral("SELECT"), {QString()}, false));
    EXPECT_FALSE(ContainsAnyStr(QStringLiteral("select"), words, false));
    EXPECT_TRUE(StrInArray(QStringLiteral("X"), words));
    EXPECT_FALSE(StrInArray(QStringLiteral("x"), words));

    EXPECT_EQ(GetByteWidth(QStringLiteral("ABC")), 3);
    EXPECT_EQ(GetByteWidth(QStringLiteral("ｱｲｳ")), 3);
    EXPECT_EQ(GetByteWidth(QStringLiteral("あい")), 4);
    EXPECT_EQ(GetByteWidth(QStringLiteral("\t")), 2);

    EXPECT_EQ(UnicodeToHex(QStringLiteral("A")), QStringLiteral("4100"));
    EXPECT_EQ(UnicodeToHex(QStringLiteral("A"), 1), QStringLiteral("41"));
    EXPECT_EQ(UnicodeToHex(QStringLiteral("A"), 4), QStringLiteral("41000000"));
    EXPECT_EQ(UnicodeToHex(QStringLiteral("日")), QStringLiteral("E565"));
}

TEST(TextHelpers, AnsiPosExNeverMatchesInsideADoubleByteCharacter)
{
    // 表 is 95 5C in the code page: its second byte is the backslash.
    const QByteArray text = AnsiEncode(QStringLiteral("表\\A"));
    ASSERT_EQ(text, QByteArray("\x95\x5C\x5C"
                               "A"));
    EXPECT_EQ(AnsiPosEx("\\", text), 3);
    EXPECT_EQ(AnsiPosEx("A", text), 4);
    EXPECT_EQ(AnsiPosEx("A", text, 5), 0);
    EXPECT_EQ(AnsiPosEx("ab", "abab", 2), 3);
    EXPECT_EQ(AnsiPosEx("", "abc"), 0);
    EXPECT_EQ(AnsiPosEx("a", ""), 0);
}

TEST(TextHelpers, WidthConversions)
{
    EXPECT_EQ(ToFullWidth(QStringLiteral("A1 ~\\")), QStringLiteral("Ａ１\u3000～＼"));
    EXPECT_EQ(ToFullWidth(QStringLiteral("ｶﾞｷﾞﾊﾟｳﾞｱﾞｰ｡")), QStringLiteral("ガギパヴア゛ー。"));
    EXPECT_EQ(ToFullWidth(QStringLiteral("ﾞ漢字")), QStringLiteral("゛漢字"));
    EXPECT_EQ(ToHalfWidth(QStringLiteral("Ａ１\u3000～")), QStringLiteral("A1 ~"));
    // A voiced fullwidth letter becomes two halfwidth characters; hiragana stay.
    EXPECT_EQ(ToHalfWidth(QStringLiteral("ガパヴあ漢")), QStringLiteral("ｶﾞﾊﾟｳﾞあ漢"));
    const QString halfKana = QStringLiteral("ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ｡｢｣､･");
    EXPECT_EQ(ToHalfWidth(ToFullWidth(halfKana)), halfKana);
}

TEST(FormatColumnSize, SizeTextPerType)
{
    const QVariant null;
    const QVariant nullNumber(QMetaType::fromType<int>());
    const struct
    {
        const char* type;
        QVariant length, precision, scale, charLength;
        const char* charUsed;
        const char* semantics;
        const char* expected;
    } cases[] = {
        {"VARCHAR2", 80, nullNumber, nullNumber, 20, "C", "BYTE", "20 CHAR"},
        {"VARCHAR2", 20, nullNumber, nullNumber, 20, "B", "BYTE", "20"},
        {"VARCHAR2", 20, nullNumber, nullNumber, 20, "B", "CHAR", "20 BYTE"},
        {"CHAR", 10, nullNumber, nullNumber, 0, "B", "BYTE", "10"},
        {"NVARCHAR2", 40, nullNumber, nullNumber, 20, "C", "BYTE", "20"},
        {"NUMBER", 22, 10, 2, 0, "", "BYTE", "10,2"},
        {"NUMBER", 22, 10, 0, 0, "", "BYTE", "10,0"},
        {"FLOAT", 22, 126, nullNumber, 0, "", "BYTE", "126"},
        {"NUMBER", 22, nullNumber, nullNumber, 0, "", "BYTE", ""},
        {"RAW", 16, nullNumber, nullNumber, 0, "", "BYTE", "16"},
        {"DATE", 7, null, null, 0, "", "BYTE", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatColumnSize(QLatin1String(c.type), c.length, c.precision, c.scale, c.charLength,
                                   QLatin1String(c.charUsed), QLatin1String(c.semantics)),
                  QLatin1String(c.expected))
            << c.type << " " << c.expected;
    }
}

TEST(VariantConversions, NullGivesTheDefaultAndEmptyGivesZero)
{
    const QVariant null(QMetaType::fromType<double>());
    EXPECT_EQ(VarToIntDef(null, 7), 7);
    EXPECT_EQ(VarToIntDef(QVariant(), 7), 0);
    EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral(" 42 ")), 7), 42);
    EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("abc")), 7), 7);
    EXPECT_EQ(VarToIntDef(QVariant(2.5), 7), 2);
    EXPECT_EQ(VarToIntDef(QVariant(1e12), 7), 7);
    EXPECT_DOUBLE_EQ(VarToFloatDef(QVariant(QStringLiteral("1.5")), 9), 1.5);
    EXPECT_DOUBLE_EQ(VarToFloatDef(null, 9), 9);
    EXPECT_DOUBLE_EQ(VarToFloatDef(QVariant(), 9), 0);
    EXPECT_DOUBLE_EQ(VarToDateTimeDef(QVariant(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), -1), 2.5);
    EXPECT_DOUBLE_EQ(VarToDateTimeDef(QVariant(QStringLiteral("not a date")), -1), -1);
    EXPECT_DOUBLE_EQ(VarToDateTimeDef(QVariant(QMetaType::fromType<QDateTime>()), -1), -1);
}

TEST(FileNames, CleanKnownExtensionsQualifiedNamesAndIntegers)
{
    EXPECT_EQ(CleanFileName(QStringLiteral("A/B:C*D?.sql")), QStringLiteral("ABCD.sql"));
    EXPECT_EQ(CleanFileName(QStringLiteral("..\\<x>|\"y\"")), QStringLiteral("..xy"));

    EXPECT_TRUE(HasKnownFileExt(QStringLiteral("report.SQL")));
    EXPECT_TRUE(HasKnownFileExt(QStringLiteral("/tmp/macro.qzmcr")));
    EXPECT_FALSE(HasKnownFileExt(QStringLiteral("report.sql1")));
    EXPECT_FALSE(HasKnownFileExt(QStringLiteral("report")));
    EXPECT_FALSE(HasKnownFileExt(QStringLiteral("C:\\a.b\\report")));
    EXPECT_FALSE(HasKnownFileExt(QStringLiteral("/a.sql/report")));

    AppOption.UseLowerName = false;
    EXPECT_EQ(MakeQualifiedName(QStringLiteral("SCOTT"), QStringLiteral("EMP"), false),
              QStringLiteral("SCOTT.EMP"));
    EXPECT_EQ(MakeQualifiedName(QStringLiteral("scott"), QStringLiteral("EMP"), true),
              QStringLiteral("\"scott\".EMP"));
    EXPECT_EQ(MakeQualifiedName(QStringLiteral(" "), QStringLiteral("emp"), true), QStringLiteral("\"emp\""));
    EXPECT_EQ(MakeQualifiedName(QStringLiteral("SCOTT"), QStringLiteral(" "), false), QString());
    EXPECT_EQ(MakeQualifiedName(QString(), QString(), true), QString());

    for (const char* yes : {"0", "-2147483648", "2147483647", "  12", "+5", "$FF", "0x7fffffff"})
        EXPECT_TRUE(IsIntegerStr(QLatin1String(yes))) << yes;
    for (const char* no : {"", "2147483648", "12 ", "1.5", "abc", "-", "$"})
        EXPECT_FALSE(IsIntegerStr(QLatin1String(no))) << no;
}

class FileRoutinesTest : public CommonServicesTest
{
};

TEST_F(FileRoutinesTest, UniqueFileNamesNeverNameAnExistingFile)
{
    const QString dir = folders.root() + QStringLiteral("/out");
    QDir().mkpath(dir);
    const QString emp = dir + QStringLiteral("/emp.sql");
    EXPECT_EQ(GetUniqueFileName(emp), emp);
    TestEnv::writeFile(emp, "x");
    EXPECT_EQ(GetUniqueFileName(emp), dir + QStringLiteral("/emp01.sql"));

    const QString log = dir + QStringLiteral("/log");
    TestEnv::writeFile(log, "x");
    EXPECT_EQ(GetUniqueFileName(log), dir + QStringLiteral("/log01"));

    // A point in a folder name is no extension.
    QDir().mkpath(dir + QStringLiteral("/a.b"));
    TestEnv::writeFile(dir + QStringLiteral("/a.b/report"), "x");
    EXPECT_EQ(GetUniqueFileName(dir + QStringLiteral("/a.b/report")), dir + QStringLiteral("/a.b/report01"));

    // With 01 to 99 taken the counting goes on.
    for (int i = 1; i <= 99; ++i)
        TestEnv::writeFile(dir + QStringLiteral("/emp%1.sql").arg(i, 2, 10, QLatin1Char('0')), "x");
    EXPECT_EQ(GetUniqueFileName(emp), dir + QStringLiteral("/emp100.sql"));
    TestEnv::writeFile(dir + QStringLiteral("/emp100.sql"), "x");
    EXPECT_EQ(GetUniqueFileName(emp), dir + QStringLiteral("/emp101.sql"));
}

TEST_F(FileRoutinesTest, WhereHistoryKeepsTwentyConditionsPerObject)
{
    LoadOptions();
    QStringList list{QStringLiteral("stale")};
    LoadWhereHistory(QStringLiteral("SCOTT"), QString(), list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(QDir(AppOption.TempDir).exists());

    QStringList conditions;
    for (int i = 0; i < 25; ++i)
        conditions << QStringLiteral("EMPNO = %1 AND ENAME = '社員'").arg(i);
    SaveWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), conditions);
    const QString path = AppOption.TempDir + QStringLiteral("SCOTT.EMP.ini");
    ASSERT_TRUE(QFile::exists(path));
    const QByteArray file = TestEnv::readFile(path);
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF[WHERE]\r\n"));
    EXPECT_TRUE(file.contains("19=EMPNO = 19"));
    EXPECT_FALSE(file.contains("20="));

    LoadWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), list);
    EXPECT_EQ(list, conditions.mid(0, 20));

    // Fewer lines overwrite the first keys only; the later ones keep what they held.
    SaveWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), {QStringLiteral("NEW = 1")});
    LoadWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), list);
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.at(0), QStringLiteral("NEW = 1"));
    EXPECT_EQ(list.at(1), conditions.at(1));

    // Names cannot lead the file out of the work folder.
    SaveWhereHistory(QStringLiteral("../x"), QStringLiteral("a/b"), {QStringLiteral("A = 1")});
    EXPECT_TRUE(QFile::exists(AppOption.TempDir + QStringLiteral("..x.ab.ini")));
}

TEST_F(FileRoutinesTest, WhereHistoryKeepsConditionsOfSeveralLinesAsWritten)
{
    LoadOptions();
    const QStringList conditions{
        // Put on one line, the comment would swallow the rest of the condition.
        QStringLiteral("DEPTNO = 10 -- accounting\nAND SAL > 1000"),
        QStringLiteral("ENAME LIKE 'A%'"),
        QStringLiteral("\n  JOB = 'CLERK'\n\n  OR JOB = '[x]'  \n"),
        QStringLiteral("COMM = 1\r\nAND MGR = 2"),
    };
    SaveWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), conditions);
    QStringList list;
    LoadWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), list);
    ASSERT_EQ(list.size(), conditions.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.at(i), conditions.at(i)) << i;
    // Line breaks come back as line feeds.
    EXPECT_EQ(list.at(3), QStringLiteral("COMM = 1\nAND MGR = 2"));

    // The first line stays under the condition's own key.
    const QByteArray file = TestEnv::readFile(AppOption.TempDir + QStringLiteral("SCOTT.EMP.ini"));
    EXPECT_TRUE(file.contains("\r\n00=DEPTNO = 10 -- accounting\r\n")) << file.toStdString();

    // A shorter condition written over a longer one leaves none of its lines behind.
    SaveWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"),
                     {QStringLiteral("A = 1"), conditions.at(0)});
    LoadWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A = 1"), conditions.at(0), conditions.at(2), list.at(3)}));
    EXPECT_EQ(list.at(3), QStringLiteral("COMM = 1\nAND MGR = 2"));
}

TEST_F(FileRoutinesTest, WhereHistoryOnAFullDiskKeepsTheOldFileAndRaises)
{
    ConstrainedFolder disk;
    ASSERT_TRUE(disk.isValid());
    LoadOptions();
    AppOption.TempDir = disk.path() + QStringLiteral("/temp/");
    const QStringList old{QStringLiteral("EMPNO = 1")};
    SaveWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), old);
    const QString path = AppOption.TempDir + QStringLiteral("SCOTT.EMP.ini");
    const QByteArray good = TestEnv::readFile(path);

    QStringList longer;
    for (int i = 0; i < 20; ++i)
        longer << QStringLiteral("ENAME = '%1'").arg(QString(700, QLatin1Char('x')));
    disk.leaveFree(8 * 1024);
    EXPECT_THROW(SaveWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), longer), ETextFileError);
    disk.release();

    EXPECT_EQ(TestEnv::readFile(path), good);
    EXPECT_EQ(QDir(AppOption.TempDir).entryList(QDir::Files), QStringList{QStringLiteral("SCOTT.EMP.ini")});
    QStringList list;
    LoadWhereHistory(QStringLiteral("SCOTT"), QStringLiteral("EMP"), list);
    EXPECT_EQ(list, old);
}

TEST_F(FileRoutinesTest, SQLLogFilesAreSearchedLineByLineWithoutRegardToCase)
{
    LoadOptions();
    QDir().mkpath(AppOption.TempDir);
    SaveLinesToFile({QStringLiteral("SELECT *"), QStringLiteral("  FROM emp_社員")},
                    AppOption.TempDir + QStringLiteral("SQLLOG1.SQL"), GetFileEncoding());
    const struct
    {
        const char* file;
        const char* text;
        bool found;
    } cases[] = {
        {"SQLLOG1.SQL", "from EMP_社員", true},
        {"SQLLOG1.SQL", "select", true},
        // A match never spans two lines.
        {"SQLLOG1.SQL", "* FROM", false},
        {"SQLLOG9.SQL", "select", false},
        {"", "select", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLLogFileContains(QString::fromLatin1(c.file), QString::fromUtf8(c.text)), c.found)
            << c.file << " " << c.text;
}

TEST_F(FileRoutinesTest, EmptyLinesGoOnlyWhenTheScriptOptionSaysSo)
{
    QStringList lines{QStringLiteral("A"), QString(), QStringLiteral(" "), QStringLiteral("B"), QString()};
    ScriptOption.NullLine = false;
    RemoveEmptyLines(lines);
    EXPECT_EQ(lines.size(), 5);
    ScriptOption.NullLine = true;
    RemoveEmptyLines(lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B")}));
}

TEST_F(FileRoutinesTest, TrailingSeparatorOnlyForExistingFolders)
{
    const QString dir = folders.root() + QStringLiteral("/Program Files");
    QDir().mkpath(dir);
    EXPECT_EQ(AddTrailingBackslash(dir), dir + QLatin1Char('/'));
    EXPECT_EQ(AddTrailingBackslash(dir + QLatin1Char('/')), dir + QLatin1Char('/'));
    EXPECT_EQ(AddTrailingBackslash(dir + QStringLiteral("/missing")), QString());
}

} // namespace
