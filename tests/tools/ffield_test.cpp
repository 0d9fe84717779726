// The table and column browser opened with the main window's key from an object list and
// worked with real mouse and key events on the sample database: what it lists for an owner,
// the type buttons and search boxes, synonyms and the public fallback, primary key marks,
// the texts it copies (run on the database where they are statements), one window per
// object window, and hostile names throughout.

#include "browser/objectwindowfixture.h"

#include "common/qzsub.h"
#include "common/testprompter.h"
#include "platform/db/qzquery.h"
#include "shell/editorsettings.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "sqltext/qzformat.h"
#include "support/hostilenames.h"
#include "tools/ffield.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

class FieldBrowserTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        RegisterFieldBrowser();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        main->UpdateActions();
        QGuiApplication::clipboard()->setText(QStringLiteral("(before)"));
    }
    void TearDown() override
    {
        UnregisterFieldBrowser();
        ObjectWindowFixture::TearDown();
    }

    // Ctrl+T on the focused control, the modifier pressed and released on its own.
    TfrmField* PressCtrlT(QWidget* focus)
    {
        // The main window's keys work while it is the active window.
        ShowMainWindow();
        focus->setFocus();
        QTest::keyPress(focus, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_T, Qt::ControlModifier);
        QTest::keyRelease(focus, Qt::Key_Control, Qt::NoModifier);
        auto* field = qobject_cast<TfrmField*>(w->FieldWindow.data());
        EXPECT_NE(field, nullptr);
        if (field) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(field));
        }
        return field;
    }
    TfrmField* OpenOn(const QString& table)
    {
        Select(w, {"TEASHOP", "TABLE"});
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->text(0) == table)
                item = w->lstObject()->topLevelItem(i);
        EXPECT_NE(item, nullptr) << table.toStdString();
        w->lstObject()->clearSelection();
        w->lstObject()->setCurrentItem(item);
        item->setSelected(true);
        return PressCtrlT(w->lstObject());
    }
    static QStringList Tables(const TfrmField* f)
    {
        QStringList names;
        for (int i = 0; i < f->lstTable()->count(); ++i)
            names << f->lstTable()->item(i)->text();
        return names;
    }
    static QStringList SelectedTables(const TfrmField* f)
    {
        QStringList names;
        for (int i = 0; i < f->lstTable()->count(); ++i)
            if (f->lstTable()->item(i)->isSelected())
                names << f->lstTable()->item(i)->text();
        return names;
    }
    // "caption type" per column item, with "*" after a primary key column's caption.
    static QStringList Columns(const TfrmField* f)
    {
        QStringList rows;
        for (int i = 0; i < f->lstColumn()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f->lstColumn()->topLevelItem(i);
            rows << item->text(0) + (item->icon(0).isNull() ? QString() : QStringLiteral("*")) +
                        QLatin1Char(' ') + item->text(1);
        }
        return rows;
    }
    static void ClickTable(TfrmField* f, const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        const QList<QListWidgetItem*> items = f->lstTable()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        f->lstTable()->scrollToItem(items.first());
        QTest::mouseClick(f->lstTable()->viewport(), Qt::LeftButton, modifiers,
                          f->lstTable()->visualItemRect(items.first()).center());
    }
    static void ClickColumn(TfrmField* f, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeWidgetItem* item = f->lstColumn()->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(f->lstColumn()->viewport(), Qt::LeftButton, modifiers,
                          f->lstColumn()->visualItemRect(item).center());
    }
    // Runs a command of the copy menu as the user does: the menu at the list, then the entry.
    static void Menu(TfrmField* f, QWidget* list, QAction* entry)
    {
        list->setFocus();
        QMenu* menu = f->popField();
        menu->popup(list->mapToGlobal(QPoint(10, 10)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }
    // Answers the alias questions in order; an empty optional cancels.
    static ScriptedPrompter::Answer Aliases(QStringList* prompts, QList<std::optional<QString>> answers)
    {
        return [prompts, answers](QDialog& d) mutable {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("別名の指定"));
            QString prompt;
            for (const QLabel* label : d.findChildren<QLabel*>())
                prompt += label->text();
            auto* edit = d.findChild<QLineEdit*>();
            *prompts << prompt + QLatin1Char('=') + edit->text();
            const std::optional<QString> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            if (!answer)
                return int(QDialog::Rejected);
            edit->setText(*answer);
            return int(QDialog::Accepted);
        };
    }
    void RunOnDatabase(const QString& sql)
    {
        TqzQuery* q = w->OpenSQL(sql);
        q->close();
    }

    TfrmObject* w = nullptr;
};

} // namespace

