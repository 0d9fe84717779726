// The LOB value editor: the page a value opens on, the dump, the prompt before a long dump,
// the text encodings by server version, files, and values that go to the sample database
// and come back byte for byte.

#include "platform/db/sampletestenv.h"

#include "common/testprompter.h"
#include "editor/heditor.h"
#include "grid/flob.h"
#include "grid/qzlobstream.h"
#include "shell/guisettings.h"
#include "support/testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

QByteArray Counting(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

QByteArray Picture(const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x99, 0x66));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(LobPages, TheFirstBytesAndTheFieldTypeChooseThePage)
{
    struct Case
    {
        TFieldType type;
        QByteArray value;
        TLobPage page;
    };
    const Case cases[] = {
        {TFieldType::ftOraBlob, "BM\x01\x02", TLobPage::Bmp},
        {TFieldType::ftOraBlob, Bytes({0xFF, 0xD8, 0xFF}), TLobPage::Jpeg},
        {TFieldType::ftOraClob, "BM", TLobPage::Bmp}, // the signature wins over the type
        {TFieldType::ftOraClob, EncodeUtf16("text", false), TLobPage::Text},
        {TFieldType::ftWideMemo, QByteArray(), TLobPage::Text},
        {TFieldType::ftOraBlob, QByteArray(), TLobPage::Text},
        {TFieldType::ftOraBlob, Bytes({0x00, 0x01}), TLobPage::Binary},
        {TFieldType::ftVarBytes, Counting(32), TLobPage::Binary},
        {TFieldType::ftBlob, "B", TLobPage::Binary},
        {TFieldType::ftMemo, EncodeUtf16("x", false), TLobPage::Binary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLobPage(c.type, c.value), c.page) << c.value.toHex().toStdString();
    EXPECT_TRUE(LobOtherPageVisible(TFieldType::ftOraBlob));
    EXPECT_TRUE(LobOtherPageVisible(TFieldType::ftBlob));
    EXPECT_FALSE(LobOtherPageVisible(TFieldType::ftOraClob));
    EXPECT_FALSE(LobOtherPageVisible(TFieldType::ftVarBytes));
    EXPECT_FALSE(LobOtherPageVisible(TFieldType::ftWideMemo));
}

TEST(LobPages, TheDumpHasSixteenBytesALineAndTheLastShortRead)
{
    EXPECT_EQ(LobHexDump(Counting(32)), (QStringList{"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
                                                     "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F", ""}));
    EXPECT_EQ(LobHexDump(Bytes({0xAB, 0xff, 0x00})), QStringList{"AB FF 00"});
    EXPECT_EQ(LobHexDump(QByteArray()), QStringList{""});
    EXPECT_EQ(LobHexDump(Counting(17)).size(), 2);
}

TEST(LobPages, Utf16GoesBothWaysInEitherByteOrder)
{
    const QString text = QStringLiteral("A日\n");
    EXPECT_EQ(EncodeUtf16(text, false), Bytes({0x41, 0x00, 0xE5, 0x65, 0x0A, 0x00}));
    EXPECT_EQ(EncodeUtf16(text, true), Bytes({0x00, 0x41, 0x65, 0xE5, 0x00, 0x0A}));
    EXPECT_EQ(DecodeUtf16(EncodeUtf16(text, true), true), text);
    EXPECT_EQ(DecodeUtf16(Bytes({0x41, 0x00, 0x42}), false), "A"); // an odd byte is dropped
}

class LobEditor : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE LOBS (ID NUMBER(6) PRIMARY KEY, C CLOB, B BLOB)");
        exec("CREATE TABLE NOTES (ID NUMBER(6) PRIMARY KEY, L LONG)");
        query.setConnection(main.get());
    }
    void TearDown() override
    {
        query.close();
        SampleFixture::TearDown();
    }

    void insertLob(int id, const QString& clob, const QByteArray& blob)
    {
        TqzQuery insert;
        insert.setConnection(main.get());
        insert.setSQL("INSERT INTO LOBS (ID, C, B) VALUES (:ID, :C, :B)");
        insert.paramByName("ID").setAsInteger(id);
        insert.paramByName("C").setAsMemo(clob);
        insert.paramByName("B").setAsBytes(blob);
        insert.execSQL();
        main->commit();
    }
    // The record of that id, open for editing.
    TqzField& open(int id, const char* column)
    {
        query.close();
        query.setSQL(QStringLiteral("SELECT ID, C, B, ROWID FROM LOBS WHERE ID = %1").arg(id));
        query.setUpdateTableName("LOBS");
        query.open();
        return query.fieldByName(column);
    }
    // Writes the editor's result into the field, posts and commits, and reads the value back
    // from a fresh query.
    QByteArray writeAndReread(int id, const char* column, const QByteArray& stream)
    {
        query.edit();
        WriteLobStream(query.fieldByName(column), stream, false);
        query.post();
        main->commit();
        return ReadLobStream(open(id, column), false);
    }

    TestEnv::TempFolders folders;
    TqzQuery query;
};

