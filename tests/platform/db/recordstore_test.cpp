// How fetched records are held: values packed and read back unchanged, a row store that
// spills to a temporary file beyond its memory budget and reads its rows back, and the record
// order that maps positions and ids through insertions and deletions.

#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzpackedrows.h"
#include "platform/db/qzpackedrowstore.h"
#include "platform/db/qzrecordorder.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using qzdb::PackedRows;
using qzdb::PackedRowStore;

namespace {

QString describe(const QVariant& v)
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.metaType().name()), v.toString());
}

} // namespace

TEST(PackedRows, EveryValueOfTheDriverContractComesBackAsItWent)
{
    qzdb::LobLocator locator;
    locator.id = 77;
    locator.type = qzdb::OraType::NClob;
    const QDateTime utc(QDate(2026, 12, 14), QTime(10, 30, 15, 123), Qt::UTC);
    const QDateTime offset(QDate(1969, 7, 20), QTime(20, 17), Qt::OffsetFromUTC, -5 * 3600 - 30 * 60);
    // A region, and a zone of its own named by its offset, keep their zone.
    const QDateTime region(QDate(2026, 7, 1), QTime(9, 0), QTimeZone("America/New_York"));
    const QDateTime named(QDate(2026, 7, 1), QTime(9, 0),
                          QTimeZone("+00:00", 0, QStringLiteral("+00:00"), QStringLiteral("+00:00")));
    const std::vector<QVariant> values = {
        QVariant(),
        QVariant::fromValue<qlonglong>(0),
        QVariant::fromValue<qlonglong>(-1),
        QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::min()),
        QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::max()),
        2.5,
        -1e300,
        QString(),
        QStringLiteral("plain"),
        QString::fromUtf8("お茶 \xf0\x9f\x8d\xb5 tab\tcr\r\nend"),
        QStringLiteral("123456789012345678901234567890"),
        utc,
        offset,
        region,
        named,
        QDateTime(),
        QByteArray("\x00\x01\xff", 3),
        QByteArray(),
        QVariant::fromValue(locator),
        QVariant(42), // types beyond the contract keep their own type
        QVariant(true),
    };
    PackedRows rows;
    for (const QVariant& v : values)
        rows.addValue(v);
    rows.endRow();
    ASSERT_EQ(rows.rowCount(), 1);
    const std::vector<QVariant> back = qzdb::UnpackRow(rows.row(0));
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(describe(values[i]).toStdString());
        EXPECT_EQ(back[i].metaType(), values[i].metaType());
        EXPECT_EQ(qzdb::UnpackValue(rows.row(0), static_cast<int>(i)).metaType(), values[i].metaType());
        if (values[i].userType() == qMetaTypeId<qzdb::LobLocator>()) {
            EXPECT_EQ(back[i].value<qzdb::LobLocator>().id, 77);
            EXPECT_EQ(back[i].value<qzdb::LobLocator>().type, qzdb::OraType::NClob);
        } else if (values[i].typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(back[i].toDateTime(), values[i].toDateTime());
            EXPECT_EQ(back[i].toDateTime().timeSpec(), values[i].toDateTime().timeSpec());
            EXPECT_EQ(back[i].toDateTime().offsetFromUtc(), values[i].toDateTime().offsetFromUtc());
            EXPECT_EQ(back[i].toDateTime().timeZone().id(), values[i].toDateTime().timeZone().id());
        } else {
            EXPECT_EQ(back[i], values[i]);
        }
    }
    EXPECT_FALSE(qzdb::UnpackValue(rows.row(0), static_cast<int>(values.size())).isValid())
        << "a column beyond the row is NULL";
}

