#include "shell/qzhhelp.h"

#include "common/testprompter.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

namespace {

// A help object whose browser, pop-up and message box are recorders.
class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        help.setHelpFile(dir.path());
        help.OpenUrl = [this](const QUrl& url) {
            opened << url;
            return browserWorks;
        };
        help.ShowPopup = [this](const QPoint& pos, const QString& text) { popups << qMakePair(pos, text); };
        help.ShowError = [this](const QString& text) { errors << text; };
    }

    void page(const QString& name, const QByteArray& text = "<html></html>")
    {
        TestEnv::writeFile(dir.filePath(name), text);
    }

    bool request(quint16 command, qintptr data)
    {
        bool callHelp = true;
        EXPECT_FALSE(help.OnApplicationHelp(command, data, callHelp));
        return callHelp;
    }

    QTemporaryDir dir;
    THTMLHelp help;
    bool browserWorks = true;
    QList<QUrl> opened;
    QList<QPair<QPoint, QString>> popups;
    QStringList errors;
};

TEST_F(HelpTest, ContextNumbersOpenTheirPages)
{
    page(QStringLiteral("200.html"));
    page(QStringLiteral("index.html"));

    EXPECT_FALSE(request(THTMLHelp::HELP_CONTEXT, 200));
    EXPECT_FALSE(request(THTMLHelp::HELP_CONTENTS, 0));
    EXPECT_FALSE(request(THTMLHelp::HELP_FINDER, 0));
    const QList<QUrl> expected = {QUrl::fromLocalFile(dir.filePath(QStringLiteral("200.html"))),
                                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("index.html"))),
                                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("index.html")))};
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(errors.isEmpty());

    // Commands without a page do nothing, but the request is still answered.
    EXPECT_FALSE(request(2, 0));
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(HelpTest, AMissingPageOrABrowserFailureIsReported)
{
    request(THTMLHelp::HELP_CONTEXT, 99999);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("ヘルプページが見つかりません。")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("99999.html")));

    page(QStringLiteral("200.html"));
    browserWorks = false;
    request(THTMLHelp::HELP_CONTEXT, 200);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("ヘルプページを開けませんでした。")));
}

TEST_F(HelpTest, APopupFallsBackToItsTextAtTheGivenPosition)
{
    page(QStringLiteral("300.html"));
    page(QStringLiteral("cshelp.txt"),
         ".topic 100\nFirst text.\n\n.topic 4711\n接続先のデータベース名です。\n"
         "二行目。\n.topic 5\nOther.\n");

    request(THTMLHelp::HELP_SETPOPUP_POS, (240 << 16) | 130);
    EXPECT_EQ(help.popupPos(), QPoint(130, 240));

    request(THTMLHelp::HELP_CONTEXTPOPUP, 4711);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0].first, QPoint(130, 240));
    EXPECT_EQ(popups[0].second, QStringLiteral("接続先のデータベース名です。\n二行目。"));

    // A context that is a page opens the page; one with neither shows nothing, silently.
    request(THTMLHelp::HELP_CONTEXTPOPUP, 300);
    request(THTMLHelp::HELP_CONTEXTPOPUP, 777);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("300.html")))});
    EXPECT_EQ(popups.size(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HelpTest, AHelpFileThatIsNotAFolderOfPagesIsLeftAlone)
{
    help.setHelpFile(dir.filePath(QStringLiteral("QZ.HLP")));
    page(QStringLiteral("QZ.HLP"), "old help");
    EXPECT_TRUE(request(THTMLHelp::HELP_CONTEXT, 200));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HelpTest, WithoutAHelpFileTheFolderBesideTheProgramIsUsed)
{
    const bool wasSet = qEnvironmentVariableIsSet("QUILLSTONE_PROGRAM_DIR");
    const QByteArray saved = qgetenv("QUILLSTONE_PROGRAM_DIR");
    qputenv("QUILLSTONE_PROGRAM_DIR", dir.path().toLocal8Bit());
    THTMLHelp plain;
    EXPECT_EQ(plain.helpFile(), dir.filePath(QStringLiteral("help")));
    plain.OpenUrl = [&](const QUrl&) { return true; };
    bool callHelp = true;
    {
        // Through the program's own message box, with the error icon.
        ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
        plain.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 200, callHelp);
        EXPECT_FALSE(callHelp);
        ASSERT_EQ(prompter.count(), 1) << "a program installed without its help folder says so";
        EXPECT_TRUE(prompter.texts().at(0).contains(QStringLiteral("200.html")));
        EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Error);
    }

    QDir(dir.path()).mkpath(QStringLiteral("help"));
    TestEnv::writeFile(dir.filePath(QStringLiteral("help/200.html")), "<html></html>");
    ScriptedPrompter noMessage;
    plain.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 200, callHelp);
    EXPECT_EQ(noMessage.count(), 0);
    EXPECT_EQ(plain.contextUrl(200), QUrl::fromLocalFile(dir.filePath(QStringLiteral("help/200.html"))));
    if (wasSet)
        qputenv("QUILLSTONE_PROGRAM_DIR", saved);
    else
        qunsetenv("QUILLSTONE_PROGRAM_DIR");
}

