// Each CREATE, ALTER and DROP TABLE text the TABLE editor writes, run on the sample database
// and opened again in the TABLE editor: the column grid (names, types, sizes, NOT NULL,
// defaults, virtual columns, comments), the constraint panel, the table comment, the storage
// page's tablespace and PCTFREE, an object table's type and the LOB storage read back as the
// definition that wrote them.

#include "roundtripfixture.h"
#include "tablefixture.h"
#include "tablerows.h"

#include "common/qzoracle.h"
#include "editors/table/constraintmodel.h"
#include "editors/table/rstorage.h"
#include "editors/table/tablecompile.h"
#include "editors/table/tableddl.h"
#include "editors/table/tableloader.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

class TableRoundTripTest : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        session = Open(QStringLiteral("TEASHOP"));
    }
    void TearDown() override
    {
        session.reset();
        TableEditorFixture::TearDown();
    }
    // The editor on the table as the dictionary now holds it (a window open on it closed
    // first, so that nothing of an earlier load is shown).
    TfrmTable* Reopen(const QString& name)
    {
        for (TfrmTable* editor : Editors()) {
            editor->SetModified(false);
            editor->parentWidget()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return OpenTable(name);
    }
    // The table editor's loader on the test's session, for a 19c database.
    TTableLoader Loader() const
    {
        return TTableLoader(
            [this](const QString& sql, const QStringList& params) {
                return session->OpenSQLWithParams(sql, params);
            },
            190000, 1900000000, false);
    }
    // The grid's data rows without the empty last one.
    static QStringList Columns(TfrmTable* editor)
    {
        QStringList rows = GridRows(editor);
        if (!rows.isEmpty() && rows.last() == QLatin1String("0||||||"))
            rows.removeLast();
        return rows;
    }

    std::unique_ptr<TqzObjectSession> session;
};

} // namespace

// The full CREATE: every kind of column, the three kinds of key, a disabled check, comments
// and storage. The golden table's virtual column, check and foreign key name columns it does
// not list (UNIT_PRICE, CATEGORY_ID); they are added here so that the text can run.
TEST_F(TableRoundTripTest, CreateWithColumnsKeysCommentsAndStorage)
{
    ASSERT_TRUE(RunScript(*session, TableDropLines("TEASHOP", "TEA_PRODUCT", true, true)));
    TTableCreateInput in;
    in.createName = "TEASHOP.TEA_PRODUCT";
    in.dbVer = 190000;
    in.comment = "商品マスタ";
    in.columns = {Col("PRODUCT_ID", "NUMBER", "6", true),
                  Col("NAME", "VARCHAR2", "60 CHAR", true, "", "商品名"),
                  Col("DESCRIPTION", "CLOB"),
                  Col("CREATED_AT", "DATE", "", true, "SYSDATE"),
                  Col("UNIT_PRICE", "NUMBER", "8,2", true),
                  Col("CATEGORY_ID", "NUMBER", "4"),
                  Col("PRICE_WITH_TAX", "VIRTUAL", "", false, "ROUND(\"UNIT_PRICE\"*1.08)"),
                  Col("", "")};
    in.constraints = {ConstraintNode("TEA_PRODUCT_PK", "PRIMARY KEY", "(PRODUCT_ID)"),
                      ConstraintNode("TEA_PRODUCT_PRICE_CK", "CHECK", "(UNIT_PRICE >= 0)", "DISABLED"),
                      ConstraintNode("TEA_PRODUCT_CATEGORY_FK", "FOREIGN KEY",
                                     "(CATEGORY_ID) REFERENCES TEASHOP.TEA_CATEGORY (CATEGORY_ID)")};
    in.storageLines = {"TABLESPACE TEA_DATA", "PCTFREE 15"};
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));

    TfrmTable* editor = Reopen("TEA_PRODUCT");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtComment()->text(), "商品マスタ");
    // NUMBER(6) is stored with scale 0 and shown so.
    EXPECT_EQ(Columns(editor),
              (QStringList{"1|PRODUCT_ID|NUMBER|6,0|1||", "2|NAME|VARCHAR2|60 CHAR|1||商品名",
                           "3|DESCRIPTION|CLOB||||", "4|CREATED_AT|DATE||1|SYSDATE|",
                           "5|UNIT_PRICE|NUMBER|8,2|1||", "6|CATEGORY_ID|NUMBER|4,0|||",
                           "7|PRICE_WITH_TAX|VIRTUAL|||ROUND(\"UNIT_PRICE\"*1.08)|"}));
    // The panel lists the kinds in its own order: keys, foreign keys, checks.
    EXPECT_EQ(ConstNodes(editor),
              (QStringList{"CONSTRAINT", "  TEA_PRODUCT_PK [66] PRIMARY KEY|(PRODUCT_ID)|ENABLED",
                           "  TEA_PRODUCT_CATEGORY_FK [66] FOREIGN KEY|(CATEGORY_ID) REFERENCES "
                           "TEASHOP.TEA_CATEGORY (CATEGORY_ID)|ENABLED|TEASHOP",
                           "  TEA_PRODUCT_PRICE_CK [66] CHECK|(UNIT_PRICE >= 0)|DISABLED", "INDEX",
                           "  TEA_PRODUCT_PK [46] UNIQUE INDEX|PRODUCT_ID|VISIBLE|TEASHOP", "TRIGGER"}));
    EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), "TEA_DATA");
    EXPECT_EQ(editor->fraStorage()->txtPctFree->text(), "15");
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->IsCreate());
}

