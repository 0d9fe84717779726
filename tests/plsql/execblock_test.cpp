// The statement the execution window runs, from its parameter tree: the golden texts of the
// anonymous block and the table-function query, with their binds.

#include "../support/hostilenames.h"
#include "../support/qstringprint.h"
#include "plsql/execblock.h"
#include "plsql/execparams.h"
#include "shell/qzcomctrls.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Builds a parameter tree, flattens it with ExecNodes and checks what MakeSQL makes of it. Nodes
// are numbered from 0 in tree order, children included, and that number names both the bind (:4)
// and the local variable. Locals start with A for varrays and objects and with P for the other
// kinds. With a result node, which is added first, the parameters start at 1.
class ExecBlockTest : public ::testing::Test
{
protected:
    // A node with its kind, value, declared type and image (elements: no declared type).
    TqzTreeNode* Node(TqzTreeNode* parent, const QString& text, const QString& kind,
                      const QString& value = {}, const QString& declared = {}, int image = kImageIn)
    {
        // Top-level nodes have kind, value and declared type, the kind standing in when no
        // declared type is given. Children have kind and value alone.
        TqzTreeNode* node = tree.AddChild(parent, text);
        if (parent)
            node->SetSubItems({kind, value});
        else
            node->SetSubItems({kind, value, declared.isEmpty() ? kind : declared});
        // A child takes the image of its parent, so the image argument counts for top-level nodes
        // only. The image carries the direction: in, out, both or result.
        SetNodeImage(node, parent ? NodeImage(parent) : image);
        return node;
    }
    TqzTreeNode* Result(const QString& kind, const QString& declared = {})
    {
        return Node(nullptr, "RESULT", kind, {}, declared, kImageResult);
    }
    QStringList Block(bool debug = false) { return MakeSQL(ExecNodes(tree), target, debug).Lines; }
    // Returns null when no bind has that name. The pointer refers into the statement and is valid
    // as long as the statement lives.
    const TqzExecBind* BindOf(const TqzExecStatement& statement, const QString& name)
    {
        for (const TqzExecBind& bind : statement.Binds)
            if (bind.Name == name)
                return &bind;
        return nullptr;
    }

    TqzTreeView tree;
    // Owner and current user are the same here, so the program is called without a schema prefix.
    TqzExecTarget target{"TEASHOP", "TEASHOP", "F", {}};
};

// A BOOLEAN goes through a local variable and comes back as 1, 0 or NULL in an integer bind. The
// IS NULL branch is needed because neither of the other two conditions is true for NULL, and the
// bind would keep its earlier value.
const QStringList kBooleanCopy2{"  IF P2 IS NULL THEN :2 := NULL;", "  ELSIF P2 THEN :2 := 1;",
                                "  ELSIF NOT P2 THEN :2 := 0;", "  END IF;"};

TEST_F(ExecBlockTest, WorkedExampleBlockAndBinds)
{
    Result("VARCHAR2");
    Node(nullptr, "A", "NUMBER", "12.5", "NUMBER", kImageIn);
    Node(nullptr, "B", "PL/SQL BOOLEAN", {}, "PL/SQL BOOLEAN", kImageOut);
    const TqzExecStatement statement = MakeSQL(ExecNodes(tree), target, false);
    EXPECT_FALSE(statement.CanOpen);
    EXPECT_EQ(statement.Lines, QStringList({"DECLARE", "  P2 BOOLEAN;", "BEGIN", "  :0 := F", "  (",
                                            "    :1,", "    P2", "  );"}) +
                                   kBooleanCopy2 + QStringList{"END;"});
    QStringList names;
    for (const TqzExecBind& bind : statement.Binds)
        names << bind.Name;
    ASSERT_EQ(names, (QStringList{"0", "1", "2"}));
    const TqzExecBind* result = BindOf(statement, "0");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Direction, TParamType::ptResult);
    // The result has no value to take a size from, so the bind must have room for long text.
    EXPECT_GE(result->Size, 65535);
    const TqzExecBind* a = BindOf(statement, "1");
    ASSERT_NE(a, nullptr);
    // An IN parameter is bound as input and output; the OUT image of B below makes its bind output
    // only.
    EXPECT_EQ(a->Direction, TParamType::ptInputOutput);
    EXPECT_EQ(a->DataType, TFieldType::ftFloat);
    EXPECT_DOUBLE_EQ(a->Value.toDouble(), 12.5);
    const TqzExecBind* b = BindOf(statement, "2");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Direction, TParamType::ptOutput); // by its image: an OUT parameter
    EXPECT_EQ(b->DataType, TFieldType::ftInteger);
    EXPECT_EQ(b->Value.toInt(), 0);
}