TEST(PackedRows, ViewsGiveNumbersAndTextInPlaceAndLeaveOtherKindsToTheVariants)
{
    using Kind = qzdb::PackedValueView::Kind;
    PackedRows rows;
    const QByteArray utf8 = QString::fromUtf8("お茶 7").toUtf8();
    const QString utf16 = QStringLiteral("wide \u3000 text");
    rows.addNull();
    rows.addInteger(std::numeric_limits<qint64>::min());
    rows.addDouble(-1.5e-7);
    rows.addUtf8(utf8.constData(), utf8.size());
    rows.addText(utf16);
    rows.addDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    rows.addBytes("\x00\xff", 2);
    rows.addUtf8("", 0);
    rows.addValue(QVariant(true)); // streamed
    rows.addInteger(42);           // after the kinds a view skips
    rows.endRow();
    std::vector<qzdb::PackedValueView> views{qzdb::PackedValueView{}}; // reused: emptied first
    qzdb::ViewRow(rows.row(0), views);
    ASSERT_EQ(views.size(), 10u);
    EXPECT_EQ(views[0].kind, Kind::Null);
    EXPECT_EQ(views[1].kind, Kind::Integer);
    EXPECT_EQ(views[1].integer, std::numeric_limits<qint64>::min());
    EXPECT_EQ(views[2].kind, Kind::Double);
    EXPECT_EQ(views[2].real, -1.5e-7);
    EXPECT_EQ(views[3].kind, Kind::Utf8);
    EXPECT_EQ(views[3].data, QByteArrayView(utf8));
    EXPECT_EQ(views[4].kind, Kind::Utf16);
    EXPECT_EQ(QStringView(reinterpret_cast<const char16_t*>(views[4].data.data()), views[4].data.size() / 2),
              utf16);
    EXPECT_EQ(views[5].kind, Kind::DateTime);
    EXPECT_EQ(qzdb::ViewDateTime(views[5]), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(qzdb::ViewDateTime(views[5]).timeSpec(), Qt::UTC);
    EXPECT_EQ(views[6].kind, Kind::Other);
    EXPECT_EQ(views[7].kind, Kind::Utf8);
    EXPECT_TRUE(views[7].data.isEmpty());
    EXPECT_EQ(views[8].kind, Kind::Other);
    EXPECT_EQ(views[9].kind, Kind::Integer);
    EXPECT_EQ(views[9].integer, 42);
    EXPECT_THROW(qzdb::ViewRow(QByteArrayView("\x03\x09", 2), views), EDatabaseError) << "a cut value";
}

TEST(PackedRows, DriverTextAndAFailedRowsTruncation)
{
    PackedRows rows;
    const QByteArray utf8 = QString::fromUtf8("ラベル 7").toUtf8();
    rows.addUtf8(utf8.constData(), utf8.size());
    rows.addInteger(7);
    rows.endRow();
    rows.addUtf8("half", 4); // a row the driver did not finish
    rows.truncate(1);
    rows.addNull();
    rows.endRow();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(qzdb::UnpackValue(rows.row(0), 0), QVariant(QString::fromUtf8("ラベル 7")));
    EXPECT_EQ(qzdb::UnpackValue(rows.row(0), 1), QVariant::fromValue<qlonglong>(7));
    EXPECT_EQ(qzdb::UnpackRow(rows.row(1)).size(), 1u);
    EXPECT_FALSE(qzdb::UnpackValue(rows.row(1), 0).isValid());
    EXPECT_THROW(qzdb::UnpackValue(QByteArrayView("\x03\x09", 2), 0), EDatabaseError) << "a cut value";
}

namespace {

void appendNumbered(PackedRowStore& store, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        PackedRows& rows = store.openChunk();
        rows.addInteger(i);
        rows.addText(QStringLiteral("row %1 ").arg(i).repeated(1 + i % 5));
        rows.endRow();
        store.appended();
    }
}

qint64 numberAt(PackedRowStore& store, qint64 index)
{
    return qzdb::UnpackValue(store.row(index), 0).toLongLong();
}

} // namespace

