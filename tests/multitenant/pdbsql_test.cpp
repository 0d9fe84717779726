// The pluggable database editor's statement: golden texts of each kind of creation with the
// storage limits, the file name conversions and the indent option, and names Oracle holds
// only in quotes.

#include "multitenant/pdbsql.h"

#include "support/hostilenames.h"

#include <gtest/gtest.h>

namespace {

TPdbDefinition Seed()
{
    TPdbDefinition def;
    def.Name = "QSNEW";
    def.AdminUser = "PDBADMIN";
    def.Password = "Secret1";
    return def;
}

} // namespace

TEST(PdbSql, FromTheSeedWithAndWithoutDefaultTablespace)
{
    TPdbDefinition def = Seed();
    EXPECT_EQ(PdbCreateLines(def, 4).join('\n'), "CREATE PLUGGABLE DATABASE QSNEW\n"
                                                 "    ADMIN USER PDBADMIN\n"
                                                 "    IDENTIFIED BY \"Secret1\"");
    def.DefaultTablespace = "  ";
    EXPECT_EQ(PdbCreateLines(def, 4).size(), 3);
    def.DefaultTablespace = "USERS";
    EXPECT_EQ(PdbCreateLines(def, 4).join('\n'), "CREATE PLUGGABLE DATABASE QSNEW\n"
                                                 "    ADMIN USER PDBADMIN\n"
                                                 "    IDENTIFIED BY \"Secret1\"\n"
                                                 "    DEFAULT TABLESPACE USERS");
}

TEST(PdbSql, CloneLocallyAndOverALink)
{
    TPdbDefinition def;
    def.Mode = TPdbProcMode::ppClone;
    def.Name = "QSCLONE";
    def.SourcePdb = "QSPDB1";
    EXPECT_EQ(PdbCreateLines(def, 4), QStringList({"CREATE PLUGGABLE DATABASE QSCLONE", "    FROM QSPDB1"}));
    // The link as listed, not quoted.
    def.DbLink = "REMOTE.WORLD";
    EXPECT_EQ(PdbCreateLines(def, 4).at(1), "    FROM QSPDB1@REMOTE.WORLD");
}

TEST(PdbSql, PlugInWritesTheCompletePathPairsAndNoFileConversion)
{
    TPdbDefinition def;
    def.Mode = TPdbProcMode::ppPlugin;
    def.Name = "QSPLUG";
    def.XmlFile = "/tmp/it's.xml";
    def.ConvertPaths = true;
    def.PathPairs = {{"/a/", "/b/"}, {"/x/", ""}, {"", "/y/"}, {"/c/", "/d/"}};
    def.ConvertFiles = true;
    def.FilePairs = {{"/a/f.dbf", "/a/f_CLONE.dbf"}};
    EXPECT_EQ(PdbCreateLines(def, 4).join('\n'), "CREATE PLUGGABLE DATABASE QSPLUG\n"
                                                 "    USING '/tmp/it''s.xml'\n"
                                                 "    SOURCE_FILE_NAME_CONVERT=(\n"
                                                 "        '/a/',\n"
                                                 "        '/b/'\n"
                                                 "        ,\n"
                                                 "        '/c/',\n"
                                                 "        '/d/'\n"
                                                 "    )");
    def.ConvertPaths = false;
    EXPECT_EQ(PdbCreateLines(def, 4).size(), 2);
}

TEST(PdbSql, ProxyQuotesItsLinkAndAddsThePort)
{
    TPdbDefinition def;
    def.Mode = TPdbProcMode::ppProxy;
    def.Name = "QSPROXY";
    def.RefDbName = "SRC";
    EXPECT_EQ(PdbCreateLines(def, 4),
              QStringList({"CREATE PLUGGABLE DATABASE QSPROXY AS PROXY", "    FROM SRC"}));
    def.ProxyDbLink = "remote link";
    def.ProxyPort = "1521";
    EXPECT_EQ(PdbCreateLines(def, 4).at(1), "    FROM SRC@\"remote link\" PORT=1521");
}