TEST(ExecBlockValues, TheStatementIsBuiltFromPlainNodesWithoutAWindow)
{
    // A function of a record: the record's fields are nodes 2 and 3 under node 1.
    std::vector<TqzExecNode> nodes(4);
    // Nodes refer to each other by index: the second member is the parent, -1 at top level, and
    // the third lists the children. The last member is the node's path by name, such as "1.ID".
    nodes[0] = {0, -1, {}, "RESULT", "NUMBER", {}, "NUMBER", {}, kImageResult, "0"};
    nodes[1] = {1, -1, {2, 3}, "R", "PL/SQL RECORD", {}, "PKG.REC_T", "PKG.REC_T", kImageIn, "1"};
    nodes[2] = {2, 1, {}, "ID", "NUMBER", "7", {}, {}, kImageIn, "1.ID"};
    nodes[3] = {3, 1, {}, "NOTE", "VARCHAR2", {}, {}, {}, kImageIn, "1.NOTE"};
    const TqzExecStatement statement = MakeSQL(nodes, {"TEASHOP", "TEASHOP", "F", {}}, false);
    EXPECT_FALSE(statement.CanOpen);
    // ID has the value 7 and is assigned before the call; NOTE is empty and is not. Both are
    // copied back afterwards.
    EXPECT_EQ(statement.Lines,
              (QStringList{"DECLARE", "  P1 PKG.REC_T;", "BEGIN", "  P1.ID := :2;", "  :0 := F", "  (",
                           "    P1", "  );", "  :2 := P1.ID;", "  :3 := P1.NOTE;", "END;"}));
    QStringList names;
    for (const TqzExecBind& bind : statement.Binds)
        names << bind.Name;
    // The record itself has no bind. Its number 1 is used up all the same, so the fields keep 2
    // and 3.
    EXPECT_EQ(names, (QStringList{"0", "2", "3"}));
}

TEST_F(ExecBlockTest, WorkedExampleAsATableFunctionIsAQuery)
{
    Result("TABLE", "NUM_TAB");
    Node(nullptr, "A", "NUMBER", "3");
    const TqzExecStatement statement = MakeSQL(ExecNodes(tree), target, false);
    EXPECT_TRUE(statement.CanOpen);
    // The query has no result bind, yet the argument is still :1 because the result node takes
    // number 0.
    EXPECT_EQ(statement.Lines, (QStringList{"SELECT * ", "  FROM TABLE(F(:1))"}));
    ASSERT_EQ(statement.Binds.size(), 1u);
    EXPECT_EQ(statement.Binds[0].Name, "1");
}

// A query can neither return an OUT argument nor take a PL/SQL BOOLEAN passed through a local
// variable. Either one makes MakeSQL fall back to a block, even though the result is a table.
TEST_F(ExecBlockTest, TableFunctionIsABlockWhenAnArgumentCannotBeBound)
{
    Result("TABLE", "NUM_TAB");
    Node(nullptr, "A", "NUMBER", "3", "NUMBER", kImageOut);
    EXPECT_FALSE(MakeSQL(ExecNodes(tree), target, false).CanOpen);
    // Empties the tree so that the BOOLEAN alone decides the second check.
    tree.clear();
    Result("TABLE", "NUM_TAB");
    Node(nullptr, "B", "PL/SQL BOOLEAN");
    EXPECT_FALSE(MakeSQL(ExecNodes(tree), target, false).CanOpen);
}

