// The CONSTRAINT editor in a main window on the sample database: opened from the object list,
// loading each kind of the seed's constraints, adding, switching and replacing constraints
// through the execution window, its refusals, and script output.

#include "constraintfixture.h"

#include "editors/table/constraintmodel.h"
#include "editors/table/fconstraint.h"
#include "editors/table/rstorage.h"
#include "shell/qzgrid.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

class ConstraintEditorTest : public TableEditorFixture
{
protected:
    TfrmConst* OpenConst(const QString& name)
    {
        return qobject_cast<TfrmConst*>(
            w->OpenObject(otConstraint, QStringLiteral("TEASHOP"), name, omDefine));
    }
    std::optional<TqzConstraintDef> Stored(const QString& name)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        return LoadConstraint(*session, QStringLiteral("TEASHOP"), name);
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    static QString Condition(TfrmConst* editor)
    {
        const TEditorStrings* lines = editor->fraCheck()->txtSQL()->Lines();
        QStringList text;
        for (int i = 0; i < lines->Count(); ++i)
            text << lines->Get(i);
        return text.join("\r\n");
    }
    bool StorageVisible(TfrmConst* editor)
    {
        return editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabStorage()));
    }
    // Picks a kind from the type box as a user does.
    static void ChooseKind(TfrmConst* editor, TConstKind kind)
    {
        editor->cmbConstType()->setCurrentIndex(static_cast<int>(kind));
        emit editor->cmbConstType()->activated(static_cast<int>(kind));
    }
    TfrmConst* NewConst(const QString& table, const QString& name)
    {
        auto* editor = OpenConst(QString());
        if (!editor)
            return nullptr;
        Retype(editor->cmbTableName()->lineEdit(), table);
        Retype(editor->txtName(), name);
        // Leaving the table box lists its columns.
        editor->txtName()->setFocus();
        return editor;
    }
};

TEST_F(ConstraintEditorTest, DoubleClickOnASeedPrimaryKeyOpensItOnce)
{
    DoubleClickListItem({"TEASHOP", "CONSTRAINT"}, QStringLiteral("TEA_ORDER_LINE_PK"));
    ASSERT_EQ(Editors<TfrmConst>().size(), 1);
    TfrmConst* editor = Editors<TfrmConst>().first();
    EXPECT_EQ(editor->windowTitle(), "CONSTRAINT - TEASHOP.TEA_ORDER_LINE_PK @ " + w->DatabaseName());
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_ORDER_LINE");
    EXPECT_EQ(editor->cmbConstType()->currentIndex(), 0);
    EXPECT_EQ(editor->pagType()->currentWidget(), editor->tabPrimary());
    EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"ORDER_ID", "LINE_NO"}));
    EXPECT_TRUE(Items(editor->lstTabCol()).startsWith("ORDER_ID"));
    EXPECT_TRUE(editor->chkEnabled()->isChecked());
    EXPECT_TRUE(StorageVisible(editor));
    EXPECT_EQ(editor->pagObject()->indexOf(editor->tabSource()), -1);
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    EXPECT_FALSE(editor->pnlObj()->isEnabled());
    EXPECT_FALSE(editor->Modified());
    editor->UpdateActions();
    EXPECT_FALSE(editor->actCompile()->isEnabled());
    EXPECT_TRUE(editor->actDelete()->isEnabled());

    DoubleClickListItem({"TEASHOP", "CONSTRAINT"}, QStringLiteral("TEA_ORDER_LINE_PK"));
    EXPECT_EQ(Editors<TfrmConst>().size(), 1);
    EXPECT_EQ(OpenConst(QStringLiteral("TEA_ORDER_LINE_PK")), nullptr);
}

