// User commands of the object window: the command files it refuses, how the placeholders of
// a statement are filled for one object, and runs over the selection on the sample database
// with a failing object, once with errors stopping the run and once with them passed over.

#include "objectlistfixture.h"

#include "browser/generatedentries.h"
#include "browser/usercommand.h"
#include "common/qzsub.h"
#include "common/testprompter.h"
#include "shell/qzdocfile.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {

void WriteCommand(const QString& name, const QByteArray& xml)
{
    QDir().mkpath(DataDir + QStringLiteral("USERCMD"));
    TestEnv::writeFile(UserCommandPath(name), xml);
}

QByteArray Command(const QByteArray& sql, int error = 0, int dialog = 0, int sqlWindow = 0,
                   const QByteArray& version = "2")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QZDOC QZDOC-VERSION=\"" + version +
           "\"><USERCMD SEQ=\"1\" NAME=\"X\" SHORTCUT=\"0\" DIALOG=\"" + QByteArray::number(dialog) +
           "\" SQLWINDOW=\"" + QByteArray::number(sqlWindow) + "\" ERROR=\"" + QByteArray::number(error) +
           "\" SQL=\"" + sql + "\"/></QZDOC>";
}

class UserCommandFileTest : public TempFoldersTest
{
};

} // namespace

TEST_F(UserCommandFileTest, RefusedFilesNameTheFileAndTheReason)
{
    const QString refused = QStringLiteral("このバージョンのファイルには対応していません。");
    const QString malformed = QStringLiteral("指定されたファイルの形式を認識できません。");
    const struct
    {
        const char* Name;
        QByteArray Xml;
        QString Reason; // empty: accepted
    } cases[] = {
        {"ok", Command("SELECT 1 FROM DUAL", 1, 0, 1), {}},
        {"older", Command("SELECT 1 FROM DUAL", 0, 0, 0, "1.5"), {}},
        {"newer", Command("SELECT 1 FROM DUAL", 0, 0, 0, "3"), refused},
        {"noversion", "<QZDOC><USERCMD DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"X\"/></QZDOC>",
         refused},
        {"wordversion", Command("X", 0, 0, 0, "two"), refused},
        {"foreign",
         "<OTHER QZDOC-VERSION=\"2\"><USERCMD DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"X\"/></OTHER>",
         refused},
        {"truncated",
         "<QZDOC QZDOC-VERSION=\"2\"><USERCMD DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"X\"/>",
         malformed},
        {"brokenafter", Command("X") + "<extra", malformed},
        {"nochild", "<QZDOC QZDOC-VERSION=\"2\"/>", malformed},
        {"wordflag",
         "<QZDOC QZDOC-VERSION=\"2\"><USERCMD DIALOG=\"yes\" SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"X\"/></QZDOC>",
         malformed},
        {"nosql", "<QZDOC QZDOC-VERSION=\"2\"><USERCMD DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"0\"/></QZDOC>",
         malformed},
    };
    for (const auto& c : cases)
        WriteCommand(QString::fromLatin1(c.Name), c.Xml);
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        SCOPED_TRACE(c.Name);
        if (c.Reason.isEmpty()) {
            EXPECT_NO_THROW(GetCommandValue(name));
            continue;
        }
        try {
            GetCommandValue(name);
            ADD_FAILURE() << "accepted";
        } catch (const EQzDocError& e) {
            EXPECT_EQ(e.Message(),
                      c.Reason + QStringLiteral("\r\n") + QDir::toNativeSeparators(UserCommandPath(name)));
        }
    }
    const TqzUserCommand ok = GetCommandValue(QStringLiteral("ok"));
    EXPECT_FALSE(ok.Dialog);
    EXPECT_TRUE(ok.SQLWindow);
    EXPECT_TRUE(ok.Error);
    EXPECT_EQ(ok.SQL, QStringLiteral("SELECT 1 FROM DUAL"));
    try {
        GetCommandValue(QStringLiteral("absent"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const EQzDocError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("absent.cmd"))) << e.Message().toStdString();
    }
}

