// The privileges page: the statements for changed marks, the boxes over a selection of
// grantees, and the page on the sample database driven by clicks.

#include "framehostfixture.h"

#include "common/qzobjtype.h"
#include "editors/table/grantmarks.h"
#include "editors/table/rgrant.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

namespace {

// ---------------------------------------------------------------------------------------
// The rules without widgets

TEST(GrantMarks, ChangedMarkGivesItsStatement)
{
    const QString object = QStringLiteral("TEASHOP.TEA_PRODUCT");
    struct Case
    {
        // An empty mark means not granted, "*" granted and "G" granted with the grant option. The
        // statement depends on the pair of loaded and current mark, and equal marks give an empty
        // string.
        const char* loaded;
        const char* current;
        const char* statement;
    } cases[] = {
        {"", "*", "GRANT SELECT ON TEASHOP.TEA_PRODUCT TO QSADMIN"},
        {"", "G", "GRANT SELECT ON TEASHOP.TEA_PRODUCT TO QSADMIN WITH GRANT OPTION"},
        {"*", "G", "GRANT SELECT ON TEASHOP.TEA_PRODUCT TO QSADMIN WITH GRANT OPTION"},
        // The grant option stays: revoking it would cascade to the grantee's own grants.
        {"G", "*", "GRANT SELECT ON TEASHOP.TEA_PRODUCT TO QSADMIN"},
        {"*", "", "REVOKE SELECT ON TEASHOP.TEA_PRODUCT FROM QSADMIN"},
        {"G", "", "REVOKE SELECT ON TEASHOP.TEA_PRODUCT FROM QSADMIN"},
        {"", "", ""},
        {"*", "*", ""},
        {"G", "G", ""},
    };
    // The privilege is passed with a space on either side and must come out trimmed, with single
    // spaces around it in the statement.
    for (const Case& c : cases)
        EXPECT_EQ(GrantChangeStatement(QStringLiteral(" SELECT "), object, QStringLiteral("QSADMIN"),
                                       QString::fromUtf8(c.loaded), QString::fromUtf8(c.current)),
                  QString::fromUtf8(c.statement))
            << c.loaded << " -> " << c.current;
}

// An ordinary object is named as schema and name, each quoted only if it needs to be. A directory
// gets the word DIRECTORY and no schema, whatever schema is passed in.
TEST(GrantMarks, ObjectIsNamedWithSchemaOrAsDirectory)
{
    EXPECT_EQ(GrantObjectText(otTable, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT")),
              QStringLiteral("TEASHOP.TEA_PRODUCT"));
    // Mixed or lower case forces quotes, and a quote inside the name is doubled: a"b becomes
    // "a""b".
    EXPECT_EQ(GrantObjectText(otView, QStringLiteral("Shop"), QStringLiteral("a\"b")),
              QStringLiteral("\"Shop\".\"a\"\"b\""));
    EXPECT_EQ(GrantObjectText(otDirectory, QStringLiteral("SYS"), QStringLiteral("TEA_EXPORT_DIR")),
              QStringLiteral("DIRECTORY TEA_EXPORT_DIR"));
    // A name that is not a plain identifier is quoted as a whole, so the semicolon stays part of
    // the name and does not end the statement.
    EXPECT_EQ(GrantObjectText(otDirectory, QStringLiteral("SYS"), QStringLiteral("dir; DROP")),
              QStringLiteral("DIRECTORY \"dir; DROP\""));
}

// The order of the names matters beyond this test: it is the order of the page's columns and
// boxes. For a table, SELECT is at index 5 and UPDATE at 6, the indexes that the click tests pass
// to ClickBox.
TEST(GrantMarks, PrivilegesFollowTheObjectType)
{
    const auto names = [](int type) {
        QStringList list;
        for (const TqzGrantPrivilege& p : GrantPrivilegesOf(type))
            list << p.Name;
        return list.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(otTable), QStringLiteral("ALTER,DELETE,INDEX,INSERT,REFERENCES,SELECT,UPDATE"));
    EXPECT_EQ(names(otView), QStringLiteral("DELETE,INSERT,SELECT,UPDATE"));
    EXPECT_EQ(names(otMaterializedView), QStringLiteral("DELETE,INSERT,SELECT,UPDATE"));
    for (int type : {otJavaSource, otJavaClass, otJavaResource, otProcedure, otFunction, otPackage,
                     otPackageBody, otType, otTypeBody, otLibrary})
        EXPECT_EQ(names(type), QStringLiteral("EXECUTE")) << type;
    EXPECT_EQ(names(otSequence), QStringLiteral("ALTER,SELECT"));
    EXPECT_EQ(names(otDirectory), QStringLiteral("READ,WRITE"));
    // Types without object privileges, and the unknown type 0, give an empty list and not an
    // error.
    for (int type : {otIndex, otTrigger, otSynonym, otCluster, 0})
        EXPECT_EQ(names(type), QString()) << type;
    // The caption holds the privilege name followed by a Japanese description and labels the box;
    // the column headings use the bare name.
    EXPECT_EQ(GrantPrivilegesOf(otTable).at(4).Caption, QStringLiteral("REFERENCES(制約作成権)"));
    EXPECT_EQ(GrantPrivilegesOf(otDirectory).at(1).Caption, QStringLiteral("WRITE(ディレクトリ書込権)"));
}

// The left box counts the grantees holding the privilege in either form, the right box only those
// with "G". All of them gives checked, some partially checked, none unchecked. For "G" and "*"
// both hold it, so left is checked, but only one of two has the option, so right is partial.
TEST(GrantMarks, BoxesShowHowManySelectedGranteesHoldThePrivilege)
{
    struct Case
    {
        QStringList marks;
        Qt::CheckState left;
        Qt::CheckState right;
    } cases[] = {
        {{""}, Qt::Unchecked, Qt::Unchecked},
        {{"*"}, Qt::Checked, Qt::Unchecked},
        {{"G"}, Qt::Checked, Qt::Checked},
        {{"*", ""}, Qt::PartiallyChecked, Qt::Unchecked},
        {{"G", "*"}, Qt::Checked, Qt::PartiallyChecked},
        {{"G", ""}, Qt::PartiallyChecked, Qt::PartiallyChecked},
        {{"G", "G", "G"}, Qt::Checked, Qt::Checked},
        {{"", "", ""}, Qt::Unchecked, Qt::Unchecked},
    };
    for (const Case& c : cases) {
        const TqzBoxStates states = BoxStatesOf(c.marks);
        EXPECT_EQ(states.Left, c.left) << c.marks.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(states.Right, c.right) << c.marks.join(QLatin1Char('|')).toStdString();
    }
}

// A left box that is unchecked clears the mark, and a checked one gives "*" or "G" depending on
// the right box. A grayed left box stands for a mixed selection that the user did not decide on,
// so each grantee's own mark is kept.
TEST(GrantMarks, ClickSetsGrantedMarksAndLeavesGrayedOnes)
{
    const Qt::CheckState U = Qt::Unchecked, C = Qt::Checked, P = Qt::PartiallyChecked;
    struct Case
    {
        const char* mark;
        Qt::CheckState left;
        Qt::CheckState right;
        const char* after;
    } cases[] = {
        {"", C, U, "*"},
        {"G", C, U, "*"},
        {"*", U, U, ""},
        {"G", U, U, ""},
        {"", C, C, "G"},
        {"*", C, C, "G"},
        {"", P, U, ""},
        {"*", P, U, "*"},
        {"G", P, P, "G"},
        {"", P, P, ""},
        {"*", P, P, "*"},
        // A grayed grant option is kept where it was given and not added where it was not.
        {"G", C, P, "G"},
        {"*", C, P, "*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkAfterClick(QString::fromUtf8(c.mark), c.left, c.right), QString::fromUtf8(c.after))
            << c.mark << " " << c.left << "/" << c.right;
}

// ---------------------------------------------------------------------------------------
// The page on the sample database

class GrantFrameTest : public FrameHostFixture
{
protected:
    TfraGrant* NewFrame(TfrmObject* owner, int objectType)
    {
        NewHost(owner, objectType);
        frame = host->Embed(new TfraGrant);
        // Stands in for the editor's reload by loading the object last given to Show. That is why
        // the tests call Show and not ShowData directly; otherwise a reload would go to an older
        // object or to none.
        host->OnReload = [this] { frame->ShowData(schema, name); };
        return frame;
    }
    void Show(const QString& s, const QString& n)
    {
        schema = s;
        name = n;
        frame->ShowData(s, n);
    }

    // One line per grantee: caption, image, and each current mark ("." for none).
    QString Dump() const
    {
        QString text;
        TqzListView* list = frame->lstGrant();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            // The number in brackets is the image code kept in column 0 under kImageRole.
            text +=
                item->text(0) + QStringLiteral(" [%1] ").arg(item->data(0, TfraGrant::kImageRole).toInt());
            // Starts at 1 because column 0 is the caption. Each privilege column adds one
            // character, so for a table ".....G." is the grant option on SELECT, the sixth
            // privilege.
            for (int c = 1; c < list->columnCount(); ++c)
                text += item->text(c).isEmpty() ? QStringLiteral(".") : item->text(c);
            text += QLatin1Char('\n');
        }
        return text;
    }
    // Returns null if no row has this caption; tests use that to tell whether a grantee is listed.
    QTreeWidgetItem* Item(const QString& caption) const
    {
        TqzListView* list = frame->lstGrant();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == caption)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Each statement is followed by a line holding only "/". With no changed mark the result is an
    // empty string.
    QString Source() const
    {
        QStringList lines;
        frame->GetSource(lines);
        return lines.join(QLatin1Char('\n'));
    }
    QStringList Headers() const
    {
        QStringList headers;
        for (int c = 0; c < frame->lstGrant()->columnCount(); ++c)
            headers << frame->lstGrant()->headerItem()->text(c);
        return headers;
    }

    // A real click on a grantee (with Ctrl: added to the selection).
    void ClickGrantee(const QString& caption, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeWidgetItem* item = Item(caption);
        // In a helper, a failed ASSERT leaves only the helper; the calling test runs on with the
        // selection it had before.
        ASSERT_NE(item, nullptr) << caption.toStdString();
        TqzListView* list = frame->lstGrant();
        // A row outside the visible part could not be hit, so it is scrolled into view before its
        // rectangle is taken.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
    }
    // A real click on the left (grant) or right (grant option) box of a privilege.
    void ClickBox(int index, bool right)
    {
        // The index is the position in the privilege list of the host's object type, so the same
        // number means another privilege on another type of host.
        TqzCheckListBox* boxes = frame->chkGrant();
        const QRect rect = boxes->visualItemRect(boxes->item(index));
        const int column = boxes->BoxColumnWidth();
        // Aims at the middle of the box. With a column width of 20 and a row starting at 0, the
        // left box is hit at 10 and the right one at 30.
        QTest::mouseClick(boxes->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + column / 2 + (right ? column : 0), rect.center().y()));
    }
    // Two characters per privilege, grant box first: "x" checked, "?" partially checked, "."
    // unchecked. "x?" means that all selected grantees hold the privilege but only some may pass
    // it on.
    QString Boxes() const
    {
        QString text;
        TqzCheckListBox* boxes = frame->chkGrant();
        const auto mark = [](Qt::CheckState s) {
            return s == Qt::Checked            ? QLatin1Char('x')
                   : s == Qt::PartiallyChecked ? QLatin1Char('?')
                                               : QLatin1Char('.');
        };
        // The first mark is made a QString so that the plus signs join text; the space after the
        // last pair is trimmed off below.
        for (int i = 0; i < boxes->count(); ++i)
            text += QString(mark(boxes->GetStateL(i))) + mark(boxes->GetStateR(i)) + QLatin1Char(' ');
        return text.trimmed();
    }

    TfraGrant* frame = nullptr;
    // Schema and name of the last Show, kept for the reload callback.
    QString schema;
    QString name;
};

TEST_F(GrantFrameTest, OwnerSeesGranteesOfATableButNoRoles)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));

    EXPECT_EQ(Headers(),
              QStringList({QStringLiteral("ユーザー名"), QStringLiteral("ALTER"), QStringLiteral("DELETE"),
                           QStringLiteral("INDEX"), QStringLiteral("INSERT"), QStringLiteral("REFERENCES"),
                           QStringLiteral("SELECT"), QStringLiteral("UPDATE")}));
    // Seven boxes against eight columns: the user column has no box.
    EXPECT_EQ(frame->chkGrant()->count(), 7);
    EXPECT_EQ(frame->chkGrant()->item(0)->text(), QStringLiteral("ALTER(定義変更権)"));
    EXPECT_EQ(frame->lstGrant()->columnWidth(1), 90);
    // Without DBA mode the grant to the role TEASHOP_READER is not shown.
    EXPECT_EQ(Dump(), QStringLiteral("QSADMIN [2] .....G.\n"));
    // No grantee is selected yet, so there is nothing that a box could apply to.
    EXPECT_FALSE(frame->chkGrant()->isEnabled());
    EXPECT_EQ(Source(), QString());
}

