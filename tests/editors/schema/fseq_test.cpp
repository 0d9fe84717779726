// The SEQUENCE editor in a main window on the sample database: opened from the object list,
// loaded, changed and applied through the shared compile sequence, reverted, advanced,
// deleted, and written by script output.

#include "editorfixture.h"

#include "editors/schema/fseq.h"
#include "editors/schema/seqmodel.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "platform/db/qzquery.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>

namespace {

class SequenceEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    TfrmSeq* OpenSeq(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmSeq*>(w->OpenObject(otSequence, QStringLiteral("TEASHOP"), name, mode));
    }
    TqzSequenceDef Stored(const QString& name)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        return LoadSequence(*session, QStringLiteral("TEASHOP"), name).value_or(TqzSequenceDef{});
    }

    TfrmObject* w = nullptr;
};

TEST_F(SequenceEditorTest, DoubleClickOnASeedSequenceOpensItsEditorOnce)
{
    Select(w, {"TEASHOP", "SEQUENCE"});
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
        if (w->lstObject()->topLevelItem(i)->text(0) == QLatin1String("TEA_CUSTOMER_SEQ"))
            item = w->lstObject()->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    const QRect rect = w->lstObject()->visualItemRect(item);
    QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());

    ASSERT_EQ(Editors<TfrmSeq>().size(), 1);
    TfrmSeq* editor = Editors<TfrmSeq>().first();
    EXPECT_EQ(editor->windowTitle(), "SEQUENCE - TEASHOP.TEA_CUSTOMER_SEQ @ " + w->DatabaseName());
    EXPECT_EQ(editor->TaskCaption(), QStringLiteral("TEA_CUSTOMER") + QChar(0x2026));
    EXPECT_EQ(editor->txtCache()->text(), ""); // NOCACHE
    EXPECT_TRUE(editor->chkOrder()->isChecked());
    EXPECT_FALSE(editor->chkCycle()->isChecked());
    EXPECT_TRUE(editor->chkNomax()->isChecked());
    EXPECT_TRUE(editor->chkNoMin()->isChecked());
    EXPECT_FALSE(editor->txtMax()->isEnabled());
    EXPECT_EQ(editor->txtInc()->text(), "1");
    EXPECT_EQ(editor->lblLastNo()->text(), "最終番号");
    EXPECT_EQ(editor->lblCurrentValue()->text(), "(不明)");
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->actDelete()->isEnabled());
    EXPECT_FALSE(editor->actCompile()->isEnabled());

    // The same sequence again opens nothing new; asked for it, the open window comes forward.
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Editors<TfrmSeq>().size(), 1);
    EXPECT_EQ(
        w->OpenObject(otSequence, QStringLiteral("TEASHOP"), QStringLiteral("TEA_CUSTOMER_SEQ"), omDefine),
        nullptr);
    EXPECT_EQ(Editors<TfrmSeq>().size(), 1);
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget(), editor);
}

TEST_F(SequenceEditorTest, ACacheChangeIsAppliedAndReadBack)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtCache()->text(), "20");
    Retype(editor->txtCache(), QStringLiteral("50"));
    EXPECT_TRUE(editor->Modified());
    editor->UpdateActions();
    EXPECT_TRUE(editor->actCompile()->isEnabled());
    EXPECT_FALSE(editor->actInc()->isEnabled());
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER SEQUENCE TEASHOP.TEA_ORDER_SEQ", "CACHE 50", "/"}));

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(editor->txtCache()->text(), "50");
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Stored(QStringLiteral("TEA_ORDER_SEQ")).Cache, "50");
}

TEST_F(SequenceEditorTest, ANewLastNumberRecreatesTheSequenceWithItsGrants)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtLastNo(), QStringLiteral("5000"));
    const QStringList expected{"DROP SEQUENCE TEASHOP.TEA_ORDER_SEQ",
                               "/",
                               "CREATE SEQUENCE TEASHOP.TEA_ORDER_SEQ",
                               "INCREMENT BY 1",
                               "START WITH 5000",
                               "NOMAXVALUE",
                               "NOMINVALUE",
                               "NOCYCLE ",
                               "CACHE 20",
                               "NOORDER ",
                               "/",
                               "GRANT SELECT ON TEASHOP.TEA_ORDER_SEQ TO TEASHOP_WRITER",
                               "/"};
    EXPECT_EQ(editor->BuildScript(), expected);

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(editor->txtLastNo()->text(), "5000");
    EXPECT_EQ(Stored(QStringLiteral("TEA_ORDER_SEQ")).LastNumber, "5000");
    // The privilege survived the re-create.
    auto session = Open(QStringLiteral("QSADMIN"));
    const QList<TqzGrantRow> grants =
        LoadObjectGrants(*session, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_EQ(grants.size(), 1);
    EXPECT_EQ(grants.first().Grantee, "TEASHOP_WRITER");
    EXPECT_EQ(grants.first().Privilege, "SELECT");
}

