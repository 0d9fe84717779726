#include "common/qzoption.h"

#include "common/qzmacrolist.h"
#include "common/qzoptiontable.h"
#include "common/qzpassword.h"
#include "platform/folders/folders.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"

#include <QDir>
#include <QSettings>
#include <QtGlobal>

#include <map>
#include <type_traits>
#include <utility>

TqzRegistry AppRegistry;
QString ProgramDir;
QString DocumentsDir;
QString DataDir;
QString RegistryOracleHome;
QStringList SQLHistoryIndex;
QStringList FavoriteSQLIndex;
QStringList ReserveWordList;
std::unique_ptr<TqzMacroList> MacroList;

TqzOption AppOption;
TqzPrintOption PrintOption;
TScriptOption ScriptOption;
TExpOption ExpOption;
TImpOption ImpOption;
TExpdpOption ExpdpOption;
TImpdpOption ImpdpOption;
TLoadOption LoadOption;
TStatsOption StatsOption;
TTrcOption TrcOption;
TDBTestOption DBTestOption;

bool Equrl = false;
bool NotEqurl = false;
bool Only1 = false;
bool Only2 = false;
TDateTime LastAutoSave = 0;
QStringList AlertPath;

namespace {

using Kind = TqzOptionItem::Kind;

const QString kDefaultFontName = QStringLiteral("ＭＳ ゴシック");

#ifdef Q_OS_WIN
const QString kTkprofUnderHome = QStringLiteral("\\BIN\\TKPROF.EXE");
#else
const QString kTkprofUnderHome = QStringLiteral("/bin/tkprof");
#endif

QString withSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

// Row builders: the kind follows from the field's type.
TqzOptionItem item(const char* name, int& field, int def)
{
    return {QString::fromLatin1(name), Kind::Integer, &field, def, {}, 0, false};
}

TqzOptionItem item(const char* name, bool& field, bool def)
{
    return {QString::fromLatin1(name), Kind::Bool, &field, def ? 1 : 0, {}, 0, false};
}

TqzOptionItem item(const char* name, QString& field, const QString& def = QString())
{
    return {QString::fromLatin1(name), Kind::String, &field, 0, def, 0, false};
}

TqzOptionItem item(const char* name, QStringList& field)
{
    return {QString::fromLatin1(name), Kind::Lines, &field, 0, {}, 0, false};
}

TqzOptionItem item(const char* name, TDateTime& field, TDateTime def)
{
    return {QString::fromLatin1(name), Kind::DateTime, &field, 0, {}, def, false};
}

template <typename E>
requires std::is_enum_v<E> &&(sizeof(E) == 1) TqzOptionItem item(const char* name, E& field, E def)
{
    return {QString::fromLatin1(name), Kind::Byte, &field, static_cast<int>(def), {}, 0, false};
}

TqzOptionItem password(const char* name, TqzToolPassword& field)
{
    return {QString::fromLatin1(name), Kind::Password, &field, 0, {}, 0, false};
}

TqzOptionItem plainPassword(const char* name, TqzToolPassword& field)
{
    return {QString::fromLatin1(name), Kind::PlainPassword, &field, 0, {}, 0, false};
}

TqzOptionItem loadOnly(TqzOptionItem row)
{
    row.loadOnly = true;
    return row;
}

TqzOptionGroup rootGroup()
{
    TqzOption& o = AppOption;
    return {QString(),
            {
                item("TreeSort", o.TreeSort, 0),
                item("ShowLevel0", o.ShowLevel0, true),
                item("ShowLevel1", o.ShowLevel1, true),
                item("TypeTable", o.ShowTable, true),
                item("TypeIndex", o.ShowIndex, true),
                item("TypeView", o.ShowView, true),
                item("TypeJavaS", o.ShowJavaS, true),
                item("TypeJavaC", o.ShowJavaC, true),
                item("TypeJavaR", o.ShowJavaR, true),
                item("TypeProc", o.ShowProc, true),
                item("TypeFunc", o.ShowFunc, true),
                item("TypePack", o.ShowPack, true),
                item("TypePackB", o.ShowPackB, true),
                item("TypeType", o.ShowType, true),
                item("TypeTypeB", o.ShowTypeB, true),
                item("TypeTrigger", o.ShowTrigger, true),
                item("TypeSeq", o.ShowSeq, true),
                item("TypeCluster", o.ShowCluster, true),
                item("TypeSynonym", o.ShowSynonym, true),
                item("TypeMView", o.ShowMView, true),
                item("TypeMViewlog", o.ShowMViewlog, true),
                item("TypeRefresh", o.ShowRefresh, true),
                item("TypeDBLink", o.ShowDBLink, true),
                item("TypeLibrary", o.ShowLibrary, true),
                item("TypeConst", o.ShowConst, true),
                item("OpenMode", o.OpenMode, omDefine),
                item("UserFirst", o.UserFirst, false),
                item("TreeData", o.TreeData, false),
                item("Progress", o.Progress, true),
                item("RowSelect", o.RowSelect, false),
                item("DelErr", o.DelErr, false),
                item("Find", o.Find, true),
                item("FindAuto", o.FindAuto, true),
                item("DefaultAutoQuote", o.DefaultAutoQuote, false),
                item("ShowDDL", o.ShowDDL, false),
                item("CloseDDL", o.CloseDDL, true),
                item("BackupData", o.BackupData, true),
                item("PurgeTable", o.PurgeTable, false),
                item("ShowStorageSource", o.ShowStorageSource, true),
                item("ShowColumnSource", o.ShowColumnSource, true),
                item("SaveBeforeSource", o.SaveBeforeSrc, false),
                item("SaveBeforeSrcDialog", o.SaveBeforeSrcDialog, false),
                item("SaveBeforeSrcRenum", o.SaveBeforeSrcRenum, false),
                item("SaveBeforeSrcHead", o.SaveBeforeSrcHead, false),
                item("SaveBeforeSrcDir", o.SaveBeforeSrcDir, DataDir),
                item("SaveAfterSource", o.SaveAfterSrc, false),
                item("SaveAfterSrcDialog", o.SaveAfterSrcDialog, false),
                item("SaveAfterSrcRenum", o.SaveAfterSrcRenum, false),
                item("SaveAfterSrcHead", o.SaveAfterSrcHead, false),
                item("SaveAfterSrcDir", o.SaveAfterSrcDir, DataDir),
                item("ShowFragment", o.ShowFragment, false),
                loadOnly(item("ShowSqlBuilder", o.ShowSqlBuilder, false)),
                item("DataFontSize", o.DataFontSize, 10),
                item("DataFontName", o.DataFontName, kDefaultFontName),
                item("DataShowMode", o.DataShowMode, 0),
                item("DataColWidthV", o.DataColWidthV, 30),
                item("DataColWidthH", o.DataColWidthH, 20),
                item("Draw100ColOver", o.Draw100ColOver, false),
                item("ShowWhereGrid", o.ShowWhereGrid, true),
                item("WhereAutoQuote", o.WhereAutoQuote, true),
                item("ShowNull", o.ShowNull, true),
                item("DefTopRecord", o.DefTopRecord, 1000),
                item("DateFormat", o.DateFormat, QStringLiteral("yyyy/MM/dd")),
                item("TimeFormat", o.TimeFormat, QStringLiteral("HH:mm:ss")),
                item("DefaultDateFormat", o.NLSDateFormat, 0),
                item("AddStripe", o.AddStripe, true),
                item("SQLBuf", o.SQLBuf, 32),
                item("UsePartial", o.UsePartial, true),
                item("DiagramFontSize", o.DiagramFontSize, 9),
                item("DiagramFontName", o.DiagramFontName, kDefaultFontName),
                item("GridFontSize", o.GridFontSize, 9),
                item("GridFontName", o.GridFontName, kDefaultFontName),
                item("PasteTitle", o.PasteTitle, tmColumnName),
                item("PasteColumn", o.PasteColumn, 0),
                item("PasteDialog", o.PasteDialog, false),
                item("PasteCompDialog", o.PasteCompDialog, true),
                item("FileDir", o.FileDir, DocumentsDir),
                item("ExcelDir", o.ExcelDir, DocumentsDir),
                item("ScrExecDir", o.ScrExecDir),
                item("ExcelSheet", o.ExcelSheet),
                item("ExcelForm", o.ExcelForm),
                item("ExcelTop", o.ExcelTop, 0),
                item("ExcelLeft", o.ExcelLeft, 0),
                item("ExcelFormMatrix", o.ExcelFormMatrix, DataDir + QStringLiteral("xlsdef/qzmatrix.xls")),
                item("ExcelMatrixRow", o.ExcelMatrixRow, 60),
                item("ExcelMatrixCol", o.ExcelMatrixCol, 30),
                item("ExcelTitle", o.ExcelTitle, tmColumnName),
                item("ExcelMode", o.ExcelMode, 0),
                item("ExcelRefresh", o.ExcelRefresh, false),
                item("ExcelDialog", o.ExcelDialog, false),
                item("CSVLineBreak", o.CSVLineBreak, 0),
                item("CSVQuotation", o.CSVQuotation, 0),
                item("CSVRefresh", o.CSVRefresh, false),
                item("CSVTitle", o.CSVTitle, tmColumnName),
                item("CSVDir", o.CSVDir, DocumentsDir),
                item("CrossLevel", o.CrossLevel, 3),
                item("DataGenCommit", o.DataGenCommit, 500),
                item("OutputBuf", o.OutputBuf, 65535),
                item("PlanTable", o.PlanTable, QStringLiteral("PLAN_TABLE")),
                item("PlanTableID", o.PlanTableID, QStringLiteral("VKQ")),
                item("OracleHome", o.OracleHome),
                item("SQLPlus", o.SQLPlus),
                item("SQLPlusOP", o.SQLPlusOP),
                item("UpdateToCommit", o.UpdateToCommit, true),
                item("UpdateMode", o.UpdateMode, true),
                item("ScriptErrStop", o.ScriptErrStop, false),
                item("ScriptCompDel", o.ScriptCompDel, false),
                item("UserLowerName", o.UseLowerName, false),
                item("DebugDialog", o.DebugDialog, true),
                item("TempDir", o.TempDir, DataDir + QStringLiteral("temp/")),
                item("PerformMode", o.PerformMode, pmNone),
                item("PerformDay", o.PerformDay, 30),
                item("PerformDialog", o.PerformDialog, true),
                loadOnly(item("ExcelExt", o.ExcelExt, QStringLiteral(".XLSX"))),
                loadOnly(item("CLOB_TO_CHAR", o.CLOB_TO_CHAR, false)),
                item("Encoding", o.Encoding, 2),
                item("NLS_LANG", o.NLS_LANG),
                item("AlertLogPas", o.AlertLogPas),
                item("IdxRebuild", o.IdxRebuild, 20),
                item("SleepTime", o.SleepTime, 70),
                item("KeepAliveEnabled", o.KeepAliveEnabled, false),
                item("KeepAliveInterval", o.KeepAliveInterval, 180),
                item("KeepAliveInvalidStandby", o.KeepAliveInvalidStandby, true),
                item("CheckInternet", o.CheckInternet, true),
                item("JobHistorySchema", o.JobHistorySchema, true),
                item("JobHistoryDay", o.JobHistoryDay, 7),
                item("JobHistoryRecord", o.JobHistoryRecord, 100),
            }};
}

TqzOptionGroup printGroup()
{
    TqzPrintOption& o = PrintOption;
    return {QStringLiteral("PRINTOPTION"),
            {
                item("Orientation", o.Orientation, poPortrait),
                item("LeftMargin", o.MMLeftMargin, 20),
                item("TopMargin", o.MMTopMargin, 20),
                item("RightMargin", o.MMRightMargin, 20),
                item("BottomMargin", o.MMBottomMargin, 20),
                item("FontName", o.FontName, kDefaultFontName),
                item("FontSize", o.FontSize, 10),
            }};
}

TqzOptionGroup scriptGroup()
{
    TScriptOption& o = ScriptOption;
    return {QStringLiteral("TEXTOUT"),
            {
                item("OneScript", o.OneScript, false),
                item("SubDir", o.Dir, false),
                item("SameName", o.SameName, true),
                item("Path", o.Path, DocumentsDir),
                item("NameTable", o.NameTable),
                item("Schema", o.Owner, 2),
                item("Index", o.Index, false),
                item("Insert", o.Insert, false),
                item("InsertMode", o.InsertMode, 0),
                item("Pct", o.Pct, true),
                item("Trn", o.Trn, true),
                item("Tablespace", o.TBS, true),
                item("Storage", o.Storage, true),
                item("CacheLog", o.CacheLog, true),
                item("ViewCol", o.ViewCol, true),
                item("ViewForce", o.ViewForce, false),
                item("Grant", o.Grant, false),
                item("GrantMode", o.GrantMode, 0),
                item("NullLine", o.NullLine, false),
            }};
}

// The first entries of the export and the import alike: the dump file, the logon, the buffers
// and the objects carried along.
template <typename DumpOption> std::vector<TqzOptionItem> dumpToolItems(DumpOption& o, QString& dumpFile)
{
    return {
        item("FileName", dumpFile, DocumentsDir + QStringLiteral("EXPDAT.DMP")),
        item("UserID", o.UserID),
        password("Pass", o.Pass),
        item("BufSize", o.BufSize, 4096),
        item("RecSize", o.RecSize, 1024),
        item("Grants", o.Grants, true),
        item("Indexes", o.Indexes, true),
        item("Rows", o.Rows, true),
        item("Constraints", o.Constraints, true),
    };
}

TqzOptionGroup expGroup()
{
    TExpOption& o = ExpOption;
    TqzOptionGroup group{QStringLiteral("EXPORT"), dumpToolItems(o, o.ExpFile)};
    group.items.insert(group.items.end(),
                       {
                           item("Compress", o.Compress, true),
                           item("IncType", o.IncType, 0),
                           item("Record", o.Records, true),
                           item("Consistent", o.Consistent, false),
                           item("Statistics", o.Statics, 0),
                           item("ExpPgm", o.ExpPgm),
                           item("Background", o.Background, false),
                           item("LogFile", o.LogFile, DocumentsDir + QStringLiteral("EXP.LOG")),
                       });
    return group;
}

TqzOptionGroup impGroup()
{
    TImpOption& o = ImpOption;
    TqzOptionGroup group{QStringLiteral("IMPORT"), dumpToolItems(o, o.ImpFile)};
    group.items.insert(group.items.end(),
                       {
                           item("IncType", o.IncType, 0),
                           item("IndexFile", o.IndexFile),
                           item("Ignore", o.Ignore, false),
                           item("Commit", o.Commit, false),
                           item("Destroy", o.Destroy, false),
                           item("ImpPgm", o.ImpPgm),
                           item("Background", o.Background, false),
                           item("LogFile", o.LogFile, DocumentsDir + QStringLiteral("IMP.LOG")),
                           item("UserList", o.UserList),
                           item("TableList", o.TableList),
                       });
    return group;
}

TqzOptionGroup expdpGroup()
{
    TExpdpOption& o = ExpdpOption;
    return {QStringLiteral("EXPORT_DP"),
            {
                item("ExpdpDirObj", o.ExpdpDirObj),
                item("FileName", o.ExpdpFile, QStringLiteral("EXPDPDAT.DMP")),
                item("UserID", o.UserID),
                password("Pass", o.Pass),
                item("Grants", o.Grants, true),
                item("Indexes", o.Indexes, true),
                item("Rows", o.Rows, true),
                item("Constraints", o.Constraints, true),
                item("ExpPgm", o.ExpPgm),
                item("Background", o.Background, false),
                item("ExpdpLogDirObj", o.ExpdpLogDirObj),
                item("LogFile", o.LogFile, QStringLiteral("EXPDP.LOG")),
            }};
}

TqzOptionGroup impdpGroup()
{
    TImpdpOption& o = ImpdpOption;
    return {QStringLiteral("IMPORT_DP"),
            {
                item("ImpdpDirObj", o.ImpdpDirObj),
                item("FileName", o.ImpFile, QStringLiteral("EXPDPDAT.DMP")),
                item("UserID", o.UserID),
                password("Pass", o.Pass),
                item("Grants", o.Grants, true),
                item("Indexes", o.Indexes, true),
                item("Rows", o.Rows, true),
                item("Constraints", o.Constraints, true),
                item("ImpdpInfoDirObj", o.ImpdpInfoDirObj),
                item("IndexFile", o.IndexFile),
                item("Ignore", o.Ignore, false),
                item("IgnoreItem", o.IgnoreItem, 0),
                item("Destroy", o.Destroy, false),
                item("ImpPgm", o.ImpPgm),
                item("Background", o.Background, false),
                item("ImpdpLogDirObj", o.ImpdpLogDirObj),
                item("LogFile", o.LogFile, QStringLiteral("IMPDP.LOG")),
                item("UserList", o.UserList),
                item("TableList", o.TableList),
            }};
}

TqzOptionGroup loaderGroup()
{
    TLoadOption& o = LoadOption;
    return {QStringLiteral("LOADER"),
            {
                item("SaveDir", o.SaveDir, DocumentsDir),
                item("WriteCtlFile", o.WriteCtlFile, true),
                item("WriteDataFile", o.WriteDataFile, true),
                item("ControlFile", o.ControlFile),
                item("DataFile", o.DataFile),
                item("LogFile", o.LogFile),
                item("BadFile", o.BadFile),
                item("DiscardFile", o.DiscardFile),
                item("UserID", o.UserID),
                password("Pass", o.Pass),
                item("Discard", o.Discard, 0),
                item("Skip", o.Skip, 0),
                item("Load", o.Load, 0),
                item("Errors", o.Errors, 50),
                item("Rows", o.Rows, 64),
                item("BindSize", o.BindSize, 65536),
                item("Direct", o.Direct, false),
                item("Background", o.Background, false),
                item("Loader", o.Loader),
            }};
}

TqzOptionGroup statsGroup()
{
    TStatsOption& o = StatsOption;
    return {QStringLiteral("STATSPACK"),
            {
                item("STATSPACK", o.StatsPack),
                item("REPORT", o.Report, DocumentsDir + QStringLiteral("REPORT.LST")),
                item("PURGE", o.Purge),
                item("TRUNCATE", o.Truncate),
            }};
}

TqzOptionGroup traceGroup()
{
    TTrcOption& o = TrcOption;
    return {QStringLiteral("TRACE"),
            {
                item("Path", o.Path),
                item("TKPROF", o.TKProf, false),
                item("Explan", o.ExplainPlan, true),
                item("PlanUser", o.PlanUserID),
                password("PlanPass", o.PlanPass),
                item("PlanTable", o.PlanTable),
                item("Aggregate", o.Aggregate, true),
                item("Sys", o.Sys, false),
                item("Sort", o.Sort),
                item("Print", o.Print),
                item("TrcPgm", o.TrcPgm, RegistryOracleHome + kTkprofUnderHome),
            }};
}

TqzOptionGroup compGroup()
{
    return {QStringLiteral("COMP"),
            {
                item("Equrl", Equrl, true),
                item("NotEqurl", NotEqurl, true),
                item("Only1", Only1, true),
                item("Only2", Only2, true),
            }};
}

TqzOptionGroup performGroup()
{
    return {QStringLiteral("PERFORM"), {item("LastAutoSave", LastAutoSave, 0)}};
}

TqzOptionGroup lockGroup()
{
    return {QStringLiteral("LOCK"), {item("AlertPath", AlertPath)}};
}

TqzOptionGroup dbTestGroup()
{
    TDBTestOption& o = DBTestOption;
    return {QStringLiteral("DBTEST"),
            {
                item("Session", o.Session, 10),
                item("SpanTime", o.SpanTime, 0),
                item("UserId", o.UserId),
                plainPassword("Password", o.Password),
                item("Error", o.Error, true),
            }};
}

// Keys whose values are kept by other parts of the program (editor appearance and code
// assist, SQL format, reserved words, command shortcuts); they load and save them through a
// handler. Without one the keys are only created, as every option key is on a first start.
const QString kEditorKey = QStringLiteral("EDITOR");
const QString kFormatKey = QStringLiteral("FORMAT");
const QString kReserveKey = QStringLiteral("RESERVE");
const QString kShortcutKey = QStringLiteral("SHORTCUT");

std::map<QString, TqzOptionKeyHandler>& keyHandlers()
{
    static std::map<QString, TqzOptionKeyHandler> handlers;
    return handlers;
}

const TqzOptionKeyHandler* keyHandler(const QString& subKey)
{
    const auto it = keyHandlers().find(subKey.toUpper());
    return it == keyHandlers().end() ? nullptr : &it->second;
}

// Passwords: one notice per run when they cannot be kept.
std::function<void(const QString&)>& noticeHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// The shipped templates that could not be copied at start, said once.
QString& shippedCopyNotice()
{
    static QString notice;
    return notice;
}

bool& noticeGiven()
{
    static bool given = false;
    return given;
}

void notifyPasswordStoreUnavailable(const QString& detail)
{
    if (noticeGiven())
        return;
    noticeGiven() = true;
    const QString text = QStringLiteral(
        "パスワードを保管できる場所（シークレットサービス）が利用できないため、パスワードは保存されません。"
        "次に使うときに入力してください。");
    if (noticeHandler())
        noticeHandler()(text);
    else
        qWarning("%s (%s)", qUtf8Printable(text), qUtf8Printable(detail));
}

// The value an earlier version left in the settings for a password row: scrambled or plain
// text, empty when there is none.
QString legacyPassword(TqzRegistry& reg, const TqzOptionItem& row)
{
    const QString stored = reg.GetString(row.name, QString());
    if (stored.isEmpty())
        return {};
    return row.kind == Kind::Password ? UnscramblePasswordText(stored) : stored;
}

// Writes the passwords of one SaveOptions to the secret store; after the first failure it
// stops asking, so that a store that does not answer costs one timeout, not one per value.
class PasswordSaver
{
public:
    // Only a password set in this run, or one an earlier version left in the settings, goes to
    // the store; the settings keep the value name with an empty text.
    void save(TqzRegistry& reg, const TqzOptionItem& row, TqzToolPassword& password)
    {
        if (password.ChangedInThisRun() || password.HoldsLegacyValue()) {
            if (put(password.SecretKey(), password.Value())) {
                password.Saved();
            } else if (!password.ChangedInThisRun()) {
                // The earlier version's value stays where it is until the store takes it.
                return;
            }
        }
        reg.WriteString(row.name, QString());
    }

private:
    bool put(const QString& key, const QString& password)
    {
        if (m_unavailable || key.isEmpty())
            return false;
        QString error;
        SecretStore& store = SecretStore::instance();
        const auto status =
            password.isEmpty() ? store.remove(key, &error) : store.write(key, password, &error);
        if (status == SecretStore::Status::Unavailable) {
            m_unavailable = true;
            notifyPasswordStoreUnavailable(error);
            return false;
        }
        return true;
    }