TEST_F(GrantFrameTest, DbaSeesRolesAndEveryoneInShowModeOne)
{
    TfrmObject* w = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(w, nullptr);
    // Roles are listed in DBA mode only, so without it the expected rows could not appear.
    ASSERT_TRUE(w->DBAMODE());
    NewFrame(w, otTable);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_CATEGORY"));
    // PUBLIC carries the same image code as a user, while a role has 68. Only grantees holding
    // something are listed in this mode.
    EXPECT_EQ(Dump(), QStringLiteral("PUBLIC [2] .....*.\nTEASHOP_READER [68] .....*.\n"));

    // Mode 1 lists everyone, with or without a privilege. It is set before Show, which loads the
    // list in that mode.
    frame->rdoShowModeButtons()->button(1)->setChecked(true);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    const QString dump = Dump();
    // Users in name order with the login user's own icon, then PUBLIC, then the roles.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("OLD_CLERK [2] .......\nPERFSTAT [2] .......\n"
                                               "QSADMIN [3] .....G.\n")))
        << dump.toStdString();
    // PUBLIC follows the last user and is not sorted among the names.
    EXPECT_TRUE(
        dump.contains(QStringLiteral("TEAREAD [2] .......\nTEASHOP [2] .......\nPUBLIC [2] .......\n")))
        << dump.toStdString();
    // The roles are looked up one by one, so further roles in the database do not break the test.
    EXPECT_TRUE(dump.contains(QStringLiteral("TEASHOP_READER [68] .....*.\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("DBA [68] .......\n"))) << dump.toStdString();
}

TEST_F(GrantFrameTest, PrivilegesWithoutAColumnAreIgnoredAndNeverRevoked)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    w->ExecuteSQL(QStringLiteral("GRANT SELECT, ALTER ON TEA_ORDER_SEQ TO TEAREAD WITH GRANT OPTION"));
    // A view takes no ALTER: the page of a view host shows only its four columns.
    w->ExecuteSQL(QStringLiteral("GRANT SELECT, INSERT ON TEA_PRODUCT_V TO TEAREAD"));
    NewFrame(w, otView);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_V"));
    // The columns of a view are DELETE, INSERT, SELECT and UPDATE, so ".**." is INSERT and SELECT.
    EXPECT_EQ(Dump(), QStringLiteral("TEAREAD [2] .**.\n"));
    delete host.data();

    NewFrame(w, otSequence);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_SEQ"));
    // A sequence has only ALTER and SELECT, and both were granted with the grant option.
    EXPECT_EQ(Dump(), QStringLiteral("TEAREAD [2] GG\n"));
    // Marks that were loaded and not touched count as unchanged, so nothing is written for them.
    EXPECT_EQ(Source(), QString());
}

// A synonym has no privileges of its own, so there is no privilege column and no box. Mode 1 still
// fills the user column, which shows that the list of users does not depend on there being
// privileges.
TEST_F(GrantFrameTest, HostWithoutPrivilegesShowsOnlyTheUserColumn)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otSynonym);
    frame->rdoShowModeButtons()->button(1)->setChecked(true);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_HQ_ORDERS"));
    EXPECT_EQ(frame->lstGrant()->columnCount(), 1);
    EXPECT_EQ(frame->chkGrant()->count(), 0);
    // Only a lower bound, because the exact number follows from the users and roles in the
    // database.
    EXPECT_GT(frame->lstGrant()->topLevelItemCount(), 3);
    EXPECT_EQ(Source(), QString());
}