TEST_F(ConstraintEditorTest, LoadsEachKindOfTheSeed)
{
    TfrmConst* unique = OpenConst(QStringLiteral("TEA_PRODUCT_CODE_UK"));
    ASSERT_NE(unique, nullptr);
    EXPECT_EQ(unique->cmbConstType()->currentIndex(), 1);
    EXPECT_EQ(unique->pagType()->currentWidget(), unique->tabUnique());
    EXPECT_EQ(Items(unique->lstIdxCol()), QStringList{"PRODUCT_CODE"});
    EXPECT_TRUE(unique->tabUnique()->isAncestorOf(unique->lstIdxCol()));

    const struct
    {
        QString name, parentTable, key;
        QList<TForeignColumn> columns;
        TDeleteAction action;
    } foreignKeys[] = {
        {"TEA_ORDER_LINE_ORDER_FK",
         "TEA_ORDER",
         "TEA_ORDER_PK",
         {{"ORDER_ID", "ORDER_ID"}},
         TDeleteAction::Cascade},
        {"TEA_STAFF_MANAGER_FK",
         "TEA_STAFF",
         "TEA_STAFF_PK",
         {{"STAFF_ID", "MANAGER_ID"}},
         TDeleteAction::SetNull},
        {"TEA_ORDER_SHOP_FK",
         "TEA_SHOP",
         "TEA_SHOP_PK",
         {{"SHOP_CODE", "SHOP_CODE"}},
         TDeleteAction::NoAction},
    };
    for (const auto& fk : foreignKeys) {
        TfrmConst* editor = OpenConst(fk.name);
        ASSERT_NE(editor, nullptr) << fk.name.toStdString();
        EXPECT_EQ(editor->cmbConstType()->currentIndex(), 2);
        EXPECT_EQ(editor->cmbRefSchema()->currentText(), "TEASHOP");
        EXPECT_EQ(editor->cmbRefTable()->currentText(), fk.parentTable);
        EXPECT_EQ(editor->cmbRefIndex()->currentText(), fk.key);
        EXPECT_TRUE(editor->rdoDeleteAction(fk.action)->isChecked()) << fk.name.toStdString();
        ASSERT_EQ(editor->grdForeign()->RowCount(), fk.columns.size() + 1);
        for (int r = 0; r < fk.columns.size(); ++r) {
            EXPECT_EQ(editor->grdForeign()->Cells(0, r + 1), fk.columns[r].Parent);
            EXPECT_EQ(editor->grdForeign()->Cells(1, r + 1), fk.columns[r].Child);
        }
        EXPECT_FALSE(StorageVisible(editor));
        EXPECT_EQ(editor->Edited().ForeignColumns, fk.columns);
    }

    TfrmConst* check = OpenConst(QStringLiteral("TEA_ORDER_STATUS_CK"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->cmbConstType()->currentIndex(), 3);
    EXPECT_EQ(Condition(check), "STATUS IN ('NEW', 'PAID', 'SHIPPED', 'CANCELLED')");
    EXPECT_FALSE(StorageVisible(check));
}

TEST_F(ConstraintEditorTest, TheIndexStorageIsReadUnderTheConstraintsName)
{
    TfrmConst* editor = OpenConst(QStringLiteral("TEA_PRODUCT_PK"));
    ASSERT_NE(editor, nullptr);
    auto session = Open(QStringLiteral("QSADMIN"));
    const std::optional<TConstraintIndex> index =
        LoadConstraintIndex(*session, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_PK"));
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(editor->fraStorage()->txtPctFree->text(), index->PctFree);
    EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), index->Tablespace);
    EXPECT_FALSE(index->Tablespace.isEmpty());
}

TEST_F(ConstraintEditorTest, AStatusChangeIsSwitchedInPlaceAndOtherChangesReplaceTheConstraint)
{
    TfrmConst* editor = OpenConst(QStringLiteral("TEA_PRODUCT_CODE_UK"));
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->chkEnabled(), Qt::LeftButton);
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(
        editor->BuildScript(),
        (QStringList{"ALTER TABLE TEASHOP.TEA_PRODUCT MODIFY CONSTRAINT TEA_PRODUCT_CODE_UK DISABLE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->chkEnabled()->isChecked());
    ASSERT_TRUE(Stored("TEA_PRODUCT_CODE_UK").has_value());
    EXPECT_FALSE(Stored("TEA_PRODUCT_CODE_UK")->Enabled);

    // Another key column and the status together: dropped and added again.
    QTest::mouseClick(editor->chkEnabled(), Qt::LeftButton);
    editor->lstTabCol()->findItems("NAME", Qt::MatchExactly).first()->setSelected(true);
    QTest::mouseClick(editor->btnIns(), Qt::LeftButton);
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER TABLE TEASHOP.TEA_PRODUCT DROP CONSTRAINT TEA_PRODUCT_CODE_UK", "/",
                           "ALTER TABLE TEASHOP.TEA_PRODUCT ADD CONSTRAINT TEA_PRODUCT_CODE_UK",
                           "UNIQUE (PRODUCT_CODE, NAME)", "ENABLE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
    EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"PRODUCT_CODE", "NAME"}));
    ASSERT_TRUE(Stored("TEA_PRODUCT_CODE_UK").has_value());
    EXPECT_EQ(Stored("TEA_PRODUCT_CODE_UK")->Columns, (QStringList{"PRODUCT_CODE", "NAME"}));
    EXPECT_TRUE(Stored("TEA_PRODUCT_CODE_UK")->Enabled);
}