TEST_F(SequenceEditorTest, AFailedRunOrACancelledPreviewKeepsTheChanges)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtCache(), QStringLiteral("70"));

    auto log = Record(editor, false);
    editor->actCompile()->trigger();
    EXPECT_EQ(log->calls, QStringList{"preview"});
    EXPECT_TRUE(editor->Modified());

    log = Record(editor, true, {1, 1, false, {0}});
    editor->actCompile()->trigger();
    EXPECT_EQ(log->calls, (QStringList{"preview", "before", "execute"}));
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->txtCache()->text(), "70");

    log = Record(editor);
    editor->actCompile()->trigger();
    EXPECT_EQ(log->calls, (QStringList{"preview", "before", "execute", "after"}));
    // The run was faked: the reload shows the database's own value.
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->txtCache()->text(), "20");
}

TEST_F(SequenceEditorTest, NothingChangedSaysSoAndRunsNothing)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    auto log = Record(editor);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    EXPECT_TRUE(log->calls.isEmpty());
}

TEST_F(SequenceEditorTest, TheSourcePageRecreatesFromItsText)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_CYCLE_SEQ"), omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());
    const QString text = editor->fraMemo()->txtSQL()->Lines()->Text();
    EXPECT_TRUE(text.startsWith("CREATE SEQUENCE TEASHOP.TEA_CYCLE_SEQ\r\nINCREMENT BY 1\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("MAXVALUE 999\r\nNOMINVALUE\r\nCYCLE \r\nCACHE 10")) << text.toStdString();
    // Compiling is possible without a change and drops the sequence before the text runs.
    editor->UpdateActions();
    EXPECT_TRUE(editor->actCompile()->isEnabled());
    const QStringList script = editor->BuildScript();
    EXPECT_EQ(script.mid(0, 3), (QStringList{"DROP SEQUENCE TEASHOP.TEA_CYCLE_SEQ", "/",
                                             "CREATE SEQUENCE TEASHOP.TEA_CYCLE_SEQ"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(Stored(QStringLiteral("TEA_CYCLE_SEQ")).MaxValue, "999");
}

TEST_F(SequenceEditorTest, PageChangesAskAboutUnappliedChanges)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtCache(), QStringLiteral("99"));
    {
        const ScriptedPrompter cancel([](QDialog& d) { return ScriptedPrompter::press(d, IDCANCEL); });
        editor->pagObject()->setCurrentWidget(editor->tabSource());
        EXPECT_EQ(cancel.texts(), QStringList{"情報が変更されています。コンパイルしますか？"});
    }
    EXPECT_EQ(editor->pagObject()->currentWidget(), editor->tabDefine());
    EXPECT_EQ(editor->ActivePage(), editor->tabDefine());
    EXPECT_TRUE(editor->Modified());
    {
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        editor->pagObject()->setCurrentWidget(editor->tabSource());
    }
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->fraMemo()->txtSQL()->Lines()->Text().contains("CACHE 20"));

    // Reverting with changes asks first; No keeps them.
    editor->pagObject()->setCurrentWidget(editor->tabDefine());
    Retype(editor->txtCache(), QStringLiteral("99"));
    {
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        editor->actRefresh()->trigger();
        EXPECT_EQ(no.texts(), QStringList{"全ての変更を取り消しますか？"});
    }
    EXPECT_EQ(editor->txtCache()->text(), "99");
    {
        const ScriptedPrompter yes([](QDialog& d) { return ScriptedPrompter::press(d, IDYES); });
        editor->actRefresh()->trigger();
    }
    EXPECT_EQ(editor->txtCache()->text(), "20");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(SequenceEditorTest, ANewSequenceIsCreatedAndThenShownAsExisting)
{
    w->actNewExecute(otSequence);
    w->actNewExecute(otSequence);
    ASSERT_EQ(Editors<TfrmSeq>().size(), 2); // new objects: any number of windows
    TfrmSeq* editor = Editors<TfrmSeq>().last();
    EXPECT_EQ(editor->windowTitle(), "SEQUENCE - 新規");
    EXPECT_EQ(editor->lblLastNo()->text(), "初 期 値");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    EXPECT_TRUE(editor->pnlName()->isEnabled());
    EXPECT_FALSE(editor->actDelete()->isEnabled());
    EXPECT_EQ(editor->cmbSchema()->currentText(), "TEASHOP");

    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        EXPECT_EQ(warn.texts(), QStringList{"名前を入力して下さい。"});
    }
    Retype(editor->txtName(), QStringLiteral("tea_new_seq"));
    EXPECT_EQ(editor->txtName()->text(), "TEA_NEW_SEQ");
    Retype(editor->txtLastNo(), QStringLiteral("300"));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "SEQUENCE - TEASHOP.TEA_NEW_SEQ @ " + w->DatabaseName());
    EXPECT_EQ(editor->lblLastNo()->text(), "最終番号");
    EXPECT_EQ(Stored(QStringLiteral("TEA_NEW_SEQ")).LastNumber, "300");
}