// A window is open here, but the page is not inside it. The page must not go looking for one: it
// stays empty with just its user column.
TEST_F(GrantFrameTest, NothingHappensOutsideAnEditorWindow)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    TfraGrant loose;
    loose.ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(loose.lstGrant()->topLevelItemCount(), 0);
    EXPECT_EQ(loose.lstGrant()->columnCount(), 1);
}

TEST_F(GrantFrameTest, ClicksOnTheBoxesChangeTheMarksOfTheSelectedGrantees)
{
    TfrmObject* w = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    // An ASSERT, because the boxes and statements below only make sense from exactly these two
    // rows.
    ASSERT_EQ(Dump(), QStringLiteral("QSADMIN [3] .....G.\nTEASHOP_READER [68] .....*.\n"));

    ClickGrantee(QStringLiteral("QSADMIN"));
    EXPECT_TRUE(frame->chkGrant()->isEnabled());
    EXPECT_EQ(Boxes(), QStringLiteral(".. .. .. .. .. xx .."));
    ClickGrantee(QStringLiteral("TEASHOP_READER"), Qt::ControlModifier);
    // Both hold SELECT but only QSADMIN has the grant option, so the right box turns partial.
    EXPECT_EQ(Boxes(), QStringLiteral(".. .. .. .. .. x? .."));
    // Selecting grantees fills the boxes but is not a change; the editor becomes modified only
    // with the first click on a box.
    EXPECT_FALSE(host->Modified());

    // INSERT for both; SELECT, not touched, keeps each grantee's mark.
    ClickBox(3, false);
    EXPECT_TRUE(host->Modified());
    EXPECT_EQ(Dump(), QStringLiteral("QSADMIN [3] ...*.G.\nTEASHOP_READER [68] ...*.*.\n"));
    // The grant option of UPDATE brings the grant itself.
    ClickBox(6, true);
    EXPECT_EQ(Boxes(), QStringLiteral(".. .. .. x. .. x? xx"));
    EXPECT_EQ(Dump(), QStringLiteral("QSADMIN [3] ...*.GG\nTEASHOP_READER [68] ...*.*G\n"));

    // SELECT taken from the role alone.
    ClickGrantee(QStringLiteral("TEASHOP_READER"));
    // The click above, without Ctrl, replaced the selection, so only the role loses SELECT and
    // QSADMIN keeps its "G".
    ClickBox(5, false);
    EXPECT_EQ(Dump(), QStringLiteral("QSADMIN [3] ...*.GG\nTEASHOP_READER [68] ...*..G\n"));

    // Statements come grantee by grantee in list order, and for each one in column order. The
    // SELECT of QSADMIN is unchanged and gives none, while the role's gives a REVOKE between its
    // INSERT and UPDATE.
    EXPECT_EQ(Source(),
              QStringLiteral("GRANT INSERT ON TEASHOP.TEA_PRODUCT TO QSADMIN\n/\n"
                             "GRANT UPDATE ON TEASHOP.TEA_PRODUCT TO QSADMIN WITH GRANT OPTION\n/\n"
                             "GRANT INSERT ON TEASHOP.TEA_PRODUCT TO TEASHOP_READER\n/\n"
                             "REVOKE SELECT ON TEASHOP.TEA_PRODUCT FROM TEASHOP_READER\n/\n"
                             "GRANT UPDATE ON TEASHOP.TEA_PRODUCT TO TEASHOP_READER WITH GRANT OPTION"
                             "\n/"));
}

