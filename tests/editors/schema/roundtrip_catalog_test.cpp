// The synonym, database link, directory, library, Java class and resource and refresh group
// editors' statements run on the sample database and read back through each editor's loader
// (for the Java objects, the object list).

#include "roundtripfixture.h"

#include "editors/schema/dblinkddl.h"
#include "editors/schema/directoryddl.h"
#include "editors/schema/javaddl.h"
#include "editors/schema/libraryddl.h"
#include "editors/schema/refgroupddl.h"
#include "editors/schema/synonymddl.h"
#include "platform/db/qzquery.h"

void PrintTo(const TqzSynonymDef& d, std::ostream* os)
{
    *os << (d.Public ? "public " : "") << d.Owner.toStdString() << "." << d.Name.toStdString() << " for "
        << d.TableOwner.toStdString() << "." << d.TableName.toStdString() << "@" << d.DBLink.toStdString()
        << " (" << d.Type.toStdString() << ")";
}
void PrintTo(const TqzDBLinkDef& d, std::ostream* os)
{
    *os << (d.Public ? "public " : "") << d.Owner.toStdString() << "." << d.Name.toStdString() << " user ["
        << d.User.toStdString() << "] password [" << d.Password.toStdString() << "] using ["
        << d.Using.toStdString() << "]";
}
void PrintTo(const TqzRefreshGroupDef& d, std::ostream* os)
{
    *os << "start [" << d.StartDate.toStdString() << "] interval [" << d.Interval.toStdString() << "] rbs ["
        << d.RollbackSegment.toStdString() << "] push " << d.PushDeferredRpc << " after errors "
        << d.RefreshAfterErrors;
}
void PrintTo(const TqzMViewRef& d, std::ostream* os)
{
    *os << d.Owner.toStdString() << "." << d.Name.toStdString();
}

