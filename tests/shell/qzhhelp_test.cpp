/*
 * Checks how THTMLHelp turns a help command and a context number into a page such as 200.html in
 * the help folder and shows it. Most tests replace its callbacks with recorders, so no browser or
 * message box appears; one leaves OpenUrl unset to exercise the built-in help window. Requests
 * come either straight through OnApplicationHelp or from F1 pressed in a window, where the
 * "helpContext" property supplies the number. The ShippedHelp tests read the real help pages and
 * program sources from folders fixed at build time, so a context number without a page, or a page
 * the contents do not link, fails here.
 */
#include "shell/qzhhelp.h"

#include "common/testprompter.h"
#include "support/testenv.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

namespace {

// A help object whose browser, pop-up and message box are recorders.
class HelpTest : public ::testing::Test
{
protected:
    // Points the help at an empty temporary folder. Pages are added by each test, so a page exists
    // only where a test has written it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        help.setHelpFile(dir.path());
        // The address is recorded before the result is returned, so a failing browser still leaves
        // an entry. browserWorks is read at call time and can be switched within a test.
        help.OpenUrl = [this](const QUrl& url) {
            opened << url;
            return browserWorks;
        };
        help.ShowPopup = [this](const QPoint& pos, const QString& text) { popups << qMakePair(pos, text); };
        help.ShowError = [this](const QString& text) { errors << text; };
    }

    // The default text is a bare page, enough for tests that only need the file to exist.
    void page(const QString& name, const QByteArray& text = "<html></html>")
    {
        TestEnv::writeFile(dir.filePath(name), text);
    }

    // Returns callHelp, not the result of OnApplicationHelp, which is expected to be false each
    // time. callHelp starts as true, and false afterwards means that the help has dealt with the
    // request itself.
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
    // The contents and finder commands both lead to index.html and take no notice of the number.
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
    // Without a file the browser is never asked, and the message names the page that was looked
    // for.
    request(THTMLHelp::HELP_CONTEXT, 99999);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("ヘルプページが見つかりません。")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("99999.html")));

    page(QStringLiteral("200.html"));
    // The page now exists, so the failure comes from OpenUrl returning false and gives a different
    // message. The errors add up, which makes this one errors[1].
    browserWorks = false;
    request(THTMLHelp::HELP_CONTEXT, 200);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("ヘルプページを開けませんでした。")));
}

TEST_F(HelpTest, APopupFallsBackToItsTextAtTheGivenPosition)
{
    page(QStringLiteral("300.html"));
    // In this text file a line ".topic N" starts an entry, which runs up to the next such line.
    // Topic 4711 sits between two others, so reading too far in either direction would show in the
    // result.
    page(QStringLiteral("cshelp.txt"),
         ".topic 100\nFirst text.\n\n.topic 4711\n接続先のデータベース名です。\n"
         "二行目。\n.topic 5\nOther.\n");

    // The position is packed into one number, y in the high 16 bits and x in the low 16: (240 <<
    // 16) | 130 is 15728770, which unpacks to x 130 and y 240.
    request(THTMLHelp::HELP_SETPOPUP_POS, (240 << 16) | 130);
    EXPECT_EQ(help.popupPos(), QPoint(130, 240));

    request(THTMLHelp::HELP_CONTEXTPOPUP, 4711);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0].first, QPoint(130, 240));
    // The line break inside the entry is kept, and the one before the next ".topic" is dropped.
    EXPECT_EQ(popups[0].second, QStringLiteral("接続先のデータベース名です。\n二行目。"));

    // A context that is a page opens the page; one with neither shows nothing, silently.
    request(THTMLHelp::HELP_CONTEXTPOPUP, 300);
    request(THTMLHelp::HELP_CONTEXTPOPUP, 777);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("300.html")))});
    EXPECT_EQ(popups.size(), 1);
    // An unknown pop-up number such as 777 stays silent, unlike HELP_CONTEXT, which reports a
    // missing page.
    EXPECT_TRUE(errors.isEmpty());
}

