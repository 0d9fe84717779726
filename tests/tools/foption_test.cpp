// The options dialog opened from the main window's tool menu with real mouse events: every
// bound field read and written back unchanged, the OK checks, the normalised values, what OK
// applies to the open object windows, the shortcut page with real key presses and releases,
// and the settings file the options are saved into.

#include "browser/objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "common/qzoptiontable.h"
#include "common/qzoracle.h"
#include "common/testprompter.h"
#include "platform/settings/settingsstore.h"
#include "shell/editorsettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "shell/usercommandfile.h"
#include "sqleditor/shortcuttree.h"
#include "tools/foption.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

class OptionDialogTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        RegisterOptionDialog();
        main->UpdateActions();
        ShowMainWindow();
        sqlPlus = dir.path() + QStringLiteral("/sqlplus");
        QFile file(sqlPlus);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        AppOption.SQLPlus = sqlPlus;
    }
    void TearDown() override
    {
        UnregisterOptionDialog();
        ObjectWindowFixture::TearDown();
    }

    // Opens the dialog as the user does: a click on "ツール(&T)" in the menu bar, then one on
    // "オプション(&P)...". `work` operates the dialog and presses OK or Cancel; message boxes
    // meanwhile are answered with OK and recorded. The number of dialogs shown.
    int OpenFromMenu(const std::function<void(TfrmOption&)>& work)
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            if (qobject_cast<TqzMessageDialog*>(&d))
                return ScriptedPrompter::press(d, IDOK);
            auto& dialog = static_cast<TfrmOption&>(d);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            work(dialog);
            return dialog.result();
        });
        QMenuBar* bar = main->menuBar();
        QMenu* tool = main->Menu(QStringLiteral("mnuTool"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tool->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actToolOption"));
        EXPECT_TRUE(entry->isEnabled());
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->actionGeometry(entry).center());
        messages = prompter.texts();
        return prompter.count() - static_cast<int>(messages.size());
    }

    template <typename T> static T* Control(TfrmOption& dialog, const char* name)
    {
        T* control = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // A check box reacts on its mark, which sits at its left end.
    static void Click(QAbstractButton* button)
    {
        const bool mark = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, mark ? QPoint(8, button->height() / 2) : QPoint());
    }
    // Replaces a box's text by typing.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void Page(TfrmOption& dialog, const QString& caption)
    {
        QTabWidget* pages = dialog.pagOption();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
        ASSERT_EQ(pages->tabText(pages->currentIndex()), caption);
    }
    static QString CurrentPage(TfrmOption& dialog)
    {
        return dialog.pagOption()->tabText(dialog.pagOption()->currentIndex());
    }

    // Every stored value of the root options, as text.
    static QStringList RootValues()
    {
        QStringList values;
        const std::vector<TqzOptionGroup> groups = OptionGroups();
        for (const TqzOptionItem& item : groups.front().items) {
            QString value;
            switch (item.kind) {
            case TqzOptionItem::Kind::Integer:
                value = QString::number(*static_cast<int*>(item.target));
                break;
            case TqzOptionItem::Kind::Byte:
                value = QString::number(*static_cast<quint8*>(item.target));
                break;
            case TqzOptionItem::Kind::Bool:
                value = *static_cast<bool*>(item.target) ? QStringLiteral("true") : QStringLiteral("false");
                break;
            case TqzOptionItem::Kind::String:
                value = *static_cast<QString*>(item.target);
                break;
            case TqzOptionItem::Kind::Lines:
                value = static_cast<QStringList*>(item.target)->join(QLatin1Char('|'));
                break;
            default:
                continue;
            }
            values << item.name + QLatin1Char('=') + value;
        }
        return values;
    }

    // A stored value of the settings file, read back from the file itself.
    QString StoredValue(const QString& subKey, const QString& name)
    {
        SaveOptions();
        EXPECT_TRUE(SettingsStore::currentUser().flush());
        SettingsStore::resetRoots();
        TqzRegistry reg;
        const QString key = QStringLiteral("\\Software\\Harrowgate\\DO14V") +
                            (subKey.isEmpty() ? QString() : QLatin1Char('\\') + subKey);
        EXPECT_TRUE(reg.OpenKey(key, false)) << key.toStdString();
        const QString value =
            reg.ValueExists(name) ? reg.GetString(name, QString()) : QStringLiteral("<missing>");
        reg.CloseKey();
        return value;
    }

    QTemporaryDir dir;
    QString sqlPlus;
    QStringList messages;
};