TEST_F(SequenceEditorTest, AdvancingDrawsTheNextValue)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_CYCLE_SEQ"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->lblCurrentValue()->text(), "(不明)");
    editor->UpdateActions();
    ASSERT_TRUE(editor->actInc()->isEnabled());
    editor->actInc()->trigger();
    const QString first = editor->lblCurrentValue()->text();
    EXPECT_NE(first, "(不明)");
    editor->actInc()->trigger();
    EXPECT_EQ(editor->lblCurrentValue()->text().toInt(), first.toInt() + 1);
}

TEST_F(SequenceEditorTest, DeleteAsksDropsAndCloses)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_CYCLE_SEQ"));
    ASSERT_NE(editor, nullptr);
    {
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        editor->actDelete()->trigger();
    }
    EXPECT_EQ(Editors<TfrmSeq>().size(), 1);
    // Yes to the question, then the information's only button.
    const ScriptedPrompter yes([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    QPointer<TfrmSeq> guard(editor);
    editor->actDelete()->trigger();
    EXPECT_EQ(yes.texts(), (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    QTRY_VERIFY(guard.isNull());
    auto session = Open(QStringLiteral("QSADMIN"));
    EXPECT_FALSE(
        LoadSequence(*session, QStringLiteral("TEASHOP"), QStringLiteral("TEA_CYCLE_SEQ")).has_value());
}

TEST_F(SequenceEditorTest, ScriptOutputWritesTheCreateStatementByTheOwnerOption)
{
    ScriptOption.Owner = 2;
    EXPECT_EQ(
        Script(w, otSequence, "TEASHOP", "TEA_CUSTOMER_SEQ"),
        "CREATE SEQUENCE TEA_CUSTOMER_SEQ\r\nINCREMENT BY 1\r\nSTART WITH 201\r\nNOMAXVALUE\r\nNOMINVALUE\r\n"
        "NOCYCLE \r\nNOCACHE\r\nORDER \r\n/\r\n");
    ScriptOption.Owner = 0;
    EXPECT_TRUE(Script(w, otSequence, "TEASHOP", "TEA_CUSTOMER_SEQ")
                    .startsWith("CREATE SEQUENCE TEASHOP.TEA_CUSTOMER_SEQ\r\n"));
    ScriptOption.Owner = 1; // the login user's own objects go without their schema
    EXPECT_TRUE(Script(w, otSequence, "TEASHOP", "TEA_CUSTOMER_SEQ")
                    .startsWith("CREATE SEQUENCE TEA_CUSTOMER_SEQ\r\n"));
    EXPECT_EQ(Script(w, otSequence, "TEASHOP", "NO_SUCH_SEQ"), "");
    EXPECT_TRUE(Editors<TfrmSeq>().isEmpty());
}

TEST_F(SequenceEditorTest, AMissingSequenceSaysSoAndOpensNothing)
{
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    EXPECT_EQ(OpenSeq(QStringLiteral("NO_SUCH_SEQ")), nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"定義情報を読み込めませんでした。"});
    EXPECT_TRUE(Editors<TfrmSeq>().isEmpty());
}

} // namespace

namespace {

TEST_F(SequenceEditorTest, TheWindowKeepsItsSizeUnderItsOwnKey)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    QMdiSubWindow* sub = main->SubWindowOf(editor);
    ASSERT_NE(sub, nullptr);
    sub->resize(700, 380);
    QPointer<TfrmSeq> guard(editor);
    editor->actExit()->trigger();
    QTRY_VERIFY(guard.isNull());
    TqzRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\SEQ"), false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Width"), 0), 700);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Height"), 0), 380);
    reg.CloseKey();

    editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(main->SubWindowOf(editor)->size(), QSize(700, 380));
}

} // namespace

