#include "shell/qzusermenu.h"

#include "common/qzcolordlg.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "shell/fmain.h"
#include "shell/qzdocfile.h"
#include "shell/qzinfocheck.h"

#include "fakeobjectwindow.h"
#include "shellfixture.h"

#include <QDir>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

void WriteDoc(const QString& path, const QByteArray& xml)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TestEnv::writeFile(path, xml);
}

QByteArray CommandDoc(int seq, int shortcut = 0, const char* version = "2")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QZDOC QZDOC-VERSION=\"") + version +
           "\"><USERCMD SEQ=\"" + QByteArray::number(seq) + "\" SHORTCUT=\"" + QByteArray::number(shortcut) +
           "\" DIALOG=\"1\"/></QZDOC>";
}

QStringList Names(const QList<TqzUserCommandEntry>& entries)
{
    QStringList names;
    for (const auto& e : entries)
        names << e.Name;
    return names;
}

class UserMenuTest : public ShellTest
{
protected:
    QString CommandDir() const { return DataDir + QStringLiteral("USERCMD/"); }
    QString ReportDir() const { return DataDir + QStringLiteral("xlsdef/"); }

    static void SetWebAddresses(const QString& product, const QString& faq, const QString& info,
                                const QString& news)
    {
        TqzRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kSettingsRootKey.toString() + QStringLiteral("\\WEB"), true));
        registry.WriteString(QStringLiteral("ProductPage"), product);
        registry.WriteString(QStringLiteral("FAQPage"), faq);
        registry.WriteString(QStringLiteral("InformationPage"), info);
        registry.WriteString(QStringLiteral("NewsFile"), news);
    }
};

