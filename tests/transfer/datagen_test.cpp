// The test-data generator without its window: rules and values with a seeded source, the
// statements, the settings file and word lists, and the runs on the sample database.

#include "browser/browserfixture.h"

#include "platform/db/qzquery.h"
#include "support/hostilenames.h"
#include "transfer/datagenloader.h"
#include "transfer/datagenrun.h"
#include "transfer/datagensettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <set>

namespace {

TDataGenColumn Column(const char* name, const char* type, int length, int scale = 0, bool notNull = false)
{
    TDataGenColumn c;
    c.ColumnName = QString::fromUtf8(name);
    c.DataType = QString::fromUtf8(type);
    c.Length = length;
    c.Scale = scale;
    c.NotNull = notNull;
    return c;
}

QStringList Values(const TDataGenColumn& c, int rows, quint64 seed = 7,
                   const TDataGenRowContext& context = {})
{
    TDataGenRandom random(seed);
    QStringList out;
    for (int i = 0; i < rows; ++i) {
        const QVariant v = RuleValue(c, i, context, random);
        out << (v.typeId() == QMetaType::QDateTime
                    ? v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                    : v.toString());
    }
    return out;
}

TEST(DataGenValues, SequencePaddingAndPrefix)
{
    TDataGenColumn c = Column("ID", "VARCHAR2", 5);
    c.SetType = dgSequence;
    c.NumFrom = 1;
    c.Marume = 1;
    c.StrFull = true;
    EXPECT_EQ(Values(c, 3), (QStringList{"00001", "00002", "00003"}));
    c.FlgPrefix = true;
    c.StrPrefix = QStringLiteral("A");
    EXPECT_EQ(Values(c, 2), (QStringList{"A0001", "A0002"}));
    // A prefix of two bytes in the database character set takes two places.
    TDataGenRowContext context;
    context.PrefixBytes.insert(QStringLiteral("あ"), 3);
    c.StrPrefix = QStringLiteral("あ");
    EXPECT_EQ(Values(c, 1, 7, context), (QStringList{"あ01"}));
    // Start 10, increment 2.5, no padding on NUMBER.
    TDataGenColumn n = Column("N", "NUMBER", 0);
    n.SetType = dgSequence;
    n.NumFrom = 10;
    n.Marume = 2.5;
    EXPECT_EQ(Values(n, 3), (QStringList{"10", "12.5", "15"}));
}

TEST(DataGenValues, RandomNumbersStayInTheirRange)
{
    const struct
    {
        const char* type;
        int length, scale;
        double from, to, unit;
        double low, high; // inclusive
        double step;      // 0: any
    } cases[] = {
        {"NUMBER", 5, 0, 100, 200, 10, 100, 190, 10}, {"NUMBER", 5, 2, 0, 10, 0.5, 0, 9.5, 0.5},
        {"NUMBER", 3, 0, 0, 0, 1, 0, 999, 1},         {"NUMBER", 0, 0, 0, 0, 0, 0, 2147483646, 0},
        {"NUMBER", 6, 2, 5, 6, 0, 5, 5.99, 0.01},
    };
    for (const auto& k : cases) {
        TDataGenColumn c = Column("N", k.type, k.length, k.scale);
        c.SetType = dgRandomNumber;
        c.NumFrom = k.from;
        c.NumTo = k.to;
        c.Marume = k.unit;
        std::set<QString> seen;
        for (const QString& text : Values(c, 400)) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            ASSERT_TRUE(ok) << text.toStdString();
            EXPECT_GE(v, k.low) << text.toStdString();
            EXPECT_LE(v, k.high) << text.toStdString();
            if (k.step > 0) {
                const double steps = (v - k.low) / k.step;
                EXPECT_NEAR(steps, std::round(steps), 1e-9) << text.toStdString();
            }
            EXPECT_FALSE(text.contains(QLatin1Char(','))) << text.toStdString();
            seen.insert(text);
        }
        EXPECT_GT(seen.size(), 5u) << k.type << k.length;
    }
}