TEST(PdbSql, StorageLimitsAndFileNamesWithTheIndentOption)
{
    TPdbDefinition def = Seed();
    def.LimitTotal = true;
    def.TotalSize = "10";
    def.TotalUnit = "GB";
    def.TempUnit = "MB";
    def.ConvertFiles = true;
    def.FilePairs = {{"/u01/pdbseed/system01.dbf", "/u01/pdbseed/system01_CLONE.dbf"},
                     {"/u01/pdbseed/temp01.dbf", "/u01/new/temp01.dbf"}};
    EXPECT_EQ(PdbCreateLines(def, 2).mid(3).join('\n'), "  STORAGE (\n"
                                                        "    MAXSIZE 10G\n"
                                                        "    MAX_SHARED_TEMP_SIZE UNLIMITED\n"
                                                        "  )\n"
                                                        "  FILE_NAME_CONVERT=(\n"
                                                        "    '/u01/pdbseed/system01.dbf',\n"
                                                        "    '/u01/pdbseed/system01_CLONE.dbf'\n"
                                                        "    ,\n"
                                                        "    '/u01/pdbseed/temp01.dbf',\n"
                                                        "    '/u01/new/temp01.dbf'\n"
                                                        "  )");
    def.LimitTotal = false;
    def.LimitTemp = true;
    def.TempSize = "512";
    def.TempUnit = "B";
    def.ConvertFiles = false;
    EXPECT_EQ(PdbCreateLines(def, 4).mid(3), QStringList({"    STORAGE (", "        MAXSIZE UNLIMITED",
                                                          "        MAX_SHARED_TEMP_SIZE 512", "    )"}));
    def.LimitTemp = false;
    EXPECT_EQ(PdbCreateLines(def, 4).size(), 3);
}

TEST(PdbSql, UnitsCloneNamesAndTheOpenBlock)
{
    const QStringList units = {"KB", "MB", "GB", "TB", "PB", "EB", "B", "gb", ""};
    QStringList letters;
    for (const QString& unit : units)
        letters << PdbSizeUnitLetter(unit);
    EXPECT_EQ(letters, QStringList({"K", "M", "G", "T", "P", "E", "", "", ""}));
    EXPECT_EQ(PdbCloneFileName("/u01/pdbseed/system01.dbf"), "/u01/pdbseed/system01_CLONE.dbf");
    // The first occurrence of the extension is the one changed.
    EXPECT_EQ(PdbCloneFileName("/u01/a.dbf/x.dbf"), "/u01/a_CLONE.dbf/x.dbf");
    EXPECT_EQ(PdbCloneFileName("/u01/noext"), "/u01/noext");
    EXPECT_EQ(PdbOpenAfterCreateLines("qs new"),
              QStringList({"/", "ALTER PLUGGABLE DATABASE \"qs new\" OPEN", "/"}));
    EXPECT_EQ(PdbSetCreateDirSQL("/u01/it's"), "ALTER SESSION SET DB_CREATE_FILE_DEST = '/u01/it''s'");
    EXPECT_EQ(PdbSetCreateDirSQL(""), "ALTER SESSION SET DB_CREATE_FILE_DEST = ''");
}

TEST(PdbSql, HostileNamesAreQuoted)
{
    for (const HostileName& h : kHostileNames) {
        TPdbDefinition def = Seed();
        def.Name = h.name();
        def.AdminUser = h.name();
        def.DefaultTablespace = h.name();
        const QString q = h.quoted();
        EXPECT_EQ(PdbCreateLines(def, 4),
                  QStringList({"CREATE PLUGGABLE DATABASE " + q, "    ADMIN USER " + q,
                               "    IDENTIFIED BY \"Secret1\"", "    DEFAULT TABLESPACE " + q}))
            << h.Name;
        def.Mode = TPdbProcMode::ppClone;
        def.SourcePdb = h.name();
        EXPECT_EQ(PdbCreateLines(def, 4).at(1), "    FROM " + q) << h.Name;
        EXPECT_EQ(PdbOpenAfterCreateLines(h.name()).at(1), "ALTER PLUGGABLE DATABASE " + q + " OPEN")
            << h.Name;
    }
}
