// Copy and paste of objects: the rewrite rules of the paste script by type (golden texts), the
// copy buffer (refused types, the clipboard, emptied when a window closes, kept by a paste),
// and pastes into QSADMIN's schema on the sample database through the preview and the
// execution window, with script writers that write the DDL these objects have.

#include "objectwindowfixture.h"

#include "browser/fobjectlistactions.h"
#include "browser/objectcopy.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/testprompter.h"
#include "editor/heditor.h"
#include "platform/db/qzquery.h"
#include "shell/fddlpreview.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "shell/sqleditorcommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// ---------------------------------------------------------------------------------------
// The rewrite rules

const TqzPasteNames kNames{QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_PKG"),
                           QStringLiteral("QSADMIN"), QStringLiteral("ORDER_PKG2")};

// The table covers the ways a source header can end or qualify its name: a following word, an
// opening parenthesis, the end of the line, a missing schema and quoted names. A new header form
// needs a row here with its own expected line.
TEST(PasteScript, SourceHeadersRenameTheNameAfterTheSchemaPointAndTheSchema)
{
    struct Case
    {
        const char* Line;
        TqzPasteNames Names;
        const char* Expected;
    };
    // Lower-case letters force quotes around a name. TeaShop and pkg therefore have to be searched
    // for as "TeaShop" and "pkg", and pkg2 is written as "pkg2", while QSADMIN stays bare because
    // it is plain upper case.
    const TqzPasteNames mixed{QStringLiteral("TeaShop"), QStringLiteral("pkg"), QStringLiteral("QSADMIN"),
                              QStringLiteral("pkg2")};
    const Case cases[] = {
        {"CREATE OR REPLACE PACKAGE TEASHOP.TEA_ORDER_PKG AS", kNames,
         "CREATE OR REPLACE PACKAGE QSADMIN.ORDER_PKG2 AS"},
        {"CREATE OR REPLACE PACKAGE BODY TEASHOP.TEA_ORDER_PKG IS", kNames,
         "CREATE OR REPLACE PACKAGE BODY QSADMIN.ORDER_PKG2 IS"},
        // The name runs to an opening parenthesis when no blank follows it.
        {"CREATE OR REPLACE PROCEDURE TEASHOP.TEA_ORDER_PKG(P IN NUMBER)", kNames,
         "CREATE OR REPLACE PROCEDURE QSADMIN.ORDER_PKG2(P IN NUMBER)"},
        // ... and to the end of the line without either.
        {"CREATE OR REPLACE FUNCTION TEASHOP.TEA_ORDER_PKG", kNames,
         "CREATE OR REPLACE FUNCTION QSADMIN.ORDER_PKG2"},
        // A trigger names its table after the schema too: only the trigger's name changes.
        {"CREATE OR REPLACE TRIGGER TEASHOP.TEA_ORDER_PKG BEFORE INSERT ON TEASHOP.TEA_ORDER", kNames,
         "CREATE OR REPLACE TRIGGER QSADMIN.ORDER_PKG2 BEFORE INSERT ON QSADMIN.TEA_ORDER"},
        // Without the schema the name itself gets the new schema and name.
        {"CREATE OR REPLACE PACKAGE TEA_ORDER_PKG AS", kNames,
         "CREATE OR REPLACE PACKAGE QSADMIN.ORDER_PKG2 AS"},
        // Quoted names are replaced in their quoted forms.
        {"CREATE OR REPLACE PACKAGE \"TeaShop\".\"pkg\" AS", mixed,
         "CREATE OR REPLACE PACKAGE QSADMIN.\"pkg2\" AS"},
    };
    for (const Case& c : cases) {
        QStringList lines{QString::fromUtf8(c.Line), QStringLiteral("END;")};
        // The type passed is otPackage even for the procedure, function and trigger rows, so these
        // results have to come from the text of the header line. The added END; line has to come
        // back untouched, because the rewrite of the header may not reach into the body.
        RewritePasteHeader(lines, otPackage, c.Names, QString());
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.Expected)) << c.Line;
        EXPECT_EQ(lines.last(), QStringLiteral("END;"));
    }
}

