// The parameter tree of the execution window built from ALL_ARGUMENTS rows, the names of its
// nodes inside the block and in the listing, and the overload number of a subprogram entry.

#include "../support/qstringprint.h"
#include "plsql/execparams.h"
#include "shell/qzcomctrls.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <map>

namespace {

TqzArgumentRow Row(int position, int level, const QString& name, const QString& type,
                   const QString& inOut = QStringLiteral("IN"))
{
    TqzArgumentRow row;
    row.Position = position;
    row.DataLevel = level;
    row.ArgumentName = name;
    row.DataType = type;
    row.InOut = inOut;
    return row;
}

TqzArgumentRow Typed(TqzArgumentRow row, const QString& owner, const QString& name, const QString& sub = {})
{
    row.TypeOwner = owner;
    row.TypeName = name;
    row.TypeSubname = sub;
    return row;
}

TqzArgumentRow Sized(TqzArgumentRow row, QVariant length, QVariant precision = {}, QVariant scale = {})
{
    row.DataLength = length;
    row.DataPrecision = precision;
    row.DataScale = scale;
    return row;
}

// One line per node: indentation by level, text, kind, value, declared type and image.
void Dump(const QTreeWidgetItem* node, int depth, QStringList& lines)
{
    lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0) + QLatin1Char('|') + NodeKind(node) +
                 QLatin1Char('|') + NodeValue(node) + QLatin1Char('|') + NodeDeclaredType(node) +
                 QLatin1Char('|') + QString::number(NodeImage(node));
    for (int i = 0; i < node->childCount(); ++i)
        Dump(node->child(i), depth + 1, lines);
}

QStringList Dump(const QTreeWidget& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Dump(tree.topLevelItem(i), 0, lines);
    return lines;
}

class ParamTreeTest : public ::testing::Test
{
protected:
    QStringList Build(const std::vector<TqzArgumentRow>& rows)
    {
        BuildParamTree(tree, rows, source);
        return Dump(tree);
    }

    TqzTreeView tree;
    TqzParamTreeSource source{QStringLiteral("TEASHOP"), QStringLiteral("BYTE"),
                              [](const TqzArgumentRow& row) -> std::optional<TqzVarrayShape> {
                                  if (row.TypeName == QLatin1String("CODE_VA"))
                                      return TqzVarrayShape{3, QStringLiteral("VARCHAR2")};
                                  return std::nullopt;
                              },
                              [](const TqzArgumentRow& row) {
                                  std::vector<TqzTypeAttribute> attributes;
                                  if (row.TypeName == QLatin1String("FLAVOR_T")) {
                                      attributes.push_back({"NAME", "VARCHAR2", 20, {}, {}, "B"});
                                      attributes.push_back({"STRENGTH", "NUMBER", 22, 3, 0, ""});
                                  }
                                  return attributes;
                              }};
};

