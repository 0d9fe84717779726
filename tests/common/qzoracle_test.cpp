#include "common/qzoracle.h"

#include "common/testprompter.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

struct ScanCase
{
    const char* label;
    QByteArray file;
    QStringList names;
    bool balanced = true;
};

TEST(TnsNamesScanner, ReadsRealWorldShapedFiles)
{
    const ScanCase cases[] = {
        {"two aliases for one description",
         "ORCL.WORLD, TEST = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))"
         "(CONNECT_DATA = (SERVICE_NAME = orcl)))\n",
         {"ORCL.WORLD", "TEST"}},
        {"nested address lists over several lines, CR LF breaks",
         "# tnsnames.ora Network Configuration File\r\n"
         "PROD =\r\n"
         "  (DESCRIPTION =\r\n"
         "    (ADDRESS_LIST =\r\n"
         "      (ADDRESS = (PROTOCOL = TCP)(HOST = prod-a.example.com)(PORT = 1521))\r\n"
         "      (ADDRESS = (PROTOCOL = TCP)(HOST = prod-b.example.com)(PORT = 1521))\r\n"
         "    )\r\n"
         "    (CONNECT_DATA = (SERVER = DEDICATED)(SERVICE_NAME = prod.example.com))\r\n"
         "  )\r\n"
         "\r\n"
         "dev_pdb1 = (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=localhost)(PORT=1522))"
         "(CONNECT_DATA=(SERVICE_NAME=devpdb1)))\r\n",
         {"PROD", "dev_pdb1"}},
        {"names in comments, quotes and parentheses are not names",
         "# OLD = (DESCRIPTION = ...)\n"
         "'QUOTED' ALIVE = (DESCRIPTION = (ADDRESS = (HOST = 'x(y')))\n"
         "#(\n"
         "LAST=(X=1)\n",
         {"ALIVE", "LAST"}},
        {"a comment ends at a carriage return alone", "# comment\rAFTER_CR = (X = 1)", {"AFTER_CR"}},
        {"a hash inside a quote does not start a comment", "'a#b' NEXT = (X = 1)\n", {"NEXT"}},
        {"a hash and other name characters inside a name",
         "DB#1 = (X=1)\nMY-DB_2$X.WORLD = (X=1)\n",
         {"DB#1", "MY-DB_2$X.WORLD"}},
        {"names start with a letter or digit only",
         "_HIDDEN = (X=1)\n.DOT = (X=1)\n9LIVES = (X=1)\n",
         {"HIDDEN", "DOT", "9LIVES"}},
        {"an IFILE line gives its words",
         "IFILE = /u01/app/oracle/network/admin/extra.ora\nMAIN = (X=1)\n",
         {"IFILE", "u01", "app", "oracle", "network", "admin", "extra.ora", "MAIN"}},
        {"bytes outside ASCII are skipped, case is kept",
         "# \xe6\x9c\xac\xe7\x95\xaa\n\xe6\x9c\xac Orcl19c = (X=1)\n",
         {"Orcl19c"}},
        {"an unclosed parenthesis hides every later name",
         "FIRST = (DESCRIPTION = (ADDRESS = (HOST = a)\nSECOND = (X=1)\n",
         {"FIRST"}},
        {"a parenthesis that closes nothing stops the scan",
         "FIRST = (X=1))\nSECOND = (X=1)\n",
         {"FIRST"},
         false},
        {"an empty file", "", {}},
    };
    for (const ScanCase& c : cases) {
        QStringList names;
        const bool balanced = ScanTnsNames(c.file, names);
        EXPECT_EQ(names, c.names) << c.label;
        EXPECT_EQ(balanced, c.balanced) << c.label;
    }
}

