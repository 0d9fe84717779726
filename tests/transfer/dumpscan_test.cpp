// The users and tables of synthetic export dumps: the header's user, CONNECT and TABLE lines,
// case-insensitive doubles, and markers cut by the 32 KB blocks the file is read in.

#include "common/qzencoding.h"
#include "transfer/dumpscan.h"

#include "support/qstringprint.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

struct Scan
{
    QStringList Users;
    QStringList Tables;
    bool Complete = false;
    QByteArray Charset;
};

// `charset`: the one the tools run under, for a header that names none.
Scan Read(const QByteArray& dump, const std::function<bool()>& stopped = {},
          const QByteArray& charset = "UTF-8")
{
    QByteArray data = dump;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    TDumpScanner scanner(charset);
    Scan scan;
    scan.Complete = ScanDump(device, scanner, stopped);
    scan.Users = scanner.Users();
    scan.Tables = scanner.Tables();
    scan.Charset = scanner.Charset();
    return scan;
}

// Binary filler without line feeds.
QByteArray Filler(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(0x80 + i % 0x70);
    return bytes;
}

const QByteArray kHeader = QByteArrayLiteral("\x03\x03iEXPORT:V19.00.00\nDAPP\nRUSERS\n");

TEST(DumpScanner, TheHeadersUserOwnsTheTablesBeforeAnyConnectLine)
{
    const Scan scan = Read(kHeader + "TABLE \"ORDERS\"\nCREATE TABLE \"ORDERS\" (\"ID\" NUMBER)\n" +
                           Filler(300) + "\nTABLE \"Items\"\n");
    EXPECT_TRUE(scan.Complete);
    EXPECT_EQ(scan.Users, QStringList{"APP"});
    EXPECT_EQ(scan.Tables, QStringList({"APP.ORDERS", "APP.Items"}));
}

TEST(DumpScanner, EachUserOnceInOrderAndEachTableUnderTheLastConnect)
{
    const Scan scan =
        Read(kHeader + "TABLE \"A1\"\nCONNECT BATCH\nTABLE \"B1\"\nTABLE \"b1\"\nTABLE \"B1\"\n" +
             "CONNECT app\nTABLE \"A2\"\nCONNECT 社員\nTABLE \"名簿\"\nTABLE \"\"\n");
    EXPECT_EQ(scan.Users, QStringList({"APP", "BATCH", "社員"}));
    // The second spelling of a user still becomes the owner of what follows.
    EXPECT_EQ(scan.Tables, QStringList({"APP.A1", "BATCH.B1", "app.A2", "社員.名簿", "社員."}));
}

TEST(DumpScanner, AFileShorterThanTheHeaderAndOneWithoutItAreRead)
{
    const Scan tiny = Read(QByteArrayLiteral("\x03\nDAPP\nTABLE \"T\""));
    EXPECT_TRUE(tiny.Complete);
    EXPECT_EQ(tiny.Users, QStringList{"APP"});
    EXPECT_EQ(tiny.Tables, QStringList{"APP.T"});

    // No "D" line: the tables have no owner until a CONNECT names one; a "D" line further
    // on is no header.
    const Scan bare =
        Read(QByteArrayLiteral("junk\nTABLE \"T\"\n") + Filler(200) + "\nDLATE\nCONNECT X\nTABLE \"U\"\n");
    EXPECT_EQ(bare.Users, QStringList{"X"});
    EXPECT_EQ(bare.Tables, QStringList({".T", "X.U"}));
    EXPECT_EQ(Read(QByteArray()).Users, QStringList());
}

TEST(DumpScanner, MarkersAndNamesCutByABlockBoundaryAreFound)
{
    // The file is read as 128 bytes, then blocks of 32768: the block ends at these offsets.
    const qsizetype firstEnd = 128 + 32768;
    const qsizetype secondEnd = firstEnd + 32768;
    const qsizetype thirdEnd = secondEnd + 32768;
    QByteArray dump = kHeader + Filler(10);
    // "TABLE " cut after "TA".
    dump += "\n" + Filler(firstEnd - dump.size() - 4) + "\nTA";
    dump += "BLE \"CUT_MARKER\"\n";
    // "CONNECT " cut after "CONNECT BA": more than the marker word.
    dump += Filler(secondEnd - dump.size() - 11) + "\nCONNECT BA";
    dump += "TCH\n";
    // A name cut in the middle.
    dump += Filler(thirdEnd - dump.size() - 12) + "\nTABLE \"HALF";
    dump += "_NAME\"\n" + Filler(1000);
    ASSERT_EQ(dump.indexOf("TA", firstEnd - 2), firstEnd - 2);
    const Scan scan = Read(dump);
    EXPECT_TRUE(scan.Complete);
    EXPECT_EQ(scan.Users, QStringList({"APP", "BATCH"}));
    EXPECT_EQ(scan.Tables, QStringList({"APP.CUT_MARKER", "BATCH.HALF_NAME"}));
}

TEST(DumpScanner, AStopAfterABlockKeepsWhatWasFoundSoFar)
{
    QByteArray dump = kHeader + "TABLE \"FIRST\"\n" + Filler(40000) + "\nTABLE \"LATER\"\n" + Filler(40000);
    int asked = 0;
    const Scan scan = Read(dump, [&asked] { return ++asked == 1; });
    EXPECT_FALSE(scan.Complete);
    EXPECT_EQ(scan.Tables, QStringList{"APP.FIRST"});
    EXPECT_EQ(Read(dump).Tables, QStringList({"APP.FIRST", "APP.LATER"}));
}

TEST(DumpScanner, TheNamesAreReadInTheCharacterSetTheHeaderNamesElseInTheToolsOne)
{
    const struct
    {
        const char* head; // the first three bytes
        QByteArray written;
        QByteArray fallback;
        QByteArray read;
    } cases[] = {
        {"\x03\x03\x69", "UTF-8", "Shift_JIS", "UTF-8"},     // AL32UTF8
        {"\x03\x03\x67", "UTF-8", "EUC-JP", "UTF-8"},        // UTF8
        {"\x03\x03\x40", "Shift_JIS", "UTF-8", "Shift_JIS"}, // JA16SJIS
        {"\x03\x03\x46", "Shift_JIS", "UTF-8", "Shift_JIS"}, // JA16SJISTILDE
        {"\x03\x03\x3E", "EUC-JP", "Shift_JIS", "EUC-JP"},   // JA16EUC
        // A number not known here (WE8MSWIN1252): the tools' character set.
        {"\x03\x00\xB2", "Shift_JIS", "Shift_JIS", "Shift_JIS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        SCOPED_TRACE(c.written.constData());
        const QByteArray dump = QByteArray(c.head, 3) + "EXPORT:V19.00.00\nD" +
                                EncodeInCharset(QStringLiteral("社員"), c.written) + "\nRUSERS\nTABLE \"" +
                                EncodeInCharset(QStringLiteral("名簿"), c.written) + "\"\n";
        const Scan scan = Read(dump, {}, c.fallback);
        EXPECT_EQ(scan.Charset, c.read);
        EXPECT_EQ(scan.Users, QStringList{"社員"});
        EXPECT_EQ(scan.Tables, QStringList{"社員.名簿"});
    }
}

} // namespace