TEST(DataGenValues, StringKindsHaveTheirShapes)
{
    const struct
    {
        int kind;
        int length;
        const char* pattern;
    } cases[] = {
        {0, 8, "^[A-Z]{1,8}$"},
        {1, 8, "^[0-9]{1,8}$"},
        {2, 8, "^[0-9A-Z]{1,8}$"},
        {4, 20, "^www\\.[a-z]{3,10}\\.(com|co\\.jp|ne\\.jp|ac\\.jp|jp|net)$"},
        {5, 20, "^[a-z]{2,10}@[a-z]{1,9}\\.(com|co\\.jp|ne\\.jp|ac\\.jp|jp|net)$"},
        {6, 20, "^0(3|4|6)-\\d{4}-\\d{4}$|^0\\d{2}-\\d{3}-\\d{4}$|^0\\d{3}-\\d{2}-\\d{4}$"},
        {7, 20, "^\\d{3}-\\d{4}$"},
    };
    for (const auto& k : cases) {
        TDataGenColumn c = Column("S", "VARCHAR2", k.length);
        c.SetType = dgRandomString;
        c.StrType = k.kind;
        const QRegularExpression re(QString::fromUtf8(k.pattern));
        for (const QString& text : Values(c, 200))
            EXPECT_TRUE(re.match(text).hasMatch()) << k.kind << " " << text.toStdString();
    }
    // The mail address repeats the letter before the "@" after it.
    TDataGenColumn mail = Column("M", "VARCHAR2", 20);
    mail.SetType = dgRandomString;
    mail.StrType = 5;
    for (const QString& text : Values(mail, 50)) {
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        EXPECT_EQ(text.at(at - 1), text.at(at + 1)) << text.toStdString();
    }
    // Full length, and the maximum length.
    TDataGenColumn full = Column("F", "CHAR", 6);
    full.SetType = dgRandomString;
    full.StrFull = true;
    for (const QString& text : Values(full, 20))
        EXPECT_EQ(text.size(), 6) << text.toStdString();
    full.StrFull = false;
    full.StrDigit = QStringLiteral("2");
    for (const QString& text : Values(full, 50))
        EXPECT_LE(text.size(), 2) << text.toStdString();
    // Fullwidth text in a byte-length column of a Shift-JIS database: at most half the bytes.
    TDataGenColumn wide = Column("W", "VARCHAR2", 10);
    wide.SetType = dgRandomString;
    wide.StrType = 3;
    TDataGenRowContext sjis;
    sjis.IsSJIS = true;
    for (const QString& text : Values(wide, 100, 3, sjis)) {
        EXPECT_GE(text.size(), 1);
        EXPECT_LE(text.size(), 5) << text.toStdString();
    }
}

TEST(DataGenValues, DatesChoicesAndNullShare)
{
    TDataGenColumn d = Column("D", "DATE", 7);
    d.SetType = dgRandomDate;
    d.DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    d.DateTo = d.DateFrom;
    d.DateType = 1;
    for (const QString& text : Values(d, 20))
        EXPECT_EQ(text, QStringLiteral("2020/01/01 00:00:00"));
    d.DateTo = QDateTime(QDate(2020, 1, 4), QTime(0, 0));
    d.DateType = 0;
    for (const QString& text : Values(d, 100)) {
        EXPECT_GE(text, QStringLiteral("2020/01/01 00:00:00"));
        EXPECT_LT(text, QStringLiteral("2020/01/04 00:00:00")) << "the end day itself is never drawn";
    }
    TDataGenColumn seq = Column("D", "DATE", 7);
    seq.SetType = dgDateSequence;
    seq.DateFrom = QDateTime(QDate(2024, 2, 28), QTime(13, 5));
    EXPECT_EQ(Values(seq, 2), (QStringList{"2024/02/28 00:00:00", "2024/02/29 00:00:00"}));

    TDataGenColumn choice = Column("C", "VARCHAR2", 10);
    choice.SetType = dgChoice;
    choice.Variable = QStringList{"NEW", "PAID"};
    for (const QString& text : Values(choice, 30))
        EXPECT_TRUE(text == QLatin1String("NEW") || text == QLatin1String("PAID")) << text.toStdString();

    // NULL share 0 never, 100 always (not for a fixed value, which has no marker).
    QList<TDataGenColumn> columns{choice, Column("F", "VARCHAR2", 10)};
    columns[1].SetType = dgFixed;
    columns[1].Variable = QStringList{"'x'"};
    const QVector<int> order{0, 1};
    TDataGenRandom random(11);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(GenerateRowValues(columns, order, i, {}, random).value(0).toString().isEmpty(), false);
    columns[0].NullPar = 100;
    for (int i = 0; i < 50; ++i) {
        const QVector<QVariant> row = GenerateRowValues(columns, order, i, {}, random);
        ASSERT_EQ(row.size(), 1);
        EXPECT_TRUE(row.at(0).toString().isEmpty());
    }
}

