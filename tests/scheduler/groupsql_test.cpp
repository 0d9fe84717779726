// The GROUP editor's rules apart from its window: member texts, the picker's reorders, the
// query of the members a type can take, and the alter that changes the members by difference.

#include "jobtestutil.h"

#include "scheduler/windows/groupsql.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

namespace {

TMemberDetails M(const char* creSchema, const char* creObject, const char* schema, const char* object)
{
    return {QString::fromUtf8(creSchema), QString::fromUtf8(creObject), QString::fromUtf8(schema),
            QString::fromUtf8(object)};
}

std::string Parts(const TMemberDetails& m)
{
    return S(m.sCreSchema + QLatin1Char('|') + m.sCreObject + QLatin1Char('|') + m.sSchema +
             QLatin1Char('|') + m.sObject);
}

TMemberInf Members(const QList<TMemberDetails>& list)
{
    TMemberInf members;
    members.wDetails = list;
    members.iMemberNum = int(list.size());
    return members;
}

QList<bool> Selected(int rows, const QList<int>& selectedRows)
{
    QList<bool> selected(rows, false);
    for (int row : selectedRows)
        selected[row - 1] = true;
    return selected;
}

// 1-based rows, as the examples count them.
QList<int> OneBased(const QList<int>& order)
{
    QList<int> rows;
    for (int i : order)
        rows << i + 1;
    return rows;
}

} // namespace