TEST_F(LobEditor, EachValueOpensOnItsPageWithTheOtherPageOnlyForBlobs)
{
    insertLob(1, "plain text", Picture("BMP"));
    insertLob(2, QString(), Picture("JPG"));
    insertLob(3, QString(), QByteArray());
    struct Case
    {
        int id;
        const char* column;
        TLobPage page;
        bool other;
    };
    const Case cases[] = {
        {1, "B", TLobPage::Bmp, true},
        {2, "B", TLobPage::Jpeg, true},
        {1, "C", TLobPage::Text, false},
        {3, "B", TLobPage::Text, true}, // an empty BLOB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TqzField& field = open(c.id, c.column);
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& lob = dynamic_cast<TfrmLob&>(dialog);
            EXPECT_EQ(lob.windowTitle(), "値の入力");
            EXPECT_EQ(lob.pagData()->currentWidget(), lob.page(c.page));
            const int other = lob.pagData()->indexOf(lob.page(TLobPage::Other));
            EXPECT_EQ(lob.pagData()->isTabVisible(other), c.other);
            for (TLobPage picture : {TLobPage::Bmp, TLobPage::Jpeg})
                EXPECT_EQ(lob.pagData()->isTabVisible(lob.pagData()->indexOf(lob.page(picture))),
                          picture == c.page);
            if (c.page == TLobPage::Bmp) {
                EXPECT_EQ(lob.bitmap().size(), QSize(40, 30));
            }
            if (c.page == TLobPage::Jpeg) {
                EXPECT_EQ(lob.jpeg().size(), QSize(40, 30));
                EXPECT_FALSE(lob.imgJpeg()->pixmap().isNull());
            }
            if (c.page == TLobPage::Text && c.id == 1) {
                EXPECT_EQ(lob.txtData()->Text(), "plain text");
            }
            return int(QDialog::Rejected);
        });
        QByteArray stream;
        EXPECT_FALSE(TfrmLob::ShowWindow(&field, stream, false, 120000, false));
        EXPECT_EQ(prompter.count(), 1);
    }
}

TEST_F(LobEditor, TheDumpAsksFrom5000BytesOnAndNoLeavesItEmpty)
{
    insertLob(1, QString(), Counting(4999));
    insertLob(2, QString(), Counting(5000));
    struct Case
    {
        int id;
        int answer; // 0: no question expected
        int lines;
    };
    const Case cases[] = {{1, 0, 313}, {2, IDNO, 0}, {2, IDYES, 313}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 10 + c.answer);
        TqzField& field = open(c.id, "B");
        QStringList questions;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
                questions << box->text();
                EXPECT_EQ(box->defaultButtonId(), IDNO);
                return ScriptedPrompter::press(dialog, c.answer);
            }
            auto& lob = dynamic_cast<TfrmLob&>(dialog);
            EXPECT_EQ(lob.pagData()->currentWidget(), lob.page(TLobPage::Binary));
            EXPECT_TRUE(lob.txtBinary()->ReadOnly());
            EXPECT_EQ(lob.txtBinary()->ListCount(), c.lines);
            if (c.lines > 0) {
                EXPECT_TRUE(lob.txtBinary()->Text().startsWith("00 01 02 03"));
            }
            return int(QDialog::Rejected);
        });
        QByteArray stream;
        TfrmLob::ShowWindow(&field, stream, false, 120000, false);
        EXPECT_EQ(questions,
                  c.answer ? QStringList{"5000バイト以上ありますが表示しますか？"} : QStringList{});
    }
}