TEST(DataGenModel, InputCheckOfNumberBounds)
{
    TDataGenColumn c = Column("N", "NUMBER", 3);
    c.SetType = dgSequence;
    c.Marume = 1;
    c.NumFrom = 999;
    EXPECT_EQ(CheckColumnRule(c), QString());
    c.NumFrom = 1000;
    EXPECT_EQ(CheckColumnRule(c), QStringLiteral("開始値の値が大きすぎます。"));
    c.NumFrom = 1;
    c.Marume = 0;
    EXPECT_EQ(CheckColumnRule(c), QStringLiteral("増分値が指定されていません。"));
    c.SetType = dgRandomNumber;
    c.NumTo = 1000;
    EXPECT_EQ(CheckColumnRule(c), QStringLiteral("終了値の値が大きすぎます。"));
    TDataGenColumn s = Column("S", "VARCHAR2", 5);
    s.SetType = dgRandomString;
    s.StrDigit = QStringLiteral("6");
    bool digits = false;
    EXPECT_EQ(CheckColumnRule(s, &digits), QStringLiteral("指定した長さが列の長さを超えています。"));
    EXPECT_TRUE(digits);
    TDataGenColumn link = Column("L", "VARCHAR2", 5);
    link.SetType = dgLinkTable;
    link.LinkTable = QStringLiteral("T");
    EXPECT_EQ(CheckColumnRule(link), QStringLiteral("リンクテーブル列が指定されていません。"));
}

TEST(DataGenModel, DefaultRulesAndOfferedRules)
{
    QList<TDataGenColumn> columns{Column("ID", "NUMBER", 6, 0, true),
                                  Column("CODE", "VARCHAR2", 12, 0, true),
                                  Column("NOTE", "VARCHAR2", 20),
                                  Column("AMOUNT", "NUMBER", 8, 2),
                                  Column("AT", "DATE", 7, 0, true),
                                  Column("PARENT_ID", "NUMBER", 4),
                                  Column("STATUS", "VARCHAR2", 10, 0, true),
                                  Column("V", "VIRTUAL", 0)};
    columns[6].DataDefault = QStringLiteral("'NEW'  ");
    TDataGenKeys keys;
    keys.Primary = QStringList{"ID"};
    keys.Unique = QStringList{"CODE"};
    keys.Foreign1 = QStringList{"PARENT_ID"};
    keys.Foreign2 = QStringList{"CATEGORY_ID"};
    SetDefaultRules(columns, keys, true, {}, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    QStringList rules;
    for (const TDataGenColumn& c : columns)
        rules << DataGenRuleName(c.SetType);
    EXPECT_EQ(rules, (QStringList{"連番", "連番", "乱数値(文字)", "未指定", "乱数値(日時)", "親テーブル値",
                                  "固定値", "未指定"}));
    EXPECT_FALSE(columns[0].StrFull);
    EXPECT_TRUE(columns[1].StrFull);
    EXPECT_EQ(columns[5].LinkColumn, QStringLiteral("CATEGORY_ID"));
    EXPECT_EQ(RuleParameterText(columns[0]), QStringLiteral("1～(1)"));

    EXPECT_EQ(OfferedRules(columns[7], keys, true), QStringList{"未指定"});
    EXPECT_EQ(OfferedRules(columns[0], keys, false), (QStringList{"連番", "固定値", "リンクテーブル値"}));
    EXPECT_EQ(OfferedRules(columns[3], keys, true),
              (QStringList{"未指定", "連番", "固定値", "乱数値(数値)", "選択値", "テンプレート",
                           "リンクテーブル値", "親テーブル値"}));
    EXPECT_EQ(
        OfferedRules(columns[4], keys, false),
        (QStringList{"連番(日付)", "固定値", "乱数値(日時)", "選択値", "テンプレート", "リンクテーブル値"}));
    columns[3].SetType = dgRandomNumber;
    columns[3].NumFrom = 1;
    columns[3].NumTo = 99.5;
    columns[3].Marume = 0.5;
    columns[3].FlgPrefix = true;
    columns[3].StrPrefix = QStringLiteral("P");
    columns[3].NullPar = 10;
    EXPECT_EQ(RuleParameterText(columns[3]), QStringLiteral("P + 1～99.5(0.5) NULL10%"));
}

TEST(DataGenStatements, HostileNamesAreQuoted)
{
    for (const HostileName& h : kHostileNames) {
        QList<TDataGenColumn> columns{Column(h.Name, "VARCHAR2", 10), Column("ID", "NUMBER", 5),
                                      Column("X", "NUMBER", 5)};
        columns[0].SetType = dgRandomString;
        columns[1].SetType = dgSequence;
        columns[2].SetType = dgFixed;
        columns[2].Variable = QStringList{"1 +", "2,"};
        const QString quoted =
            QLatin1Char('"') + h.name().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        const QString table = DataGenTableText(h.name(), h.name());
        EXPECT_EQ(table, quoted + QLatin1Char('.') + quoted);
        EXPECT_EQ(BuildInsertSQL(columns, {2, 0, 1}, table),
                  QStringLiteral("INSERT INTO ") + table + QStringLiteral("(\"X\", ") + quoted +
                      QStringLiteral(", \"ID\") VALUES (1 + 2, :COL1, :COL2)"));
        EXPECT_EQ(BuildUpdateSQL(columns, {0, 1, 2}, table, QStringList{"ID"}),
                  QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + quoted +
                      QStringLiteral(" = :COL0, \"X\" = 1 + 2"));
    }
}

class DataGenSettingsTest : public TempFoldersTest
{
protected:
    QString dataDir() const { return folders.dataDir() + QLatin1Char('/'); }
};

TEST_F(DataGenSettingsTest, RoundTripKeepsEveryRule)
{
    QList<TDataGenColumn> columns{Column("ID", "VARCHAR2", 8, 0, true), Column("AT", "DATE", 7),
                                  Column("NOTE", "VARCHAR2", 20)};
    TDataGenColumn& id = columns[0];
    id.SetType = dgSequence;
    id.NumFrom = 1.5;
    id.Marume = 0.25;
    id.StrFull = true;
    id.FlgPrefix = true;
    id.StrPrefix = QStringLiteral("K<&\"'");
    TDataGenColumn& at = columns[1];
    at.SetType = dgRandomDate;
    at.NullPar = 30;
    at.DateFrom = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    at.DateTo = QDateTime(QDate(2022, 1, 2), QTime(0, 0));
    TDataGenColumn& note = columns[2];
    note.SetType = dgChoice;
    note.Variable = QStringList{"a", "b c", "日本"};
    TDataGenSettings s;
    s.Mode = 1;
    s.Count = 1200;
    s.MastOwner = QStringLiteral("TEASHOP");
    s.MastTable = QStringLiteral("a b");
    s.CountF = 2;
    s.CountT = 3;
    s.UpdWhere = QStringLiteral("ID > 1\nAND NOTE = 'x'");
    // The user's date and number formats do not reach the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = DataGenSettingsPath(dataDir(), QStringLiteral("../x/T"));
    EXPECT_TRUE(path.startsWith(DataGenFolder(dataDir())));
    EXPECT_FALSE(path.mid(DataGenFolder(dataDir()).size()).contains(QLatin1Char('/')));
    ASSERT_TRUE(SaveDataGenSettings(path, s, columns));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);

    QList<TDataGenColumn> back{Column("NOTE", "VARCHAR2", 20), Column("ID", "VARCHAR2", 8, 0, true),
                               Column("AT", "DATE", 7), Column("NEW", "NUMBER", 3)};
    TDataGenSettings t;
    ASSERT_TRUE(LoadDataGenSettings(path, t, back));
    EXPECT_EQ(t.Mode, 1);
    EXPECT_EQ(t.Count, 1200);
    EXPECT_EQ(t.MastTable, QStringLiteral("a b"));
    EXPECT_EQ(t.CountF, 2);
    EXPECT_EQ(t.CountT, 3);
    EXPECT_EQ(t.UpdWhere, s.UpdWhere);
    EXPECT_EQ(back[1].NumFrom, 1.5);
    EXPECT_EQ(back[1].Marume, 0.25);
    EXPECT_TRUE(back[1].StrFull);
    EXPECT_TRUE(back[1].FlgPrefix);
    EXPECT_EQ(back[1].StrPrefix, id.StrPrefix);
    EXPECT_EQ(back[2].DateFrom, at.DateFrom);
    EXPECT_EQ(back[2].DateTo, at.DateTo);
    EXPECT_EQ(back[2].NullPar, 30);
    EXPECT_EQ(back[0].Variable, note.Variable);
    EXPECT_EQ(back[3].SetType, dgNone);
}