// Numbering runs on through the attributes: P is 1 with attributes 2 and 3, N is 4, Q is 5 with
// attributes 6 and 7. The objects have no bind of their own, which leaves five.
TEST_F(ExecBlockTest, TableFunctionPassesEachObjectWithItsOwnAttributeBinds)
{
    Result("TABLE", "PT_TAB");
    TqzTreeNode* p = Node(nullptr, "P", "TEASHOP.PT_T", {}, "OBJECT");
    Node(p, "X", "NUMBER");
    Node(p, "Y", "NUMBER");
    Node(nullptr, "N", "NUMBER", "1");
    TqzTreeNode* q = Node(nullptr, "Q", "TEASHOP.PT_T", {}, "OBJECT");
    Node(q, "X", "NUMBER");
    Node(q, "Y", "NUMBER");
    const TqzExecStatement statement = MakeSQL(ExecNodes(tree), target, false);
    EXPECT_TRUE(statement.CanOpen);
    EXPECT_EQ(statement.Lines.value(1), "  FROM TABLE(F(TEASHOP.PT_T(:2, :3), :4, TEASHOP.PT_T(:6, :7)))");
    EXPECT_EQ(statement.Binds.size(), 5u);
}

// Each case fills an empty tree and states the complete block expected from it. Without parameters
// the call has no parentheses, and the DECLARE section appears only when a local variable is
// needed.
TEST_F(ExecBlockTest, EdgeTable)
{
    struct Case
    {
        const char* What;
        std::function<void()> Build;
        QStringList Expected;
    };
    const std::vector<Case> cases = {
        {"procedure without parameters", [] {}, {"BEGIN", "  F;", "END;"}},
        {"function without parameters", [this] { Result("NUMBER"); }, {"BEGIN", "  :0 := F;", "END;"}},
        {"function returning BOOLEAN",
         [this] { Result("PL/SQL BOOLEAN"); },
         {"DECLARE", "  P0 BOOLEAN;", "BEGIN", "  P0 := F;", "  IF P0 IS NULL THEN :0 := NULL;",
          "  ELSIF P0 THEN :0 := 1;", "  ELSIF NOT P0 THEN :0 := 0;", "  END IF;", "END;"}},
        {"BOOLEAN initial values",
         [this] {
             // Initial values are written into the declaration: "true" and "1" give TRUE, "no"
             // gives FALSE, and an empty text leaves the variable uninitialized and so NULL. The
             // binds serve the way back.
             Node(nullptr, "A", "PL/SQL BOOLEAN", "true");
             Node(nullptr, "B", "PL/SQL BOOLEAN", "1");
             Node(nullptr, "C", "PL/SQL BOOLEAN", "no");
             Node(nullptr, "D", "PL/SQL BOOLEAN", "");
         },
         {"DECLARE",
          "  P0 BOOLEAN := TRUE;",
          "  P1 BOOLEAN := TRUE;",
          "  P2 BOOLEAN := FALSE;",
          "  P3 BOOLEAN;",
          "BEGIN",
          "  F",
          "  (",
          "    P0,",
          "    P1,",
          "    P2,",
          "    P3",
          "  );",
          "  IF P0 IS NULL THEN :0 := NULL;",
          "  ELSIF P0 THEN :0 := 1;",
          "  ELSIF NOT P0 THEN :0 := 0;",
          "  END IF;",
          "  IF P1 IS NULL THEN :1 := NULL;",
          "  ELSIF P1 THEN :1 := 1;",
          "  ELSIF NOT P1 THEN :1 := 0;",
          "  END IF;",
          "  IF P2 IS NULL THEN :2 := NULL;",
          "  ELSIF P2 THEN :2 := 1;",
          "  ELSIF NOT P2 THEN :2 := 0;",
          "  END IF;",
          "  IF P3 IS NULL THEN :3 := NULL;",
          "  ELSIF P3 THEN :3 := 1;",
          "  ELSIF NOT P3 THEN :3 := 0;",
          "  END IF;",
          "END;"}},
        {"VARRAY of three numbers, an empty element assigned NULL",
         [this] {
             // The constructor call gives the array its three elements, 0 for numbers and null for
             // other types, because assigning to a subscript that does not exist would raise an
             // error. The values then follow as literals, so this case needs no binds.
             TqzTreeNode* v = Node(nullptr, "V", "VARRAY", {}, "NUM_VA");
             Node(v, "1", "NUMBER", "1");
             Node(v, "2", "NUMBER", "");
             Node(v, "3", "NUMBER", "3.5");
         },
         {"DECLARE", "  A0 NUM_VA := NUM_VA(", "    0,", "    0,", "    0", "  );", "BEGIN", "  A0(1) := 1;",
          "  A0(2) := NULL;", "  A0(3) := 3.5;", "  F", "  (", "    A0", "  );", "END;"}},
        {"VARRAY of dates and texts: SYSDATE as an expression, other texts as literals",
         [this] {
             // V takes number 0 and its elements 1 and 2, so the second array is A3. The quote in
             // "it's" is doubled inside the literal.
             TqzTreeNode* v = Node(nullptr, "V", "VARRAY", {}, "DAY_VA");
             Node(v, "1", "DATE", "sysdate-1");
             Node(v, "2", "DATE", "2024/01/02");
             TqzTreeNode* w = Node(nullptr, "W", "VARRAY", {}, "CODE_VA");
             Node(w, "1", "VARCHAR2", "it's");
         },
         {"DECLARE", "  A0 DAY_VA := DAY_VA(", "    null,", "    null", "  );", "  A3 CODE_VA := CODE_VA(",
          "    null", "  );", "BEGIN", "  A0(1) := sysdate-1;", "  A0(2) := '2024/01/02';",
          "  A3(1) := 'it''s';", "  F", "  (", "    A0,", "    A3", "  );", "END;"}},
        {"index-by element assigned and copied back as element 1, guarded",
         [this] {
             // Three plain parameters come first, so the table is node 3 and its element node 4.
             // Reading a missing element of an index-by table raises NO_DATA_FOUND, hence the
             // EXISTS(1) test before the copy back.
             Node(nullptr, "A", "NUMBER", "1");
             Node(nullptr, "B", "NUMBER", "2");
             Node(nullptr, "C", "NUMBER", "3");
             TqzTreeNode* t = Node(nullptr, "T", "PL/SQL TABLE", {}, "PKG.NUM_TAB", kImageInOut);
             Node(t, "", "NUMBER", "7");
         },
         {"DECLARE", "  P3 PKG.NUM_TAB;", "BEGIN", "  P3(1) := :4;", "  F", "  (", "    :0,", "    :1,",
          "    :2,", "    P3", "  );", "  IF P3.EXISTS(1) THEN", "    :4 := P3(1);", "  END IF;", "END;"}},
        {"a field of an index-by table's record element",
         [this] {
             // The table is node 0, its record element 1 and the fields 2 and 3. F has a value and
             // is assigned before the call, G is empty and is not, and both are copied back under
             // a test of their own.
             TqzTreeNode* t = Node(nullptr, "T", "PL/SQL TABLE", {}, "PKG.REC_TAB");
             TqzTreeNode* e = Node(t, "", "PL/SQL RECORD");
             Node(e, "F", "VARCHAR2", "x");
             Node(e, "G", "NUMBER", "");
         },
         {"DECLARE", "  P0 PKG.REC_TAB;", "BEGIN", "  P0(1).F := :2;", "  F", "  (", "    P0", "  );",
          "  IF P0.EXISTS(1) THEN", "    :2 := P0(1).F;", "  END IF;", "  IF P0.EXISTS(1) THEN",
          "    :3 := P0(1).G;", "  END IF;", "END;"}},
        {"object built by its constructor and copied back by attribute",
         [this] {
             // The object is constructed before the call although it is an OUT parameter. Its
             // constructor takes one argument per attribute, so the empty Y is passed as well.
             Node(nullptr, "A", "NUMBER");
             Node(nullptr, "B", "NUMBER");
             Node(nullptr, "C", "NUMBER");
             TqzTreeNode* o = Node(nullptr, "O", "TEASHOP.PT_T", {}, "OBJECT", kImageOut);
             Node(o, "X", "NUMBER(5)", "1");
             Node(o, "Y", "VARCHAR2(10)");
         },
         {"DECLARE", "  A3 TEASHOP.PT_T;", "BEGIN", "  A3 := TEASHOP.PT_T(:4, :5);", "  F", "  (", "    :0,",
          "    :1,", "    :2,", "    A3", "  );", "  :4 := A3.X;", "  :5 := A3.Y;", "END;"}},
        {"record without a declared type",
         [this] {
             // Built without Node(), which would put the kind in place of the missing declared
             // type and give the fields none. Here the field types are needed: the block declares
             // a local record type T0 from them.
             TqzTreeNode* r = tree.AddChild(nullptr, "R");
             r->SetSubItems({"PL/SQL RECORD", "", ""});
             SetNodeImage(r, kImageOut);
             TqzTreeNode* f = tree.AddChild(r, "F1");
             f->SetSubItems({"NUMBER", "", "NUMBER(5)"});
             TqzTreeNode* g = tree.AddChild(r, "F2");
             g->SetSubItems({"VARCHAR2", "", "VARCHAR2(20)"});
         },
         {"DECLARE", "  TYPE T0 IS RECORD (", "    F1 NUMBER(5),", "    F2 VARCHAR2(20)", "  );", "  P0 T0;",
          "BEGIN", "  F", "  (", "    P0", "  );", "  :1 := P0.F1;", "  :2 := P0.F2;", "END;"}},
        {"function returning an object",
         [this] { Result("TEASHOP.PT_T", "OBJECT"); },
         {"DECLARE", "  A0 TEASHOP.PT_T;", "BEGIN", "  A0 := F;", "END;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Numbering starts again at 0 for each case, as the expected names require.
        tree.clear();
        c.Build();
        EXPECT_EQ(Block(), c.Expected);
    }
}

TEST_F(ExecBlockTest, SchemaPrefixOnlyForAnotherSchemaAndNamesQuoted)
{
    // The members are owner, current user, program and, for a package, the subprogram. The owner
    // is written only when it differs from the user.
    EXPECT_EQ(ExecProgramName({"TEASHOP", "TEASHOP", "F", {}}), "F");
    EXPECT_EQ(ExecProgramName({"TEASHOP", "QSADMIN", "F", {}}), "TEASHOP.F");
    EXPECT_EQ(ExecProgramName({"TEASHOP", "QSADMIN", "PKG", "RUN"}), "TEASHOP.PKG.RUN");
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        // The parts are quoted one by one and joined with dots outside the quotes, so a dot or
        // quote inside a name cannot be taken for a separator.
        EXPECT_EQ(ExecProgramName({h.name(), "QSADMIN", h.name(), h.name()}),
                  h.quoted() + "." + h.quoted() + "." + h.quoted());
        EXPECT_EQ(ExecProgramName({h.name(), h.name(), h.name(), {}}), h.quoted());
    }
}

TEST_F(ExecBlockTest, DebugEndsBySwitchingDebuggingOffAndLetsAFailureThrough)
{
    // No handler: a failing program fails the block as in a plain run.
    Result("NUMBER");
    const TqzExecStatement statement = MakeSQL(ExecNodes(tree), target, true);
    // DEBUG_OFF is the last statement, reached when the program returns normally. The error bind
    // is absent because there is no handler to fill it.
    EXPECT_EQ(statement.Lines, (QStringList{"BEGIN", "  :0 := F;", "  DBMS_DEBUG.DEBUG_OFF;", "END;"}));
    EXPECT_EQ(BindOf(statement, "QZ_DEBUG_ERROR"), nullptr);
}

TEST_F(ExecBlockTest, BindTypesAndValuesByKind)
{
    Node(nullptr, "I", "BINARY_INTEGER", "x");
    Node(nullptr, "N", "NUMBER", "abc");
    Node(nullptr, "D", "DATE", "2024/03/04 5:06:07");
    Node(nullptr, "S", "VARCHAR2", "");
    Node(nullptr, "C", "REF CURSOR", {}, "REF CURSOR", kImageOut);
    const TqzExecStatement statement = MakeSQL(ExecNodes(tree), target, false);
    ASSERT_EQ(statement.Binds.size(), 5u);
    EXPECT_EQ(statement.Binds[0].DataType, TFieldType::ftInteger);
    // Text that is not a number is handled by type: "x" for an integer binds 0, while "abc" for a
    // NUMBER leaves the value unset.
    EXPECT_EQ(statement.Binds[0].Value.toInt(), 0);
    EXPECT_EQ(statement.Binds[1].DataType, TFieldType::ftFloat);
    EXPECT_FALSE(statement.Binds[1].Value.isValid());
    EXPECT_EQ(statement.Binds[2].DataType, TFieldType::ftDateTime);
    // An hour of one digit is accepted: 5:06:07 is read as 05:06:07.
    EXPECT_EQ(statement.Binds[2].Value.toDateTime().toString("yyyy-MM-dd HH:mm:ss"), "2024-03-04 05:06:07");
    // An empty text still gets the full size, because the bind is sized for what the program may
    // write back and not for the value going in.
    EXPECT_EQ(statement.Binds[3].Size, 65535);
    EXPECT_EQ(statement.Binds[4].DataType, TFieldType::ftCursor);
    EXPECT_EQ(statement.Binds[4].Direction, TParamType::ptOutput);
}

TEST_F(ExecBlockTest, DateThatDoesNotConvertStopsTheBuild)
{
    Node(nullptr, "D", "DATE", "not a date");
    // Unlike a bad number, a bad date is an error. It is thrown while the statement is being
    // built, so nothing has been sent to the database.
    EXPECT_THROW(MakeSQL(ExecNodes(tree), target, false), std::exception);
}

} // namespace

