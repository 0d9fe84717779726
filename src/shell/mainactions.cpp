#include "shell/mainactions.h"

#include "shell/objectwindow.h"

namespace {

using R = TqzEnableRule;

constexpr const char* kFile = "ファイル";
constexpr const char* kWindow = "ウィンドウ";
constexpr const char* kView = "表示";
constexpr const char* kAdmin = "管理";
constexpr const char* kTool = "ツール";
constexpr const char* kHelp = "ヘルプ";
constexpr const char* kEdit = "編集";
constexpr const char* kList = "オブジェクトリスト";
constexpr const char* kNew = "新規オブジェクト";

const TqzActionDef kActions[] = {
    // File and window
    {"actDBLogon", kFile, "データベース接続(&L)", "データベース接続|データベースに接続します。", nullptr, 13,
     R::Always},
    {"actDBLogoff", kFile, "データベース切断(&D)", "データベース切断|データベースから切断します。", nullptr,
     14, R::Listed},
    {"actDBCommit", kFile, "コミット(&C)", "COMMIT|現在継続中のトランザクション操作を確定します。", nullptr,
     15, R::Listed},
    {"actDBRollback", kFile, "ロールバック(&R)", "ROLLBACK|現在継続中のトランザクション操作を取り消します。",
     nullptr, 16, R::Listed},
    {"actFileExit", kFile, "終了(&X)", "終了|アプリケーションを終了します。", nullptr, -1, R::Always},
    {"actWindowClose", kWindow, "閉じる(&L)", "閉じる|ウィンドウを閉じます。", nullptr, -1, R::Always},
    {"actWindowCascade", kWindow, "重ねて表示(&C)", "重ねて表示|ウィンドウを重ねて表示します。", nullptr, 25,
     R::Always},
    {"actWindowTileH", kWindow, "上下に並べて表示(&H)", "上下に並べる|ウィンドウを垂直方向に並べます。",
     nullptr, 26, R::Always},
    {"actWindowTileV", kWindow, "左右に並べて表示(&V)", "左右に並べる|ウィンドウを水平方向に並べます。",
     nullptr, 27, R::Always},
    {"actWindowMinimizeAll", kWindow, "全てを最小化(&M)", "最小化|ウィンドウを最小化します。", nullptr, -1,
     R::Always},
    {"actWindowArrange", kWindow, "アイコンの整列(&A)", "アイコンの整列|ウィンドウアイコンを整列します。",
     nullptr, -1, R::Always},

    // View
    {"actViewSQL", kView, "SQL実行(&S)", "SQL実行|SQL実行画面を開きます。", "Ctrl+S", 10, R::Listed,
     "TfrmSQL"},
    {"actViewScript", kView, "スクリプト実行", "スクリプト実行|スクリプト実行画面を開きます。", nullptr, 11,
     R::Listed, "TfrmExecScript"},
    {"actViewField", kView, "表・列", "表・列|表・列選択画面を開きます。", "Ctrl+T", 12, R::Listed,
     "TfrmField"},
    {"actViewTemplate", kView, "SQLテンプレート", "SQLテンプレート|SQLテンプレートを開きます。", "Ctrl+J",
     157, R::Listed, "TfrmTemplate"},
    {"actViewComp", kView, "オブジェクト比較(&C)", "オブジェクト比較|オブジェクト比較画面を開きます。",
     nullptr, 119, R::Listed, "TfrmComp"},
    {"actViewSQLCatch", kView, "SQLキャッチ(&T)",
     "SQLキャッチ|データベースで実行されているSQL文を監視します。", nullptr, 105, R::ListedNotRds,
     "TfrmSQLCatch"},
    {"actViewSQLCRUD", kView, "テーブルアクセス表(&A)", "テーブルアクセス表", nullptr, 106, R::ListedNotRds,
     "TfrmSQLCRUD"},

    // Administration
    {"actAdminUser", kAdmin, "ユーザー情報(&U)", "ユーザー情報|ユーザー情報を表示します。", nullptr, 3,
     R::Current, "TfrmUserList"},
    {"actAdminStorage", kAdmin, "表領域情報(&T)", "表領域情報|表領域情報を表示します。", nullptr, 69,
     R::Current, "TfrmStorage"},
    {"actAdminSession", kAdmin, "セッション情報(&S)", "セッション情報|セッション情報を表示します。", nullptr,
     5, R::Current, "TfrmSession"},
    {"actAdminLock", kAdmin, "ロック情報(&L)", "ロック情報|ロック情報を表示します。", nullptr, 6, R::Current,
     "TfrmLock"},
    {"actAdminJob", kAdmin, "ジョブ情報(&B)", "ジョブ情報|ジョブ情報を表示します。", nullptr, 160, R::Current,
     "TfrmJobList"},
    {"actAdminDatabase", kAdmin, "データベース情報(&D)",
     "データベース情報|データベースの設定情報を表示します。", nullptr, 1, R::Current, "TfrmDB"},
    {"actAdminCDB", kAdmin, "コンテナDB情報(&C)",
     "コンテナデータベース情報|コンテナデータベース操作画面を開きます。", nullptr, 126, R::CurrentCDB,
     "TfrmContainer"},
    {"actAdminInMemory", kAdmin, "インメモリ情報(&M)", "インメモリ情報|インメモリ情報画面を開きます。",
     nullptr, 131, R::CurrentInMemory, "TfrmInMemoryMng"},
    {"actAdminPerform", kAdmin, "パフォーマンス情報(&Q)",
     "パフォーマンス情報|データベースの状態を表示します。", nullptr, 107, R::Current, "TfrmPerform"},
    {"actAdminDustBox", kAdmin, "ごみ箱(&R)", "ごみ箱|データベースにあるごみ箱の管理を行います。", nullptr,
     111, R::CurrentVer10, "TfrmDustBox"},
    {"actAdminExport", kAdmin, "エクスポート(&E)", "エクスポート|エクスポート操作画面を開きます。", nullptr,
     7, R::Current, "TfrmExp"},
    {"actAdminExportdp", kAdmin, "エクスポート DataPump(&F)",
     "エクスポート|エクスポート DataPump操作画面を開きます。", nullptr, 124, R::CurrentVer10, "TfrmExpdp"},
    {"actAdminImport", kAdmin, "インポート(&I)", "インポート|インポート操作画面を開きます。", nullptr, 8,
     R::Current, "TfrmImp"},
    {"actAdminImportdp", kAdmin, "インポート DataPump(&J)",
     "インポート|インポート DataPump操作画面を開きます。", nullptr, 125, R::CurrentVer10, "TfrmImpdp"},
    {"actAdminLoad", kAdmin, "ロード(&O)", "ロード|SQL*Loader操作画面を開きます。", nullptr, 9, R::Current,
     "TfrmLoader"},
    {"actAdminStatsPack", kAdmin, "STATSPACK(&P)", nullptr, nullptr, 116, R::StatsPack, "TfrmStatsPack"},

    // Tools
    {"actToolCommandSetup", kTool, "ユーザー定義コマンドの登録(&M)",
     "ユーザー定義コマンドの登録|ユーザー定義コマンドの登録画面を開きます。", nullptr, -1, R::Always,
     "TfrmUserCommand"},
    {"actToolReportSetup", kTool, "レポート定義の登録(&R)",
     "レポート定義の登録|レポート定義の登録画面を開きます。", nullptr, -1, R::Always, "TfrmXLSSetup"},
    {"actToolIndexAdviser", kTool, "インデックスアドバイザ(&I)",
     "インデックスアドバイザ|インデックスアドバイザ画面を開きます。", nullptr, 120, R::Listed,
     "TfrmIndexAdviser"},
    {"actToolDBTest", kTool, "DB負荷テスト(&D)", nullptr, nullptr, -1, R::Listed, "TfrmDBTest"},
    {"actToolOption", kTool, "オプション(&P)...", "オプション|アプリケーションの環境設定を行います。",
     nullptr, 150, R::Always, "TfrmOption"},
    {"actToolEditorOption", kTool, "エディタオプション(&E)...",
     "エディタオプション|エディタの環境設定を行います。", nullptr, 142, R::Always, "TfrmEditorOption"},
    {"actToolScriptOption", kTool, "スクリプト出力オプション(&S)...",
     "スクリプト出力オプション|スクリプト出力の設定を行います。", nullptr, -1, R::Always, "TfrmScriptOption"},
    {"actToolSQLPlus", kTool, "ORACLE SQL*Plus(&O)", nullptr, nullptr, -1, R::Never},

    // Help
    {"actHelp", kHelp, "Quillstone ヘルプ(&C)", "Quillstone ヘルプ(&C)|ヘルプファイルを開きます。", nullptr,
     -1, R::Always},
    {"actHelpHomePageTop", kHelp, "Quillstone ホームページ(&P)",
     "Quillstone ホームページ|Quillstone ホームページを開きます。", nullptr, -1, R::Always, "HomePageTop"},
    {"actHelpHomePageFAQ", kHelp, "Quillstone FAQ(&F)", "Quillstone FAQ|Quillstone FAQページを開きます。",
     nullptr, -1, R::Always, "HomePageFAQ"},
    {"actHelpHomePageTech", kHelp, "Quillstone 便利機能紹介(&T)",
     "Quillstone 便利機能紹介|Quillstone 便利機能紹介のホームページを開きます。", nullptr, -1, R::Never},
    {"actHelpAbout", kHelp, "バージョン情報(&A)...", "バージョン情報|バージョン情報を表示します。", nullptr,
     -1, R::Always},
    {"actHelpSupport", kHelp, "サポート情報(&S)...", "サポート情報|サポートに必要な情報を表示します。",
     nullptr, -1, R::Always, "TfrmSupport"},

    // Edit
    {"actEditUndo", kEdit, "元に戻す(&U)", "元に戻す", "Ctrl+Z", 19, R::EdNotReadOnly},
    {"actEditRedo", kEdit, "やり直し(&R)", "やり直し", "Ctrl+Y", 137, R::EdNotReadOnly},
    {"actEditCut", kEdit, "切り取り(&T)", "切り取り", "Ctrl+X", 20, R::EdNotReadOnly},
    {"actEditCopy", kEdit, "コピー(&C)", "コピー", "Ctrl+C", 21, R::EdAlways},
    {"actEditPaste", kEdit, "貼り付け(&P)", "貼り付け", "Ctrl+V", 22, R::EdPaste},
    {"actEditDelete", kEdit, "削除(&D)", "削除", nullptr, 41, R::EdNotReadOnly},
    {"actEditSelectAll", kEdit, "すべて選択(&L)", "すべて選択", "Ctrl+A", 143, R::EdAlways},
    {"actEditSelectMode", kEdit, "矩形選択モード(&B)",
     "矩形選択モード|エディタの文字列選択方式を、通常の方式または矩形選択方式に切り替えます。", nullptr, 144,
     R::EdOnEditor},
    {"actEditFind", kEdit, "検索(&F)", "検索", "Ctrl+F", 23, R::EdOnEditor, nullptr, 0, true},
    {"actEditFindNext", kEdit, "次を検索(&S)", "次を検索", "F3", 134, R::EdOnEditor, nullptr, 0, true},
    {"actEditFindPrev", kEdit, "前を検索(&P)", "前を検索", "Shift+F3", 135, R::EdOnEditor, nullptr, 0, true},
    {"actEditFindClear", kEdit, "検索クリア", "検索クリア", nullptr, 136, R::EdOnEditor, nullptr, 0, true},
    {"actEditReplace", kEdit, "置換(&E)...", "置換", "Ctrl+R", 133, R::EdReplace, nullptr, 0, true},
    {"actEditJump", kEdit, "行ジャンプ(&J)...", "行ジャンプ", "Ctrl+G", 151, R::EdOnEditor},
    {"actEditUpperCase", kEdit, "大文字に変更", "大文字に変更", nullptr, 155, R::EdSel},
    {"actEditLowerCase", kEdit, "小文字に変更", "小文字に変更", nullptr, 154, R::EdSel},
    {"actEditHanToZen", kEdit, "全角に変換", "全角に変換", nullptr, 156, R::EdSel},
    {"actEditZenToHan", kEdit, "半角に変換", "半角に変換", nullptr, 153, R::EdSel},
    {"actEditIndentF", kEdit, "インデント", "インデント", "Ctrl+Shift+I", 145, R::EdComment},
    {"actEditIndentR", kEdit, "逆インデント", "逆インデント", "Ctrl+Shift+U", 146, R::EdComment},
    {"actEditComment", kEdit, "コメント挿入/削除", "コメント挿入/削除", "Ctrl+-", 141, R::EdComment},
    {"actEditFormat", kEdit, "SQL整形(&O)", "SQL整形", nullptr, 139, R::EdSelString},
    {"actEditMacroRec", kEdit, "キーマクロ記録開始",
     "キーマクロ記録開始|キーボードマクロの記録を開始します。", "Ctrl+Shift+M", 148, R::EdMacroRec, nullptr,
     0, true},
    {"actEditMacroExec", kEdit, "キーマクロ実行", "キーマクロ実行|キーボードマクロを実行します。",
     "Ctrl+Shift+L", 147, R::EdMacroExec, nullptr, 0, true},
    {"actEditMacroSave", kEdit, "キーマクロの保存", "キーマクロの保存|キーボードマクロを保存します。",
     nullptr, 158, R::EdMacroExec, nullptr, 0, true},
    {"actEditMacroLoad", kEdit, "キーマクロを開く",
     "キーマクロを開く|キーボードマクロをファイルから開きます。", nullptr, 159, R::EdMacroLoad, nullptr, 0,
     true},
    {"actEditJumpDefine", kEdit, "定義情報ジャンプ",
     "定義情報ジャンプ|選択中の文字列を元にオブジェクト定義画面を開きます。", nullptr, 152, R::EdJumpDefine},

    // Object list: the place where the object windows' shortcuts are configured.
    {"actOpen", kList, "開く(&O)", nullptr, nullptr, 17, R::ObjectList},
    {"actOpenDefine", kList, "定義情報を開く", nullptr, nullptr, 17, R::ObjectList},
    {"actOpenSource", kList, "ソースを開く", nullptr, nullptr, -1, R::ObjectList},
    {"actOpenData", kList, "データを開く", nullptr, nullptr, -1, R::ObjectList},
    {"actOpenDataTop", "", "データを開く(件数指定)", nullptr, nullptr, -1, R::ObjectList},
    {"actExec", kList, "実行(&E)", nullptr, nullptr, 28, R::ObjectList},
    {"actCompile", kList, "再コンパイル(&C)", nullptr, nullptr, 15, R::ObjectList},
    {"actScript", kList, "スクリプト出力(&S)", nullptr, nullptr, 18, R::ObjectList},
    {"actPrint", kList, "印刷(&P)", nullptr, nullptr, 98, R::ObjectList},
    {"actSynonym", kList, "シノニム作成(&Y)", nullptr, nullptr, 60, R::ObjectList},
    {"actCross", kList, "クロスリファレンス(&F)", nullptr, nullptr, 92, R::ObjectList},
    {"actMatrix", kList, "マトリックス表(&M)", nullptr, nullptr, -1, R::ObjectList},
    {"actGrant", kList, "権限(&G)", nullptr, nullptr, 91, R::ObjectList},
    {"actAnalyze", kList, "統計情報(&A)", nullptr, nullptr, -1, R::ObjectList},
    {"actDelete", kList, "削除(&D)", nullptr, "Del", 41, R::ObjectList},
    {"actGrep", kList, "全文検索", nullptr, nullptr, 24, R::ObjectList},
    {"actExport", kList, "エクスポート(&R)", nullptr, nullptr, 7, R::ObjectList},
    {"actExportdp", kList, "エクスポート DataPump(&F)", nullptr, nullptr, 124, R::ObjectList},
    {"actLoad", kList, "ロード(&L)", nullptr, nullptr, 9, R::ObjectList},
    {"actConstEnable", kList, "制約を有効にする", nullptr, nullptr, -1, R::ObjectList},
    {"actConstDisable", kList, "制約を無効にする", nullptr, nullptr, -1, R::ObjectList},
    {"actNew", kList, "新規作成(&N)", nullptr, nullptr, -1, R::ObjectList},
    {"actRename", kList, "名前の変更(&M)", nullptr, nullptr, -1, R::ObjectList},
    {"actComment", kList, "コメントチェック(&O)", nullptr, nullptr, 87, R::ObjectList},

    // New-object buttons: the image is also the object type code of the editor they open.
    {"btnNewTable", kNew, "新規テーブル", "新規テーブル", nullptr, 45, R::NewObject},
    {"btnNewIndex", kNew, "新規インデックス", "新規インデックス", nullptr, 46, R::NewObject},
    {"btnNewView", kNew, "新規ビュー", "新規ビュー", nullptr, 47, R::NewObject},
    {"btnNewJavaS", kNew, "新規JAVAソース", "新規JAVAソース", nullptr, 48, R::NewObject, nullptr, 80100},
    {"btnNewJavaC", kNew, "新規JAVAクラス", "新規JAVAクラス", nullptr, 49, R::NewObject, nullptr, 80100},
    {"btnNewJavaR", kNew, "新規JAVAリソース", "新規JAVAリソース", nullptr, 50, R::NewObject, nullptr, 80100},
    {"btnNewProc", kNew, "新規プロシージャ", "新規プロシージャ", nullptr, 51, R::NewObject},
    {"btnNewFunc", kNew, "新規ファンクション", "新規ファンクション", nullptr, 52, R::NewObject},
    {"btnNewPackage", kNew, "新規パッケージ", "新規パッケージ", nullptr, 53, R::NewObject},
    {"btnNewPackBody", kNew, "新規パッケージボディ", "新規パッケージボディ", nullptr, 54, R::NewObject},
    {"btnNewType", kNew, "新規タイプ", "新規タイプ", nullptr, 55, R::NewObject, nullptr, 80000},
    {"btnNewTypeBody", kNew, "新規タイプボディ", "新規タイプボディ", nullptr, 56, R::NewObject, nullptr,
     80000},
    {"btnNewTrigger", kNew, "新規トリガー", "新規トリガー", nullptr, 57, R::NewObject},
    {"btnNewSeq", kNew, "新規シーケンス", "新規シーケンス", nullptr, 58, R::NewObject},
    {"btnNewCluster", kNew, "新規クラスタ", "新規クラスタ", nullptr, 59, R::NewObject},
    {"btnNewSynonym", kNew, "新規シノニム", "新規シノニム", nullptr, 60, R::NewObject},
    {"btnNewMView", kNew, "新規マテリアライズドビュー", "新規マテリアライズドビュー", nullptr, 61,
     R::NewObject},
    {"btnNewMViewLog", kNew, "新規マテリアライズドビューログ", "新規マテリアライズドビューログ", nullptr, 62,
     R::NewObject},
    {"btnNewRefresh", kNew, "新規リフレッシュグループ", "新規リフレッシュグループ", nullptr, 63,
     R::NewObject},
    {"btnNewDBLink", kNew, "新規データベースリンク", "新規データベースリンク", nullptr, 64, R::NewObject},
    {"btnNewLibrary", kNew, "新規ライブラリ", "新規ライブラリ", nullptr, 65, R::NewObject, nullptr, 80000},
    {"btnNewConst", kNew, "新規制約", "新規制約", nullptr, 66, R::NewObject},
};

bool NotReadOnlyEditor(const TqzEditorState& e)
{
    return e.IsSqlEditor && !e.ReadOnly;
}

} // namespace

