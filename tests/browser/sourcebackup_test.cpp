// Source backups before and after a change, in a temporary base folder: folders and names,
// numbering, header and encodings, the name table, the save dialog, names that would lead out
// of the folder, and a failing backup stopping the change.

#include "objectwindowfixture.h"

#include "browser/objecteditors.h"
#include "browser/sourcebackup.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "constrainedfolder.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

namespace {

// Every script is one line naming its object and a counter, so that each backup differs.
class ScriptedObjects
{
public:
    ScriptedObjects()
    {
        for (int type : {otTable, otPackageBody, otProfile, otView}) {
            TqzObjectEditor editor;
            editor.Script = [this, type](TfrmObject&, const TqzScriptRequest& r, QIODevice& stream) {
                WriteScriptText(stream, QStringLiteral("CREATE %1 %2.%3; -- 版 %4\r\n")
                                            .arg(GetObjectTypeName(type), r.Schema, r.ObjectName)
                                            .arg(++version));
            };
            TqzObjectEditors::Register(type, editor);
        }
    }
    ~ScriptedObjects()
    {
        for (int type : {otTable, otPackageBody, otProfile, otView})
            TqzObjectEditors::Unregister(type);
    }
    int version = 0;
};

class SourceBackupTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        window = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(window, nullptr);
        base = backups.path() + QStringLiteral("/backup/");
        AppOption.SaveBeforeSrc = true;
        AppOption.SaveBeforeSrcDir = base;
        AppOption.SaveBeforeSrcRenum = false;
        AppOption.SaveBeforeSrcDialog = false;
        AppOption.SaveBeforeSrcHead = false;
        AppOption.SaveAfterSrc = true;
        AppOption.SaveAfterSrcDir = base;
        AppOption.SaveAfterSrcRenum = false;
        AppOption.SaveAfterSrcDialog = false;
        AppOption.SaveAfterSrcHead = false;
        AppOption.Encoding = 2;
        ScriptOption.NameTable.clear();
    }

    // The files under the base folder, relative, sorted.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(base).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    QString Text(const QString& relative) const
    {
        QFile file(base + relative);
        return file.open(QIODevice::ReadOnly) ? GetFileEncoding().decode(file.readAll())
                                              : QStringLiteral("<none>");
    }
    QByteArray Bytes(const QString& relative) const
    {
        QFile file(base + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedObjects objects;
    QTemporaryDir backups;
    QString base;
    TfrmObject* window = nullptr;
};

} // namespace

TEST_F(SourceBackupTest, FoldersBySchemaAndTypeAndOneFilePerObjectWithoutNumbering)
{
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    window->SaveAfterSource("TEASHOP", "TEA_ORDER_PKG", otPackageBody);
    window->SaveAfterSource("", "TEA_STAFF", otProfile);
    EXPECT_EQ(Files(), (QStringList{"PROFILE/TEA_STAFF.sql", "TEASHOP/PACKAGE BODY/TEA_ORDER_PKG.sql",
                                    "TEASHOP/TABLE/TEA_SHOP.sql"}));
    EXPECT_EQ(Text("TEASHOP/TABLE/TEA_SHOP.sql"), "CREATE TABLE TEASHOP.TEA_SHOP; -- 版 2\r\n")
        << "the second backup replaced the first";
    EXPECT_EQ(Text("PROFILE/TEA_STAFF.sql"), "CREATE PROFILE .TEA_STAFF; -- 版 4\r\n");

    // The option off: nothing is written.
    AppOption.SaveBeforeSrc = false;
    window->SaveBeforeSource("TEASHOP", "TEA_ORDER", otTable);
    EXPECT_EQ(Files().size(), 3);
}

