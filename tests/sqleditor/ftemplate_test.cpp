#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/testprompter.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "shell/sqleditorcommands.h"
#include "sqleditor/ftemplate.h"
#include "sqleditor/qzmemo.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Two categories, a template before any of them, a loop of references and two names equal
// but for case.
const QStringList kTemplates = {
    QStringLiteral("【 Loose 】 no category"),
    QStringLiteral("SELECT 'loose' FROM DUAL"),
    QStringLiteral("%%%Queries"),
    QStringLiteral("【 JOIN 】 a join"),
    QStringLiteral("SELECT * FROM A JOIN B ON <ON CLAUSE>"),
    QStringLiteral("【 ON CLAUSE 】 the condition"),
    QStringLiteral("  A.ID = B.ID -- see <join>"),
    QStringLiteral("【 Order 】 first of two"),
    QStringLiteral("ORDER BY 1"),
    QStringLiteral("%%%DDL"),
    QStringLiteral("【 order 】 second of two"),
    QStringLiteral("ORDER BY 2 <nowhere>"),
    QStringLiteral("【 CREATE 】 { table }"),
    QStringLiteral("CREATE TABLE T (ID NUMBER)"),
};

TEST(TemplateFile, ReferencesThatLoopAreShownOnceEach)
{
    TqzTemplateFile file;
    file.SetLines(kTemplates);
    EXPECT_EQ(file.TemplateText(QStringLiteral("JOIN")),
              QStringList({kTemplates[3], kTemplates[4], kTemplates[5], kTemplates[6]}));
    // From the other end of the loop the chosen one comes first.
    EXPECT_EQ(file.TemplateText(QStringLiteral("ON CLAUSE")),
              QStringList({kTemplates[5], kTemplates[6], kTemplates[3], kTemplates[4]}));
    // An unknown reference is skipped; equal names find the first.
    EXPECT_EQ(file.TemplateText(QStringLiteral("ORDER")), QStringList({kTemplates[7], kTemplates[8]}));
    EXPECT_EQ(file.TemplateText(QStringLiteral("nothing")), QStringList());
}

// The templates that travel with the program: every template stands in a category, names are
// unique, and every reference names a template of the file.
TEST(TemplateFile, TheShippedTemplatesAreWhole)
{
    TqzTemplateFile file;
    file.SetLines(
        LoadLinesFromFile(QStringLiteral(QS_SHIPPED_TEMPLATES), TqzTextEncoding(TextEncodingKind::Ansi)));
    QStringList names;
    for (const TqzTemplateNode& category : file.Tree(QString())) {
        EXPECT_TRUE(category.IsCategory) << category.Caption.toStdString();
        EXPECT_FALSE(category.Children.isEmpty()) << category.Caption.toStdString();
        for (const TqzTemplateNode& node : category.Children)
            names << node.Caption;
    }
    EXPECT_GE(names.size(), 20);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    static const QRegularExpression reference(QStringLiteral("<([^<>=]+)>"));
    for (const QString& line : file.Lines()) {
        for (const QRegularExpressionMatch& match : reference.globalMatch(line))
            EXPECT_GE(file.HeaderLine(match.captured(1)), 0) << line.toStdString();
    }
    for (const QString& name : names)
        EXPECT_GE(file.TemplateText(name).size(), 2) << name.toStdString();
}

TEST(TemplateFile, NamesAndHeaders)
{
    EXPECT_EQ(TqzTemplateFile::TemplateName(QStringLiteral("【 A B 】 x 】")), QStringLiteral("A B"));
    EXPECT_EQ(TqzTemplateFile::TemplateName(QStringLiteral("【 no end")), QString());
    EXPECT_TRUE(TqzTemplateFile::IsTemplateLine(QStringLiteral("【 x 】")));
    EXPECT_FALSE(TqzTemplateFile::IsTemplateLine(QStringLiteral("【x 】")));
    EXPECT_EQ(TqzTemplateFile::CategoryCaption(QStringLiteral("%%%DDL")), QStringLiteral("DDL"));
}

