// Report definition files: what the editor saves reads back the same, refused and broken
// files raise the reader's messages, unknown tags read as item 0, and hostile names stay
// inside the definition folder.

#include "browser/reportdefinition.h"
#include "common/qzoption.h"
#include "shell/qzdocfile.h"
#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>

// Items compare by all three fields (found by Google Test through the argument).
static bool operator==(const TqzReportItem& a, const TqzReportItem& b)
{
    return a.Row == b.Row && a.Col == b.Col && a.Kind == b.Kind;
}

namespace {

class ReportDefinitionTest : public TempFoldersTest
{
protected:
    void SetUp() override { InitializeCommonServices(); }

    static void WriteRaw(const QString& name, const QByteArray& xml)
    {
        QDir().mkpath(DataDir + QStringLiteral("xlsdef"));
        TestEnv::writeFile(ReportDefinitionPath(name), xml);
    }
};

TqzReportDefinition TableDefinition()
{
    TqzReportDefinition definition;
    definition.Type = QStringLiteral("TABLE");
    definition.OutputType = 1;
    definition.XlsFile = QStringLiteral("C:\\forms\\table & \"def\".xls");
    definition.BodyTop = 9;
    definition.BodyCount = 20;
    definition.Header = {{2, 3, rtTableName}, {3, 3, rtComment}, {2, 8, rtSchema}};
    definition.Body = {{1, 1, rtSeq}, {2, 2, rtColumnName}, {1, 5, rtComment}};
    definition.Body2 = {{1, 2, rtConstName}, {1, 4, rtConstValue}};
    return definition;
}

} // namespace

TEST_F(ReportDefinitionTest, ASavedDefinitionReadsBackTheSame)
{
    const TqzReportDefinition saved = TableDefinition();
    SaveReportDefinition(QStringLiteral("テーブル定義"), saved);
    const TqzReportDefinition read = ReadReportDefinition(QStringLiteral("テーブル定義"));
    EXPECT_EQ(read.Type, saved.Type);
    EXPECT_EQ(read.Kind(), rtTable);
    EXPECT_EQ(read.OutputType, 1);
    EXPECT_EQ(read.XlsFile, saved.XlsFile);
    EXPECT_EQ(read.BodyTop, 9);
    EXPECT_EQ(read.BodyCount, 20);
    EXPECT_TRUE(read.LayoutComplete);
    EXPECT_EQ(read.Header, saved.Header);
    EXPECT_EQ(read.Body, saved.Body);
    EXPECT_EQ(read.Body2, saved.Body2);

    // The attributes in file order, the three lists one after the other, indented.
    const QString text =
        QString::fromUtf8(TestEnv::readFile(ReportDefinitionPath(QStringLiteral("テーブル定義"))));
    EXPECT_TRUE(text.contains(QStringLiteral("<QZDOC QZDOC-VERSION=\"2\">"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("<XLSDEF XLSFILE=\"C:\\forms\\table &amp; &quot;def&quot;.xls\" "
                                     "BODYTOP=\"9\" BODYCOUNT=\"20\" OUTPUTTYPE=\"1\" TYPE=\"TABLE\">")))
        << text.toStdString();
    const qsizetype lastHeader = text.lastIndexOf(QStringLiteral("<HEADER"));
    const qsizetype firstBody = text.indexOf(QStringLiteral("<BODY "));
    const qsizetype lastBody = text.lastIndexOf(QStringLiteral("<BODY "));
    const qsizetype firstBody2 = text.indexOf(QStringLiteral("<BODY2"));
    EXPECT_LT(lastHeader, firstBody);
    EXPECT_LT(lastBody, firstBody2);
    EXPECT_TRUE(text.contains(QStringLiteral("\n        <BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"2\"/>")))
        << text.toStdString();
}

TEST_F(ReportDefinitionTest, EmptyListsAndAnEmptyTemplateRoundTrip)
{
    TqzReportDefinition saved;
    saved.Type = QStringLiteral("OBJECT");
    SaveReportDefinition(QStringLiteral("empty"), saved);
    const TqzReportDefinition read = ReadReportDefinition(QStringLiteral("empty"));
    EXPECT_EQ(read.Kind(), rtObject);
    EXPECT_TRUE(read.XlsFile.isEmpty());
    EXPECT_TRUE(read.Header.isEmpty() && read.Body.isEmpty() && read.Body2.isEmpty());
    EXPECT_EQ(read.BodyTop, 1);
    EXPECT_EQ(read.BodyCount, 1);
}

TEST_F(ReportDefinitionTest, UnknownTagsReadAsItemZeroAndSaveAsObject)
{
    WriteRaw(QStringLiteral("hand"),
             "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"NOSUCH\" BODYTOP=\"3\" BODYCOUNT=\"4\">"
             "<HEADER NAME=\"nosuch\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"table\" ROW=\"x\"/>"
             "<OTHER NAME=\"SEQ\"/><BODY2 NAME=\"CONSTNAME\" ROW=\"2\" COL=\"3\"/></XLSDEF></QZDOC>");
    TqzReportDefinition read = ReadReportDefinition(QStringLiteral("hand"));
    EXPECT_EQ(read.Kind(), rtObject);
    ASSERT_EQ(read.Header.size(), 1);
    EXPECT_EQ(read.Header.first().Kind, rtObject);
    ASSERT_EQ(read.Body.size(), 1);
    // Tags are matched with their case; missing or non-numeric numbers read as 0.
    EXPECT_EQ(read.Body.first(), (TqzReportItem{0, 0, rtObject}));
    ASSERT_EQ(read.Body2.size(), 1);
    EXPECT_EQ(read.Body2.first(), (TqzReportItem{2, 3, rtConstName}));

    read.Type = RepDataCaptions(read.Kind(), 1);
    SaveReportDefinition(QStringLiteral("hand"), read);
    const QString text = QString::fromUtf8(TestEnv::readFile(ReportDefinitionPath(QStringLiteral("hand"))));
    EXPECT_TRUE(text.contains(QStringLiteral("<HEADER NAME=\"OBJECT\" ROW=\"1\" COL=\"1\"/>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TYPE=\"OBJECT\""))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("OTHER"))) << text.toStdString();
}

