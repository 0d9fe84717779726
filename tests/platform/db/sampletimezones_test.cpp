// TIMESTAMP WITH TIME ZONE and WITH LOCAL TIME ZONE on the sample database: literals with an
// offset or a region, AT TIME ZONE, the zone functions, comparisons by instant, columns that
// keep their zone, and what another session and another process read under another zone.

#include "sampletestenv.h"

#include "support/testenv.h"

using dbtest::SampleFixture;

namespace {

class SampleTimeZones : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+02:00'"));
    }
};

struct ExpressionCase
{
    const char* expression;
    const char* expected; // the value, or the error's first line
    bool inBlock = true;  // a block gives the same
};

} // namespace

TEST_F(SampleTimeZones, ExpressionsKeepTheirZoneAndCompareByInstant)
{
    const char* const format = "'YYYY-MM-DD HH24:MI TZR'";
    const char* const withOffset = "'YYYY-MM-DD HH24:MI TZR TZH:TZM TZD'";
    const std::vector<ExpressionCase> cases = {
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 +09:00', %1)", "2026-01-01 10:00 +09:00"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo', %1)", "2026-01-01 10:00 Asia/Tokyo", false},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 asia/tokyo', %1)", "2026-01-01 10:00 Asia/Tokyo", false},
        {"TO_CHAR(TIMESTAMP '2026-07-01 10:00:00 US/Eastern', 'TZR TZD TZH:TZM')", "US/Eastern EDT -04:00",
         false},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 +09:00' AT TIME ZONE 'UTC', %1)", "2026-01-01 01:00 UTC"},
        // The region UTC is a region like any other.
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 UTC', 'YYYY-MM-DD HH24:MI TZR TZH:TZM')",
         "2026-01-01 10:00 UTC +00:00"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 UTC' AT TIME ZONE 'Asia/Tokyo', %1)",
         "2026-01-01 19:00 Asia/Tokyo"},
        {"EXTRACT(TIMEZONE_REGION FROM TIMESTAMP '2026-01-01 10:00:00 UTC')", "UTC"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 +09:00' AT TIME ZONE '-05:30', %1)",
         "2025-12-31 19:30 -05:30"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 +09:00' AT LOCAL, %1)", "2026-01-01 03:00 +02:00"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 +09:00' AT TIME ZONE SESSIONTIMEZONE, %1)",
         "2026-01-01 03:00 +02:00"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 10:00:00 +09:00' AT TIME ZONE DBTIMEZONE, %1)",
         "2026-01-01 01:00 +00:00"},
        {"TO_CHAR(TO_TIMESTAMP_TZ('2026-03-04 05:06 -03:30', 'YYYY-MM-DD HH24:MI TZH:TZM'), %1)",
         "2026-03-04 05:06 -03:30"},
        {"TO_CHAR(TO_TIMESTAMP_TZ('2026-03-04 05:06 Europe/Paris', 'YYYY-MM-DD HH24:MI TZR'), 'TZR TZD')",
         "Europe/Paris CET", false},
        {"TO_CHAR(FROM_TZ(TIMESTAMP '2026-01-01 10:00:00', '+09:00'), %1)", "2026-01-01 10:00 +09:00"},
        {"TO_CHAR(FROM_TZ(TIMESTAMP '2026-01-01 10:00:00', 'Asia/Tokyo'), %1)", "2026-01-01 10:00 Asia/Tokyo",
         false},
        {"TO_CHAR(SYS_EXTRACT_UTC(TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo'), 'YYYY-MM-DD HH24:MI')",
         "2026-01-01 01:00"},
        {"TZ_OFFSET('+05:45')", "+05:45"},
        {"TZ_OFFSET(SESSIONTIMEZONE)", "+02:00"},
        {"EXTRACT(TIMEZONE_HOUR FROM TIMESTAMP '2026-01-01 10:00:00 -05:30')", "-5"},
        {"EXTRACT(TIMEZONE_MINUTE FROM TIMESTAMP '2026-01-01 10:00:00 -05:30')", "-30"},
        {"EXTRACT(TIMEZONE_REGION FROM TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo')", "Asia/Tokyo", false},
        {"EXTRACT(TIMEZONE_REGION FROM TIMESTAMP '2026-01-01 10:00:00 +09:00')", "UNKNOWN"},
        {"EXTRACT(HOUR FROM TIMESTAMP '2026-01-01 10:00:00 +09:00')", "1"},
        {"CASE WHEN TIMESTAMP '2026-01-01 10:00:00 +09:00' = TIMESTAMP '2026-01-01 01:00:00 UTC' THEN 'yes' "
         "ELSE 'no' END",
         "yes"},
        {"CASE WHEN TIMESTAMP '2026-01-01 10:00:00 +09:00' < TIMESTAMP '2026-01-01 02:00:00 +00:00' THEN "
         "'yes' "
         "ELSE 'no' END",
         "yes"},
        {"TIMESTAMP '2026-01-01 10:00:00 +09:00' - TIMESTAMP '2026-01-01 00:00:00 -01:00'",
         "+000000000 00:00:00.000000"},
        {"TIMESTAMP '2026-01-01 10:00:00 +09:00' - TIMESTAMP '2026-01-01 10:00:00 +00:00'",
         "-000000000 09:00:00.000000"},
        {"TIMESTAMP '2026-01-02 10:00:00 Asia/Tokyo' - TIMESTAMP '2026-01-01 00:00:00 UTC'",
         "+000000001 01:00:00.000000"},
        {"TO_CHAR(TIMESTAMP '2026-01-01 23:30:00 +09:00' + INTERVAL '1' HOUR, %1)",
         "2026-01-02 00:30 +09:00"},
        // Sums are reckoned on the instant: a region takes its offset at the instant reached.
        {"TO_CHAR(TIMESTAMP '2026-03-07 12:00:00 US/Eastern' + INTERVAL '1' DAY, %2)",
         "2026-03-08 13:00 US/Eastern -04:00 EDT"},
        {"TO_CHAR(TIMESTAMP '2026-03-08 01:30:00 US/Eastern' + INTERVAL '1' HOUR, %2)",
         "2026-03-08 03:30 US/Eastern -04:00 EDT"},
        {"TO_CHAR(TIMESTAMP '2026-03-09 12:00:00 US/Eastern' - INTERVAL '2' DAY, %2)",
         "2026-03-07 11:00 US/Eastern -05:00 EST"},
        {"TO_CHAR(TIMESTAMP '2026-01-15 12:00:00 US/Eastern' + INTERVAL '6' MONTH, %2)",
         "2026-07-15 13:00 US/Eastern -04:00 EDT"},
        {"TO_CHAR(TIMESTAMP '2026-03-07 12:00:00.123456 US/Eastern' + INTERVAL '1' DAY, 'HH24:MI:SS.FF3 "
         "TZD')",
         "13:00:00.123 EDT"},
        {"TO_CHAR(TIMESTAMP '2026-03-07 12:00:00 -05:00' + INTERVAL '1' DAY, %1)", "2026-03-08 12:00 -05:00"},
        // Errors as Oracle's.
        {"TIMESTAMP '2026-01-01 10:00:00 Mars/Olympus'", "ORA-01882: timezone region not found", false},
        {"TIMESTAMP '2026-01-01 10:00:00 +16:00'", "ORA-01874: time zone hour must be between -15 and 15",
         false},
        {"TIMESTAMP '2026-01-01 10:00:00 +05:75'", "ORA-01875: time zone minute must be between -59 and 59",
         false},
        {"TIMESTAMP '2026-01-01 10:00:00 +5:3:0'", "ORA-01857: not a valid time zone", false},
        {"TZ_OFFSET('nowhere')", "ORA-01882: timezone region not found"},
        {"TIMESTAMP '2026-01-01 10:00:00 +09:00' AT TIME ZONE 'Nowhere/Land'",
         "ORA-01882: timezone region not found"},
    };
    for (const ExpressionCase& c : cases) {
        const QString expression = QString::fromUtf8(c.expression)
                                       .replace(QLatin1String("%1"), QLatin1String(format))
                                       .replace(QLatin1String("%2"), QLatin1String(withOffset));
        EXPECT_EQ(inQuery(expression), QString::fromUtf8(c.expected)) << "query: " << c.expression;
        if (c.inBlock)
            EXPECT_EQ(blockResult(QStringLiteral("BEGIN :R := %1; END;").arg(expression)),
                      QString::fromUtf8(c.expected))
                << "block: " << c.expression;
    }
}