namespace {

// Takes names along the whole path: argument rows, then the tree by BuildParamTree, then the nodes
// and the block. The tree must show them raw, and quoting may appear only in the generated text.
TEST(ExecBlockNamesTest, TypeNamesFromTheDictionaryAreQuotedInTheBlock)
{
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        TqzArgumentRow object;
        object.Position = 1;
        object.ArgumentName = "O";
        object.DataType = "OBJECT";
        object.InOut = "IN";
        object.TypeOwner = "TEASHOP";
        object.TypeName = h.name();
        // The record and varray rows start as copies of the object row and keep its IN direction
        // and owner. The varray also keeps the hostile TypeName.
        TqzArgumentRow record = object;
        record.Position = 2;
        record.ArgumentName = "R";
        record.DataType = "PL/SQL RECORD";
        record.TypeName = "PKG";
        // For a record declared in a package, TypeName is the package and TypeSubname the type, so
        // the quoted part is the one after the dot.
        record.TypeSubname = h.name();
        TqzArgumentRow varray = object;
        varray.Position = 3;
        varray.ArgumentName = "V";
        varray.DataType = "VARRAY";
        TqzParamTreeSource source;
        source.UserName = "TEASHOP";
        // One element for the varray and one attribute for the object are enough. They fix the
        // numbers checked below: object 0, its attribute 1, record 2, varray 3.
        source.Varray = [](const TqzArgumentRow&) { return TqzVarrayShape{1, "NUMBER"}; };
        source.Attributes = [](const TqzArgumentRow&) {
            return std::vector<TqzTypeAttribute>{{"X", "NUMBER", {}, {}, {}, {}}};
        };
        TqzTreeView tree;
        BuildParamTree(tree, {object, record, varray}, source);
        // The tree shows the names as the dictionary holds them.
        EXPECT_EQ(NodeKind(tree.topLevelItem(0)), "TEASHOP." + h.name());
        EXPECT_EQ(NodeDeclaredType(tree.topLevelItem(1)), "PKG." + h.name());
        const QStringList block = MakeSQL(ExecNodes(tree), {"TEASHOP", "TEASHOP", "P", {}}, false).Lines;
        // The object type is written with its owner, while the record and varray types appear
        // without one. The quotes go around the type name alone.
        EXPECT_TRUE(block.contains("  A0 TEASHOP." + h.quoted() + ";")) << block.join('\n').toStdString();
        EXPECT_TRUE(block.contains("  A0 := TEASHOP." + h.quoted() + "(:1);"));
        EXPECT_TRUE(block.contains("  P2 PKG." + h.quoted() + ";"));
        EXPECT_TRUE(block.contains("  A3 " + h.quoted() + " := " + h.quoted() + "("));
    }
}

} // namespace