TEST_F(ParamTreeTest, TableOfArgumentRowsGivesTheTree)
{
    struct Case
    {
        const char* What;
        std::vector<TqzArgumentRow> Rows;
        QStringList Expected;
    };
    const std::vector<Case> cases = {
        {"a function without parameters",
         {Sized(Row(0, 0, "", "NUMBER", "OUT"), 22)},
         {"RESULT|NUMBER||NUMBER|79"}},
        {"directions and scalar sizes",
         {Sized(Row(0, 0, "", "VARCHAR2", "OUT"), {}), Sized(Row(1, 0, "A", "NUMBER"), 22, 10, 2),
          Row(2, 0, "B", "DATE", "OUT"), Row(3, 0, "C", "CHAR", "IN/OUT")},
         {"RESULT|VARCHAR2||VARCHAR2|79", "A|NUMBER||NUMBER(10,2)|80", "B|DATE||DATE|81", "C|CHAR||CHAR|82"}},
        {"a record and the parameter after it",
         {Typed(Row(1, 0, "R", "PL/SQL RECORD"), "TEASHOP", "PKG", "REC_T"),
          Sized(Row(1, 1, "F1", "NUMBER"), 22, 5), Sized(Row(2, 1, "F2", "VARCHAR2"), 20),
          Row(2, 0, "X", "NUMBER", "OUT")},
         {"R|PL/SQL RECORD||PKG.REC_T|80", "  F1|NUMBER||NUMBER(5)|80", "  F2|VARCHAR2||VARCHAR2(20)|80",
          "X|NUMBER||NUMBER|81"}},
        {"a record type of another schema",
         {Typed(Row(1, 0, "R", "PL/SQL RECORD"), "OTHER", "PKG", "REC_T")},
         {"R|PL/SQL RECORD||OTHER.PKG.REC_T|80"}},
        {"a VARRAY: elements, no element-type node",
         {Typed(Row(1, 0, "V", "VARRAY"), "TEASHOP", "CODE_VA"), Row(1, 1, "", "VARCHAR2"),
          Row(2, 0, "X", "NUMBER")},
         {"V|VARRAY||CODE_VA|80", "  1|VARCHAR2|||80", "  2|VARCHAR2|||80", "  3|VARCHAR2|||80",
          "X|NUMBER||NUMBER|80"}},
        {"a nested table shows no elements",
         {Typed(Row(1, 0, "T", "TABLE", "IN/OUT"), "TEASHOP", "NUM_TAB"), Row(1, 1, "", "NUMBER"),
          Row(2, 0, "X", "NUMBER")},
         {"T|TABLE||NUM_TAB|82", "X|NUMBER||NUMBER|80"}},
        {"an index-by table of records",
         {Typed(Row(1, 0, "I", "PL/SQL TABLE", "OUT"), "TEASHOP", "PKG", "REC_TAB"),
          Typed(Row(1, 1, "", "PL/SQL RECORD", "OUT"), "TEASHOP", "PKG", "REC_T"),
          Row(1, 2, "A", "NUMBER", "OUT"), Row(2, 2, "B", "DATE", "OUT"), Row(2, 0, "Z", "NUMBER")},
         {"I|PL/SQL TABLE||PKG.REC_TAB|81", "  |PL/SQL RECORD||PKG.REC_T|81", "    A|NUMBER||NUMBER|81",
          "    B|DATE||DATE|81", "Z|NUMBER||NUMBER|80"}},
        {"an object: its attributes in order",
         {Typed(Row(1, 0, "O", "OBJECT"), "TEASHOP", "FLAVOR_T"), Row(2, 0, "X", "NUMBER")},
         {"O|TEASHOP.FLAVOR_T||OBJECT|80", "  NAME|VARCHAR2(20)|||80", "  STRENGTH|NUMBER(3,0)|||80",
          "X|NUMBER||NUMBER|80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Build(c.Rows), c.Expected);
    }
}

TEST_F(ParamTreeTest, DefaultValueIsTheFirstValueAndEveryNodeIsExpanded)
{
    TqzArgumentRow row = Row(1, 0, "P_RATE", "NUMBER");
    row.DefaultValue = "0.1";
    Build(
        {Typed(Row(1, 0, "R", "PL/SQL RECORD"), "TEASHOP", "PKG", "REC_T"), Row(1, 1, "F1", "NUMBER"), row});
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(NodeValue(tree.topLevelItem(1)), "0.1");
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    // Built again, the tree holds only the new rows.
    Build({Row(1, 0, "ONLY", "NUMBER")});
    EXPECT_EQ(tree.topLevelItemCount(), 1);
}

TEST_F(ParamTreeTest, VariableAndDisplayNamesFollowThePath)
{
    // 0 A, 1 B, 2 C, 3 R{4 F}, 5 V{6 "1", 7 "2", 8 "3"}, 9 T{10 ""{11 F}}, 12 O{13 NAME, 14 STRENGTH}
    Build({Row(1, 0, "A", "NUMBER"), Row(2, 0, "B", "NUMBER"), Row(3, 0, "C", "NUMBER"),
           Typed(Row(4, 0, "R", "PL/SQL RECORD"), "TEASHOP", "PKG", "REC_T"), Row(1, 1, "F", "NUMBER"),
           Typed(Row(5, 0, "V", "VARRAY"), "TEASHOP", "CODE_VA"), Row(1, 1, "", "VARCHAR2"),
           Typed(Row(6, 0, "T", "PL/SQL TABLE"), "TEASHOP", "PKG", "REC_TAB"),
           Typed(Row(1, 1, "", "PL/SQL RECORD"), "TEASHOP", "PKG", "REC_T"), Row(1, 2, "F", "NUMBER"),
           Typed(Row(7, 0, "O", "OBJECT"), "TEASHOP", "FLAVOR_T")});
    const TqzParamOrder order(tree);
    std::map<int, std::pair<QString, QString>> expected = {
        {0, {"0", "A"}},
        {3, {"3", "R"}},
        {4, {"3.F", "R.F"}},
        {5, {"5", "V"}},
        {6, {"5(1)", "V.1"}},
        {8, {"5(3)", "V.3"}},
        {9, {"9", "T"}},
        {10, {"9(i)", "T(i)"}},
        {11, {"9(i).F", "T(i).F"}},
        {12, {"12", "O"}},
        {14, {"12.STRENGTH", "O.STRENGTH"}},
    };
    ASSERT_EQ(order.Nodes().size(), 15u);
    for (const auto& [index, names] : expected) {
        SCOPED_TRACE(index);
        const QTreeWidgetItem* node = order.Nodes().at(index);
        EXPECT_EQ(order.IndexOf(node), index);
        EXPECT_EQ(GetVarName(node, order), names.first);
        EXPECT_EQ(GetDisplayName(node), names.second);
    }
}

TEST(OverloadNumberTest, CountsTheNameFromTheTopOnly)
{
    const QStringList names{"ADD_ITEM", "ADD_ITEM", "CANCEL", "PLACE", "PLACE", "PLACE", "TOTAL"};
    struct Case
    {
        int Selected;
        int Expected;
    };
    for (const Case c :
         {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{3, 1}, Case{5, 3}, Case{6, 0}, Case{-1, 0}, Case{9, 0}}) {
        SCOPED_TRACE(c.Selected);
        EXPECT_EQ(OverloadNumber(names, c.Selected), c.Expected);
    }
}

} // namespace