TEST_F(UserMenuTest, CommandsSortByNameThenByTheirOrder)
{
    WriteDoc(CommandDir() + "c.cmd", CommandDoc(1));
    WriteDoc(CommandDir() + "a.cmd", CommandDoc(1));
    WriteDoc(CommandDir() + "b.cmd", CommandDoc(2));
    EXPECT_EQ(Names(ReadUserCommandEntries(CommandDir())),
              QStringList({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));

    // Names compare without case (a, A0, b, B2, c); the exchange sort, which is not stable,
    // then leaves c ahead of b although b came first by name.
    WriteDoc(CommandDir() + "B2.CMD", CommandDoc(0));
    WriteDoc(CommandDir() + "A0.cmd", CommandDoc(5));
    EXPECT_EQ(Names(ReadUserCommandEntries(CommandDir())),
              QStringList({QStringLiteral("B2"), QStringLiteral("a"), QStringLiteral("c"),
                           QStringLiteral("b"), QStringLiteral("A0")}));
}

TEST_F(UserMenuTest, ForeignOrNewerFilesAreRefusedQuietly)
{
    WriteDoc(CommandDir() + "ok.cmd", CommandDoc(3, 0x4000 | 'K'));
    WriteDoc(CommandDir() + "foreign.cmd", "<OTHER QZDOC-VERSION=\"2\"><USERCMD SEQ=\"1\"/></OTHER>");
    WriteDoc(CommandDir() + "newer.cmd", CommandDoc(1, 0, "3"));
    WriteDoc(CommandDir() + "noversion.cmd", "<QZDOC><USERCMD SEQ=\"1\"/></QZDOC>");
    WriteDoc(CommandDir() + "broken.cmd", "<QZDOC QZDOC-VERSION=");
    WriteDoc(CommandDir() + "nochild.cmd", "<QZDOC QZDOC-VERSION=\"1.5\"/>");
    WriteDoc(CommandDir() + "other.txt", CommandDoc(1));
    const QList<TqzUserCommandEntry> entries = ReadUserCommandEntries(CommandDir());
    ASSERT_EQ(Names(entries), QStringList({QStringLiteral("nochild"), QStringLiteral("ok")}));
    EXPECT_EQ(entries.at(0).Seq, 0);
    EXPECT_TRUE(entries.at(0).ShortCut.isEmpty());
    EXPECT_EQ(entries.at(1).Seq, 3);
    EXPECT_EQ(entries.at(1).ShortCut, QKeySequence(QStringLiteral("Ctrl+K")));
}

// A file cut short or nested far deeper than any written one is skipped with one notice
// naming it; the menus are built from the others and the main window comes up.
TEST_F(UserMenuTest, UnreadableFilesAreSkippedWithANoticeNamingThem)
{
    TakeSkippedDefinitionNotices();
    const auto deep = [](const char* child, int depth) {
        QByteArray doc = QByteArray("<QZDOC QZDOC-VERSION=\"2\"><") + child + ">";
        for (int i = 0; i < depth; ++i)
            doc += "<E>";
        for (int i = 0; i < depth; ++i)
            doc += "</E>";
        return doc + "</" + child + "></QZDOC>";
    };
    // What this program writes nests a few levels; a deep but bounded file is still read.
    EXPECT_TRUE(ReadQzDocumentBytes(deep("XLSDEF", 40), QStringLiteral("XLSDEF")).Accepted());
    const TqzDocRead tooDeep = ReadQzDocumentBytes(deep("XLSDEF", 300000), QStringLiteral("XLSDEF"));
    EXPECT_EQ(tooDeep.DocStatus, TqzDocRead::Status::Malformed);
    EXPECT_FALSE(tooDeep.HasElement);

    WriteDoc(ReportDir() + "deep.def", deep("XLSDEF", 300000));
    WriteDoc(ReportDir() + "table.def", "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\"/></QZDOC>");
    WriteDoc(CommandDir() + "deep.cmd", deep("USERCMD", 300000));
    WriteDoc(CommandDir() + "cut.cmd", "<QZDOC QZDOC-VERSION=");
    WriteDoc(CommandDir() + "newer.cmd", CommandDoc(1, 0, "3"));
    WriteDoc(CommandDir() + "ok.cmd", CommandDoc(1));

    TfrmMain main({});
    main.FormCreate();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QStringList reports;
    for (QAction* a : main.Menu(QStringLiteral("mnuReportMenu"))->actions())
        if (!a->isSeparator())
            reports << a->text();
    EXPECT_EQ(reports.first(), QStringLiteral("table"));
    EXPECT_FALSE(reports.contains(QStringLiteral("deep")));
    EXPECT_EQ(Names(ReadUserCommandEntries(CommandDir())), QStringList({QStringLiteral("ok")}));

    // The refused newer file stays quiet; each unreadable one is named once, however often
    // the menus are rebuilt.
    main.SetCommandList();
    main.SetReportList();
    QStringList notices = TakeSkippedDefinitionNotices();
    notices.sort();
    const QString reason = QzDocRefusalText(TqzDocRead::Status::Malformed);
    ASSERT_EQ(notices.size(), 3) << notices.join('|').toStdString();
    const QStringList files = {CommandDir() + "cut.cmd", CommandDir() + "deep.cmd", ReportDir() + "deep.def"};
    for (const QString& file : files)
        EXPECT_TRUE(notices.contains(reason + QStringLiteral("\r\n") + QDir::toNativeSeparators(file)))
            << file.toStdString();
    main.SetReportList();
    EXPECT_TRUE(TakeSkippedDefinitionNotices().isEmpty());
}

TEST_F(UserMenuTest, StoredShortcutsBecomeKeySequences)
{
    const struct
    {
        int Stored;
        const char* Expected;
    } cases[] = {
        {0, ""},
        {'A', "A"},
        {0x4000 | 'A', "Ctrl+A"},
        {0x2000 | 0x4000 | '5', "Ctrl+Shift+5"},
        {0x8000 | 0x70, "Alt+F1"},
        {0x7B, "F12"},
        {0x4000 | 0x1B, ""}, // Escape is not offered for user commands
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredShortCutToKeySequence(c.Stored).toString(QKeySequence::PortableText),
                  QString::fromLatin1(c.Expected))
            << c.Stored;
}

TEST_F(UserMenuTest, ReportTagsFollowTheKindAndTheOutputType)
{
    const auto report = [](const char* version, const char* type, int output) {
        QByteArray doc = "<QZDOC";
        if (version)
            doc += QByteArray(" QZDOC-VERSION=\"") + version + "\"";
        return doc + "><XLSDEF TYPE=\"" + type + "\" OUTPUTTYPE=\"" + QByteArray::number(output) +
               "\"/></QZDOC>";
    };
    WriteDoc(ReportDir() + "table.def", report("2", "TABLE", 1));
    WriteDoc(ReportDir() + "list.def", report("2", "OBJECT", 1));
    WriteDoc(ReportDir() + "unknown.def", report("2", "NOSUCH", 1));
    WriteDoc(ReportDir() + "noversion.def", report(nullptr, "TABLE", 1));
    const QList<TqzReportEntry> entries = ReadReportEntries(ReportDir());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).Name, QStringLiteral("list"));
    EXPECT_EQ(entries.at(0).Tag, 0);
    EXPECT_EQ(entries.at(1).Name, QStringLiteral("table"));
    EXPECT_EQ(entries.at(1).Tag, 2);
    EXPECT_EQ(entries.at(2).Name, QStringLiteral("unknown"));
    EXPECT_EQ(entries.at(2).Tag, 0);
}