    bool m_unavailable = false;
};

void loadGroupValues(TqzRegistry& reg, const TqzOptionGroup& group, const void* skip = nullptr)
{
    for (const TqzOptionItem& row : group.items) {
        if (row.target == skip)
            continue;
        switch (row.kind) {
        case Kind::Integer:
            *static_cast<int*>(row.target) = reg.GetInteger(row.name, row.intDefault);
            break;
        case Kind::Byte:
            *static_cast<quint8*>(row.target) =
                static_cast<quint8>(reg.GetInteger(row.name, row.intDefault) & 0xFF);
            break;
        case Kind::Bool:
            *static_cast<bool*>(row.target) = reg.GetBool(row.name, row.intDefault != 0);
            break;
        case Kind::String:
            *static_cast<QString*>(row.target) = reg.GetString(row.name, row.stringDefault);
            break;
        case Kind::Lines:
            *static_cast<QStringList*>(row.target) =
                TqzRegistry::SplitLines(reg.GetString(row.name, QString()));
            break;
        case Kind::DateTime:
            *static_cast<TDateTime*>(row.target) = reg.GetDateTime(row.name, row.dateDefault);
            break;
        case Kind::Password:
        case Kind::PlainPassword:
            // The store itself is asked only when the password is wanted.
            static_cast<TqzToolPassword*>(row.target)
                ->Attach(OptionSecretKey(group.subKey, row.name), legacyPassword(reg, row));
            break;
        }
    }
}

void saveGroupValues(TqzRegistry& reg, const TqzOptionGroup& group, PasswordSaver& passwords)
{
    for (const TqzOptionItem& row : group.items) {
        if (row.loadOnly)
            continue;
        switch (row.kind) {
        case Kind::Integer:
            reg.WriteInteger(row.name, *static_cast<const int*>(row.target));
            break;
        case Kind::Byte:
            reg.WriteInteger(row.name, *static_cast<const quint8*>(row.target));
            break;
        case Kind::Bool:
            reg.WriteBool(row.name, *static_cast<const bool*>(row.target));
            break;
        case Kind::String:
            reg.WriteString(row.name, *static_cast<const QString*>(row.target));
            break;
        case Kind::Lines:
            reg.WriteString(row.name, TqzRegistry::JoinLines(*static_cast<const QStringList*>(row.target)));
            break;
        case Kind::DateTime:
            reg.WriteDateTime(row.name, *static_cast<const TDateTime*>(row.target));
            break;
        case Kind::Password:
        case Kind::PlainPassword:
            passwords.save(reg, row, *static_cast<TqzToolPassword*>(row.target));
            break;
        }
    }
}

QString subKeyPath(const QString& subKey)
{
    return kSettingsRootKey.toString() + QLatin1Char('\\') + subKey;
}

// The option keys below the root in the order they are loaded, with the editor settings'
// keys in their places.
QStringList optionKeyOrder(bool loading)
{
    QStringList keys{QStringLiteral("PRINTOPTION"), kShortcutKey,
                     QStringLiteral("TEXTOUT"),     QStringLiteral("EXPORT"),
                     QStringLiteral("IMPORT"),      QStringLiteral("EXPORT_DP"),
                     QStringLiteral("IMPORT_DP"),   QStringLiteral("LOADER"),
                     QStringLiteral("STATSPACK"),   QStringLiteral("TRACE"),
                     QStringLiteral("COMP"),        QStringLiteral("PERFORM"),
                     QStringLiteral("LOCK"),        kFormatKey,
                     QStringLiteral("DBTEST")};
    // The reserved words are saved last of all, after their key was emptied.
    if (loading)
        keys << kReserveKey;
    keys << kEditorKey;
    return keys;
}

template <typename T> void resetRecord(T& record)
{
    record = T();
}

} // namespace

