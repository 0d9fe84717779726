// The report definition editor opened from the main window's tool menu and worked with real
// events: a first definition made in an empty folder, the proposed name, the order of the
// validation messages, a rename that leaves only the new file, a type change that empties
// the item lists, and the change questions on tab change and close.

#include "browser/objectlistfixture.h"

#include "browser/generatedentries.h"
#include "browser/reportdefinition.h"
#include "common/testprompter.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzgrid.h"
#include "support/qstringprint.h"
#include "tools/fxlssetup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <deque>
#include <functional>

namespace {

class XLSSetupTest : public ObjectListFixture
{
protected:
    void SetUp() override
    {
        ObjectListFixture::SetUp();
        InstallObjectWindowEntries(*main);
        RegisterXLSSetupDialog();
        main->UpdateActions();
    }
    void TearDown() override
    {
        UnregisterXLSSetupDialog();
        ObjectListFixture::TearDown();
    }

    // Opens the editor as the user does: "ツール(&T)", "レポート出力", "レポート定義の登録(&R)".
    // Message boxes are answered from `answers` in order and their texts kept.
    void OpenFromMenu(const std::function<void(TfrmXLSSetup&)>& work)
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            if (auto* files = qobject_cast<QFileDialog*>(&d)) {
                fileFilters << files->nameFilters();
                return int(QDialog::Rejected);
            }
            if (auto* box = qobject_cast<TqzMessageDialog*>(&d)) {
                messages << box->text();
                if (answers.empty()) {
                    ADD_FAILURE() << "no answer for " << box->text().toStdString();
                    return ScriptedPrompter::press(d, box->buttonIds().front());
                }
                const int answer = answers.front();
                answers.pop_front();
                return ScriptedPrompter::press(d, answer);
            }
            auto& dialog = static_cast<TfrmXLSSetup&>(d);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            work(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                dialog.done(QDialog::Rejected);
            }
            return dialog.result();
        });
        QMenuBar* bar = main->menuBar();
        QMenu* tool = main->Menu(QStringLiteral("mnuTool"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tool->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->isVisible(); }));
        QMenu* reports = main->Menu(QStringLiteral("mnuReportMenu"));
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->actionGeometry(reports->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([reports] { return reports->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actToolReportSetup"));
        EXPECT_TRUE(entry->isEnabled());
        QTest::mouseClick(reports, Qt::LeftButton, {}, reports->actionGeometry(entry).center());
        EXPECT_TRUE(answers.empty()) << answers.size() << " answers left";
    }

    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        // Typed through the input method, as Japanese text arrives.
        QInputMethodEvent input;
        input.setCommitString(text);
        QApplication::sendEvent(box, &input);
    }
    static void ChooseType(TfrmXLSSetup& d, int index)
    {
        QComboBox* box = d.cmbDataType();
        box->setFocus();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void TypeCell(TqzStringGrid* grid, int col, int row, const QString& text)
    {
        grid->setFocus();
        grid->SetCurrentCell(col, row);
        if (TqzInplaceEditor* editor = grid->InplaceEditor()) {
            editor->setText(text);
            editor->InputComplite();
        } else {
            grid->SetEditText(col, row, text);
        }
    }
    static void Trigger(QAction* action)
    {
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    static QStringList Tabs(const TfrmXLSSetup& d)
    {
        QStringList tabs;
        for (int i = 0; i < d.tabReport()->count(); ++i)
            tabs << d.tabReport()->tabText(i);
        return tabs;
    }
    static QStringList Files()
    {
        return QDir(DataDir + QStringLiteral("xlsdef"))
            .entryList({QStringLiteral("*.def")}, QDir::Files, QDir::Name);
    }
    static void Save(const QString& name, const QString& type)
    {
        TqzReportDefinition definition;
        definition.Type = type;
        definition.BodyTop = 3;
        definition.BodyCount = 5;
        definition.Header = {{1, 2, rtSchema}};
        definition.Body = {{1, 1, rtSeq}};
        SaveReportDefinition(name, definition);
    }

    std::deque<int> answers;
    QStringList messages;
    QStringList fileFilters;
};

} // namespace

TEST_F(XLSSetupTest, TheFirstDefinitionIsMadeInAnEmptyFolderAndReadsBack)
{
    OpenFromMenu([](TfrmXLSSetup& d) {
        EXPECT_TRUE(Tabs(d).isEmpty());
        EXPECT_FALSE(d.actAdd()->isEnabled());
        EXPECT_FALSE(d.actDelete()->isEnabled());
        ChooseType(d, 1);
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("テーブル定義"));
        EXPECT_TRUE(d.grpOutputType()->isEnabled());
        Type(d.txtBodyTop(), QStringLiteral("4"));
        Type(d.txtBodyCount(), QStringLiteral("10"));
        Type(d.txtXlsFile(), QStringLiteral("form.xls"));
        QTest::mouseClick(d.rdoOutputType(1), Qt::LeftButton, {},
                          QPoint(8, d.rdoOutputType(1)->height() / 2));
        TypeCell(d.grid(0), 2, 1, QStringLiteral("テーブル名"));
        TypeCell(d.grid(0), 0, 1, QStringLiteral("1"));
        TypeCell(d.grid(0), 1, 1, QStringLiteral("2"));
        EXPECT_EQ(d.grid(0)->RowCount(), 3); // one empty row stays below
        TypeCell(d.grid(2), 2, 1, QStringLiteral("制約・索引名"));
        TypeCell(d.grid(2), 0, 1, QStringLiteral("1"));
        TypeCell(d.grid(2), 1, 1, QStringLiteral("3"));
        // A row without an item is neither checked nor saved.
        TypeCell(d.grid(1), 0, 1, QStringLiteral("x"));
        Trigger(d.actOk());
        EXPECT_EQ(Tabs(d), QStringList{QStringLiteral("テーブル定義")});
        EXPECT_FALSE(d.Changed());
        d.actExit()->trigger();
    });
    const TqzReportDefinition read = ReadReportDefinition(QStringLiteral("テーブル定義"));
    EXPECT_EQ(read.Kind(), rtTable);
    EXPECT_EQ(read.BodyTop, 4);
    EXPECT_EQ(read.BodyCount, 10);
    EXPECT_EQ(read.OutputType, 1);
    EXPECT_EQ(read.XlsFile, QStringLiteral("form.xls"));
    ASSERT_EQ(read.Header.size(), 1);
    EXPECT_EQ(read.Header.first().Kind, rtTableName);
    EXPECT_EQ(read.Header.first().Col, 2);
    EXPECT_TRUE(read.Body.isEmpty());
    ASSERT_EQ(read.Body2.size(), 1);
    EXPECT_EQ(read.Body2.first().Kind, rtConstName);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(XLSSetupTest, ValidationMessagesComeInOrder)
{
    Save(QStringLiteral("テーブル定義"), QStringLiteral("TABLE"));
    Save(QStringLiteral("テーブル定義1"), QStringLiteral("TABLE"));
    OpenFromMenu([this](TfrmXLSSetup& d) {
        Trigger(d.actAdd());
        // The proposal skips the names the tabs carry.
        ChooseType(d, 1);
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("テーブル定義2"));
        struct Step
        {
            std::function<void()> Edit;
            const char* Message;
            QWidget* Focus;
        };
        const Step steps[] = {
            {[&] { Type(d.txtName(), QStringLiteral("  ")); }, "Excel定義名を入力して下さい。", d.txtName()},
            {[&] { Type(d.txtName(), QStringLiteral("a\\b")); }, "Excel定義名に「\\」記号は使用できません。",
             d.txtName()},
            {[&] { Type(d.txtName(), QStringLiteral(" テーブル定義1 ")); },
             "同じExcel定義名が既に存在しています。", d.txtName()},
            // Each number's message names its field.
            {[&] { Type(d.txtName(), QStringLiteral("new")); }, "「明細開始位置」の行の指定が無効です。",
             d.txtBodyTop()},
            {[&] { Type(d.txtBodyTop(), QStringLiteral("2")); }, "「明細行数」の行の指定が無効です。",
             d.txtBodyCount()},
            {[&] {
                 Type(d.txtBodyCount(), QStringLiteral("3"));
                 TypeCell(d.grid(0), 2, 1, QStringLiteral("スキーマ"));
                 TypeCell(d.grid(0), 0, 1, QStringLiteral("x"));
             },
             "「見出部」の行の指定が無効です。", d.grid(0)},
            {[&] {
                 TypeCell(d.grid(0), 0, 1, QStringLiteral("1"));
                 TypeCell(d.grid(0), 1, 1, QStringLiteral("1"));
                 TypeCell(d.grid(1), 2, 1, QStringLiteral("カラム名"));
                 TypeCell(d.grid(1), 0, 1, QStringLiteral("0"));
             },
             "「明細部1」の行の指定が無効です。", d.grid(1)},
            {[&] { TypeCell(d.grid(1), 0, 1, QStringLiteral("1")); }, "「明細部1」の桁の指定が無効です。",
             d.grid(1)},
            {[&] {
                 TypeCell(d.grid(1), 1, 1, QStringLiteral("1"));
                 TypeCell(d.grid(2), 2, 1, QStringLiteral("制約・索引名"));
                 TypeCell(d.grid(2), 0, 1, QStringLiteral("1"));
             },
             "「明細部2」の桁の指定が無効です。", d.grid(2)},
        };
        for (const Step& step : steps) {
            step.Edit();
            answers = {IDOK};
            messages.clear();
            Trigger(d.actOk());
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(step.Message)});
            EXPECT_TRUE(step.Focus->hasFocus() || step.Focus->isAncestorOf(QApplication::focusWidget()))
                << step.Message;
            EXPECT_TRUE(d.Changed());
        }
        TypeCell(d.grid(2), 1, 1, QStringLiteral("2"));
        messages.clear();
        Trigger(d.actOk());
        EXPECT_TRUE(messages.isEmpty());
        d.actExit()->trigger();
    });
    EXPECT_TRUE(QFile::exists(ReportDefinitionPath(QStringLiteral("new"))));
}