TEST_F(UserMenuTest, TheMainWindowListsCommandsAboveTheSetupEntryAndHandsClicksOn)
{
    WriteDoc(CommandDir() + "grep.cmd", CommandDoc(2, 0x4000 | 0x2000 | 'G'));
    WriteDoc(CommandDir() + "count.cmd", CommandDoc(1));
    TfrmMain main({});
    QStringList clicks;
    main.OnUserCommandClick = [&](IObjectWindow& owner, QAction& entry) {
        clicks << owner.UserName() + QLatin1Char(':') + entry.text() + QLatin1Char(':') +
                      QString::number(entry.data().toInt());
    };
    main.FormCreate();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QMenu* menu = main.Menu(QStringLiteral("mnuCommandMenu"));
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, QStringList({QStringLiteral("count"), QStringLiteral("grep"), QStringLiteral("-"),
                                     main.Action(QStringLiteral("actToolCommandSetup"))->text()}));

    // Without a connection the entry does nothing; with one it reaches the connection window.
    QTest::keyClick(&main, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(clicks.isEmpty());
    auto* scott = new FakeObjectWindow;
    main.AddChildWindow(scott)->show();
    main.AddConnection(scott);
    QTest::keyClick(&main, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clicks, QStringList({QStringLiteral("SCOTT:grep:2")}));

    // A rebuild replaces the generated entries only.
    QFile::remove(CommandDir() + "grep.cmd");
    main.SetCommandList();
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("count"));
}

TEST_F(UserMenuTest, ReportEntriesNeedASelectedObject)
{
    WriteDoc(ReportDir() + "table.def",
             "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"0\"/></QZDOC>");
    TfrmMain main({});
    main.OnReportClick = [](IObjectWindow&, QAction&) {};
    main.FormCreate();
    main.show();
    QMenu* menu = main.Menu(QStringLiteral("mnuReportMenu"));
    QAction* entry = menu->actions().first();
    ASSERT_EQ(entry->text(), QStringLiteral("table"));
    EXPECT_EQ(entry->data().toInt(), 1);
    const auto shownEnabled = [&] {
        menu->popup(main.mapToGlobal(QPoint(10, 10)));
        const bool enabled = entry->isEnabled();
        menu->hide();
        return enabled;
    };
    EXPECT_FALSE(shownEnabled());
    auto* scott = new FakeObjectWindow;
    main.AddChildWindow(scott)->show();
    main.AddConnection(scott);
    EXPECT_FALSE(shownEnabled());
    scott->selectedCount = 1;
    EXPECT_TRUE(shownEnabled());
    // The setup entry is not one of them.
    EXPECT_EQ(menu->actions().last(), main.Action(QStringLiteral("actToolReportSetup")));
}

TEST_F(UserMenuTest, EmptyWebAddressesDisableTheirMenuItems)
{
    {
        TfrmMain main({});
        main.FormCreate();
        EXPECT_FALSE(main.Action(QStringLiteral("actHelpHomePageTop"))->isEnabled());
        EXPECT_FALSE(main.Action(QStringLiteral("actHelpHomePageFAQ"))->isEnabled());
        EXPECT_TRUE(main.Menu(QStringLiteral("mnuHelpHomePage"))->isEmpty());
        EXPECT_FALSE(main.Action(QStringLiteral("mnuQzInfo"))->isEnabled());
        // No address: the start asks nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(main.InfoCheck(), nullptr);
    }
    SetWebAddresses(QStringLiteral("https://example.invalid/"), QString(),
                    QStringLiteral("https://example.invalid/news"), QString());
    TfrmMain main({});
    main.FormCreate();
    EXPECT_TRUE(main.Action(QStringLiteral("actHelpHomePageTop"))->isEnabled());
    EXPECT_FALSE(main.Action(QStringLiteral("actHelpHomePageFAQ"))->isEnabled());
    EXPECT_EQ(main.Menu(QStringLiteral("mnuHelpHomePage"))->actions(),
              QList<QAction*>({main.Action(QStringLiteral("actHelpHomePageTop"))}));
    EXPECT_TRUE(main.Action(QStringLiteral("mnuQzInfo"))->isEnabled());
}

// A web server on the loopback address that answers every request with the given headers.
class NewsServer : public QObject
{
public:
    explicit NewsServer(QDateTime modified)
        : m_modified(std::move(modified))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const QString date = QLocale::c().toString(
                        m_modified.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
                    socket->write("HTTP/1.1 200 OK\r\nLast-Modified: " + date.toLatin1() +
                                  "\r\nContent-Length: 42\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/news.txt").arg(m_server.serverPort()); }
    int requests = 0;

private:
    QTcpServer m_server;
    QDateTime m_modified;
};