TEST_F(ConstraintEditorTest, ANewCheckConstraintKeepsItsLinesThroughTheDatabase)
{
    TfrmConst* editor = NewConst(QStringLiteral("TEA_CUSTOMER"), QStringLiteral("TEA_CUSTOMER_POINTS_CK"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "CONSTRAINT - 新規");
    EXPECT_TRUE(Items(editor->lstTabCol()).contains("POINTS"));
    ChooseKind(editor, TConstKind::Check);
    EXPECT_EQ(editor->pagType()->currentWidget(), editor->tabCheck());
    EXPECT_FALSE(StorageVisible(editor));
    editor->fraCheck()->txtSQL()->setFocus();
    QTest::keyClicks(editor->fraCheck()->txtSQL(), "POINTS >= 0 -- never negative");
    QTest::keyClick(editor->fraCheck()->txtSQL(), Qt::Key_Return);
    QTest::keyClicks(editor->fraCheck()->txtSQL(), "AND POINTS < 1000000");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER TABLE TEASHOP.TEA_CUSTOMER ADD CONSTRAINT TEA_CUSTOMER_POINTS_CK",
                           "CHECK (POINTS >= 0 -- never negative", "AND POINTS < 1000000)", "ENABLE", "/"}));

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "CONSTRAINT - TEASHOP.TEA_CUSTOMER_POINTS_CK @ " + w->DatabaseName());
    EXPECT_EQ(Condition(editor), "POINTS >= 0 -- never negative\r\nAND POINTS < 1000000");
    EXPECT_FALSE(editor->pnlObj()->isEnabled());

    // Deleted after the question, without a preview.
    const ScriptedPrompter prompter([](QDialog& d) {
        return ScriptedPrompter::press(d, d.findChildren<QPushButton*>().size() > 1 ? IDYES : IDOK);
    });
    editor->actDelete()->trigger();
    EXPECT_EQ(prompter.texts(),
              (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_FALSE(Stored("TEA_CUSTOMER_POINTS_CK").has_value());
}

TEST_F(ConstraintEditorTest, ANewUniqueKeyFromTheColumnButtons)
{
    TfrmConst* editor = NewConst(QStringLiteral("TEA_SHOP"), QStringLiteral("TEA_SHOP_PHONE_UK"));
    ASSERT_NE(editor, nullptr);
    ChooseKind(editor, TConstKind::Unique);
    EXPECT_TRUE(StorageVisible(editor));
    EXPECT_TRUE(editor->tabUnique()->isAncestorOf(editor->lstTabCol()));
    QTest::mouseClick(editor->btnInsAll(), Qt::LeftButton);
    EXPECT_EQ(Items(editor->lstIdxCol()), Items(editor->lstTabCol()));
    QTest::mouseClick(editor->btnDelAll(), Qt::LeftButton);
    EXPECT_TRUE(Items(editor->lstIdxCol()).isEmpty());
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"列を指定して下さい。"});
    }
    // Enter on a selected table column adds it; Delete on a key column takes it out again.
    editor->lstTabCol()->setFocus();
    editor->lstTabCol()->setCurrentRow(Items(editor->lstTabCol()).indexOf("PHONE"));
    QTest::keyClick(editor->lstTabCol(), Qt::Key_Return);
    editor->lstTabCol()->setCurrentRow(Items(editor->lstTabCol()).indexOf("NAME"));
    QTest::keyClick(editor->lstTabCol(), Qt::Key_Return);
    EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"PHONE", "NAME"}));
    editor->lstIdxCol()->setFocus();
    editor->lstIdxCol()->setCurrentRow(1);
    QTest::keyClick(editor->lstIdxCol(), Qt::Key_Delete);
    EXPECT_EQ(Items(editor->lstIdxCol()), QStringList{"PHONE"});

    // With the storage clauses shown, the add statement carries them.
    AppOption.ShowStorageSource = true;
    const QStringList script = editor->BuildScript();
    AppOption.ShowStorageSource = false;
    ASSERT_GE(script.size(), 5);
    EXPECT_EQ(script.mid(0, 3), (QStringList{"ALTER TABLE TEASHOP.TEA_SHOP ADD CONSTRAINT TEA_SHOP_PHONE_UK",
                                             "UNIQUE (PHONE)", "USING INDEX"}));
    EXPECT_EQ(script.mid(script.size() - 2), (QStringList{"ENABLE", "/"}));

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
    ASSERT_TRUE(Stored("TEA_SHOP_PHONE_UK").has_value());
    EXPECT_EQ(Stored("TEA_SHOP_PHONE_UK")->Kind, TConstKind::Unique);
    EXPECT_EQ(Stored("TEA_SHOP_PHONE_UK")->Columns, QStringList{"PHONE"});
}