// Without a browser of its own the help shows its pages in the help window: one window, whose
// links and back, forward and contents commands move between the pages.
TEST(HelpWindow, PagesShowInOneWindowThatFollowsTheirLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestEnv::writeFile(dir.filePath(QStringLiteral("index.html")),
                       "<html><head><title>目次</title></head><body>"
                       "<p><a href=\"200.html\">ログオン</a></p></body></html>");
    TestEnv::writeFile(dir.filePath(QStringLiteral("200.html")),
                       "<html><head><title>ログオン</title></head><body><h1>ログオン</h1>"
                       "<p>接続先を選びます。</p></body></html>");
    THTMLHelp help;
    help.setHelpFile(dir.path());
    QStringList errors;
    help.ShowError = [&](const QString& text) { errors << text; };
    bool callHelp = true;

    help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 200, callHelp);
    THelpViewer* viewer = help.Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("ログオン"));
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains(QStringLiteral("接続先を選びます。")));

    const auto command = [&](const QString& text) {
        for (QAction* action : viewer->findChild<QToolBar*>()->actions()) {
            if (action->text() == text)
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(command(QStringLiteral("目次")), nullptr);
    EXPECT_FALSE(command(QStringLiteral("戻る"))->isEnabled());
    command(QStringLiteral("目次"))->trigger();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("目次"));
    EXPECT_TRUE(command(QStringLiteral("戻る"))->isEnabled());
    command(QStringLiteral("戻る"))->trigger();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("ログオン"));
    command(QStringLiteral("進む"))->trigger();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("目次"));

    // The contents page's link, reached with the keyboard as a reader would.
    viewer->Browser()->setFocus();
    QTest::keyClick(viewer->Browser(), Qt::Key_Tab);
    QTest::keyClick(viewer->Browser(), Qt::Key_Return);
    EXPECT_EQ(viewer->Browser()->source(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("200.html"))));

    help.OnApplicationHelp(THTMLHelp::HELP_CONTENTS, 0, callHelp);
    EXPECT_EQ(help.Viewer(), viewer) << "one help window for every request";
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("目次"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST(ShippedHelp, EveryPageNamesItsWindowAndTheContentsLinkThemAll)
{
    const QDir folder(QStringLiteral(QS_HELP_SOURCE_DIR));
    const QString contents =
        QString::fromUtf8(TestEnv::readFile(folder.filePath(QStringLiteral("index.html"))));
    ASSERT_FALSE(contents.isEmpty());
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    EXPECT_GT(pages.size(), 1);
    for (const QString& name : pages) {
        if (name == QLatin1String("index.html"))
            continue;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.html$")).match(name).hasMatch())
            << name.toStdString();
        const QString text = QString::fromUtf8(TestEnv::readFile(folder.filePath(name)));
        const auto title = QRegularExpression(QStringLiteral("<h1>(.+)</h1>")).match(text);
        ASSERT_TRUE(title.hasMatch()) << name.toStdString();
        EXPECT_TRUE(contents.contains(QStringLiteral("<a href=\"%1\">%2</a>").arg(name, title.captured(1))))
            << name.toStdString();
    }
    // The windows of the program: main window, logon dialog, object window.
    EXPECT_TRUE(pages.contains(QStringLiteral("100.html")));
    EXPECT_TRUE(pages.contains(QStringLiteral("200.html")));
    EXPECT_TRUE(pages.contains(QStringLiteral("10100.html")));
}

} // namespace