namespace {

TEST_F(SequenceEditorTest, ThePrivilegesPageGrantsWhatItsMarksChanged)
{
    // A DBA sees the roles the sequence is granted to.
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(admin, nullptr);
    auto* editor = qobject_cast<TfrmSeq*>(
        admin->OpenObject(otSequence, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_SEQ"), omGrant));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabGrant());
    TqzListView* list = editor->fraGrant()->lstGrant();
    QTreeWidgetItem* writer = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("TEASHOP_WRITER"))
            writer = list->topLevelItem(i);
    ASSERT_NE(writer, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(writer).center());
    // ALTER is the first box of a sequence; its left half grants it.
    TqzCheckListBox* boxes = editor->fraGrant()->chkGrant();
    const QRect alter = boxes->visualItemRect(boxes->item(0));
    QTest::mouseClick(boxes->viewport(), Qt::LeftButton, {},
                      QPoint(alter.left() + boxes->BoxColumnWidth() / 2, alter.center().y()));
    EXPECT_TRUE(editor->Modified());
    // Only the frame's statement: nothing is dropped and nothing granted again.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"GRANT ALTER ON TEASHOP.TEA_ORDER_SEQ TO TEASHOP_WRITER", "/"}));

    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    auto session = Open(QStringLiteral("QSADMIN"));
    QStringList privileges;
    for (const TqzGrantRow& row :
         LoadObjectGrants(*session, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_SEQ")))
        privileges << row.Grantee + ":" + row.Privilege;
    EXPECT_EQ(privileges, (QStringList{"TEASHOP_WRITER:ALTER", "TEASHOP_WRITER:SELECT"}));
    // A new sequence has neither a privileges nor a cross-reference page.
    w->actNewExecute(otSequence);
    TfrmSeq* fresh = Editors<TfrmSeq>().last();
    EXPECT_FALSE(fresh->pagObject()->isTabVisible(fresh->pagObject()->indexOf(fresh->tabGrant())));
    EXPECT_FALSE(fresh->pagObject()->isTabVisible(fresh->pagObject()->indexOf(fresh->tabCross())));
}

TEST_F(SequenceEditorTest, TheCrossReferencePageShowsWhatUsesTheSequence)
{
    TfrmSeq* editor = OpenSeq(QStringLiteral("TEA_ORDER_SEQ"), omCross);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabCross());
    const QString usedBy = TfraCross::TreeText(editor->fraCross()->lstTree2());
    EXPECT_TRUE(usedBy.contains(QStringLiteral("TEASHOP."))) << usedBy.toStdString();
    EXPECT_FALSE(editor->Modified());
}

} // namespace

// An emptied source page runs nothing: the sequence, the database link and the refresh group
// are never dropped without the statement that creates them again.
TEST_F(SequenceEditorTest, AnEmptiedSourceIsRefusedByEveryEditorAndDropsNothing)
{
    struct Case
    {
        int type;
        const char* name;
        const char* exists;
    };
    const Case cases[] = {
        {otSequence, "TEA_CYCLE_SEQ",
         "SELECT 1 FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = 'TEASHOP' AND "
         "SEQUENCE_NAME = 'TEA_CYCLE_SEQ'"},
        {otDatabaseLink, "TEA_HQ_LINK",
         "SELECT 1 FROM ALL_DB_LINKS WHERE OWNER = 'TEASHOP' AND DB_LINK LIKE "
         "'TEA\\_HQ\\_LINK%' ESCAPE '\\'"},
        {otRefreshGroup, "TEA_NIGHTLY_RG",
         "SELECT 1 FROM ALL_REFRESH WHERE ROWNER = 'TEASHOP' AND RNAME = "
         "'TEA_NIGHTLY_RG'"},
    };
    auto session = Open(QStringLiteral("QSADMIN"));
    const auto exists = [&session](const char* sql) {
        TqzQuery* query = session->OpenSQL(QString::fromUtf8(sql));
        const bool found = !query->eof();
        query->close();
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exists(c.exists));
        auto* editor = qobject_cast<TqzObjEditor*>(w->OpenObject(c.type, "TEASHOP", c.name, omSource));
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->ActivePage(), editor->tabSource());
        editor->fraMemo()->txtSQL()->Lines()->Clear();
        editor->OnChange();
        EXPECT_TRUE(editor->BuildScript().isEmpty()) << editor->BuildScript().join('\n').toStdString();
        auto log = Record(editor);
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
        EXPECT_TRUE(log->calls.isEmpty());
        EXPECT_TRUE(exists(c.exists));
    }
}