TEST_F(XLSSetupTest, NoTypeIsTheFirstMessage)
{
    OpenFromMenu([this](TfrmXLSSetup& d) {
        Type(d.txtName(), QStringLiteral("x"));
        answers = {IDOK};
        Trigger(d.actOk());
        EXPECT_EQ(messages, QStringList{QStringLiteral("定義タイプを入力して下さい。")});
        answers = {IDNO};
        d.actExit()->trigger();
    });
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(XLSSetupTest, RenamingLeavesOnlyTheNewFileAndATypeChangeEmptiesTheLists)
{
    Save(QStringLiteral("old"), QStringLiteral("TABLE"));
    OpenFromMenu([this](TfrmXLSSetup& d) {
        EXPECT_EQ(d.grid(0)->Cells(2, 1), QStringLiteral("スキーマ"));
        Type(d.txtName(), QStringLiteral("renamed"));
        Trigger(d.actOk());
        EXPECT_EQ(Tabs(d), QStringList{QStringLiteral("renamed")});

        ChooseType(d, 2);
        EXPECT_TRUE(d.Changed());
        for (int part = 0; part < 3; ++part) {
            EXPECT_EQ(d.grid(part)->RowCount(), 2) << part;
            EXPECT_TRUE(d.grid(part)->Cells(2, 1).isEmpty()) << part;
        }
        answers = {IDYES};
        d.actRefresh()->trigger();
        EXPECT_EQ(d.grid(0)->Cells(2, 1), QStringLiteral("スキーマ"));
        // A trailing blank keeps the definition's file.
        Type(d.txtName(), QStringLiteral("renamed "));
        Trigger(d.actOk());
        d.actExit()->trigger();
    });
    EXPECT_EQ(Files(), QStringList{QStringLiteral("renamed.def")});
}

TEST_F(XLSSetupTest, TheChangeQuestionGuardsTabChangesAndClosing)
{
    Save(QStringLiteral("a"), QStringLiteral("OBJECT"));
    Save(QStringLiteral("b"), QStringLiteral("VIEW"));
    OpenFromMenu([this](TfrmXLSSetup& d) {
        EXPECT_FALSE(d.grpOutputType()->isEnabled());
        Type(d.txtXlsFile(), QStringLiteral("edited.xls"));
        // Cancel keeps the tab and the edit.
        answers = {IDCANCEL};
        QTest::keyClick(&d, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(d.tabReport()->currentIndex(), 0);
        EXPECT_EQ(d.txtXlsFile()->text(), QStringLiteral("edited.xls"));
        // No drops the edit and shows the other definition.
        answers = {IDNO};
        QTest::keyClick(&d, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(d.tabReport()->currentIndex(), 1);
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("b"));
        EXPECT_TRUE(d.grpOutputType()->isEnabled());
        EXPECT_FALSE(d.Changed());
        // Yes saves and shows the first definition.
        Type(d.txtXlsFile(), QStringLiteral("b.xls"));
        answers = {IDYES};
        QTest::keyClick(&d, Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(d.tabReport()->currentIndex(), 0);
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("a"));
        // Closing: Cancel stays, Yes saves and closes.
        Type(d.txtXlsFile(), QStringLiteral("a.xls"));
        answers = {IDCANCEL};
        d.actExit()->trigger();
        EXPECT_TRUE(d.isVisible());
        answers = {IDYES};
        d.actExit()->trigger();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(ReadReportDefinition(QStringLiteral("b")).XlsFile, QStringLiteral("b.xls"));
    EXPECT_EQ(ReadReportDefinition(QStringLiteral("a")).XlsFile, QStringLiteral("a.xls"));
    const QStringList expected(3, QStringLiteral("情報が変更されています。保存しますか？"));
    EXPECT_EQ(messages.mid(0, 3), expected);
}

TEST_F(XLSSetupTest, DeletingAsksAndNoKeepsTheFile)
{
    Save(QStringLiteral("a"), QStringLiteral("OBJECT"));
    OpenFromMenu([this](TfrmXLSSetup& d) {
        answers = {IDNO};
        Trigger(d.actDelete());
        EXPECT_EQ(Tabs(d), QStringList{QStringLiteral("a")});
        answers = {IDYES};
        Trigger(d.actDelete());
        EXPECT_TRUE(Tabs(d).isEmpty());
        d.actExit()->trigger();
    });
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("このExcel定義を削除しますか？")));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(XLSSetupTest, ThePlaceAndTheColumnWidthsAreKeptForTheNextOpening)
{
    OpenFromMenu([](TfrmXLSSetup& d) {
        d.setGeometry(40, 30, 900, 640);
        d.grid(0)->setColumnWidth(2, 170);
        d.grid(2)->setColumnWidth(0, 61);
        d.actExit()->trigger();
    });
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("XLSSETUP"), QStringLiteral("Width"), 0), 900);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("XLSSETUP"), QStringLiteral("HEADER2"), 0), 170);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("XLSSETUP"), QStringLiteral("BODY20"), 0), 61);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("XLSSETUP"), QStringLiteral("BODY11"), 0), 50);
    OpenFromMenu([](TfrmXLSSetup& d) {
        EXPECT_EQ(d.size(), QSize(900, 640));
        EXPECT_EQ(d.grid(0)->columnWidth(2), 170);
        EXPECT_EQ(d.grid(2)->columnWidth(0), 61);
        EXPECT_EQ(d.grid(1)->columnWidth(2), 153);
        d.actExit()->trigger();
    });
}