TEST(PasteScript, APackageScriptGetsTheNewNameAfterItsClosingEnd)
{
    // The closing line is written in lower case on purpose. The old name is matched whatever its
    // case, the word end stays as written, and the new name goes in as given, so "end
    // tea_order_pkg;" becomes "end ORDER_PKG2;". The comment line also holds the old name and has
    // to stay.
    const QStringList written{"CREATE OR REPLACE PACKAGE TEASHOP.TEA_ORDER_PKG AS",
                              "  PROCEDURE PRINT_SUMMARY;", "  -- TEA_ORDER_PKG の集計", "end tea_order_pkg;",
                              "/"};
    TqzPasteRequest request;
    request.ObjectType = otPackage;
    request.Names = kNames;
    EXPECT_EQ(BuildPasteScript(written, request),
              (QStringList{"CREATE OR REPLACE PACKAGE QSADMIN.ORDER_PKG2 AS", "  PROCEDURE PRINT_SUMMARY;",
                           "  -- TEA_ORDER_PKG の集計", "end ORDER_PKG2;", "/"}));
    // The walk stops at the closing END: a name above it stays.
    const QStringList anonymous{"CREATE OR REPLACE PROCEDURE TEASHOP.TEA_ORDER_PKG IS", "BEGIN",
                                "  TEA_ORDER_PKG_LOG;", "END;", "/"};
    // The same request serves again with another type, so the names still map TEA_ORDER_PKG to
    // ORDER_PKG2. The call in the body begins with the old name, so a search that went on past the
    // bare END; or matched a mere prefix would turn it into ORDER_PKG2_LOG.
    request.ObjectType = otProcedure;
    EXPECT_EQ(BuildPasteScript(anonymous, request).at(2), "  TEA_ORDER_PKG_LOG;");
}

TEST(PasteScript, OtherTypesGetANewCreateLineChecksAndRefreshGroupsTheirNames)
{
    // The blank and the lower-case letters make both sequence names need quotes, so the create
    // line has to be rebuilt with "new seq" quoted while the options below it are left alone.
    const TqzPasteNames seq{QStringLiteral("TEASHOP"), QStringLiteral("tea seq"), QStringLiteral("QSADMIN"),
                            QStringLiteral("new seq")};
    QStringList lines{"CREATE SEQUENCE TEASHOP.\"tea seq\"", "    START WITH 5"};
    RewritePasteHeader(lines, otSequence, seq, QString());
    EXPECT_EQ(lines, (QStringList{"CREATE SEQUENCE QSADMIN.\"new seq\"", "    START WITH 5"}));

    const TqzPasteNames check{QStringLiteral("TEASHOP"), QStringLiteral("TEA_QTY_CK"),
                              QStringLiteral("QSADMIN"), QStringLiteral("QTY_CK")};
    lines = QStringList{"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT TEA_QTY_CK CHECK (QUANTITY > 0)"};
    // The last argument gives the constraint type, here C for a check. Just the constraint's name
    // changes: the table stays TEASHOP.TEA_ORDER_LINE although the target schema is QSADMIN, so
    // the new check is added to the same table under the name QTY_CK.
    RewritePasteHeader(lines, otConstraint, check, QStringLiteral("C"));
    EXPECT_EQ(lines.first(), "ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT QTY_CK CHECK (QUANTITY > 0)");

    const TqzPasteNames group{QStringLiteral("TEASHOP"), QStringLiteral("TEA_NIGHTLY_RG"),
                              QStringLiteral("QSADMIN"), QStringLiteral("NIGHTLY2")};
    lines = QStringList{"BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'TEASHOP.TEA_NIGHTLY_RG',",
                        "    'TEASHOP.TEA_SALES_MONTHLY_MV',", "    SYSDATE,"};
    // Both names stand inside string literals here, so they are replaced there without quoting as
    // identifiers. The member list becomes an empty literal, so the new group starts without
    // materialized views; Oracle lets a materialized view belong to one refresh group at a time.
    RewritePasteHeader(lines, otRefreshGroup, group, QString());
    EXPECT_EQ(lines, (QStringList{"BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'QSADMIN.NIGHTLY2',", "    '',",
                                  "    SYSDATE,"}));
}

TEST(PasteScript, ATableRenamesItsKeyAndIndexesAndCopiesItsRows)
{
    const TqzPasteNames names{QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"),
                              QStringLiteral("QSADMIN"), QStringLiteral("SHOP_COPY")};
    TqzPasteRequest request;
    request.ObjectType = otTable;
    request.Names = names;
    // The pairs run from old to new name and carry no schema. The first has to be found in the
    // CONSTRAINT clause inside the table, the second in the CREATE INDEX statement, where the
    // schema is replaced as well.
    request.IndexRenames = {{"TEA_SHOP_PK", "SHOP_COPY_PK"}, {"TEA_SHOP_PREF_IX", "SHOP_COPY_PREF_IX"}};
    request.CopyData = true;
    // The table line already carries the new schema and name, because a table's writer is given
    // them. The key and the index still have their old names, and the index still points at
    // TEASHOP.TEA_SHOP, so those parts are left for the paste script to change.
    const QStringList written{"CREATE TABLE QSADMIN.SHOP_COPY",
                              "(",
                              "    SHOP_CODE CHAR(4),",
                              "    CONSTRAINT TEA_SHOP_PK PRIMARY KEY (SHOP_CODE)",
                              ")",
                              "/",
                              "CREATE INDEX TEASHOP.TEA_SHOP_PREF_IX",
                              "    ON TEASHOP.TEA_SHOP (PREFECTURE)",
                              "/"};
    // The rows are copied by statements appended after the last index, with a slash after the
    // INSERT and another after the COMMIT, so that each runs as a statement of its own. The INSERT
    // reads from the old schema and name and writes to the new ones.
    EXPECT_EQ(
        BuildPasteScript(written, request),
        (QStringList{"CREATE TABLE QSADMIN.SHOP_COPY", "(", "    SHOP_CODE CHAR(4),",
                     "    CONSTRAINT SHOP_COPY_PK PRIMARY KEY (SHOP_CODE)", ")", "/",
                     "CREATE INDEX QSADMIN.SHOP_COPY_PREF_IX", "    ON QSADMIN.SHOP_COPY (PREFECTURE)", "/",
                     "INSERT INTO QSADMIN.SHOP_COPY SELECT * FROM TEASHOP.TEA_SHOP", "/", "COMMIT", "/"}));
}