// Keys written with USING INDEX keep their index storage; an index-organized table's key is
// written without. The golden keys share one column, which Oracle refuses (ORA-02261): the
// unique key here has its own.
TEST_F(TableRoundTripTest, KeysWithIndexStorageAndAnIndexOrganizedKey)
{
    TTableCreateInput in;
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.columns = {Col("ID", "NUMBER", "", true), Col("CODE", "VARCHAR2", "10")};
    in.constraints = {ConstraintNode("T_PK", "PRIMARY KEY", "(ID)"),
                      ConstraintNode("T_UK", "UNIQUE", "(CODE)")};
    in.keyStorage = true;
    in.keyStorageLines = [](const QString&) { return QStringList{"TABLESPACE TEA_INDEX"}; };
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
    TfrmTable* editor = Reopen("T");
    ASSERT_NE(editor, nullptr);
    // The keys' indexes are listed with the table's indexes.
    EXPECT_EQ(ConstNodes(editor), (QStringList{"CONSTRAINT", "  T_PK [66] PRIMARY KEY|(ID)|ENABLED",
                                               "  T_UK [66] UNIQUE|(CODE)|ENABLED", "INDEX",
                                               "  T_PK [46] UNIQUE INDEX|ID|VISIBLE|TEASHOP",
                                               "  T_UK [46] UNIQUE INDEX|CODE|VISIBLE|TEASHOP", "TRIGGER"}));
    for (const QString key : {"T_PK", "T_UK"}) {
        const std::optional<TConstraintIndex> index = LoadConstraintIndex(*session, "TEASHOP", key);
        ASSERT_TRUE(index.has_value()) << key.toStdString();
        EXPECT_EQ(index->Tablespace, "TEA_INDEX") << key.toStdString();
    }

    in.createName = "TEASHOP.T_IOT";
    in.constraints = {ConstraintNode("T_IOT_PK", "PRIMARY KEY", "(ID)")};
    in.indexOrganized = true;
    in.storageLines = {"ORGANIZATION INDEX"};
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
    editor = Reopen("T_IOT");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ConstNodes(editor),
              (QStringList{"CONSTRAINT", "  T_IOT_PK [66] PRIMARY KEY|(ID)|ENABLED", "INDEX",
                           "  T_IOT_PK [46] UNIQUE INDEX|ID|VISIBLE|TEASHOP", "TRIGGER"}));
    EXPECT_EQ(Rows("SELECT IOT_TYPE FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'T_IOT'"),
              QStringList{"IOT"});
}

// A copy carries its primary key only when asked for, and nothing else.
TEST_F(TableRoundTripTest, ACopyCarriesOnlyThePrimaryKeyWhenAskedFor)
{
    TTableCreateInput in;
    in.dbVer = 190000;
    in.columns = {Col("ID", "NUMBER", "", true)};
    in.constraints = {ConstraintNode("T2_PK", "PRIMARY KEY", "(ID)"),
                      ConstraintNode("T2_CK", "CHECK", "(ID > 0)")};
    in.copyMode = true;
    for (const bool copyIndex : {true, false}) {
        SCOPED_TRACE(copyIndex ? "with its key" : "without");
        in.copyIndex = copyIndex;
        in.createName = copyIndex ? "TEASHOP.T2" : "TEASHOP.T3";
        ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
        TfrmTable* editor = Reopen(copyIndex ? "T2" : "T3");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Columns(editor), QStringList{"1|ID|NUMBER||1||"});
        const QStringList keys{"CONSTRAINT", "  T2_PK [66] PRIMARY KEY|(ID)|ENABLED", "INDEX",
                               "  T2_PK [46] UNIQUE INDEX|ID|VISIBLE|TEASHOP", "TRIGGER"};
        EXPECT_EQ(ConstNodes(editor), copyIndex ? keys : (QStringList{"CONSTRAINT", "INDEX", "TRIGGER"}));
    }
}

