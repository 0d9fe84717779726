// The tablespace information window on the sample database, opened from the main window's
// menu: sizes in the chosen unit, the used share, hidden columns kept across windows, and the
// directory editor opened from the directories page.

#include "adminfixture.h"

#include "admin/fstorage.h"
#include "editors/schema/fdirectory.h"
#include "editors/schema/schemaeditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

TEST(StorageSizes, SizesAreShownInTheUnitWithSeparatorsAndOneDecimal)
{
    struct Case
    {
        double Bytes;
        const char* Unit;
        const char* Text;
    } cases[] = {
        {1048576, "B", "1,048,576"},
        {1048576, "KB", "  1,024.0"},
        {1536, "KB", "      1.5"},
        {0, "MB", "      0.0"},
        {3.0 * 1024 * 1024 * 1024, "GB", "      3.0"},
        {5497558138880.0, "TB", "      5.0"},
        {12, "B", "       12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmStorage::FormatSize(c.Bytes, QString::fromLatin1(c.Unit)), QString::fromLatin1(c.Text))
            << c.Bytes << " " << c.Unit;
}

TEST(StorageQueries, OlderVersionsReadNullsForTheColumnsTheyLack)
{
    const QString v19 = TfrmStorage::TablespaceQuery(190000, 19000000);
    EXPECT_TRUE(v19.startsWith(QStringLiteral(" SELECT D.TABLESPACE_NAME,       NVL(U.BYTES, 0)")));
    EXPECT_TRUE(v19.contains(QStringLiteral("UNION ALL")));
    EXPECT_TRUE(v19.contains(QStringLiteral("       D.DEF_INMEMORY")));
    const QString v80 = TfrmStorage::TablespaceQuery(80000, 8000000);
    EXPECT_FALSE(v80.contains(QStringLiteral("UNION ALL")));
    EXPECT_TRUE(v80.contains(QStringLiteral(",       NULL                          EXTENT_MANAGEMENT")));
    EXPECT_TRUE(v80.contains(QStringLiteral(",       NULL                          DEF_INMEMORY")));
    EXPECT_TRUE(TfrmStorage::TablespaceQuery(73000, 7030000).contains(QStringLiteral(",       0,")));
    EXPECT_TRUE(TfrmStorage::DataFileQuery(190000).endsWith(QStringLiteral("D.BYTES, D.MAXBYTES ")));
    EXPECT_FALSE(TfrmStorage::DataFileQuery(80000).contains(QStringLiteral("UNION")));
    EXPECT_TRUE(TfrmStorage::DataFileQuery(73000).contains(QStringLiteral("V$DATAFILE V")));
}

class StorageTest : public AdminWindowFixture
{
protected:
    void SetUp() override
    {
        AdminWindowFixture::SetUp();
        RegisterSchemaEditors();
    }
    void TearDown() override
    {
        UnregisterSchemaEditors();
        AdminWindowFixture::TearDown();
    }
    TfrmStorage* OpenStorage() { return OpenFromMenu<TfrmStorage>("actAdminStorage"); }
    // The temporary-tablespace half of the queries reads V$TEMP_EXTENT_POOL, which the sample
    // database does not hold yet: an 8.0 server's queries have no such half.
    void OpenWindow80() { OpenWindow(QStringLiteral("QSADMIN"), QStringLiteral("8.0.6.0.0")); }
    static QStringList Headers(const TfrmStorage* w)
    {
        QStringList headers;
        for (int i = 0; i < w->lstObject()->columnCount(); ++i)
            headers << w->lstObject()->headerItem()->text(i);
        return headers;
    }
};

TEST_F(StorageTest, TablespaceSizesFollowTheUnitAndAHiddenColumnStaysHidden)
{
    OpenWindow80();
    TfrmStorage* w = OpenStorage();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("表領域情報 - QSADMIN @ ") + identifier);
    EXPECT_EQ(w->ActivePage(), TfrmStorage::pgTBS);
    EXPECT_EQ(Headers(w), QStringList({"領域名", "サイズ", "最大値", "使用済", "使用率", "未使用", "状態"}));
    QTreeWidgetItem* system = Item(w->lstObject(), "SYSTEM");
    ASSERT_NE(system, nullptr) << Captions(w->lstObject()).join(',').toStdString();
    const QStringList bytes =
        Rows("QSADMIN", "SELECT SUM(BYTES) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'SYSTEM'");
    ASSERT_EQ(bytes.size(), 1);
    EXPECT_EQ(system->text(1), TfrmStorage::FormatSize(bytes.first().toDouble(), QStringLiteral("KB")));

    // A maximum below the size shows the size.
    QTreeWidgetItem* index = Item(w->lstObject(), "TEA_INDEX");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->text(2), index->text(1));
    // The unit box by keyboard: the last entry is bytes.
    w->cmbSize()->setFocus();
    QTest::keyClick(w->cmbSize(), Qt::Key_End);
    EXPECT_EQ(w->cmbSize()->currentText(), QStringLiteral("B"));
    system = Item(w->lstObject(), "SYSTEM");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->text(1), TfrmStorage::FormatSize(bytes.first().toDouble(), QStringLiteral("B")));
    EXPECT_TRUE(system->text(1).contains(QLatin1Char(',')));

    // "状態" hidden from the column menu, the window closed and opened again.
    QAction* state = nullptr;
    for (QAction* entry : w->mnuColList()->actions())
        if (entry->text() == QStringLiteral("状態"))
            state = entry;
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(w->mnuColList()->actions().first()->isEnabled());
    state->trigger();
    EXPECT_FALSE(Headers(w).contains(QStringLiteral("状態")));
    const int sizeColumn = w->ColumnOfTag(1);
    w->lstObject()->setColumnWidth(sizeColumn, 133);
    QPointer<TfrmStorage> closing = w;
    main->SubWindowOf(w)->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
    w = OpenStorage();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(Headers(w).contains(QStringLiteral("状態")));
    EXPECT_EQ(w->lstObject()->columnWidth(w->ColumnOfTag(1)), 133);

    // The data files page lists every file with its tablespace.
    w->pagStorage()->setCurrentIndex(TfrmStorage::pgFile);
    EXPECT_EQ(w->lstObject()->headerItem()->text(1), QStringLiteral("表領域名"));
    QTreeWidgetItem* file = Item(w->lstObject(), "SYSTEM", 1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Rows("QSADMIN", "SELECT COUNT(*) FROM DBA_DATA_FILES"),
              QStringList{QString::number(w->lstObject()->topLevelItemCount())});
}

