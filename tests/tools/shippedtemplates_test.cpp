// The report templates shipped with the program: made by the build beside the program,
// installed into <prefix>/share/quillstone/xlsdef, copied into a new user's data folder at
// start without ever replacing the user's own, and used with the default options: the
// dependency matrix on its template and the table definition document from the shipped
// definition, both read back with openpyxl.

#include "../browser/objectwindowfixture.h"
#include "../platform/excel/xlsxreader.h"

#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/testprompter.h"
#include "editors/table/ftable.h"
#include "editors/table/tableeditors.h"
#include "tools/fmatrix.h"
#include "tools/shippedtemplates.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using XlsxReader::cellOf;

const QStringList kShipped{QStringLiteral("qzmatrix.xlsx"), QStringLiteral("qztable.xlsx"),
                           QStringLiteral("テーブル定義書.def")};

class ShippedTemplatesTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        saved = AppOption;
        savedProgramDir = qgetenv("QUILLSTONE_PROGRAM_DIR");
    }
    void TearDown() override
    {
        if (savedProgramDir.isNull())
            qunsetenv("QUILLSTONE_PROGRAM_DIR");
        else
            qputenv("QUILLSTONE_PROGRAM_DIR", savedProgramDir);
        AppOption = saved;
        ObjectWindowFixture::TearDown();
    }

    // What a start of the program in the folder does with the shipped templates.
    static void StartIn(const QString& programDir)
    {
        qputenv("QUILLSTONE_PROGRAM_DIR", QFile::encodeName(programDir));
        CopyShippedTemplates();
    }
    static QString UserFolder() { return DataDir + QStringLiteral("xlsdef/"); }
    // The owner's, group's and others' permissions of the file.
    static QFileDevice::Permissions Mode(const QString& path)
    {
        return QFile::permissions(path) &
               ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // Answers the save dialog with the path and every message with OK.
    static ScriptedPrompter::Answer SaveAs(const QString& path)
    {
        return [path](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(path);
                return int(QDialog::Accepted);
            }
            return int(IDOK);
        };
    }

    TqzOption saved;
    QByteArray savedProgramDir;
};