TEST_F(XLSSetupTest, TheTemplateDialogShowsTheFilesOfTheExcelExtensionOption)
{
    const QString kept = ExcelFilter;
    for (const QString& filter :
         {QStringLiteral("Excelファイル(*.xls)|*.xls"), QStringLiteral("Excelファイル(*.xlsx)|*.xlsx")}) {
        ExcelFilter = filter;
        OpenFromMenu([](TfrmXLSSetup& d) {
            QTest::mouseClick(d.findChild<QWidget*>(QStringLiteral("btnXLSFile")), Qt::LeftButton);
            d.actExit()->trigger();
        });
    }
    ExcelFilter = kept;
    EXPECT_EQ(
        fileFilters,
        (QStringList{QStringLiteral("Excelファイル(*.xls)"), QStringLiteral("すべてのファイル(*.*)"),
                     QStringLiteral("Excelファイル(*.xlsx)"), QStringLiteral("すべてのファイル(*.*)")}));
}

TEST_F(XLSSetupTest, AFileWithTwoLayoutElementsShowsTheLastOnesFieldsAndTheItemsOfBoth)
{
    const auto element = [](const char* type, const char* top, const char* item) {
        return QStringLiteral("<XLSDEF XLSFILE=\"%1.xlsx\" BODYTOP=\"%2\" BODYCOUNT=\"1\" OUTPUTTYPE=\"0\" "
                              "TYPE=\"%1\"><HEADER NAME=\"%3\" ROW=\"1\" COL=\"2\"/></XLSDEF>")
            .arg(QLatin1String(type), QLatin1String(top), QLatin1String(item));
    };
    const auto write = [](const QString& name, const QString& elements) {
        QDir().mkpath(DataDir + QStringLiteral("xlsdef"));
        QFile file(ReportDefinitionPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            (QStringLiteral("<QZDOC QZDOC-VERSION=\"2\">") + elements + QStringLiteral("</QZDOC>")).toUtf8());
    };
    write(QStringLiteral("a"), element("TABLE", "3", "SCHEMA") + element("TABLE", "7", "TABLENAME"));
    write(QStringLiteral("b"), element("TABLE", "3", "SCHEMA") + element("VIEW", "9", "VIEWNAME"));
    const auto headerItems = [](const TfrmXLSSetup& d) {
        QStringList items;
        for (int row = 1; row < d.grid(0)->RowCount() - 1; ++row)
            items << d.grid(0)->Cells(2, row);
        return items;
    };
    OpenFromMenu([&](TfrmXLSSetup& d) {
        EXPECT_EQ(d.txtBodyTop()->text(), QStringLiteral("7"));
        EXPECT_EQ(headerItems(d), (QStringList{QStringLiteral("スキーマ"), QStringLiteral("テーブル名")}));
        EXPECT_FALSE(d.Changed());
        d.tabReport()->setCurrentIndex(1);
        // The second element's other type empties the lists of the first.
        EXPECT_EQ(d.txtBodyTop()->text(), QStringLiteral("9"));
        EXPECT_EQ(d.txtXlsFile()->text(), QStringLiteral("VIEW.xlsx"));
        EXPECT_EQ(d.cmbDataType()->currentText(), QStringLiteral("ビュー定義"));
        EXPECT_EQ(headerItems(d), QStringList{QStringLiteral("ビュー名")});
        EXPECT_FALSE(d.Changed());
        d.actExit()->trigger();
    });
    EXPECT_EQ(ReadReportDefinition(QStringLiteral("b")).BodyTop, 3);
    EXPECT_EQ(ReadLastReportDefinition(QStringLiteral("b")).BodyTop, 9);
}