TEST_F(DataGenSettingsTest, RefusedDocumentsAndOldVersion)
{
    QDir().mkpath(DataGenFolder(dataDir()));
    const QString path = DataGenFolder(dataDir()) + QStringLiteral("T.prm");
    const struct
    {
        const char* text;
        bool accepted;
        int setType; // of column A afterwards
    } cases[] = {
        {"<QZDOC QZDOC-VERSION=\"3\"><DATAGEN MODE=\"2\"><COL0 NAME=\"A\" SETTYPE=\"6\"/></DATAGEN></QZDOC>",
         false, dgNone},
        {"<QZDOC><DATAGEN MODE=\"2\"><COL0 NAME=\"A\" SETTYPE=\"6\"/></DATAGEN></QZDOC>", false, dgNone},
        {"<OTHER QZDOC-VERSION=\"2\"><DATAGEN/></OTHER>", false, dgNone},
        {"<QZDOC QZDOC-VERSION=\"1\"><DATAGEN MODE=\"2\"><A SETTYPE=\"6\" VARIABLE=\"x\"/><GONE "
         "SETTYPE=\"1\"/>"
         "</DATAGEN></QZDOC>",
         true, dgChoice},
        {"<QZDOC QZDOC-VERSION=\"2\"><DATAGEN MODE=\"7\"><COL0 NAME=\"A\" SETTYPE=\"3\" "
         "NULLPAR=\"x\"/></DATAGEN>",
         false, dgNone},
    };
    for (const auto& k : cases) {
        TestEnv::writeFile(path, k.text);
        QList<TDataGenColumn> columns{Column("A", "VARCHAR2", 5)};
        TDataGenSettings s;
        s.Mode = 1;
        EXPECT_EQ(LoadDataGenSettings(path, s, columns), k.accepted) << k.text;
        EXPECT_EQ(columns[0].SetType, k.setType) << k.text;
        EXPECT_EQ(s.Mode, k.accepted ? 2 : 1) << k.text;
    }
}