TEST(UserCommandText, PlaceholdersAreFilledByThePlaceTheyStandIn)
{
    QStringList thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen << QStringLiteral("S%1").arg(i);
    const QStringList table = {QStringLiteral("SCOTT"), QStringLiteral("TABLE"), QStringLiteral("VALID")};
    const struct
    {
        const char* Sql;
        QString Name;
        QStringList SubItems;
        const char* Expected;
    } cases[] = {
        {"SELECT COUNT(*) FROM &OWNER.&NAME", "EMP", table, "SELECT COUNT(*) FROM SCOTT.EMP"},
        {"ANALYZE &type &owner.&name", "EMP", table, "ANALYZE TABLE SCOTT.EMP"},
        {"&0 &NaMe &Owner", "EMP", table, "EMP EMP SCOTT"},
        // Numbers run downward: the two-digit placeholder is not "&1" and a "2".
        {"&12|&11|&1|&2", "X", thirteen, "S11|S10|S0|S1"},
        // With twelve sub items "&12" does not exist: "&1" and a "2".
        {"&12", "X", thirteen.mid(0, 12), "S02"},
        // The last sub item has no number.
        {"&2 &3", "EMP", table, "TABLE &3"},
        {"SELECT 1 FROM DUAL", "EMP", table, "SELECT 1 FROM DUAL"},
        // A value is not read again for placeholders.
        {"&NAME &OWNER", "&OWNER", table, "\"&OWNER\" SCOTT"},
        // Inside a literal the quotes are doubled; the literal stays one literal.
        {"SELECT '&NAME' FROM DUAL", "O'Brien", table, "SELECT 'O''Brien' FROM DUAL"},
        {"SELECT N'&NAME' FROM DUAL", "EMP", table, "SELECT N'EMP' FROM DUAL"},
        // As a name: quoted when it is not a plain upper-case one.
        {"DROP TABLE &NAME", "emp", table, "DROP TABLE \"emp\""},
        {"DROP TABLE &NAME", "A B; DROP USER X", table, "DROP TABLE \"A B; DROP USER X\""},
        {"SELECT * FROM \"&NAME\"", "a\"b", table, "SELECT * FROM \"a\"\"b\""},
        // The type word and numeric details stay as they are.
        {"ALTER &TYPE &NAME COMPILE", "PKG", {"SCOTT", "PACKAGE BODY"}, "ALTER PACKAGE BODY PKG COMPILE"},
        {"ALTER &2 &1.&0 COMPILE",
         "PKG",
         {"SCOTT", "PACKAGE BODY", "VALID"},
         "ALTER PACKAGE BODY SCOTT.PKG COMPILE"},
        {"SELECT &3 FROM DUAL", "EMP", {"SCOTT", "TABLE", "42", "x"}, "SELECT 42 FROM DUAL"},
        // A name spelt like a type word or a number is still a name.
        {"DELETE FROM &OWNER.&NAME", "profile", table, "DELETE FROM SCOTT.\"profile\""},
        {"DELETE FROM &OWNER.&NAME", "Synonym", table, "DELETE FROM SCOTT.\"Synonym\""},
        {"DELETE FROM &OWNER.&NAME", "PACKAGE BODY", table, "DELETE FROM SCOTT.\"PACKAGE BODY\""},
        {"DELETE FROM &1.&0", "42", {"table", "TABLE"}, "DELETE FROM \"table\".\"42\""},
        {"DELETE FROM &OWNER.&NAME", "USER", {"Profile", "TABLE"}, "DELETE FROM \"Profile\".\"USER\""},
        // A type or detail that is neither goes in as a name too.
        {"SELECT &TYPE, &3 FROM DUAL",
         "EMP",
         {"SCOTT", "a b", "x y", "z"},
         "SELECT \"a b\", \"x y\" FROM DUAL"},
        // In comments a value cannot end the comment.
        {"SELECT 1 FROM DUAL -- &NAME", "a\nb", table, "SELECT 1 FROM DUAL -- a b"},
        {"SELECT 1 /* &NAME */ FROM DUAL", "a*/b", table, "SELECT 1 /* a* /b */ FROM DUAL"},
        {"SELECT q'[&NAME]' FROM DUAL", "it's", table, "SELECT q'[it's]' FROM DUAL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandUserCommand(QString::fromUtf8(c.Sql), c.Name, c.SubItems),
                  QString::fromUtf8(c.Expected))
            << c.Sql;
    // A q-quoted literal has no escape: a value holding its end is refused.
    EXPECT_THROW(
        ExpandUserCommand(QStringLiteral("SELECT q'[&NAME]' FROM DUAL"), QStringLiteral("x]'y"), table),
        EUserCommandValue);
}

namespace {

class UserCommandRunTest : public ObjectListFixture
{
protected:
    void SetUp() override
    {
        ObjectListFixture::SetUp();
        InstallObjectWindowEntries(*main);
    }
    void TearDown() override
    {
        SetUserCommandSqlWindow(nullptr);
        ObjectListFixture::TearDown();
    }
    // The window's own menu entry of the command, after the menus were built again.
    QAction* Entry(const QString& name)
    {
        main->SetCommandList();
        for (QAction* a : w->mnuCommand()->actions())
            if (GeneratedEntryName(*a) == name)
                return a;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    }
    QString Comment(const QString& table)
    {
        auto check = Open(QStringLiteral("TEASHOP"));
        TqzQuery* q = check->OpenSQLWithParams(
            QStringLiteral("SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = :N"), {table});
        const QString comment = q->eof() ? QStringLiteral("(none)") : q->fields(0).asString();
        q->close();
        return comment;
    }
    // Runs the command on the chosen tables of TEASHOP; the messages it showed.
    QStringList RunOnTables(const QString& command, const QStringList& tables)
    {
        Select(w, {"TEASHOP", "TABLE"});
        SelectItems(tables);
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Entry(command)->trigger();
        return prompter.texts();
    }
    // Five tables in list order; the third is dropped behind the list's back.
    QStringList FiveWithAGoneOne()
    {
        Select(w, {"TEASHOP", "TABLE"});
        const QStringList five = Column(w, 0).mid(Column(w, 0).indexOf("TEA_CUSTOMER"), 5);
        [&] {
            ASSERT_EQ(five.mid(0, 4),
                      (QStringList{"TEA_CUSTOMER", "TEA_ORDER", "TEA_ORDER_LINE", "TEA_ORDER_MEMO"}));
        }();
        w->ExecuteSQL(QStringLiteral("DROP TABLE TEA_ORDER_LINE"));
        SelectItems(five);
        return five;
    }
};

} // namespace

TEST_F(UserCommandRunTest, AFailingObjectStopsTheRunWithItsStatement)
{
    WriteCommand(QStringLiteral("comment"), Command("COMMENT ON TABLE &amp;OWNER.&amp;NAME IS 'checked'"));
    const QStringList five = FiveWithAGoneOne();
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    Entry(QStringLiteral("comment"))->trigger();

    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().at(0).startsWith(QStringLiteral("ORA-00942")))
        << prompter.texts().at(0).toStdString();
    EXPECT_TRUE(prompter.texts().at(0).endsWith(
        QStringLiteral("\r\n\r\nCOMMENT ON TABLE TEASHOP.TEA_ORDER_LINE IS 'checked'")));
    EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Error);
    // The two before it were done and unselected; it and the two after it stay selected.
    EXPECT_EQ(SelectedNames(), five.mid(2));
    EXPECT_EQ(Comment(QStringLiteral("TEA_ORDER")), QStringLiteral("checked"));
    EXPECT_NE(Comment(five.at(3)), QStringLiteral("checked"));
}

