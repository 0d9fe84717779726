// The TRIGGER editor in a main window on the sample database: opened from the object list,
// loading the seed's triggers, creating one whose body does not compile, finding the error
// from its list on both pages, replacing it, its refusals and script output.

#include "constraintfixture.h"

#include "editors/table/ftrigger.h"
#include "editors/table/triggermodel.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QTabWidget>

namespace {

class TriggerEditorTest : public TableEditorFixture
{
protected:
    TfrmTrigger* OpenTrigger(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmTrigger*>(w->OpenObject(otTrigger, QStringLiteral("TEASHOP"), name, mode));
    }
    // The editor's lines joined by CR LF.
    static QString Text(TfraMemo* frame)
    {
        const TEditorStrings* lines = frame->txtSQL()->Lines();
        QStringList text;
        for (int i = 0; i < lines->Count(); ++i)
            text << lines->Get(i);
        return text.join("\r\n");
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    static void ReplaceBody(TfrmTrigger* editor, const QString& text)
    {
        TqzMemo* memo = editor->fraBodyMemo()->txtSQL();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Delete);
        for (const QString& line : text.split('\n')) {
            if (line != text.split('\n').first())
                QTest::keyClick(memo, Qt::Key_Return);
            // The editor indents a new line like the one above it.
            QTest::keyClick(memo, Qt::Key_Home);
            QTest::keyClicks(memo, line);
        }
    }
    void DoubleClickError(TfrmTrigger* editor, int row)
    {
        QListWidgetItem* item = editor->lstError()->item(row);
        editor->lstError()->setCurrentItem(item);
        const QRect rect = editor->lstError()->visualItemRect(item);
        QTest::mouseClick(editor->lstError()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(editor->lstError()->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(TriggerEditorTest, DoubleClickOnASeedTriggerLoadsUpdateOfAndWhen)
{
    DoubleClickListItem({"TEASHOP", "TRIGGER"}, QStringLiteral("TEA_ORDER_BIU"));
    ASSERT_EQ(Editors<TfrmTrigger>().size(), 1);
    TfrmTrigger* editor = Editors<TfrmTrigger>().first();
    EXPECT_EQ(editor->windowTitle(), "TRIGGER - TEASHOP.TEA_ORDER_BIU @ " + w->DatabaseName());
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_ORDER");
    EXPECT_TRUE(editor->rdoBefore()->isChecked());
    EXPECT_FALSE(editor->rdoAfter()->isChecked());
    EXPECT_TRUE(editor->chkInsert()->isChecked());
    EXPECT_TRUE(editor->chkUpdate()->isChecked());
    EXPECT_FALSE(editor->chkDelete()->isChecked());
    // The columns as the dictionary returns them, each quoted where needed, joined by ",".
    EXPECT_EQ(editor->txtUpdCol()->text(), "SHOP_CODE,STATUS");
    EXPECT_TRUE(editor->txtUpdCol()->isEnabled());
    EXPECT_TRUE(editor->chkRow()->isChecked());
    EXPECT_EQ(editor->txtWhen()->text(), "NEW.STATUS <> 'NEW'");
    EXPECT_TRUE(editor->txtWhen()->isEnabled());
    EXPECT_EQ(Text(editor->fraBodyMemo()), "BEGIN\r\n  :NEW.STATUS := UPPER(:NEW.STATUS);\r\nEND;");
    EXPECT_EQ(editor->lstError()->count(), 0);
    EXPECT_FALSE(editor->lstError()->isVisible());
    EXPECT_FALSE(editor->Modified());

    DoubleClickListItem({"TEASHOP", "TRIGGER"}, QStringLiteral("TEA_ORDER_BIU"));
    EXPECT_EQ(Editors<TfrmTrigger>().size(), 1);

    // The source page shows the statement built from the header and the body.
    editor->pagObject()->setCurrentWidget(editor->tabSource());
    EXPECT_EQ(Text(editor->fraSourceMemo()), "CREATE OR REPLACE TRIGGER TEASHOP.TEA_ORDER_BIU\r\n"
                                             "BEFORE INSERT OR UPDATE OF SHOP_CODE,STATUS\r\n"
                                             "ON TEASHOP.TEA_ORDER\r\n"
                                             "REFERENCING OLD AS OLD NEW AS NEW\r\n"
                                             "FOR EACH ROW WHEN (NEW.STATUS <> 'NEW')\r\n"
                                             "BEGIN\r\n  :NEW.STATUS := UPPER(:NEW.STATUS);\r\nEND;\r\n/");
    EXPECT_EQ(editor->HeaderCount(), 5);
}

TEST_F(TriggerEditorTest, ACompileErrorIsListedAtItsLineAndFoundOnBothPages)
{
    TfrmTrigger* editor = OpenTrigger(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TRIGGER - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    EXPECT_EQ(Text(editor->fraBodyMemo()), "BEGIN\r\n  NULL;\r\nEND;");
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    Retype(editor->txtName(), QStringLiteral("TEA_CUSTOMER_BI"));
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_CUSTOMER"));
    QTest::mouseClick(editor->chkInsert(), Qt::LeftButton);
    QTest::mouseClick(editor->chkRow(), Qt::LeftButton);
    EXPECT_TRUE(editor->txtWhen()->isEnabled());
    ReplaceBody(editor, "BEGIN\n  :NEW.POINTS := 0;\n  :NEW.NO_SUCH := 1;\nEND;");

    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"コンパイルエラーが発生しました。"});
    }
    // The trigger exists now; the error stays listed and the changes stay unapplied.
    EXPECT_FALSE(editor->IsNew());
    EXPECT_TRUE(editor->Modified());
    ASSERT_EQ(editor->lstError()->count(), 1);
    EXPECT_TRUE(
        editor->lstError()->item(0)->text().startsWith("3,3:PLS-00049: bad bind variable 'NEW.NO_SUCH'"))
        << editor->lstError()->item(0)->text().toStdString();
    EXPECT_TRUE(editor->lstError()->isVisible());
    EXPECT_GT(editor->lstError()->height(), 20);
    DoubleClickError(editor, 0);
    EXPECT_EQ(editor->fraBodyMemo()->txtSQL()->Row(), 2);
    EXPECT_EQ(editor->fraBodyMemo()->txtSQL()->Col(), 2);

    // On the source page the same error lies below the header.
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        editor->pagObject()->setCurrentWidget(editor->tabSource());
    }
    ASSERT_EQ(editor->ActivePage(), editor->tabSource());
    EXPECT_TRUE(editor->tabSource()->isAncestorOf(editor->lstError()));
    ASSERT_EQ(editor->lstError()->count(), 1);
    EXPECT_EQ(editor->HeaderCount(), 5);
    DoubleClickError(editor, 0);
    EXPECT_EQ(editor->fraSourceMemo()->txtSQL()->Row(), 5 + 2);

    // Corrected on the source page and run from there without a preview.
    EXPECT_TRUE(
        Text(editor->fraSourceMemo()).startsWith("CREATE OR REPLACE TRIGGER TEASHOP.TEA_CUSTOMER_BI\r\n"));
    AppOption.ShowDDL = true; // a preview would show up as an unexpected dialog
    TqzMemo* source = editor->fraSourceMemo()->txtSQL();
    source->SetRowCol(7, 2);
    source->setFocus();
    QTest::keyClick(source, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(source, ":NEW.NAME_KANA := :NEW.NAME;");
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"コンパイルは正常に終了しました。"});
    }
    AppOption.ShowDDL = false;
    EXPECT_EQ(editor->lstError()->count(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(Text(editor->fraSourceMemo()).contains(":NEW.NAME_KANA := :NEW.NAME;"));
}

TEST_F(TriggerEditorTest, AStatementTriggerOpensOnItsSourceAndCompilesFromThere)
{
    TfrmTrigger* editor = OpenTrigger(QStringLiteral("TEA_PRODUCT_AUD"), omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());
    EXPECT_EQ(
        Text(editor->fraSourceMemo()),
        "CREATE OR REPLACE TRIGGER TEASHOP.TEA_PRODUCT_AUD\r\nAFTER DELETE \r\nON TEASHOP.TEA_PRODUCT\r\n"
        "REFERENCING OLD AS OLD NEW AS NEW\r\nBEGIN\r\n  NULL;\r\nEND;\r\n/");
    // The dictionary names the default correlation names, which the header then writes.
    EXPECT_EQ(editor->txtOld()->text(), "OLD");
    EXPECT_EQ(editor->HeaderCount(), 4);
    editor->UpdateActions();
    EXPECT_TRUE(editor->actCompile()->isEnabled());
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->actCompile()->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"コンパイルは正常に終了しました。"});
}

