// The sequence editor's statements run on the sample database and read back through its
// loader: CREATE with every clause, each ALTER, and the drop, create and grants of a new last
// number give the definition that wrote them.

#include "roundtripfixture.h"

#include "editors/schema/seqddl.h"

void PrintTo(const TqzSequenceDef& d, std::ostream* os)
{
    *os << "last " << d.LastNumber.toStdString() << " min " << d.MinValue.toStdString() << " max "
        << d.MaxValue.toStdString() << " by " << d.IncrementBy.toStdString() << " cache ["
        << d.Cache.toStdString() << "] nomin " << d.NoMin << " nomax " << d.NoMax << " cycle " << d.Cycle
        << " order " << d.Order;
}

namespace {

const char* const k28 = "9999999999999999999999999999";

QStringList Row(const char* last, const char* min, const char* max, const char* inc, const char* cycle = "N",
                const char* order = "N", const char* cache = "20")
{
    return {last, min, max, inc, cycle, order, cache};
}

// A limit ticked as none stands for whatever the server stores for it.
TqzSequenceDef Comparable(TqzSequenceDef def)
{
    if (def.NoMax)
        def.MaxValue.clear();
    if (def.NoMin)
        def.MinValue.clear();
    return def;
}

class SequenceRoundTrip : public RoundTripFixture
{
protected:
    void SetUp() override
    {
        RoundTripFixture::SetUp();
        session = Open(QStringLiteral("TEASHOP"));
    }
    std::optional<TqzSequenceDef> Load(const QString& name)
    {
        return LoadSequence(*session, QStringLiteral("TEASHOP"), name);
    }
    // The sequence as it was loaded before an edit, with its limits written out so that they
    // are stored exactly.
    void CreateLoaded(const TqzSequenceDef& loaded, const QString& name)
    {
        TqzSequenceDef exact = loaded;
        exact.NoMax = exact.NoMin = false;
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), SequenceCreateLines(exact, "TEASHOP." + name)));
        ASSERT_EQ(Comparable(Load(name).value_or(TqzSequenceDef{})), Comparable(loaded));
    }

    std::unique_ptr<TqzObjectSession> session;
};

TEST_F(SequenceRoundTrip, CreateStatementsReadBackAsTheirDefinition)
{
    struct Case
    {
        const char* name;
        TqzSequenceDef def;
        QString qualified;
        QString stored;
    };
    const QList<Case> cases{
        {"a new sequence's values, a name that needs quotes", TqzSequenceDef{}, "\"TEASHOP\".\"順番\"",
         "順番"},
        {"descending with limits, cycling, no cache, ordered",
         SequenceDefFromRow(Row("1001", "-5", "9000", "-1", "Y", "Y", "0")), "TEASHOP.RT_DESC_SEQ",
         "RT_DESC_SEQ"},
        // The golden case without increment, start and limits cycles an ascending sequence
        // without MAXVALUE, which Oracle refuses (ORA-04015): it is left out.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), SequenceCreateLines(c.def, c.qualified)));
        const std::optional<TqzSequenceDef> loaded = Load(c.stored);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(Comparable(*loaded), Comparable(c.def));
    }
}

