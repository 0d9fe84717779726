#pragma once

#include "common/qzreg.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

class QObject;
class TqzMacroList;

// The option records of the program, their process-wide instances, the shared folders and
// lists, and the loading and saving of all of them under the settings root.

enum TOpenMode : quint8 { omDefine, omSource, omData, omCross, omGrant };
enum TTitleMode : quint8 { tmColumnName, tmComment, tmNone };
enum TPerformMode : quint8 { pmSave, pmNone };
enum TPrinterOrientation : quint8 { poPortrait, poLandscape };

// A password of a tool's options. It lives in the secret store, which is asked only when a tool
// window first wants the password (never at start-up), and SaveOptions writes it back only
// when it was set in this run. A value an earlier version left in the settings answers at once
// and is moved to the store at the next save.
class TqzToolPassword
{
public:
    using Done = std::function<void(const QString& password)>;

    // The password, to done: at once when known, else when the store answers. Without an
    // answering store it is empty and the user is told once. Once context is destroyed, done
    // is no longer called; without a context it always is.
    void Request(QObject* context, Done done);
    // The password typed in a tool window; the next SaveOptions keeps it.
    void Set(const QString& password);

    // For LoadOptions and SaveOptions.
    void Attach(const QString& secretKey, const QString& legacyValue);
    const QString& SecretKey() const { return m_key; }
    const QString& Value() const { return m_value; }
    bool ChangedInThisRun() const { return m_changed; }
    bool HoldsLegacyValue() const { return m_legacy; }
    void Saved();

private:
    QString m_key;
    QString m_value;
    bool m_known = false;   // m_value is the password (read, set, or taken from the settings)
    bool m_changed = false; // set in this run and not yet in the store
    bool m_legacy = false;  // the settings still hold a value of an earlier version
};

// General settings, stored as values of the settings root.
struct TqzOption
{
    int TreeSort = 0;
    bool ShowLevel0 = false;
    bool ShowLevel1 = false;
    bool ShowTable = false;
    bool ShowIndex = false;
    bool ShowView = false;
    bool ShowJavaS = false;
    bool ShowJavaC = false;
    bool ShowJavaR = false;
    bool ShowProc = false;
    bool ShowFunc = false;
    bool ShowPack = false;
    bool ShowPackB = false;
    bool ShowType = false;
    bool ShowTypeB = false;
    bool ShowTrigger = false;
    bool ShowSeq = false;
    bool ShowCluster = false;
    bool ShowSynonym = false;
    bool ShowMView = false;
    bool ShowMViewlog = false;
    bool ShowRefresh = false;
    bool ShowDBLink = false;
    bool ShowLibrary = false;
    bool ShowConst = false;
    TOpenMode OpenMode = omDefine;
    bool UserFirst = false;
    bool TreeData = false;
    bool Progress = false;
    bool RowSelect = false;
    bool DelErr = false;
    bool Find = false;
    bool FindAuto = false;
    bool DefaultAutoQuote = false;
    bool ShowDDL = false;
    bool CloseDDL = false;
    bool BackupData = false;
    bool PurgeTable = false;
    bool ShowStorageSource = false;
    bool ShowColumnSource = false;
    bool SaveBeforeSrc = false;
    bool SaveBeforeSrcDialog = false;
    bool SaveBeforeSrcRenum = false;
    bool SaveBeforeSrcHead = false;
    QString SaveBeforeSrcDir;
    bool SaveAfterSrc = false;
    bool SaveAfterSrcDialog = false;
    bool SaveAfterSrcRenum = false;
    bool SaveAfterSrcHead = false;
    QString SaveAfterSrcDir;
    bool ShowFragment = false;
    bool ShowSqlBuilder = false;
    int DataFontSize = 0;
    QString DataFontName;
    int DataShowMode = 0;
    int DataColWidthV = 0;
    int DataColWidthH = 0;
    bool Draw100ColOver = false;
    bool ShowWhereGrid = false;
    bool WhereAutoQuote = false;
    bool ShowNull = false;
    int DefTopRecord = 0;
    QString DateFormat;
    QString TimeFormat;
    QString TimeOracle; // derived from TimeFormat at load
    int NLSDateFormat = 0;
    bool AddStripe = false;
    int SQLBuf = 0;
    bool UsePartial = false;
    int DiagramFontSize = 0;
    QString DiagramFontName;
    int GridFontSize = 0;
    QString GridFontName;
    TTitleMode PasteTitle = tmColumnName;
    int PasteColumn = 0;
    bool PasteDialog = false;
    bool PasteCompDialog = false;
    QString FileDir;
    QString ExcelDir;
    QString ScrExecDir;
    QString ExcelSheet;
    QString ExcelForm;
    int ExcelTop = 0;
    int ExcelLeft = 0;
    QString ExcelFormMatrix;
    int ExcelMatrixRow = 0;
    int ExcelMatrixCol = 0;
    TTitleMode ExcelTitle = tmColumnName;
    int ExcelMode = 0;
    bool ExcelRefresh = false;
    bool ExcelDialog = false;
    int CSVLineBreak = 0;
    int CSVQuotation = 0;
    bool CSVRefresh = false;
    TTitleMode CSVTitle = tmColumnName;
    QString CSVDir;
    int CrossLevel = 0;
    int DataGenCommit = 0;
    int OutputBuf = 0;
    QString PlanTable;
    QString PlanTableID;
    QString OracleHome;
    QString SQLPlus;
    QString SQLPlusOP;
    bool UpdateToCommit = false;
    bool UpdateMode = false;
    bool ScriptErrStop = false;
    bool ScriptCompDel = false;
    bool UseLowerName = false;
    bool DebugDialog = false;
    bool DebugCompile = false; // for the run only
    bool CodeAssist = false;   // for the run only; always saved as on
    QString TempDir;
    TPerformMode PerformMode = pmSave;
    int PerformDay = 0;
    bool PerformDialog = false;
    QString ExcelExt;
    bool CLOB_TO_CHAR = false;
    int Encoding = 0;
    bool flgCallFromTbl = false; // for the run only
    QString NLS_LANG;
    QStringList AlertLogPas;
    int IdxRebuild = 0;
    int SleepTime = 0;
    bool KeepAliveEnabled = false;
    int KeepAliveInterval = 0;
    bool KeepAliveInvalidStandby = false;
    bool CheckInternet = false;
    bool JobHistorySchema = false;
    int JobHistoryDay = 0;
    int JobHistoryRecord = 0;
};