TEST_F(UserCommandRunTest, TablesWhoseNamesNeedQuotesAreCommentedByTheirOwnNames)
{
    WriteCommand(QStringLiteral("comment"), Command("COMMENT ON TABLE &amp;OWNER.&amp;NAME IS 'checked'"));
    const QStringList tables = HostileNamesOf(HostileName::Table);
    for (const HostileName& h : kHostileNames)
        w->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
    EXPECT_EQ(RunOnTables(QStringLiteral("comment"), tables),
              QStringList{QStringLiteral("コマンドを実行しました。")});
    EXPECT_TRUE(SelectedNames().isEmpty());
    for (const QString& table : tables)
        EXPECT_EQ(Comment(table), QStringLiteral("checked")) << table.toStdString();
}

TEST_F(UserCommandRunTest, TablesNamedLikeTypeWordsChangeThemselvesNotTheirNamesakes)
{
    WriteCommand(QStringLiteral("del"), Command("DELETE FROM &amp;OWNER.&amp;NAME WHERE ID = 1"));
    // Each table holds rows 1 and 2; the tables named bare beside them must keep both.
    const QStringList selected = {QStringLiteral("profile"), QStringLiteral("Synonym"),
                                  QStringLiteral("PACKAGE BODY"), QStringLiteral("a\"b")};
    const QStringList namesakes = {QStringLiteral("PROFILE"), QStringLiteral("PACKAGE")};
    const auto rows = [this](const QString& table) {
        auto check = Open(QStringLiteral("TEASHOP"));
        TqzQuery* q = check->OpenSQL(QStringLiteral("SELECT ID FROM TEASHOP.") + QuoteIdentifier(table) +
                                     QStringLiteral(" ORDER BY ID"));
        QStringList ids;
        for (; !q->eof(); q->next())
            ids << q->fields(0).asString();
        q->close();
        return ids;
    };
    for (const QString& table : selected + namesakes) {
        const QString target = QStringLiteral("TEASHOP.") + QuoteIdentifier(table);
        w->ExecuteSQL(QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" (ID NUMBER(5))"));
        for (const char* id : {"1", "2"})
            w->ExecuteSQL(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" VALUES (") +
                          QLatin1String(id) + QLatin1Char(')'));
    }
    w->ExecuteSQL(QStringLiteral("COMMIT"));
    EXPECT_EQ(RunOnTables(QStringLiteral("del"), selected),
              QStringList{QStringLiteral("コマンドを実行しました。")});
    EXPECT_TRUE(SelectedNames().isEmpty());
    w->ExecuteSQL(QStringLiteral("COMMIT"));
    for (const QString& table : selected)
        EXPECT_EQ(rows(table), QStringList{QStringLiteral("2")}) << table.toStdString();
    for (const QString& table : namesakes)
        EXPECT_EQ(rows(table), (QStringList{QStringLiteral("1"), QStringLiteral("2")}))
            << table.toStdString();
}