TEST_F(DataGenSettingsTest, WordListsWithAndWithoutByteOrderMark)
{
    EXPECT_TRUE(DataGenWordLists(dataDir()).isEmpty());
    QDir().mkpath(DataGenFolder(dataDir()));
    TestEnv::writeFile(DataGenFolder(dataDir()) + QStringLiteral("姓.txt"),
                       "\xEF\xBB\xBF佐藤\r\n鈴木\r\n\r\n高橋");
    TestEnv::writeFile(DataGenFolder(dataDir()) + QStringLiteral("plain.TXT"), "佐藤\n鈴木\r\rx");
    TestEnv::writeFile(DataGenFolder(dataDir()) + QStringLiteral("other.prm"), "x");
    QStringList lists = DataGenWordLists(dataDir());
    lists.sort();
    EXPECT_EQ(lists, (QStringList{"plain", "姓"}));
    QStringList words;
    ASSERT_TRUE(ReadDataGenWords(dataDir(), QStringLiteral("姓"), words));
    EXPECT_EQ(words, (QStringList{"佐藤", "鈴木", "", "高橋"}));
    ASSERT_TRUE(ReadDataGenWords(dataDir(), QStringLiteral("plain"), words));
    EXPECT_EQ(words, (QStringList{"佐藤", "鈴木", "", "x"}));
    EXPECT_FALSE(ReadDataGenWords(dataDir(), QStringLiteral("none"), words));
    EXPECT_EQ(words, (QStringList{"佐藤", "鈴木", "", "x"}));
}

// The runs on the sample database, driven through the hooks.
class DataGenRunTest : public SampleLogonTest
{
protected:
    void SetUp() override
    {
        SampleLogonTest::SetUp();
        session = Open(QStringLiteral("TEASHOP"));
        ASSERT_TRUE(session && session->dbsMain);
    }
    void TearDown() override
    {
        session.reset();
        SampleLogonTest::TearDown();
    }
    void Exec(const QString& sql)
    {
        TqzQuery q;
        q.setConnection(session->dbsMain);
        q.setParamCreate(false);
        q.setSQL(sql);
        q.execSQL();
    }
    QString Scalar(const QString& sql)
    {
        TqzQuery q;
        q.setConnection(session->dbsMain);
        q.setParamCreate(false);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }
    // The table's columns and keys as the window reads them, with default rules.
    void Load(const QString& schema, const QString& table, bool parentMode = false)
    {
        TqzQuery q;
        q.setConnection(session->dbsMain);
        columns.clear();
        for (const TDataGenColumnRow& row :
             LoadDataGenColumns(q, 190000, schema, table, QStringLiteral("BYTE")))
            columns << row.Column;
        QString owner, parent;
        keys = LoadDataGenKeys(q, 190000, schema, table, parentMode, owner, parent);
        SetDefaultRules(columns, keys, parentMode, {}, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        order.clear();
        for (int i = 0; i < columns.size(); ++i)
            order << i;
    }
    std::unique_ptr<TDataGenRunner> Runner(const QString& schema, const QString& table, int commit)
    {
        auto runner = std::make_unique<TDataGenRunner>(session->dbsMain, columns, order, keys, random);
        runner->Schema = schema;
        runner->Table = table;
        runner->CommitOption = commit;
        runner->Hooks.Log = [this](const QString& line) { log << line; };
        runner->Hooks.AskContinue = [this](const QString& q, bool& ignore) {
            questions << q;
            ignore = ignoreLater;
            return answerYes;
        };
        runner->Hooks.EscapePressed = [this] { return escapeAfter >= 0 && ++escapeChecks > escapeAfter; };
        runner->Hooks.ShowError = [this](const QString& text) { errors << text; };
        return runner;
    }
    QStringList TotalLines() const
    {
        QStringList totals;
        for (const QString& line : log)
            if (line.contains(QStringLiteral(" 件のデータを確定")))
                totals << line.section(QLatin1Char(' '), 0, 0);
        return totals;
    }
    QString TempTables()
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TEMPORARY = 'Y'"));
    }

    std::unique_ptr<TqzObjectSession> session;
    QList<TDataGenColumn> columns;
    QVector<int> order;
    TDataGenKeys keys;
    TDataGenRandom random{42};
    QStringList log, questions, errors;
    bool answerYes = true;
    bool ignoreLater = false;
    int escapeAfter = -1;
    int escapeChecks = 0;
};