// ---------------------------------------------------------------------------------------
// Copy and paste in object windows

QString Q(const QString& schema, const QString& name)
{
    // The two parts are quoted separately, since quotes around the whole would make the point part
    // of one identifier. Plain upper-case names come out bare: QSADMIN and ORDER_SEQ2 give
    // QSADMIN.ORDER_SEQ2.
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

// Script writers that write what the editors of these objects write: a table or view under
// the new names when given (with the indexes named and placed as the originals), other types
// under their own names.
class FakeWriters
{
public:
    FakeWriters()
    {
        // This writer says CREATE OR REPLACE, but the pasted script is expected to say CREATE
        // VIEW. The paste has to drop OR REPLACE, so a view that already has the new name gives an
        // error instead of being overwritten.
        Add(otView, [](const TqzScriptRequest& r) {
            return QStringList{QStringLiteral("CREATE OR REPLACE VIEW ") + Target(r),
                               "(",
                               "    SHOP_CODE,",
                               "    NAME",
                               ")",
                               "AS",
                               "SELECT SHOP_CODE, NAME FROM TEASHOP.TEA_SHOP WITH READ ONLY",
                               "/"};
        });
        // The new names in the request are ignored here, so the pasted sequence can get its new
        // name solely through the rewrite of the create line. The synonym writer below works the
        // same way.
        Add(otSequence, [](const TqzScriptRequest& r) {
            return QStringList{QStringLiteral("CREATE SEQUENCE ") + Q(r.Schema, r.ObjectName),
                               "    INCREMENT BY 1", "    START WITH 1001", "    CACHE 20", "/"};
        });
        Add(otSynonym, [](const TqzScriptRequest& r) {
            return QStringList{QStringLiteral("CREATE SYNONYM ") + Q(r.Schema, r.ObjectName),
                               "    FOR TEASHOP.TEA_PRODUCT", "/"};
        });
        Add(otTable, [](const TqzScriptRequest& r) {
            QStringList lines{QStringLiteral("CREATE TABLE ") + Target(r),
                              "(",
                              "    SHOP_CODE CHAR(4),",
                              "    NAME VARCHAR2(40) NOT NULL,",
                              "    PREFECTURE VARCHAR2(20 CHAR),",
                              "    OPENED_ON DATE,",
                              "    PHONE VARCHAR2(20),",
                              "    CONSTRAINT TEA_SHOP_PK PRIMARY KEY (SHOP_CODE)",
                              ")",
                              "/"};
            // The index statement keeps the original names even when the table above it is written
            // under new ones. It appears just when the request asks for indexes, which lets the
            // tests see whether the tick in the name prompt reached the writer.
            if (r.Index)
                lines << "CREATE INDEX TEASHOP.TEA_SHOP_PREF_IX"
                      << "    ON TEASHOP.TEA_SHOP (PREFECTURE)"
                      << "/";
            return lines;
        });
    }
    ~FakeWriters()
    {
        // The registry outlives this object, and the registered scripts hold a pointer to it. They
        // have to be taken out here, or a later test could call a writer whose object is gone.
        for (int type : m_types)
            TqzObjectEditors::Unregister(type);
    }
    // The requests are kept in the order the scripts were written, so a test can look up what the
    // second object of a paste was asked for, or the last one.
    QList<TqzScriptRequest> requests;

private:
    static QString Target(const TqzScriptRequest& r)
    {
        // An empty new object name decides for the original schema and name together, so the new
        // schema is not used without a new name.
        return r.NewObjectName.isEmpty() ? Q(r.Schema, r.ObjectName) : Q(r.NewSchema, r.NewObjectName);
    }
    void Add(int type, std::function<QStringList(const TqzScriptRequest&)> lines)
    {
        TqzObjectEditor editor;
        // The lines function is copied into the script because the parameter ends with this call,
        // while the script runs much later, during a paste. The object itself is held by pointer
        // and must stay where it is.
        editor.Script = [this, lines](TfrmObject&, const TqzScriptRequest& r, QIODevice& stream) {
            requests << r;
            // The lines are joined with CR LF and end with one more, as a written script would.
            // The paste has to split them again into the single lines that the rewrite rules work
            // on.
            WriteScriptText(stream, lines(r).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        };
        TqzObjectEditors::Register(type, editor);
        m_types << type;
    }
    QList<int> m_types;
};

// The test framework builds the members before SetUp and destroys them after TearDown. The writers
// are therefore registered before the first object window opens and stay so until the windows of
// the base fixture have been torn down.
class ObjectCopyTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        RegisterObjectListActions();
        // Without this option a paste would not stop at the preview, and the tests would have no
        // script text to compare.
        AppOption.ShowDDL = true;
        ScriptOption = TScriptOption{};
        // These two values serve as marks. A paste sets script options of its own while it writes,
        // and the tests check afterwards that the owner is 2 and Insert is true again, also after
        // a cancelled prompt.
        ScriptOption.Owner = 2;
        ScriptOption.Insert = true;
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
        // Every execution window runs its statements and is closed once they have run.
        WorkExecutionWindow(true);
    }
    void TearDown() override
    {
        // The registered actions, the copy buffer and the two option objects are shared by the
        // whole program, so they are put back here. A buffer left filled would let the next test
        // start with something to paste.
        UnregisterObjectListActions();
        TfrmObject::CopiedObjects.clear();
        AppOption.ShowDDL = false;
        ScriptOption = TScriptOption{};
        ObjectWindowFixture::TearDown();
    }

    // Copies the items of these names listed under the tree path.
    void Copy(TfrmObject* window, const QStringList& path, const QStringList& names)
    {
        // Selecting the tree path comes first because it fills the list that the names are then
        // looked up in.
        Select(window, path);
        SelectItems(window, names);
        window->Action("actCopy")->trigger();
    }

    // Answers the name prompts with the names in turn (an empty one cancels), ticks the
    // table's boxes as given, notes the preview's text and starts it, and works the
    // execution window.
    struct PasteAnswers
    {
        // The first three fields are the answers a test gives, and the rest collects what the
        // paste showed. The collected lists grow with further dialogs, so a test that pastes twice
        // assigns a fresh PasteAnswers in between.
        QStringList names;
        bool indexes = true;
        bool data = true;
        QStringList offeredBoxes;
        QList<QStringList> previews;
        QStringList prompts;
        QStringList messages;
    };
    void Paste(PasteAnswers& answers)
    {
        // A paste opens its dialogs one after another, and this one handler tells them apart by
        // class: first the preview, then a message box, and whatever is left is taken as a name
        // prompt. A new kind of dialog in the paste would need its own branch ahead of the prompt.
        ScriptedPrompter prompter([&answers](QDialog& dialog) -> int {
            if (auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog)) {
                QStringList lines =
                    preview->txtLog()->Text().split(QRegularExpression(QStringLiteral("\\r?\\n")));
                // Line ends after the closing slash would leave empty strings at the end of the
                // list, and the exact comparison with the expected lines would fail.
                while (!lines.isEmpty() && lines.back().isEmpty())
                    lines.removeLast();
                answers.previews << lines;
                return QDialog::Accepted;
            }
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
                answers.messages << box->text();
                return ScriptedPrompter::press(dialog, IDOK);
            }
            auto* prompt = dialog.findChild<QLabel*>(QStringLiteral("Prompt"));
            answers.prompts << (prompt ? prompt->text() : QString());
            // When the names have run out the prompt is cancelled too. A prompt the test did not
            // expect thus ends the paste and shows up in the list of prompts, instead of leaving a
            // modal dialog open.
            const QString name = answers.names.isEmpty() ? QString() : answers.names.takeFirst();
            if (name.isEmpty())
                return QDialog::Rejected;
            dialog.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(name);
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                // The state is noted before the box is changed, so "=on" or "=off" tells what the
                // prompt offered by default and not what the test answered.
                answers.offeredBoxes << box->text() + (box->isChecked() ? "=on" : "=off");
                box->setChecked(box->text() == QStringLiteral("インデックスも含める") ? answers.indexes
                                                                                      : answers.data);
            }
            // The button is clicked instead of accepting the dialog directly, so the prompt's own
            // handling of OK runs. The result read below is what that handling left, and it stays
            // Rejected if the dialog did not close.
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    button->click();
            return dialog.result();
        });
        // The action runs the whole paste before it returns. The prompter is local to this
        // function and so lives just long enough to answer the dialogs of that paste.
        w->Action("actPaste")->trigger();
    }

    bool Exists(const QString& owner, const QString& name, const QString& type)
    {
        // The check uses a connection of its own, so it asks the database and not the object
        // window's list. The names are bound and compared exactly, so a caller gives them in the
        // case the dictionary holds. COUNT(*) returns a row even when nothing matches.
        auto check = Open(QStringLiteral("QSADMIN"));
        TqzQuery* q = check->OpenSQLWithParams(
            QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = :O AND OBJECT_NAME = :N AND "
                           "OBJECT_TYPE = :T"),
            {owner, name, type});
        const bool found = q->fields(0).asInteger() > 0;
        q->close();
        return found;
    }
    int RowCount(const QString& table)
    {
        auto check = Open(QStringLiteral("QSADMIN"));
        // The table goes into the statement as text, so a caller passes it complete with its
        // schema and quoted where needed.
        TqzQuery* q = check->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        const int rows = q->fields(0).asInteger();
        q->close();
        return rows;
    }

    FakeWriters writers;
    TfrmObject* w = nullptr;
};