// When the help path is an ordinary file, callHelp stays true, so the request is left unanswered
// and no error is shown. A missing folder is handled differently: the next test expects an error
// and callHelp set to false.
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
    // Remembered apart from the value, so that the end of the test can tell a variable that was
    // unset from one that was empty.
    const bool wasSet = qEnvironmentVariableIsSet("QUILLSTONE_PROGRAM_DIR");
    const QByteArray saved = qgetenv("QUILLSTONE_PROGRAM_DIR");
    // Must be set before the help object works out its default folder, which is "help" below this
    // directory.
    qputenv("QUILLSTONE_PROGRAM_DIR", dir.path().toLocal8Bit());
    THTMLHelp plain;
    EXPECT_EQ(plain.helpFile(), dir.filePath(QStringLiteral("help")));
    // Keeps the page from opening in a window. ShowError is left alone on purpose, so the error
    // takes its default way through the message box.
    plain.OpenUrl = [&](const QUrl&) { return true; };
    bool callHelp = true;
    {
        // Through the program's own message box, with the error icon.
        ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
        // The "help" folder does not exist yet. The inner block ends this prompter before the next
        // one is set up, so the two counts stay apart.
        plain.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 200, callHelp);
        EXPECT_FALSE(callHelp);
        ASSERT_EQ(prompter.count(), 1) << "a program installed without its help folder says so";
        EXPECT_TRUE(prompter.texts().at(0).contains(QStringLiteral("200.html")));
        EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Error);
    }

    // The folder appears after the object was made and had already failed once, so the second
    // request must look at the disk again.
    QDir(dir.path()).mkpath(QStringLiteral("help"));
    TestEnv::writeFile(dir.filePath(QStringLiteral("help/200.html")), "<html></html>");
    ScriptedPrompter noMessage;
    plain.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 200, callHelp);
    EXPECT_EQ(noMessage.count(), 0);
    EXPECT_EQ(plain.contextUrl(200), QUrl::fromLocalFile(dir.filePath(QStringLiteral("help/200.html"))));
    // The variable belongs to the whole process, so tests that run later would otherwise inherit
    // the temporary folder.
    if (wasSet)
        qputenv("QUILLSTONE_PROGRAM_DIR", saved);
    else
        qunsetenv("QUILLSTONE_PROGRAM_DIR");
}

// Without a browser of its own the help shows its pages in the help window: one window, whose
// links and back, forward and contents commands move between the pages.
TEST(HelpWindow, PagesShowInOneWindowThatFollowsTheirLinks)
{
    // No OpenUrl is set in this test, which is what brings up the help window.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The page titles matter: the window takes its caption from them, and the checks below tell
    // the pages apart by it.
    TestEnv::writeFile(dir.filePath(QStringLiteral("index.html")),
                       "<html><head><title>目次</title></head><body>"
                       "<p><a href=\"200.html\">ログオン</a></p></body></html>");
    TestEnv::writeFile(dir.filePath(QStringLiteral("200.html")),
                       "<html><head><title>ログオン</title></head><body><h1>ログオン</h1>"
                       "<p>接続先を選びます。</p></body></html>");
    THTMLHelp help;
    help.setHelpFile(dir.path());
    QStringList errors;
    // Recorded so that a failure shows up in the last check and does not stop the test at a
    // message box.
    help.ShowError = [&](const QString& text) { errors << text; };
    bool callHelp = true;

    help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 200, callHelp);
    THelpViewer* viewer = help.Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("ログオン"));
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains(QStringLiteral("接続先を選びます。")));

    // Finds a tool bar command by its caption and gives null when there is none. Each use looks it
    // up afresh.
    const auto command = [&](const QString& text) {
        for (QAction* action : viewer->findChild<QToolBar*>()->actions()) {
            if (action->text() == text)
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(command(QStringLiteral("目次")), nullptr);
    // The window opened directly on 200.html, so there is nothing to go back to until another page
    // has been shown.
    EXPECT_FALSE(command(QStringLiteral("戻る"))->isEnabled());
    // The history runs 200.html, index.html; back returns to the first and forward to the second,
    // which leaves the contents page showing for the link below.
    command(QStringLiteral("目次"))->trigger();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("目次"));
    EXPECT_TRUE(command(QStringLiteral("戻る"))->isEnabled());
    command(QStringLiteral("戻る"))->trigger();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("ログオン"));
    command(QStringLiteral("進む"))->trigger();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("目次"));

    // The contents page's link, reached with the keyboard as a reader would.
    viewer->Browser()->setFocus();
    // In a QTextBrowser, Tab moves to the next link, here the only one, and Return follows it.
    QTest::keyClick(viewer->Browser(), Qt::Key_Tab);
    QTest::keyClick(viewer->Browser(), Qt::Key_Return);
    EXPECT_EQ(viewer->Browser()->source(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("200.html"))));

    // F1 in the help window leaves the reader on the page.
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    viewer->Browser()->setFocus();
    // The page has to stay the same. A fall-back to the contents, which F1 gives where no window
    // carries a context, would replace it with index.html.
    QTest::keyPress(viewer->Browser(), Qt::Key_F1);
    QTest::keyRelease(viewer->Browser(), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(viewer->Browser()->source(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("200.html"))));

    help.OnApplicationHelp(THTMLHelp::HELP_CONTENTS, 0, callHelp);
    EXPECT_EQ(help.Viewer(), viewer) << "one help window for every request";
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("目次"));
    EXPECT_TRUE(errors.isEmpty());
}