TEST_F(SourceBackupTest, NumberingCountsFromZeroAndReusesOneHundred)
{
    AppOption.SaveBeforeSrcRenum = true;
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    EXPECT_EQ(Files(), (QStringList{"TEASHOP/TABLE/TEA_SHOP_00.sql", "TEASHOP/TABLE/TEA_SHOP_01.sql"}));

    // A name taken in another case of the extension counts as taken.
    const QString folder = base + "TEASHOP/TABLE/";
    TestEnv::writeFile(folder + "TEA_SHOP_02.SQL", "x");
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    EXPECT_TRUE(QFile::exists(folder + "TEA_SHOP_03.sql"));

    for (int n = 4; n <= 99; ++n)
        TestEnv::writeFile(folder + QStringLiteral("TEA_SHOP_%1.sql").arg(n, 2, 10, QLatin1Char('0')), "x");
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    EXPECT_EQ(Text("TEASHOP/TABLE/TEA_SHOP_100.sql"), "CREATE TABLE TEASHOP.TEA_SHOP; -- 版 5\r\n")
        << "after _99 every backup replaces _100";
    EXPECT_FALSE(QFile::exists(folder + "TEA_SHOP_101.sql"));
}

TEST_F(SourceBackupTest, HeaderAndScriptShareTheFileEncodingWithoutMark)
{
    AppOption.SaveAfterSrcHead = true;
    FormatSettings.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    FormatSettings.LongTimeFormat = QStringLiteral("HH:mm:ss");
    struct Case
    {
        int Option;
        TextEncodingKind Kind;
    };
    for (const Case& c : {Case{3, TextEncodingKind::Utf16LE}, Case{4, TextEncodingKind::Utf16BE},
                          Case{2, TextEncodingKind::Utf8}, Case{0, TextEncodingKind::Ansi}}) {
        SCOPED_TRACE(c.Option);
        AppOption.Encoding = c.Option;
        window->SaveAfterSource("TEASHOP", "TEA_SHOP", otTable);
        const QByteArray bytes = Bytes("TEASHOP/TABLE/TEA_SHOP.sql");
        const QString text = TqzTextEncoding(c.Kind).decode(bytes);
        EXPECT_TRUE(bytes.startsWith(TqzTextEncoding(c.Kind).encode("--"))) << "no byte-order mark";
        const QStringList lines = text.split("\r\n");
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(QDateTime::fromString(lines[0].mid(3, 19), "yyyy/MM/dd HH:mm:ss").isValid())
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].startsWith("-- ") && lines[0].endsWith(" 変更後ソース"))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith("CREATE TABLE TEASHOP.TEA_SHOP; -- 版 ")) << lines[1].toStdString();
    }
    // ANSI is the Japanese code page: "変更後ソース" as CP932 bytes.
    EXPECT_TRUE(Bytes("TEASHOP/TABLE/TEA_SHOP.sql").contains(QByteArray("\x95\xcf\x8d\x58\x8c\xe3")));
    FormatSettings = {};
}

TEST_F(SourceBackupTest, TheNameTableNamesTheFile)
{
    window->ExecuteSQL("CREATE TABLE SCRIPT_NAMES (OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
                       "OBJECT_TYPE VARCHAR2(30), SCRIPT_NAME VARCHAR2(100))");
    window->ExecuteSQL("INSERT INTO SCRIPT_NAMES VALUES ('TEASHOP', 'TEA_SHOP', 'TABLE', 'shops')");
    window->ExecuteSQL("INSERT INTO SCRIPT_NAMES VALUES ('TEASHOP', 'TEA_ORDER', 'TABLE', '/tmp/orders')");
    window->ExecuteSQL("INSERT INTO SCRIPT_NAMES VALUES ('TEASHOP', 'TEA_STAFF', 'TABLE', '..')");
    ScriptOption.NameTable = {"OTHERDB=NO_SUCH_TABLE", identifier.toLower() + "=teashop.script_names"};
    window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
    window->SaveBeforeSource("TEASHOP", "TEA_PRODUCT", otTable); // no row: the object's name
    // Only a bare file name is taken; a path or ".." gives the object's name.
    window->SaveBeforeSource("TEASHOP", "TEA_ORDER", otTable);
    window->SaveBeforeSource("TEASHOP", "TEA_STAFF", otTable);
    EXPECT_EQ(Files(), (QStringList{"TEASHOP/TABLE/TEA_ORDER.sql", "TEASHOP/TABLE/TEA_PRODUCT.sql",
                                    "TEASHOP/TABLE/TEA_STAFF.sql", "TEASHOP/TABLE/shops.sql"}));
    EXPECT_FALSE(QFile::exists("/tmp/orders.sql"));
}

