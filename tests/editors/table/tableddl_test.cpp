// The table editor's statement builders on rows as its grid holds them: the column field's
// padding, when a change needs a re-create, and the CREATE, ALTER and DROP texts.

#include "editors/table/tablecompile.h"
#include "editors/table/tableddl.h"
#include "editors/table/tablemodel.h"

#include "support/qstringprint.h"
#include "tablerows.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ostream>

namespace {

// A name in a field of 31 columns (ASCII names shorter than that).
QString F(const QString& name)
{
    // leftJustified counts characters and never cuts: NAME gets 27 blanks, while a name of 31 or
    // more would come back without one. The builders add a blank in that case, so longer names are
    // written out in the tests.
    return name.leftJustified(31);
}

} // namespace

TEST(TableDdl, ColumnFieldsPadToThirtyOneColumns)
{
    struct Case
    {
        QString name;
        QString create;
        QString alter;
    };
    const QString wide = QString(16, QChar(0x8868)); // 16 double-width characters
    // At least one blank follows the name, even when it fills the field: 31 letters get one, and
    // so do 40. Sixteen wide characters take 32 places in CREATE, past the field, so one blank
    // follows; ALTER counts 16 and adds 15. Fifteen of them take 30 places and get one blank, or
    // 16 in ALTER.
    const Case cases[] = {
        {"ID", "ID" + QString(29, ' '), "ID" + QString(29, ' ')},
        {QString(31, 'A'), QString(31, 'A') + " ", QString(31, 'A') + " "},
        {QString(40, 'B'), QString(40, 'B') + " ", QString(40, 'B') + " "},
        // Double width counts two in CREATE, one in ADD and MODIFY.
        {wide, wide + " ", wide + QString(15, ' ')},
        {QString(15, QChar(0x8868)), QString(15, QChar(0x8868)) + " ",
         QString(15, QChar(0x8868)) + QString(16, ' ')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadCreateColumn(c.name), c.create) << c.name.toStdString();
        EXPECT_EQ(PadAlterColumn(c.name), c.alter) << c.name.toStdString();
    }
}

TEST(TableDdl, OnlyASingleColumnAppendedAtTheEndIsAltered)
{
    // The last argument is the position the column had when it was loaded. Rows made without it,
    // like D and E below, count as new.
    const QList<TTableColumnRow> loaded{Col("A", "NUMBER", "", false, "", "", 1),
                                        Col("B", "DATE", "", false, "", "", 2),
                                        Col("C", "CLOB", "", false, "", "", 3)};
    const auto with = [&](const QList<TTableColumnRow>& more) { return loaded + more; };
    struct Case
    {
        const char* what;
        QList<TTableColumnRow> rows;
        int dbVer;
        bool create;
    };
    // One new column at the very end can be added with ALTER. Two new ones, one above the others,
    // a changed order or a missing column need the table made again. A rename depends on the
    // server: 90200 can do it in place, 90001 can't.
    const Case cases[] = {
        {"unchanged", loaded, 190000, false},
        {"one new last", with({Col("D", "DATE")}), 190000, false},
        {"two new", with({Col("D", "DATE"), Col("E", "DATE")}), 190000, true},
        {"new above", with(QList<TTableColumnRow>{Col("D", "DATE")} + loaded), 190000, true},
        {"moved", QList<TTableColumnRow>{loaded[1], loaded[0], loaded[2]}, 190000, true},
        {"deleted", QList<TTableColumnRow>{loaded[0], loaded[2]}, 190000, true},
        {"last deleted", QList<TTableColumnRow>{loaded[0], loaded[1]}, 190000, true},
        {"all deleted", {}, 190000, true},
        {"renamed on 9.2",
         QList<TTableColumnRow>{Col("X", "NUMBER", "", false, "", "", 1), loaded[1], loaded[2]}, 90200,
         false},
        {"renamed on 9.0.1",
         QList<TTableColumnRow>{Col("X", "NUMBER", "", false, "", "", 1), loaded[1], loaded[2]}, 90001, true},
    };
    for (const Case& c : cases) {
        // Worked out as a caller would: the rows differ in content or in number. The unchanged
        // case therefore passes false.
        const bool changed = Loaded(c.rows) != Loaded(loaded) || c.rows.size() != loaded.size();
        EXPECT_EQ(TableColumnsNeedCreate(c.rows, Loaded(loaded), changed, c.dbVer), c.create) << c.what;
    }
    // A grid without columns that had none needs nothing.
    EXPECT_FALSE(TableColumnsNeedCreate({}, {}, true, 190000));
}

