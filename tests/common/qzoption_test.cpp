#include "common/qzoption.h"

#include "common/qzoptiontable.h"
#include "common/qzpassword.h"
#include "commonfixture.h"
#include "platform/secrets/keychainsecretstore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

using Kind = TqzOptionItem::Kind;

const QString kRoot = QStringLiteral("Software\\Harrowgate\\DO14V");
const QString kPrevious = QStringLiteral("Software\\Harrowgate\\QZ13R");

QString keyOf(const TqzOptionGroup& group)
{
    return group.subKey.isEmpty() ? kRoot : kRoot + QLatin1Char('\\') + group.subKey;
}

// What a tool window gets when it asks for the password: at once, or when the store answers.
QString ask(TqzToolPassword& password)
{
    QObject context;
    std::optional<QString> answer;
    password.Request(&context, [&answer](const QString& value) { answer = value; });
    const QDeadlineTimer deadline(30000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return answer.value_or(QStringLiteral("(no answer)"));
}

QString ask(const TqzOptionItem& row)
{
    return ask(*static_cast<TqzToolPassword*>(row.target));
}

std::string where(const TqzOptionGroup& group, const TqzOptionItem& row)
{
    return (keyOf(group) + QLatin1Char(':') + row.name).toStdString();
}

void expectDefault(const TqzOptionGroup& group, const TqzOptionItem& row)
{
    switch (row.kind) {
    case Kind::Integer:
        EXPECT_EQ(*static_cast<int*>(row.target), row.intDefault) << where(group, row);
        break;
    case Kind::Byte:
        EXPECT_EQ(*static_cast<quint8*>(row.target), row.intDefault) << where(group, row);
        break;
    case Kind::Bool:
        EXPECT_EQ(*static_cast<bool*>(row.target), row.intDefault != 0) << where(group, row);
        break;
    case Kind::String:
        EXPECT_EQ(*static_cast<QString*>(row.target), row.stringDefault) << where(group, row);
        break;
    case Kind::Lines:
        EXPECT_TRUE(static_cast<QStringList*>(row.target)->isEmpty()) << where(group, row);
        break;
    case Kind::DateTime:
        EXPECT_EQ(*static_cast<TDateTime*>(row.target), row.dateDefault) << where(group, row);
        break;
    case Kind::Password:
    case Kind::PlainPassword:
        EXPECT_EQ(ask(row), QString()) << where(group, row);
        break;
    }
}

// A value unlike the default and unlike every other row's value.
void setDistinctValue(const TqzOptionItem& row, int n)
{
    switch (row.kind) {
    case Kind::Integer:
        *static_cast<int*>(row.target) = row.intDefault + 1000 + n;
        break;
    case Kind::Byte:
        *static_cast<quint8*>(row.target) = static_cast<quint8>(row.intDefault ^ 1);
        break;
    case Kind::Bool:
        *static_cast<bool*>(row.target) = row.intDefault == 0;
        break;
    case Kind::String:
        *static_cast<QString*>(row.target) = QStringLiteral("値 %1 %2").arg(row.name).arg(n);
        break;
    case Kind::Lines:
        *static_cast<QStringList*>(row.target) = {QStringLiteral("line %1").arg(n), QString(),
                                                  QStringLiteral("行")};
        break;
    case Kind::DateTime:
        *static_cast<TDateTime*>(row.target) = 46000.25 + n;
        break;
    case Kind::Password:
    case Kind::PlainPassword:
        static_cast<TqzToolPassword*>(row.target)->Set(QStringLiteral(" pw%1 パス ").arg(n));
        break;
    }
}

void expectDistinctValue(const TqzOptionGroup& group, const TqzOptionItem& row, int n)
{
    switch (row.kind) {
    case Kind::Integer:
        EXPECT_EQ(*static_cast<int*>(row.target), row.intDefault + 1000 + n) << where(group, row);
        break;
    case Kind::Byte:
        EXPECT_EQ(*static_cast<quint8*>(row.target), row.intDefault ^ 1) << where(group, row);
        break;
    case Kind::Bool:
        EXPECT_EQ(*static_cast<bool*>(row.target), row.intDefault == 0) << where(group, row);
        break;
    case Kind::String:
        EXPECT_EQ(*static_cast<QString*>(row.target), QStringLiteral("値 %1 %2").arg(row.name).arg(n))
            << where(group, row);
        break;
    case Kind::Lines:
        EXPECT_EQ(*static_cast<QStringList*>(row.target),
                  (QStringList{QStringLiteral("line %1").arg(n), QString(), QStringLiteral("行")}))
            << where(group, row);
        break;
    case Kind::DateTime:
        EXPECT_EQ(*static_cast<TDateTime*>(row.target), 46000.25 + n) << where(group, row);
        break;
    case Kind::Password:
    case Kind::PlainPassword:
        EXPECT_EQ(ask(row), QStringLiteral(" pw%1 パス ").arg(n)) << where(group, row);
        break;
    }
}

class OptionsTest : public CommonServicesTest
{
protected:
    // One line per stored value: key, value name, kind and the field's value, with the
    // folders written as <DOC>/ and <DATA>/.
    static QString dumpOptions()
    {
        QStringList lines;
        for (const TqzOptionGroup& group : OptionGroups()) {
            for (const TqzOptionItem& row : group.items) {
                QString value;
                QString kind;
                switch (row.kind) {
                case Kind::Integer:
                    kind = QStringLiteral("int");
                    value = QString::number(*static_cast<int*>(row.target));
                    break;
                case Kind::Byte:
                    kind = QStringLiteral("enum");
                    value = QString::number(*static_cast<quint8*>(row.target));
                    break;
                case Kind::Bool:
                    kind = QStringLiteral("bool");
                    value =
                        *static_cast<bool*>(row.target) ? QStringLiteral("True") : QStringLiteral("False");
                    break;
                case Kind::String:
                    kind = QStringLiteral("str");
                    value = *static_cast<QString*>(row.target);
                    break;
                case Kind::Lines:
                    kind = QStringLiteral("lines");
                    value = static_cast<QStringList*>(row.target)->join(QLatin1Char('|'));
                    break;
                case Kind::DateTime:
                    kind = QStringLiteral("datetime");
                    value = QString::number(*static_cast<TDateTime*>(row.target));
                    break;
                case Kind::Password:
                    kind = QStringLiteral("password");
                    value = ask(row);
                    break;
                case Kind::PlainPassword:
                    kind = QStringLiteral("plain password");
                    value = ask(row);
                    break;
                }
                value.replace(DocumentsDir, QStringLiteral("<DOC>/"));
                value.replace(DataDir, QStringLiteral("<DATA>/"));
                lines << (group.subKey.isEmpty() ? QStringLiteral("ROOT") : group.subKey) + QLatin1Char(' ') +
                             row.name + QLatin1Char(' ') + kind +
                             (row.loadOnly ? QStringLiteral(" loadonly") : QString()) +
                             QStringLiteral(" = ") + value;
            }
        }
        return lines.join(QLatin1Char('\n'));
    }
};

// The stored names, kinds and first-start values, as the settings of earlier versions hold
// them.
const char* const kFirstStartOptions = R"(ROOT TreeSort int = 0
ROOT ShowLevel0 bool = True
ROOT ShowLevel1 bool = True
ROOT TypeTable bool = True
ROOT TypeIndex bool = True
ROOT TypeView bool = True
ROOT TypeJavaS bool = True
ROOT TypeJavaC bool = True
ROOT TypeJavaR bool = True
ROOT TypeProc bool = True
ROOT TypeFunc bool = True
ROOT TypePack bool = True
ROOT TypePackB bool = True
ROOT TypeType bool = True
ROOT TypeTypeB bool = True
ROOT TypeTrigger bool = True
ROOT TypeSeq bool = True
ROOT TypeCluster bool = True
ROOT TypeSynonym bool = True
ROOT TypeMView bool = True
ROOT TypeMViewlog bool = True
ROOT TypeRefresh bool = True
ROOT TypeDBLink bool = True
ROOT TypeLibrary bool = True
ROOT TypeConst bool = True
ROOT OpenMode enum = 0
ROOT UserFirst bool = False
ROOT TreeData bool = False
ROOT Progress bool = True
ROOT RowSelect bool = False
ROOT DelErr bool = False
ROOT Find bool = True
ROOT FindAuto bool = True
ROOT DefaultAutoQuote bool = False
ROOT ShowDDL bool = False
ROOT CloseDDL bool = True
ROOT BackupData bool = True
ROOT PurgeTable bool = False
ROOT ShowStorageSource bool = True
ROOT ShowColumnSource bool = True
ROOT SaveBeforeSource bool = False
ROOT SaveBeforeSrcDialog bool = False
ROOT SaveBeforeSrcRenum bool = False
ROOT SaveBeforeSrcHead bool = False
ROOT SaveBeforeSrcDir str = <DATA>/
ROOT SaveAfterSource bool = False
ROOT SaveAfterSrcDialog bool = False
ROOT SaveAfterSrcRenum bool = False
ROOT SaveAfterSrcHead bool = False
ROOT SaveAfterSrcDir str = <DATA>/
ROOT ShowFragment bool = False
ROOT ShowSqlBuilder bool loadonly = False
ROOT DataFontSize int = 10
ROOT DataFontName str = ＭＳ ゴシック
ROOT DataShowMode int = 0
ROOT DataColWidthV int = 30
ROOT DataColWidthH int = 20
ROOT Draw100ColOver bool = False
ROOT ShowWhereGrid bool = True
ROOT WhereAutoQuote bool = True
ROOT ShowNull bool = True
ROOT DefTopRecord int = 1000
ROOT DateFormat str = yyyy/MM/dd
ROOT TimeFormat str = HH:mm:ss
ROOT DefaultDateFormat int = 0
ROOT AddStripe bool = True
ROOT SQLBuf int = 32
ROOT UsePartial bool = True
ROOT DiagramFontSize int = 9
ROOT DiagramFontName str = ＭＳ ゴシック
ROOT GridFontSize int = 9
ROOT GridFontName str = ＭＳ ゴシック
ROOT PasteTitle enum = 0
ROOT PasteColumn int = 0
ROOT PasteDialog bool = False
ROOT PasteCompDialog bool = True
ROOT FileDir str = <DOC>/
ROOT ExcelDir str = <DOC>/
ROOT ScrExecDir str = 
ROOT ExcelSheet str = 
ROOT ExcelForm str = 
ROOT ExcelTop int = 0
ROOT ExcelLeft int = 0
ROOT ExcelFormMatrix str = <DATA>/xlsdef/qzmatrix.xls
ROOT ExcelMatrixRow int = 60
ROOT ExcelMatrixCol int = 30
ROOT ExcelTitle enum = 0
ROOT ExcelMode int = 0
ROOT ExcelRefresh bool = False
ROOT ExcelDialog bool = False
ROOT CSVLineBreak int = 0
ROOT CSVQuotation int = 0
ROOT CSVRefresh bool = False
ROOT CSVTitle enum = 0
ROOT CSVDir str = <DOC>/
ROOT CrossLevel int = 3
ROOT DataGenCommit int = 500
ROOT OutputBuf int = 65535
ROOT PlanTable str = PLAN_TABLE
ROOT PlanTableID str = VKQ
ROOT OracleHome str = 
ROOT SQLPlus str = 
ROOT SQLPlusOP str = 
ROOT UpdateToCommit bool = True
ROOT UpdateMode bool = True
ROOT ScriptErrStop bool = False
ROOT ScriptCompDel bool = False
ROOT UserLowerName bool = False
ROOT DebugDialog bool = True
ROOT TempDir str = <DATA>/temp/
ROOT PerformMode enum = 1
ROOT PerformDay int = 30
ROOT PerformDialog bool = True
ROOT ExcelExt str loadonly = .XLSX
ROOT CLOB_TO_CHAR bool loadonly = False
ROOT Encoding int = 2
ROOT NLS_LANG str = 
ROOT AlertLogPas lines = 
ROOT IdxRebuild int = 20
ROOT SleepTime int = 70
ROOT KeepAliveEnabled bool = False
ROOT KeepAliveInterval int = 180
ROOT KeepAliveInvalidStandby bool = True
ROOT CheckInternet bool = True
ROOT JobHistorySchema bool = True
ROOT JobHistoryDay int = 7
ROOT JobHistoryRecord int = 100
PRINTOPTION Orientation enum = 0
PRINTOPTION LeftMargin int = 20
PRINTOPTION TopMargin int = 20
PRINTOPTION RightMargin int = 20
PRINTOPTION BottomMargin int = 20
PRINTOPTION FontName str = ＭＳ ゴシック
PRINTOPTION FontSize int = 10
TEXTOUT OneScript bool = False
TEXTOUT SubDir bool = False
TEXTOUT SameName bool = True
TEXTOUT Path str = <DOC>/
TEXTOUT NameTable lines = 
TEXTOUT Schema int = 2
TEXTOUT Index bool = False
TEXTOUT Insert bool = False
TEXTOUT InsertMode int = 0
TEXTOUT Pct bool = True
TEXTOUT Trn bool = True
TEXTOUT Tablespace bool = True
TEXTOUT Storage bool = True
TEXTOUT CacheLog bool = True
TEXTOUT ViewCol bool = True
TEXTOUT ViewForce bool = False
TEXTOUT Grant bool = False
TEXTOUT GrantMode int = 0
TEXTOUT NullLine bool = False
EXPORT FileName str = <DOC>/EXPDAT.DMP
EXPORT UserID str = 
EXPORT Pass password = 
EXPORT BufSize int = 4096
EXPORT RecSize int = 1024
EXPORT Grants bool = True
EXPORT Indexes bool = True
EXPORT Rows bool = True
EXPORT Constraints bool = True
EXPORT Compress bool = True
EXPORT IncType int = 0
EXPORT Record bool = True
EXPORT Consistent bool = False
EXPORT Statistics int = 0
EXPORT ExpPgm str = 
EXPORT Background bool = False
EXPORT LogFile str = <DOC>/EXP.LOG
IMPORT FileName str = <DOC>/EXPDAT.DMP
IMPORT UserID str = 
IMPORT Pass password = 
IMPORT BufSize int = 4096
IMPORT RecSize int = 1024
IMPORT Grants bool = True
IMPORT Indexes bool = True
IMPORT Rows bool = True
IMPORT Constraints bool = True
IMPORT IncType int = 0
IMPORT IndexFile str = 
IMPORT Ignore bool = False
IMPORT Commit bool = False
IMPORT Destroy bool = False
IMPORT ImpPgm str = 
IMPORT Background bool = False
IMPORT LogFile str = <DOC>/IMP.LOG
IMPORT UserList str = 
IMPORT TableList str = 
EXPORT_DP ExpdpDirObj str = 
EXPORT_DP FileName str = EXPDPDAT.DMP
EXPORT_DP UserID str = 
EXPORT_DP Pass password = 
EXPORT_DP Grants bool = True
EXPORT_DP Indexes bool = True
EXPORT_DP Rows bool = True
EXPORT_DP Constraints bool = True
EXPORT_DP ExpPgm str = 
EXPORT_DP Background bool = False
EXPORT_DP ExpdpLogDirObj str = 
EXPORT_DP LogFile str = EXPDP.LOG
IMPORT_DP ImpdpDirObj str = 
IMPORT_DP FileName str = EXPDPDAT.DMP
IMPORT_DP UserID str = 
IMPORT_DP Pass password = 
IMPORT_DP Grants bool = True
IMPORT_DP Indexes bool = True
IMPORT_DP Rows bool = True
IMPORT_DP Constraints bool = True
IMPORT_DP ImpdpInfoDirObj str = 
IMPORT_DP IndexFile str = 
IMPORT_DP Ignore bool = False
IMPORT_DP IgnoreItem int = 0
IMPORT_DP Destroy bool = False
IMPORT_DP ImpPgm str = 
IMPORT_DP Background bool = False
IMPORT_DP ImpdpLogDirObj str = 
IMPORT_DP LogFile str = IMPDP.LOG
IMPORT_DP UserList str = 
IMPORT_DP TableList str = 
LOADER SaveDir str = <DOC>/
LOADER WriteCtlFile bool = True
LOADER WriteDataFile bool = True
LOADER ControlFile str = 
LOADER DataFile str = 
LOADER LogFile str = 
LOADER BadFile str = 
LOADER DiscardFile str = 
LOADER UserID str = 
LOADER Pass password = 
LOADER Discard int = 0
LOADER Skip int = 0
LOADER Load int = 0
LOADER Errors int = 50
LOADER Rows int = 64
LOADER BindSize int = 65536
LOADER Direct bool = False
LOADER Background bool = False
LOADER Loader str = 
STATSPACK STATSPACK str = 
STATSPACK REPORT str = <DOC>/REPORT.LST
STATSPACK PURGE str = 
STATSPACK TRUNCATE str = 
TRACE Path lines = 
TRACE TKPROF bool = False
TRACE Explan bool = True
TRACE PlanUser str = 
TRACE PlanPass password = 
TRACE PlanTable str = 
TRACE Aggregate bool = True
TRACE Sys bool = False
TRACE Sort str = 
TRACE Print str = 
TRACE TrcPgm str = /bin/tkprof
COMP Equrl bool = True
COMP NotEqurl bool = True
COMP Only1 bool = True
COMP Only2 bool = True
PERFORM LastAutoSave datetime = 0
LOCK AlertPath lines = 
DBTEST Session int = 10
DBTEST SpanTime int = 0
DBTEST UserId str = 
DBTEST Password plain password = 
DBTEST Error bool = True)";