TEST_F(SourceBackupTest, ABadNameTableIsAnErrorAndWritesNothing)
{
    for (const QString& table :
         {QStringLiteral("SCRIPT_NAMES; DROP TABLE TEA_SHOP"), QStringLiteral("NO_SUCH_TABLE")}) {
        SCOPED_TRACE(table.toStdString());
        ScriptOption.NameTable = {identifier + "=" + table};
        EXPECT_ANY_THROW(window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable));
        EXPECT_TRUE(Files().isEmpty());
    }
    TqzQuery* q = window->OpenSQL("SELECT COUNT(*) FROM TEA_SHOP");
    EXPECT_GT(q->fields(0).asInteger(), 0) << "the typed text never reached the server as a statement";
}

TEST(SourceBackupNames, TableNamesFromTheOptions)
{
    for (const char* good : {"SCRIPT_NAMES", "teashop.script_names", "\"My Names\"", "S.\"a b\"", "名前表"})
        EXPECT_TRUE(IsTableNameText(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "X; DROP Y", "A.B.C", "\"a\"b\"", "\"\"", "1ABC", "A B", "A.", ".A", "T--"})
        EXPECT_FALSE(IsTableNameText(QString::fromUtf8(bad))) << bad;
}

TEST_F(SourceBackupTest, NamesThatWouldLeadOutOfTheFolderStayInside)
{
    window->SaveBeforeSource("..", "../x", otTable);
    window->SaveBeforeSource("a/b", "..", otView);
    window->SaveBeforeSource(".", "TEA\\SHOP", otTable);
    EXPECT_EQ(Files(), (QStringList{"_/TABLE/..x.sql", "_/TABLE/TEASHOP.sql", "ab/VIEW/_.sql"}));
}

TEST_F(SourceBackupTest, TheSaveDialogChoosesTheFileAndItsExtension)
{
    AppOption.SaveBeforeSrcDialog = true;
    struct Case
    {
        const char* Chosen;
        int Filter;
        const char* Written;
    };
    const Case cases[] = {
        {"mine", 1, "mine.txt"},     {"mine", 0, "mine.sql"},       {"mine", 2, "mine.sql"},
        {"kept.sql", 1, "kept.sql"}, {"notes.log", 0, "notes.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Chosen);
        QString title;
        QString offered;
        const ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& save = static_cast<QFileDialog&>(dialog);
            title = save.windowTitle();
            offered = save.selectedFiles().value(0);
            save.selectNameFilter(save.nameFilters().value(c.Filter));
            save.selectFile(base + QString::fromLatin1(c.Chosen));
            return int(QDialog::Accepted);
        });
        window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
        EXPECT_EQ(title, "名前を付けて保存");
        EXPECT_TRUE(offered.endsWith("TEASHOP/TABLE/TEA_SHOP.sql")) << offered.toStdString();
        EXPECT_TRUE(QFile::exists(base + QString::fromLatin1(c.Written)));
    }
    // Cancelled: nothing is written, and no error.
    const QStringList before = Files();
    const ScriptedPrompter cancel([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_NO_THROW(window->SaveBeforeSource("TEASHOP", "TEA_ORDER", otTable));
    EXPECT_EQ(Files(), before);
}

TEST_F(SourceBackupTest, AFailingBackupStopsTheChangeAndSaysWhy)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    AppOption.SaveBeforeSrcDir = folder.path();
    if (!folder.makeReadOnly())
        GTEST_SKIP() << "writes cannot be made to fail here";
    // An editor's apply: the backup first, then the statements.
    const auto apply = [this] {
        window->SaveBeforeSource("TEASHOP", "TEA_SHOP", otTable);
        window->ExecuteSQL("ALTER TABLE TEA_SHOP ADD (NOTE2 VARCHAR2(10))");
    };
    const ScriptedPrompter prompter([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_FALSE(RunCommand(window, apply));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(folder.path())) << prompter.texts().first().toStdString();
    TqzQuery* q = window->OpenSQL(
        "SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'TEA_SHOP' AND COLUMN_NAME = 'NOTE2'");
    EXPECT_EQ(q->fields(0).asInteger(), 0) << "the change did not run";
    folder.makeWritable();
}
