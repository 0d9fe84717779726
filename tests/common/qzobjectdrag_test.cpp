#include "common/qzobjectdrag.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ObjectDrag, ObjectsComeBackAsTheyWereDragged)
{
    TObjectDrag drag;
    drag.source = TObjectDragSource::WorkSpace;
    drag.sessionId = 137;
    drag.objects = {{QStringLiteral("TEASHOP"), QStringLiteral("ORDERS"), QStringLiteral("TABLE"), 45},
                    {QStringLiteral("Mixed"), QStringLiteral("名前 \"q\""), QStringLiteral("VIEW"), 47}};
    const std::unique_ptr<QMimeData> data(MakeObjectDragData(drag));
    ASSERT_TRUE(HasObjectDragData(data.get()));

    const TObjectDrag back = ReadObjectDragData(data.get());
    EXPECT_EQ(back.source, TObjectDragSource::WorkSpace);
    EXPECT_EQ(back.sessionId, 137);
    ASSERT_EQ(back.objects.size(), 2);
    EXPECT_EQ(back.objects[1].owner, QStringLiteral("Mixed"));
    EXPECT_EQ(back.objects[1].name, QStringLiteral("名前 \"q\""));
    EXPECT_EQ(back.objects[1].type, QStringLiteral("VIEW"));
    EXPECT_EQ(back.objects[1].imageIndex, 47);
}

TEST(ObjectDrag, ForeignOrDamagedDataGivesNoObjects)
{
    QMimeData text;
    text.setText(QStringLiteral("TEASHOP.ORDERS"));
    EXPECT_FALSE(HasObjectDragData(&text));
    EXPECT_TRUE(ReadObjectDragData(&text).objects.isEmpty());
    EXPECT_FALSE(HasObjectDragData(nullptr));

    TObjectDrag drag;
    drag.objects = {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("TABLE"), 45}};
    const std::unique_ptr<QMimeData> whole(MakeObjectDragData(drag));
    QByteArray bytes = whole->data(QLatin1String(kObjectDragMimeType));
    bytes.chop(3);
    QMimeData cut;
    cut.setData(QLatin1String(kObjectDragMimeType), bytes);
    EXPECT_TRUE(ReadObjectDragData(&cut).objects.isEmpty());
}

} // namespace
