// The object comparison over two object windows on two sample databases (two files) whose
// TEASHOP schemas differ in a table column, an index, a view and a missing sequence.

#include "../browser/objectwindowfixture.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "editors/schema/schemaeditors.h"
#include "editors/table/tableeditors.h"
#include "platform/db/qzquery.h"
#include "support/hostilenames.h"
#include "tools/comparerun.h"

#include <stdexcept>

namespace {

class CompareRunTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        RegisterSchemaEditors();
        RegisterTableEditors();
        AppOption.ShowDDL = false;
        for (int i = 0; i < 2; ++i) {
            TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
            logon.Database =
                QStringLiteral("sample:") + folders.root() + QStringLiteral("/cmp%1.db").arg(i + 1);
            windows[i] = CreateObjectWindow(logon);
            ASSERT_NE(windows[i], nullptr);
        }
        Exec(0, "CREATE TABLE CMP_T (ID NUMBER(5), NOTE VARCHAR2(20))");
        Exec(1, "CREATE TABLE CMP_T (ID NUMBER(5), NOTE VARCHAR2(30))");
        Exec(0, "CREATE INDEX CMP_IX ON CMP_T (ID)");
        Exec(1, "CREATE INDEX CMP_IX ON CMP_T (NOTE)");
        Exec(0, "CREATE VIEW CMP_V AS SELECT ID FROM CMP_T");
        Exec(1, "CREATE VIEW CMP_V AS SELECT NOTE FROM CMP_T");
        Exec(0, "CREATE SEQUENCE CMP_S");
        for (int i = 0; i < 2; ++i) {
            Exec(i, "CREATE TABLE CMP_SAME (ID NUMBER(5))");
            Exec(i, "CREATE VIEW CMP_SAMEV AS SELECT ID FROM CMP_SAME WHERE 'TEASHOP.' IS NOT NULL");
        }
        Exec(1, "CREATE SEQUENCE CMP_ONLY2");
    }

    void Exec(int window, const char* sql)
    {
        TqzQuery query;
        query.setConnection(windows[window]->Session().dbsMain);
        query.setSQL(QString::fromUtf8(sql));
        query.execSQL();
    }

    TqzCompareTarget Target(int i) const
    {
        return {windows[i], QStringLiteral("TEASHOP @ cmp%1").arg(i + 1), QStringLiteral("TEASHOP")};
    }

    // The rows of the CMP_ objects, "name result".
    QStringList Run(const std::function<bool()>& escape, bool* finished = nullptr)
    {
        rows.clear();
        cleared = false;
        const bool done = CompareObjects(
            Target(0), Target(1), {otTable, otIndex, otView, otSequence}, CompareFilters{}, escape,
            [&] { cleared = true; }, [&](const CompareRow& row) { rows << row; });
        if (finished)
            *finished = done;
        QStringList texts;
        for (const CompareRow& row : rows)
            if (row.Name.startsWith(QLatin1String("CMP_")))
                texts << row.Name + QLatin1Char(' ') + CompareResultText(row.Result);
        texts.sort();
        return texts;
    }

    TfrmObject* windows[2] = {nullptr, nullptr};
    QList<CompareRow> rows;
    bool cleared = false;
};

void SetOptions(int owner, bool index, bool insert)
{
    ScriptOption.Owner = owner;
    ScriptOption.Index = index;
    ScriptOption.Insert = insert;
}

void ExpectOptions(int owner, bool index, bool insert)
{
    EXPECT_EQ(ScriptOption.Owner, owner);
    EXPECT_EQ(ScriptOption.Index, index);
    EXPECT_EQ(ScriptOption.Insert, insert);
}

} // namespace

TEST_F(CompareRunTest, FourResultsAcrossTwoDatabases)
{
    SetOptions(1, true, true);
    bool finished = false;
    const QStringList texts = Run([] { return false; }, &finished);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(cleared);

    EXPECT_EQ(texts, (QStringList{"CMP_IX 内容不一致", "CMP_ONLY2 比較先２にのみ存在",
                                  "CMP_S 比較先１にのみ存在", "CMP_SAME 内容一致", "CMP_SAMEV 内容一致",
                                  "CMP_T 内容不一致", "CMP_V 内容不一致"}));
    ExpectOptions(1, true, true);
}