TEST_F(ObjectCopyTest, AViewASequenceAndASynonymArePastedIntoAnotherSchemaUnderNewNames)
{
    Copy(w, {"TEASHOP"}, {"TEA_SHOP_LIST_V", "TEA_ORDER_SEQ"});
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), 2);
    // The order comes from the list and not from the selection: the view was named first in the
    // copy, but TEA_ORDER_SEQ stands above TEA_SHOP_LIST_V. The paste follows the same order,
    // which is why the sequence's new name comes first in the answers below.
    EXPECT_EQ(QApplication::clipboard()->text(), "TEA_ORDER_SEQ\r\nTEA_SHOP_LIST_V");
    Select(w, {"QSADMIN"});
    EXPECT_TRUE(w->Action("actPaste")->isEnabled());

    PasteAnswers answers;
    answers.names = QStringList{"ORDER_SEQ2", "SHOP_LIST2"};
    Paste(answers);
    ASSERT_EQ(answers.previews.size(), 2);
    EXPECT_EQ(answers.previews.at(0), (QStringList{"CREATE SEQUENCE QSADMIN.ORDER_SEQ2", "    INCREMENT BY 1",
                                                   "    START WITH 1001", "    CACHE 20", "/"}));
    EXPECT_EQ(answers.previews.at(1),
              (QStringList{"CREATE VIEW QSADMIN.SHOP_LIST2", "(", "    SHOP_CODE,", "    NAME", ")", "AS",
                           "SELECT SHOP_CODE, NAME FROM TEASHOP.TEA_SHOP WITH READ ONLY", "/"}));
    EXPECT_TRUE(answers.offeredBoxes.isEmpty()) << "only a table offers indexes and rows";
    EXPECT_EQ(answers.prompts, (QStringList{"新規オブジェクト名", "新規オブジェクト名"}));
    EXPECT_TRUE(Exists("QSADMIN", "ORDER_SEQ2", "SEQUENCE"));
    EXPECT_TRUE(Exists("QSADMIN", "SHOP_LIST2", "VIEW"));
    // The scripts were written with the schema always named, and the options came back.
    EXPECT_EQ(writers.requests.at(1).NewSchema, "QSADMIN");
    EXPECT_EQ(writers.requests.at(1).NewObjectName, "SHOP_LIST2");
    EXPECT_EQ(ScriptOption.Owner, 2);
    EXPECT_TRUE(ScriptOption.Insert);
    // The buffer is kept for another paste, and the list shows the new objects.
    EXPECT_EQ(TfrmObject::CopiedObjects.size(), 2);
    EXPECT_TRUE(Column(w, 0).contains("ORDER_SEQ2"));

    Copy(w, {"TEAREAD"}, {"TEA_PRODUCT"});
    // Here a type folder is selected instead of a user, and the synonym goes to the owner above
    // that folder.
    Select(w, {"QSADMIN", "SYNONYM"});
    answers = PasteAnswers{};
    answers.names = QStringList{"PRODUCT_SYN"};
    Paste(answers);
    ASSERT_EQ(answers.previews.size(), 1);
    EXPECT_EQ(answers.previews.at(0),
              (QStringList{"CREATE SYNONYM QSADMIN.PRODUCT_SYN", "    FOR TEASHOP.TEA_PRODUCT", "/"}));
    EXPECT_TRUE(Exists("QSADMIN", "PRODUCT_SYN", "SYNONYM"));
}