TEST_F(FieldBrowserTest, FromTheObjectListTheTableIsShownWithItsColumnsAndKey)
{
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("表・列 - TEASHOP @ ") + identifier);
    EXPECT_EQ(f->cmbOwner()->currentText(), QStringLiteral("TEASHOP"));
    EXPECT_TRUE(f->cmbOwner()->findText(QStringLiteral("PUBLIC")) >= 0);
    EXPECT_TRUE(f->btnTable()->isChecked() && f->btnView()->isChecked() && f->btnSynonym()->isChecked());
    EXPECT_EQ(SelectedTables(f), QStringList{QStringLiteral("TEA_SHOP")});
    EXPECT_TRUE(Tables(f).contains(QStringLiteral("TEA_PRODUCT_V")));
    EXPECT_TRUE(Tables(f).contains(QStringLiteral("TEA_HQ_ORDERS")));
    EXPECT_EQ(Columns(f),
              (QStringList{"SHOP_CODE* CHAR(4)", "NAME VARCHAR2(40)", "PREFECTURE VARCHAR2(20 CHAR)",
                           "OPENED_ON DATE", "PHONE VARCHAR2(20)"}));
    EXPECT_TRUE(f->mnuCopyInsert()->isEnabled());
    // A column's comment becomes the list's hint.
    ClickColumn(f, 0);
    EXPECT_EQ(f->lstColumn()->toolTip(), QStringLiteral("店舗コード"));

    // A key of two columns marks both; the order is the table's.
    ClickTable(f, QStringLiteral("TEA_ORDER_LINE"));
    ASSERT_GE(Columns(f).size(), 3);
    EXPECT_EQ(Columns(f).mid(0, 3),
              (QStringList{"ORDER_ID* NUMBER(10,0)", "LINE_NO* NUMBER(3,0)", "PRODUCT_ID NUMBER(6,0)"}));
}

TEST_F(FieldBrowserTest, TheViewMenuOpensItOnTheUsersOwnObjects)
{
    QMenuBar* bar = main->menuBar();
    QMenu* view = main->Menu(QStringLiteral("mnuDisplay"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    QAction* entry = main->Action(QStringLiteral("actViewField"));
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    ASSERT_TRUE(entry->isEnabled());
    QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(entry).center());
    auto* f = qobject_cast<TfrmField*>(w->FieldWindow.data());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->cmbOwner()->currentText(), QStringLiteral("TEASHOP"));
    ASSERT_GT(f->lstTable()->count(), 0);
    EXPECT_EQ(SelectedTables(f), QStringList{f->lstTable()->item(0)->text()});
    EXPECT_FALSE(Columns(f).isEmpty());
}

TEST_F(FieldBrowserTest, AVirtualColumnShowsAsSuchFromVersion11On)
{
    w->ExecuteSQL(
        QStringLiteral("CREATE TABLE QS_V (A NUMBER(3), B NUMBER(4) GENERATED ALWAYS AS (A * 2) VIRTUAL)"));
    TfrmField* f = TfrmField::ShowWindow(w, QString(), QStringLiteral("QS_V"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Columns(f), (QStringList{"A NUMBER(3,0)", "B VIRTUAL"}));
    // A database before 11.0 knows no virtual columns: the column's own type.
    TfrmObject* older = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("10.2.0.4.0"));
    ASSERT_NE(older, nullptr);
    TfrmField* g = TfrmField::ShowWindow(older, QString(), QStringLiteral("QS_V"));
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g, f);
    EXPECT_EQ(Columns(g), (QStringList{"A NUMBER(3,0)", "B NUMBER(4,0)"}));
}