// An object table of a type, with and without column elements, and as a temporary table.
TEST_F(TableRoundTripTest, ObjectTablesReadBackTheirType)
{
    ASSERT_TRUE(
        RunScript(*session, {"CREATE TYPE TEASHOP.PERSON_T AS OBJECT (NAME VARCHAR2(40), AGE NUMBER)", "/"}));
    TTableCreateInput in;
    in.createName = "TEASHOP.PEOPLE";
    in.objectType = "TEASHOP.PERSON_T";
    in.dbVer = 190000;
    in.columns = {Col("NAME", "VARCHAR2", "40"), Col("AGE", "NUMBER")};
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
    TfrmTable* editor = Reopen("PEOPLE");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->FTypeSchema(), "TEASHOP");
    EXPECT_EQ(editor->FTypeName(), "PERSON_T");
    EXPECT_EQ(Columns(editor), (QStringList{"1|NAME|VARCHAR2|40|||", "2|AGE|NUMBER||||"}));

    in.createName = "TEASHOP.PEOPLE_KEYED";
    in.columns[0].cells[TableCol::NotNull] = "1";
    in.constraints = {ConstraintNode("PEOPLE_PK", "PRIMARY KEY", "(NAME)")};
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
    editor = Reopen("PEOPLE_KEYED");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->FTypeName(), "PERSON_T");
    EXPECT_EQ(Columns(editor), (QStringList{"1|NAME|VARCHAR2|40|1||", "2|AGE|NUMBER||||"}));
    EXPECT_EQ(ConstNodes(editor),
              (QStringList{"CONSTRAINT", "  PEOPLE_PK [66] PRIMARY KEY|(NAME)|ENABLED", "INDEX",
                           "  PEOPLE_PK [46] UNIQUE INDEX|NAME|VISIBLE|TEASHOP", "TRIGGER"}));

    in.createName = "TEASHOP.PEOPLE_TMP";
    in.temporary = true;
    in.constraints = {ConstraintNode("PEOPLE_TMP_PK", "PRIMARY KEY", "(NAME)")};
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
    editor = Reopen("PEOPLE_TMP");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->FTypeName(), "PERSON_T");
}

// The LOB clause reads back through the loader's LOB storage.
TEST_F(TableRoundTripTest, TheLobClauseReadsBack)
{
    TTableCreateInput in;
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.columns = {Col("DOC", "CLOB")};
    in.lobs = {DocLobStorage()};
    in.physicalClauses = true;
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));

    TfrmTable* editor = Reopen("T");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Columns(editor), QStringList{"1|DOC|CLOB||||"});
    const TTableLoader loader = Loader();
    const QList<TTableLobStorage> lobs = loader.LoadLobStorage("TEASHOP", "T");
    ASSERT_EQ(lobs.size(), 1);
    const TTableLobStorage& read = lobs.first();
    EXPECT_EQ(read.column, "DOC");
    EXPECT_EQ(read.segment, "SYS_LOB0001");
    EXPECT_EQ(read.tablespace, "USERS");
    EXPECT_EQ(read.inRow, "YES");
    EXPECT_EQ(read.chunk, "8192");
    EXPECT_EQ(read.cache, "CACHEREADS");
    EXPECT_EQ(read.logging, "NO");
    EXPECT_EQ(read.maxExtents, "2147483645");
    // The LOB index keeps the name the server gives it; the clause's name is not kept.
    EXPECT_TRUE(read.index.startsWith("SYS_IL")) << read.index.toStdString();
}