TEST_F(SampleTimeZones, SessionTimeZoneTakesRegionsAndRefusesOthers)
{
    struct Setting
    {
        const char* value;
        const char* zone; // SESSIONTIMEZONE after it, or the error's code
    };
    const std::vector<Setting> settings = {
        {"'Asia/Tokyo'", "Asia/Tokyo"}, {"'Atlantis/Capital'", "ORA-01882"},  {"'+99:00'", "ORA-01874"},
        {"'-03:00'", "-03:00"},         {"'europe/berlin'", "Europe/Berlin"}, {"'12'", "ORA-01857"},
        {"DBTIMEZONE", "+00:00"},       {"'US/Pacific'", "US/Pacific"},       {"LOCAL", "+00:00"},
    };
    for (const Setting& s : settings) {
        const QString failure =
            error(QStringLiteral("ALTER SESSION SET TIME_ZONE = %1").arg(QLatin1String(s.value)));
        if (QByteArray(s.zone).startsWith("ORA-"))
            EXPECT_EQ(failure.left(9), QLatin1String(s.zone)) << s.value;
        else
            EXPECT_EQ(rows(QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL")),
                      QStringList{QString::fromLatin1(s.zone)})
                << s.value << failure.toStdString();
    }
    // The clock stands at 2026-12-14 10:30:15 in the database's zone (+00:00).
    exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = 'Asia/Tokyo'"));
    expectCases({
        {"SELECT TZ_OFFSET(SESSIONTIMEZONE), DBTIMEZONE FROM DUAL", {"+09:00|+00:00"}},
        {"SELECT TO_CHAR(CURRENT_TIMESTAMP, 'YYYY-MM-DD HH24:MI TZR') FROM DUAL",
         {"2026-12-14 19:30 Asia/Tokyo"}},
        {"SELECT TO_CHAR(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI') FROM DUAL", {"2026-12-14 19:30"}},
        {"SELECT TO_CHAR(SYSTIMESTAMP, 'YYYY-MM-DD HH24:MI TZR') FROM DUAL", {"2026-12-14 10:30 +00:00"}},
    });
}

TEST_F(SampleTimeZones, ColumnsKeepTheirZoneAndLocalOnesFollowTheReader)
{
    exec(QStringLiteral("CREATE TABLE EVENTS (ID NUMBER, AT_TZ TIMESTAMP WITH TIME ZONE, "
                        "AT_LOCAL TIMESTAMP(3) WITH LOCAL TIME ZONE)"));
    exec(QStringLiteral("INSERT INTO EVENTS VALUES (1, TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo', "
                        "TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo')"));
    exec(QStringLiteral("INSERT INTO EVENTS VALUES (2, TIMESTAMP '2026-01-01 00:30:00 US/Eastern', "
                        "TIMESTAMP '2026-01-01 00:30:00 US/Eastern')"));
    // Text in the session's format, without a zone: the session's zone (+02:00).
    exec(QStringLiteral("INSERT INTO EVENTS VALUES (3, '26-01-01 03:00:00', '26-01-01 03:00:00')"));
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = "
                                  "'EVENTS' ORDER BY COLUMN_ID")),
              (QStringList{"ID|NUMBER", "AT_TZ|TIMESTAMP(6) WITH TIME ZONE",
                           "AT_LOCAL|TIMESTAMP(3) WITH LOCAL TIME ZONE"}));

    auto reader = connect(QStringLiteral("SCOTT"));
    exec(*reader, QStringLiteral("ALTER SESSION SET TIME_ZONE = 'America/Sao_Paulo'"));
    const char* const listing = "SELECT ID, TO_CHAR(AT_TZ, 'YYYY-MM-DD HH24:MI TZR'), "
                                "TO_CHAR(AT_LOCAL, 'YYYY-MM-DD HH24:MI') FROM EVENTS ORDER BY AT_TZ, ID";
    // By instant: 3 (01:00 UTC) and 1 (01:00 UTC), then 2 (05:30 UTC); the local column in the
    // reader's zone (-03:00).
    EXPECT_EQ(rows(*reader, QString::fromLatin1(listing)),
              (QStringList{"1|2026-01-01 10:00 Asia/Tokyo|2025-12-31 22:00",
                           "3|2026-01-01 03:00 +02:00|2025-12-31 22:00",
                           "2|2026-01-01 00:30 US/Eastern|2026-01-01 02:30"}));
    expectCases(
        *reader,
        {
            {"SELECT COUNT(*) FROM EVENTS WHERE AT_TZ = TIMESTAMP '2026-01-01 01:00:00 UTC'", {"2"}},
            {"SELECT COUNT(*) FROM EVENTS WHERE AT_LOCAL = AT_TZ", {"3"}},
            {"SELECT TO_CHAR(MIN(AT_TZ), 'HH24:MI TZR'), TO_CHAR(MAX(AT_TZ), 'HH24:MI TZR') FROM EVENTS "
             "WHERE ID < 3",
             {"10:00 Asia/Tokyo|00:30 US/Eastern"}},
            {"SELECT ID FROM EVENTS WHERE AT_TZ > TIMESTAMP '2026-01-01 03:00:00 +02:00'", {"2"}},
        });
    // The cursor hands a zoned value over with its offset, a local one as the reader's wall time.
    EXPECT_EQ(rows(*reader, QStringLiteral("SELECT AT_TZ, AT_LOCAL FROM EVENTS WHERE ID = 1")),
              QStringList{"2026-01-01 10:00:00|2025-12-31 22:00:00"});
}