void TqzToolPassword::Request(QObject* context, Done done)
{
    if (m_known || m_key.isEmpty()) {
        done(m_value);
        return;
    }
    const QString key = m_key;
    SecretStore::instance().startRead(
        key, context, [this, key, done = std::move(done)](const SecretStore::ReadResult& result) {
            if (result.status == SecretStore::Status::Unavailable) {
                notifyPasswordStoreUnavailable(result.error);
                done(QString());
                return;
            }
            // A password set meanwhile, or options loaded anew, outrank the answer.
            if (!m_known && m_key == key) {
                m_value = result.secret; // empty when the store holds none
                m_known = true;
            }
            done(m_known && m_key == key ? m_value : result.secret);
        });
}

void TqzToolPassword::Set(const QString& password)
{
    if (m_known && password == m_value)
        return;
    m_value = password;
    m_known = true;
    m_changed = true;
}

void TqzToolPassword::Attach(const QString& secretKey, const QString& legacyValue)
{
    m_key = secretKey;
    m_value = legacyValue;
    m_known = !legacyValue.isEmpty();
    m_legacy = m_known;
    m_changed = false;
}

void TqzToolPassword::Saved()
{
    m_changed = false;
    m_legacy = false;
}

QString OptionSecretKey(const QString& subKey, const QString& name)
{
    return subKey + QLatin1Char('\\') + name;
}