struct TqzPrintOption
{
    TPrinterOrientation Orientation = poPortrait;
    int MMLeftMargin = 0;
    int MMTopMargin = 0;
    int MMRightMargin = 0;
    int MMBottomMargin = 0;
    QString FontName;
    int FontSize = 0;
};

struct TScriptOption
{
    bool OneScript = false;
    bool Dir = false;
    bool SameName = false;
    QString Path;
    QStringList NameTable;
    int Owner = 0;
    bool Index = false;
    bool Insert = false;
    int InsertMode = 0;
    bool Pct = false;
    bool Trn = false;
    bool TBS = false;
    bool Storage = false;
    bool CacheLog = false;
    bool ViewCol = false;
    bool ViewForce = false;
    bool Grant = false;
    int GrantMode = 0;
    bool NullLine = false;
};

struct TExpOption
{
    QString ExpFile;
    QString UserID;
    TqzToolPassword Pass;
    int BufSize = 0;
    int RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    bool Compress = false;
    int IncType = 0;
    bool Records = false;
    bool Consistent = false;
    int Statics = 0;
    QString ExpPgm;
    bool Background = false;
    QString LogFile;
};

struct TImpOption
{
    QString ImpFile;
    QString UserID;
    TqzToolPassword Pass;
    int BufSize = 0;
    int RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    int IncType = 0;
    QString IndexFile;
    bool Ignore = false;
    bool Commit = false;
    bool Destroy = false;
    QString ImpPgm;
    bool Background = false;
    QString LogFile;
    QString UserList;
    QString TableList;
};

struct TExpdpOption
{
    QString ExpdpDirObj;
    QString ExpdpFile;
    QString UserID;
    TqzToolPassword Pass;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    QString ExpPgm;
    bool Background = false;
    QString ExpdpLogDirObj;
    QString LogFile;
};

struct TImpdpOption
{
    QString ImpdpDirObj;
    QString ImpFile;
    QString UserID;
    TqzToolPassword Pass;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    QString ImpdpInfoDirObj;
    QString IndexFile;
    bool Ignore = false;
    int IgnoreItem = 0;
    bool Destroy = false;
    QString ImpPgm;
    bool Background = false;
    QString ImpdpLogDirObj;
    QString LogFile;
    QString UserList;
    QString TableList;
};

struct TLoadOption
{
    QString SaveDir;
    bool WriteCtlFile = false;
    bool WriteDataFile = false;
    QString ControlFile;
    QString DataFile;
    QString LogFile;
    QString BadFile;
    QString DiscardFile;
    QString UserID;
    TqzToolPassword Pass;
    int Discard = 0;
    int Skip = 0;
    int Load = 0;
    int Errors = 0;
    int Rows = 0;
    int BindSize = 0;
    bool Direct = false;
    bool Background = false;
    QString Loader;
};