// Ties the page names, their headings and the contents page together, so renaming a page or its
// heading also means changing index.html.
TEST(ShippedHelp, EveryPageNamesItsWindowAndTheContentsLinkThemAll)
{
    const QDir folder(QStringLiteral(QS_HELP_SOURCE_DIR));
    const QString contents =
        QString::fromUtf8(TestEnv::readFile(folder.filePath(QStringLiteral("index.html"))));
    ASSERT_FALSE(contents.isEmpty());
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    EXPECT_GT(pages.size(), 1);
    for (const QString& name : pages) {
        // The contents page has no number and need not link to itself.
        if (name == QLatin1String("index.html"))
            continue;
        // A page is found by its context number alone, so a file name that is not digits plus
        // ".html" could not be reached by a number.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.html$")).match(name).hasMatch())
            << name.toStdString();
        const QString text = QString::fromUtf8(TestEnv::readFile(folder.filePath(name)));
        // The dot does not match a line break, so the heading has to open and close on one line.
        const auto title = QRegularExpression(QStringLiteral("<h1>(.+)</h1>")).match(text);
        ASSERT_TRUE(title.hasMatch()) << name.toStdString();
        // The link text must equal the heading exactly: a page 200.html headed ログオン needs an entry
        // with that file name and that word.
        EXPECT_TRUE(contents.contains(QStringLiteral("<a href=\"%1\">%2</a>").arg(name, title.captured(1))))
            << name.toStdString();
    }
    // The windows of the program: main window, logon dialog, object window.
    EXPECT_TRUE(pages.contains(QStringLiteral("100.html")));
    EXPECT_TRUE(pages.contains(QStringLiteral("200.html")));
    EXPECT_TRUE(pages.contains(QStringLiteral("10100.html")));
}

// The help context numbers the program's sources give their windows and help buttons: the
// "helpContext" property, the help requests, the editors' kind tables and the constants they
// name. A name the scan cannot resolve to a number fails, so none slips by unchecked.
QMap<int, QStringList> HelpContextsInTheSources(QStringList& unresolved)
{
    // Two forms are searched for. The first captures the value given to the "helpContext"
    // property, the second the word between HELP_CONTEXT and the next comma. The value may be a
    // number, a name or a dotted member, so setProperty("helpContext", 30100) gives 30100.
    const QRegularExpression uses(QStringLiteral(
        R"re(setProperty\(\s*"helpContext"\s*,\s*([\w.]+)\s*\)|HELP_CONTEXT\s*,\s*([\w.]+)\s*,)re"));
    // Captures the number that stands directly before QSize in a TqzEditorKind initializer. The
    // search stops at a semicolon, so it cannot run on into a later statement, but it may cross
    // lines.
    const QRegularExpression kinds(
        QStringLiteral(R"re(TqzEditorKind\s+\w+\s*\{[^;]*?,\s*(\d+)\s*,\s*QSize)re"));
    QMap<int, QStringList> found;
    QDirIterator files(QStringLiteral(QS_PROGRAM_SOURCE_DIR),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString text = QString::fromUtf8(TestEnv::readFile(path));
        const QString name = QFileInfo(path).fileName();
        // A file that uses the same number twice is listed twice; the names serve only the failure
        // message.
        for (auto m = kinds.globalMatch(text); m.hasNext();)
            found[m.next().captured(1).toInt()] << name;
        for (auto m = uses.globalMatch(text); m.hasNext();) {
            const auto use = m.next();
            // Just one of the two groups is filled, depending on which form matched.
            const QString value = use.captured(1).isEmpty() ? use.captured(2) : use.captured(1);
            if (value == QLatin1String("context") || value.contains(QLatin1Char('.')) ||
                value == QLatin1String("data"))
                continue; // passed on from a caller or a kind table, checked where it is given
            // A name makes toInt fail and leaves this flag false, which sends it on to the
            // constant lookup.
            bool number = false;
            int context = value.toInt(&number);
            if (!number) {
                // Looks in the same file for the name followed by "= digits;", so a line ending in
                // "name = 50;" gives 50. A constant defined in another file is not found and ends
                // up in unresolved.
                const auto constant = QRegularExpression(QRegularExpression::escape(value) +
                                                         QStringLiteral(R"(\s*=\s*(\d+)\s*;)"))
                                          .match(text);
                if (!constant.hasMatch()) {
                    // Kept as file name and value, so the failing test can say where to look. The
                    // scan carries on and reports all such names at once.
                    unresolved << name + QStringLiteral(": ") + value;
                    continue;
                }
                context = constant.captured(1).toInt();
            }
            found[context] << name;
        }
    }
    return found;
}

