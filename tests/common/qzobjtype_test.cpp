#include "common/qzobjtype.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectTypeCodes, NamesGiveCodesWholeTextAgainstWholeText)
{
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"TABLE", otTable},
        {"package body", otPackageBody},
        {"Materialized View Log", otMaterializedViewLog},
        {"USER", otUser},
        {"TABLE SUBPARTITION", otTableSubpartition},
        {"COLUMN", otColumn},
        {"PACKAGE  BODY", -1},
        {" TABLE", -1},
        {"TABLE ", -1},
        {"JOB", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetObjectTypeCode(QLatin1String(c.name)), c.code) << c.name;
}

TEST(ObjectTypeCodes, CodesGiveNamesAndEveryNameComesBack)
{
    EXPECT_EQ(GetObjectTypeName(otLoginUser), QStringLiteral("USER"));
    EXPECT_EQ(GetObjectTypeCode(GetObjectTypeName(otLoginUser)), otUser);
    for (const int code : {otJob, otPdb, otJobClass, otJobHistory, 71, -1, 0, 1000})
        EXPECT_TRUE(GetObjectTypeName(code).isEmpty()) << code;

    int named = 0;
    for (int code = 0; code < 200; ++code) {
        const QString name = GetObjectTypeName(code);
        if (name.isEmpty() || code == otLoginUser)
            continue;
        ++named;
        EXPECT_EQ(GetObjectTypeCode(name), code) << name.toStdString();
    }
    // 32 names: USER and the 31 object kinds.
    EXPECT_EQ(named, 32);
    EXPECT_EQ(GetObjectTypeName(otDirectory), QStringLiteral("DIRECTORY"));
    EXPECT_EQ(GetObjectTypeName(otRollbackSegment), QStringLiteral("ROLLBACK SEGMENT"));
}

} // namespace