TEST(TableDdl, CreateWritesColumnsKeysCommentsInOrder)
{
    TTableCreateInput in;
    in.createName = "TEASHOP.TEA_PRODUCT";
    in.dbVer = 190000;
    in.comment = "商品マスタ";
    // Covers the forms a column line can take: with and without a size, a default ahead of NOT
    // NULL, and a virtual column whose expression is held in the default cell. The last row is
    // blank, like the one the grid keeps for input, and must leave no line.
    in.columns = {Col("PRODUCT_ID", "NUMBER", "6", true, "", "", 1),
                  Col("NAME", "VARCHAR2", "60 CHAR", true, "", "商品名", 2),
                  Col("DESCRIPTION", "CLOB", "", false, "", "", 3),
                  Col("CREATED_AT", "DATE", "", true, "SYSDATE", "", 4),
                  Col("PRICE_WITH_TAX", "VIRTUAL", "", false, "ROUND(\"UNIT_PRICE\"*1.08)", "", 5),
                  Col("", "", "", false, "", "", 0)};
    // A node in state DISABLED ends its clause with DISABLE. The foreign key comes last and so has
    // no comma behind it.
    in.constraints = {ConstraintNode("TEA_PRODUCT_PK", "PRIMARY KEY", "(PRODUCT_ID)"),
                      ConstraintNode("TEA_PRODUCT_PRICE_CK", "CHECK", "(UNIT_PRICE >= 0)", "DISABLED"),
                      ConstraintNode("TEA_PRODUCT_CATEGORY_FK", "FOREIGN KEY",
                                     "(CATEGORY_ID) REFERENCES TEASHOP.TEA_CATEGORY (CATEGORY_ID)")};
    in.storageLines = {"TABLESPACE TEA_DATA", "PCTFREE 15"};
    // The storage lines belong to the CREATE TABLE statement and stand before its slash; the
    // comments follow as statements of their own. NAME is the one column with a comment, so it
    // gets the one COMMENT ON COLUMN.
    const QStringList expected{
        "CREATE TABLE TEASHOP.TEA_PRODUCT",
        "(",
        "    " + F("PRODUCT_ID") + "NUMBER(6) NOT NULL,",
        "    " + F("NAME") + "VARCHAR2(60 CHAR) NOT NULL,",
        "    " + F("DESCRIPTION") + "CLOB,",
        "    " + F("CREATED_AT") + "DATE DEFAULT SYSDATE NOT NULL,",
        "    " + F("PRICE_WITH_TAX") + "AS (ROUND(\"UNIT_PRICE\"*1.08)) VIRTUAL,",
        "    CONSTRAINT TEA_PRODUCT_PK PRIMARY KEY (PRODUCT_ID),",
        "    CONSTRAINT TEA_PRODUCT_PRICE_CK CHECK (UNIT_PRICE >= 0) DISABLE,",
        "    CONSTRAINT TEA_PRODUCT_CATEGORY_FK FOREIGN KEY (CATEGORY_ID) REFERENCES TEASHOP.TEA_CATEGORY "
        "(CATEGORY_ID)",
        ")",
        "TABLESPACE TEA_DATA",
        "PCTFREE 15",
        "/",
        "COMMENT ON TABLE TEASHOP.TEA_PRODUCT IS '商品マスタ'",
        "/",
        "COMMENT ON COLUMN TEASHOP.TEA_PRODUCT.NAME IS '商品名'",
        "/",
    };
    EXPECT_EQ(TableCreateLines(in), expected);

    // Below 11.0 a virtual column is written as the grid shows it.
    in.dbVer = 100200;
    EXPECT_TRUE(TableCreateLines(in).contains("    " + F("PRICE_WITH_TAX") +
                                              "VIRTUAL DEFAULT ROUND(\"UNIT_PRICE\"*1.08),"));
}