// Sends each context number found in the sources through the help object, set to the shipped
// folder, and expects a page for each one.
TEST(ShippedHelp, EveryHelpContextTheProgramUsesHasAPage)
{
    QStringList unresolved;
    const QMap<int, QStringList> contexts = HelpContextsInTheSources(unresolved);
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(QLatin1Char('\n')).toStdString();
    // The scan sees the windows it must: the main window, the SQL window, a kind table's
    // editor, a help button's constant.
    for (const int known : {100, 30100, 10200, 20400, 50})
        EXPECT_TRUE(contexts.contains(known)) << known;
    THTMLHelp help;
    help.setHelpFile(QStringLiteral(QS_HELP_SOURCE_DIR));
    QList<QUrl> opened;
    QStringList errors;
    help.OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    help.ShowError = [&](const QString& text) { errors << text; };
    for (auto it = contexts.cbegin(); it != contexts.cend(); ++it) {
        // Cleared each round, so that a missing page is reported only for its own number and the
        // files that use it.
        errors.clear();
        bool callHelp = true;
        help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, it.key(), callHelp);
        EXPECT_TRUE(errors.isEmpty())
            << it.key() << " (" << it.value().join(QStringLiteral(", ")).toStdString() << ") has no page";
    }
    // The map's keys are distinct, so the sizes agree when each number has opened exactly one
    // page.
    EXPECT_EQ(opened.size(), contexts.size());
    // A lower bound, so that a scan that has stopped recognising most uses cannot pass merely
    // because the few numbers left have pages.
    EXPECT_GE(opened.size(), 30);
}