std::vector<TqzOptionGroup> OptionGroups()
{
    return {rootGroup(),  printGroup(),   scriptGroup(), expGroup(),   impGroup(),
            expdpGroup(), impdpGroup(),   loaderGroup(), statsGroup(), traceGroup(),
            compGroup(),  performGroup(), lockGroup(),   dbTestGroup()};
}

QString ScramblePasswordText(const QString& password)
{
    return QString::fromLatin1(ScramblePassword(password.toUtf8()));
}

QString UnscramblePasswordText(const QString& scrambled)
{
    return QString::fromUtf8(UnscramblePassword(scrambled.toLatin1()));
}

void SetPasswordStoreNoticeHandler(std::function<void(const QString&)> handler)
{
    noticeHandler() = std::move(handler);
}

void NotifyPasswordStoreUnavailable(const QString& detail)
{
    notifyPasswordStoreUnavailable(detail);
}

void ResetPasswordStoreNotice()
{
    noticeGiven() = false;
}

void InitializeCommonServices()
{
    SQLHistoryIndex.clear();
    FavoriteSQLIndex.clear();
    ReserveWordList.clear();
    MacroList = std::make_unique<TqzMacroList>();
    ScriptOption.NameTable.clear();
    TrcOption.Path.clear();
    AppOption.AlertLogPas.clear();
    AlertPath.clear();

    AppRegistry.SetRootKey(RegistryRoot::CurrentUser);
    AppRegistry.SetReadOnlyAccess(false);

    // Qt's own state (the file dialogs' history of folders) is kept with the program's settings.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, Folders::configDir());

    ProgramDir = withSlash(Folders::programDir());
    if (ProgramDir.isEmpty())
        ProgramDir = withSlash(QDir::currentPath());

    const QString documents = Folders::documentsDir();
    DocumentsDir = (!documents.isEmpty() && QDir().mkpath(documents)) ? withSlash(documents) : ProgramDir;

    const QString data = Folders::dataDir();
    DataDir = (!data.isEmpty() && Folders::ensurePrivateDir(data)) ? withSlash(data) : ProgramDir;
    CopyShippedTemplates();
}