TEST_F(GrantFrameTest, AppliedStatementsReloadAsTheMarksShown)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    ClickGrantee(QStringLiteral("QSADMIN"));
    ClickBox(0, false); // ALTER
    ClickBox(5, false); // SELECT taken away
    ClickBox(6, true);  // UPDATE with grant option
    const QString shown = Dump();
    // Starting from ".....G.", the three clicks add ALTER, clear SELECT together with its grant
    // option, and set UPDATE to "G".
    EXPECT_EQ(shown, QStringLiteral("QSADMIN [2] *.....G\n"));

    QStringList script;
    frame->GetSource(script);
    // The lines are run as GetSource returned them, including the "/" lines between the
    // statements.
    w->ExecuteSQLScript(script, false);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    // The marks now come from the database, so equality shows that the statements did what the
    // page displayed. They are also the new loaded marks, which is why no source is left.
    EXPECT_EQ(Dump(), shown);
    EXPECT_EQ(Source(), QString());
    // The focused grantee is selected again after the reload.
    ASSERT_NE(frame->lstGrant()->currentItem(), nullptr);
    EXPECT_TRUE(frame->lstGrant()->currentItem()->isSelected());
    EXPECT_EQ(frame->lstGrant()->currentItem()->text(0), QStringLiteral("QSADMIN"));
    // The boxes follow the restored selection without another click on the grantee.
    EXPECT_EQ(Boxes(), QStringLiteral("x. .. .. .. .. .. xx"));
}