// F1 in a window of the program, the main window with a child window and a modal dialog on
// top, reaches the help as the platform's help key: alone it opens the page of the control's
// window; with a modifier, or taken by a control or a shortcut, it does not.
class HelpKeyTest : public ::testing::Test
{
protected:
    // Builds the nesting the tests rely on: the editor sits in the child window, context 30100,
    // which sits in the main window, context 100. The pages for those numbers and for the dialog's
    // 51100 are written first, so an error would mean a wrong number.
    void SetUp() override
    {
        help.OpenUrl = [this](const QUrl& url) {
            // Keeps only the file name, so the expected values need not include the temporary
            // path.
            opened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        };
        help.ShowError = [this](const QString& text) { errors << text; };
        for (const char* page : {"index.html", "100.html", "30100.html", "51100.html"})
            TestEnv::writeFile(dir.filePath(QString::fromLatin1(page)), "<html></html>");
        help.setHelpFile(dir.path());
        main.setProperty("helpContext", 100);
        main.setCentralWidget(mdi);
        child->setProperty("helpContext", 30100);
        editor = new QLineEdit(child);
        // Both the area and the child now have Qt parents and are deleted with the main window, so
        // the fixture deletes neither.
        mdi->addSubWindow(child)->show();
        main.resize(800, 600);
        main.show();
        main.activateWindow();
        // The key tests set the focus to a control, which takes effect only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }

    // F1 as a keyboard sends it: the modifiers pressed first and let go last.
    static void PressF1(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QList<QPair<Qt::Key, Qt::KeyboardModifier>> held;
        Qt::KeyboardModifiers down;
        // Adds the modifiers one at a time, each press carrying the state with itself included.
        // Shift with Ctrl gives Shift, then Shift+Ctrl, then F1 with both.
        for (const auto& [key, modifier] :
             {QPair<Qt::Key, Qt::KeyboardModifier>{Qt::Key_Shift, Qt::ShiftModifier},
              {Qt::Key_Control, Qt::ControlModifier},
              {Qt::Key_Alt, Qt::AltModifier}}) {
            if (modifiers & modifier) {
                down |= modifier;
                QTest::keyPress(target, key, down);
                // Put in front, so that the keys are let go in reverse order: Ctrl first, then
                // Shift.
                held.prepend({key, modifier});
            }
        }
        QTest::keyPress(target, Qt::Key_F1, down);
        QTest::keyRelease(target, Qt::Key_F1, down);
        for (const auto& [key, modifier] : held) {
            // Taken out before the release is sent, so the event carries only the modifiers still
            // held.
            down &= ~modifier;
            QTest::keyRelease(target, key, down);
        }
        // Lets events queued by the key run before the caller looks at the recorded pages.
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    THTMLHelp help;
    QMainWindow main;
    QMdiArea* mdi = new QMdiArea;
    QWidget* child = new QWidget;
    QLineEdit* editor = nullptr;
    QStringList opened;
    QStringList errors;
};

TEST_F(HelpKeyTest, F1AloneOpensThePageOfTheFocusedControlsWindow)
{
    editor->setFocus();
    PressF1(editor);
    EXPECT_EQ(opened, QStringList{QStringLiteral("30100.html")});

    // Without a focused control inside a child window, the main window's own page.
    main.setFocus();
    PressF1(&main);
    // The list adds up over the presses, so the second page is at index 1. value() gives an empty
    // string when it is missing, which fails the check without an index error.
    EXPECT_EQ(opened.value(1), QStringLiteral("100.html"));

    // A context nobody carries: the contents.
    main.setProperty("helpContext", QVariant());
    PressF1(&main);
    EXPECT_EQ(opened.value(2), QStringLiteral("index.html"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HelpKeyTest, WithAModifierF1IsAnotherKey)
{
    editor->setFocus();
    const Qt::KeyboardModifiers chords[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                            Qt::ShiftModifier | Qt::ControlModifier};
    for (const Qt::KeyboardModifiers chord : chords)
        PressF1(editor, chord);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
    // The plain key still works with the same focus, so the empty list above is due to the
    // modifiers and not to a key that never arrived.
    PressF1(editor);
    EXPECT_EQ(opened, QStringList{QStringLiteral("30100.html")});
}

TEST_F(HelpKeyTest, AModalDialogOpensItsOwnPageOrItsOwnersPage)
{
    QStringList seen;
    // exec() below blocks, so the key presses are queued first and run inside the dialog's own
    // event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        auto* field = dialog->findChild<QLineEdit*>();
        field->setFocus();
        PressF1(field);
        seen = opened;
        // Without a context of its own, the dialog's owner's.
        dialog->setProperty("helpContext", QVariant());
        // The number is taken from the dialog's parent, the child window, giving 30100 and not the
        // main window's 100.
        PressF1(field);
        seen = opened;
        // Ends exec(); without it the test would not return.
        static_cast<QDialog*>(dialog)->reject();
    });
    QDialog dialog(child);
    dialog.setProperty("helpContext", 51100);
    new QLineEdit(&dialog);
    dialog.exec();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("51100.html"), QStringLiteral("30100.html")}));
}

TEST_F(HelpKeyTest, AControlOrAShortcutThatTakesF1KeepsIt)
{
    // A control that claims the key before the shortcuts, as a key assignment list does.
    struct Claim : QObject
    {
        // Qt offers a key as ShortcutOverride before trying shortcuts. Accepting that event claims
        // the key for the control as an ordinary key press, and returning true keeps the editor
        // from handling the event itself. Other events pass through.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            return false;
        }
    } claim;
    editor->installEventFilter(&claim);
    editor->setFocus();
    PressF1(editor);
    EXPECT_TRUE(opened.isEmpty());
    // Taken off so that the second half tests the shortcut alone.
    editor->removeEventFilter(&claim);

    // A command the user put on F1.
    int fired = 0;
    // A shortcut applies to its whole window by default, so it fires although the focus is in the
    // child's editor.
    QShortcut shortcut(QKeySequence(Qt::Key_F1), &main);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    PressF1(editor);
    EXPECT_EQ(fired, 1);
    // No page was opened in either half, so the shortcut takes the key instead of the help and not
    // in addition to it.
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