TEST_F(LobEditor, AClobEditedOnTheTextPageGoesToTheDatabaseAndComesBackByteForByte)
{
    insertLob(1, QStringLiteral("一行目\n二行目"), QByteArray());
    TqzField& field = open(1, "C");
    ScriptedPrompter prompter([](QDialog& dialog) {
        auto& lob = dynamic_cast<TfrmLob&>(dialog);
        EXPECT_EQ(lob.txtData()->Lines()->Count(), 2);
        lob.txtData()->SetText(QStringLiteral("新しい値\r\n\"引用\"\tタブ\r\n三行目"));
        lob.btnOk()->click();
        return lob.result();
    });
    QByteArray stream;
    ASSERT_TRUE(TfrmLob::ShowWindow(&field, stream, false, 120000, false));
    // The value had LF line ends and keeps them.
    const QString expected = QStringLiteral("新しい値\n\"引用\"\tタブ\n三行目");
    EXPECT_EQ(stream, EncodeUtf16(expected, false));
    EXPECT_EQ(writeAndReread(1, "C", stream), stream);
    EXPECT_EQ(rows("SELECT TO_CHAR(C) FROM LOBS WHERE ID = 1"), QStringList{expected});
}

TEST_F(LobEditor, AFileLoadedIntoABlobReplacesTheWholeValue)
{
    insertLob(1, QString(), Counting(100 * 1024));
    const QByteArray content = Picture("JPG") + Counting(10 * 1024 - Picture("JPG").size());
    ASSERT_EQ(content.size(), 10 * 1024);
    const QString path = folders.root() + "/in.jpg";
    TestEnv::writeFile(path, content);
    TqzField& field = open(1, "B");
    QStringList messages;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* open = qobject_cast<QFileDialog*>(&dialog)) {
            EXPECT_EQ(open->windowTitle(), "ファイルを開く");
            EXPECT_EQ(open->nameFilters(), (QStringList{"BMPファイル(*.bmp)", "JPEGファイル(*.jpg)",
                                                        "テキストファイル(*.txt)", "すべてのファイル(*.*)"}));
            open->selectFile(path);
            static_cast<QDialog*>(open)->accept();
            return open->result();
        }
        if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
            messages << box->text();
            return ScriptedPrompter::press(dialog, box->buttonIds().size() > 1 ? IDNO : IDOK);
        }
        auto& lob = dynamic_cast<TfrmLob&>(dialog);
        lob.pagData()->setCurrentWidget(lob.page(TLobPage::Other));
        lob.btnLoadFromFile()->click(); // closes the editor with OK
        return lob.result();
    });
    QByteArray stream;
    ASSERT_TRUE(TfrmLob::ShowWindow(&field, stream, false, 120000, false));
    // The 100 KB value opened on the dump, which asked first.
    EXPECT_EQ(messages,
              (QStringList{"5000バイト以上ありますが表示しますか？", "ファイルからデータを読込みました。"}));
    EXPECT_EQ(stream, content);
    EXPECT_EQ(writeAndReread(1, "B", stream), content);
}

TEST_F(LobEditor, AJpegInABlobSavesToAFileNamedByTheChosenFilter)
{
    const QByteArray jpeg = Picture("JPG");
    insertLob(1, QString(), jpeg);
    TqzField& field = open(1, "B");
    const QString base = folders.root() + "/picture";
    TestEnv::writeFile(base + ".jpg", "old content");
    QStringList messages;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
            EXPECT_EQ(save->windowTitle(), "名前を付けて保存");
            save->selectNameFilter("JPEGファイル(*.jpg)");
            save->selectFile(base); // no extension: the filter's is added
            static_cast<QDialog*>(save)->accept();
            return save->result();
        }
        if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
            messages << box->text();
            return ScriptedPrompter::press(dialog, IDOK);
        }
        auto& lob = dynamic_cast<TfrmLob&>(dialog);
        EXPECT_EQ(lob.pagData()->currentWidget(), lob.page(TLobPage::Jpeg));
        lob.btnSaveToFile()->click();
        lob.btnOk()->click();
        return lob.result();
    });
    QByteArray stream;
    ASSERT_TRUE(TfrmLob::ShowWindow(&field, stream, false, 120000, false));
    EXPECT_EQ(messages, QStringList{"ファイルに出力しました。"});
    EXPECT_EQ(TestEnv::readFile(base + ".jpg"), jpeg);
    EXPECT_EQ(QDir(folders.root()).entryList(QDir::Files), QStringList{"picture.jpg"}); // no temporary left
    // OK on a picture page keeps the value as read.
    EXPECT_EQ(stream, jpeg);
}