TEST_F(GrantFrameTest, ShowModeButtonReloadsTheEditorWithEveryUser)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    Show(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    ASSERT_EQ(frame->lstGrant()->topLevelItemCount(), 1);

    auto* all = frame->rdoShowModeButtons()->button(1);
    // A radio button reacts only on its indicator and label, not over its whole width, so the
    // click is placed near the left edge.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
    // The page does not reload itself but asks its host, which calls back into Show's object
    // through OnReload.
    EXPECT_EQ(host->Reloads, 1);
    EXPECT_EQ(frame->ShowMode(), 1);
    EXPECT_NE(Item(QStringLiteral("TEAREAD")), nullptr);
    EXPECT_NE(Item(QStringLiteral("PUBLIC")), nullptr);
    // The login user has an image of its own. Here that is TEASHOP; in a window of QSADMIN it is
    // QSADMIN.
    EXPECT_EQ(Item(QStringLiteral("TEASHOP"))->data(0, TfraGrant::kImageRole).toInt(), otLoginUser);

    // A grantee without privileges can be given one only here; back in mode 0 it stays
    // listed once it holds one.
    ClickGrantee(QStringLiteral("TEAREAD"));
    ClickBox(5, false);
    QStringList script;
    frame->GetSource(script);
    EXPECT_EQ(script, QStringList({QStringLiteral("GRANT SELECT ON TEASHOP.TEA_PRODUCT TO TEAREAD"),
                                   QStringLiteral("/")}));
    // Run before the mode changes, because the switch reloads the page and the marks are then read
    // from the database again.
    w->ExecuteSQLScript(script, false);
    auto* granted = frame->rdoShowModeButtons()->button(0);
    QTest::mouseClick(granted, Qt::LeftButton, {}, QPoint(8, granted->height() / 2));
    EXPECT_EQ(host->Reloads, 2);
    EXPECT_EQ(Dump(), QStringLiteral("QSADMIN [2] .....G.\nTEAREAD [2] .....*.\n"));
}

