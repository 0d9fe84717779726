// Objects whose names need quotes, through every road of the object window on the sample
// database with the real editors: opening, script output (each script run back on a fresh
// database), copy and paste, and the text search.

#include "editorfixture.h"

#include "browser/fgrep.h"
#include "browser/fobjectlistactions.h"
#include "common/qzencoding.h"
#include "editors/table/tableeditors.h"
#include "platform/db/qzquery.h"
#include "shell/fddlpreview.h"
#include "shell/qzstdctl.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kOwner = QStringLiteral("QSADMIN");

QString TypeWord(const HostileName& h)
{
    switch (h.ObjectKind) {
    case HostileName::Sequence:
        return QStringLiteral("SEQUENCE");
    case HostileName::Synonym:
        return QStringLiteral("SYNONYM");
    case HostileName::Table:
        break;
    }
    return QStringLiteral("TABLE");
}

class HostileNamesTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        RegisterTableEditors();
        RegisterObjectListActions();
        ScriptOption = TScriptOption{};
        ScriptOption.Owner = 0; // the schema always written
        ScriptOption.SameName = true;
        w = OpenWindow(kOwner);
        ASSERT_NE(w, nullptr);
        for (const HostileName& h : kHostileNames)
            w->ExecuteSQL(HostileCreateStatement(h, kOwner));
    }
    void TearDown() override
    {
        TfrmObject::ShowScriptOptionDialog = nullptr;
        TfrmObject::CopiedObjects.clear();
        UnregisterObjectListActions();
        UnregisterTableEditors();
        ScriptOption = TScriptOption{};
        AppOption.ShowDDL = false;
        SchemaEditorFixture::TearDown();
    }

    static QStringList AllNames()
    {
        QStringList names;
        for (const HostileName& h : kHostileNames)
            names << h.name();
        return names;
    }
    // Whether the owner has an object of the name and type, asked on the database given.
    bool Exists(const QString& databaseId, const QString& owner, const HostileName& h)
    {
        return Exists(databaseId, owner, h.name(), TypeWord(h));
    }
    bool Exists(const QString& databaseId, const QString& owner, const QString& name, const QString& type)
    {
        TqzObjectLogon logon = Logon(kOwner);
        logon.Database = databaseId;
        auto check = Open(logon);
        TqzQuery* q = check->OpenSQLWithParams(
            QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = :O AND OBJECT_NAME = :N AND "
                           "OBJECT_TYPE = :T"),
            {owner, name, type});
        const bool found = q->fields(0).asInteger() == 1;
        q->close();
        return found;
    }

    // Script output of the selected objects into the folder; the messages shown.
    QStringList WriteScripts(const QString& folder, const QStringList& names)
    {
        TfrmObject::ShowScriptOptionDialog = [folder](TfrmObject&, QString& path, QString& table) {
            path = folder + QLatin1Char('/');
            table.clear();
            return true;
        };
        Select(w, {kOwner});
        SelectItems(w, names);
        ScriptedPrompter prompter(PressOK());
        w->Action("actScript")->trigger();
        icons = prompter.icons();
        return prompter.texts();
    }

    TfrmObject* w = nullptr;
    std::vector<TqzMessageDialog::Icon> icons;
};

} // namespace

TEST_F(HostileNamesTest, EachObjectOpensInItsEditorUnderItsOwnName)
{
    for (const HostileName& h : kHostileNames) {
        ScriptedPrompter noMessage; // "定義情報を読み込めませんでした。" would fail the test
        Select(w, {kOwner});
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->text(0) == h.name())
                item = w->lstObject()->topLevelItem(i);
        ASSERT_NE(item, nullptr) << h.Name;
        w->lstObject()->scrollToItem(item);
        const QRect rect = w->lstObject()->visualItemRect(item);
        QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
        const QList<TqzObjEditor*> editors = Editors<TqzObjEditor>();
        ASSERT_EQ(editors.size(), 1) << h.Name;
        EXPECT_EQ(editors.front()->ObjectName(), h.name());
        EXPECT_EQ(editors.front()->Schema(), kOwner);
        EXPECT_FALSE(editors.front()->IsNew()) << h.Name;
        const QPointer<TqzObjEditor> guard(editors.front());
        editors.front()->actExit()->trigger();
        QTRY_VERIFY(guard.isNull());
    }
}

