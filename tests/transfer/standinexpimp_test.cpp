// The export and import windows, classic and Data Pump, on a sample database file, opened
// through the main window's 管理 menu and driven as a user does, running the sample database's
// own tools found beside the program: TEASHOP exported, the dump's contents listed, and imported
// into a new user, which then holds the same objects and rows.

#include "browser/objectwindowfixture.h"

#include "common/qzoption.h"
#include "common/testprompter.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "transfer/fexp.h"
#include "transfer/fexpdp.h"
#include "transfer/fimp.h"
#include "transfer/fimpdp.h"
#include "transfer/fimpdplist.h"
#include "transfer/fimplist.h"
#include "transfer/qzduallist.h"
#include "transfer/toolparams.h"
#include "transfer/transferwindows.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"
#include "transfer/pickerclicks.h"
#include "transfer/schemacopy.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

namespace {

const QString kTeaTable = QStringLiteral("茶葉の在庫");

class StandInExpImpWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        savedExp = ExpOption;
        savedImp = ImpOption;
        savedExpdp = ExpdpOption;
        savedImpdp = ImpdpOption;
        hadNlsLang = qEnvironmentVariableIsSet("NLS_LANG");
        savedNlsLang = qgetenv("NLS_LANG");
        qunsetenv("NLS_LANG");
        RegisterTransferWindows();
        // The stand-ins are programs of their own: they reach a sample database in a file only.
        identifier = QStringLiteral("sample:") + folders.root() + QStringLiteral("/sample db.db");
        database = sample::SampleDatabase::open(identifier);
        dumps = folders.root() + QStringLiteral("/my dumps");
        ASSERT_TRUE(QDir().mkpath(dumps));
        AppOption.TempDir = folders.root() + QStringLiteral("/work dir/");
        AppOption.NLS_LANG.clear();
        // No tool chosen: the windows take the stand-ins beside the program.
        ExpOption = TExpOption();
        ExpOption.ExpFile = dumps + QStringLiteral("/TEASHOP.DMP");
        ExpOption.LogFile = dumps + QStringLiteral("/EXP.LOG");
        ExpOption.Grants = ExpOption.Indexes = ExpOption.Rows = ExpOption.Constraints = true;
        ExpOption.Compress = ExpOption.Records = true;
        ImpOption = TImpOption();
        ImpOption.LogFile = dumps + QStringLiteral("/IMP.LOG");
        ImpOption.Grants = ImpOption.Indexes = ImpOption.Rows = ImpOption.Constraints = true;