TEST_F(ConstraintEditorTest, ANewForeignKeyMapsTheChosenKeysColumns)
{
    TfrmConst* editor = NewConst(QStringLiteral("TEA_ORDER"), QStringLiteral("TEA_ORDER_STAFF_FK"));
    ASSERT_NE(editor, nullptr);
    ChooseKind(editor, TConstKind::Foreign);
    EXPECT_EQ(editor->cmbRefSchema()->currentText(), "TEASHOP");
    Retype(editor->cmbRefTable()->lineEdit(), QStringLiteral("TEA_STAFF"));
    // The parent's indexes are offered when the box drops down.
    editor->cmbRefIndex()->showPopup();
    EXPECT_GE(editor->cmbRefIndex()->findText("TEA_STAFF_PK"), 0);
    editor->cmbRefIndex()->hidePopup();
    Retype(editor->cmbRefIndex()->lineEdit(), QStringLiteral("TEA_STAFF_PK"));
    editor->txtName()->setFocus();
    ASSERT_EQ(editor->grdForeign()->RowCount(), 2);
    EXPECT_EQ(editor->grdForeign()->Cells(0, 1), "STAFF_ID");
    EXPECT_EQ(editor->grdForeign()->Cells(1, 1), "");

    // The empty table column is refused before anything runs.
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"列を指定して下さい。"});
    }
    QStringList pick;
    editor->grdForeign()->OnGetPickListitems(1, 1, pick);
    EXPECT_EQ(pick, Items(editor->lstTabCol()));
    editor->grdForeign()->SetEditText(1, 1, QStringLiteral("STAFF_ID"));
    QTest::mouseClick(editor->rdoDeleteAction(TDeleteAction::SetNull), Qt::LeftButton);
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER ADD CONSTRAINT TEA_ORDER_STAFF_FK",
                           "FOREIGN KEY (STAFF_ID) REFERENCES TEASHOP.TEA_STAFF(STAFF_ID) ON DELETE SET NULL",
                           "ENABLE", "/"}));
    // Leaving the reference boxes without another key keeps the mapped column.
    editor->cmbRefSchema()->setFocus();
    editor->txtName()->setFocus();
    EXPECT_EQ(editor->grdForeign()->Cells(1, 1), "STAFF_ID");

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
    const std::optional<TqzConstraintDef> stored = Stored("TEA_ORDER_STAFF_FK");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->RefTable, "TEA_STAFF");
    EXPECT_EQ(stored->DeleteAction, TDeleteAction::SetNull);
    EXPECT_EQ(stored->ForeignColumns, (QList<TForeignColumn>{{"STAFF_ID", "STAFF_ID"}}));
}