TEST_F(OptionsTest, EmptySettingsGiveEveryDefaultAndCreateEveryKey)
{
    LoadOptions();
    EXPECT_EQ(dumpOptions().toStdString(), std::string(kFirstStartOptions));
    for (const TqzOptionGroup& group : OptionGroups()) {
        for (const TqzOptionItem& row : group.items)
            expectDefault(group, row);
    }
    // Defaults composed from the folders, and the values derived at load.
    EXPECT_EQ(AppOption.TempDir, DataDir + QStringLiteral("temp/"));
    EXPECT_EQ(AppOption.PlanTableID, QStringLiteral("VKQ"));
    EXPECT_EQ(AppOption.DataFontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(AppOption.Encoding, 2);
    EXPECT_EQ(AppOption.PerformMode, pmNone);
    EXPECT_EQ(AppOption.TimeOracle, QStringLiteral("hh24:mi:ss"));
    EXPECT_TRUE(AppOption.CodeAssist);
    EXPECT_TRUE(AppOption.CheckInternet);
    EXPECT_EQ(ExpOption.ExpFile, DocumentsDir + QStringLiteral("EXPDAT.DMP"));
    EXPECT_EQ(ExpdpOption.ExpdpFile, QStringLiteral("EXPDPDAT.DMP"));
    EXPECT_EQ(ExpdpOption.LogFile, QStringLiteral("EXPDP.LOG"));
    EXPECT_EQ(ImpdpOption.LogFile, QStringLiteral("IMPDP.LOG"));
    EXPECT_EQ(LastAutoSave, 0.0);
    EXPECT_TRUE(TrcOption.TrcPgm.endsWith(QStringLiteral("tkprof"), Qt::CaseInsensitive));
    EXPECT_EQ(DataDir, folders.dataDir() + QLatin1Char('/'));
    EXPECT_EQ(DocumentsDir, folders.documentsDir() + QLatin1Char('/'));
    EXPECT_TRUE(ProgramDir.endsWith(QLatin1Char('/')));
    EXPECT_NE(MacroList, nullptr);

    for (const char* sub :
         {"PRINTOPTION", "SHORTCUT", "TEXTOUT", "EXPORT", "IMPORT", "EXPORT_DP", "IMPORT_DP", "LOADER",
          "STATSPACK", "TRACE", "COMP", "PERFORM", "LOCK", "FORMAT", "DBTEST", "RESERVE", "EDITOR"})
        EXPECT_TRUE(settings().keyExists(kRoot + QLatin1Char('\\') + QLatin1String(sub))) << sub;
    EXPECT_EQ(settings().value(kRoot, QStringLiteral("Version"))->dword, 80004u);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(OptionsTest, SaveAndLoadReturnEveryValue)
{
    LoadOptions();
    int n = 0;
    for (const TqzOptionGroup& group : OptionGroups()) {
        for (const TqzOptionItem& row : group.items) {
            if (!row.loadOnly)
                setDistinctValue(row, ++n);
        }
    }
    SaveOptions();
    restart();
    LoadOptions();

    n = 0;
    for (const TqzOptionGroup& group : OptionGroups()) {
        for (const TqzOptionItem& row : group.items) {
            if (row.loadOnly) {
                expectDefault(group, row);
                EXPECT_FALSE(settings().valueExists(keyOf(group), row.name)) << where(group, row);
            } else {
                expectDistinctValue(group, row, ++n);
            }
            // Every stored option keeps its value name in the settings.
            if (!row.loadOnly) {
                EXPECT_TRUE(settings().valueExists(keyOf(group), row.name)) << where(group, row);
            }
        }
    }
}

TEST_F(OptionsTest, StoredValuesFollowTheReadRules)
{
    SettingsStore& s = settings();
    s.setValue(kRoot, QStringLiteral("Version"), SettingsValue::fromDWord(80004));
    s.setValue(kRoot, QStringLiteral("DataFontName"), SettingsValue::fromString(QString()));
    s.setValue(kRoot, QStringLiteral("TimeFormat"), SettingsValue::fromString(QStringLiteral("H:mm:ss")));
    s.setValue(kRoot, QStringLiteral("DateFormat"), SettingsValue::fromDWord(5));
    s.setValue(kRoot, QStringLiteral("OpenMode"), SettingsValue::fromDWord(0x102));
    s.setValue(kRoot, QStringLiteral("typetable"), SettingsValue::fromDWord(0));
    s.setValue(kRoot, QStringLiteral("AlertLogPas"),
               SettingsValue::fromString(QStringLiteral("/a.log\n/b.log")));
    s.setValue(kRoot, QStringLiteral("CodeAssist"), SettingsValue::fromDWord(0));
    s.setValue(kRoot, QStringLiteral("ShowSqlBuilder"), SettingsValue::fromDWord(1));
    s.setValue(kRoot + QStringLiteral("\\TEXTOUT"), QStringLiteral("NameTable"),
               SettingsValue::fromString(QStringLiteral("A\r\nB\r\nC")));
    s.setValue(kRoot + QStringLiteral("\\PERFORM"), QStringLiteral("LastAutoSave"),
               SettingsValue::fromBinary(QByteArray(4, '\0')));

    LoadOptions();
    EXPECT_EQ(AppOption.DataFontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(AppOption.TimeOracle, QStringLiteral("H:mi:ss"));
    EXPECT_EQ(AppOption.DateFormat, QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(AppOption.OpenMode, omData);
    EXPECT_FALSE(AppOption.ShowTable);
    EXPECT_EQ(AppOption.AlertLogPas, (QStringList{QStringLiteral("/a.log"), QStringLiteral("/b.log")}));
    EXPECT_TRUE(AppOption.CodeAssist);
    EXPECT_TRUE(AppOption.ShowSqlBuilder);
    EXPECT_EQ(ScriptOption.NameTable.size(), 3);
    EXPECT_EQ(LastAutoSave, 0.0);

    AppOption.ShowSqlBuilder = false;
    AppOption.CodeAssist = false;
    SaveOptions();
    EXPECT_EQ(s.value(kRoot, QStringLiteral("ShowSqlBuilder"))->dword, 1u);
    EXPECT_EQ(s.value(kRoot, QStringLiteral("CodeAssist"))->dword, 1u);
    EXPECT_EQ(s.value(kRoot, QStringLiteral("AlertLogPas"))->string, QStringLiteral("/a.log\r\n/b.log\r\n"));
    EXPECT_EQ(s.value(kRoot + QStringLiteral("\\TEXTOUT"), QStringLiteral("NameTable"))->string,
              QStringLiteral("A\r\nB\r\nC\r\n"));
    EXPECT_EQ(s.value(kRoot, QStringLiteral("Version"))->dword, 80004u);
}

TEST_F(OptionsTest, OlderSettingsLoseTheirWindowLayoutsOnce)
{
    const struct
    {
        std::optional<quint32> version;
        bool layoutsKept;
        quint32 versionAfter;
    } cases[] = {
        {std::nullopt, false, 80004},
        {80003, false, 80004},
        {80004, true, 80004},
        {80005, true, 80005},
    };
    for (const auto& c : cases) {
        SettingsStore& s = settings();
        s.deleteKey(kRoot);
        s.setValue(kRoot + QStringLiteral("\\GUI\\MAIN"), QStringLiteral("Width"),
                   SettingsValue::fromDWord(800));
        s.setValue(kRoot + QStringLiteral("\\GUI\\TABLE\\COLUMNS"), QStringLiteral("W0"),
                   SettingsValue::fromDWord(1));
        s.setValue(kRoot + QStringLiteral("\\WORKSPACE"), QStringLiteral("Count"),
                   SettingsValue::fromDWord(1));
        if (c.version)
            s.setValue(kRoot, QStringLiteral("Version"), SettingsValue::fromDWord(*c.version));

        LoadOptions();
        const std::string label = c.version ? std::to_string(*c.version) : "none";
        EXPECT_EQ(s.keyExists(kRoot + QStringLiteral("\\GUI\\MAIN")), c.layoutsKept) << label;
        EXPECT_EQ(s.keyExists(kRoot + QStringLiteral("\\GUI")), c.layoutsKept) << label;
        EXPECT_TRUE(s.keyExists(kRoot + QStringLiteral("\\WORKSPACE"))) << label;
        EXPECT_EQ(s.value(kRoot, QStringLiteral("Version"))->dword, c.versionAfter) << label;

        // The next start deletes nothing.
        s.setValue(kRoot + QStringLiteral("\\GUI\\MAIN"), QStringLiteral("Width"),
                   SettingsValue::fromDWord(640));
        LoadOptions();
        EXPECT_TRUE(s.keyExists(kRoot + QStringLiteral("\\GUI\\MAIN"))) << label;
    }
}

TEST_F(OptionsTest, FirstStartTakesOverOnlyTheInternetCheckFromThePreviousVersion)
{
    const struct
    {
        const char* label;
        bool previousKey;
        std::optional<quint32> notCheck;
        bool expected;
    } cases[] = {
        {"NotCheckInternet=1", true, 1, false},
        {"NotCheckInternet=0", true, 0, true},
        {"value missing", true, std::nullopt, true},
        {"no previous key", false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SettingsStore& s = settings();
        s.deleteKey(QStringLiteral("Software"));
        if (c.previousKey) {
            s.createKey(kPrevious);
            s.setValue(kPrevious, QStringLiteral("DataFontSize"), SettingsValue::fromDWord(99));
            if (c.notCheck)
                s.setValue(kPrevious, QStringLiteral("NotCheckInternet"),
                           SettingsValue::fromDWord(*c.notCheck));
        }
        AppOption.CheckInternet = !c.expected;
        LoadOptions();
        EXPECT_EQ(AppOption.CheckInternet, c.expected) << c.label;
        EXPECT_EQ(AppOption.DataFontSize, 10) << c.label;
        // The reader writes again after looking at the previous version read-only.
        EXPECT_FALSE(AppRegistry.ReadOnlyAccess()) << c.label;
        EXPECT_NO_THROW(SaveOptions()) << c.label;
    }

    // A later start reads the new root, whatever the previous version says.
    SettingsStore& s = settings();
    s.setValue(kRoot, QStringLiteral("CheckInternet"), SettingsValue::fromDWord(0));
    s.setValue(kPrevious, QStringLiteral("NotCheckInternet"), SettingsValue::fromDWord(0));
    LoadOptions();
    EXPECT_FALSE(AppOption.CheckInternet);
}

TEST_F(OptionsTest, UnwritableSettingsStillLoadAndSaveAndTheFailureIsReportedOnce)
{
    const QString blocker = folders.root() + QStringLiteral("/blocker");
    TestEnv::writeFile(blocker, "x");
    qputenv("QUILLSTONE_CONFIG_DIR", (blocker + QStringLiteral("/config")).toLocal8Bit());
    SettingsStore::resetRoots();
    QStringList reports;
    SetSettingsWriteFailureHandler([&](const QString& text) { reports << text; });

    EXPECT_NO_THROW(LoadOptions());
    EXPECT_EQ(AppOption.DefTopRecord, 1000);
    EXPECT_EQ(PrintOption.MMLeftMargin, 20);
    EXPECT_FALSE(settings().flush());
    AppOption.DefTopRecord = 50;
    EXPECT_NO_THROW(SaveOptions());
    EXPECT_FALSE(settings().flush());
    EXPECT_EQ(reports.size(), 1);

    // What the program holds is what it saved, though the file never took it.
    LoadOptions();
    EXPECT_EQ(AppOption.DefTopRecord, 50);

    SetSettingsWriteFailureHandler(nullptr);
    SettingsStore::resetRoots();
}

TEST_F(OptionsTest, SavingTheOptionsLeavesTheFileToTheOneWriteAtExit)
{
    LoadOptions();
    ASSERT_TRUE(settings().flush());
    const QByteArray content = TestEnv::readFile(settingsFile());
    const auto inode = [&] {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(settingsFile()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto first = inode();

    AppOption.DefTopRecord = 77;
    ExpOption.UserID = QStringLiteral("SCOTT");
    SaveOptions();
    QCoreApplication::processEvents();
    // Every key was opened, written and closed, and the file was not touched: the program
    // writes it once, when it ends.
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(TestEnv::readFile(settingsFile()), content);

    ASSERT_TRUE(settings().flush());
    EXPECT_NE(inode(), first);
    EXPECT_FALSE(settings().isDirty());
    restart();
    LoadOptions();
    EXPECT_EQ(AppOption.DefTopRecord, 77);
    EXPECT_EQ(ExpOption.UserID, QStringLiteral("SCOTT"));
}

// Passwords.

TEST_F(OptionsTest, SavedPasswordsLiveInTheSecretStoreOnly)
{
    LoadOptions();
    ExpOption.Pass.Set(QStringLiteral("Tiger#1 "));
    DBTestOption.Password.Set(QStringLiteral("LoadTest9"));
    TrcOption.PlanPass.Set(QStringLiteral("plan"));
    SaveOptions();

    EXPECT_EQ(secrets->entries().at(QStringLiteral("EXPORT\\Pass")), QStringLiteral("Tiger#1 "));
    EXPECT_EQ(secrets->entries().at(QStringLiteral("DBTEST\\Password")), QStringLiteral("LoadTest9"));
    EXPECT_EQ(secrets->entries().at(QStringLiteral("TRACE\\PlanPass")), QStringLiteral("plan"));
    EXPECT_EQ(settings().value(kRoot + QStringLiteral("\\EXPORT"), QStringLiteral("Pass"))->string,
              QString());
    ASSERT_TRUE(settings().flush());
    const QByteArray file = TestEnv::readFile(settingsFile());
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("Tiger#1"));
    EXPECT_FALSE(file.contains("LoadTest9"));

    restart();
    LoadOptions();
    // The store keeps the exact text, blanks at the ends included.
    EXPECT_EQ(ask(ExpOption.Pass), QStringLiteral("Tiger#1 "));
    EXPECT_EQ(ask(DBTestOption.Password), QStringLiteral("LoadTest9"));

    // A cleared password is forgotten, also one that was never asked for in this run.
    ExpOption.Pass.Set(QString());
    TrcOption.PlanPass.Set(QString());
    SaveOptions();
    EXPECT_EQ(secrets->entries().count(QStringLiteral("EXPORT\\Pass")), 0u);
    EXPECT_EQ(secrets->entries().count(QStringLiteral("TRACE\\PlanPass")), 0u);
    EXPECT_EQ(secrets->entries().count(QStringLiteral("DBTEST\\Password")), 1u);
    EXPECT_TRUE(notices.isEmpty());
}

// The in-memory store, counting how often it was asked.
class CountingSecretStore : public MemorySecretStore
{
public:
    ReadResult read(const QString& key) override
    {
        ++calls;
        return MemorySecretStore::read(key);
    }
    Status write(const QString& key, const QString& secret, QString* error) override
    {
        ++calls;
        return MemorySecretStore::write(key, secret, error);
    }
    Status remove(const QString& key, QString* error) override
    {
        ++calls;
        return MemorySecretStore::remove(key, error);
    }

    int calls = 0;
};

TEST_F(OptionsTest, TheStoreIsAskedWhenAPasswordIsWantedAndWrittenOnlyWhenItChanged)
{
    auto owned = std::make_unique<CountingSecretStore>();
    CountingSecretStore* store = owned.get();
    SecretStore::setInstance(std::move(owned));
    secrets = store;
    store->write(QStringLiteral("EXPORT\\Pass"), QStringLiteral("tiger"), nullptr);
    store->calls = 0;

    // Start-up and exit of a run that never wanted a password: the store is not asked, and
    // what it holds stays.
    LoadOptions();
    SaveOptions();
    EXPECT_EQ(store->calls, 0);
    EXPECT_EQ(store->entries().at(QStringLiteral("EXPORT\\Pass")), QStringLiteral("tiger"));

    // The first request asks; later ones are answered from memory.
    EXPECT_EQ(ask(ExpOption.Pass), QStringLiteral("tiger"));
    EXPECT_EQ(ask(ExpOption.Pass), QStringLiteral("tiger"));
    EXPECT_EQ(ask(ImpOption.Pass), QString());
    EXPECT_EQ(store->calls, 2);

    // The same password typed again is no change.
    ExpOption.Pass.Set(QStringLiteral("tiger"));
    SaveOptions();
    EXPECT_EQ(store->calls, 2);

    ExpOption.Pass.Set(QStringLiteral("lion"));
    SaveOptions();
    EXPECT_EQ(store->calls, 3);
    EXPECT_EQ(store->entries().at(QStringLiteral("EXPORT\\Pass")), QStringLiteral("lion"));
    // Saved once; the next save has nothing to write.
    SaveOptions();
    EXPECT_EQ(store->calls, 3);

    // A password typed before it was ever asked for is the answer, without the store.
    TrcOption.PlanPass.Set(QStringLiteral("plan"));
    EXPECT_EQ(ask(TrcOption.PlanPass), QStringLiteral("plan"));
    EXPECT_EQ(store->calls, 3);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(OptionsTest, OldPasswordValuesMoveToTheSecretStoreOnce)
{
    const QString scrambled = ScramblePasswordText(QStringLiteral("scott パス"));
    SettingsStore& s = settings();
    s.setValue(kRoot, QStringLiteral("Version"), SettingsValue::fromDWord(80004));
    s.setValue(kRoot + QStringLiteral("\\IMPORT"), QStringLiteral("Pass"),
               SettingsValue::fromString(scrambled));
    s.setValue(kRoot + QStringLiteral("\\DBTEST"), QStringLiteral("Password"),
               SettingsValue::fromString(QStringLiteral("plain-old")));
    s.flush();

    LoadOptions();
    // Known from the settings before the store has it.
    EXPECT_EQ(ask(ImpOption.Pass), QStringLiteral("scott パス"));
    EXPECT_EQ(ask(DBTestOption.Password), QStringLiteral("plain-old"));
    EXPECT_TRUE(secrets->entries().empty());

    SaveOptions();
    EXPECT_EQ(secrets->entries().at(QStringLiteral("IMPORT\\Pass")), QStringLiteral("scott パス"));
    EXPECT_EQ(secrets->entries().at(QStringLiteral("DBTEST\\Password")), QStringLiteral("plain-old"));
    ASSERT_TRUE(s.flush());
    const QByteArray file = TestEnv::readFile(settingsFile());
    EXPECT_FALSE(file.contains("plain-old"));
    EXPECT_FALSE(file.contains(scrambled.toLatin1()));
    EXPECT_EQ(s.value(kRoot + QStringLiteral("\\IMPORT"), QStringLiteral("Pass"))->string, QString());

    // Moved once: the next run reads the store, and a removal there is not undone.
    restart();
    LoadOptions();
    EXPECT_EQ(ask(ImpOption.Pass), QStringLiteral("scott パス"));
    secrets->remove(QStringLiteral("DBTEST\\Password"), nullptr);
    SaveOptions();
    EXPECT_EQ(secrets->entries().count(QStringLiteral("DBTEST\\Password")), 0u);
}

TEST_F(OptionsTest, AnOldPasswordWhoseMoveFailedStaysForTheNextRun)
{
    const QString scrambled = ScramblePasswordText(QStringLiteral("exp-old"));
    settings().setValue(kRoot + QStringLiteral("\\EXPORT"), QStringLiteral("Pass"),
                        SettingsValue::fromString(scrambled));
    LoadOptions();
    secrets->setAvailable(false);
    SaveOptions();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(settings().value(kRoot + QStringLiteral("\\EXPORT"), QStringLiteral("Pass"))->string,
              scrambled);
    EXPECT_EQ(ask(ExpOption.Pass), QStringLiteral("exp-old"));

    restart();
    secrets->setAvailable(true);
    LoadOptions();
    SaveOptions();
    EXPECT_EQ(secrets->entries().at(QStringLiteral("EXPORT\\Pass")), QStringLiteral("exp-old"));
    EXPECT_EQ(settings().value(kRoot + QStringLiteral("\\EXPORT"), QStringLiteral("Pass"))->string,
              QString());
}

// A store that never answers, counting how often it was asked.
class SilentSecretStore : public SecretStore
{
public:
    explicit SilentSecretStore(int* calls)
        : m_calls(calls)
    {
    }
    ReadResult read(const QString&) override
    {
        ++*m_calls;
        return {Status::Unavailable, {}, QStringLiteral("timed out")};
    }
    Status write(const QString&, const QString&, QString*) override
    {
        ++*m_calls;
        return Status::Unavailable;
    }
    Status remove(const QString&, QString*) override
    {
        ++*m_calls;
        return Status::Unavailable;
    }

private:
    int* m_calls;
};

TEST_F(OptionsTest, AStoreThatDoesNotAnswerIsNotAskedAtStartAndOncePerSave)
{
    int calls = 0;
    SecretStore::setInstance(std::make_unique<SilentSecretStore>(&calls));
    secrets = nullptr;
    LoadOptions();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(notices.isEmpty());
    ExpOption.Pass.Set(QStringLiteral("a"));
    TrcOption.PlanPass.Set(QStringLiteral("b"));
    SaveOptions();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(AppOption.DefTopRecord, 1000);

    // A password wanted later: empty, and the user is not told twice.
    EXPECT_EQ(ask(ImpOption.Pass), QString());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(OptionsTest, WithoutSecretStorePasswordsAreNotKeptAndTheUserIsToldOnce)
{
    LoadOptions();
    ExpOption.Pass.Set(QStringLiteral("tiger"));
    ImpOption.Pass.Set(QStringLiteral("lion"));
    ExpOption.UserID = QStringLiteral("SCOTT");
    secrets->setAvailable(false);
    SaveOptions();
    restart();
    LoadOptions();

    EXPECT_EQ(ExpOption.UserID, QStringLiteral("SCOTT"));
    EXPECT_TRUE(ask(ExpOption.Pass).isEmpty());
    EXPECT_TRUE(ask(ImpOption.Pass).isEmpty());
    EXPECT_FALSE(TestEnv::readFile(settingsFile()).contains("tiger"));
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(OptionsTest, PasswordReachesTheDesktopSecretService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run through scripts/test";
    const QString service =
        QStringLiteral("Quillstone options test %1").arg(QCoreApplication::applicationPid());
    SecretStore::setInstance(std::make_unique<KeychainSecretStore>(service, 20000));
    secrets = nullptr;

    LoadOptions();
    LoadOption.Pass.Set(QStringLiteral("Loader#Pw1"));
    SaveOptions();
    EXPECT_FALSE(TestEnv::readFile(settingsFile()).contains("Loader#Pw1"));
    KeychainSecretStore direct(service, 20000);
    const auto found = direct.read(QStringLiteral("LOADER\\Pass"));
    EXPECT_EQ(found.status, SecretStore::Status::Ok) << found.error.toStdString();
    EXPECT_EQ(found.secret, QStringLiteral("Loader#Pw1"));

    restart();
    LoadOptions();
    EXPECT_EQ(ask(LoadOption.Pass), QStringLiteral("Loader#Pw1"));
    direct.remove(QStringLiteral("LOADER\\Pass"));
    EXPECT_TRUE(notices.isEmpty());
}

} // namespace

namespace {

TEST_F(OptionsTest, KeysOfOtherPartsAreLoadedAndSavedInTheirPlaces)
{
    const struct ClearHandlers
    {
        ~ClearHandlers()
        {
            for (const char* key : {"SHORTCUT", "FORMAT", "RESERVE", "EDITOR"})
                SetOptionKeyHandler(QLatin1String(key), {});
        }
    } clearHandlers;
    QStringList calls;
    for (const char* key : {"SHORTCUT", "FORMAT", "RESERVE", "EDITOR"}) {
        const QString name = QLatin1String(key);
        SetOptionKeyHandler(name, {[&calls, name](TqzRegistry& reg) {
                                       calls << QStringLiteral("load ") + name;
                                       EXPECT_TRUE(reg.CurrentPath().endsWith(name));
                                   },
                                   [&calls, name](TqzRegistry& reg) {
                                       calls << QStringLiteral("save ") + name;
                                       reg.WriteInteger(QStringLiteral("Saved"), 1);
                                   }});
    }
    settings().setValue(kRoot + QStringLiteral("\\RESERVE"), QStringLiteral("OLDWORD"),
                        SettingsValue::fromString({}));

    LoadOptions();
    SaveOptions();
    for (const char* key : {"SHORTCUT", "FORMAT", "RESERVE", "EDITOR"})
        SetOptionKeyHandler(QLatin1String(key), {});

    EXPECT_EQ(calls, (QStringList{QStringLiteral("load SHORTCUT"), QStringLiteral("load FORMAT"),
                                  QStringLiteral("load RESERVE"), QStringLiteral("load EDITOR"),
                                  QStringLiteral("save SHORTCUT"), QStringLiteral("save FORMAT"),
                                  QStringLiteral("save EDITOR"), QStringLiteral("save RESERVE")}));
    // The reserved words are written into an emptied key.
    EXPECT_FALSE(settings().valueExists(kRoot + QStringLiteral("\\RESERVE"), QStringLiteral("OLDWORD")));
    EXPECT_TRUE(settings().valueExists(kRoot + QStringLiteral("\\RESERVE"), QStringLiteral("Saved")));
    EXPECT_TRUE(settings().valueExists(kRoot + QStringLiteral("\\EDITOR"), QStringLiteral("Saved")));

    // Without handlers the keys and their values are left alone.
    calls.clear();
    LoadOptions();
    SaveOptions();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(settings().valueExists(kRoot + QStringLiteral("\\RESERVE"), QStringLiteral("Saved")));
}

} // namespace