TEST_F(SampleTimeZones, BlocksHoldZonedValuesInVariables)
{
    exec(QStringLiteral("CREATE TABLE EVENTS (ID NUMBER, AT_TZ TIMESTAMP WITH TIME ZONE)"));
    exec(QStringLiteral("INSERT INTO EVENTS VALUES (1, TIMESTAMP '2026-01-01 10:00:00 -05:00')"));
    const std::vector<ExpressionCase> cases = {
        {"DECLARE v TIMESTAMP WITH TIME ZONE := TIMESTAMP '2026-01-01 10:00:00 -05:00'; BEGIN :R := "
         "TO_CHAR(v, 'YYYY-MM-DD HH24:MI TZR'); END;",
         "2026-01-01 10:00 -05:00"},
        {"DECLARE v TIMESTAMP WITH TIME ZONE; BEGIN SELECT AT_TZ INTO v FROM EVENTS WHERE ID = 1; :R := "
         "TO_CHAR(v AT TIME ZONE '+01:00', 'YYYY-MM-DD HH24:MI TZR'); END;",
         "2026-01-01 16:00 +01:00"},
        {"DECLARE v TIMESTAMP WITH TIME ZONE := TIMESTAMP '2026-01-01 10:00:00 -05:00'; BEGIN v := v + "
         "INTERVAL '90' MINUTE; :R := TO_CHAR(v, 'HH24:MI TZR'); END;",
         "11:30 -05:00"},
        {"DECLARE v TIMESTAMP WITH TIME ZONE := TIMESTAMP '2026-01-01 10:00:00 -05:00'; n NUMBER; BEGIN "
         "SELECT COUNT(*) INTO n FROM EVENTS WHERE AT_TZ = v; :R := n; END;",
         "1"},
        {"DECLARE v TIMESTAMP WITH TIME ZONE := TIMESTAMP '2026-01-01 15:00:00 +00:00'; n NUMBER; BEGIN "
         "SELECT COUNT(*) INTO n FROM EVENTS WHERE AT_TZ = v; :R := n; END;",
         "1"},
        {"BEGIN INSERT INTO EVENTS VALUES (2, TIMESTAMP '2026-06-01 08:00:00 -07:00'); SELECT TO_CHAR(AT_TZ, "
         "'TZR') INTO :R FROM EVENTS WHERE ID = 2; END;",
         "-07:00"},
        // The region UTC held in a variable and fetched from a row.
        {"DECLARE v TIMESTAMP WITH TIME ZONE := TIMESTAMP '2026-01-01 10:00:00 UTC'; BEGIN :R := "
         "TO_CHAR(v AT TIME ZONE 'Asia/Tokyo', 'HH24:MI TZR') || ' ' || TO_CHAR(v, 'TZR'); END;",
         "19:00 Asia/Tokyo UTC"},
        {"DECLARE v TIMESTAMP WITH TIME ZONE; BEGIN INSERT INTO EVENTS VALUES (3, TIMESTAMP '2026-06-01 "
         "08:00:00 UTC'); SELECT AT_TZ INTO v FROM EVENTS WHERE ID = 3; :R := TO_CHAR(v, 'HH24:MI TZR'); "
         "END;",
         "08:00 UTC"},
        // A region's sum in a block: its offset at the instant reached.
        {"DECLARE v TIMESTAMP WITH TIME ZONE := TIMESTAMP '2026-03-07 12:00:00 US/Eastern'; BEGIN "
         "v := v + INTERVAL '1' DAY; v := v + NUMTOYMINTERVAL(1, 'MONTH'); :R := TO_CHAR(v, "
         "'YYYY-MM-DD HH24:MI TZD'); END;",
         "2026-04-08 13:00 EDT"},
    };
    for (const ExpressionCase& c : cases)
        EXPECT_EQ(blockResult(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected))
            << c.expression;
}