TEST(TableDdl, KeysWithIndexStorageOrAsIndexOrganizedKey)
{
    TTableCreateInput in;
    in.createName = "S.T";
    in.dbVer = 190000;
    in.columns = {Col("ID", "NUMBER", "", true, "", "", 1)};
    in.constraints = {ConstraintNode("T_PK", "PRIMARY KEY", "(ID)", "DISABLED"),
                      ConstraintNode("T_UK", "UNIQUE", "(ID)")};
    in.keyStorage = true;
    // The lines are asked for by constraint name, so each key can have its own storage; here the
    // name becomes part of the tablespace to show which key was asked about.
    in.keyStorageLines = [](const QString& name) { return QStringList{"TABLESPACE IDX_" + name}; };
    QStringList s = TableCreateLines(in);
    // Three lines come before: the CREATE TABLE line, the bracket and the ID column. The comma
    // between the keys stands after the storage line and not after USING INDEX, because the
    // storage still belongs to the first key.
    EXPECT_EQ(s.mid(3, 4),
              (QStringList{"    CONSTRAINT T_PK PRIMARY KEY (ID) USING INDEX", "TABLESPACE IDX_T_PK,",
                           "    CONSTRAINT T_UK UNIQUE (ID) USING INDEX", "TABLESPACE IDX_T_UK"}));
    // An index-organized table keeps its rows in the primary key itself, so that key gets no USING
    // INDEX although keyStorage is still on. DISABLE is missing too, as such a table can't do
    // without its key.
    in.indexOrganized = true;
    s = TableCreateLines(in);
    EXPECT_EQ(s.at(3), "    CONSTRAINT T_PK PRIMARY KEY (ID),");
    // With both switches off the state of the node counts again and the key is written with
    // DISABLE.
    in.keyStorage = false;
    in.indexOrganized = false;
    s = TableCreateLines(in);
    EXPECT_EQ(s.at(3), "    CONSTRAINT T_PK PRIMARY KEY (ID) DISABLE,");
}

TEST(TableDdl, CopyCarriesOnlyThePrimaryKeyWhenAskedFor)
{
    TTableCreateInput in;
    in.createName = "COPY.T2";
    in.dbVer = 190000;
    in.columns = {Col("ID", "NUMBER", "", true, "", "", 1)};
    in.constraints = {ConstraintNode("T_PK", "PRIMARY KEY", "(ID)"),
                      ConstraintNode("T_CK", "CHECK", "(ID > 0)")};
    // In copy mode the check constraint is dropped whatever copyIndex says; the switch decides
    // about the primary key. Without the key the ID line is the last one and loses its comma.
    in.copyMode = true;
    in.copyIndex = true;
    EXPECT_EQ(TableCreateLines(in),
              (QStringList{"CREATE TABLE COPY.T2", "(", "    " + F("ID") + "NUMBER NOT NULL,",
                           "    CONSTRAINT T_PK PRIMARY KEY (ID)", ")", "/"}));
    in.copyIndex = false;
    EXPECT_EQ(TableCreateLines(in),
              (QStringList{"CREATE TABLE COPY.T2", "(", "    " + F("ID") + "NUMBER NOT NULL", ")", "/"}));
}

