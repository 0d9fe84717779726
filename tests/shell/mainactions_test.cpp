#include "fakeobjectwindow.h"
#include "shell/mainactions.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <set>

namespace {

bool Allows(const char* action, const TqzConnectionState& c, const TqzEditorState& e = {})
{
    const TqzActionDef* def = FindActionDef(QString::fromLatin1(action));
    EXPECT_NE(def, nullptr) << action;
    return def && RuleAllows(*def, c, e);
}

TEST(MainActions, TableIsWellFormed)
{
    std::set<QString> names;
    for (const TqzActionDef& def : MainActionDefs()) {
        const QString name = QString::fromLatin1(def.Name);
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << def.Name;
        EXPECT_GE(def.Image, -1);
        EXPECT_LT(def.Image, 173) << def.Name;
        if (def.Shortcut) {
            EXPECT_FALSE(
                QKeySequence(QString::fromLatin1(def.Shortcut), QKeySequence::PortableText).isEmpty())
                << def.Name;
        }
    }
    // A few rows checked against the command list.
    const TqzActionDef* sql = FindActionDef(QStringLiteral("actViewSQL"));
    ASSERT_NE(sql, nullptr);
    EXPECT_STREQ(sql->Caption, "SQL実行(&S)");
    EXPECT_STREQ(sql->Shortcut, "Ctrl+S");
    EXPECT_EQ(sql->Image, 10);
    EXPECT_EQ(HintShort(QString::fromUtf8(sql->Hint)), QStringLiteral("SQL実行"));
    EXPECT_EQ(HintLong(QString::fromUtf8(sql->Hint)), QStringLiteral("SQL実行画面を開きます。"));
    EXPECT_EQ(FindActionDef(QStringLiteral("btnNewConst"))->Image, 66);
    EXPECT_EQ(FindActionDef(QStringLiteral("actAdminJob"))->Image, 160);
}

TEST(MainActions, WithoutConnectionOnlyTheGeneralCommands)
{
    const TqzConnectionState none;
    for (const char* a :
         {"actDBLogoff", "actDBCommit", "actViewSQL", "actViewSQLCatch", "actAdminUser", "actAdminDustBox",
          "actAdminStatsPack", "actToolIndexAdviser", "btnNewTable", "btnNewJavaS"})
        EXPECT_FALSE(Allows(a, none)) << a;
    for (const char* a : {"actDBLogon", "actFileExit", "actWindowCascade", "actToolOption", "actHelpAbout"})
        EXPECT_TRUE(Allows(a, none)) << a;
    EXPECT_FALSE(Allows("actToolSQLPlus", none));
}

TEST(MainActions, FollowTheCurrentDatabase)
{
    FakeObjectWindow db;
    const TqzConnectionState state{true, &db};

    struct Row
    {
        int DBVer;
        int DBVerEx;
        TDBType Type;
        int AcsPoint;
        const char* Action;
        bool Enabled;
    };
    const Row rows[] = {
        {100000, 10020000, dbtNomal, 0, "actAdminDustBox", true},
        {100000, 10020000, dbtNomal, 0, "actAdminExportdp", true},
        {100000, 10020000, dbtNomal, 0, "actAdminImportdp", true},
        {100000, 10020000, dbtNomal, 0, "actAdminCDB", false},
        {92000, 9020000, dbtNomal, 0, "actAdminDustBox", false},
        {92000, 9020000, dbtNomal, 0, "actAdminExportdp", false},
        {120000, 12010001, dbtCDB, 0, "actAdminCDB", true},
        {120000, 12010001, dbtPDB, 0, "actAdminCDB", false},
        {112000, 11020000, dbtCDB, 0, "actAdminCDB", false},
        {120000, 12010001, dbtNomal, 0, "actAdminInMemory", false},
        {120000, 12010002, dbtNomal, 0, "actAdminInMemory", true},
        {80106, 8010600, dbtNomal, 0, "actAdminStatsPack", false},
        {80107, 8010700, dbtNomal, 0, "actAdminStatsPack", true},
        {190000, 19030000, dbtNomal, 1, "actViewSQLCatch", false},
        {190000, 19030000, dbtNomal, 1, "actViewSQLCRUD", false},
        {190000, 19030000, dbtNomal, 1, "actAdminUser", true},
        {190000, 19030000, dbtNomal, 0, "actViewSQLCatch", true},
        {80000, 8000000, dbtNomal, 0, "btnNewJavaS", false},
        {80100, 8010000, dbtNomal, 0, "btnNewJavaR", true},
        {73000, 7300000, dbtNomal, 0, "btnNewType", false},
        {80000, 8000000, dbtNomal, 0, "btnNewLibrary", true},
        {73000, 7300000, dbtNomal, 0, "btnNewTable", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Action) + " at " + std::to_string(r.DBVer));
        db.dbVer = r.DBVer;
        db.dbVerEx = r.DBVerEx;
        db.dbType = r.Type;
        db.acsPoint = r.AcsPoint;
        EXPECT_EQ(Allows(r.Action, state), r.Enabled);
    }
}