TEST_F(ObjectCopyTest, ATableIsPastedWithRenamedIndexesAndItsRows)
{
    Copy(w, {"TEASHOP", "TABLE"}, {"TEA_SHOP"});
    Select(w, {"QSADMIN"});
    PasteAnswers answers;
    // The names answer the prompts in turn: the table, then the index of its primary key, then
    // TEA_SHOP_PREF_IX. The key's index counts as an index to rename, and its new name ends up in
    // the CONSTRAINT clause.
    answers.names = QStringList{"SHOP_COPY", "SHOP_COPY_PK", "SHOP_COPY_PREF_IX"};
    Paste(answers);
    EXPECT_EQ(answers.offeredBoxes, (QStringList{"インデックスも含める=on", "テーブルデータも含める=on"}));
    EXPECT_EQ(answers.prompts,
              (QStringList{"新規オブジェクト名", "新規インデックス名", "新規インデックス名"}));
    ASSERT_EQ(answers.previews.size(), 1);
    EXPECT_EQ(
        answers.previews.at(0),
        (QStringList{"CREATE TABLE QSADMIN.SHOP_COPY", "(", "    SHOP_CODE CHAR(4),",
                     "    NAME VARCHAR2(40) NOT NULL,", "    PREFECTURE VARCHAR2(20 CHAR),",
                     "    OPENED_ON DATE,", "    PHONE VARCHAR2(20),",
                     "    CONSTRAINT SHOP_COPY_PK PRIMARY KEY (SHOP_CODE)", ")", "/",
                     "CREATE INDEX QSADMIN.SHOP_COPY_PREF_IX", "    ON QSADMIN.SHOP_COPY (PREFECTURE)", "/",
                     "INSERT INTO QSADMIN.SHOP_COPY SELECT * FROM TEASHOP.TEA_SHOP", "/", "COMMIT", "/"}));
    EXPECT_TRUE(Exists("QSADMIN", "SHOP_COPY_PREF_IX", "INDEX"));
    // Both counts are read from the database, and the next check rules out that they agree merely
    // because both tables are empty.
    EXPECT_EQ(RowCount("QSADMIN.SHOP_COPY"), RowCount("TEASHOP.TEA_SHOP"));
    EXPECT_GT(RowCount("QSADMIN.SHOP_COPY"), 0);
    // The table's script carried its indexes while it was written; the option came back.
    EXPECT_TRUE(writers.requests.last().Index);
    EXPECT_FALSE(ScriptOption.Index);

    // Without indexes and rows nothing is asked about indexes and the script ends with the table.
    answers = PasteAnswers{};
    // No second copy is needed, because the buffer still holds TEA_SHOP after the first paste.
    answers.names = QStringList{"SHOP_BARE"};
    answers.indexes = false;
    answers.data = false;
    Paste(answers);
    EXPECT_EQ(answers.prompts, QStringList{"新規オブジェクト名"});
    ASSERT_EQ(answers.previews.size(), 1);
    EXPECT_EQ(answers.previews.at(0).last(), "/");
    EXPECT_FALSE(answers.previews.at(0).join('\n').contains("INDEX"));
    // Zero rows also shows that the table was created, since a count on a missing table would
    // fail.
    EXPECT_EQ(RowCount("QSADMIN.SHOP_BARE"), 0);
}