std::span<const TqzActionDef> MainActionDefs()
{
    return kActions;
}

const TqzActionDef* FindActionDef(const QString& name)
{
    for (const TqzActionDef& def : kActions) {
        if (name == QLatin1String(def.Name))
            return &def;
    }
    return nullptr;
}

bool RuleAllows(const TqzActionDef& def, const TqzConnectionState& c, const TqzEditorState& e)
{
    const IObjectWindow* cur = c.Current;
    switch (def.Rule) {
    case R::Always:
    case R::EdAlways:
        return true;
    case R::Never:
    case R::ObjectList:
        return false;
    case R::Listed:
        return c.Listed;
    case R::ListedNotRds:
        return c.Listed && cur && cur->G_nAcsPoint() != 1;
    case R::Current:
        return cur != nullptr;
    case R::CurrentVer10:
        return cur && cur->DBVer() >= 100000;
    case R::CurrentCDB:
        return cur && cur->DBVer() >= 120000 && cur->G_wDBType() == dbtCDB;
    case R::CurrentInMemory:
        return cur && cur->DBVerEx() >= 12010002;
    case R::StatsPack:
        return cur && cur->DBVer() > 80106;
    case R::NewObject:
        return c.Listed && (!cur || def.MinDBVer == 0 || cur->DBVer() >= def.MinDBVer);
    case R::EdOnEditor:
        return e.IsSqlEditor;
    case R::EdNotReadOnly:
        return !e.IsSqlEditor || !e.ReadOnly;
    case R::EdPaste:
        return e.ClipboardHasText && (!e.IsSqlEditor || !e.ReadOnly);
    case R::EdSel:
        return !e.IsSqlEditor || (e.HasSelection && !e.ReadOnly);
    case R::EdSelString:
        return NotReadOnlyEditor(e) && e.HasText && !e.BoxMode;
    case R::EdReplace:
    case R::EdMacroLoad:
        return NotReadOnlyEditor(e);
    case R::EdComment:
        return NotReadOnlyEditor(e) && (!e.BoxMode || e.HasSelection);
    case R::EdMacroRec:
        return NotReadOnlyEditor(e) && e.HasMacro;
    case R::EdMacroExec:
        return NotReadOnlyEditor(e) && e.MacroReady;
    case R::EdJumpDefine:
        // It reads the selected name of an SQL editor and asks the current connection.
        return NotReadOnlyEditor(e) && e.HasSelection && cur != nullptr;
    }
    return false;
}

QString HintShort(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString HintLong(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}