TEST_F(StorageTest, OfflineAndDropOfATablespaceWithContentsTheCascadeBoxAloneAddsNothing)
{
    OpenWindow80();
    Execute(QStringLiteral("QSADMIN"),
            {"CREATE TABLESPACE TS_GONE DATAFILE '/u01/oradata/ts_gone.dbf' SIZE 1M",
             "CREATE TABLE TEASHOP.IN_GONE (N NUMBER) TABLESPACE TS_GONE"});
    TfrmStorage* w = OpenStorage();
    ASSERT_NE(w, nullptr);
    Select(w->lstObject(), {Item(w->lstObject(), "TS_GONE")});
    w->Action(QStringLiteral("actOffline"))->trigger();
    QTreeWidgetItem* gone = Item(w->lstObject(), "TS_GONE");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->text(w->ColumnOfTag(7)), QStringLiteral("OFFLINE"));

    // CASCADE CONSTRAINTS alone: a plain DROP, which a tablespace holding a table refuses.
    const auto drop = [&](bool contents, bool cascade) {
        Select(w->lstObject(), {Item(w->lstObject(), "TS_GONE")});
        ScriptedPrompter prompter([&](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            if (box.checkBoxes().size() == 3) {
                box.checkBoxes().at(1)->setChecked(contents);
                box.checkBoxes().at(2)->setChecked(cascade);
                return ScriptedPrompter::press(d, IDYES);
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        w->lstObject()->setFocus();
        QTest::keyClick(w->lstObject(), Qt::Key_Delete);
        return prompter.texts();
    };
    QStringList texts = drop(false, true);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("ORA-01549"))) << texts.at(1).toStdString();
    EXPECT_NE(Item(w->lstObject(), "TS_GONE"), nullptr);

    texts = drop(true, true);
    EXPECT_EQ(texts.value(1), QStringLiteral("オブジェクトが削除されました。"));
    EXPECT_EQ(Item(w->lstObject(), "TS_GONE"), nullptr);
    EXPECT_TRUE(
        Rows("QSADMIN", "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'TS_GONE'")
            .isEmpty());
}

TEST_F(StorageTest, TheDirectoriesPageOpensTheDirectoryEditor)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmStorage* w = nullptr;
    {
        // The tablespaces page of a 19c server reads V$TEMP_EXTENT_POOL: no error to show.
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w = OpenStorage();
        EXPECT_EQ(prompter.texts(), QStringList{});
    }
    ASSERT_NE(w, nullptr);
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->pagStorage()->setCurrentIndex(TfrmStorage::pgDir);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
    }
    QTreeWidgetItem* dir = Item(w->lstObject(), "TEA_EXPORT_DIR");
    ASSERT_NE(dir, nullptr) << Captions(w->lstObject()).join(',').toStdString();
    Select(w->lstObject(), {dir});
    ASSERT_TRUE(w->Action(QStringLiteral("actOpen"))->isEnabled());
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        QTest::keyClick(w->lstObject(), Qt::Key_Return);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
    }
    const QList<TfrmDir*> editors = Windows<TfrmDir>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(editors.first()->windowTitle().contains(QStringLiteral("TEA_EXPORT_DIR")));

    // Its script in the type's folder and its grants in the GRANT folder, named alike.
    QTemporaryDir out;
    TfrmObject::ShowScriptOptionDialog = [&](TfrmObject&, QString& path, QString&) {
        path = out.path() + QLatin1Char('/');
        return true;
    };
    ScriptOption.OneScript = false;
    ScriptOption.Dir = true;
    ScriptOption.Grant = true;
    ScriptOption.GrantMode = 1;
    Select(w->lstObject(), {Item(w->lstObject(), "TEA_EXPORT_DIR")});
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->Action(QStringLiteral("actScript"))->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"スクリプトが出力されました。"});
    }
    TfrmObject::ShowScriptOptionDialog = nullptr;
    ScriptOption = TScriptOption{};
    const QString script = QString::fromUtf8(TestEnv::readFile(out.filePath("DIRECTORY/TEA_EXPORT_DIR.SQL")));
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE OR REPLACE DIRECTORY"))) << script.toStdString();
    const QString grants = QString::fromUtf8(TestEnv::readFile(out.filePath("GRANT/TEA_EXPORT_DIR.SQL")));
    EXPECT_TRUE(grants.contains(QStringLiteral(" ON DIRECTORY TEA_EXPORT_DIR TO "))) << grants.toStdString();
}

} // namespace