namespace {

using CatalogRoundTrip = RoundTripFixture;

TEST_F(CatalogRoundTrip, SynonymsReadBackWithTheirTargets)
{
    // The golden cases' schemas S and T stand as TEASHOP and TEAREAD here; the type is the
    // target's as the local dictionary knows it.
    struct Case
    {
        const char* name;
        TqzSynonymDef def;
        const char* ownPrefix;
        const char* targetPrefix;
        bool orReplace;
        TqzSynonymDef loaded;
    };
    const QList<Case> cases{
        {"private, target in another schema",
         {false, "TEAREAD", "TEA_PRODUCT", "TEASHOP", "TEA_PRODUCT", "", "TABLE"},
         "TEAREAD.",
         "TEASHOP.",
         false,
         {false, "TEAREAD", "TEA_PRODUCT", "TEASHOP", "TEA_PRODUCT", "", "TABLE"}},
        {"public",
         {true, "PUBLIC", "TEA_CATEGORY", "TEASHOP", "TEA_CATEGORY", "", "TABLE"},
         "",
         "TEASHOP.",
         false,
         {true, "PUBLIC", "TEA_CATEGORY", "TEASHOP", "TEA_CATEGORY", "", "TABLE"}},
        {"over a database link: no local type",
         {false, "TEASHOP", "TEA_HQ_ORDERS", "HQ", "ORDERS", "TEA_HQ_LINK", "TABLE"},
         "",
         "HQ.",
         false,
         {false, "TEASHOP", "TEA_HQ_ORDERS", "HQ", "ORDERS", "TEA_HQ_LINK", ""}},
        {"a blank link is none",
         {false, "TEASHOP", "RT_N", "TEASHOP", "TEA_SHOP", "  ", "TABLE"},
         "",
         "",
         false,
         {false, "TEASHOP", "RT_N", "TEASHOP", "TEA_SHOP", "", "TABLE"}},
        {"replaced in one statement",
         {false, "TEASHOP", "RT_N", "TEAREAD", "TEA_PRODUCT", "", "SYNONYM"},
         "TEASHOP.",
         "TEAREAD.",
         true,
         {false, "TEASHOP", "RT_N", "TEAREAD", "TEA_PRODUCT", "", "SYNONYM"}},
        {"public replaced",
         {true, "PUBLIC", "TEA_CATEGORY", "TEASHOP", "TEA_PRODUCT_V", "", "VIEW"},
         "",
         "TEASHOP.",
         true,
         {true, "PUBLIC", "TEA_CATEGORY", "TEASHOP", "TEA_PRODUCT_V", "", "VIEW"}},
        {"names that need quotes",
         {false, "TEASHOP", "a\"b", "TEASHOP", "x; DROP TABLE y", "l'k", "TABLE"},
         "TEASHOP.",
         "TEASHOP.",
         false,
         {false, "TEASHOP", "a\"b", "TEASHOP", "x; DROP TABLE y", "l'k", ""}},
    };
    Prepare(QStringLiteral("QSADMIN"), {QStringLiteral("DROP SYNONYM TEAREAD.TEA_PRODUCT"),
                                        QStringLiteral("DROP PUBLIC SYNONYM TEA_CATEGORY"),
                                        QStringLiteral("DROP SYNONYM TEASHOP.TEA_HQ_ORDERS")});
    auto session = Open(QStringLiteral("QSADMIN"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A synonym without a schema prefix is its owner's own.
        const QString runner = c.def.Public || *c.ownPrefix ? QStringLiteral("QSADMIN") : c.def.Owner;
        ASSERT_TRUE(Run(runner, SynonymCreateLines(c.def, c.ownPrefix, c.targetPrefix, c.orReplace)));
        const std::optional<TqzSynonymDef> loaded = LoadSynonym(*session, c.def.Owner, c.def.Name);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, c.loaded);
    }
    // The synonym's drop removes it.
    ASSERT_TRUE(Run(QStringLiteral("QSADMIN"), SynonymDropLines("PUBLIC", "TEA_CATEGORY")));
    EXPECT_FALSE(LoadSynonym(*session, "PUBLIC", "TEA_CATEGORY").has_value());
}

TEST_F(CatalogRoundTrip, DatabaseLinksReadBackWithoutTheirPasswords)
{
    struct Case
    {
        const char* name;
        const char* user; // who runs the statement: a private link is the runner's own
        TqzDBLinkDef def;
        const char* storedUser;
        const char* storedUsing;
    };
    const QList<Case> cases{
        {"private with user, password and connect string",
         "TEASHOP",
         {false, "TEASHOP", "TEA_HQ_LINK", "HQ_READER", "Secret1", "QSHQ"},
         "HQ_READER",
         "QSHQ"},
        {"public",
         "QSADMIN",
         {true, "PUBLIC", "TEA_ARCHIVE_LINK", "TEA_ARCHIVE", "archive", "QSARCH"},
         "TEA_ARCHIVE",
         "QSARCH"},
        // The dictionary's USERNAME of a current-user link is CURRENT_USER, so the loaded
        // link is written back as one.
        {"CURRENT_USER",
         "TEASHOP",
         {false, "TEASHOP", "RT_CU_LINK", " CURRENT_USER ", "ignored", "DB"},
         "CURRENT_USER",
         "DB"},
        {"no user, no connect string", "TEASHOP", {false, "TEASHOP", "RT_L.WORLD", "", "", "  "}, "", ""},
        {"inner quotes of the connect string",
         "TEASHOP",
         {false, "TEASHOP", "RT_Q_LINK", "", "", "(HOST='a')"},
         "",
         "(HOST='a')"},
        {"names that need quoting",
         "TEASHOP",
         {false, "TEASHOP", "my link", "hq user", "p w", ""},
         "hq user",
         ""},
        // Script output's placeholder comment for the password fails the same way by design.
        // A loaded link's blank password is written bare so that the statement fails: that
        // golden case is meant not to run.
    };
    Prepare(QStringLiteral("QSADMIN"), {QStringLiteral("DROP PUBLIC DATABASE LINK TEA_ARCHIVE_LINK")});
    Prepare(QStringLiteral("TEASHOP"), {QStringLiteral("DROP DATABASE LINK TEA_HQ_LINK")});
    auto session = Open(QStringLiteral("QSADMIN"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(QString::fromLatin1(c.user), DBLinkCreateLines(c.def)));
        const std::optional<TqzDBLinkDef> loaded = LoadDBLink(*session, c.def.Owner, c.def.Name);
        ASSERT_TRUE(loaded.has_value());
        const TqzDBLinkDef expected{c.def.Public, c.def.Owner,          c.def.Name,
                                    c.storedUser, LoadedLinkPassword(), c.storedUsing};
        EXPECT_EQ(*loaded, expected);
        EXPECT_EQ(LoadStoredLinkName(*session, c.def.Owner, c.def.Name), c.def.Name);
    }
    ASSERT_TRUE(Run(QStringLiteral("QSADMIN"), DBLinkDropLines("PUBLIC", "TEA_ARCHIVE_LINK")));
    EXPECT_FALSE(LoadDBLink(*session, "PUBLIC", "TEA_ARCHIVE_LINK").has_value());
}

TEST_F(CatalogRoundTrip, DirectoriesReadBackWithTheirPaths)
{
    auto session = Open(QStringLiteral("QSADMIN"));
    ASSERT_TRUE(Run(QStringLiteral("QSADMIN"), DirectoryDropLines("TEA_EXPORT_DIR")));
    EXPECT_FALSE(LoadDirectoryPath(*session, "TEA_EXPORT_DIR").has_value());
    ASSERT_TRUE(
        Run(QStringLiteral("QSADMIN"), DirectoryCreateLines("TEA_EXPORT_DIR", "/u01/it's", false, false)));
    EXPECT_EQ(LoadDirectoryPath(*session, "TEA_EXPORT_DIR"), QStringLiteral("/u01/it's"));
    ASSERT_TRUE(
        Run(QStringLiteral("QSADMIN"), DirectoryCreateLines("TEA_EXPORT_DIR", "/u01/x", true, false)));
    EXPECT_EQ(LoadDirectoryPath(*session, "TEA_EXPORT_DIR"), QStringLiteral("/u01/x"));
    // On RDS the server chooses the folder; the name is what comes back.
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    for (const QString& name :
         {QStringLiteral("EXP_DIR"), QStringLiteral("Imp Dir"), QStringLiteral("a'b")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Run(QStringLiteral("QSADMIN"), DirectoryCreateLines(name, "/ignored", false, true)));
        const std::optional<QString> path = LoadDirectoryPath(*session, name);
        ASSERT_TRUE(path.has_value());
        EXPECT_FALSE(path->contains(QLatin1String("ignored")));
    }
}

TEST_F(CatalogRoundTrip, LibrariesReadBackWithTheirFiles)
{
    struct Case
    {
        const char* name;
        const char* user; // who runs the statement: a library without a prefix is the runner's
        const char* prefix;
        QString library;
        QString file;
        bool replace;
    };
    const QList<Case> cases{
        {"new, in another schema, a quote in the path", "QSADMIN", "TEASHOP.", "TEA_RT_LIB",
         "/opt/lib/tea's calc.so", false},
        {"replaced with another file", "QSADMIN", "TEASHOP.", "TEA_RT_LIB", "/opt/lib/tea_calc2.so", true},
        {"the owner's own, a name that needs quotes", "TEASHOP", "", "tea rt lib", "C:\\lib\\tea.dll", false},
        // The seed's library, replaced in place.
        {"the seed's, replaced", "TEASHOP", "TEASHOP.", "TEA_CALC_LIB", "/u01/lib/libteacalc2.so", true},
    };
    Prepare(QStringLiteral("QSADMIN"), {QStringLiteral("GRANT CREATE LIBRARY TO TEASHOP")});
    auto session = Open(QStringLiteral("QSADMIN"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            Run(QString::fromLatin1(c.user), LibraryCreateLines(c.prefix, c.library, c.file, c.replace)));
        EXPECT_EQ(LoadLibraryFile(*session, "TEASHOP", c.library), c.file);
    }
    // Without OR REPLACE an existing library is not overwritten.
    EXPECT_FALSE(Run(QStringLiteral("TEASHOP"), LibraryCreateLines("", "TEA_RT_LIB", "/x.so", false)));
    EXPECT_EQ(LoadLibraryFile(*session, "TEASHOP", "TEA_RT_LIB"), QStringLiteral("/opt/lib/tea_calc2.so"));
    for (const QString& name : {QStringLiteral("TEA_RT_LIB"), QStringLiteral("tea rt lib")}) {
        ASSERT_TRUE(Run(QStringLiteral("QSADMIN"), LibraryDropLines("TEASHOP", name)));
        EXPECT_FALSE(LoadLibraryFile(*session, "TEASHOP", name).has_value());
    }
}

// A Java class or resource keeps no trace of the directory and file it was loaded from, on
// Oracle as here, so their editors read nothing back: what shows is the object in the object
// list, under the file's name for a class, with the status its load gives it.
TEST_F(CatalogRoundTrip, JavaClassesAndResourcesAreListedUnderTheirNames)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        const char* folder;
        const char* listed;
        const char* status;
    };
    const QList<Case> cases{
        {"class loaded alone", JavaClassCreateLines("", "TEA_EXPORT_DIR", "TeaTax.class", false, false),
         "JAVA CLASS", "TeaTax", "INVALID"},
        {"class replaced and compiled on load",
         JavaClassCreateLines("TEASHOP", "TEA_EXPORT_DIR", "TeaTax.class", true, true), "JAVA CLASS",
         "TeaTax", "VALID"},
        {"new class compiled, a quote in the file name",
         JavaClassCreateLines("TEASHOP", "TEA_EXPORT_DIR", "Tea'Rate.class", false, true), "JAVA CLASS",
         "Tea'Rate", "VALID"},
        {"resource with a path for a name",
         JavaResourceCreateLines("TEASHOP.", "tea/app.properties", "TEA_EXPORT_DIR", "app.properties", false),
         "JAVA RESOURCE", "tea/app.properties", "VALID"},
        {"resource replaced",
         JavaResourceCreateLines("", "tea/app.properties", "TEA_EXPORT_DIR", "app2.properties", true),
         "JAVA RESOURCE", "tea/app.properties", "VALID"},
    };
    auto session = Open(QStringLiteral("TEASHOP"));
    const auto status = [&](const QString& type, const QString& name) {
        TqzQuery* q = session->OpenSQLWithParams(
            QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = :T AND OBJECT_NAME = :N"),
            {type, name});
        const QString text = q->eof() ? QStringLiteral("<none>") : q->fields(0).asString();
        q->close();
        return text;
    };
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), c.lines));
        EXPECT_EQ(status(c.folder, c.listed), c.status);
        Select(w, {"TEASHOP", c.folder});
        EXPECT_TRUE(Column(w, 0).contains(c.listed)) << Column(w, 0).join(',').toStdString();
    }
    // Without OR REPLACE a class of that name is not loaded again.
    EXPECT_FALSE(Run(QStringLiteral("TEASHOP"),
                     JavaClassCreateLines("", "TEA_EXPORT_DIR", "TeaTax.class", false, false)));
    for (const auto& [type, name] : {std::pair{"JAVA CLASS", "TeaTax"}, std::pair{"JAVA CLASS", "Tea'Rate"},
                                     std::pair{"JAVA RESOURCE", "tea/app.properties"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), JavaDropLines(type, "TEASHOP", name)));
        EXPECT_EQ(status(type, name), "<none>");
    }
}