// A LOB column, segment and index whose names need quotes: the clause runs.
TEST_F(TableRoundTripTest, TheLobClauseOfAQuotedColumnRuns)
{
    TTableCreateInput in;
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.columns = {Col("Doc Text", "CLOB")};
    TTableLobStorage lob;
    lob.column = "Doc Text";
    lob.segment = "Doc Seg";
    lob.tablespace = "USERS";
    lob.inRow = "NO";
    lob.index = "Doc Ix";
    in.lobs = {lob};
    in.physicalClauses = true;
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));
    const TTableLoader loader = Loader();
    const QList<TTableLobStorage> lobs = loader.LoadLobStorage("TEASHOP", "T");
    ASSERT_EQ(lobs.size(), 1);
    EXPECT_EQ(lobs.first().column, "Doc Text");
    EXPECT_EQ(lobs.first().inRow, "NO");
}

// Nested table columns' storage tables read back through the loader, a name in mixed case
// among them; the editor's source page writes the clauses again, and that text runs after a
// drop to the same storage tables.
TEST_F(TableRoundTripTest, TheNestedTableClausesReadBackAndRunAgain)
{
    ASSERT_TRUE(RunScript(*session, {"CREATE TYPE TEASHOP.TEA_SCORE_TAB AS TABLE OF NUMBER(4,1)", "/"}));
    TTableCreateInput in;
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.columns = {Col("ID", "NUMBER", "", true), Col("ITEMS", "TEASHOP.TEA_SCORE_TAB"),
                  Col("Tasting Notes", "TEASHOP.TEA_SCORE_TAB")};
    in.nested = {TTableNested{"ITEMS", "ITEMS_NT"}, TTableNested{"Tasting Notes", "Tasting Notes NT"}};
    in.physicalClauses = true;
    ASSERT_TRUE(RunScript(*session, TableCreateLines(in)));

    const auto nested = [this] {
        const TTableLoader loader = Loader();
        QStringList pairs;
        for (const TTableNested& n : loader.LoadNested("TEASHOP", "T"))
            pairs << n.column + "|" + n.storageTable;
        pairs.sort();
        return pairs;
    };
    const QStringList stored{"ITEMS|ITEMS_NT", "Tasting Notes|Tasting Notes NT"};
    EXPECT_EQ(nested(), stored);
    TfrmTable* editor = Reopen("T");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->FNested());
    EXPECT_EQ(Columns(editor), (QStringList{"1|ID|NUMBER||1||", "2|ITEMS|TEASHOP.TEA_SCORE_TAB||||",
                                            "3|Tasting Notes|TEASHOP.TEA_SCORE_TAB||||"}));

    editor->SetModified(false);
    editor->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor = OpenTable("T", omSource);
    ASSERT_NE(editor, nullptr);
    const QStringList source = editor->fraMemo()->txtSQL()->Lines()->Text().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(source.contains("NESTED TABLE ITEMS STORE AS ITEMS_NT")) << source.join('\n').toStdString();
    editor->SetModified(false);
    editor->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(RunScript(*session, TableDropLines("TEASHOP", "T", false, true)));
    EXPECT_EQ(nested(), QStringList{});
    ASSERT_TRUE(RunScript(*session, source));
    EXPECT_EQ(nested(), stored);
}

