#include "common/qzxls.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(ReportItems, LookupFindsTheFirstEqualTextInTheColumn)
{
    const struct
    {
        const char* text;
        int column;
        int expected;
    } cases[] = {
        {"OBJECT", 1, rtObject},           {"NOSUCHNAME", 1, 0},
        {"TABLENAME", 1, rtTableName},     {"テーブル名", 1, 0},
        {"テーブル名", 0, rtTableName},    {"table", 1, 0},
        {"OBJECTTYPE", 1, rtObjectType},   {"STORAGE", 1, rtTableSpace},
        {"STORAGETYPE", 1, rtStorageType}, {"IM列ストア（列）", 0, rtIMCOLUse},
        {"IMCOLCOMP", 1, rtIMCOLComp},     {"LOGGING", 0, rtLogging},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupRepDataCaption(QString::fromUtf8(c.text), c.column), c.expected) << c.text;
}

TEST(ReportItems, EveryItemHasItsOwnCaptionAndElementName)
{
    EXPECT_EQ(RepDataCount, 56);
    QSet<QString> captions;
    QSet<QString> elements;
    for (int i = 0; i < RepDataCount; ++i) {
        const auto item = static_cast<TqzRepData>(i);
        captions.insert(RepDataCaptions(item, 0));
        elements.insert(RepDataCaptions(item, 1));
        EXPECT_EQ(LookupRepDataCaption(RepDataCaptions(item, 0), 0), i);
        EXPECT_EQ(LookupRepDataCaption(RepDataCaptions(item, 1), 1), i);
    }
    EXPECT_EQ(captions.size(), 56);
    EXPECT_EQ(elements.size(), 56);
    EXPECT_EQ(RepDataCaptions(rtIndexMonStart, 1), QStringLiteral("INDEXSDATE"));
    EXPECT_EQ(RepDataCaptions(rtConstValue, 0), QStringLiteral("制約・索引情報"));
}

} // namespace