void CopyShippedTemplates()
{
    const QString shipped = withSlash(Folders::shippedDataDir()) + QStringLiteral("xlsdef");
    const QString target = DataDir + QStringLiteral("xlsdef");
    if (QDir(shipped) == QDir(target))
        return;
    const QStringList failed = Folders::copyMissingFiles(shipped, target);
    if (!failed.isEmpty())
        shippedCopyNotice() = QStringLiteral("同梱のテンプレート %1 をフォルダ %2 にコピーできませんでした。")
                                  .arg(failed.join(QStringLiteral("、")), QDir::toNativeSeparators(target));
}

QStringList TakeStartNotices()
{
    QStringList notices;
    for (const QString& notice :
         {SettingsStore::currentUser().takeLoadWarning(), Folders::takeDataDirNotice(),
          std::exchange(shippedCopyNotice(), QString())})
        if (!notice.isEmpty())
            notices << notice;
    return notices;
}

void FinalizeCommonServices()
{
    AppRegistry.CloseKey();
    SQLHistoryIndex.clear();
    FavoriteSQLIndex.clear();
    ReserveWordList.clear();
    MacroList.reset();
    AlertPath.clear();
    ProgramDir.clear();
    DocumentsDir.clear();
    DataDir.clear();
    resetRecord(AppOption);
    resetRecord(PrintOption);
    resetRecord(ScriptOption);
    resetRecord(ExpOption);
    resetRecord(ImpOption);
    resetRecord(ExpdpOption);
    resetRecord(ImpdpOption);
    resetRecord(LoadOption);
    resetRecord(StatsOption);
    resetRecord(TrcOption);
    resetRecord(DBTestOption);
    Equrl = NotEqurl = Only1 = Only2 = false;
    LastAutoSave = 0;
}