// An ALTER that modifies, adds, renames, comments and moves, run after the CREATE of the
// loaded columns: the grid reads back as edited.
TEST_F(TableRoundTripTest, AlterReadsBackAsEdited)
{
    const QList<TTableColumnRow> loaded{Col("ID", "NUMBER", "6", true, "", "", 1),
                                        Col("NOTE", "CLOB", "", false, "", "", 2),
                                        Col("QTY", "NUMBER", "5", false, "ON NULL 0", "", 3),
                                        Col("CODE", "VARCHAR2", "10", false, "'X'", "コード", 4)};
    TTableCreateInput create;
    create.createName = "TEASHOP.T";
    create.dbVer = 190000;
    create.columns = loaded;
    ASSERT_TRUE(RunScript(*session, TableCreateLines(create)));
    TfrmTable* editor = Reopen("T");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Columns(editor),
              (QStringList{"1|ID|NUMBER|6,0|1||", "2|NOTE|CLOB||||", "3|QTY|NUMBER|5,0|1|ON NULL 0|",
                           "4|CODE|VARCHAR2|10||'X'|コード"}));

    TTableAlterInput in;
    in.schema = "TEASHOP";
    in.name = "T";
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.dbVerEx = 1903000000;
    in.loaded = Loaded(loaded);
    in.columns = loaded;
    in.columns[1].cells[TableCol::NotNull] = "1";
    in.columns[2].cells[TableCol::Size] = "8";
    in.columns[3].cells[TableCol::Default] = "";
    in.columns[3].cells[TableCol::Name] = "SHOP_CODE";
    in.columns[3].cells[TableCol::Comment] = "店舗コード";
    in.columns << Col("AMOUNT", "NUMBER", "10,2", true, "0");
    in.storageClauses = {"NOCOMPRESS"};
    in.compressChanged = 0;
    in.commentChanged = true;
    in.comment = "it's";
    ASSERT_TRUE(RunScript(*session, TableAlterLines(in)));

    editor = Reopen("T");
    ASSERT_NE(editor, nullptr);
    // ON NULL makes a column NOT NULL; a removed default reads back as none.
    EXPECT_EQ(Columns(editor),
              (QStringList{"1|ID|NUMBER|6,0|1||", "2|NOTE|CLOB||1||", "3|QTY|NUMBER|8,0|1|ON NULL 0|",
                           "4|SHOP_CODE|VARCHAR2|10|||店舗コード", "5|AMOUNT|NUMBER|10,2|1|0|"}));
    EXPECT_EQ(editor->txtComment()->text(), "it's");
    EXPECT_EQ(Rows("SELECT COMPRESSION FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'T'"),
              QStringList{"DISABLED"});

    // Compression turned on.
    in.loaded = Loaded(editor->ColumnRows());
    in.columns = editor->ColumnRows();
    in.storageClauses = {"COMPRESS"};
    in.compressChanged = 1;
    in.commentChanged = false;
    ASSERT_TRUE(RunScript(*session, TableAlterLines(in)));
    EXPECT_EQ(Rows("SELECT COMPRESSION FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'T'"),
              QStringList{"ENABLED"});
}

// A virtual column's expression changed and a virtual column added. The golden table's
// expressions name a column A it does not list; it is added here.
TEST_F(TableRoundTripTest, VirtualColumnsReadBackByExpression)
{
    const QList<TTableColumnRow> loaded{Col("A", "NUMBER", "", false, "", "", 1),
                                        Col("V", "VIRTUAL", "", false, "A+1", "", 2)};
    TTableCreateInput create;
    create.createName = "TEASHOP.T";
    create.dbVer = 190000;
    create.columns = loaded;
    ASSERT_TRUE(RunScript(*session, TableCreateLines(create)));

    TTableAlterInput in;
    in.schema = "TEASHOP";
    in.name = "T";
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.loaded = Loaded(loaded);
    in.columns = loaded;
    in.columns[1].cells[TableCol::Default] = "A+2";
    in.columns << Col("W", "VIRTUAL", "", false, "A*2");
    ASSERT_TRUE(RunScript(*session, TableAlterLines(in)));
    TfrmTable* editor = Reopen("T");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Columns(editor),
              (QStringList{"1|A|NUMBER||||", "2|V|VIRTUAL|||\"A\"+2|", "3|W|VIRTUAL|||\"A\"*2|"}));
}

// DROP, with and without CASCADE CONSTRAINTS and PURGE, leaves no table to load.
TEST_F(TableRoundTripTest, DropLeavesNothingToLoad)
{
    ASSERT_TRUE(RunScript(*session, {"CREATE TABLE TEASHOP.\"my t\" (ID NUMBER)", "/"}));
    const TTableLoader loader = Loader();
    ASSERT_TRUE(loader.LoadHead("TEASHOP", "my t").has_value());
    ASSERT_TRUE(RunScript(*session, TableDropLines("TEASHOP", "my t", true, true)));
    EXPECT_FALSE(loader.LoadHead("TEASHOP", "my t").has_value());
    // A table others refer to goes only with its referring keys.
    ASSERT_TRUE(RunScript(*session, TableDropLines("TEASHOP", "TEA_CATEGORY", true, false)));
    EXPECT_FALSE(loader.LoadHead("TEASHOP", "TEA_CATEGORY").has_value());
    EXPECT_FALSE(LoadConstraint(*session, "TEASHOP", "TEA_PRODUCT_CATEGORY_FK").has_value());
}