TEST_F(CompareRunTest, EscapeMidRunRestoresTheOptions)
{
    SetOptions(0, true, true);
    int afterClear = 0;
    int ownerDuringRun = -1;
    bool indexDuringRun = true;
    bool finished = true;
    Run(
        [&] {
            if (!cleared)
                return false;
            ownerDuringRun = ScriptOption.Owner;
            indexDuringRun = ScriptOption.Index || ScriptOption.Insert;
            return ++afterClear == 3;
        },
        &finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(rows.size(), 2); // the two pairs compared before Escape
    EXPECT_EQ(ownerDuringRun, 2);
    EXPECT_FALSE(indexDuringRun);
    ExpectOptions(0, true, true);
}

TEST_F(CompareRunTest, EscapeWhileListingChangesNothing)
{
    SetOptions(0, false, true);
    bool finished = true;
    Run([] { return true; }, &finished);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(cleared);
    EXPECT_TRUE(rows.isEmpty());
    ExpectOptions(0, false, true);
}

TEST_F(CompareRunTest, FailureRestoresTheOptions)
{
    SetOptions(1, true, true);
    EXPECT_THROW(Run([&] {
                     if (cleared)
                         throw std::runtime_error("stop");
                     return false;
                 }),
                 std::runtime_error);
    ExpectOptions(1, true, true);
}

// A type whose writer is missing is never equal; JAVA CLASS and RESOURCE have none and are empty.
TEST_F(CompareRunTest, MissingWriterIsNotComparable)
{
    TqzObjectEditors::Unregister(otView);
    EXPECT_FALSE(CompareScriptOf(*windows[0], otView, QStringLiteral("TEASHOP"), QStringLiteral("CMP_V")));
    EXPECT_EQ(CompareScriptOf(*windows[0], otJavaClass, QStringLiteral("TEASHOP"), QStringLiteral("X")),
              QString());
    EXPECT_FALSE(CompareScriptOf(*windows[0], otTable, QStringLiteral("TEASHOP"), QStringLiteral("NO_SUCH")));
}

// Every hostile name as a schema on one database: the list statement finds its table and
// nothing else, and its table compares equal with the same table of another hostile schema
// (the owner's name left out of the scripts and taken out of the texts).
TEST_F(CompareRunTest, HostileSchemaNames)
{
    TqzObjectLogon logon = Logon(QStringLiteral("QSADMIN"));
    TfrmObject* admin = CreateObjectWindow(logon);
    ASSERT_NE(admin, nullptr);
    const auto exec = [&](const QString& sql) {
        TqzQuery query;
        query.setConnection(admin->Session().dbsMain);
        query.setSQL(sql);
        query.execSQL();
    };
    for (const HostileName& h : kHostileNames) {
        database->createUser(h.name(), QStringLiteral("x"));
        exec(QStringLiteral("CREATE TABLE ") + h.quoted() +
             QStringLiteral(".CMP_H (ID NUMBER(5), NOTE VARCHAR2(20))"));
    }
    const TqzCompareTarget first{admin, QStringLiteral("QSADMIN @ memory"), kHostileNames.front().name()};
    for (const HostileName& h : kHostileNames) {
        const std::optional<ColSelInf> list =
            LoadObjectList(*admin, CompareObjectListSQL({otTable}, h.name(), true), [] { return false; });
        ASSERT_TRUE(list) << h.Name;
        ASSERT_EQ(list->size(), 1) << h.Name;
        EXPECT_EQ(list->at(0).strSchemaNm, h.name());
        EXPECT_EQ(list->at(0).strObjNm, QStringLiteral("CMP_H"));
        if (h.name() == first.Schema)
            continue;
        QList<CompareRow> found;
        ASSERT_TRUE(CompareObjects(
            first, {admin, first.Connection, h.name()}, {otTable}, CompareFilters{}, [] { return false; },
            [] {}, [&](const CompareRow& row) { found << row; }))
            << h.Name;
        ASSERT_EQ(found.size(), 1) << h.Name;
        EXPECT_EQ(found.at(0).Result, CompareResult::Equal) << h.Name;
    }
}

// The list with no type chosen is one query of every comparable type: it runs on the sample
// database for one schema and for all of them.
TEST_F(CompareRunTest, ListOfEveryTypeRuns)
{
    for (const QString& schema : {QStringLiteral("TEASHOP"), QString::fromUtf16(kCompareAllSchemas)}) {
        SCOPED_TRACE(schema.toStdString());
        const QStringList sql = CompareObjectListSQL({}, schema, false);
        ASSERT_EQ(sql.count(QStringLiteral("UNION ALL")), ComparableObjectTypes().size() - 1);
        const std::optional<ColSelInf> list = LoadObjectList(*windows[1], sql, [] { return false; });
        ASSERT_TRUE(list);
        QStringList found;
        for (const RecSelInf& object : *list)
            if (object.strObjNm.startsWith(QLatin1String("CMP_")))
                found << object.strObjTyp + QLatin1Char(' ') + object.strObjNm;
        EXPECT_EQ(found, (QStringList{"INDEX CMP_IX", "SEQUENCE CMP_ONLY2", "TABLE CMP_SAME", "TABLE CMP_T",
                                      "VIEW CMP_SAMEV", "VIEW CMP_V"}));
    }
}