struct TStatsOption
{
    QString StatsPack;
    QString Report;
    QString Purge;
    QString Truncate;
};

struct TTrcOption
{
    QStringList Path;
    bool TKProf = false;
    bool ExplainPlan = false;
    QString PlanUserID;
    TqzToolPassword PlanPass;
    QString PlanTable;
    bool Aggregate = false;
    bool Sys = false;
    QString Sort;
    QString Print;
    QString TrcPgm;
};

struct TDBTestOption
{
    int Session = 0;
    int SpanTime = 0;
    QString UserId;
    TqzToolPassword Password;
    bool Error = false;
};

// The settings root and the one previous version whose key is looked at on a first start.
inline constexpr QStringView kSettingsRootKey = u"\\Software\\Harrowgate\\DO14V";
inline constexpr QStringView kPreviousSettingsRootKey = u"\\Software\\Harrowgate\\QZ13R";
inline constexpr int kSettingsVersion = 80004;

// Process-wide values.
extern TqzRegistry AppRegistry;
extern QString ProgramDir; // each folder ends in "/"
extern QString DocumentsDir;
extern QString DataDir;
extern QString RegistryOracleHome; // set by the shell at start
extern QStringList SQLHistoryIndex;
extern QStringList FavoriteSQLIndex;
extern QStringList ReserveWordList;
extern std::unique_ptr<TqzMacroList> MacroList;

extern TqzOption AppOption;
extern TqzPrintOption PrintOption;
extern TScriptOption ScriptOption;
extern TExpOption ExpOption;
extern TImpOption ImpOption;
extern TExpdpOption ExpdpOption;
extern TImpdpOption ImpdpOption;
extern TLoadOption LoadOption;
extern TStatsOption StatsOption;
extern TTrcOption TrcOption;
extern TDBTestOption DBTestOption;

// Object comparison (COMP), performance snapshots (PERFORM) and lock history (LOCK).
extern bool Equrl;
extern bool NotEqurl;
extern bool Only1;
extern bool Only2;
extern TDateTime LastAutoSave;
extern QStringList AlertPath;

// Sets the folders and empties the lists and records; once at start, before any window.
void InitializeCommonServices();
// Copies the templates shipped with the program that the data folder's "xlsdef" lacks into
// it; a file already there stays as it is. Run by InitializeCommonServices.
void CopyShippedTemplates();
// Releases what InitializeCommonServices made and empties every record.
void FinalizeCommonServices();
// What the user should learn once the main window shows: a damaged settings file set aside,
// permissions taken away from the data folder, shipped templates not copied. Each is given once.
QStringList TakeStartNotices();

// Reads every option record from the settings, creating missing keys; the first start of
// this version takes one value over from the previous one and drops the window layouts of
// older settings.
void LoadOptions();
// The time format in Oracle's notation: every "hh" becomes "hh24", then every "mm" "mi",
// without regard to case ("HH:mm:ss" gives "hh24:mi:ss").
QString TimeFormatInOracleNotation(QString format);
// Writes the option records back; raises ERegistryException when the settings refuse.
void SaveOptions();

// The values of a key below the settings root that another part of the program keeps: the
// editor settings (EDITOR, FORMAT, RESERVE, SHORTCUT) go onto the main window's editor
// properties, its actions and the globals of the editor. Each function is called with the key
// open, at the key's place in the loading and saving order; RESERVE is emptied before it is
// saved, after every other key.
struct TqzOptionKeyHandler
{
    std::function<void(TqzRegistry&)> load;
    std::function<void(TqzRegistry&)> save;
};
// An empty handler removes the key's handler.
void SetOptionKeyHandler(const QString& subKey, TqzOptionKeyHandler handler);

// Told once per run when passwords cannot be kept because no secret store answers; the
// shell shows the text to the user. Without a handler the text goes to the log.
void SetPasswordStoreNoticeHandler(std::function<void(const QString&)> handler);
// Tells that notice (once per run) for a password kept elsewhere than the options.
void NotifyPasswordStoreUnavailable(const QString& detail);
// Lets the next failure be told again (tests).
void ResetPasswordStoreNotice();

// The reverse of UTF-8 text run through ScramblePassword, as earlier versions stored it.
QString UnscramblePasswordText(const QString& scrambled);
QString ScramblePasswordText(const QString& password);