// Without a client owner and name are bound; a 19c client on 12.1 or later puts them in as
// literals. Either way a table under a quoted name finds its key, its index, the keys that
// refer to it and itself by the start of its name.
TEST_F(TableRoundTripTest, AQuotedNameLoadsByBindsAndByLiterals)
{
    QStringList script;
    int child = 0;
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        const QString target = QStringLiteral("TEASHOP.") + h.quoted();
        script << "CREATE TABLE " + target + " (ID NUMBER(5) PRIMARY KEY)"
               << "/"
               << QStringLiteral("CREATE TABLE TEASHOP.RT_CHILD_%1 (ID NUMBER(5) CONSTRAINT RT_CHILD_FK_%1 "
                                 "REFERENCES %2)")
                      .arg(++child)
                      .arg(target)
               << "/";
    }
    ASSERT_TRUE(RunScript(*session, script));
    const TTableRefPrefix noPrefix = [](const QString&, const QString&) { return QString(); };
    const qint32 savedVersion = OCIVersion;
    const auto restore = qScopeGuard([savedVersion] { OCIVersion = savedVersion; });
    const struct
    {
        const char* client;
        qint32 version;
        bool literals;
    } cases[] = {{"no client", 0, false}, {"a 19c client", 1900000000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        OCIVersion = c.version;
        QStringList texts;
        const TTableLoader loader(
            [this, &texts](const QString& sql, const QStringList& params) {
                texts << sql;
                return session->OpenSQLWithParams(sql, params);
            },
            190000, 1900000000, false);
        child = 0;
        for (const HostileName& h : kHostileNames) {
            if (h.ObjectKind != HostileName::Table)
                continue;
            SCOPED_TRACE(h.Name);
            const QString fk = QStringLiteral("RT_CHILD_FK_%1").arg(++child);
            EXPECT_EQ(loader.LoadConstTree("TEASHOP", h.name(), noPrefix).primary, QStringList{"ID"});
            EXPECT_EQ(loader.TableIndexes("TEASHOP", h.name()).size(), 1);
            EXPECT_EQ(loader.ReferencingForeignKeys("TEASHOP", h.name()),
                      (QList<QPair<QString, QString>>{{"TEASHOP", fk}}));
            EXPECT_TRUE(loader.TablesStartingWith("TEASHOP", h.name()).contains(h.name()));
        }
        const bool anyLiteral = std::any_of(texts.cbegin(), texts.cend(),
                                            [](const QString& t) { return t.contains("'TEASHOP'"); });
        EXPECT_EQ(anyLiteral, c.literals);
    }
}

// The copy a re-create keeps has the table's columns; the copy-back puts the rows back.
TEST_F(TableRoundTripTest, CopyAndCopyBackKeepTheRows)
{
    ASSERT_TRUE(RunScript(*session, TableCopyLines("TEASHOP", "TEA_SHOP", "TEA_SHOP_1")));
    TfrmTable* original = Reopen("TEA_SHOP");
    ASSERT_NE(original, nullptr);
    const QList<TTableColumnRow> originalRows = original->ColumnRows();
    QStringList columns = Columns(original);
    for (QString& row : columns)
        row = row.section('|', 0, 4); // no default or comment in a copy
    TfrmTable* copy = Reopen("TEA_SHOP_1");
    ASSERT_NE(copy, nullptr);
    QStringList copied = Columns(copy);
    for (QString& row : copied)
        row = row.section('|', 0, 4);
    // The key's NOT NULL is not copied; the column's own NOT NULL is.
    columns[0] = "1|SHOP_CODE|CHAR|4|";
    EXPECT_EQ(copied, columns);
    const QStringList rows = Rows("SELECT * FROM TEASHOP.TEA_SHOP ORDER BY SHOP_CODE");
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(Rows("SELECT * FROM TEASHOP.TEA_SHOP_1 ORDER BY SHOP_CODE"), rows);

    const QList<QPair<QString, int>> stored{
        {"SHOP_CODE", 1}, {"NAME", 2}, {"PREFECTURE", 3}, {"OPENED_ON", 4}, {"PHONE", 5}};
    ASSERT_TRUE(RunScript(*session, {"CREATE TABLE TEASHOP.TEA_SHOP_2 AS SELECT * FROM TEASHOP.TEA_SHOP "
                                     "WHERE 1 = 0",
                                     "/"}));
    ASSERT_TRUE(
        RunScript(*session, TableCopyBackLines("TEASHOP", "TEA_SHOP_2", "TEA_SHOP_1", stored, originalRows)));
    EXPECT_EQ(Rows("SELECT * FROM TEASHOP.TEA_SHOP_2 ORDER BY SHOP_CODE"), rows);
}