// A trigger on a schema's events typed on the source page is refused by the sample database:
// the editor shows the server's error, and the trigger stays as it was.
TEST_F(TriggerEditorTest, AnEventTriggerTypedOnTheSourcePageShowsTheSampleDatabasesRefusal)
{
    TfrmTrigger* editor = OpenTrigger(QStringLiteral("TEA_PRODUCT_AUD"), omSource);
    ASSERT_NE(editor, nullptr);
    TqzMemo* source = editor->fraSourceMemo()->txtSQL();
    // The header's timing, table and REFERENCING lines become an event clause.
    source->SetRowCol(1, 0);
    source->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(source, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClicks(source, "AFTER LOGON ON SCHEMA");
    QTest::keyClick(source, Qt::Key_Return);
    ASSERT_TRUE(
        Text(editor->fraSourceMemo()).contains("TEA_PRODUCT_AUD\r\nAFTER LOGON ON SCHEMA\r\nBEGIN\r\n"))
        << Text(editor->fraSourceMemo()).toStdString();
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->actCompile()->trigger();
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts().front().startsWith(
        "ORA-03001: unimplemented feature (sample database: triggers on the event LOGON ON SCHEMA)"))
        << prompter.texts().join(" / ").toStdString();
    EXPECT_FALSE(prompter.texts().contains("コンパイルは正常に終了しました。"));
    auto session = Open(QStringLiteral("TEASHOP"));
    const std::optional<TqzTriggerDef> stored =
        LoadTrigger(*session, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_AUD"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->TableName, "TEA_PRODUCT");
    EXPECT_TRUE(stored->Delete);
}

TEST_F(TriggerEditorTest, ATriggerOnATableUnderAQuotedNameKeepsItsNamesAndCondition)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    int n = 0;
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        SCOPED_TRACE(h.Name);
        const QString table = h.qualified(QStringLiteral("TEASHOP"));
        const QString trigger = QStringLiteral("HOSTILE_TRG%1").arg(++n);
        session->ExecuteSQL(QStringLiteral("CREATE TABLE ") + table +
                            QStringLiteral(" (ID NUMBER(5), \"note\" VARCHAR2(20))"));
        session->ExecuteSQL(QStringLiteral("CREATE TRIGGER TEASHOP.") + trigger +
                            QStringLiteral(" BEFORE UPDATE OF \"note\" ON ") + table +
                            QStringLiteral(" FOR EACH ROW WHEN (NEW.\"note\" <> 'x') BEGIN NULL; END;"));
        const std::optional<TqzTriggerDef> stored = LoadTrigger(*session, QStringLiteral("TEASHOP"), trigger);
        ASSERT_TRUE(stored.has_value());
        ASSERT_TRUE(stored->When.contains("'x'")) << stored->When.toStdString();

        TfrmTrigger* editor = OpenTrigger(trigger);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
        EXPECT_EQ(editor->cmbTableName()->currentText(), h.name());
        EXPECT_EQ(editor->txtUpdCol()->text(), "\"note\"");
        EXPECT_EQ(editor->txtWhen()->text(), stored->When);
        EXPECT_FALSE(editor->Modified());

        QTest::mouseClick(editor->chkInsert(), Qt::LeftButton);
        {
            const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
            editor->actCompile()->trigger();
            EXPECT_EQ(prompter.texts(), QStringList{"コンパイルは正常に終了しました。"});
        }
        editor->pagObject()->setCurrentWidget(editor->tabSource());
        const QStringList source = Text(editor->fraSourceMemo()).split("\r\n");
        ASSERT_GE(source.size(), 5);
        EXPECT_EQ(source.at(1), "BEFORE INSERT OR UPDATE OF \"note\"");
        EXPECT_EQ(source.at(2), QStringLiteral("ON ") + table);
        EXPECT_EQ(source.at(4), QStringLiteral("FOR EACH ROW WHEN (") + stored->When + QLatin1Char(')'));
        const std::optional<TqzTriggerDef> replaced =
            LoadTrigger(*session, QStringLiteral("TEASHOP"), trigger);
        ASSERT_TRUE(replaced.has_value());
        EXPECT_EQ(replaced->TableName, h.name());
        EXPECT_TRUE(replaced->Insert);
        EXPECT_EQ(replaced->UpdateColumns, "\"note\"");
        EXPECT_EQ(replaced->When, stored->When);
        editor->parentWidget()->close();

        // A new trigger opened for the table starts on it.
        TfrmTrigger* added =
            TfrmTrigger::Create(*w, QStringLiteral("TEASHOP"), QString(), omDefine, h.name());
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->cmbTableName()->currentText(), h.name());
        added->parentWidget()->close();
    }
}