TEST_F(SequenceRoundTrip, EachAlterReadsBackAsTheEditedDefinition)
{
    const TqzSequenceDef loaded = SequenceDefFromRow(Row("1001", "1", k28, "1", "N", "N", "20"));
    // The golden test's limited sequence starts at 1001 above its maximum of 900, which no
    // server stores; here it starts within its limits.
    const TqzSequenceDef limited = SequenceDefFromRow(Row("10", "5", "900", "1", "N", "N", "20"));
    struct Case
    {
        const char* name;
        TqzSequenceDef before;
        std::function<void(TqzSequenceDef&)> edit;
    };
    const QList<Case> cases{
        {"cache", loaded, [](TqzSequenceDef& d) { d.Cache = "50"; }},
        {"cache emptied", loaded, [](TqzSequenceDef& d) { d.Cache.clear(); }},
        {"increment", loaded, [](TqzSequenceDef& d) { d.IncrementBy = "10"; }},
        {"limits given", loaded,
         [](TqzSequenceDef& d) {
             d.NoMax = false;
             d.MaxValue = "5000";
             d.NoMin = false;
             d.MinValue = "2";
         }},
        {"limits removed", limited,
         [](TqzSequenceDef& d) {
             d.NoMax = true;
             d.NoMin = true;
         }},
        // An ascending sequence cycles only below a maximum of its own (else ORA-04015).
        {"flags", SequenceDefFromRow(Row("1001", "1", "5000", "1", "N", "N", "20")),
         [](TqzSequenceDef& d) {
             d.Cycle = true;
             d.Order = true;
         }},
        {"flags cleared", SequenceDefFromRow(Row("1", "1", k28, "1", "Y", "Y", "20")),
         [](TqzSequenceDef& d) {
             d.Cycle = false;
             d.Order = false;
         }},
        // A cache of 1000 is more than one cycle of 3 to 800 by 2 holds (ORA-04013).
        {"every clause", limited,
         [](TqzSequenceDef& d) {
             d.Order = true;
             d.Cache = "100";
             d.Cycle = true;
             d.MinValue = "3";
             d.MaxValue = "800";
             d.IncrementBy = "2";
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("RT_ALTER_SEQ%1").arg(++number);
        CreateLoaded(c.before, name);
        TqzSequenceDef edited = c.before;
        c.edit(edited);
        const QStringList lines = SequenceAlterLines(c.before, edited, QStringLiteral("TEASHOP"), name);
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), lines));
        EXPECT_EQ(Comparable(Load(name).value_or(TqzSequenceDef{})), Comparable(edited));
    }
}

TEST_F(SequenceRoundTrip, ANewLastNumberKeepsTheDefinitionAndTheGrants)
{
    Prepare(QStringLiteral("QSADMIN"), {QStringLiteral("CREATE ROLE \"Reader's\"")});
    const TqzSequenceDef loaded = SequenceDefFromRow(Row("1001", "1", k28, "1"));
    CreateLoaded(loaded, QStringLiteral("RT_GRANT_SEQ"));
    const QList<TqzGrantRow> grants{{"TEASHOP_WRITER", "SELECT", "NO", "RT_GRANT_SEQ"},
                                    {"Reader's", "ALTER", "YES", "RT_GRANT_SEQ"},
                                    {"QSADMIN", "KEEP SEQUENCE", "NO", "RT_GRANT_SEQ"}};
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), SequenceGrantLines(grants, "TEASHOP", "RT_GRANT_SEQ")));

    TqzSequenceDef edited = loaded;
    edited.LastNumber = "5000";
    const QList<TqzGrantRow> kept = LoadObjectGrants(*session, "TEASHOP", "RT_GRANT_SEQ");
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), SequenceDropLines("TEASHOP", "RT_GRANT_SEQ") +
                                                   SequenceCreateLines(edited, "TEASHOP.RT_GRANT_SEQ") +
                                                   SequenceGrantLines(kept, "TEASHOP", "RT_GRANT_SEQ")));
    EXPECT_EQ(Comparable(Load(QStringLiteral("RT_GRANT_SEQ")).value_or(TqzSequenceDef{})),
              Comparable(edited));
    QStringList privileges;
    for (const TqzGrantRow& row : LoadObjectGrants(*session, "TEASHOP", "RT_GRANT_SEQ"))
        privileges << row.Grantee + ":" + row.Privilege + ":" + row.Grantable;
    privileges.sort();
    EXPECT_EQ(privileges,
              (QStringList{"QSADMIN:KEEP SEQUENCE:NO", "Reader's:ALTER:YES", "TEASHOP_WRITER:SELECT:NO"}));
}

} // namespace