// What one process stored under one zone, quillstone-sql reads under another.
TEST(SampleTimeZonesOfTwoProcesses, AnotherProcessReadsTheZonesStored)
{
    TestEnv::TempFolders folders;
    const QString identifier = QStringLiteral("sample:") + folders.root() + QStringLiteral("/zones.db");
    dbtest::ExecAsTeashop(
        identifier, {QStringLiteral("ALTER SESSION SET TIME_ZONE = 'Asia/Tokyo'"),
                     QStringLiteral("CREATE TABLE MEETINGS (ID NUMBER, STARTS TIMESTAMP WITH TIME ZONE, "
                                    "SEEN TIMESTAMP WITH LOCAL TIME ZONE)"),
                     QStringLiteral("INSERT INTO MEETINGS VALUES (1, TIMESTAMP '2026-05-01 09:00:00', "
                                    "TIMESTAMP '2026-05-01 09:00:00')"),
                     QStringLiteral("INSERT INTO MEETINGS VALUES (2, TIMESTAMP '2026-05-01 09:00:00 "
                                    "Europe/London', TIMESTAMP '2026-05-01 09:00:00 Europe/London')"),
                     QStringLiteral("COMMIT")});
    const QString output =
        dbtest::SqlToolOutput(QStringLiteral(QS_SQL_TOOL), identifier, folders.root(),
                              "ALTER SESSION SET TIME_ZONE = '-04:00';\n"
                              "SELECT ID || '=' || TO_CHAR(STARTS, 'YYYY-MM-DD HH24:MI TZR') || '/' || "
                              "TO_CHAR(SEEN, 'YYYY-MM-DD HH24:MI') AS R FROM MEETINGS ORDER BY ID;\n"
                              "EXIT\n");
    // The zone each was given (Tokyo: the first session's), the local column in the reader's.
    EXPECT_TRUE(output.contains(QLatin1String("1=2026-05-01 09:00 Asia/Tokyo/2026-04-30 20:00")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("2=2026-05-01 09:00 Europe/London/2026-05-01 04:00")))
        << output.toStdString();
}