TEST(GroupMemberText, SplitsTheDictionaryText)
{
    const struct
    {
        const char* text;
        TMemberDetails member;
    } cases[] = {
        {"LOCAL", M("", "", "", "LOCAL")},
        {"DEST1", M("", "", "", "DEST1")},
        {"QSADMIN.DEST1", M("", "", "QSADMIN", "DEST1")},
        {"CRED@DEST1", M("", "CRED", "", "DEST1")},
        {"SYS.CRED@QSADMIN.DEST1", M("SYS", "CRED", "QSADMIN", "DEST1")},
        {"\"SYS\".\"CRED\"@\"QSADMIN\".\"DEST1\"", M("SYS", "CRED", "QSADMIN", "DEST1")},
        {"\"A.B\"@\"x@y\".\"c.d\"", M("", "A.B", "x@y", "c.d")},
        {"\"my \"\"q\"\" seq\"", M("", "", "", "my \"q\" seq")},
        {"SYS.\"MAINTENANCE WINDOW\"", M("", "", "SYS", "MAINTENANCE WINDOW")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parts(SplitMember(QString::fromUtf8(c.text))), Parts(c.member)) << c.text;
}

TEST(GroupMemberText, HostileNamesRoundTrip)
{
    for (const HostileName& h : kHostileNames) {
        const QString n = h.name();
        for (const TMemberDetails& m : {TMemberDetails{n, n, n, n}, TMemberDetails{{}, n, {}, n},
                                        TMemberDetails{{}, {}, n, n}, TMemberDetails{{}, {}, {}, n}}) {
            const QString text = MemberText(m);
            EXPECT_EQ(Parts(SplitMember(text)), Parts(m)) << S(text);
        }
        EXPECT_EQ(S(MemberText({{}, {}, {}, n})), S(h.quoted()));
    }
    // A credential owner without a credential name writes no credential part.
    EXPECT_EQ(S(MemberText(M("SYS", "", "", "LOCAL"))), "LOCAL");
}

TEST(GroupMemberOrder, Examples)
{
    using Fn = QList<int> (*)(const QList<bool>&);
    const struct
    {
        const char* name;
        Fn fn;
        int rows;
        QList<int> selected;
        QList<int> expected;
    } cases[] = {
        {"up, first row", OrderUp, 4, {1}, {1, 2, 3, 4}},
        {"down, last row", OrderDown, 4, {4}, {1, 2, 3, 4}},
        {"up, rows 2 and 3", OrderUp, 4, {2, 3}, {2, 3, 1, 4}},
        {"down, rows 1 and 2", OrderDown, 4, {1, 2}, {3, 1, 2, 4}},
        {"up, rows 2 and 4", OrderUp, 4, {2, 4}, {2, 1, 4, 3}},
        {"down, rows 1 and 3", OrderDown, 4, {1, 3}, {2, 1, 4, 3}},
        {"up, rows 1 and 3", OrderUp, 4, {1, 3}, {1, 3, 2, 4}},
        {"top, rows 3 and 1", OrderToTop, 4, {3, 1}, {1, 3, 2, 4}},
        {"bottom, rows 1 and 3", OrderToBottom, 4, {1, 3}, {2, 4, 1, 3}},
        {"up, none", OrderUp, 3, {}, {1, 2, 3}},
        {"down, none", OrderDown, 3, {}, {1, 2, 3}},
        {"top, empty", OrderToTop, 0, {}, {}},
        {"down, all", OrderDown, 3, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneBased(c.fn(Selected(c.rows, c.selected))), c.expected) << c.name;
}

TEST(GroupAvailableQuery, PerTypeAndVersion)
{
    const struct
    {
        const char* type;
        int version;
        const char* view;
        bool owner;
        bool local;
        const char* order;
    } cases[] = {
        {"DB_DEST", 12010002, "ALL_SCHEDULER_DB_DESTS", true, true, "ORDER BY DESTINATION_NAME"},
        {"DB_DEST", 12010001, "ALL_SCHEDULER_DB_DESTS", false, true, "ORDER BY DESTINATION_NAME"},
        {"EXTERNAL_DEST", 12010002, "ALL_SCHEDULER_EXTERNAL_DESTS", false, true, "ORDER BY DESTINATION_NAME"},
        {"EXTERNAL_DEST", 11020000, "ALL_SCHEDULER_EXTERNAL_DESTS", false, true, "ORDER BY DESTINATION_NAME"},
        {"WINDOW", 12010002, "ALL_SCHEDULER_WINDOWS", true, false, "ORDER BY WINDOW_NAME"},
        {"WINDOW", 11020002, "ALL_SCHEDULER_WINDOWS", false, false, "ORDER BY WINDOW_NAME"},
    };
    for (const auto& c : cases) {
        const TqzGroupAvailableQuery q = GroupAvailableQuery(Q(c.type), c.version);
        const std::string where = std::string(c.type) + " " + std::to_string(c.version);
        EXPECT_TRUE(q.Sql.contains(Q(c.view))) << where;
        EXPECT_EQ(q.HasOwner, c.owner) << where;
        EXPECT_EQ(q.Sql.contains(Q("WHERE OWNER = :OWNER")), c.owner) << where;
        EXPECT_EQ(q.HasLocal, c.local) << where;
        EXPECT_TRUE(q.Sql.endsWith(Q(c.order))) << where;
    }
}

TEST(GroupAlter, MembersByDifference)
{
    const TMemberDetails local = M("", "", "", "LOCAL");
    const TMemberDetails hq = M("QSADMIN", "TEA_OS_CRED", "QSADMIN", "TEA_HQ_DEST");
    const TMemberDetails d2 = M("", "", "QSADMIN", "D2");
    const TMemberDetails quoted = M("", "", "QSADMIN", "a b");
    const QString owner = Q("QSADMIN");
    const QString group = Q("G1");
    const auto remove = [&](const QString& list) { return RemoveGroupMemberSQL(owner, group, list); };
    const auto add = [&](const QString& list) { return AddGroupMemberSQL(owner, group, list); };
    const struct
    {
        const char* name;
        QList<TMemberDetails> old;
        QList<TMemberDetails> now;
        QStringList expected;
    } cases[] = {
        {"reordered only", {local, hq}, {hq, local}, {}},
        {"one removed", {local, hq, d2}, {hq, local}, {remove(Q("QSADMIN.D2"))}},
        {"one added", {local}, {d2, local}, {add(Q("QSADMIN.D2"))}},
        {"all removed", {local, hq}, {}, {remove(Q("LOCAL,QSADMIN.TEA_OS_CRED@QSADMIN.TEA_HQ_DEST"))}},
        {"first members", {}, {local, quoted}, {add(Q("LOCAL,QSADMIN.\"a b\""))}},
        {"one swapped", {local, hq}, {d2, hq}, {remove(Q("LOCAL")), add(Q("QSADMIN.D2"))}},
        {"other credential",
         {hq},
         {M("", "", "QSADMIN", "TEA_HQ_DEST")},
         {remove(Q("QSADMIN.TEA_OS_CRED@QSADMIN.TEA_HQ_DEST")), add(Q("QSADMIN.TEA_HQ_DEST"))}},
        {"a twin added", {local}, {local, local}, {add(Q("LOCAL"))}},
    };
    for (const auto& c : cases) {
        TGroupInf now{owner, group, Q("DB_DEST"), Members(c.now), true, Q("c")};
        TGroupInf old{owner, group, Q("DB_DEST"), Members(c.old), true, Q("c")};
        EXPECT_EQ(S(GroupAlterText(now, old, kNewest)), S(Crlf(c.expected))) << c.name;
    }
}

TEST(GroupAlter, EnabledAndCommentAfterTheMembers)
{
    const QString owner = Q("QSADMIN");
    const QString group = Q("G1");
    TGroupInf old{owner, group, Q("DB_DEST"), Members({M("", "", "", "LOCAL")}), true, Q("old")};
    TGroupInf now{owner, group, Q("DB_DEST"), Members({}), false, QString()};
    const QString text = GroupAlterText(now, old, kNewest);
    const qsizetype removeAt = text.indexOf(Q("REMOVE_GROUP_MEMBER"));
    const qsizetype disableAt = text.indexOf(Q("DBMS_SCHEDULER.DISABLE("));
    const qsizetype commentAt = text.indexOf(Q("SET_ATTRIBUTE"));
    EXPECT_GE(removeAt, 0);
    EXPECT_GT(disableAt, removeAt);
    EXPECT_GT(commentAt, disableAt);
    EXPECT_FALSE(text.contains(Q("ADD_GROUP_MEMBER")));
    EXPECT_EQ(S(GroupAlterText(old, old, kNewest)).find_first_not_of(" \r\n"), std::string::npos);
}