TEST(MainActions, ListedWithoutCurrentKeepsAdministrationOff)
{
    const TqzConnectionState listedOnly{true, nullptr};
    EXPECT_TRUE(Allows("actViewSQL", listedOnly));
    EXPECT_TRUE(Allows("btnNewJavaS", listedOnly));
    EXPECT_FALSE(Allows("actViewSQLCatch", listedOnly));
    EXPECT_FALSE(Allows("actAdminUser", listedOnly));
}

TEST(MainActions, EditRulesFollowTheFocusedControl)
{
    const TqzConnectionState none;
    TqzEditorState plain;
    EXPECT_TRUE(Allows("actEditUndo", none, plain));
    EXPECT_FALSE(Allows("actEditPaste", none, plain)) << "empty clipboard";
    plain.ClipboardHasText = true;
    EXPECT_TRUE(Allows("actEditPaste", none, plain));
    EXPECT_FALSE(Allows("actEditFind", none, plain)) << "only in an SQL editor";

    TqzEditorState editor;
    editor.IsSqlEditor = true;
    editor.ReadOnly = true;
    editor.ClipboardHasText = true;
    EXPECT_FALSE(Allows("actEditUndo", none, editor));
    EXPECT_FALSE(Allows("actEditPaste", none, editor));
    EXPECT_TRUE(Allows("actEditFind", none, editor));
    EXPECT_FALSE(Allows("actEditReplace", none, editor));

    editor.ReadOnly = false;
    editor.BoxMode = true;
    EXPECT_FALSE(Allows("actEditComment", none, editor)) << "box mode without a selection";
    editor.HasSelection = true;
    EXPECT_TRUE(Allows("actEditComment", none, editor));
    editor.HasText = true;
    EXPECT_FALSE(Allows("actEditFormat", none, editor)) << "no formatting in box mode";
    editor.BoxMode = false;
    EXPECT_TRUE(Allows("actEditFormat", none, editor));
    EXPECT_FALSE(Allows("actEditMacroExec", none, editor));
    editor.MacroReady = true;
    EXPECT_TRUE(Allows("actEditMacroExec", none, editor));
    EXPECT_TRUE(Allows("actEditCopy", none, editor));
}

TEST(MainActions, JumpToADefinitionNeedsAnEditorsSelectionAndAConnection)
{
    FakeObjectWindow window;
    const TqzConnectionState current{true, &window};
    const TqzConnectionState none;
    TqzEditorState editor;
    editor.IsSqlEditor = true;
    editor.HasSelection = true;
    EXPECT_TRUE(Allows("actEditJumpDefine", current, editor));
    EXPECT_FALSE(Allows("actEditJumpDefine", none, editor)) << "no connection to ask";
    editor.HasSelection = false;
    EXPECT_FALSE(Allows("actEditJumpDefine", current, editor)) << "no name selected";
    EXPECT_FALSE(Allows("actEditJumpDefine", current, TqzEditorState{})) << "not an SQL editor";
    EXPECT_TRUE(Allows("actEditUpperCase", current, TqzEditorState{})) << "a plain edit converts";
}

} // namespace