TEST_F(UserCommandRunTest, WithErrorsIgnoredTheRunGoesOnAndCountsTheFailure)
{
    WriteCommand(QStringLiteral("comment"), Command("COMMENT ON TABLE &amp;OWNER.&amp;NAME IS 'checked'", 1));
    QStringList done = FiveWithAGoneOne();
    done.removeAt(2);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    // Through the main window's entry, as its menu or shortcut hands it on.
    main->SetCommandList();
    main->Menu(QStringLiteral("mnuCommandMenu"))->actions().first()->trigger();

    // Not the bare completion message: the failure is counted, with the warning icon.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral(
                                    "コマンドを実行しました。\r\n（完了 4 件／失敗 1 件／未処理 0 件）")});
    EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("TEA_ORDER_LINE")});
    for (const QString& table : done)
        EXPECT_EQ(Comment(table), QStringLiteral("checked")) << table.toStdString();
}

TEST_F(UserCommandRunTest, AStatementWithoutPlaceholdersRunsOnceWithoutASelection)
{
    WriteCommand(QStringLiteral("once"), Command("COMMENT ON TABLE TEA_SHOP IS 'once'", 0, 1));
    WriteCommand(QStringLiteral("each"), Command("COMMENT ON TABLE &amp;NAME IS 'each'"));
    Select(w, {"TEASHOP", "TABLE"});
    list->clearSelection();
    {
        // DIALOG asks first; No runs nothing.
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        Entry(QStringLiteral("once"))->trigger();
        EXPECT_EQ(no.texts(), QStringList{QStringLiteral("once を実行しますか？")});
        EXPECT_EQ(Comment(QStringLiteral("TEA_SHOP")), QStringLiteral("店舗"));
    }
    {
        const ScriptedPrompter yes([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().front());
        });
        Entry(QStringLiteral("once"))->trigger();
        EXPECT_EQ(yes.texts().last(), QStringLiteral("コマンドを実行しました。"));
        EXPECT_EQ(Comment(QStringLiteral("TEA_SHOP")), QStringLiteral("once"));
    }
    {
        // With placeholders and nothing selected nothing happens, and nothing is shown.
        const ScriptedPrompter none;
        Entry(QStringLiteral("each"))->trigger();
        EXPECT_EQ(none.count(), 0);
    }
}