        admin = Connect(QStringLiteral("QSADMIN"));
        Exec(*admin, "CREATE USER COPY1 IDENTIFIED BY copy1 DEFAULT TABLESPACE USERS");
        // A private database link of the copy is made by its owner.
        Exec(*admin, "GRANT CONNECT, RESOURCE, CREATE DATABASE LINK TO COPY1");
        Exec(*admin,
             "ALTER USER COPY1 QUOTA UNLIMITED ON USERS QUOTA UNLIMITED ON TEA_DATA QUOTA UNLIMITED ON "
             "TEA_INDEX");
        // A table whose names and values a dump of lines must carry through.
        std::unique_ptr<TqzConnection> teashop = Connect(QStringLiteral("TEASHOP"));
        Exec(*teashop, QStringLiteral("CREATE TABLE \"%1\" (\"番号\" NUMBER(4) PRIMARY KEY, \"名前\" "
                                      "VARCHAR2(100 CHAR), NOTE VARCHAR2(200), D DATE, TS TIMESTAMP(3), "
                                      "PRICE NUMBER(10,2))")
                           .arg(kTeaTable));
        Exec(*teashop, QStringLiteral("COMMENT ON TABLE \"%1\" IS '在庫の''表'''").arg(kTeaTable));
        Exec(*teashop, QStringLiteral("COMMENT ON COLUMN \"%1\".\"名前\" IS '茶葉の名前'").arg(kTeaTable));
        const char* inserts[] = {
            "INSERT INTO \"%1\" VALUES (1, '玉露 \"極上\"', 'it''s' || CHR(10) || 'line two' || CHR(13) || "
            "CHR(10) || 'three', DATE '2024-02-29', TIMESTAMP '2024-02-29 23:59:58.125', 1234.5)",
            "INSERT INTO \"%1\" VALUES (2, NULL, NULL, NULL, NULL, NULL)",
            "INSERT INTO \"%1\" VALUES (3, 'tab' || CHR(9) || 'back\\slash \\N', '  ', DATE '1999-12-31', "
            "TIMESTAMP '2000-01-01 00:00:00', -0.25)",
        };
        for (const char* sql : inserts)
            Exec(*teashop, QString::fromUtf8(sql).arg(kTeaTable));
        Exec(*teashop, "COMMIT");
    }
    void TearDown() override
    {
        admin.reset();
        UnregisterTransferWindows();
        AppOption = savedOption;
        ExpOption = savedExp;
        ImpOption = savedImp;
        ExpdpOption = savedExpdp;
        ImpdpOption = savedImpdp;
        if (hadNlsLang)
            qputenv("NLS_LANG", savedNlsLang);
        ObjectWindowFixture::TearDown();
    }

    std::unique_ptr<TqzConnection> Connect(const QString& user)
    {
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), user);
        connection->setParam(QStringLiteral("Password"), user.toLower());
        connection->setParam(QStringLiteral("Database"), identifier);
        connection->open();
        return connection;
    }
    static void Exec(TqzConnection& connection, const QString& sql)
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setParamCreate(false);
        query.setSQL(sql);
        query.execSQL();
    }
    // Columns joined with "|", NULL as "<null>".
    QStringList Rows(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(admin.get());
        query.setParamCreate(false);
        query.setSQL(sql);
        query.open();
        QStringList out;
        for (; !query.eof(); query.next()) {
            QStringList cells;
            for (int i = 0; i < query.fieldCount(); ++i)
                cells << (query.fields(i).isNull() ? QStringLiteral("<null>") : query.fields(i).asString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList TeaRows(const QString& owner)
    {
        return Rows(
            QStringLiteral("SELECT \"番号\", \"名前\", NOTE, TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS'), "
                           "TO_CHAR(TS, 'YYYY-MM-DD HH24:MI:SS.FF3'), PRICE FROM %1.\"%2\" ORDER BY 1")
                .arg(owner, kTeaTable));
    }

    void ClickMenu(const char* menuName, const char* actionName)
    {
        QMenuBar* bar = main->menuBar();
        QMenu* menu = main->Menu(QString::fromLatin1(menuName));
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = main->Action(QString::fromLatin1(actionName));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << actionName;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    template <class T> T* OpenFromAdminMenu(const char* actionName)
    {
        ClickMenu("mnuAdmin", actionName);
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                return w;
        return nullptr;
    }
    static void ClickExec(TqzToolForm* w)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QTest::mouseClick(bar->widgetForAction(w->Action(QStringLiteral("actExec"))), Qt::LeftButton);
    }
    static void ClickButton(QWidget* w, const char* name)
    {
        auto* button = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Yes to questions, OK to messages.
    static int Agree(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
    static QStringList Texts(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    static void Retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static QString Beside(const char* tool)
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(tool);
    }

    // The export window W (exp or Data Pump) opened from the menu entry with the entries of
    // `mode` that `wanted` picks moved into the chosen list by the buttons, the file and NLS_LANG
    // boxes filled and the run confirmed.
    template <class W>
    W* Export(const char* action, const char* tool, int mode,
              const std::function<bool(QTreeWidgetItem*)>& wanted, const char* fileBox, const QString& file,
              const QString& nlsLang)
    {
        W* w = OpenFromAdminMenu<W>(action);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        EXPECT_EQ(ProgramText(w), Beside(tool));
        QTest::mouseClick(w->rdoMode()->Buttons()->button(mode), Qt::LeftButton);
        TqzDualListPicker* picker = w->picker();
        ClickButton(picker->tolInsDel(), "btnDelAll");
        picker->lstAll()->clearSelection();
        for (int i = 0; i < picker->lstAll()->topLevelItemCount(); ++i)
            if (wanted(picker->lstAll()->topLevelItem(i)))
                picker->lstAll()->topLevelItem(i)->setSelected(true);
        ClickButton(picker->tolInsDel(), "btnIns");
        Retype(w->template findChild<QLineEdit*>(QString::fromLatin1(fileBox)), file);
        Retype(w->template findChild<QLineEdit*>(QStringLiteral("txtNLSLANG")), nlsLang);
        ScriptedPrompter prompter(Agree);
        ClickExec(w);
        EXPECT_EQ(prompter.texts().size(), 2) << w->txtLog()->Text().toStdString();
        EXPECT_TRUE(prompter.texts().value(0).startsWith(
            QStringLiteral("エクスポートを開始します。よろしいですか？")));
        EXPECT_EQ(prompter.texts().value(1), QStringLiteral("エクスポートを完了しました。"))
            << w->txtLog()->Text().toStdString();
        return w;
    }
    TfrmExp* Export(int mode, const std::function<bool(QTreeWidgetItem*)>& wanted, const QString& file,
                    const QString& nlsLang)
    {
        return Export<TfrmExp>("actAdminExport", "exp", mode, wanted, "txtExpFile", file, nlsLang);
    }
    // The text of a transfer window's tool box (the one whose name ends in "Pgm").
    static QString ProgramText(QWidget* w)
    {
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            if (box->objectName().endsWith(QLatin1String("Pgm")))
                return box->text();
        return QStringLiteral("<no tool box>");
    }
    // The list is L (TfrmImpList or TfrmImpdpList); a question before it is answered Yes.
    template <class L = TfrmImpList>
    QStringList List(QWidget* w, const std::function<bool(const QString&)>& pick)
    {
        QStringList lines;
        int lists = 0;
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* list = qobject_cast<L*>(&d);
            if (!list)
                return Agree(d);
            ++lists;
            for (int i = 0; i < list->lstObject()->count(); ++i) {
                QListWidgetItem* item = list->lstObject()->item(i);
                lines << item->text();
                item->setSelected(pick(item->text()));
            }
            list->template findChild<QAction*>(QStringLiteral("btnSelect"))->trigger();
            return list->result();
        });
        ClickButton(w, "btnList");
        EXPECT_EQ(lists, 1) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        return lines;
    }
    // The user entry of the import window mapped onto another user: the entry clicked, the
    // target user typed into the box.
    static void MapUser(QWidget* w, const QString& from, const QString& to)
    {
        auto* users = w->findChild<QListWidget*>(QStringLiteral("lstUser"));
        const QList<QListWidgetItem*> found = users->findItems(from, Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                          users->visualItemRect(found.first()).center());
        auto* box = w->findChild<QComboBox*>(QStringLiteral("cmbToUser"));
        box->setFocus();
        QTest::keyClicks(box, to);
        EXPECT_EQ(Texts(users), QStringList{from.leftJustified(30) + QStringLiteral(" → ") + to});
    }

    // TEASHOP exported through the export window, then the import window with TEASHOP's entry
    // mapped onto `user`, a new user made for it (null when a step failed).
    TfrmImp* ImportTeashopInto(const QString& user)
    {
        Exec(*admin, QStringLiteral("CREATE USER %1 IDENTIFIED BY none").arg(user));
        ShowMainWindow();
        OpenWindow(QStringLiteral("QSADMIN"));
        const QString dump = dumps + QStringLiteral("/TEASHOP.DMP");
        if (!Export(emUser, [](QTreeWidgetItem* item) { return item->text(0) == QLatin1String("TEASHOP"); },
                    dump, {}))
            return nullptr;
        TfrmImp* imp = OpenFromAdminMenu<TfrmImp>("actAdminImport");
        EXPECT_NE(imp, nullptr);
        if (!imp)
            return nullptr;
        QTest::mouseClick(imp->rdoMode()->Buttons()->button(imUser), Qt::LeftButton);
        Retype(imp->txtImpFile(), dump);
        List(imp, [](const QString& owner) { return owner == QLatin1String("TEASHOP"); });
        MapUser(imp, QStringLiteral("TEASHOP"), user);
        return imp;
    }

    // The copy holds the original's objects and rows, the owner's name aside; the lines that
    // differ are named.
    void ExpectCopy(const QString& copy, const QString& original)
    {
        const schemacopy::RowsOf rows = [this](const QString& sql) { return Rows(sql); };
        for (const auto& of : {schemacopy::Objects, schemacopy::TableRows}) {
            const QStringList want = of(rows, original);
            const QStringList got = of(rows, copy);
            EXPECT_GT(want.size(), 20);
            QStringList missing;
            QStringList extra;
            for (const QString& line : want)
                if (!got.contains(line))
                    missing << line;
            for (const QString& line : got)
                if (!want.contains(line))
                    extra << line;
            EXPECT_EQ(missing, QStringList());
            EXPECT_EQ(extra, QStringList());
            EXPECT_EQ(got, want);
        }
    }

    TqzOption savedOption;
    TExpOption savedExp;
    TImpOption savedImp;
    TExpdpOption savedExpdp;
    TImpdpOption savedImpdp;
    bool hadNlsLang = false;
    QByteArray savedNlsLang;
    QString dumps;
    std::unique_ptr<TqzConnection> admin;
};

} // namespace

TEST_F(StandInExpImpWindowTest, TeashopGoesThroughTheExportAndImportWindowsIntoANewUser)
{
    {
        // Objects of hostile names, each granted and each table commented.
        std::unique_ptr<TqzConnection> teashop = Connect(QStringLiteral("TEASHOP"));
        for (const HostileName& h : kHostileNames) {
            if (h.ObjectKind == HostileName::Synonym)
                continue;
            Exec(*teashop, HostileCreateStatement(h, QStringLiteral("TEASHOP")));
            Exec(*teashop, QStringLiteral("GRANT SELECT ON %1 TO TEAREAD").arg(h.quoted()));
            if (h.ObjectKind == HostileName::Table)
                Exec(*teashop,
                     QStringLiteral("COMMENT ON TABLE %1 IS '表 %2'")
                         .arg(h.quoted(), h.name().replace(QLatin1Char('\''), QStringLiteral("''"))));
        }
    }
    ShowMainWindow();
    OpenWindow(QStringLiteral("QSADMIN"));
    const QString dump = dumps + QStringLiteral("/TEASHOP.DMP");
    TfrmExp* exp = Export(
        emUser, [](QTreeWidgetItem* item) { return item->text(0) == QLatin1String("TEASHOP"); }, dump, {});
    ASSERT_NE(exp, nullptr);
    EXPECT_EQ(ExpOption.ExpPgm, Beside("exp"));
    // exp's header: the character set's number (AL32UTF8) before "EXPORT:", then the exporting user.
    EXPECT_TRUE(TestEnv::readFile(dump).startsWith("\x03\x03iEXPORT:V19.00.00\nDQSADMIN\n"));
    const QString exported = exp->txtLog()->Text();
    EXPECT_TRUE(exported.contains(QStringLiteral(". . exporting table ") + kTeaTable))
        << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral("Export terminated successfully without warnings.")))
        << exported.toStdString();

    TfrmImp* imp = OpenFromAdminMenu<TfrmImp>("actAdminImport");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(ProgramText(imp), Beside("imp"));
    QTest::mouseClick(imp->rdoMode()->Buttons()->button(imUser), Qt::LeftButton);
    Retype(imp->txtImpFile(), dump);
    // The exporting user, from the dump's header, and the one whose objects it holds.
    EXPECT_EQ(List(imp, [](const QString& user) { return user == QLatin1String("TEASHOP"); }),
              QStringList({"QSADMIN", "TEASHOP"}));
    EXPECT_TRUE(imp->DumpTables().contains(QStringLiteral("TEASHOP.") + kTeaTable))
        << imp->DumpTables().join(QLatin1Char(' ')).toStdString();
    MapUser(imp, QStringLiteral("TEASHOP"), QStringLiteral("COPY1"));
    ScriptedPrompter prompter(Agree);
    ClickExec(imp);
    EXPECT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？", "インポートを完了しました。"}));
    const QString imported = imp->txtLog()->Text();
    EXPECT_TRUE(imported.contains(QStringLiteral(". importing TEASHOP's objects into COPY1")))
        << imported.toStdString();
    EXPECT_TRUE(imported.contains(QStringLiteral("Import terminated successfully without warnings.")))
        << imported.toStdString();

    // The new user holds TEASHOP's objects and rows.
    ExpectCopy(QStringLiteral("COPY1"), QStringLiteral("TEASHOP"));
    EXPECT_EQ(
        TeaRows(QStringLiteral("COPY1")),
        QStringList(
            {"1|玉露 \"極上\"|it's\nline two\r\nthree|2024-02-29 00:00:00|2024-02-29 23:59:58.125|1234.5",
             "2|<null>|<null>|<null>|<null>|<null>",
             "3|tab\tback\\slash \\N|  |1999-12-31 00:00:00|2000-01-01 00:00:00.000|-0.25"}));
}