TEST_F(ObjectCopyTest, ACancelledPromptEndsThePasteAndRestoresTheOptions)
{
    Copy(w, {"TEASHOP"}, {"TEA_SHOP_LIST_V", "TEA_ORDER_SEQ"});
    Select(w, {"QSADMIN"});
    PasteAnswers answers;
    // The sequence comes first in the list and gets its name; the empty second answer cancels the
    // prompt for the view. What was pasted before the cancel stays in the database, as the check
    // for ORDER_SEQ3 shows.
    answers.names = QStringList{"ORDER_SEQ3", ""};
    Paste(answers);
    EXPECT_EQ(answers.previews.size(), 1) << "the second object is not pasted";
    EXPECT_TRUE(Exists("QSADMIN", "ORDER_SEQ3", "SEQUENCE"));
    EXPECT_FALSE(Column(w, 0).contains("ORDER_SEQ3")) << "no reload after a cancel";
    EXPECT_EQ(ScriptOption.Owner, 2);
    EXPECT_TRUE(ScriptOption.Insert);

    // A cancelled index prompt too.
    Copy(w, {"TEASHOP", "TABLE"}, {"TEA_SHOP"});
    Select(w, {"QSADMIN"});
    answers = PasteAnswers{};
    // The table and its key are named and the prompt for the second index is cancelled. No preview
    // may appear, because the script can be written just when the last name is known; otherwise a
    // table with half of its indexes renamed would be created.
    answers.names = QStringList{"SHOP_X", "SHOP_X_PK", ""};
    Paste(answers);
    EXPECT_TRUE(answers.previews.isEmpty());
    EXPECT_FALSE(Exists("QSADMIN", "SHOP_X", "TABLE"));
    EXPECT_FALSE(ScriptOption.Index);
}

TEST_F(ObjectCopyTest, ObjectsOfTypesWithoutAScriptWriterAreNamedAndNotPasted)
{
    Copy(w, {"TEASHOP"}, {"TEA_ORDER_PKG", "TEA_ORDER_SEQ"});
    // A package and its body share one name in the list, so selecting TEA_ORDER_PKG takes two rows
    // and the sequence makes the third.
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), 3); // the package and its body
    Select(w, {"QSADMIN"});
    PasteAnswers answers;
    answers.names = QStringList{"ORDER_SEQ4"};
    Paste(answers);
    EXPECT_EQ(answers.prompts, QStringList{"新規オブジェクト名"}) << "nothing asked for the packages";
    EXPECT_EQ(answers.previews.size(), 1);
    // The refused objects are gathered into one message, with a line for each that gives type,
    // schema and name. The sequence next to them is still pasted.
    EXPECT_EQ(answers.messages,
              QStringList{"スクリプトを作成できない種類のため、次のオブジェクトは貼り付けませんでした。\r\n"
                          "PACKAGE TEASHOP.TEA_ORDER_PKG\r\nPACKAGE BODY TEASHOP.TEA_ORDER_PKG"});
}