TEST_F(DataGenRunTest, CommitsEveryBatchAndTheRest)
{
    Exec(QStringLiteral("CREATE TABLE GEN1 (ID NUMBER(8) PRIMARY KEY, CODE VARCHAR2(10) NOT NULL, "
                        "NOTE VARCHAR2(30), AMOUNT NUMBER(8,2), AT DATE NOT NULL)"));
    Load(QStringLiteral("TEASHOP"), QStringLiteral("GEN1"));
    auto runner = Runner(QStringLiteral("TEASHOP"), QStringLiteral("GEN1"), 500);
    runner->RunInsertGeneration(1200);
    EXPECT_EQ(TotalLines(), (QStringList{"500", "1000", "1200"})) << log.join('\n').toStdString();
    EXPECT_EQ(log.first(), QStringLiteral("SQL 文の生成中..."));
    EXPECT_EQ(log.last(), QStringLiteral("データ作成処理が終了しました。"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM GEN1")), QStringLiteral("1200"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MAX(ID) FROM GEN1")), QStringLiteral("1200"));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(DataGenRunTest, EscapeRollsBackTheOpenBatch)
{
    Exec(QStringLiteral("CREATE TABLE GEN2 (ID NUMBER(8) PRIMARY KEY, NOTE VARCHAR2(30))"));
    Load(QStringLiteral("TEASHOP"), QStringLiteral("GEN2"));
    escapeAfter = 700;
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GEN2"), 500)->RunInsertGeneration(1200);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GEN2")), QStringLiteral("500"));
    EXPECT_TRUE(log.contains(QStringLiteral("処理を中断しました。")));
    EXPECT_EQ(TotalLines(), QStringList{"500"});
}

TEST_F(DataGenRunTest, FailingBatchesAskUnlessIgnored)
{
    Exec(QStringLiteral("CREATE TABLE GEN3 (ID NUMBER(8) PRIMARY KEY, NOTE VARCHAR2(30))"));
    Exec(QStringLiteral("INSERT INTO GEN3 VALUES (5, 'x')"));
    Exec(QStringLiteral("INSERT INTO GEN3 VALUES (15, 'x')"));
    Exec(QStringLiteral("COMMIT"));
    Load(QStringLiteral("TEASHOP"), QStringLiteral("GEN3"));
    ignoreLater = true;
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GEN3"), 10)->RunInsertGeneration(30);
    // Rows 1 to 4 of the first batch went in before the key 5 failed; the second batch failed
    // at 15 with 11 to 14 written, and was only logged.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.value(0),
              QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？"));
    EXPECT_TRUE(log.join('\n').contains(QStringLiteral("ORA-00001"))) << log.join('\n').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GEN3")), QStringLiteral("20"));
    EXPECT_EQ(TotalLines().last(), QStringLiteral("18"));

    // No stops the run; what was written is committed.
    Exec(QStringLiteral("DELETE FROM GEN3 WHERE ID NOT IN (5, 15)"));
    Exec(QStringLiteral("COMMIT"));
    log.clear();
    questions.clear();
    ignoreLater = false;
    answerYes = false;
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GEN3"), 10)->RunInsertGeneration(30);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GEN3")), QStringLiteral("6"));
    EXPECT_EQ(TotalLines(), QStringList{"4"});
}

TEST_F(DataGenRunTest, ParentModeGivesEachParentItsChildren)
{
    Exec(QStringLiteral("CREATE TABLE GENP (PID NUMBER(4) PRIMARY KEY, NAME VARCHAR2(10))"));
    for (int i = 1; i <= 7; ++i)
        Exec(QStringLiteral("INSERT INTO GENP VALUES (%1, 'p%1')").arg(i * 10));
    Exec(QStringLiteral("CREATE TABLE GENC (PID NUMBER(4) NOT NULL REFERENCES GENP, SEQ NUMBER(3) NOT NULL, "
                        "NOTE VARCHAR2(10), PRIMARY KEY (PID, SEQ))"));
    Exec(QStringLiteral("COMMIT"));
    Load(QStringLiteral("TEASHOP"), QStringLiteral("GENC"), false);
    ASSERT_EQ(keys.Foreign1, QStringList{"PID"});
    ASSERT_EQ(columns[0].SetType, dgParent);
    ASSERT_EQ(columns[1].SetType, dgSequence);
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GENC"), 4)
        ->RunChildGeneration(QStringLiteral("TEASHOP"), QStringLiteral("GENP"), 2, 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENC")), QStringLiteral("14"))
        << log.join('\n').toStdString();
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT PID FROM GENC GROUP BY PID HAVING COUNT(*) = 2 "
                              "AND MIN(SEQ) = 1 AND MAX(SEQ) = 2)")),
        QStringLiteral("7"));
}

