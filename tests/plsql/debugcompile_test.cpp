// The compile list of a debug run: which objects, in which order, with which statements; and
// the dependency query on the sample database.

#include "../browser/browserfixture.h"
#include "../support/hostilenames.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "plsql/debugcompile.h"

#include <map>

namespace {

// Only owner, name and type are filled in; the level and the link name keep their defaults.
TCompileObject object(const QString& owner, const QString& name, const QString& type)
{
    TCompileObject o;
    o.sOwner = owner;
    o.sName = name;
    o.sTypeName = type;
    return o;
}

// Dependencies by "OWNER.NAME TYPE", each row owner, name, type.
TDependencyReader reader(std::map<QString, TDependencyRows> graph)
{
    // The lambda owns the graph, since the reader is used long after this function has returned.
    // An object without an entry gives no rows and so ends its branch, as table T and type TY do.
    return [graph = std::move(graph)](const TCompileObject& item) {
        auto it = graph.find(item.sOwner + QLatin1Char('.') + item.sName + QLatin1Char(' ') + item.sTypeName);
        return it == graph.end() ? TDependencyRows() : it->second;
    };
}

TEST(DebugCompileList, OrderAndStatements)
{
    // P calls package K; K's body needs its header and a table; K's header a type.
    const auto graph = reader({
        {"S.P PROCEDURE", {{"S", "K", "PACKAGE"}, {"S", "T", "TABLE"}}},
        {"S.K PACKAGE BODY", {{"S", "K", "PACKAGE"}, {"S", "T", "TABLE"}}},
        {"S.K PACKAGE", {{"S", "TY", "TYPE"}}},
        {"S.TG TRIGGER", {{"S", "V", "VIEW"}}},
        // Two package bodies that call each other.
        {"S.A PACKAGE BODY", {{"S", "B", "PACKAGE"}}},
        {"S.B PACKAGE BODY", {{"S", "A", "PACKAGE"}}},
    });
    // `expected` holds the statements in the order they are to be run. A version of 70200 lies
    // below 7.3, and 70300 is already 7.3.
    struct Case
    {
        const char* name;
        const char* type;
        bool recompile, all;
        int version;
        QStringList expected;
    };
    // With both flags off nothing is compiled. `recompile` alone takes the object itself and
    // follows no dependencies; `all` follows them down and needs no `recompile`. The flags also
    // differ for a PACKAGE: `recompile` gives header and body, while `all` starts from the body,
    // as the case of A shows. For P with `all`, P is level 0, K's body 1, K's header 2 and TY 3,
    // and the statements run from 3 back to 0.
    const Case cases[] = {
        {"P", "PROCEDURE", false, false, 190000, {}},
        {"P",
         "PROCEDURE",
         true,
         false,
         190000,
         {"ALTER PROCEDURE S.P COMPILE", "ALTER PROCEDURE S.P COMPILE DEBUG"}},
        {"F",
         "FUNCTION",
         true,
         false,
         190000,
         {"ALTER FUNCTION S.F COMPILE", "ALTER FUNCTION S.F COMPILE DEBUG"}},
        // A package: its header first, then its body.
        {"K",
         "PACKAGE",
         true,
         false,
         190000,
         {"ALTER PACKAGE S.K COMPILE PACKAGE", "ALTER PACKAGE S.K COMPILE DEBUG",
          "ALTER PACKAGE S.K COMPILE BODY", "ALTER PACKAGE S.K COMPILE DEBUG BODY"}},
        {"K",
         "PACKAGE BODY",
         true,
         false,
         190000,
         {"ALTER PACKAGE S.K COMPILE BODY", "ALTER PACKAGE S.K COMPILE DEBUG BODY"}},
        {"TY",
         "TYPE BODY",
         true,
         false,
         190000,
         {"ALTER TYPE S.TY COMPILE BODY", "ALTER TYPE S.TY COMPILE DEBUG BODY"}},
        // Everything: the deepest level first; a table gives no statement.
        {"P",
         "PROCEDURE",
         false,
         true,
         190000,
         {"ALTER TYPE S.TY COMPILE SPECIFICATION", "ALTER TYPE S.TY COMPILE DEBUG",
          "ALTER PACKAGE S.K COMPILE PACKAGE", "ALTER PACKAGE S.K COMPILE DEBUG",
          "ALTER PACKAGE S.K COMPILE BODY", "ALTER PACKAGE S.K COMPILE DEBUG BODY",
          "ALTER PROCEDURE S.P COMPILE", "ALTER PROCEDURE S.P COMPILE DEBUG"}},
        // A trigger below 7.3 gets only its debug statement; a view has no debug form.
        {"TG", "TRIGGER", false, true, 70200, {"ALTER VIEW S.V COMPILE", "ALTER TRIGGER S.TG COMPILE DEBUG"}},
        {"TG",
         "TRIGGER",
         true,
         false,
         70300,
         {"ALTER TRIGGER S.TG COMPILE", "ALTER TRIGGER S.TG COMPILE DEBUG"}},
        // A cycle ends: A's body, B's body, A's body again (not expanded), deepest first.
        {"A",
         "PACKAGE",
         false,
         true,
         190000,
         {"ALTER PACKAGE S.A COMPILE BODY", "ALTER PACKAGE S.A COMPILE DEBUG BODY",
          "ALTER PACKAGE S.B COMPILE BODY", "ALTER PACKAGE S.B COMPILE DEBUG BODY",
          "ALTER PACKAGE S.A COMPILE BODY", "ALTER PACKAGE S.A COMPILE DEBUG BODY"}},
    };
    for (const Case& c : cases) {
        // Names the failing case by name, type and the two flags, which print as 1 or 0: "K
        // PACKAGE 1 0".
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3 %4").arg(c.name, c.type).arg(c.recompile).arg(c.all).toStdString());
        // The list does not depend on the server version; that only decides which statements each
        // entry gets.
        const TAryCompileObj list = MakeCompileList(object("S", c.name, c.type), c.recompile, c.all, graph);
        EXPECT_EQ(CompileStatements(list, c.version), c.expected);
    }
}

TEST(DebugCompileList, LevelsOfTheList)
{
    const auto graph = reader({
        {"S.P PROCEDURE", {{"S", "K", "PACKAGE"}}},
        {"S.K PACKAGE BODY", {{"S", "K", "PACKAGE"}}},
    });
    const TAryCompileObj list = MakeCompileList(object("S", "P", "PROCEDURE"), false, true, graph);
    // Has to stop the test on a mismatch, because the lines below index up to list[2]. The list
    // starts with the object asked for and goes downwards; only the statements are turned round to
    // begin with the deepest level.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].nRefLevel, 1);
    EXPECT_EQ(list[1].sTypeName, "PACKAGE BODY"); // a referenced package is compiled as its body
    EXPECT_EQ(list[2].nRefLevel, 2);
    EXPECT_EQ(list[2].sTypeName, "PACKAGE"); // a body's own header stays the header
    EXPECT_TRUE(list[2].sLinkName.isEmpty());
}

TEST(DebugCompileList, NamesAreQuoted)
{
    for (const HostileName& h : kHostileNames) {
        // The same name serves as owner and object, so quoting is checked in both places. The
        // reader can stay empty because without `all` there are no dependencies to follow.
        const TAryCompileObj list =
            MakeCompileList(object(h.name(), h.name(), QStringLiteral("PROCEDURE")), true, false, {});
        // arg() fills both %1 in one pass and does not look again at the text it put in, so a name
        // that itself contains a percent sign stays as it is.
        EXPECT_EQ(CompileStatements(list, 190000),
                  QStringList({QStringLiteral("ALTER PROCEDURE %1.%1 COMPILE").arg(h.quoted()),
                               QStringLiteral("ALTER PROCEDURE %1.%1 COMPILE DEBUG").arg(h.quoted())}));
    }
}

// Adds nothing to the logon fixture; it gives the tests that need the sample database a suite name
// of their own.
class DebugCompileOnSample : public SampleLogonTest
{
};

TEST_F(DebugCompileOnSample, DependenciesLeaveOutTheSystemSchemas)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    TqzConnection& connection = *session->dbsMain;
    TqzQuery setup;
    setup.setConnection(&connection);
    // Created in the order of use: header, body, then the procedure that calls the function. The
    // call of DBMS_OUTPUT is there on purpose, as it gives the procedure a dependency on a system
    // package that the query must leave out. OR REPLACE lets the test run again on the same
    // database.
    for (const char* sql : {"CREATE OR REPLACE PACKAGE QS_DBG_K IS FUNCTION F RETURN NUMBER; END;",
                            "CREATE OR REPLACE PACKAGE BODY QS_DBG_K IS FUNCTION F RETURN NUMBER IS BEGIN "
                            "RETURN 1; END; END;",
                            "CREATE OR REPLACE PROCEDURE QS_DBG_P IS N NUMBER; BEGIN N := QS_DBG_K.F; "
                            "DBMS_OUTPUT.PUT_LINE(N); END;"}) {
        setup.setSQL(QString::fromUtf8(sql));
        setup.execSQL();
    }
    TqzQuery query;
    query.setConnection(&connection);
    // The lambda holds `query` by reference and runs it anew for each object whose dependencies
    // are wanted. That works because it is used only during this call.
    const TAryCompileObj list =
        MakeCompileList(object("TEASHOP", "QS_DBG_P", "PROCEDURE"), false, true,
                        [&](const TCompileObject& item) { return ReadDependencies(query, item); });
    QStringList listed;
    for (const TCompileObject& o : list)
        listed << QStringLiteral("%1 %2.%3 %4").arg(o.nRefLevel).arg(o.sOwner, o.sName, o.sTypeName);
    // Nothing of DBMS_OUTPUT may appear. The procedure refers to the package, which is listed as
    // its body at level 1, and the body leads to its own header at level 2.
    EXPECT_EQ(listed, QStringList({"0 TEASHOP.QS_DBG_P PROCEDURE", "1 TEASHOP.QS_DBG_K PACKAGE BODY",
                                   "2 TEASHOP.QS_DBG_K PACKAGE"}));
}

} // namespace