QString TimeFormatInOracleNotation(QString format)
{
    format.replace(QStringLiteral("hh"), QStringLiteral("hh24"), Qt::CaseInsensitive);
    format.replace(QStringLiteral("mm"), QStringLiteral("mi"), Qt::CaseInsensitive);
    return format;
}

void LoadOptions()
{
    TqzRegistry& reg = AppRegistry;
    const QString root = kSettingsRootKey.toString();

    // A first start of this version takes over whether to check the internet, and nothing
    // else, from the previous version.
    bool checkInternetTakenOver = false;
    if (!reg.KeyExists(root)) {
        if (reg.OpenKeyReadOnly(kPreviousSettingsRootKey.toString())) {
            AppOption.CheckInternet = !reg.GetBool(QStringLiteral("NotCheckInternet"), false);
            checkInternetTakenOver = true;
            reg.CloseKey();
        }
        reg.SetReadOnlyAccess(false);
    }

    reg.OpenKey(root, true);
    // Window layouts of older settings do not fit the windows of this version.
    if (reg.GetInteger(QStringLiteral("Version"), 0) < kSettingsVersion && reg.HasCurrentKey()) {
        reg.DeleteKey(QStringLiteral("GUI"));
        reg.WriteInteger(QStringLiteral("Version"), kSettingsVersion);
    }

    const std::vector<TqzOptionGroup> groups = OptionGroups();
    loadGroupValues(reg, groups.front(), checkInternetTakenOver ? &AppOption.CheckInternet : nullptr);
    AppOption.TimeOracle = TimeFormatInOracleNotation(AppOption.TimeFormat);
    AppOption.CodeAssist = true;
    AppOption.DebugCompile = false;
    AppOption.flgCallFromTbl = false;
    reg.CloseKey();

    for (const QString& subKey : optionKeyOrder(true)) {
        reg.OpenKey(subKeyPath(subKey), true);
        for (const TqzOptionGroup& group : groups) {
            if (group.subKey == subKey)
                loadGroupValues(reg, group);
        }
        if (const TqzOptionKeyHandler* handler = keyHandler(subKey); handler && handler->load)
            handler->load(reg);
        reg.CloseKey();
    }
}