TEST_F(HostileNamesTest, EveryScriptIsWrittenInItsOwnFileAndCreatesTheSameObjectAgain)
{
    // X/Y cleaned for a file name is XY: the table XY's script must not replace it.
    w->ExecuteSQL(QStringLiteral("CREATE TABLE QSADMIN.XY (ID NUMBER)"));
    QTemporaryDir dir;
    const QStringList messages = WriteScripts(dir.path(), AllNames() << QStringLiteral("XY"));
    EXPECT_EQ(messages, QStringList{"スクリプトが出力されました。"});
    EXPECT_TRUE(SelectedNames(w).isEmpty());

    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), static_cast<int>(kHostileNames.size()) + 1) << files.join(' ').toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "no file name leaves the folder";

    // Each script runs on a fresh database: the tables first, the synonym of 社員 last.
    const QString fresh = identifier + QStringLiteral("fresh");
    const auto database2 = sample::SampleDatabase::open(fresh);
    TqzObjectLogon logon = Logon(kOwner);
    logon.Database = fresh;
    auto session = Open(logon);
    QStringList scripts;
    for (const QString& file : files) {
        QFile f(QDir(dir.path()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = GetFileEncoding().decode(f.readAll());
        EXPECT_FALSE(text.trimmed().isEmpty()) << file.toStdString();
        scripts << text;
    }
    std::stable_sort(scripts.begin(), scripts.end(), [](const QString& a, const QString& b) {
        return a.contains(QStringLiteral("CREATE TABLE")) && !b.contains(QStringLiteral("CREATE TABLE"));
    });
    for (const QString& script : scripts) {
        EXPECT_NO_THROW(
            session->ExecuteSQLScript(script.split(QRegularExpression(QStringLiteral("\r?\n"))), false))
            << script.toStdString();
    }
    for (const HostileName& h : kHostileNames)
        EXPECT_TRUE(Exists(fresh, kOwner, h)) << h.Name;
}

TEST_F(HostileNamesTest, AnObjectWhoseScriptComesBackEmptyIsNamedAndStaysSelected)
{
    // Gone since the list was read: its writer finds nothing to write.
    Select(w, {kOwner});
    {
        auto other = Open(kOwner);
        other->ExecuteSQL(QStringLiteral("DROP TABLE QSADMIN.\"a b\""));
    }
    QTemporaryDir dir;
    TfrmObject::ShowScriptOptionDialog = [&dir](TfrmObject&, QString& path, QString& table) {
        path = dir.path() + QLatin1Char('/');
        table.clear();
        return true;
    };
    SelectItems(w, {"a b", "社員"});
    ScriptedPrompter prompter(PressOK());
    w->Action("actScript")->trigger();
    ASSERT_EQ(prompter.texts().size(), 1);
    const QString text = prompter.texts().front();
    EXPECT_TRUE(text.contains(QStringLiteral("（完了 1 件／失敗 1 件／未処理 0 件）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("QSADMIN.a b"))) << text.toStdString();
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(w), QStringList{"a b"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"社員.SQL"});
}

TEST_F(HostileNamesTest, CopiesArePastedUnderNewNames)
{
    AppOption.ShowDDL = true;
    WorkExecutionWindow(true);
    Select(w, {kOwner});
    SelectItems(w, AllNames());
    w->Action("actCopy")->trigger();
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), static_cast<int>(kHostileNames.size()));

    QStringList messages;
    QStringList offered;
    int previews = 0;
    {
        ScriptedPrompter prompter([&](QDialog& dialog) -> int {
            if (qobject_cast<TfrmDDLPreview*>(&dialog)) {
                ++previews;
                return QDialog::Accepted;
            }
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
                messages << box->text();
                return ScriptedPrompter::press(dialog, IDOK);
            }
            // The name prompt offers the copied name as it is; the copy gets "_2" after it.
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
            offered << edit->text();
            edit->setText(edit->text() + QStringLiteral("_2"));
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    button->click();
            return dialog.result();
        });
        w->Action("actPaste")->trigger();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    QStringList names = AllNames();
    names.sort();
    offered.sort();
    EXPECT_EQ(offered, names);
    EXPECT_EQ(previews, static_cast<int>(kHostileNames.size()));
    for (const HostileName& h : kHostileNames)
        EXPECT_TRUE(Exists(identifier, kOwner, h.name() + QStringLiteral("_2"), TypeWord(h))) << h.Name;
}

TEST_F(HostileNamesTest, TheTextSearchReadsTablesByTheirScriptsAndProgramUnitsByTheirSource)
{
    w->ExecuteSQL(QStringLiteral("CREATE PROCEDURE QSADMIN.\"proc one\" IS\nBEGIN\n  NULL; -- NOTE\nEND;"));
    Select(w, {kOwner});
    SelectItems(w, AllNames() << QStringLiteral("proc one"));
    QStringList messages;
    {
        ScriptedPrompter prompter([&](QDialog& dialog) -> int {
            if (auto* grep = qobject_cast<TfrmGrep*>(&dialog)) {
                grep->txtGrepWord()->setText(QStringLiteral("note"));
                grep->rdoObjectItem(TfrmGrep::gmSelected)->setChecked(true);
                grep->btnOk()->click();
                return dialog.result();
            }
            messages << static_cast<TqzMessageDialog&>(dialog).text();
            return ScriptedPrompter::press(dialog, IDOK);
        });
        w->Action("actGrep")->trigger();
    }
    EXPECT_EQ(messages, QStringList{"検索を完了しました。"});
    QStringList expected = HostileNamesOf(HostileName::Table) << QStringLiteral("proc one");
    QStringList hits = Column(w, 0);
    expected.sort();
    hits.sort();
    EXPECT_EQ(hits, expected);
}