TEST_F(CatalogRoundTrip, RefreshGroupsReadBackWithTheirSettingsAndMembers)
{
    struct Case
    {
        const char* name;
        QString group;
        QList<TqzMViewRef> members;
        TqzRefreshGroupDef def;
        TqzRefreshGroupDef loaded;
    };
    TqzRefreshGroupDef nightly;
    nightly.StartDate = "TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd HH24:MI:SS')";
    nightly.Interval = "TRUNC(SYSDATE) + 1 + 2/24";
    nightly.RollbackSegment = "RBS1";
    nightly.PushDeferredRpc = false;
    nightly.RefreshAfterErrors = true;
    TqzRefreshGroupDef blanks; // a new group's defaults with blank texts
    blanks.StartDate = "  ";
    blanks.RollbackSegment = " ";
    TqzRefreshGroupDef blanksLoaded;
    // The start date reads back in the program's own date and time formats.
    TqzRefreshGroupDef nightlyLoaded = nightly;
    nightlyLoaded.StartDate =
        StartDateExpression(QDateTime(QDate(2026, 4, 2), QTime(2, 0)), AppOption.DateFormat,
                            AppOption.TimeFormat, AppOption.TimeOracle);
    const QList<Case> cases{
        {"every setting, two members",
         "TEA_RT_RG",
         {{"TEASHOP", "TEA_SALES_MONTHLY_MV"}, {"TEASHOP", "RT_MV"}},
         nightly,
         nightlyLoaded},
        {"blanks are nulls, no member", "RT_EMPTY_RG", {}, blanks, blanksLoaded},
        {"members whose names need quotes",
         "RT_QUOTED_RG",
         {{"TEASHOP", "My MV"}, {"TEASHOP", "O'Brien"}},
         TqzRefreshGroupDef{},
         TqzRefreshGroupDef{}},
    };
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                    {"CREATE MATERIALIZED VIEW TEASHOP.RT_MV AS SELECT * FROM TEASHOP.TEA_SHOP", "/",
                     "CREATE MATERIALIZED VIEW TEASHOP.\"My MV\" AS SELECT * FROM TEASHOP.TEA_SHOP", "/",
                     "CREATE MATERIALIZED VIEW TEASHOP.\"O'Brien\" AS SELECT * FROM TEASHOP.TEA_SHOP", "/"}));
    // A materialized view belongs to one group at a time: the seed's group lets it go.
    Prepare(QStringLiteral("TEASHOP"),
            {QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG');END;")});
    auto session = Open(QStringLiteral("TEASHOP"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), RefreshMakeLines("TEASHOP." + c.group, c.members, c.def)));
        const std::optional<TqzRefreshGroupDef> loaded = LoadRefreshGroup(*session, "TEASHOP", c.group);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, c.loaded);
        QList<TqzMViewRef> members = LoadRefreshMembers(*session, "TEASHOP", c.group);
        std::sort(members.begin(), members.end(),
                  [](const TqzMViewRef& a, const TqzMViewRef& b) { return a.Name < b.Name; });
        QList<TqzMViewRef> expected = c.members;
        std::sort(expected.begin(), expected.end(),
                  [](const TqzMViewRef& a, const TqzMViewRef& b) { return a.Name < b.Name; });
        EXPECT_EQ(members, expected);
    }

    // The remake block of a changed group: new schedule, one member less.
    TqzRefreshGroupDef changed = nightly;
    changed.StartDate.clear();
    changed.Interval = "SYSDATE + 1";
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), RefreshRemakeLines("TEASHOP", "TEA_RT_RG", "TEASHOP.TEA_RT_RG",
                                                                  {{"TEASHOP", "RT_MV"}}, changed)));
    EXPECT_EQ(LoadRefreshGroup(*session, "TEASHOP", "TEA_RT_RG"), changed);
    EXPECT_EQ(LoadRefreshMembers(*session, "TEASHOP", "TEA_RT_RG"),
              (QList<TqzMViewRef>{{"TEASHOP", "RT_MV"}}));
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), RefreshDestroyLines("TEASHOP", "TEA_RT_RG")));
    EXPECT_FALSE(LoadRefreshGroup(*session, "TEASHOP", "TEA_RT_RG").has_value());
}

} // namespace