TEST_F(FieldBrowserTest, OneBrowserPerObjectWindowHiddenOnCloseWithItsSizeKept)
{
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(f, nullptr);
    f->resize(500, 330);
    QTest::mouseClick(f->btnExit(), Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(w->FieldWindow.data(), f);
    EXPECT_EQ(PressCtrlT(w->lstObject()), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->size(), QSize(500, 330));
    // It goes with its object window, and its size goes into the settings then.
    const QPointer<TfrmField> watch(f);
    const QPointer<TfrmObject> window(w);
    main->Action(QStringLiteral("actDBLogoff"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() && watch.isNull(); }));
    w = nullptr;
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("FIELD"), QStringLiteral("Width"), -1), 500);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("FIELD"), QStringLiteral("Height"), -1), 330);
}

TEST_F(FieldBrowserTest, TablesOfTheRecycleBinAreNotListed)
{
    w->ExecuteSQL(QStringLiteral("CREATE TABLE QS_GONE (A NUMBER(3))"));
    w->ExecuteSQL(QStringLiteral("DROP TABLE QS_GONE"));
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(f, nullptr);
    const QStringList tables = Tables(f);
    EXPECT_TRUE(tables.contains(QStringLiteral("TEA_SHOP")));
    for (const QString& table : tables)
        EXPECT_FALSE(table.startsWith(QLatin1String("BIN$"))) << table.toStdString();
    EXPECT_FALSE(tables.contains(QStringLiteral("QS_GONE")));
}

TEST_F(FieldBrowserTest, NeverSizedByTheUserItOpensBigEnoughForItsControlsWithLargeFonts)
{
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPointSizeF(font.pointSizeF() * 1.6);
    QApplication::setFont(large);
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    QApplication::setFont(font);
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->width(), f->sizeHint().width());
    EXPECT_GE(f->height(), f->sizeHint().height());
    // No tool button is pushed behind a tool bar's extension.
    for (QToolButton* button : f->findChildren<QToolButton*>())
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
            EXPECT_FALSE(button->isVisible());
}

TEST_F(FieldBrowserTest, TypeButtonsAndSearchBoxesNarrowTheLists)
{
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(f, nullptr);
    const QStringList all = Tables(f);
    // Substring, letter case as typed; Enter lists.
    QTest::mouseClick(f->txtFindTable(), Qt::LeftButton);
    QTest::keyClicks(f->txtFindTable(), QStringLiteral("order"));
    EXPECT_EQ(f->txtFindTable()->text(), QStringLiteral("ORDER"));
    QTest::keyClick(f->txtFindTable(), Qt::Key_Return);
    QStringList orders;
    for (const QString& name : all)
        if (name.contains(QStringLiteral("ORDER")))
            orders << name;
    EXPECT_GE(orders.size(), 3);
    EXPECT_EQ(Tables(f), orders);
    // Blanks only list everything.
    f->txtFindTable()->selectAll();
    QTest::keyClicks(f->txtFindTable(), QStringLiteral("  "));
    QTest::keyClick(f->txtFindTable(), Qt::Key_Return);
    EXPECT_EQ(Tables(f), all);

    // The column search, on the selected table's columns.
    ClickTable(f, QStringLiteral("TEA_CUSTOMER"));
    QTest::mouseClick(f->txtFindColumn(), Qt::LeftButton);
    QTest::keyClicks(f->txtFindColumn(), QStringLiteral("NAME"));
    QTest::keyClick(f->txtFindColumn(), Qt::Key_Return);
    EXPECT_EQ(Columns(f), (QStringList{"NAME VARCHAR2(40 CHAR)", "NAME_KANA VARCHAR2(60 CHAR)"}));

    // The types: views off, tables off, and the last one down stays down.
    QTest::mouseClick(f->btnView(), Qt::LeftButton);
    QTest::mouseClick(f->btnTable(), Qt::LeftButton);
    EXPECT_EQ(Tables(f), QStringList{QStringLiteral("TEA_HQ_ORDERS")});
    QTest::mouseClick(f->btnSynonym(), Qt::LeftButton);
    EXPECT_TRUE(f->btnSynonym()->isChecked());
    EXPECT_EQ(Tables(f), QStringList{QStringLiteral("TEA_HQ_ORDERS")});
    QTest::mouseClick(f->btnTable(), Qt::LeftButton);
    EXPECT_TRUE(Tables(f).contains(QStringLiteral("TEA_SHOP")));
    EXPECT_FALSE(Tables(f).contains(QStringLiteral("TEA_PRODUCT_V")));
}