TEST(TableDdl, ObjectTablesGetParenthesesOnlyForElements)
{
    TTableCreateInput in;
    in.createName = "S.PEOPLE";
    in.objectType = "S.PERSON_T";
    in.dbVer = 190000;
    in.columns = {Col("NAME", "VARCHAR2", "40"), Col("AGE", "NUMBER")};
    // The columns come from the type, so names and types alone add nothing and the statement stays
    // without parentheses.
    EXPECT_EQ(TableCreateLines(in), (QStringList{"CREATE TABLE S.PEOPLE OF S.PERSON_T", "/"}));
    // NOT NULL is something the type doesn't supply, so NAME now needs a line. It carries no data
    // type: the padded name is followed directly by NOT NULL. AGE still has nothing to add and
    // stays out.
    in.columns[0].cells[TableCol::NotNull] = "1";
    in.constraints = {ConstraintNode("PEOPLE_PK", "PRIMARY KEY", "(NAME)")};
    EXPECT_EQ(TableCreateLines(in),
              (QStringList{"CREATE TABLE S.PEOPLE OF S.PERSON_T", "(", "    " + F("NAME") + " NOT NULL,",
                           "    CONSTRAINT PEOPLE_PK PRIMARY KEY (NAME)", ")", "/"}));
    in.temporary = true;
    EXPECT_EQ(TableCreateLines(in).first(), "CREATE GLOBAL TEMPORARY TABLE S.PEOPLE OF S.PERSON_T");
}

TEST(TableDdl, LobAndNestedClausesOnlyWhenAskedFor)
{
    TTableCreateInput in;
    in.createName = "S.T";
    in.dbVer = 190000;
    in.columns = {Col("DOC", "CLOB", "", false, "", "", 1)};
    in.lobs = {DocLobStorage()};
    in.nested = {TTableNested{"ITEMS", "ITEMS_NT"}};
    // The five lines are CREATE TABLE, the two brackets, the column and the slash; the LOB and
    // nested table details are in the input but not written yet.
    EXPECT_EQ(TableCreateLines(in).size(), 5);
    in.physicalClauses = true;
    const QStringList s = TableCreateLines(in);
    // The clauses start behind the closing bracket, at index 4, with the LOB storage before the
    // nested table and the final slash after both.
    EXPECT_EQ(s.mid(4),
              (QStringList{"LOB (DOC) STORE AS SYS_LOB0001", "(", "    TABLESPACE USERS",
                           "    ENABLE STORAGE IN ROW", "    CHUNK 8192", "    CACHE READS", "    NOLOGGING",
                           "    STORAGE( INITIAL 64K MAXEXTENTS 2147483645 )", "    INDEX SYS_IL0001", ")",
                           "NESTED TABLE ITEMS STORE AS ITEMS_NT", "/"}));
}