TEST(OracleVersion, PacksFivePartsTwoDigitsEach)
{
    const struct
    {
        const char* text;
        qint32 packed;
    } cases[] = {
        {"12.1.0.2.0", 1201000200},
        {"8.1.7.0.0", 801070000},
        {"12.1", 1201000000},
        {" 19 . 3 .0.12. 1", 1903001201},
        {"11.2.0.4.0.99", 1102000400},
        {"x.2", 2000000},
        {"", 0},
        // Too large for the signed 32-bit encoding: still newer than every older client.
        {"23.4.0.24.5", std::numeric_limits<qint32>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionNumber(QString::fromLatin1(c.text)), c.packed) << c.text;
    EXPECT_EQ(VersionNumberText(1201000200), QStringLiteral("12.1.0.2.0"));
    EXPECT_EQ(VersionNumberText(0), QString());
}

// Each test starts from a machine without a client: no ORACLE_HOME, TNS_ADMIN or library
// path, and the discovery forgotten.
class OracleDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kVariables) {
            saved.push_back(qgetenv(name));
            wasSet.push_back(qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
        savedDir = QDir::currentPath();
        OracleHomePath.clear();
        ResetOracleClientDiscovery();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (wasSet[i])
                qputenv(kVariables[i], saved[i]);
            else
                qunsetenv(kVariables[i]);
        }
        QDir::setCurrent(savedDir);
        OracleHomePath.clear();
        ResetOracleClientDiscovery();
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    // Puts a copy of a stand-in client library at the relative path.
    QString installLibrary(const QString& relative, const char* source = FAKE_OCI_LIBRARY)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(source), target)) << target.toStdString();
        return target;
    }

    void writeText(const QString& relative, const QByteArray& text)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        TestEnv::writeFile(target, text);
    }

    static constexpr const char* kVariables[] = {"ORACLE_HOME", "TNS_ADMIN", "LD_LIBRARY_PATH"};
    // The discovery itself never shows a dialog: any would fail the test.
    ScriptedPrompter noDialogs;
    std::vector<QByteArray> saved;
    std::vector<bool> wasSet;
    QString savedDir;
    QTemporaryDir dir;
};