// A compact dump of a tree: categories in brackets, templates below them indented.
QString Dump(const QList<TqzTemplateNode>& nodes)
{
    QStringList out;
    for (const TqzTemplateNode& n : nodes) {
        out << (n.IsCategory ? QLatin1Char('[') + n.Caption + QLatin1Char(']') : n.Caption);
        for (const TqzTemplateNode& c : n.Children)
            out << QStringLiteral("  ") + c.Caption;
    }
    return out.join(QLatin1Char('\n'));
}

TEST(TemplateFile, FilterIsCaseSensitiveAndKeepsCategoriesAndLooseTemplates)
{
    TqzTemplateFile file;
    file.SetLines(kTemplates);
    EXPECT_EQ(Dump(file.Tree({})),
              QStringLiteral("Loose\n[Queries]\n  JOIN\n  ON CLAUSE\n  Order\n[DDL]\n  order\n  CREATE"));
    // JOIN holds "A.ID" through its reference; "order" previews the first "Order".
    EXPECT_EQ(Dump(file.Tree(QStringLiteral("A.ID"))),
              QStringLiteral("Loose\n[Queries]\n  JOIN\n  ON CLAUSE\n[DDL]"));
    EXPECT_EQ(Dump(file.Tree(QStringLiteral("ORDER BY 1"))),
              QStringLiteral("Loose\n[Queries]\n  Order\n[DDL]\n  order"));
    EXPECT_EQ(Dump(file.Tree(QStringLiteral("create table"))), QStringLiteral("Loose\n[Queries]\n[DDL]"));
}

class TemplateWindowTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        savedProgramDir = ProgramDir;
        ProgramDir = folders.root() + QLatin1Char('/');
        SaveLinesToFile(kTemplates, ProgramDir + QStringLiteral("Ora19.tpl"),
                        TqzTextEncoding(TextEncodingKind::Utf8));
        SaveLinesToFile({QStringLiteral("%%%Old"), QStringLiteral("【 OLD 】"), QStringLiteral("SELECT 1")},
                        ProgramDir + QStringLiteral("ora11.tpl"), TqzTextEncoding(TextEncodingKind::Utf8));
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmTemplate*>(w))
                delete w;
        }
        ProgramDir = savedProgramDir;
    }
    QString savedProgramDir;
};

TEST_F(TemplateWindowTest, OpensOnTheLastVersionWithTheSelectedWordFiltering)
{
    TfrmTemplate* window = TfrmTemplate::ShowWindow(QStringLiteral("  order by 1 "));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("SQL テンプレート"));
    EXPECT_EQ(window->cmbVersion()->count(), 2);
    EXPECT_EQ(window->cmbVersion()->currentText(), QStringLiteral("ORA19")); // sorts last
    EXPECT_EQ(window->txtFind()->text(), QStringLiteral("ORDER BY 1"));
    QTreeWidget* tree = window->lstTemplate();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 1);
    // The first caption holding the word is chosen; none does here, so the first node
    // stays chosen and the preview is empty.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_TRUE(window->txtSQL()->ReadOnly());
    TEditorBracketCollection* brackets = window->txtSQL()->View()->Brackets();
    ASSERT_GT(brackets->Count(), 0);
    EXPECT_EQ(brackets->BracketItems(0)->LeftBracket(), QStringLiteral("{ "));
}