TEST_F(DataGenRunTest, UpdateRunAndItsBadCondition)
{
    Exec(QStringLiteral("CREATE TABLE GENU (ID NUMBER(4) PRIMARY KEY, AT DATE, NOTE VARCHAR2(10))"));
    for (int i = 1; i <= 5; ++i)
        Exec(QStringLiteral("INSERT INTO GENU VALUES (%1, SYSDATE, 'old')").arg(i));
    Exec(QStringLiteral("COMMIT"));
    Load(QStringLiteral("TEASHOP"), QStringLiteral("GENU"));
    columns[1].ClearRule();
    columns[2].SetType = dgFixed;
    columns[2].Variable = QStringList{"'new'"};
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GENU"), 2)
        ->RunUpdateGeneration(QStringLiteral("ID > 2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENU WHERE NOTE = 'new' AND ID > 2")),
              QStringLiteral("3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENU WHERE NOTE = 'old'")), QStringLiteral("2"));
    EXPECT_EQ(TotalLines(), (QStringList{"2", "3"}));
    EXPECT_EQ(log.last(), QStringLiteral("データ更新処理が終了しました。"));

    log.clear();
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GENU"), 2)
        ->RunUpdateGeneration(QStringLiteral("ID >>> 2"));
    EXPECT_EQ(errors, QStringList{"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"});
}