void SaveOptions()
{
    TqzRegistry& reg = AppRegistry;
    reg.SetReadOnlyAccess(false);
    PasswordSaver passwords;
    const std::vector<TqzOptionGroup> groups = OptionGroups();

    if (!reg.OpenKey(kSettingsRootKey.toString(), true))
        throw ERegistryException(
            QStringLiteral("設定のキー %1 を開けません。").arg(kSettingsRootKey.toString()));
    saveGroupValues(reg, groups.front(), passwords);
    reg.WriteBool(QStringLiteral("CodeAssist"), true);
    reg.CloseKey();

    for (const QString& subKey : optionKeyOrder(false)) {
        if (!reg.OpenKey(subKeyPath(subKey), true))
            throw ERegistryException(QStringLiteral("設定のキー %1 を開けません。").arg(subKeyPath(subKey)));
        for (const TqzOptionGroup& group : groups) {
            if (group.subKey == subKey)
                saveGroupValues(reg, group, passwords);
        }
        if (const TqzOptionKeyHandler* handler = keyHandler(subKey); handler && handler->save)
            handler->save(reg);
        reg.CloseKey();
    }

    // The reserved words are one value each: the key is emptied and written anew, last.
    if (const TqzOptionKeyHandler* handler = keyHandler(kReserveKey); handler && handler->save) {
        if (!reg.OpenKey(kSettingsRootKey.toString(), true))
            throw ERegistryException(
                QStringLiteral("設定のキー %1 を開けません。").arg(kSettingsRootKey.toString()));
        reg.DeleteKey(kReserveKey);
        reg.CloseKey();
        if (!reg.OpenKey(subKeyPath(kReserveKey), true))
            throw ERegistryException(
                QStringLiteral("設定のキー %1 を開けません。").arg(subKeyPath(kReserveKey)));
        handler->save(reg);
        reg.CloseKey();
    }
}

void SetOptionKeyHandler(const QString& subKey, TqzOptionKeyHandler handler)
{
    if (!handler.load && !handler.save)
        keyHandlers().erase(subKey.toUpper());
    else
        keyHandlers()[subKey.toUpper()] = std::move(handler);
}
