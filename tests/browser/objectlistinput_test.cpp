// The object list under the keyboard and the mouse: Enter and Delete, renaming in place
// (which items, upper case, nothing sent when unchanged, the caption back after a failure),
// the drag data the list produces and the drops it refuses, and the copy and paste keys
// that follow the focus between the list and the find box.

#include "objectlistfixture.h"

#include "browser/objectlistview.h"
#include "browser/objectscripttext.h"
#include "common/qzobjectdrag.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubwidgets.h"
#include "common/testprompter.h"
#include "shell/qzstdctl.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QTest>

namespace {

class ObjectListInputTest : public ObjectListFixture
{
protected:
    void TearDown() override
    {
        TqzObjectEditors::Unregister(otTable);
        TfrmObject::UnregisterAction(QStringLiteral("actCopy"));
        ObjectListFixture::TearDown();
    }

    // The open caption editor; closed ones wait for their deferred delete, hidden.
    QLineEdit* Editor() const
    {
        for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Types text into the open caption editor and ends the edit with the key.
    void TypeCaption(const QString& text, Qt::Key end = Qt::Key_Return)
    {
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr) << "no caption editor";
        editor->selectAll();
        // Key clicks carry Latin-1 only: other text arrives as an input method commits it.
        bool latin1 = true;
        for (const QChar c : text)
            latin1 = latin1 && c.unicode() < 0x100;
        if (latin1) {
            QTest::keyClicks(editor, text);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(editor, &commit);
        }
        QTest::keyClick(editor, end);
        // Enter ends the edit through a queued call.
        QTRY_VERIFY(!qobject_cast<TqzObjectListView*>(list)->IsEditing());
        // The Escape key stays noted for a loop until the application waits idle.
        IsEscapePressed();
    }
};

} // namespace