TEST(TableDdl, AlterAddsModifiesMovesAndRenamesInOrder)
{
    const QList<TTableColumnRow> loaded{Col("ID", "NUMBER", "6", true, "", "", 1),
                                        Col("NOTE", "CLOB", "", false, "", "", 2),
                                        Col("QTY", "NUMBER", "5", false, "ON NULL 0", "", 3),
                                        Col("CODE", "VARCHAR2", "10", false, "'X'", "コード", 4)};
    TTableAlterInput in;
    in.schema = "TEASHOP";
    in.name = "T";
    in.createName = "TEASHOP.T";
    in.dbVer = 190000;
    in.dbVerEx = 1903000000;
    in.loaded = Loaded(loaded);
    in.columns = loaded;
    // Without a change there is no statement at all, not even a bare ALTER TABLE.
    EXPECT_TRUE(TableAlterLines(in).isEmpty());

    // The changes are made together to pin down their order in one output. CODE is the hardest
    // case: its default, name and comment all change, so it appears in three statements.
    in.columns[1].cells[TableCol::NotNull] = "1";      // CLOB made NOT NULL: no type
    in.columns[2].cells[TableCol::Size] = "8";         // size of an ON NULL default column
    in.columns[3].cells[TableCol::Default] = "";       // default removed
    in.columns[3].cells[TableCol::Name] = "SHOP_CODE"; // and renamed
    in.columns[3].cells[TableCol::Comment] = "店舗コード";
    in.columns << Col("AMOUNT", "NUMBER", "10,2", true, "0");
    in.storageClauses = {"NOCOMPRESS"};
    // With 0 the MOVE comes ahead of the main statement; the value 1 further down puts it behind.
    in.compressChanged = 0;
    in.commentChanged = true;
    in.comment = "it's";
    // MODIFY still uses the old name CODE because the rename follows it, while the column comment
    // comes after the rename and has to use SHOP_CODE. A removed default is written as DEFAULT
    // NULL, and the quote in "it's" is doubled inside the literal.
    const QStringList expected{
        "ALTER TABLE TEASHOP.T",
        "MOVE NOCOMPRESS",
        "/",
        "ALTER TABLE TEASHOP.T",
        "MODIFY(" + F("NOTE") + " NOT NULL)",
        "MODIFY(" + F("QTY") + "NUMBER(8) DEFAULT ON NULL 0)",
        "MODIFY(" + F("CODE") + "VARCHAR2(10) DEFAULT NULL)",
        "ADD(" + F("AMOUNT") + "NUMBER(10,2) DEFAULT 0 NOT NULL)",
        "NOCOMPRESS",
        "/",
        "ALTER TABLE TEASHOP.T RENAME COLUMN CODE TO SHOP_CODE",
        "/",
        "COMMENT ON TABLE TEASHOP.T IS 'it''s'",
        "/",
        "COMMENT ON COLUMN TEASHOP.T.SHOP_CODE IS '店舗コード'",
        "/",
    };
    EXPECT_EQ(TableAlterLines(in), expected);

    // Compression turned on moves after the main statement; below 9.2.0.3 never.
    in.compressChanged = 1;
    QStringList s = TableAlterLines(in);
    const int move = s.indexOf("MOVE COMPRESS");
    // Checked before the position is used: a missing line gives -1, and the lines around it would
    // mean nothing.
    ASSERT_GT(move, 0);
    // The slash in front closes the main statement, so the move is a statement of its own, and the
    // rename comes right after its slash.
    EXPECT_EQ(s.mid(move - 2, 4), (QStringList{"/", "ALTER TABLE TEASHOP.T", "MOVE COMPRESS", "/"}));
    EXPECT_EQ(s.at(move + 2), "ALTER TABLE TEASHOP.T RENAME COLUMN CODE TO SHOP_CODE");
    EXPECT_FALSE(s.contains("MOVE NOCOMPRESS"));
    // dbVerEx alone is lowered here and dbVer stays at 190000, so this shows which of the two
    // decides about the move.
    in.dbVerEx = 9020002;
    EXPECT_FALSE(TableAlterLines(in).contains("MOVE COMPRESS"));
    // Below 12.0 a size change does not repeat an ON NULL default.
    in.dbVer = 110200;
    EXPECT_TRUE(TableAlterLines(in).contains("MODIFY(" + F("QTY") + "NUMBER(8))"));
    // 9.0.1 has no RENAME COLUMN.
    in.dbVer = 90001;
    EXPECT_FALSE(TableAlterLines(in).join('\n').contains("RENAME COLUMN"));
}