class InfoCheckTest : public UserMenuTest
{
protected:
    static void Run(TqzInfoCheck& check, const QString& url)
    {
        QSignalSpy finished(&check, &TqzInfoCheck::Finished);
        check.Start(url, true);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(20000));
        }
    }
};

TEST_F(InfoCheckTest, NewsIsAFileDateAfterTheOneLastSeen)
{
    const QDateTime modified(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    NewsServer server(modified);
    const struct
    {
        const char* Name;
        QDateTime Seen; // invalid: never opened
        bool News;
    } cases[] = {
        {"never opened", QDateTime(), true},
        {"opened before the change", modified.addDays(-1), true},
        {"opened after the change", modified.addSecs(60), false},
    };
    for (const auto& c : cases) {
        if (c.Seen.isValid())
            TqzInfoCheck::SetSeenTime(c.Seen);
        else
            TqzInfoCheck::SetSeenTime(TqzInfoCheck::NeverSeen());
        TqzInfoCheck check;
        check.InternetTest = [] { return true; };
        Run(check, server.url());
        EXPECT_TRUE(check.ExistQzInfoUpFlg()) << c.Name;
        EXPECT_EQ(check.ExistNewQzInfo(), c.News) << c.Name;
        EXPECT_FALSE(check.Checking());
    }
    EXPECT_EQ(server.requests, 3);
}

TEST_F(InfoCheckTest, AnUnreachableServerGivesNoMarkAndNoSecondCheck)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TqzInfoCheck check;
    check.InternetTest = [] { return true; };
    const QString url = QStringLiteral("http://127.0.0.1:%1/news.txt").arg(closedPort);
    Run(check, url);
    EXPECT_FALSE(check.ExistQzInfoUpFlg());
    EXPECT_FALSE(check.ExistNewQzInfo());
    // The check found no date: it is not asked again during the run.
    QSignalSpy finished(&check, &TqzInfoCheck::Finished);
    check.Start(url, true);
    EXPECT_FALSE(check.Checking());
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(InfoCheckTest, WithoutAConnectionItWarnsOnce)
{
    TqzInfoCheck check;
    int asked = 0;
    check.InternetTest = [&] {
        ++asked;
        return false;
    };
    check.FileInfo = [](const QString&) -> TRemoteFileInfo {
        ADD_FAILURE() << "no request without a connection";
        return {};
    };
    {
        AnswerMessageBoxes ok(IDOK);
        Run(check, QStringLiteral("http://127.0.0.1:1/news.txt"));
        ASSERT_EQ(ok.texts().size(), 1);
        EXPECT_TRUE(ok.texts().first().startsWith(QStringLiteral("インターネットに繋がりませんでした。")));
    }
    check.Start(QStringLiteral("http://127.0.0.1:1/news.txt"), true);
    EXPECT_EQ(asked, 1);
    // With the option off nothing is asked at all.
    TqzInfoCheck off;
    off.InternetTest = [&] {
        ++asked;
        return false;
    };
    off.Start(QStringLiteral("http://127.0.0.1:1/news.txt"), false);
    EXPECT_EQ(asked, 1);
}

TEST_F(InfoCheckTest, TheStartMarksTheInformationItemAndOpeningItStoresTheDate)
{
    const QDateTime modified(QDate(2026, 4, 2), QTime(8, 30), Qt::UTC);
    NewsServer server(modified);
    SetWebAddresses(QString(), QString(), QStringLiteral("ftp://not.opened/"), server.url());
    AppOption.CheckInternet = true;
    TfrmMain main({});
    main.FormCreate();
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(main.InfoCheck() && !main.InfoCheck()->Checking() && server.requests == 1,
                             20000);
    QAction* info = main.Action(QStringLiteral("mnuQzInfo"));
    EXPECT_EQ(info->property("imageIndex").toInt(), 118);
    EXPECT_FALSE(info->icon().isNull());

    main.InfoCheck()->InternetTest = [] { return true; };
    info->trigger();
    EXPECT_EQ(TqzInfoCheck::SeenTime(), modified.toLocalTime());
    // The mark shows what the start found; the next start finds nothing new.
    TfrmMain next({});
    next.FormCreate();
    QTRY_VERIFY_WITH_TIMEOUT(next.InfoCheck() && !next.InfoCheck()->Checking() && server.requests == 3,
                             20000);
    EXPECT_EQ(next.Action(QStringLiteral("mnuQzInfo"))->property("imageIndex").toInt(), -1);
}

} // namespace