TEST_F(OracleDiscoveryTest, NoClientIsReportedWithoutError)
{
    QStringList names{QStringLiteral("stale")};
    EXPECT_NO_THROW(GetTnsNames(names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(OracleHomePath.isEmpty());
    EXPECT_TRUE(OracleOCIPath.isEmpty());
    EXPECT_EQ(OCIVersion, 0);
    EXPECT_TRUE(TnsNamesPath.isEmpty());
}

TEST_F(OracleDiscoveryTest, OracleHomeGivesLibraryVersionAndTnsNames)
{
    const QString library = installLibrary(QStringLiteral("home/lib/libclntsh.so"));
    writeText(QStringLiteral("home/network/admin/tnsnames.ora"), "ORCL = (X=1)\nTEST=(X=2)\n");
    qputenv("ORACLE_HOME", (path(QStringLiteral("home")) + QLatin1Char('/')).toLocal8Bit());

    QStringList names;
    GetTnsNames(names);
    EXPECT_EQ(OracleHomePath, path(QStringLiteral("home")));
    EXPECT_EQ(OracleOCIPath, library);
    EXPECT_EQ(OCIVersion, 1903001201);
    EXPECT_EQ(OCIVersionText, QStringLiteral("19.3.0.12.1"));
    EXPECT_EQ(TnsNamesPath, path(QStringLiteral("home/network/admin/tnsnames.ora")));
    EXPECT_EQ(names, (QStringList{QStringLiteral("ORCL"), QStringLiteral("TEST")}));
#ifdef Q_OS_UNIX
    // The library stays loaded once its version was read.
    void* loaded = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        dlclose(loaded);
#endif
}

TEST_F(OracleDiscoveryTest, TnsAdminComesBeforeTheHomesAdminFolder)
{
    installLibrary(QStringLiteral("home/lib/libclntsh.so"));
    writeText(QStringLiteral("home/network/admin/tnsnames.ora"), "FROM_HOME = (X=1)\n");
    writeText(QStringLiteral("shared/tnsnames.ora"), "FROM_TNS_ADMIN = (X=1)\n");
    qputenv("ORACLE_HOME", path(QStringLiteral("home")).toLocal8Bit());
    qputenv("TNS_ADMIN", path(QStringLiteral("shared")).toLocal8Bit());

    QStringList names;
    GetTnsNames(names);
    EXPECT_EQ(TnsNamesPath, path(QStringLiteral("shared/tnsnames.ora")));
    EXPECT_EQ(names, QStringList{QStringLiteral("FROM_TNS_ADMIN")});
}

TEST_F(OracleDiscoveryTest, TnsAdminAloneListsNamesWithoutAClient)
{
    writeText(QStringLiteral("shared/tnsnames.ora"), "ONLY = (X=1)\n");
    qputenv("TNS_ADMIN", path(QStringLiteral("shared")).toLocal8Bit());

    QStringList names;
    GetTnsNames(names);
    EXPECT_TRUE(OracleOCIPath.isEmpty());
    EXPECT_EQ(names, QStringList{QStringLiteral("ONLY")});
}

TEST_F(OracleDiscoveryTest, TheHomeOptionComesBeforeOracleHome)
{
    const QString chosen = installLibrary(QStringLiteral("chosen/lib/libclntsh.so"));
    installLibrary(QStringLiteral("env/lib/libclntsh.so"));
    qputenv("ORACLE_HOME", path(QStringLiteral("env")).toLocal8Bit());
    OracleHomePath = path(QStringLiteral("chosen/"));

    FindOracleClient();
    EXPECT_EQ(OracleHomePath, path(QStringLiteral("chosen")));
    EXPECT_EQ(OracleOCIPath, chosen);
    EXPECT_EQ(TnsNamesPath, path(QStringLiteral("chosen/network/admin/tnsnames.ora")));
}

TEST_F(OracleDiscoveryTest, AnInstantClientHomeHoldsTheLibraryItself)
{
    const QString library = installLibrary(QStringLiteral("instantclient_19_3/libclntsh.so"));
    OracleHomePath = path(QStringLiteral("instantclient_19_3"));
    FindOracleClient();
    EXPECT_EQ(OracleOCIPath, library);
    EXPECT_EQ(OCIVersion, 1903001201);
}

TEST_F(OracleDiscoveryTest, TheFirstLibraryPathFolderHoldingTheLibraryWins)
{
    installLibrary(QStringLiteral("full/lib/libclntsh.so"));
    const QString instant = installLibrary(QStringLiteral("ic/libclntsh.so"));
    QDir().mkpath(path(QStringLiteral("empty")));
    qputenv("LD_LIBRARY_PATH",
            (path(QStringLiteral("empty")) + QStringLiteral(":") + path(QStringLiteral("ic")) +
             QStringLiteral(":") + path(QStringLiteral("full/lib")))
                .toLocal8Bit());
    FindOracleClient();
    EXPECT_EQ(OracleOCIPath, instant);
    EXPECT_EQ(OracleHomePath, path(QStringLiteral("ic")));

    // A library folder named lib belongs to the home above it.
    ResetOracleClientDiscovery();
    OracleHomePath.clear();
    qputenv("LD_LIBRARY_PATH", path(QStringLiteral("full/lib")).toLocal8Bit());
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, path(QStringLiteral("full")));
    EXPECT_EQ(OracleOCIPath, path(QStringLiteral("full/lib/libclntsh.so")));
    EXPECT_EQ(TnsNamesPath, path(QStringLiteral("full/network/admin/tnsnames.ora")));
}

TEST_F(OracleDiscoveryTest, TheCurrentFolderIsNeverSearched)
{
    installLibrary(QStringLiteral("cwd/libclntsh.so"));
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("cwd"))));
    for (const char* value : {"", ".", "::", "lib-relative:."}) {
        ResetOracleClientDiscovery();
        OracleHomePath.clear();
        qputenv("LD_LIBRARY_PATH", value);
        FindOracleClient();
        EXPECT_TRUE(OracleOCIPath.isEmpty()) << value;
        EXPECT_TRUE(OracleHomePath.isEmpty()) << value;
    }
    // A relative home option names no folder either.
    ResetOracleClientDiscovery();
    OracleHomePath = QStringLiteral(".");
    FindOracleClient();
    EXPECT_TRUE(OracleOCIPath.isEmpty());
}