TEST(TableDdl, VirtualColumnsAddedAndModifiedByExpression)
{
    TTableAlterInput in;
    in.schema = "S";
    in.name = "T";
    in.createName = "S.T";
    in.dbVer = 190000;
    // The expression of a virtual column is held in the default cell, so changing that cell is a
    // change of the expression. Both ALTER forms write AS with the expression and leave out the
    // word VIRTUAL that CREATE puts behind it.
    const TTableColumnRow v = Col("V", "VIRTUAL", "", false, "A+1", "", 1);
    in.loaded = Loaded({v});
    in.columns = {v};
    in.columns[0].cells[TableCol::Default] = "A+2";
    in.columns << Col("W", "VIRTUAL", "", false, "A*2");
    EXPECT_EQ(TableAlterLines(in), (QStringList{"ALTER TABLE S.T", "MODIFY(" + F("V") + "AS (A+2))",
                                                "ADD(" + F("W") + "AS (A*2))", "/"}));
}

TEST(TableDdl, DropCascadesAndPurgesAsAsked)
{
    EXPECT_EQ(TableDropLines("TEASHOP", "T", false, false), (QStringList{"DROP TABLE TEASHOP.T", "/"}));
    // A name with small letters and a blank has to be quoted, while T and TEASHOP are written
    // plain. CASCADE CONSTRAINTS comes before PURGE.
    EXPECT_EQ(TableDropLines("TEASHOP", "my t", true, true),
              (QStringList{"DROP TABLE TEASHOP.\"my t\" CASCADE CONSTRAINTS PURGE", "/"}));
}

TEST(TableDdl, OnNullWordsAreFoundAfterABlankTabOrIdeographicSpace)
{
    struct Case
    {
        QString text;
        bool on;
        bool null;
    };
    // Upper and lower case count alike. Letters inside a longer word don't count, as in 'ONE', and
    // neither does a lone ON or NULL: a default of NULL must not be taken for the ON NULL form.
    const Case cases[] = {
        {"ON NULL 5", true, true},
        {" on\tnull 5 ", true, true},
        {QString("ON") + QChar(0x3000) + "NULL 1", true, true},
        {"'ONE'", false, false},
        {"NULL", false, false},
        {"5", false, false},
        {"SYSDATE", false, false},
        {"ON", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasOnNullWord(c.text, "ON"), c.on) << c.text.toStdString();
        EXPECT_EQ(HasOnNullWord(c.text, "NULL"), c.null) << c.text.toStdString();
    }
    EXPECT_FALSE(HasOnNullWord("ON NULL 5", "DEFAULT"));
}

TEST(TableCompileParts, CopyNameAndCopyBackByLoadedPosition)
{
    // The suffix is month, day, hour, minute and second without the year: 12, 12, 21, 45 and 30
    // give 1212214530.
    EXPECT_EQ(TableCopyName("EMP", QDateTime(QDate(2026, 12, 12), QTime(21, 45, 30))), "EMP_1212214530");
    // A moved and renamed column keeps its values; a new and a removed column get none.
    const QList<TTableColumnRow> rows{Col("B2", "DATE", "", false, "", "", 2),
                                      Col("A", "NUMBER", "", false, "", "", 1),
                                      Col("V", "VIRTUAL", "", false, "A+1", "", 4), Col("NEW", "DATE")};
    const QList<QPair<QString, int>> stored{{"A", 1}, {"B", 2}, {"C", 3}};
    // The columns follow the stored order, so A comes before B2 even though the grid lists B2
    // first, and both lists must run in step. C has no row left, and NEW and the virtual V have no
    // stored column to take values from.
    EXPECT_EQ(TableCopyBackLines("S", "T", "T_1212214530", stored, rows),
              (QStringList{"INSERT INTO S.T", "  (A, B2)", "  SELECT A, B FROM S.T_1212214530", "/", "COMMIT",
                           "/"}));
    // When no stored column survives there is nothing to copy, and the COMMIT is left out as well.
    EXPECT_TRUE(TableCopyBackLines("S", "T", "C", stored, {Col("NEW", "DATE")}).isEmpty());
    EXPECT_EQ(TableCopyLines("S", "T", "T_1"),
              (QStringList{"CREATE TABLE S.T_1", "  AS SELECT * FROM S.T", "/"}));
}