// Directories belong to SYS, yet the statements name only the directory. The columns are READ and
// WRITE, so index 1 is WRITE.
TEST_F(GrantFrameTest, DirectoryPrivilegesNameTheDirectory)
{
    TfrmObject* w = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otDirectory);
    ShowHost();
    Show(QStringLiteral("SYS"), QStringLiteral("TEA_EXPORT_DIR"));
    ASSERT_EQ(Dump(), QStringLiteral("TEASHOP [2] **\nTEASHOP_READER [68] *.\n"));
    ClickGrantee(QStringLiteral("TEASHOP"));
    ClickBox(1, false);
    EXPECT_EQ(Source(), QStringLiteral("REVOKE WRITE ON DIRECTORY TEA_EXPORT_DIR FROM TEASHOP\n/"));
    // The second click brings the mark back to the loaded "*". Statements come from comparing the
    // loaded and current marks, not from counting clicks, so nothing remains to be written.
    ClickBox(1, false);
    EXPECT_EQ(Source(), QString());

    ClickGrantee(QStringLiteral("TEASHOP_READER"));
    ClickBox(1, false);
    QStringList script;
    frame->GetSource(script);
    // TEASHOP was changed and changed back, so only the role's new privilege is in the script.
    EXPECT_EQ(script,
              QStringList({QStringLiteral("GRANT WRITE ON DIRECTORY TEA_EXPORT_DIR TO TEASHOP_READER"),
                           QStringLiteral("/")}));
    w->ExecuteSQLScript(script, false);
    Show(QStringLiteral("SYS"), QStringLiteral("TEA_EXPORT_DIR"));
    EXPECT_EQ(Dump(), QStringLiteral("TEASHOP [2] **\nTEASHOP_READER [68] **\n"));
}