TEST_F(OracleDiscoveryTest, AHomeWithoutALibraryHasNoClient)
{
    QDir().mkpath(path(QStringLiteral("bare/lib")));
    qputenv("ORACLE_HOME", path(QStringLiteral("bare")).toLocal8Bit());
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, path(QStringLiteral("bare")));
    EXPECT_TRUE(OracleOCIPath.isEmpty());
    EXPECT_EQ(OCIVersion, 0);
}

TEST_F(OracleDiscoveryTest, ALibraryThatDoesNotLoadStopsTheDiscoveryUntilTheNextCall)
{
    writeText(QStringLiteral("broken/lib/libclntsh.so"), "not a library");
    writeText(QStringLiteral("broken/network/admin/tnsnames.ora"), "ORCL = (X=1)\n");
    qputenv("ORACLE_HOME", path(QStringLiteral("broken")).toLocal8Bit());

    QStringList names{QStringLiteral("untouched")};
    try {
        GetTnsNames(names);
        FAIL() << "a library that does not load must stop the discovery";
    } catch (const EOracleClientError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("OCI.DLL のバージョンが無効であるか、読込みに失敗しました。\n"
                                 "Oracleクライアントがインストールされているか、"
                                 "OracleクライアントとQZのbit数が一致しているかご確認ください。"));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }
    EXPECT_EQ(names, QStringList{QStringLiteral("untouched")});
    EXPECT_EQ(OCIVersion, 0);

    // Repaired, the next call looks again instead of keeping the failed result.
    QFile::remove(path(QStringLiteral("broken/lib/libclntsh.so")));
    installLibrary(QStringLiteral("broken/lib/libclntsh.so"));
    GetTnsNames(names);
    EXPECT_EQ(OCIVersion, 1903001201);
    EXPECT_EQ(names, QStringList{QStringLiteral("ORCL")});
}

TEST_F(OracleDiscoveryTest, AnOldLibraryWithoutTheVersionCallGivesVersionZero)
{
    installLibrary(QStringLiteral("old/lib/libclntsh.so"), FAKE_OCI_LIBRARY_NOVERSION);
    qputenv("ORACLE_HOME", path(QStringLiteral("old")).toLocal8Bit());
    EXPECT_NO_THROW(FindOracleClient());
    EXPECT_FALSE(OracleOCIPath.isEmpty());
    EXPECT_EQ(OCIVersion, 0);
    EXPECT_TRUE(OCIVersionText.isEmpty());
}

TEST_F(OracleDiscoveryTest, TheDiscoveryRunsOnce)
{
    installLibrary(QStringLiteral("first/lib/libclntsh.so"));
    qputenv("ORACLE_HOME", path(QStringLiteral("first")).toLocal8Bit());
    FindOracleClient();
    qputenv("ORACLE_HOME", path(QStringLiteral("second")).toLocal8Bit());
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, path(QStringLiteral("first")));
}

TEST_F(OracleDiscoveryTest, AMissingTnsNamesFileIsAnOpenError)
{
    qputenv("TNS_ADMIN", path(QStringLiteral("nowhere")).toLocal8Bit());
    QStringList names;
    EXPECT_THROW(GetTnsNames(names), ETnsNamesOpenError);
}

TEST_F(OracleDiscoveryTest, AnUnbalancedFileKeepsTheNamesBeforeTheFault)
{
    writeText(QStringLiteral("shared/tnsnames.ora"), "GOOD = (X=1)\n)\nLATER = (X=1)\n");
    qputenv("TNS_ADMIN", path(QStringLiteral("shared")).toLocal8Bit());
    QStringList names;
    try {
        GetTnsNames(names);
        FAIL() << "a parenthesis that closes nothing must be reported";
    } catch (const EOracleClientError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("内部エラー($156)"));
    }
    EXPECT_EQ(names, QStringList{QStringLiteral("GOOD")});
}

} // namespace