// Every bound field takes a value unlike its default; the dialog opened and closed with OK
// writes back exactly what it showed.
TEST_F(OptionDialogTest, OkWithoutEditsChangesNoStoredOption)
{
    const std::vector<TqzOptionGroup> groups = OptionGroups();
    int n = 0;
    for (const TqzOptionItem& item : groups.front().items) {
        ++n;
        switch (item.kind) {
        case TqzOptionItem::Kind::Bool:
            *static_cast<bool*>(item.target) = !item.intDefault;
            break;
        case TqzOptionItem::Kind::Integer:
            *static_cast<int*>(item.target) = 1;
            break;
        case TqzOptionItem::Kind::Byte:
            *static_cast<quint8*>(item.target) = 1;
            break;
        case TqzOptionItem::Kind::String:
            *static_cast<QString*>(item.target) = QStringLiteral("v%1 %2/").arg(n).arg(item.name);
            break;
        default:
            break;
        }
    }
    AppOption.SQLPlus = sqlPlus;
    AppOption.OracleHome.clear();
    AppOption.SQLPlusOP = QStringLiteral("SET LINESIZE 200\r\nSET PAGESIZE 0");
    AppOption.DataFontName = QStringLiteral("Not An Installed Font");
    AppOption.ShowSqlBuilder = true;
    AppOption.TimeFormat = QStringLiteral("HH:mm");
    const QStringList before = RootValues();

    EXPECT_EQ(OpenFromMenu([](TfrmOption& dialog) {
                  EXPECT_EQ(dialog.windowTitle(), "オプション");
                  EXPECT_EQ(CurrentPage(dialog), "オブジェクトリスト");
                  QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
                  EXPECT_EQ(dialog.result(), QDialog::Accepted);
              }),
              1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QStringList after = RootValues();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(AppOption.TimeOracle, "hh24:mi");
}

TEST_F(OptionDialogTest, ThePagesInOrderWithTheFormattingPageHidden)
{
    OpenFromMenu([](TfrmOption& dialog) {
        QStringList captions;
        for (int i = 0; i < dialog.pagOption()->count(); ++i)
            captions << dialog.pagOption()->tabText(i);
        EXPECT_EQ(captions, (QStringList{"オブジェクトリスト", "定義情報", "SQL実行", "データ", "キー操作",
                                         "外部出力", "外部出力2", "詳細設定", "詳細設定2"}));
        EXPECT_EQ(Control<QComboBox>(dialog, "cmbSQLLeft")->count(), 256);
        EXPECT_EQ(dialog.focusWidget(), dialog.btnOk());
        EXPECT_EQ(dialog.lstShortCut()->topLevelItemCount(), 6);
        int actions = 0;
        for (int i = 0; i < dialog.lstShortCut()->topLevelItemCount(); ++i)
            actions += dialog.lstShortCut()->topLevelItem(i)->childCount();
        EXPECT_EQ(actions, 83);
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
}

// Each check in its order: the first failure shows its page, its message and puts the focus
// into its box; the dialog stays open and nothing is written.
TEST_F(OptionDialogTest, TheOkChecksStopOnTheirPageWithTheirMessage)
{
    AppOption.ShowSqlBuilder = true;
    const QString folderWithoutLibrary = dir.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(folderWithoutLibrary));
    struct Case
    {
        const char* box;
        QString text;
        QString page;
        QString message;
    };
    const QString libraryLine =
        QDir::toNativeSeparators(OracleClientLibraryCandidates(folderWithoutLibrary).first());
    const Case cases[] = {
        {"txtDataFontSize", "0", "データ", "サイズ(pt)は1以上の整数で入力して下さい。"},
        {"txtDataFontSize", "", "データ", "サイズ(pt)は1以上の整数で入力して下さい。"},
        {"txtDiagramFontSize", "0", "SQL実行", "ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"},
        {"txtGridFontSize", "", "SQL実行", "グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"},
        {"txtDefTopRecord", "0", "データ",
         "件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"},
        {"txtSQLTop", "0", "外部出力", "開始行は1から65535までの整数で入力して下さい。"},
        {"txtSQLTop", "65536", "外部出力", "開始行は1から65535までの整数で入力して下さい。"},
        {"txtMatrixRow", "65536", "外部出力", "頁行数は1から65535までの整数で入力して下さい。"},
        {"txtMatrixCol", "256", "外部出力", "桁数は1から255までの整数で入力して下さい。"},
        {"txtOutputBuf", "0", "詳細設定", "DBMS_OUTPUT バッファは1以上の整数で入力して下さい。"},
        {"txtOracleHome", dir.path() + "/none", "詳細設定", "指定されたフォルダが見つかりません。"},
        {"txtOracleHome", folderWithoutLibrary, "詳細設定", "OCI_DLLが見つかりません\n" + libraryLine},
        {"txtSQLPlus", dir.path() + "/none/sqlplus", "詳細設定", "指定したSQL*Plusが存在していません。"},
        {"txtIdxReBuild", "0", "詳細設定", "INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"},
        {"txtIdxReBuild", "101", "詳細設定",
         "INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"},
    };
    for (const Case& c : cases) {
        const QStringList before = RootValues();
        OpenFromMenu([&](TfrmOption& dialog) {
            auto* box = Control<QLineEdit>(dialog, c.box);
            box->setText(c.text);
            Page(dialog, "オブジェクトリスト");
            QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible()) << c.box;
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(CurrentPage(dialog), c.page) << c.box;
            EXPECT_EQ(dialog.focusWidget(), box) << c.box;
            QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
        });
        EXPECT_EQ(messages, QStringList{c.message}) << c.box;
        EXPECT_EQ(RootValues(), before) << c.box;
    }
}

// What OK stores for boxes whose shown value differs from the stored one, at the edges the
// checks let through.
TEST_F(OptionDialogTest, OkStoresTheNormalisedValues)
{
    struct Case
    {
        const char* box;
        QString text;
        std::function<QString()> stored;
        QString expected;
    };
    const Case cases[] = {
        {"txtSQLTop", "65535", [] { return QString::number(AppOption.ExcelTop); }, "65534"},
        {"txtSQLTop", "1", [] { return QString::number(AppOption.ExcelTop); }, "0"},
        {"txtMatrixCol", "255", [] { return QString::number(AppOption.ExcelMatrixCol); }, "255"},
        {"txtIdxReBuild", "100", [] { return QString::number(AppOption.IdxRebuild); }, "100"},
        {"txtSQLPlus", "", [] { return AppOption.SQLPlus; }, ""},
        {"txtTempDir", "", [] { return AppOption.TempDir; }, DataDir + "temp/"},
        {"txtFileDir", " ", [] { return AppOption.FileDir; }, DocumentsDir},
        {"txtTempDir", "/tmp/work", [] { return AppOption.TempDir; }, "/tmp/work/"},
        {"txtTempDir", "  /tmp/work  ", [] { return AppOption.TempDir; }, "/tmp/work/"},
        {"txtExcelDir", "/tmp/work/", [] { return AppOption.ExcelDir; }, "/tmp/work/"},
        {"txtBeforeSource", "/tmp/before", [] { return AppOption.SaveBeforeSrcDir; }, "/tmp/before/"},
        {"txtCSVDir", " /tmp/csv", [] { return AppOption.CSVDir; }, "/tmp/csv/"},
        {"cmbTimeFormat", "H:mm:ss", [] { return AppOption.TimeOracle; }, "H:mi:ss"},
        {"cmbTimeFormat", "hh:mm", [] { return AppOption.TimeOracle; }, "hh24:mi"},
        {"txtDataFontSize", "12",
         [] { return AppOption.DataFontName + QString::number(AppOption.DataFontSize); },
         "Not An Installed Font12"},
        {"cmbSQLLeft", "AD", [] { return QString::number(AppOption.ExcelLeft); }, "29"},
        {"cmbSQLLeft", "IV", [] { return QString::number(AppOption.ExcelLeft); }, "255"},
    };
    AppOption.DataFontName = QStringLiteral("Not An Installed Font");
    for (const Case& c : cases) {
        OpenFromMenu([&](TfrmOption& dialog) {
            if (auto* list = dialog.findChild<QComboBox*>(QString::fromLatin1(c.box))) {
                if (list->isEditable())
                    list->setCurrentText(c.text);
                else
                    list->setCurrentIndex(list->findText(c.text));
            } else {
                Control<QLineEdit>(dialog, c.box)->setText(c.text);
            }
            QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        });
        EXPECT_TRUE(messages.isEmpty()) << c.box << messages.join('\n').toStdString();
        EXPECT_EQ(c.stored(), c.expected) << c.box << " " << c.text.toStdString();
    }
    OpenFromMenu([](TfrmOption& dialog) {
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtSQLTop")->text(), "1") << "the stored 0 plus one";
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
}

TEST_F(OptionDialogTest, CancelWritesNothingAndTheFormattingOptionsStayAsTheyWere)
{
    FormatOption.Indent = 7;
    const QStringList before = RootValues();
    OpenFromMenu([](TfrmOption& dialog) {
        Click(Control<QCheckBox>(dialog, "chkFind"));
        Control<QLineEdit>(dialog, "txtTempDir")->setText(QStringLiteral("/elsewhere"));
        FormatOption.Indent = 3; // as a preview elsewhere might leave it
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
    EXPECT_EQ(RootValues(), before);
    EXPECT_EQ(FormatOption.Indent, 7);
}

// The enabling rules follow their boxes from the moment the dialog shows.
TEST_F(OptionDialogTest, GroupsFollowTheBoxesThatGovernThem)
{
    AppOption.Find = false;
    AppOption.KeepAliveEnabled = true;
    AppOption.PerformMode = pmNone;
    OpenFromMenu([](TfrmOption& dialog) {
        auto* findAuto = Control<QCheckBox>(dialog, "chkFindAuto");
        EXPECT_FALSE(findAuto->isEnabled());
        Click(Control<QCheckBox>(dialog, "chkFind"));
        EXPECT_TRUE(findAuto->isEnabled());
        Page(dialog, "詳細設定2");
        auto* interval = Control<QLineEdit>(dialog, "txtKAInterval");
        EXPECT_TRUE(interval->isEnabled());
        Click(Control<QCheckBox>(dialog, "chkKAEnabled"));
        for (const char* name :
             {"txtKAInterval", "lblKAInterval", "chkKAStandby", "lblKANote1", "lblKANote2"})
            EXPECT_FALSE(Control<QWidget>(dialog, name)->isEnabled()) << name;
        Page(dialog, "詳細設定");
        auto* day = Control<QWidget>(dialog, "spnPerformDay");
        EXPECT_FALSE(day->isEnabled());
        Click(Control<QButtonGroup>(dialog, "rdoPerformMode")->button(0));
        EXPECT_TRUE(day->isEnabled());
        EXPECT_TRUE(Control<QWidget>(dialog, "chkPerformDialog")->isEnabled());
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
}

// OK applies the tree order, the filter panel, whole-row selection, the keep-alive timer and
// the date and time formats at once; the changed options reach the settings file.
TEST_F(OptionDialogTest, OkAppliesToTheOpenObjectWindowsAndTheOptionsAreSaved)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->pnlFind()->isVisible());
    const QTreeWidgetItem* root = w->lstTree()->topLevelItem(0);
    ASSERT_TRUE(FirstLevel(w).contains("TEASHOP"));

    // Unchanged order: the tree is not rebuilt.
    OpenFromMenu([](TfrmOption& dialog) { QTest::mouseClick(dialog.btnOk(), Qt::LeftButton); });
    EXPECT_EQ(w->lstTree()->topLevelItem(0), root) << "the same tree";

    OpenFromMenu([&](TfrmOption& dialog) {
        Click(Control<QCheckBox>(dialog, "chkFind"));
        Click(Control<QCheckBox>(dialog, "chkRowSelect"));
        Click(Control<QButtonGroup>(dialog, "rdoSort")->button(1));
        Page(dialog, "データ");
        Control<QComboBox>(dialog, "cmbDateFormat")->setCurrentText(QStringLiteral("dd.MM.yyyy"));
        Control<QComboBox>(dialog, "cmbTimeFormat")->setCurrentText(QStringLiteral("H:mm:ss"));
        Page(dialog, "詳細設定2");
        Click(Control<QCheckBox>(dialog, "chkKAEnabled"));
        Type(Control<QLineEdit>(dialog, "txtKAInterval"), QStringLiteral("45"));
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    });
    EXPECT_FALSE(w->pnlFind()->isVisible());
    EXPECT_TRUE(w->lstObject()->RowSelect());
    EXPECT_TRUE(w->btnTree2()->isChecked());
    EXPECT_NE(w->lstTree()->topLevelItem(0), root) << "rebuilt";
    EXPECT_FALSE(FirstLevel(w).contains("TEASHOP")) << "types first";
    EXPECT_TRUE(FirstLevel(w).contains(GetObjectTypeName(otTable))) << FirstLevel(w).join(',').toStdString();
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(FormatSettings.LongTimeFormat, "H:mm:ss");
    EXPECT_EQ(AppOption.TimeOracle, "H:mi:ss");
    EXPECT_TRUE(w->Session().tmrConnect->isActive());
    EXPECT_EQ(w->Session().tmrConnect->interval(), 45000);

    EXPECT_EQ(StoredValue(QString(), "DateFormat"), "dd.MM.yyyy");
    EXPECT_EQ(StoredValue(QString(), "TimeFormat"), "H:mm:ss");
}

// A shortcut captured on the page from real presses and releases, bare modifiers first, then
// used in the main window by its key.
TEST_F(OptionDialogTest, ANewShortcutWorksInTheMainWindowAtOnceAndIsSaved)
{
    const auto press = [](QWidget* target, bool down, Qt::Key key, Qt::KeyboardModifiers held) {
        QTest::simulateEvent(target, down, key, held, QString(), false);
    };
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    OpenFromMenu([&](TfrmOption& dialog) {
        Page(dialog, "キー操作");
        TqzShortCutTree* tree = dialog.lstShortCut();
        QTreeWidgetItem* row = tree->Row(QStringLiteral("actToolOption"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(0), "オプション(&P)...");
        tree->setFocus();
        tree->setCurrentItem(row);
        // Bare modifiers pressed and released change nothing.
        press(tree, true, Qt::Key_Shift, Qt::ShiftModifier);
        press(tree, false, Qt::Key_Shift, Qt::NoModifier);
        press(tree, true, Qt::Key_Control, Qt::ControlModifier);
        press(tree, false, Qt::Key_Control, Qt::NoModifier);
        press(tree, true, Qt::Key_Alt, Qt::AltModifier);
        press(tree, false, Qt::Key_Alt, Qt::NoModifier);
        EXPECT_EQ(row->text(1), "");
        press(tree, true, Qt::Key_Shift, Qt::ShiftModifier);
        press(tree, true, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
        press(tree, true, Qt::Key_O, Qt::ShiftModifier | Qt::ControlModifier);
        press(tree, false, Qt::Key_O, Qt::ShiftModifier | Qt::ControlModifier);
        press(tree, false, Qt::Key_Control, Qt::ShiftModifier);
        press(tree, false, Qt::Key_Shift, Qt::NoModifier);
        EXPECT_EQ(row->text(1), "Shift+Ctrl+O");
        EXPECT_EQ(tree->currentItem(), row) << "the keys did not move the selection";
        // Space clears the built-in Del of the object list's delete.
        tree->setCurrentItem(tree->Row(QStringLiteral("actDelete")));
        press(tree, true, Qt::Key_Space, Qt::NoModifier);
        press(tree, false, Qt::Key_Space, Qt::NoModifier);
        EXPECT_EQ(tree->Row(QStringLiteral("actDelete"))->text(1), "");
        tree->setCurrentItem(tree->Row(QStringLiteral("actOpen")));
        QTest::keyClick(tree, Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier);
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    });
    EXPECT_EQ(w->Action("actOpen")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_K))
        << "the object window takes the main window's shortcuts at once";
    EXPECT_EQ(main->Action("actToolOption")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(main->Action("actDelete")->shortcut().isEmpty());

    // The key in the main window opens the dialog again.
    ScriptedPrompter prompter([](QDialog& d) {
        auto& dialog = static_cast<TfrmOption&>(d);
        EXPECT_EQ(dialog.lstShortCut()->Row(QStringLiteral("actToolOption"))->text(1), "Shift+Ctrl+O");
        dialog.reject();
        return static_cast<int>(QDialog::Rejected);
    });
    QApplication::setActiveWindow(main.get());
    QTest::keyClick(main.get(), Qt::Key_O, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(prompter.count(), 1);

    // Stored under the names of the settings; the cleared one as empty, which the next start
    // reads as missing: the built-in Del comes back.
    EXPECT_EQ(StoredValue("SHORTCUT", "ToolOption"), "Shift+Ctrl+O");
    EXPECT_EQ(StoredValue("SHORTCUT", "ObjectDelete"), "");
    EXPECT_EQ(StoredValue("SHORTCUT", "EditOpen"), "");
    EXPECT_EQ(StoredValue("SHORTCUT", "AdminContainer"), "");
    EXPECT_EQ(StoredValue("SHORTCUT", "EditCopy"), "Ctrl+C");
    TfrmMain next(QStringList{});
    next.FormCreate();
    EXPECT_EQ(next.Action("actToolOption")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(next.Action("actDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
}

TEST_F(OptionDialogTest, ADuplicateIsRefusedAndCancelDiscardsTheAssignments)
{
    OpenFromMenu([](TfrmOption& dialog) {
        Page(dialog, "キー操作");
        TqzShortCutTree* tree = dialog.lstShortCut();
        tree->setFocus();
        QTreeWidgetItem* copy = tree->Row(QStringLiteral("actEditCopy"));
        EXPECT_EQ(copy->text(0), "コピー(&C)");
        tree->setCurrentItem(copy);
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(copy->text(1), "Ctrl+C") << "Ctrl+Z belongs to 元に戻す(&U)";
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(copy->text(1), "Ctrl+C") << "its own key again";
        QTest::keyClick(tree, Qt::Key_A);
        EXPECT_EQ(copy->text(1), "Ctrl+C") << "a plain letter";
        for (Qt::Key key : {Qt::Key_F11, Qt::Key_F12, Qt::Key_Delete, Qt::Key_Return})
            QTest::keyClick(tree, key);
        EXPECT_EQ(copy->text(1), "Ctrl+C") << "keys that cannot be assigned";
        QTest::keyClick(tree, Qt::Key_A, Qt::ShiftModifier);
        EXPECT_EQ(copy->text(1), "Shift+A");
        QTest::keyClick(tree, Qt::Key_F1);
        EXPECT_EQ(copy->text(1), "F1") << "F1 reaches the tree";
        // Space on a menu row does nothing.
        QTreeWidgetItem* menu = copy->parent();
        tree->setCurrentItem(menu);
        QTest::keyClick(tree, Qt::Key_Space);
        EXPECT_EQ(menu->text(1), "");
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
    EXPECT_EQ(messages, QStringList{"同じショートカットが既に存在しています。\r\n（元に戻す）"});
    EXPECT_EQ(main->Action("actEditCopy")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
}

// A user command's key is not free for a main window command: refused, naming the command.
TEST_F(OptionDialogTest, AUserCommandsKeyIsRefused)
{
    TqzUserCommandData command;
    command.Name = QStringLiteral("MY REPORT");
    command.ShortCut = 0x4000 | 'K';
    command.SQL = QStringLiteral("SELECT 1 FROM DUAL");
    WriteUserCommandFile(UserCommandPath(command.Name), command);
    OpenFromMenu([](TfrmOption& dialog) {
        Page(dialog, "キー操作");
        TqzShortCutTree* tree = dialog.lstShortCut();
        tree->setFocus();
        QTreeWidgetItem* copy = tree->Row(QStringLiteral("actEditCopy"));
        tree->setCurrentItem(copy);
        QTest::keyClick(tree, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(copy->text(1), "Ctrl+C");
        QTest::keyClick(tree, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(copy->text(1), "Shift+Ctrl+J");
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
    EXPECT_EQ(messages, QStringList{"同じショートカットが既に存在しています。\r\n（MY REPORT）"});
}

// Opening completes a SQL*Plus program that does not exist from the Oracle home, or clears
// it, even when the dialog is then cancelled.
TEST_F(OptionDialogTest, OpeningLooksForSQLPlusBelowTheOracleHome)
{
    const QString home = dir.path() + QStringLiteral("/oracle");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/bin")));
    QFile program(home + QStringLiteral("/bin/sqlplus"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    const QString savedHome = OracleHomePath;
    OracleHomePath = home;
    AppOption.SQLPlus = dir.path() + QStringLiteral("/gone/sqlplus");
    OpenFromMenu([](TfrmOption& dialog) { QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton); });
    EXPECT_EQ(QDir::fromNativeSeparators(AppOption.SQLPlus), home + QStringLiteral("/bin/sqlplus"));

    OracleHomePath = dir.path() + QStringLiteral("/nothing");
    AppOption.SQLPlus = dir.path() + QStringLiteral("/gone/sqlplus");
    OpenFromMenu([](TfrmOption& dialog) {
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtSQLPlus")->text(), "");
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
    EXPECT_EQ(AppOption.SQLPlus, "");
    OracleHomePath = savedHome;
}

// The pickers change nothing when cancelled; a template box loses its trailing separator as
// soon as its button is pressed.
TEST_F(OptionDialogTest, CancelledPickersLeaveTheBoxes)
{
    OpenFromMenu([this](TfrmOption& dialog) {
        QStringList titles;
        ScriptedPrompter pickers([&titles](QDialog& picker) {
            titles << picker.windowTitle();
            return static_cast<int>(QDialog::Rejected);
        });
        Page(dialog, "外部出力");
        auto* form = Control<QLineEdit>(dialog, "txtFormSQL");
        form->setText(dir.path() + QStringLiteral("/forms/"));
        QTest::mouseClick(Control<QWidget>(dialog, "btnFormSQL"), Qt::LeftButton);
        EXPECT_EQ(form->text(), dir.path() + QStringLiteral("/forms"));
        auto* excelDir = Control<QLineEdit>(dialog, "txtExcelDir");
        const QString before = excelDir->text();
        QTest::mouseClick(Control<QWidget>(dialog, "btnExcelDir"), Qt::LeftButton);
        EXPECT_EQ(excelDir->text(), before);
        Page(dialog, "詳細設定");
        QTest::mouseClick(Control<QWidget>(dialog, "btnOracleHome"), Qt::LeftButton);
        QTest::mouseClick(Control<QWidget>(dialog, "btnSQLPlus"), Qt::LeftButton);
        EXPECT_EQ(titles, (QStringList{"フォームファイルの選択", "出力先を選択して下さい。",
                                       "ORACLE_HOME を選択して下さい。", "SQL*Plusの選択"}));
        QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    });
}

// Without the SQL builder its group is hidden and its font sizes, which the user cannot see,
// are not checked.
TEST_F(OptionDialogTest, WithoutTheSqlBuilderItsFontsAreNeitherShownNorChecked)
{
    AppOption.ShowSqlBuilder = false;
    AppOption.DiagramFontSize = 0;
    OpenFromMenu([](TfrmOption& dialog) {
        Page(dialog, "SQL実行");
        EXPECT_FALSE(Control<QWidget>(dialog, "grpSqlBuilder")->isVisible());
        EXPECT_TRUE(Control<QWidget>(dialog, "grpSQLPlus")->isVisible());
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(AppOption.DiagramFontSize, 0) << "written back as shown";
}

} // namespace