TEST_F(FieldBrowserTest, SynonymsShowTheirTargetsAndANameFoundNowhereElseIsLookedForInPublic)
{
    std::unique_ptr<TqzObjectSession> admin = Open(QStringLiteral("QSADMIN"));
    admin->ExecuteSQL(QStringLiteral("CREATE PUBLIC SYNONYM QS_ALL_SHOPS FOR TEASHOP.TEA_SHOP"));
    TfrmField* f = TfrmField::ShowWindow(w, QString(), QStringLiteral("QS_ALL_SHOPS"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cmbOwner()->currentText(), QStringLiteral("PUBLIC"));
    EXPECT_EQ(SelectedTables(f), QStringList{QStringLiteral("QS_ALL_SHOPS")});
    ASSERT_EQ(Columns(f).size(), 5);
    EXPECT_EQ(Columns(f).first(), QStringLiteral("SHOP_CODE* CHAR(4)"));
    // A public synonym is named bare: the statement runs.
    Menu(f, f->lstTable(), f->mnuCopySelect());
    EXPECT_EQ(Clipboard(), FormatSQL(QStringLiteral("SELECT * FROM QS_ALL_SHOPS"), FormatOption));
    RunOnDatabase(Clipboard());

    // A name found nowhere: the user's own objects, the first one selected.
    f = TfrmField::ShowWindow(w, QString(), QStringLiteral("NO_SUCH_TABLE"));
    EXPECT_EQ(f->cmbOwner()->currentText(), QStringLiteral("TEASHOP"));
    ASSERT_GT(f->lstTable()->count(), 0);
    EXPECT_EQ(SelectedTables(f), QStringList{f->lstTable()->item(0)->text()});

    // Another owner's table: the owner before the name.
    admin->ExecuteSQL(
        QStringLiteral("CREATE TABLE QSADMIN.QS_OTHER (ID NUMBER(4) PRIMARY KEY, NOTE VARCHAR2(9))"));
    admin->ExecuteSQL(QStringLiteral("GRANT SELECT ON QSADMIN.QS_OTHER TO TEASHOP"));
    f = TfrmField::ShowWindow(w, QStringLiteral("QSADMIN"), QStringLiteral("QS_OTHER"));
    EXPECT_EQ(f->cmbOwner()->currentText(), QStringLiteral("QSADMIN"));
    EXPECT_EQ(SelectedTables(f), QStringList{QStringLiteral("QS_OTHER")});
    EXPECT_EQ(Columns(f), (QStringList{"ID* NUMBER(4,0)", "NOTE VARCHAR2(9)"}));
    ClickColumn(f, 1);
    Menu(f, f->lstColumn(), f->mnuCopySelect());
    EXPECT_EQ(Clipboard(), FormatSQL(QStringLiteral("SELECT NOTE FROM QSADMIN.QS_OTHER"), FormatOption));
    RunOnDatabase(Clipboard());
}

TEST_F(FieldBrowserTest, SeveralTablesAskForAliasesAndMarkOnlyTheirOwnKeys)
{
    w->ExecuteSQL(QStringLiteral("CREATE TABLE QS_T1 (ID NUMBER(5) PRIMARY KEY, C1 VARCHAR2(10))"));
    w->ExecuteSQL(QStringLiteral("CREATE TABLE QS_T2 (ID NUMBER(5), C2 VARCHAR2(10))"));
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(f, nullptr);
    f->lstTable()->setFocus();
    ClickTable(f, QStringLiteral("QS_T1"));
    ClickTable(f, QStringLiteral("QS_T2"), Qt::ControlModifier);
    EXPECT_EQ(Columns(f), (QStringList{"QS_T1.ID* NUMBER(5,0)", "QS_T1.C1 VARCHAR2(10)",
                                       "QS_T2.ID NUMBER(5,0)", "QS_T2.C2 VARCHAR2(10)"}));
    EXPECT_FALSE(f->mnuCopyInsert()->isEnabled());
    EXPECT_FALSE(f->mnuCopyUpdate()->isEnabled());

    // The table list's copy: the names.
    Menu(f, f->lstTable(), f->mnuCopy());
    EXPECT_EQ(Clipboard(), QStringLiteral("QS_T1,QS_T2"));

    ClickColumn(f, 1);
    ClickColumn(f, 3, Qt::ControlModifier);
    QStringList prompts;
    {
        // Cancelling the second alias copies nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("(kept)"));
        const ScriptedPrompter prompter(Aliases(&prompts, {QStringLiteral("A"), std::nullopt}));
        Menu(f, f->lstColumn(), f->mnuCopySelect());
        EXPECT_EQ(prompter.count(), 2);
    }
    EXPECT_EQ(Clipboard(), QStringLiteral("(kept)"));
    EXPECT_EQ(prompts,
              (QStringList{"QS_T1 の別名を指定して下さい。=QS_T1", "QS_T2 の別名を指定して下さい。=QS_T2"}));
    {
        const ScriptedPrompter prompter(Aliases(&prompts, {QStringLiteral(" A\t"), QStringLiteral("B")}));
        Menu(f, f->lstColumn(), f->mnuCopySelect());
    }
    EXPECT_EQ(Clipboard(), FormatSQL(QStringLiteral("SELECT A.C1,B.C2 FROM QS_T1 A,QS_T2 B"), FormatOption));
    RunOnDatabase(Clipboard());
    {
        // An empty alias: the column alone, the table followed by a blank.
        const ScriptedPrompter prompter(Aliases(&prompts, {QString(), QStringLiteral("B")}));
        Menu(f, f->lstColumn(), f->mnuCopy());
    }
    EXPECT_EQ(Clipboard(), QStringLiteral("C1,B.C2"));

    // One table: INSERT and UPDATE of the selected columns.
    ClickTable(f, QStringLiteral("QS_T2"));
    EXPECT_TRUE(f->mnuCopyInsert()->isEnabled());
    ClickColumn(f, 0);
    ClickColumn(f, 1, Qt::ControlModifier);
    Menu(f, f->lstColumn(), f->mnuCopyInsert());
    EXPECT_EQ(Clipboard(), FormatSQL(QStringLiteral("INSERT INTO QS_T2 (ID,C2) VALUES()"), FormatOption));
    Menu(f, f->lstColumn(), f->mnuCopyUpdate());
    EXPECT_EQ(Clipboard(), FormatSQL(QStringLiteral("UPDATE QS_T2 SET\r\nID= ,\r\nC2= "), FormatOption));
}

TEST_F(FieldBrowserTest, HostileNamesAreListedAndTheStatementsMadeFromThemRun)
{
    for (const HostileName& h : kHostileNames)
        w->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
    TfrmField* f = OpenOn(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(f, nullptr);
    QStringList expected = HostileNamesOf(HostileName::Table) + HostileNamesOf(HostileName::Synonym);
    for (const QString& name : expected)
        EXPECT_TRUE(Tables(f).contains(name)) << name.toStdString();
    EXPECT_FALSE(Tables(f).contains(QString::fromUtf8(kHostileNames[8].Name)));
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        ClickTable(f, name);
        ASSERT_EQ(Columns(f), (QStringList{"ID NUMBER(5,0)", "NOTE VARCHAR2(20)"}));
        Menu(f, f->lstTable(), f->mnuCopySelect());
        RunOnDatabase(Clipboard());
        ClickColumn(f, 0);
        ClickColumn(f, 1, Qt::ControlModifier);
        Menu(f, f->lstColumn(), f->mnuCopySelect());
        EXPECT_TRUE(Clipboard().contains(QStringLiteral("NOTE")));
        RunOnDatabase(Clipboard());
        Menu(f, f->lstTable(), f->mnuCopy());
        EXPECT_EQ(Clipboard(), QuoteIdentifier(name));
    }
}

TEST_F(FieldBrowserTest, AnOwnerWhoseNameNeedsQuotesIsQuotedBeforeTheTable)
{
    std::unique_ptr<TqzObjectSession> admin = Open(QStringLiteral("QSADMIN"));
    admin->ExecuteSQL(QStringLiteral("CREATE USER \"qs low\" IDENTIFIED BY x1"));
    admin->ExecuteSQL(QStringLiteral("CREATE TABLE \"qs low\".\"it's\" (ID NUMBER(3) PRIMARY KEY)"));
    admin->ExecuteSQL(QStringLiteral("GRANT SELECT ON \"qs low\".\"it's\" TO TEASHOP"));
    TfrmField* f = TfrmField::ShowWindow(w, QStringLiteral("qs low"), QStringLiteral("it's"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cmbOwner()->currentText(), QStringLiteral("qs low"));
    EXPECT_EQ(SelectedTables(f), QStringList{QStringLiteral("it's")});
    EXPECT_EQ(Columns(f), QStringList{QStringLiteral("ID* NUMBER(3,0)")});
    ClickColumn(f, 0);
    Menu(f, f->lstColumn(), f->mnuCopySelect());
    EXPECT_EQ(Clipboard(), FormatSQL(QStringLiteral("SELECT ID FROM \"qs low\".\"it's\""), FormatOption));
    RunOnDatabase(Clipboard());
}

TEST_F(FieldBrowserTest, TheStartNameComesFromTheFocusedEditorOrList)
{
    TqzMemo memo;
    memo.Lines()->SetText(QStringLiteral("select * from teashop.tea_shop where x"));
    const struct
    {
        int Start;
        int End;
        const char* Schema;
        const char* Name;
    } cases[] = {
        {14, 30, "TEASHOP", "TEA_SHOP"},
        {22, 30, "TEASHOP", "TEA_SHOP"},
        {0, 0, "", ""},
    };
    for (const auto& c : cases) {
        memo.SetSel(c.Start, c.End);
        QString schema;
        QString name;
        FieldStartName(&memo, QStringLiteral("TEASHOP"), schema, name);
        EXPECT_EQ(schema, QString::fromLatin1(c.Schema)) << c.Start;
        EXPECT_EQ(name, QString::fromLatin1(c.Name)) << c.Start;
    }
    // The object list: owner column and name.
    Select(w, {"TEASHOP", "TABLE"});
    w->lstObject()->setCurrentItem(w->lstObject()->topLevelItem(0));
    QString schema;
    QString name;
    FieldStartName(w->lstObject(), QStringLiteral("X"), schema, name);
    EXPECT_EQ(name, w->lstObject()->topLevelItem(0)->text(0));
    EXPECT_EQ(schema, w->lstObject()->topLevelItem(0)->text(1));
}