TEST_F(ObjectCopyTest, CopyRefusesJavaClassesAndConstraintsOtherThanChecks)
{
    Select(w, {"TEASHOP", "CONSTRAINT"});
    QStringList checks;
    QStringList keys;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i) {
        const QString name = w->lstObject()->topLevelItem(i)->text(0);
        // The list does not tell the kinds of constraint apart by name, so the type is asked for:
        // C is a check and R a foreign key. One of each is enough, one to be copied and one to be
        // refused.
        const QString type = w->GetConstraintType("TEASHOP", name);
        if (type == "C" && checks.isEmpty())
            checks << name;
        if (type == "R" && keys.isEmpty())
            keys << name;
    }
    ASSERT_FALSE(checks.isEmpty());
    ASSERT_FALSE(keys.isEmpty());
    SelectItems(w, checks + keys);
    // A Java class among them, as the list shows one.
    auto* java = new QTreeWidgetItem(w->lstObject(), QStringList{"TeaJava", "TEASHOP", "JAVA CLASS"});
    // The number under the user role is the type the list goes by, while the three texts are what
    // it shows. The item has the list as its parent, so the list deletes it.
    java->setData(0, Qt::UserRole, otJavaClass);
    java->setSelected(true);

    // The prompter has to exist before the action runs, because a refusal opens a modal message
    // that would otherwise wait for an answer.
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    w->Action("actCopy")->trigger();
    EXPECT_EQ(prompter.texts(), (QStringList{"CONSTRAINT（チェック制約以外）はコピーできません",
                                             "JAVA CLASSはコピーできません"}));
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), 1);
    EXPECT_EQ(TfrmObject::CopiedObjects.first().Name, checks.first());
    EXPECT_EQ(TfrmObject::CopiedObjects.first().ObjectType, otConstraint);
    EXPECT_EQ(QApplication::clipboard()->text(), checks.first());
}

TEST_F(ObjectCopyTest, ObjectsCopiedInOneWindowArePastedInAnotherAndAnyCloseEmptiesTheBuffer)
{
    TfrmObject* teashop = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(teashop, nullptr);
    Copy(teashop, {"TEASHOP", "TABLE"}, {"TEA_SHOP"});
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), 1);
    // An entry remembers the window it was copied in. The paste needs it when it runs in another
    // window, for the script and for deciding whether rows can be offered.
    EXPECT_EQ(TfrmObject::CopiedObjects.first().Source, teashop);
    // The other window's paste follows the buffer at once.
    Select(w, {"QSADMIN"});
    EXPECT_TRUE(w->Action("actPaste")->isEnabled());

    PasteAnswers answers;
    answers.names = QStringList{"SHOP_OTHER", "SHOP_OTHER_PK", "SHOP_OTHER_IX"};
    Paste(answers);
    ASSERT_EQ(answers.previews.size(), 1);
    EXPECT_TRUE(Exists("QSADMIN", "SHOP_OTHER", "TABLE"));
    EXPECT_EQ(RowCount("QSADMIN.SHOP_OTHER"), RowCount("TEASHOP.TEA_SHOP"));

    // Closing a window that copied nothing empties the buffer of all windows.
    TfrmObject* third = OpenWindow(QStringLiteral("TEAREAD"));
    ASSERT_NE(third, nullptr);
    main->SubWindowOf(third)->close();
    // Events posted by the close are handled here, before the buffer is looked at.
    QApplication::processEvents();
    EXPECT_TRUE(TfrmObject::CopiedObjects.isEmpty());
    w->mnuObjectClick();
    EXPECT_FALSE(w->Action("actPaste")->isEnabled());
}