TEST_F(ObjectListInputTest, EnterOpensAndDeleteDrops)
{
    QStringList opened;
    TqzObjectEditor editor;
    editor.Open = [&](TfrmObject&, const TqzOpenRequest& r) -> QWidget* {
        opened << r.ObjectName;
        return nullptr;
    };
    TqzObjectEditors::Register(otTable, editor);
    w->ExecuteSQL(QStringLiteral("CREATE TABLE KEY_T (ID NUMBER)"));
    Select(w, {"TEASHOP", "TABLE"});

    Pick("KEY_T");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{"KEY_T"});

    Pick("KEY_T");
    ScriptedPrompter prompter([](QDialog& d) {
        return ScriptedPrompter::press(
            d, static_cast<TqzMessageDialog&>(d).buttonIds().front() == IDYES ? IDYES : IDOK);
    });
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(prompter.texts(),
              (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_EQ(Item("KEY_T"), nullptr);
    EXPECT_FALSE(Exists("KEY_T"));
}

TEST_F(ObjectListInputTest, OnlyOwnTablesViewsSequencesAndSynonymsAreRenamed)
{
    {
        auto dba = Open(QStringLiteral("QSADMIN"));
        dba->ExecuteSQL("CREATE TABLE QS_OWN_T (ID NUMBER)");
        dba->ExecuteSQL("GRANT SELECT ON QS_OWN_T TO TEASHOP");
    }
    const ScriptedPrompter noDialog;
    const struct
    {
        QStringList Path;
        const char* Name;
        bool Edits;
    } cases[] = {
        {{"TEASHOP", "TABLE"}, "TEA_SHOP", true},
        {{"TEASHOP", "VIEW"}, "TEA_PRODUCT_V", true},
        {{"TEASHOP", "SEQUENCE"}, "TEA_ORDER_SEQ", true},
        {{"TEASHOP", "PROCEDURE"}, "TEA_RECALC_POINTS", false},
        {{"TEASHOP", "INDEX"}, "TEA_SHOP_PK", false},
        {{"PUBLIC", "SYNONYM"}, "TEA_CATEGORY", false},
        {{"QSADMIN", "TABLE"}, "QS_OWN_T", false},
    };
    for (const auto& c : cases) {
        Select(w, c.Path);
        const QString name = QString::fromLatin1(c.Name);
        QTreeWidgetItem* item = Pick(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        QTest::keyClick(list, Qt::Key_F2);
        EXPECT_EQ(qobject_cast<TqzObjectListView*>(list)->IsEditing(), c.Edits) << name.toStdString();
        EXPECT_EQ(Editor() != nullptr, c.Edits) << name.toStdString();
        EXPECT_EQ(w->Action("actRename")->isEnabled(), c.Edits) << name.toStdString();
        if (Editor())
            TypeCaption(QString(), Qt::Key_Escape);
    }
    EXPECT_TRUE(Changes().isEmpty());
}

TEST_F(ObjectListInputTest, RenameUpperCasesSendsOnlyChangesAndKeepsTheOldCaptionOnFailure)
{
    w->ExecuteSQL(QStringLiteral("CREATE TABLE REN_T (ID NUMBER)"));
    w->ExecuteSQL(QStringLiteral("CREATE TABLE REN_TAKEN (ID NUMBER)"));
    Select(w, {"TEASHOP", "TABLE"});

    // The same name typed in lower case is the same name: nothing is sent.
    QTreeWidgetItem* item = Pick("REN_T");
    QTest::keyClick(list, Qt::Key_F2);
    TypeCaption("ren_t");
    EXPECT_EQ(item->text(0), "REN_T");
    EXPECT_TRUE(Changes().isEmpty());

    // Through the menu's command; the new name is upper-cased, the list not re-read.
    w->Action("actRename")->trigger();
    TypeCaption("ren_new");
    EXPECT_EQ(item->text(0), "REN_NEW");
    EXPECT_EQ(Changes(), QStringList{"RENAME REN_T TO REN_NEW"});
    EXPECT_TRUE(Exists("REN_NEW"));
    EXPECT_EQ(Item("REN_NEW"), item) << "the item keeps its place";

    // A name in use: the error is shown and the caption goes back.
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    QTest::keyClick(list, Qt::Key_F2);
    TypeCaption("REN_TAKEN");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().front().startsWith("ORA-00955")) << prompter.texts().front().toStdString();
    EXPECT_EQ(item->text(0), "REN_NEW");
    EXPECT_TRUE(Exists("REN_NEW"));

    // Escape ends the edit without a statement; Enter in the editor opens nothing.
    const int sent = Changes().size();
    QTest::keyClick(list, Qt::Key_F2);
    TypeCaption("OTHER", Qt::Key_Escape);
    EXPECT_EQ(item->text(0), "REN_NEW");
    EXPECT_EQ(Changes().size(), sent);
}

TEST_F(ObjectListInputTest, NamesThatNeedQuotesAreRenamedByTheirOwnNamesAndEdgeBlanksAreDropped)
{
    for (const HostileName& h : kHostileNames)
        w->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
    Select(w, {"TEASHOP"});
    for (const HostileName& h : kHostileNames) {
        QTreeWidgetItem* item = Pick(h.name());
        ASSERT_NE(item, nullptr) << h.Name;
        // The caption left as it was, lower case and all: nothing is sent.
        const qsizetype before = Changes().size();
        QTest::keyClick(list, Qt::Key_F2);
        TypeCaption(QString());
        EXPECT_EQ(Changes().size(), before) << h.Name;
        EXPECT_EQ(item->text(0), h.name());

        // Blanks typed at the ends are no part of the new name.
        const qsizetype sent = Changes().size();
        const QString renamed = QLocale().toUpper(h.name() + QStringLiteral("_2"));
        QTest::keyClick(list, Qt::Key_F2);
        TypeCaption(QStringLiteral("  ") + h.name() + QStringLiteral("_2 "));
        ASSERT_EQ(Changes().size(), sent + 1) << h.Name;
        EXPECT_EQ(Changes().last(), "RENAME " + h.quoted() + " TO " + QuoteIdentifier(renamed));
        EXPECT_EQ(item->text(0), renamed);
        EXPECT_TRUE(Exists(renamed)) << h.Name;
        EXPECT_FALSE(Exists(h.name())) << h.Name;
    }
}

TEST_F(ObjectListInputTest, WithLowerCaseNamesTheTypedCaseIsKeptAndQuoted)
{
    AppOption.UseLowerName = true;
    w->ExecuteSQL(QStringLiteral("CREATE TABLE EMP (ID NUMBER)"));
    Select(w, {"TEASHOP", "TABLE"});
    QTreeWidgetItem* item = Pick("EMP");
    QTest::keyClick(list, Qt::Key_F2);
    TypeCaption("Emp");
    EXPECT_EQ(Changes(), QStringList{"RENAME \"EMP\" TO \"Emp\""});
    EXPECT_EQ(item->text(0), "Emp");
    EXPECT_TRUE(Exists("Emp"));
}

TEST_F(ObjectListInputTest, DragsCarryTheSelectedObjectsAndTheListTakesNoDrop)
{
    Select(w, {"TEASHOP"});
    list->clearSelection();
    for (const char* name : {"TEA_SHOP", "TEA_PRODUCT_V", "TEA_TAX"})
        Item(QString::fromLatin1(name))->setSelected(true);
    QList<QTreeWidgetItem*> items = list->selectedItems();
    // What the view builds when a drag starts.
    QMimeData* data = list->model()->mimeData(list->selectionModel()->selectedIndexes());
    ASSERT_NE(data, nullptr);
    const TObjectDrag drag = ReadObjectDragData(data);
    EXPECT_EQ(drag.source, TObjectDragSource::ObjectList);
    EXPECT_EQ(drag.sessionId, w->MYSID());
    EXPECT_NE(drag.sessionId, 0);
    QStringList objects;
    for (const TDraggedObject& o : drag.objects)
        objects << QStringLiteral("%1.%2 %3 %4").arg(o.owner, o.name, o.type).arg(o.imageIndex);
    QStringList expected;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            expected << "TEASHOP." + list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(2) +
                            " " + QString::number(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    EXPECT_EQ(objects, expected);
    EXPECT_EQ(objects, (QStringList{"TEASHOP.TEA_PRODUCT_V VIEW 47", "TEASHOP.TEA_SHOP TABLE 45",
                                    "TEASHOP.TEA_TAX FUNCTION 52"}));

    // The list's own objects dragged over it: refused.
    const QPoint at = list->visualItemRect(items.front()).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_FALSE(move.isAccepted());
    delete data;
}

TEST_F(ObjectListInputTest, CopyKeysWorkOnTextInTheFindBoxAndOnObjectsInTheList)
{
    TfrmObject::RegisterAction(QStringLiteral("actCopy"), [](TfrmObject&) {});
    Select(w, {"TEASHOP", "TABLE"});
    QAction* copy = w->Action("actCopy");
    QAction* paste = w->Action("actPaste");
    const QList<QKeySequence> copyKeys = main->Action("actEditCopy")->shortcuts();
    const QList<QKeySequence> pasteKeys = main->Action("actEditPaste")->shortcuts();
    ASSERT_FALSE(copyKeys.isEmpty());
    Pick("TEA_SHOP");
    QTRY_VERIFY(list->hasFocus());
    EXPECT_EQ(copy->shortcuts(), copyKeys);

    // In the find box the keys are the box's own: they copy its text.
    QLineEdit* find = w->cmbFind()->lineEdit();
    find->setFocus();
    QTRY_VERIFY(find->hasFocus());
    EXPECT_TRUE(copy->shortcuts().isEmpty());
    EXPECT_TRUE(paste->shortcuts().isEmpty());
    find->setText("TEA_ORDER");
    QTest::keyClick(find, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(find, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "TEA_ORDER");

    // Back in the list they act on objects again.
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    EXPECT_EQ(copy->shortcuts(), copyKeys);
    EXPECT_EQ(paste->shortcuts(), pasteKeys);

    // Only both empty are given back: a key set meanwhile stays.
    find->setFocus();
    QTRY_VERIFY(find->hasFocus());
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    EXPECT_EQ(copy->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_K)});
    EXPECT_TRUE(paste->shortcuts().isEmpty());

    // The find box shows upper case unless lower-case names are on.
    EXPECT_EQ(w->cmbFind()->CharCase(), TEditCharCase::ecUpperCase);
    AppOption.UseLowerName = true;
    find->setFocus();
    QTRY_VERIFY(find->hasFocus());
    EXPECT_EQ(w->cmbFind()->CharCase(), TEditCharCase::ecNormal);
}

TEST_F(ObjectListInputTest, ConstraintTypeLookup)
{
    EXPECT_EQ(w->GetConstraintType("TEASHOP", "TEA_SHOP_PK"), "P");
    EXPECT_EQ(w->GetConstraintType("TEASHOP", "NO_SUCH_CONSTRAINT"), "");
    EXPECT_EQ(w->GetConstraintType("TEASHOP'", "X' OR 'A'='A"), "") << "values are literals";
}

TEST_F(ObjectListInputTest, ConstraintLookupsFindHostileNamesAsTheDictionaryHoldsThem)
{
    // Each name is a key constraint of one table and a check constraint of another.
    int table = 0;
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        const QString key = QStringLiteral("TEASHOP.HK_%1").arg(++table);
        const QString check = QStringLiteral("TEASHOP.HC_%1").arg(table);
        w->ExecuteSQL(QStringLiteral("CREATE TABLE ") + key + QStringLiteral(" (ID NUMBER CONSTRAINT ") +
                      h.quoted() + QStringLiteral(" PRIMARY KEY)"));
        EXPECT_EQ(w->GetConstraintType("TEASHOP", h.name()), "P");
        EXPECT_TRUE(IsKeyConstraintIndex(*w, "TEASHOP", h.name()));
        w->ExecuteSQL(QStringLiteral("DROP TABLE ") + key);
        w->ExecuteSQL(QStringLiteral("CREATE TABLE ") + check + QStringLiteral(" (ID NUMBER CONSTRAINT ") +
                      h.quoted() + QStringLiteral(" CHECK (ID > 0))"));
        EXPECT_EQ(w->GetConstraintType("TEASHOP", h.name()), "C");
        EXPECT_FALSE(IsKeyConstraintIndex(*w, "TEASHOP", h.name()));
        EXPECT_EQ(w->GetConstraintType("TEASHOP", h.name().toUpper() + QStringLiteral("_X")), "");
    }
    EXPECT_FALSE(IsKeyConstraintIndex(*w, "TEASHOP'", "X' OR 'A'='A"));
}