TEST_F(UserCommandRunTest, ARefusedFileRunsNothingAndNamesTheFile)
{
    WriteCommand(QStringLiteral("newer"), Command("COMMENT ON TABLE &amp;NAME IS 'x'"));
    Select(w, {"TEASHOP", "TABLE"});
    SelectItems({"TEA_SHOP"});
    QAction* entry = Entry(QStringLiteral("newer"));
    // The file changed after the menu was built.
    WriteCommand(QStringLiteral("newer"), Command("COMMENT ON TABLE &amp;NAME IS 'x'", 0, 0, 0, "3"));
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    entry->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.texts().at(0), QStringLiteral("このバージョンのファイルには対応していません。\r\n") +
                                          QDir::toNativeSeparators(UserCommandPath(QStringLiteral("newer"))));
    EXPECT_EQ(Comment(QStringLiteral("TEA_SHOP")), QStringLiteral("店舗"));
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("TEA_SHOP")});
}

TEST_F(UserCommandRunTest, InTheSqlWindowEachStatementGoesToANewWindowWithoutAClosingMessage)
{
    QStringList windows;
    SetUserCommandSqlWindow([&windows](TfrmObject&, const QString& sql) { windows << sql; });
    WriteCommand(QStringLiteral("count"), Command("SELECT COUNT(*) FROM &amp;NAME", 0, 0, 1));
    Select(w, {"TEASHOP", "TABLE"});
    SelectItems({"TEA_SHOP", "TEA_STAFF"});
    const ScriptedPrompter none;
    Entry(QStringLiteral("count"))->trigger();
    EXPECT_EQ(windows, (QStringList{"SELECT COUNT(*) FROM TEA_SHOP", "SELECT COUNT(*) FROM TEA_STAFF"}));
    EXPECT_TRUE(SelectedNames().isEmpty());
}

TEST_F(UserCommandRunTest, TheWindowsMenuCopiesTheMainWindowsEntries)
{
    WriteCommand(QStringLiteral("b"),
                 "<QZDOC QZDOC-VERSION=\"2\"><USERCMD SEQ=\"1\" SHORTCUT=\"16459\" DIALOG=\"0\" "
                 "SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"X\"/></QZDOC>");
    WriteCommand(QStringLiteral("a"), Command("X"));
    main->SetCommandList();
    QStringList captions;
    for (const QAction* a : w->mnuCommand()->actions())
        captions << a->text();
    // Ctrl+K (0x4000 | 'K') shown beside the name; the key stays with the main window.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("a"),
                           QStringLiteral("b\t") +
                               QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText)}));
    for (const QAction* a : w->mnuCommand()->actions())
        EXPECT_TRUE(a->shortcut().isEmpty());
    w->mnuObjectClick();
    EXPECT_TRUE(w->mnuCommand()->menuAction()->isEnabled());
}