TEST(PackedRowStore, RowsBeyondTheBudgetGoToAFileAndComeBack)
{
    PackedRowStore::Limits limits;
    limits.chunkRows = 16;
    limits.chunkBytes = 1 << 20;
    limits.memoryBytes = 4096;
    PackedRowStore store(limits);
    appendNumbered(store, 0, 1000);
    ASSERT_EQ(store.rowCount(), 1000);
    EXPECT_TRUE(store.spilled());
    EXPECT_LE(store.memoryBytes(), 3 * limits.memoryBytes) << "held memory stays near the budget";

    // Every row reads back, in any order, and reading keeps memory within the budget.
    std::vector<qint64> order(1000);
    for (int i = 0; i < 1000; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (qint64 index : order) {
        const std::vector<QVariant> values = qzdb::UnpackRow(store.row(index));
        ASSERT_EQ(values.size(), 2u);
        ASSERT_EQ(values[0].toLongLong(), index);
        ASSERT_EQ(values[1].toString(), QStringLiteral("row %1 ").arg(index).repeated(1 + index % 5));
    }
    EXPECT_LE(store.memoryBytes(), 3 * limits.memoryBytes);

    // Appending goes on after reading back; clearing starts over.
    appendNumbered(store, 1000, 10);
    EXPECT_EQ(numberAt(store, 3), 3);
    EXPECT_EQ(numberAt(store, 1009), 1009);
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_FALSE(store.spilled());
}

TEST(PackedRowStore, WithoutATemporaryFileTheRowsStayInMemory)
{
    // A temporary folder that is a plain file: no file can be made in it, not even by root.
    QTemporaryDir scratch;
    QFile notAFolder(scratch.filePath(QStringLiteral("file")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", notAFolder.fileName().toLocal8Bit());
    PackedRowStore::Limits limits;
    limits.chunkRows = 16;
    limits.memoryBytes = 1024;
    PackedRowStore store(limits);
    appendNumbered(store, 0, 200);
    qputenv("TMPDIR", saved);
    EXPECT_FALSE(store.spilled());
    for (qint64 index = 0; index < 200; ++index)
        ASSERT_EQ(numberAt(store, index), index);
}

TEST(PackedRowStore, AResultWithinTheBudgetStaysInMemory)
{
    PackedRowStore store;
    appendNumbered(store, 0, 500);
    EXPECT_FALSE(store.spilled());
    EXPECT_EQ(numberAt(store, 499), 499);
}

namespace {

QList<quint64> idsOf(const TqzRecordOrder& order)
{
    QList<quint64> ids;
    for (int i = 0; i < order.count(); ++i)
        ids << order.idAt(i);
    return ids;
}

} // namespace

TEST(RecordOrder, PositionsAndIdsFollowInsertionsAndDeletions)
{
    constexpr quint64 New = quint64(1) << 63;
    TqzRecordOrder order;
    for (quint64 id = 0; id < 10; ++id)
        order.append(id);
    EXPECT_EQ(order.runCount(), 1);

    order.insert(3, New | 0);  // before record 3
    order.insert(0, New | 1);  // at the front
    order.insert(12, New | 2); // after the last
    order.remove(5);           // record 3, after the two insertions
    order.remove(8);           // record 7
    EXPECT_EQ(idsOf(order), QList<quint64>({New | 1, 0, 1, 2, New | 0, 4, 5, 6, 8, 9, New | 2}));
    for (int position = 0; position < order.count(); ++position)
        EXPECT_EQ(order.positionOf(order.idAt(position)), position);
    EXPECT_EQ(order.positionOf(3), -1) << "a removed record";
    EXPECT_EQ(order.positionOf(7), -1);
    EXPECT_EQ(order.positionOf(New | 5), -1) << "an id never given";
    EXPECT_EQ(order.positionOf(10), -1);

    // Fetched records arrive after the inserted last one.
    order.append(10);
    EXPECT_EQ(order.idAt(order.count() - 1), 10u);
    EXPECT_EQ(order.positionOf(10), order.count() - 1);

    // Removing what split a run joins the run again.
    TqzRecordOrder joined;
    for (quint64 id = 0; id < 6; ++id)
        joined.append(id);
    joined.insert(2, New | 0);
    EXPECT_EQ(joined.runCount(), 3);
    joined.remove(2);
    EXPECT_EQ(joined.runCount(), 1);
    EXPECT_EQ(idsOf(joined), QList<quint64>({0, 1, 2, 3, 4, 5}));
}
