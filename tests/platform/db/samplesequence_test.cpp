// ALTER SEQUENCE in the sample database: each setting changes alone, the start cannot change,
// and the values a cache held are given up, so NEXTVAL goes on from where it was.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class AlterSequence : public SampleFixture
{
protected:
    QStringList settings(const char* name)
    {
        return rows(
            QStringLiteral("SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
                           "LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = '%1'")
                .arg(QLatin1String(name)));
    }
};

TEST_F(AlterSequence, EachClauseChangesItsSettingOnly)
{
    exec("CREATE SEQUENCE S START WITH 100 CACHE 20");
    struct Case
    {
        const char* sql;
        const char* after;
    };
    const std::vector<Case> cases{
        {"ALTER SEQUENCE S CACHE 50", "1|9999999999999999999999999999|1|N|N|50|100"},
        {"ALTER SEQUENCE SCOTT.S NOCACHE", "1|9999999999999999999999999999|1|N|N|0|100"},
        {"ALTER SEQUENCE \"SCOTT\".\"S\" INCREMENT BY 5", "1|9999999999999999999999999999|5|N|N|0|100"},
        {"ALTER SEQUENCE S MAXVALUE 5000 MINVALUE 2", "2|5000|5|N|N|0|100"},
        {"ALTER SEQUENCE S CYCLE ORDER", "2|5000|5|Y|Y|0|100"},
        {"ALTER SEQUENCE S NOMAXVALUE NOMINVALUE NOCYCLE NOORDER",
         "1|9999999999999999999999999999|5|N|N|0|100"},
        {"ALTER SEQUENCE S INCREMENT BY -1 NOMAXVALUE NOMINVALUE",
         "-99999999999999999999999999|-1|-1|N|N|0|100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        exec(QString::fromUtf8(c.sql));
        EXPECT_EQ(settings("S"), QStringList{QString::fromUtf8(c.after)});
    }
}

TEST_F(AlterSequence, LimitsReadAsTextKeepEveryDigit)
{
    exec("CREATE SEQUENCE UP_SEQ");
    exec("CREATE SEQUENCE DOWN_SEQ INCREMENT BY -1");
    EXPECT_EQ(
        rows("SELECT TO_CHAR(MIN_VALUE), TO_CHAR(MAX_VALUE) FROM USER_SEQUENCES ORDER BY SEQUENCE_NAME"),
        (QStringList{"-99999999999999999999999999|-1", "1|9999999999999999999999999999"}));
}

TEST_F(AlterSequence, RefusesWhatTheServerRefuses)
{
    exec("CREATE SEQUENCE S");
    const std::vector<SqlCase> cases{
        {"ALTER SEQUENCE S START WITH 5", {}, "ORA-02283: cannot alter starting sequence number"},
        {"ALTER SEQUENCE S", {}, "ORA-02286: no options specified for ALTER SEQUENCE"},
        {"ALTER SEQUENCE S CACHE 1", {}, "ORA-04010"},
        {"ALTER SEQUENCE S INCREMENT BY 0", {}, "ORA-04002"},
        {"ALTER SEQUENCE S MINVALUE 10 MAXVALUE 5", {}, "ORA-04004"},
        {"ALTER SEQUENCE NOPE CACHE 5", {}, "ORA-02289: sequence does not exist"},
    };
    expectCases(cases);
    auto reader = connect(QStringLiteral("READER"));
    EXPECT_EQ(error(*reader, "ALTER SEQUENCE SCOTT.S CACHE 5"), "ORA-01031: insufficient privileges");
}

TEST_F(AlterSequence, NextValueGoesOnFromWhereItWas)
{
    exec("CREATE SEQUENCE S START WITH 10 CACHE 20");
    EXPECT_EQ(rows("SELECT S.NEXTVAL FROM DUAL"), QStringList{"10"});
    EXPECT_EQ(rows("SELECT S.NEXTVAL FROM DUAL"), QStringList{"11"});
    exec("ALTER SEQUENCE S INCREMENT BY 10");
    EXPECT_EQ(settings("S"), QStringList{"1|9999999999999999999999999999|10|N|N|20|12"});
    EXPECT_EQ(rows("SELECT S.NEXTVAL FROM DUAL"), QStringList{"12"});
    EXPECT_EQ(rows("SELECT S.NEXTVAL FROM DUAL"), QStringList{"22"});
}

} // namespace