TEST_F(DataGenRunTest, TestRunShowsRowsAndLeavesNoTable)
{
    Exec(QStringLiteral("CREATE TABLE GENT (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(10) NOT NULL)"));
    Exec(QStringLiteral("INSERT INTO GENT VALUES (1, 'a')"));
    Exec(QStringLiteral("COMMIT"));
    Load(QStringLiteral("TEASHOP"), QStringLiteral("GENT"));
    const QString before = TempTables();
    QString shown;
    QString rows;
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GENT"), 500)
        ->TestRun(TDataGenRunner::Mode::Plain, 250, {}, {}, 0, 0, {}, [&](const QString& table) {
            shown = table;
            rows = Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        });
    EXPECT_TRUE(shown.startsWith(QStringLiteral("\"GENT"))) << shown.toStdString();
    EXPECT_EQ(rows, QStringLiteral("100"));
    EXPECT_EQ(TempTables(), before);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENT")), QStringLiteral("1"));

    // Update mode copies at most 100 rows and updates the copy.
    columns[1].SetType = dgFixed;
    columns[1].Variable = QStringList{"'upd'"};
    Runner(QStringLiteral("TEASHOP"), QStringLiteral("GENT"), 500)
        ->TestRun(TDataGenRunner::Mode::Update, 0, {}, {}, 0, 0, {}, [&](const QString& table) {
            rows = Scalar(QStringLiteral("SELECT MAX(NOTE) FROM ") + table);
        });
    EXPECT_EQ(rows, QStringLiteral("upd"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NOTE FROM GENT")), QStringLiteral("a"));
    EXPECT_EQ(TempTables(), before);

    // A failing insert still drops the copy, and the error reaches the caller.
    columns[1].Variable = QStringList{"NULL"};
    EXPECT_THROW(Runner(QStringLiteral("TEASHOP"), QStringLiteral("GENT"), 500)
                     ->TestRun(TDataGenRunner::Mode::Plain, 5, {}, {}, 0, 0, {}, {}),
                 EDatabaseError);
    EXPECT_EQ(TempTables(), before);
}

TEST_F(DataGenRunTest, HostileTableAndColumnNames)
{
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        const QString column = h.quoted().startsWith(QLatin1Char('"')) ? h.quoted() : h.name();
        Exec(QStringLiteral("CREATE TABLE TEASHOP.") + h.quoted() +
             QStringLiteral(" (ID NUMBER(5) PRIMARY KEY, ") + column + QStringLiteral(" VARCHAR2(20))"));
        Load(QStringLiteral("TEASHOP"), h.name());
        ASSERT_EQ(columns.size(), 2) << h.Name;
        columns[1].SetType = dgChoice;
        columns[1].Variable = QStringList{"x'y"};
        log.clear();
        Runner(QStringLiteral("TEASHOP"), h.name(), 500)->RunInsertGeneration(3);
        EXPECT_EQ(TotalLines(), QStringList{"3"}) << h.Name << log.join('\n').toStdString();
        QString shown;
        Runner(QStringLiteral("TEASHOP"), h.name(), 500)
            ->TestRun(TDataGenRunner::Mode::Update, 0, {}, {}, 0, 0, {}, [&](const QString& table) {
                shown = Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            });
        EXPECT_EQ(shown, QStringLiteral("3")) << h.Name;
        EXPECT_TRUE(errors.isEmpty()) << h.Name << errors.join('\n').toStdString();
    }
}

TEST_F(DataGenRunTest, DefaultRulesMeetTheSeedTablesConstraints)
{
    // Tables whose checks the default rules can meet, with their parents for parent mode.
    const struct
    {
        const char* table;
        const char* parentOwner;
        const char* parentTable;
    } cases[] = {
        {"TEA_CUSTOMER", "", ""},
        {"TEA_SHOP", "", ""},
        {"TEA_ORDER_LINE", "TEASHOP", "TEA_ORDER"},
    };
    for (const auto& k : cases) {
        bool parentMode = false;
        TqzQuery q;
        q.setConnection(session->dbsMain);
        columns.clear();
        for (const TDataGenColumnRow& row : LoadDataGenColumns(
                 q, 190000, QStringLiteral("TEASHOP"), QString::fromUtf8(k.table), QStringLiteral("BYTE")))
            columns << row.Column;
        QString owner, parent;
        keys = LoadDataGenKeys(q, 190000, QStringLiteral("TEASHOP"), QString::fromUtf8(k.table), parentMode,
                               owner, parent);
        EXPECT_EQ(parent, QString::fromUtf8(k.parentTable)) << k.table;
        SetDefaultRules(columns, keys, parentMode, {}, QDateTime::currentDateTime());
        order.clear();
        for (int i = 0; i < columns.size(); ++i) {
            order << i;
            // Keys start above the seed's rows.
            if (columns[i].SetType == dgSequence)
                columns[i].NumFrom = columns[i].IsCharType() ? 1 : 500;
            // A second parent comes through a link to its table.
            if (columns[i].ColumnName == QLatin1String("PRODUCT_ID")) {
                columns[i].ClearRule();
                columns[i].SetType = dgLinkTable;
                columns[i].LinkOwner = QStringLiteral("TEASHOP");
                columns[i].LinkTable = QStringLiteral("TEA_PRODUCT");
                columns[i].LinkColumn = QStringLiteral("PRODUCT_ID");
            }
        }
        const QString count =
            Scalar(QStringLiteral("SELECT COUNT(*) FROM TEASHOP.") + QString::fromUtf8(k.table));
        log.clear();
        auto runner = Runner(QStringLiteral("TEASHOP"), QString::fromUtf8(k.table), 100);
        if (parentMode)
            runner->RunChildGeneration(owner, parent, 1, 1);
        else
            runner->RunInsertGeneration(150);
        EXPECT_FALSE(log.join('\n').contains(QStringLiteral("ORA-")))
            << k.table << log.join('\n').toStdString();
        EXPECT_GT(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM TEASHOP.") + QString::fromUtf8(k.table)).toInt(),
            count.toInt())
            << k.table;
    }
}

TEST_F(DataGenRunTest, GlobalTemporaryCopyOfATable)
{
    Exec(QStringLiteral("CREATE TABLE \"src X/Y\" (ID NUMBER(5) NOT NULL, \"a'b/c\" VARCHAR2(10))"));
    for (int i = 1; i <= 5; ++i)
        Exec(QStringLiteral("INSERT INTO \"src X/Y\" VALUES (%1, 'v%1')").arg(i));
    Exec(QStringLiteral("COMMIT"));
    Exec(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE \"COPY1\" ON COMMIT DELETE ROWS AS SELECT * FROM "
                        "TEASHOP.\"src X/Y\""));
    // The copy has the columns, NOT NULL included, and starts empty.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TEMPORARY FROM USER_TABLES WHERE TABLE_NAME = 'COPY1'")),
              QStringLiteral("Y"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'COPY1' AND "
                                    "(COLUMN_NAME = 'ID' AND NULLABLE = 'N' OR COLUMN_NAME = 'a''b/c')")),
              QStringLiteral("2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM COPY1")), QStringLiteral("0"));
    Exec(QStringLiteral("INSERT INTO COPY1 SELECT * FROM TEASHOP.\"src X/Y\" WHERE ROWNUM <= 3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM COPY1")), QStringLiteral("3"));
    // Another session sees none of the rows; the commit empties them.
    auto other = Open(QStringLiteral("TEASHOP"));
    TqzQuery q;
    q.setConnection(other->dbsMain);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM TEASHOP.COPY1"));
    q.open();
    EXPECT_EQ(q.fields(0).asString(), QStringLiteral("0"));
    q.close();
    Exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM COPY1")), QStringLiteral("0"));
    Exec(QStringLiteral("DROP TABLE COPY1"));
    // An expression still needs its alias; rows kept for the session are not copied here.
    EXPECT_THROW(
        Exec(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE COPY2 ON COMMIT DELETE ROWS AS SELECT ID + 1 "
                            "FROM TEASHOP.\"src X/Y\"")),
        EDatabaseError);
    EXPECT_THROW(
        Exec(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE COPY3 ON COMMIT PRESERVE ROWS AS SELECT * "
                            "FROM TEASHOP.\"src X/Y\"")),
        EDatabaseError);
}

} // namespace