TEST_F(TriggerEditorTest, RefusalsOnTheDefinitionPage)
{
    TfrmTrigger* editor = OpenTrigger(QString());
    ASSERT_NE(editor, nullptr);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->Compile(nullptr);
    Retype(editor->txtName(), QStringLiteral("T1"));
    editor->Compile(nullptr);
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_ORDER"));
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), (QStringList{"名前を入力して下さい。", "テーブル名を入力して下さい。",
                                             "トリガーの起動タイミングを指定して下さい。"}));
    EXPECT_TRUE(editor->IsNew());
}

TEST_F(TriggerEditorTest, InsteadOfOffersViews)
{
    TfrmTrigger* editor = OpenTrigger(QString());
    ASSERT_NE(editor, nullptr);
    editor->cmbTableName()->showPopup();
    EXPECT_GE(editor->cmbTableName()->findText("TEA_ORDER"), 0);
    EXPECT_LT(editor->cmbTableName()->findText("TEA_PRODUCT_V"), 0);
    editor->cmbTableName()->hidePopup();
    QTest::mouseClick(editor->rdoInstead(), Qt::LeftButton);
    EXPECT_TRUE(editor->rdoInstead()->isChecked());
    EXPECT_FALSE(editor->rdoBefore()->isChecked());
    editor->cmbTableName()->showPopup();
    EXPECT_GE(editor->cmbTableName()->findText("TEA_PRODUCT_V"), 0);
    EXPECT_LT(editor->cmbTableName()->findText("TEA_ORDER"), 0);
    editor->cmbTableName()->hidePopup();
}

TEST_F(TriggerEditorTest, ScriptOutputWritesTheReplaceStatement)
{
    EXPECT_EQ(Script(w, otTrigger, "TEASHOP", "TEA_ORDER_BIU"),
              "CREATE OR REPLACE TRIGGER TEA_ORDER_BIU\r\n"
              "BEFORE INSERT OR UPDATE OF SHOP_CODE,STATUS\r\n"
              "ON TEA_ORDER\r\n"
              "REFERENCING OLD AS OLD NEW AS NEW\r\n"
              "FOR EACH ROW WHEN (NEW.STATUS <> 'NEW')\r\n"
              "BEGIN\r\n  :NEW.STATUS := UPPER(:NEW.STATUS);\r\nEND;\r\n/\r\n");
    EXPECT_EQ(Script(w, otTrigger, "TEASHOP", "NO_SUCH_TRIGGER"), "");
}

} // namespace