TEST_F(GrantFrameTest, NamesThatNeedQuotesAreQuotedInTheStatements)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    w->ExecuteSQL(QStringLiteral("CREATE TABLE \"Odd Name\" (ID NUMBER)"));
    w->ExecuteSQL(QStringLiteral("GRANT SELECT ON \"Odd Name\" TO TEAREAD"));
    NewFrame(w, otTable);
    ShowHost();
    // The name is given as the database stores it, without quotes; they are added when the
    // statement is built.
    Show(QStringLiteral("TEASHOP"), QStringLiteral("Odd Name"));
    ASSERT_EQ(Dump(), QStringLiteral("TEAREAD [2] .....*.\n"));
    ClickGrantee(QStringLiteral("TEAREAD"));
    // The right box alone is enough: it sets DELETE to "G", which grants the privilege and the
    // option in a single statement.
    ClickBox(1, true);
    QStringList script;
    frame->GetSource(script);
    EXPECT_EQ(
        script,
        QStringList({QStringLiteral("GRANT DELETE ON TEASHOP.\"Odd Name\" TO TEAREAD WITH GRANT OPTION"),
                     QStringLiteral("/")}));
    w->ExecuteSQLScript(script, false);
    Show(QStringLiteral("TEASHOP"), QStringLiteral("Odd Name"));
    // DELETE now shows "G" at the second privilege, and the SELECT granted at the start is still
    // there. This also shows that the quoted name reached the right table.
    EXPECT_EQ(Dump(), QStringLiteral("TEAREAD [2] .G...*.\n"));
}

} // namespace