TEST_F(ConstraintEditorTest, AForeignKeyOnATableUnderAQuotedNameLoadsAndIsReplacedOnIt)
{
    int n = 0;
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        SCOPED_TRACE(h.Name);
        const QString table = h.qualified(QStringLiteral("TEASHOP"));
        const QString key = QStringLiteral("hostile_pk%1").arg(++n);
        const QString fk = QStringLiteral("HOSTILE_FK%1").arg(n);
        auto session = Open(QStringLiteral("TEASHOP"));
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (ID NUMBER(5), PARENT NUMBER(5))"),
              QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT \"") + key +
                  QStringLiteral("\" PRIMARY KEY (ID)"),
              QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") + fk +
                  QStringLiteral(" FOREIGN KEY (PARENT) REFERENCES ") + table + QStringLiteral(" (ID)")})
            session->ExecuteSQL(sql);
        TfrmConst* editor = OpenConst(fk);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->cmbTableName()->currentText(), h.name());
        EXPECT_EQ(editor->cmbRefSchema()->currentText(), "TEASHOP");
        EXPECT_EQ(editor->cmbRefTable()->currentText(), h.name());
        EXPECT_EQ(editor->cmbRefIndex()->currentText(), key);
        EXPECT_EQ(Items(editor->lstTabCol()), (QStringList{"ID", "PARENT"}));

        QTest::mouseClick(editor->rdoDeleteAction(TDeleteAction::Cascade), Qt::LeftButton);
        EXPECT_EQ(editor->BuildScript(),
                  (QStringList{
                      QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP CONSTRAINT ") + fk, "/",
                      QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") + fk,
                      QStringLiteral("FOREIGN KEY (PARENT) REFERENCES ") + table +
                          QStringLiteral("(ID) ON DELETE CASCADE"),
                      "ENABLE", "/"}));
        editor->actCompile()->trigger();
        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
        const std::optional<TqzConstraintDef> stored = Stored(fk);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->Table, h.name());
        EXPECT_EQ(stored->RefTable, h.name());
        EXPECT_EQ(stored->DeleteAction, TDeleteAction::Cascade);
        editor->parentWidget()->close();

        // A new constraint opened for the table starts on it.
        TfrmConst* added = TfrmConst::Create(*w, QStringLiteral("TEASHOP"), QString(), h.name());
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->cmbTableName()->currentText(), h.name());
        EXPECT_EQ(Items(added->lstTabCol()), (QStringList{"ID", "PARENT"}));
        added->parentWidget()->close();
    }
    // A new constraint in a schema under a quoted name refers to that schema at first.
    TfrmConst* other = TfrmConst::Create(*w, QStringLiteral("qs lower"), QString(), QString());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->cmbRefSchema()->currentText(), "qs lower");
    other->parentWidget()->close();
}

TEST_F(ConstraintEditorTest, RefusalsComeInOrderAndRunNothing)
{
    TfrmConst* editor = OpenConst(QString());
    ASSERT_NE(editor, nullptr);
    auto log = Record(editor);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->Compile(nullptr);
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_ORDER"));
    ChooseKind(editor, TConstKind::Foreign);
    Retype(editor->cmbRefSchema()->lineEdit(), QString());
    editor->Compile(nullptr);
    Retype(editor->cmbRefSchema()->lineEdit(), QStringLiteral("TEASHOP"));
    editor->Compile(nullptr);
    Retype(editor->cmbRefTable()->lineEdit(), QStringLiteral("TEA_STAFF"));
    editor->Compile(nullptr);
    Retype(editor->cmbRefIndex()->lineEdit(), QStringLiteral("TEA_STAFF_PK"));
    editor->Compile(nullptr);
    Retype(editor->txtName(), QStringLiteral("X_FK"));
    ChooseKind(editor, TConstKind::Primary);
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), (QStringList{"テーブルを設定して下さい。", "スキーマを設定して下さい。",
                                             "親テーブルを設定して下さい。", "インデックスを設定して下さい。",
                                             "名前を入力して下さい。", "列を指定して下さい。"}));
    EXPECT_TRUE(log->calls.isEmpty());
}