TEST_F(LobEditor, ABitmapPastedOnTheBmpPageBecomesTheValueAndCopiesBack)
{
    insertLob(1, QString(), Picture("BMP"));
    TqzField& field = open(1, "B");
    QImage pasted(24, 12, QImage::Format_RGB32);
    pasted.fill(Qt::red);
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& lob = dynamic_cast<TfrmLob&>(dialog);
        EXPECT_EQ(lob.pagData()->currentWidget(), lob.page(TLobPage::Bmp));
        lob.btnEditCopy()->click();
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));
        QApplication::clipboard()->setImage(pasted);
        lob.btnEditPaste()->click();
        EXPECT_EQ(lob.bitmap().size(), QSize(24, 12));
        lob.btnOk()->click();
        return lob.result();
    });
    QByteArray stream;
    ASSERT_TRUE(TfrmLob::ShowWindow(&field, stream, false, 120000, false));
    ASSERT_TRUE(stream.startsWith("BM"));
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(stream, "BMP"));
    EXPECT_EQ(stored.size(), QSize(24, 12));
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(writeAndReread(1, "B", stream), stream);
}

TEST_F(LobEditor, LongTextIsBigEndianOnlyFromAServerOlderThanVersion10)
{
    exec("INSERT INTO NOTES (ID, L) VALUES (1, 'long 文字列')");
    exec("COMMIT");
    struct Case
    {
        int dbVer;
        bool isLong;
        bool bigEndian;
        bool notice;
    };
    const Case cases[] = {
        {90200, true, true, true},    {99999, true, true, true},   {100000, true, false, false},
        {120102, true, false, false}, {90200, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbVer * 10 + c.isLong);
        query.close();
        query.setSQL("SELECT ID, L FROM NOTES");
        query.setUpdateTableName("NOTES");
        query.open();
        TqzField& field = query.fieldByName("L");
        QByteArray shown;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& lob = dynamic_cast<TfrmLob&>(dialog);
            EXPECT_EQ(lob.isLong(), c.bigEndian);
            EXPECT_EQ(lob.lblComment()->isVisibleTo(&lob), c.notice);
            EXPECT_EQ(lob.txtData()->Text(), "long 文字列");
            lob.txtData()->SetText("新");
            lob.btnOk()->click();
            return lob.result();
        });
        QByteArray stream;
        ASSERT_TRUE(TfrmLob::ShowWindow(&field, stream, false, c.dbVer, c.isLong));
        EXPECT_EQ(stream, c.bigEndian ? Bytes({0x65, 0xB0}) : Bytes({0xB0, 0x65}));
        // The caller's stream goes back the same way.
        query.edit();
        WriteLobStream(field, stream, c.bigEndian);
        EXPECT_EQ(field.asString(), "新");
        query.cancel();
    }
}

TEST_F(LobEditor, AReadOnlyEditorAlwaysReturnsFalseAndKeepsItsSize)
{
    insertLob(1, "text", QByteArray("\x01\x02", 2));
    for (const char* column : {"C", "B"}) {
        TqzField& field = open(1, column);
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& lob = dynamic_cast<TfrmLob&>(dialog);
            EXPECT_FALSE(lob.btnOk()->isEnabled());
            EXPECT_TRUE(lob.txtData()->ReadOnly());
            EXPECT_FALSE(lob.btnLoadFromFile()->isEnabled());
            lob.resize(610, 455);
            lob.accept(); // whatever closes it
            return lob.result();
        });
        QByteArray stream;
        EXPECT_FALSE(TfrmLob::ShowWindow(&field, stream, true, 120000, false)) << column;
    }
    EXPECT_EQ(GuiSettings::ReadInt("MEMO", "Width", 0), 610);
    EXPECT_EQ(GuiSettings::ReadInt("MEMO", "Height", 0), 455);
}

} // namespace