TEST_F(ShippedTemplatesTest, AnInstallsTemplatesAreCopiedIntoANewUsersFolderButNeverOverTheUsersOwn)
{
    TakeStartNotices(); // what the fixture's own start had to say
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(QS_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(QS_BUILD_DIR), QStringLiteral("--component"),
                   QStringLiteral("templates"), QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString shipped = prefix.filePath(QStringLiteral("share/quillstone/xlsdef/"));
    for (const QString& file : kShipped) {
        EXPECT_TRUE(QFileInfo(shipped + file).isFile()) << file.toStdString();
        EXPECT_FALSE(QFile::permissions(shipped + file) & QFileDevice::WriteOwner) << file.toStdString();
    }
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    ASSERT_FALSE(QFileInfo::exists(UserFolder()));

    StartIn(prefix.filePath(QStringLiteral("bin")));
    EXPECT_EQ(Mode(UserFolder()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList names = kShipped;
    names.sort();
    EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files, QDir::Name), names);
    for (const QString& file : kShipped) {
        EXPECT_EQ(Mode(UserFolder() + file), QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << file.toStdString();
        EXPECT_EQ(TestEnv::readFile(UserFolder() + file), TestEnv::readFile(shipped + file))
            << file.toStdString();
    }

    // The user's own file stays; one the user deleted comes back.
    TestEnv::writeFile(UserFolder() + QStringLiteral("qzmatrix.xlsx"), "mine");
    ASSERT_TRUE(QFile::remove(UserFolder() + QStringLiteral("qztable.xlsx")));
    StartIn(prefix.filePath(QStringLiteral("bin")));
    EXPECT_EQ(TestEnv::readFile(UserFolder() + QStringLiteral("qzmatrix.xlsx")), QByteArray("mine"));
    EXPECT_EQ(TestEnv::readFile(UserFolder() + QStringLiteral("qztable.xlsx")),
              TestEnv::readFile(shipped + QStringLiteral("qztable.xlsx")));
    EXPECT_TRUE(TakeStartNotices().isEmpty());

    // A data folder that cannot take them is said at start, naming the files.
    QDir(UserFolder()).removeRecursively();
    TestEnv::writeFile(DataDir + QStringLiteral("xlsdef"), "not a folder");
    StartIn(prefix.filePath(QStringLiteral("bin")));
    const QStringList notices = TakeStartNotices();
    ASSERT_EQ(notices.size(), 1);
    for (const QString& file : kShipped)
        EXPECT_TRUE(notices.first().contains(file)) << notices.first().toStdString();
}

TEST_F(ShippedTemplatesTest, TheDefaultOptionsWriteTheMatrixOnTheShippedTemplate)
{
    StartIn(QStringLiteral(QS_PROGRAM_DIR));
    LoadOptions();
    ShowMainWindow();
    RegisterMatrixWindow();
    RegisterTableEditors();
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    Select(w, {"TEASHOP", "TABLE"});
    const QStringList tables = Column(w, 0);
    ASSERT_GE(tables.size(), 2);
    SelectItems(w, tables.mid(0, 2));
    w->Action(QStringLiteral("actMatrix"))->trigger();
    QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
    auto* matrix = sub ? qobject_cast<TfrmMatrix*>(sub->widget()) : nullptr;
    ASSERT_NE(matrix, nullptr);

    const QString path = folders.root() + QStringLiteral("/out/m.xlsx");
    QDir().mkpath(folders.root() + QStringLiteral("/out"));
    ScriptedPrompter prompter(SaveAs(path));
    matrix->Action(QStringLiteral("actExcel"))->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルが出力されました。")});
    const QJsonObject book = XlsxReader::read(path);
    // The template's sheet and its narrow mark columns.
    EXPECT_EQ(book[u"sheets"].toArray().at(0).toObject()[u"name"].toString(), QStringLiteral("MATRIX"));
    const QJsonObject widths = book[u"sheets"].toArray().at(0).toObject()[u"widths"].toObject();
    EXPECT_DOUBLE_EQ(widths[u"A"].toDouble(), 28.0);
    EXPECT_DOUBLE_EQ(widths[u"C"].toDouble(), 4.0);
    EXPECT_EQ(cellOf(book, 0, "A1")[u"value"].toString(),
              matrix->pagMatrix()->tabText(matrix->pagMatrix()->currentIndex()).remove(QLatin1Char('&')));
    EXPECT_EQ(cellOf(book, 0, "A3")[u"value"].toString(), matrix->Matrix().Cells(0, 2));
}

TEST_F(ShippedTemplatesTest, TheShippedTableDefinitionWritesTheDocument)
{
    StartIn(QStringLiteral(QS_PROGRAM_DIR));
    LoadOptions();
    ShowMainWindow();
    RegisterTableEditors();
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    auto* editor = qobject_cast<TfrmTable*>(
        w->OpenObject(otTable, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"), omDefine));
    ASSERT_NE(editor, nullptr);
    QAction* entry = nullptr;
    for (QAction* report : editor->ReportEntries())
        if (report->text() == ShippedTableDefinitionName())
            entry = report;
    ASSERT_NE(entry, nullptr);

    const QString path = folders.root() + QStringLiteral("/TEA_SHOP.xlsx");
    ScriptedPrompter prompter(SaveAs(path));
    entry->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルが出力されました。")});
    const QJsonObject book = XlsxReader::read(path);
    const auto text = [&](const char* cell) {
        return cellOf(book, 0, QString::fromLatin1(cell))[u"value"].toString();
    };
    EXPECT_EQ(text("A1"), QStringLiteral("テーブル定義書"));
    EXPECT_EQ(text("A2"), QStringLiteral("スキーマ"));
    EXPECT_EQ(text("B2"), QStringLiteral("TEASHOP"));
    EXPECT_EQ(text("A3"), QStringLiteral("テーブル名"));
    EXPECT_EQ(text("B3"), QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(text("B5"), QStringLiteral("TEA_DATA"));
    EXPECT_EQ(text("B8"), QStringLiteral("カラム名"));
    EXPECT_EQ(text("C8"), QStringLiteral("データ型"));
    EXPECT_EQ(cellOf(book, 0, QStringLiteral("A9"))[u"value"].toDouble(), 1.0);
    EXPECT_EQ(text("B9"), QStringLiteral("SHOP_CODE"));
    EXPECT_EQ(text("C9"), QStringLiteral("CHAR"));
    EXPECT_EQ(cellOf(book, 0, QStringLiteral("G9"))[u"value"].toDouble(), 1.0) << "the key's first column";
    int key = 0;
    for (int row = 10; row < 60 && key == 0; ++row)
        if (cellOf(book, 0, QStringLiteral("B%1").arg(row))[u"value"].toString() == u"TEA_SHOP_PK")
            key = row;
    ASSERT_GT(key, 0);
    EXPECT_EQ(cellOf(book, 0, QStringLiteral("C%1").arg(key))[u"value"].toString(),
              QStringLiteral("(SHOP_CODE)"));
    EXPECT_TRUE(cellOf(book, 0, QStringLiteral("B%1").arg(key - 1))[u"value"].toString().isEmpty());
}

} // namespace