TEST_F(ConstraintEditorTest, ScriptOutputWritesTheAddStatementOnly)
{
    ScriptOption.Pct = ScriptOption.Trn = ScriptOption.TBS = ScriptOption.Storage = ScriptOption.CacheLog =
        false;
    EXPECT_EQ(Script(w, otConstraint, "TEASHOP", "TEA_ORDER_STATUS_CK"),
              "ALTER TABLE TEA_ORDER ADD CONSTRAINT TEA_ORDER_STATUS_CK\r\n"
              "CHECK (STATUS IN ('NEW', 'PAID', 'SHIPPED', 'CANCELLED'))\r\nENABLE\r\n/\r\n");
    EXPECT_EQ(Script(w, otConstraint, "TEASHOP", "TEA_ORDER_LINE_PK"),
              "ALTER TABLE TEA_ORDER_LINE ADD CONSTRAINT TEA_ORDER_LINE_PK\r\n"
              "PRIMARY KEY (ORDER_ID, LINE_NO)\r\nENABLE\r\n/\r\n");
    EXPECT_EQ(Script(w, otConstraint, "TEASHOP", "NO_SUCH_CONSTRAINT"), "");

    // The storage script options bring the index storage, which a table borrows.
    ScriptOption.TBS = true;
    const QString withStorage = Script(w, otConstraint, "TEASHOP", "TEA_ORDER_LINE_PK");
    QStringList borrowed;
    TfrmConst::GetStorageScript(*w, smText, "TEASHOP", "TEA_ORDER_LINE_PK", borrowed);
    QStringList none;
    TfrmConst::GetStorageScript(*w, smText, "TEASHOP", "TEA_ORDER_STATUS_CK", none);
    ScriptOption.TBS = false;
    EXPECT_TRUE(withStorage.contains("PRIMARY KEY (ORDER_ID, LINE_NO)\r\nUSING INDEX\r\n"))
        << withStorage.toStdString();
    ASSERT_FALSE(borrowed.isEmpty());
    EXPECT_EQ(borrowed.last(), "        ENABLE");
    for (const QString& line : borrowed)
        EXPECT_TRUE(line.startsWith("        ")) << line.toStdString();
    EXPECT_TRUE(none.isEmpty());
    // In a window with the storage clauses hidden nothing is borrowed.
    QStringList shown;
    TfrmConst::GetStorageScript(*w, smShow, "TEASHOP", "TEA_ORDER_LINE_PK", shown);
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace

// A CHECK changed so that its condition ends in a "--" comment is dropped and added again as
// typed; when the ADD fails after the DROP, the old constraint is added back.
TEST_F(ConstraintEditorTest, AChangedCheckEndingInACommentRunsAndAFailingAddKeepsTheOldOne)
{
    const QString original = "STATUS IN ('NEW', 'PAID', 'SHIPPED', 'CANCELLED')";
    ASSERT_EQ(Stored("TEA_ORDER_STATUS_CK")->Condition, original);
    const QString commented = "STATUS IN ('NEW', 'PAID', 'SHIPPED', 'CANCELLED', 'HELD') -- keep known";
    {
        TfrmConst* editor = OpenConst(QStringLiteral("TEA_ORDER_STATUS_CK"));
        ASSERT_NE(editor, nullptr);
        editor->fraCheck()->txtSQL()->Lines()->SetText(commented);
        editor->OnChange();
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << Log().toStdString();
        ASSERT_TRUE(Stored("TEA_ORDER_STATUS_CK").has_value());
        // The sample database keeps the condition without its comment.
        EXPECT_TRUE(Stored("TEA_ORDER_STATUS_CK")->Condition.startsWith(commented.section(" --", 0, 0)));
        editor->SetModified(false);
        editor->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TfrmConst* editor = OpenConst(QStringLiteral("TEA_ORDER_STATUS_CK"));
    ASSERT_NE(editor, nullptr);
    editor->fraCheck()->txtSQL()->Lines()->SetText(original);
    editor->OnChange();
    database->injectError({QStringLiteral("ADD CONSTRAINT TEA_ORDER_STATUS_CK"), 2293, 1, QString()});
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"制約の変更に失敗したため、元の制約を作成し直しました。"});
    ASSERT_TRUE(Stored("TEA_ORDER_STATUS_CK").has_value());
    EXPECT_TRUE(Stored("TEA_ORDER_STATUS_CK")->Condition.startsWith(commented.section(" --", 0, 0)));
    EXPECT_TRUE(editor->Modified());
}