TEST_F(TemplateWindowTest, ChoosingATemplateShowsItsTextAndReferences)
{
    TfrmTemplate* window = TfrmTemplate::ShowWindow(QString());
    QTreeWidget* tree = window->lstTemplate();
    QTreeWidgetItem* join = tree->topLevelItem(1)->child(0);
    ASSERT_EQ(join->text(0), QStringLiteral("JOIN"));
    tree->setCurrentItem(join);
    // The preview follows after its delay.
    const QString joinText = QStringList({kTemplates[3], kTemplates[4], kTemplates[5], kTemplates[6]})
                                 .join(QStringLiteral("\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->txtSQL()->Text() == joinText; }, 10000))
        << window->txtSQL()->Text().toStdString();
    EXPECT_EQ(window->txtSQL()->Row(), 0);
    // A root-level template previews nothing.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->txtSQL()->Text().isEmpty(); }, 10000));
    // The second "order" shows the first one's text.
    tree->setCurrentItem(tree->topLevelItem(2)->child(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->txtSQL()->Text().startsWith(kTemplates[7]); }, 10000));
}

TEST_F(TemplateWindowTest, FindBoxNarrowsTheTreeOnLeaving)
{
    TfrmTemplate* window = TfrmTemplate::ShowWindow(QString());
    window->txtFind()->setFocus();
    window->txtFind()->setText(QStringLiteral("JOIN"));
    emit window->txtFind()->editingFinished();
    QTreeWidget* tree = window->lstTemplate();
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 2); // JOIN and ON CLAUSE, which refers to it
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("JOIN"));
    EXPECT_TRUE(window->txtSQL()->Text().startsWith(kTemplates[3]));
}

TEST_F(TemplateWindowTest, ChangingTheVersionLoadsThatFile)
{
    TfrmTemplate* window = TfrmTemplate::ShowWindow(QString());
    window->cmbVersion()->setCurrentIndex(0);
    emit window->cmbVersion()->activated(0);
    EXPECT_EQ(window->lstTemplate()->topLevelItemCount(), 1);
    EXPECT_EQ(window->lstTemplate()->topLevelItem(0)->text(0), QStringLiteral("Old"));
    // A file gone since: the error is shown and the tree stays.
    QFile::remove(ProgramDir + QStringLiteral("Ora19.tpl"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    window->cmbVersion()->setCurrentIndex(1);
    emit window->cmbVersion()->activated(1);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(window->lstTemplate()->topLevelItem(0)->text(0), QStringLiteral("Old"));
}

TEST_F(TemplateWindowTest, WithoutTemplateFilesNoWindowOpens)
{
    QDir(ProgramDir).removeRecursively();
    QDir().mkpath(ProgramDir);
    EXPECT_THROW(TfrmTemplate::ShowWindow(QString()), std::exception);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmTemplate*>(w), nullptr);
}

TEST_F(TemplateWindowTest, SizeIsKeptAndAMinimizedWindowComesBackNormal)
{
    TfrmTemplate* window = TfrmTemplate::ShowWindow(QString());
    window->setGeometry(40, 50, 500, 400);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TqzRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\TEMPLATE")));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Width"), 0), 500);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("WindowState"), -1), 0);
    reg.CloseKey();

    TqzRegistry writer;
    ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\TEMPLATE"), false));
    writer.WriteInteger(QStringLiteral("WindowState"), 1);
    writer.CloseKey();
    TfrmTemplate* next = TfrmTemplate::ShowWindow(QString());
    EXPECT_FALSE(next->isMinimized());
    EXPECT_EQ(next->geometry().size(), QSize(500, 400));
}

TEST_F(TemplateWindowTest, TheMainWindowCommandOpensItWithTheEditorsSelection)
{
    RegisterSqlEditorWindows();
    QWidget host;
    auto* memo = new TqzMemo(&host);
    host.show();
    host.activateWindow();
    memo->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    memo->Lines()->SetText(QStringLiteral("select * from emp"));
    memo->SetSelIndex(0, 14);
    memo->SetSelLength(3);
    ASSERT_TRUE(TqzWindowRegistry::instance().Run(QStringLiteral("TfrmTemplate"), nullptr));
    TfrmTemplate* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<TfrmTemplate*>(w))
            window = t;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtFind()->text(), QStringLiteral("EMP"));
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmTemplate"));
    SetSqlEditorFactory(nullptr);
}

} // namespace