TEST_F(ReportDefinitionTest, VersionsAboveTwoAndForeignRootsAreRefused)
{
    struct Case
    {
        const char* Document;
        bool Accepted;
        const char* Message;
    };
    const Case cases[] = {
        {"<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\"/></QZDOC>", true, ""},
        {"<QZDOC QZDOC-VERSION=\"2.0\"><XLSDEF TYPE=\"VIEW\"/></QZDOC>", true, ""},
        {"<QZDOC QZDOC-VERSION=\"1\"><XLSDEF TYPE=\"VIEW\"/></QZDOC>", true, ""},
        {"<QZDOC QZDOC-VERSION=\"3\"><XLSDEF TYPE=\"VIEW\"/></QZDOC>", false,
         "このバージョンのファイルには対応していません。"},
        {"<QZDOC QZDOC-VERSION=\"two\"><XLSDEF/></QZDOC>", false,
         "このバージョンのファイルには対応していません。"},
        {"<QZDOC><XLSDEF/></QZDOC>", false, "このバージョンのファイルには対応していません。"},
        {"<OTHER QZDOC-VERSION=\"2\"><XLSDEF/></OTHER>", false,
         "このバージョンのファイルには対応していません。"},
        {"<QZDOC QZDOC-VERSION=\"2\"><XLSDEF>", false, "指定されたファイルの形式を認識できません。"},
    };
    for (const Case& c : cases) {
        WriteRaw(QStringLiteral("v"), c.Document);
        try {
            const TqzReportDefinition read = ReadReportDefinition(QStringLiteral("v"));
            EXPECT_TRUE(c.Accepted) << c.Document;
            EXPECT_EQ(read.Kind(), rtView) << c.Document;
        } catch (const EQzDocError& e) {
            EXPECT_FALSE(c.Accepted) << c.Document;
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.Message))) << c.Document;
        }
    }
    EXPECT_THROW(ReadReportDefinition(QStringLiteral("missing")), EQzDocError);
}

TEST_F(ReportDefinitionTest, HostileNamesAreSavedInsideTheDefinitionFolder)
{
    const QString folder = QFileInfo(DataDir + QStringLiteral("xlsdef")).absoluteFilePath();
    for (const HostileName& h : kHostileNames) {
        TqzReportDefinition saved = TableDefinition();
        saved.XlsFile = h.name();
        SaveReportDefinition(h.name(), saved);
        const QFileInfo file(ReportDefinitionPath(h.name()));
        EXPECT_EQ(file.absolutePath(), folder) << h.Name;
        EXPECT_TRUE(file.isFile()) << h.Name;
        EXPECT_EQ(ReadReportDefinition(h.name()).XlsFile, h.name()) << h.Name;
    }
}