TEST_F(ObjectCopyTest, RowsAreOfferedOnlyWhenTheCopiedTableIsInTheSameDatabase)
{
    // The buffer is filled by hand, so the actCopy path takes no part in this test. The source is
    // set to the window of the other database as soon as that window exists.
    TfrmObject::CopiedObjects.append(
        {otTable, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"), QPointer<TfrmObject>(w)});
    // A table copied in a window of another database.
    TfrmObject* other = CreateObjectWindow([this] {
        TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
        // Adding to the identifier is enough to make the database name differ from the one the
        // first window is logged on to, although user and password are the same.
        logon.Database = identifier + QStringLiteral("other");
        return logon;
    }());
    ASSERT_NE(other, nullptr);
    TfrmObject::CopiedObjects.first().Source = other;
    Select(w, {"QSADMIN"});
    // A change made directly to the buffer tells no window about it. This call does what a copy
    // would do, so that the paste action follows the new content.
    TfrmObject::CopiedObjectsChanged();
    PasteAnswers answers;
    answers.names = QStringList{"SHOP_FAR", "SHOP_FAR_PK", "SHOP_FAR_IX"};
    Paste(answers);
    // The answers ask for rows, but the box for them is missing, so there is nothing to tick and
    // no INSERT. A statement in one database cannot read the table of the other by its plain
    // schema and name.
    EXPECT_EQ(answers.offeredBoxes, QStringList{"インデックスも含める=on"});
    ASSERT_EQ(answers.previews.size(), 1);
    EXPECT_FALSE(answers.previews.at(0).join('\n').contains("INSERT"));
}

TEST_F(ObjectCopyTest, TheCopyAndPasteKeysCopyObjectsInTheWindowAndTextElsewhere)
{
    Select(w, {"TEASHOP", "SEQUENCE"});
    QTreeWidget* list = w->lstObject();
    SelectItems(w, {"TEA_ORDER_SEQ"});
    list->setCurrentItem(list->selectedItems().first());
    list->setFocus();
    // Focus may arrive after some events, and the keys are meant to be judged by the widget that
    // has it, so the test waits before it sends them.
    QTRY_VERIFY(list->hasFocus());
    w->mnuObjectClick();
    // With an empty clipboard the text checked below can come solely from the key, not from an
    // earlier copy.
    QApplication::clipboard()->clear();

    // In the list the key copies the selected objects.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), 1);
    EXPECT_EQ(TfrmObject::CopiedObjects.first().Name, "TEA_ORDER_SEQ");
    EXPECT_EQ(QApplication::clipboard()->text(), "TEA_ORDER_SEQ");

    // ... and so it does in the tree of the same window.
    TfrmObject::CopiedObjects.clear();
    w->lstTree()->setFocus();
    QTRY_VERIFY(w->lstTree()->hasFocus());
    QTest::keyClick(w->lstTree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(TfrmObject::CopiedObjects.size(), 1);

    // The paste key pastes into the tree's schema.
    Select(w, {"QSADMIN"});
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    w->mnuObjectClick();
    int prompts = 0;
    {
        // The prompt is cancelled at once, since one prompt is proof enough that the key reached
        // the paste. The block ends the prompter before the rest of the test goes on.
        ScriptedPrompter prompter([&prompts](QDialog&) {
            ++prompts;
            return static_cast<int>(QDialog::Rejected);
        });
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(prompts, 1) << "the paste asked for the new name";

    // The find box keeps the keys for its text.
    QLineEdit* find = w->cmbFind()->lineEdit();
    find->setFocus();
    QTRY_VERIFY(find->hasFocus());
    find->setText("TEA_SHOP");
    QTest::keyClick(find, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(find, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "TEA_SHOP");
    // The buffer still holds the sequence copied from the tree, so the key in the find box changed
    // the clipboard and nothing else.
    EXPECT_EQ(TfrmObject::CopiedObjects.first().Name, "TEA_ORDER_SEQ") << "no object copy";

    // In another window the main window's edit command copies the editor's text.
    auto* page = new QWidget;
    TEditor* editor = NewSqlEditor(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(editor);
    QMdiSubWindow* sub = main->MdiArea()->addSubWindow(page);
    sub->show();
    main->MdiArea()->setActiveSubWindow(sub);
    editor->SetText(QStringLiteral("SELECT * FROM DUAL"));
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "SELECT * FROM DUAL");
    EXPECT_EQ(TfrmObject::CopiedObjects.size(), 1);
    // Deleting the sub-window takes the page, its layout and the editor with it, before the main
    // window is torn down.
    delete sub;
}

TEST_F(ObjectCopyTest, ThePasteGoesToTheSelectedUserOrTheOwnerAboveTheTypeFolder)
{
    // An empty path selects the database node, which has no owner above it, so the login user's
    // schema is the target.
    const std::pair<QStringList, const char*> owners[] = {
        {{}, "QSADMIN"},                    // the database
        {{"TEASHOP"}, "TEASHOP"},           // a user
        {{"TEASHOP", "VIEW"}, "TEASHOP"},   // a type folder below its owner
        {{"QSADMIN", "TABLE"}, "QSADMIN"}}; // the login user's
    for (const auto& [path, schema] : owners) {
        Select(w, path);
        EXPECT_EQ(w->PasteTargetSchema(), schema) << path.join('/').toStdString();
    }
    // Types above owners: a type folder means the login user, a user below it that user.
    AppOption.TreeSort = 1;
    // The click makes the tree build itself anew in the order just set; changing the option alone
    // would leave the old nodes in place.
    w->btnTree2()->click();
    Select(w, {"VIEW"});
    EXPECT_EQ(w->PasteTargetSchema(), "QSADMIN");
    Select(w, {"VIEW", "TEASHOP"});
    EXPECT_EQ(w->PasteTargetSchema(), "TEASHOP");
    // TearDown does not reset this option, so it is put back here, or later tests would find types
    // above owners in their trees.
    AppOption.TreeSort = 0;
}

} // namespace