// An import into a user the database no longer has (dropped after it was picked) imports
// nothing: the window says the tool failed, and its log names the missing user's error.
TEST_F(StandInExpImpWindowTest, AnImportIntoAUserThatDoesNotExistIsAFailure)
{
    TfrmImp* imp = ImportTeashopInto(QStringLiteral("GONE_USER"));
    ASSERT_NE(imp, nullptr);
    Exec(*admin, "DROP USER GONE_USER");
    ScriptedPrompter prompter(Agree);
    ClickExec(imp);
    EXPECT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？",
                           Beside("imp") + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 1)")}));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    const QString log = imp->txtLog()->Text();
    EXPECT_TRUE(log.contains(QStringLiteral("ORA-01435: user does not exist"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("IMP-00000: Import terminated unsuccessfully")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("importing TEASHOP's objects"))) << log.toStdString();
}

// An import whose rows are refused (the new owner has no quota where the tables go) ends
// "with warnings" with exit code 5: the window says so with a warning and the code, never as a
// plain success.
TEST_F(StandInExpImpWindowTest, AnImportWithWarningsIsNotShownAsDone)
{
    TfrmImp* imp = ImportTeashopInto(QStringLiteral("NO_QUOTA"));
    ASSERT_NE(imp, nullptr);
    ScriptedPrompter prompter(Agree);
    ClickExec(imp);
    EXPECT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？",
                           Beside("imp") + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 5)")}));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    const QString log = imp->txtLog()->Text();
    EXPECT_TRUE(log.contains(QStringLiteral("ORA-01950"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Import terminated successfully with warnings.")))
        << log.toStdString();
}

// A dump with an EXIT line among a table's rows is damaged: the import says so with warnings,
// and the window says the tool failed with its code, never that it is done.
TEST_F(StandInExpImpWindowTest, AnExitAmongATablesRowsIsAFailureOfTheImport)
{
    TfrmImp* imp = ImportTeashopInto(QStringLiteral("EXIT_COPY"));
    ASSERT_NE(imp, nullptr);
    Exec(*admin, "GRANT CONNECT, RESOURCE, CREATE DATABASE LINK TO EXIT_COPY");
    Exec(*admin,
         "ALTER USER EXIT_COPY QUOTA UNLIMITED ON USERS QUOTA UNLIMITED ON TEA_DATA QUOTA UNLIMITED ON "
         "TEA_INDEX");
    QFile file(dumps + QStringLiteral("/TEASHOP.DMP"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    const auto row =
        std::find_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("ROW\t"); });
    ASSERT_NE(row, lines.end());
    lines.insert(row + 1, "EXIT");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();
    ScriptedPrompter prompter(Agree);
    ClickExec(imp);
    EXPECT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？",
                           Beside("imp") + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 5)")}));
    const QString log = imp->txtLog()->Text();
    EXPECT_TRUE(log.contains(QStringLiteral(": EXIT within the rows of table"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Import terminated successfully with warnings.")))
        << log.toStdString();
}

// Two runs in a row in one window: the second's log page holds its own lines only, and its
// outcome is read from them, never from the log file the first run left.
TEST_F(StandInExpImpWindowTest, EachRunsLogPageAndOutcomeAreItsOwn)
{
    Exec(*admin, "CREATE USER GONE_USER IDENTIFIED BY gone");
    ShowMainWindow();
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->rdoMode()->Buttons()->button(emUser), Qt::LeftButton);
    TqzDualListPicker* picker = w->picker();
    ClickButton(picker->tolInsDel(), "btnDelAll");
    pickerclicks::ClickEntry(picker->lstAll(), QStringLiteral("GONE_USER"));
    ClickButton(picker->tolInsDel(), "btnIns");
    Retype(w->findChild<QLineEdit*>(QStringLiteral("txtExpFile")), dumps + QStringLiteral("/RUNS.DMP"));
    // The user is gone by the run: exp warns of it.
    Exec(*admin, "DROP USER GONE_USER");
    {
        ScriptedPrompter prompter(Agree);
        ClickExec(w);
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_EQ(prompter.texts().at(1),
                  Beside("exp") + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 5)"));
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
        EXPECT_TRUE(w->txtLog()->Text().contains(QStringLiteral("EXP-00011")))
            << w->txtLog()->Text().toStdString();
    }
    // Back to the first page, another user instead, and the log page again by the run.
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pagExp"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    ASSERT_EQ(tabs->currentIndex(), 0);
    pickerclicks::ClickEntry(picker->lstSelect(), QStringLiteral("GONE_USER"));
    ClickButton(picker->tolInsDel(), "btnDel");
    pickerclicks::ClickEntry(picker->lstAll(), QStringLiteral("TEAREAD"));
    ClickButton(picker->tolInsDel(), "btnIns");
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    EXPECT_EQ(prompter.texts(),
              QStringList({"エクスポートを開始します。よろしいですか？\r\n対象ユーザー (1 件): TEAREAD",
                           "指定したファイルは既に存在しています。上書きしますか？",
                           "エクスポートを完了しました。"}));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Information);
    const QString log = w->txtLog()->Text();
    EXPECT_FALSE(log.contains(QStringLiteral("EXP-00011"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("GONE_USER"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Export terminated successfully")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Export terminated successfully without warnings.")))
        << log.toStdString();
}

TEST_F(StandInExpImpWindowTest, TheDumpsNamesListAndImportAlikeWhateverNlsLangTheWindowsRunUnder)
{
    ShowMainWindow();
    OpenWindow(QStringLiteral("QSADMIN"));
    const QString sjis = QStringLiteral("JAPANESE_JAPAN.JA16SJISTILDE");
    const QStringList expected{QStringLiteral("TEASHOP.") + kTeaTable};
    const auto teaTable = [](QTreeWidgetItem* item) {
        return item->text(0) == QLatin1String("TEASHOP") && item->text(1) == kTeaTable;
    };
    // Exported under each setting, listed under each.
    for (const QString& exportLang : {sjis, QString()}) {
        SCOPED_TRACE(exportLang.toStdString());
        const QString dump =
            dumps + (exportLang.isEmpty() ? QStringLiteral("/UTF8.DMP") : QStringLiteral("/SJIS.DMP"));
        TfrmExp* exp = Export(emTable, teaTable, dump, exportLang);
        ASSERT_NE(exp, nullptr);
        EXPECT_TRUE(exp->txtLog()->Text().contains(QStringLiteral(". . exporting table ") + kTeaTable))
            << exp->txtLog()->Text().toStdString();
        TfrmImp* imp = OpenFromAdminMenu<TfrmImp>("actAdminImport");
        ASSERT_NE(imp, nullptr);
        QTest::mouseClick(imp->rdoMode()->Buttons()->button(imTable), Qt::LeftButton);
        for (const QString& importLang : {QString(), sjis}) {
            SCOPED_TRACE(importLang.toStdString());
            Retype(imp->findChild<QLineEdit*>(QStringLiteral("txtNLSLANG")), importLang);
            // Another file each time, so that "一覧" reads it anew.
            Retype(imp->txtImpFile(), QString());
            Retype(imp->txtImpFile(), dump);
            EXPECT_EQ(List(imp, [](const QString&) { return true; }), expected);
            EXPECT_EQ(Texts(imp->lstTable()), QStringList{kTeaTable});
        }
    }
    // The table imported through a parameter file in Shift_JIS from a dump in UTF-8.
    TfrmImp* imp = OpenFromAdminMenu<TfrmImp>("actAdminImport");
    ASSERT_NE(imp, nullptr);
    MapUser(imp, QStringLiteral("TEASHOP"), QStringLiteral("COPY1"));
    ScriptedPrompter prompter(Agree);
    ClickExec(imp);
    EXPECT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？", "インポートを完了しました。"}))
        << imp->txtLog()->Text().toStdString();
    EXPECT_TRUE(
        imp->txtLog()->Text().contains(QStringLiteral("Import terminated successfully without warnings.")))
        << imp->txtLog()->Text().toStdString();
    EXPECT_EQ(TeaRows(QStringLiteral("COPY1")), TeaRows(QStringLiteral("TEASHOP")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'COPY1'")),
              QStringList{"1"});
}

TEST_F(StandInExpImpWindowTest, TeashopGoesThroughTheDataPumpWindowsIntoANewUser)
{
    Exec(*admin, QStringLiteral("CREATE DIRECTORY PUMP AS '%1'").arg(dumps));
    ExpdpOption = TExpdpOption();
    ExpdpOption.ExpdpDirObj = ExpdpOption.ExpdpLogDirObj = QStringLiteral("PUMP");
    ExpdpOption.LogFile = QStringLiteral("EXPDP.LOG");
    ExpdpOption.Grants = ExpdpOption.Indexes = ExpdpOption.Rows = ExpdpOption.Constraints = true;
    ImpdpOption = TImpdpOption();
    ImpdpOption.ImpdpDirObj = ImpdpOption.ImpdpLogDirObj = QStringLiteral("PUMP");
    ImpdpOption.LogFile = QStringLiteral("IMPDP.LOG");
    ImpdpOption.Grants = ImpdpOption.Indexes = ImpdpOption.Rows = ImpdpOption.Constraints = true;
    ShowMainWindow();
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmExpdp* exp =
        Export<TfrmExpdp>("actAdminExportdp", "expdp", emUser,
                          [](QTreeWidgetItem* item) { return item->text(0) == QLatin1String("TEASHOP"); },
                          "txtExpdpFile", QStringLiteral("TEASHOP.DMP"), {});
    ASSERT_NE(exp, nullptr);
    EXPECT_TRUE(QFile::exists(dumps + QStringLiteral("/TEASHOP.DMP")));
    // The log lies in the directory's folder, which is visible here.
    const QString exported = exp->txtLog()->Text();
    EXPECT_TRUE(exported.contains(QStringLiteral(". . exported \"TEASHOP\".\"") + kTeaTable + u'"'))
        << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral("successfully completed"))) << exported.toStdString();

    TfrmImpdp* imp = OpenFromAdminMenu<TfrmImpdp>("actAdminImportdp");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(ProgramText(imp), Beside("impdp"));
    QTest::mouseClick(imp->rdoMode()->Buttons()->button(imUser), Qt::LeftButton);
    Retype(imp->txtImpdpFile(), QStringLiteral("TEASHOP.DMP"));
    // The contents come from the SQL file the sample database's impdp writes beside the dump.
    EXPECT_EQ(List<TfrmImpdpList>(imp, [](const QString&) { return true; }), QStringList{"TEASHOP"});
    EXPECT_TRUE(imp->DumpTables().contains(QStringLiteral("TEASHOP.") + kTeaTable))
        << imp->DumpTables().join(QLatin1Char(' ')).toStdString();
    MapUser(imp, QStringLiteral("TEASHOP"), QStringLiteral("COPY1"));
    ScriptedPrompter prompter(Agree);
    ClickExec(imp);
    EXPECT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？", "インポートを完了しました。"}))
        << imp->txtLog()->Text().toStdString();
    EXPECT_TRUE(imp->txtLog()->Text().contains(QStringLiteral("successfully completed")))
        << imp->txtLog()->Text().toStdString();

    ExpectCopy(QStringLiteral("COPY1"), QStringLiteral("TEASHOP"));
    EXPECT_EQ(TeaRows(QStringLiteral("COPY1")), TeaRows(QStringLiteral("TEASHOP")));
}
