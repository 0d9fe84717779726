#include "shell/fsupport.h"

#include "common/qzencoding.h"
#include "common/qzoracle.h"
#include "shell/fprint.h"

#include "fakeobjectwindow.h"
#include "printtestutil.h"
#include "shellfixture.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>

namespace {

class SupportTest : public ShellTest
{
protected:
    // An object window logged on to a fresh sample database as a seed user.
    std::unique_ptr<FakeObjectWindow> LoggedOn(const QString& user)
    {
        static std::atomic<int> counter{0};
        auto w = std::make_unique<FakeObjectWindow>(user, QStringLiteral("SAMPLE"));
        TqzConnection& c = w->connection;
        c.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:support%1").arg(++counter));
        c.setParam(QStringLiteral("User_Name"), user);
        c.setParam(QStringLiteral("Password"), user.toLower());
        c.setParam(QStringLiteral("CharacterSet"), QStringLiteral("UTF8"));
        c.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));
        c.setParam(QStringLiteral("AuthMode"), QStringLiteral("Normal"));
        c.open();
        return w;
    }

    // The lines from `heading` up to the next empty line.
    static QStringList Block(const QStringList& report, const QString& heading)
    {
        const qsizetype at = report.indexOf(heading);
        if (at < 0)
            return {};
        QStringList block;
        for (qsizetype i = at; i < report.size() && !report.at(i).isEmpty(); ++i)
            block << report.at(i);
        return block;
    }
};

TEST_F(SupportTest, TheSectionsComeInOrderWithUnknownForMissingFacts)
{
    OracleHomePath.clear();
    OracleOCIPath.clear();
    TnsNamesPath.clear();
    const QStringList report = TfrmSupport::BuildReport({});
    const QStringList headings = {QStringLiteral("【Quillstone情報】"), QStringLiteral("【OS情報】"),
                                  QStringLiteral("【Oracle Client情報】"), QStringLiteral("【PATH環境変数】"),
                                  QStringLiteral("【接続情報】")};
    qsizetype last = -1;
    for (const QString& heading : headings) {
        const qsizetype at = report.indexOf(heading);
        EXPECT_GT(at, last) << heading.toStdString();
        last = at;
    }
    const QStringList client = Block(report, QStringLiteral("【Oracle Client情報】"));
    ASSERT_EQ(client.size(), 6);
    for (const QString& line : client.mid(1))
        EXPECT_TRUE(line.endsWith(QStringLiteral("：Unknown"))) << line.toStdString();
    EXPECT_TRUE(report.at(1).startsWith(QStringLiteral("QZの製品名      ：")));
    EXPECT_TRUE(
        report.contains(QStringLiteral("QZのパス        ：") + QCoreApplication::applicationFilePath()));
    // Without a connection the report ends with the request to connect.
    EXPECT_EQ(
        report.mid(report.size() - 5),
        QStringList({QStringLiteral("【接続情報】"), QStringLiteral("現在データベースに接続していません。"),
                     QString(),
                     QStringLiteral("※QZサポートに当情報をお送りの際はエラーが発生したユーザーで接続し、"),
                     QStringLiteral("　接続情報を表示していただければ幸いです。")}));
}

TEST_F(SupportTest, ABareClientLibraryNameIsNoPath)
{
    OracleOCIPath = QStringLiteral("libclntsh.so");
    QStringList report = TfrmSupport::BuildReport({});
    EXPECT_TRUE(report.contains(QStringLiteral("OCI.dllのパス        ：Unknown")));
    OracleOCIPath = QStringLiteral("/opt/Oracle/lib/libclntsh.so");
    report = TfrmSupport::BuildReport({});
    EXPECT_TRUE(report.contains(QStringLiteral("OCI.dllのパス        ：/opt/Oracle/lib/libclntsh.so")));
    OracleOCIPath.clear();
}

TEST_F(SupportTest, ThePathIsListedOneEntryALine)
{
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/usr/bin::/Opt/Tools");
    const QStringList report = TfrmSupport::BuildReport({});
    qputenv("PATH", saved);
    EXPECT_EQ(Block(report, QStringLiteral("【PATH環境変数】")).mid(1),
              QStringList({QStringLiteral("/usr/bin")}));
    const qsizetype at = report.indexOf(QStringLiteral("【PATH環境変数】"));
    EXPECT_EQ(report.mid(at + 1, 3),
              QStringList({QStringLiteral("/usr/bin"), QString(), QStringLiteral("/Opt/Tools")}));
}

TEST_F(SupportTest, ConnectionsAreNumberedWithTheirFactsAsDbaAndAsPlainUser)
{
    auto dba = LoggedOn(QStringLiteral("QSADMIN"));
    auto plain = LoggedOn(QStringLiteral("TEAREAD"));
    plain->acsPoint = 1;
    plain->dbType = dbtPDB;
    FakeObjectWindow closed(QStringLiteral("GONE"), QStringLiteral("X"));
    const QStringList report = TfrmSupport::BuildReport({dba.get(), &closed, plain.get()});
    EXPECT_FALSE(report.contains(QStringLiteral("【接続情報】")));

    const QStringList first = Block(report, QStringLiteral("【接続情報1】"));
    ASSERT_GE(first.size(), 11);
    EXPECT_EQ(
        first.mid(0, 10),
        QStringList(
            {QStringLiteral("【接続情報1】"), QStringLiteral("ユーザー名         ：QSADMIN"),
             QStringLiteral("OS認証接続         ：No"), QStringLiteral("接続時モード       ：Normal"),
             QStringLiteral("ユーザー権限       ：DBA以上"), QStringLiteral("接続文字コード     ：UTF8"),
             QStringLiteral("接続先             ：通常接続"), QStringLiteral("DB種別             ：通常"),
             QStringLiteral(
                 "サーバー文字コード ：NLS_CHARACTERSET = AL32UTF8 / NLS_NCHAR_CHARACTERSET = AL16UTF16"),
             QStringLiteral("Oracleバージョン   ：")}));
    EXPECT_TRUE(first.at(10).startsWith(QStringLiteral("    Oracle Database"))) << first.at(10).toStdString();

    const QStringList second = Block(report, QStringLiteral("【接続情報2】"));
    ASSERT_GE(second.size(), 11);
    EXPECT_EQ(second.at(1), QStringLiteral("ユーザー名         ：TEAREAD"));
    EXPECT_EQ(second.at(4), QStringLiteral("ユーザー権限       ：DBA未満"));
    EXPECT_EQ(second.at(6), QStringLiteral("接続先             ：Amazon RDS接続"));
    EXPECT_EQ(second.at(7), QStringLiteral("DB種別             ：プラガブルDB"));
    // Public views: a plain user reads them too.
    EXPECT_EQ(second.at(8), first.at(8));
    EXPECT_EQ(second.mid(10), first.mid(10));
    EXPECT_TRUE(Block(report, QStringLiteral("【接続情報3】")).isEmpty());
}

TEST_F(SupportTest, SavingWithoutExtensionWritesATextFileInTheAnsiCodePage)
{
    const QStringList report = {QStringLiteral("【接続情報】"), QStringLiteral("日本語")};
    TfrmSupport support(nullptr, report);
    EXPECT_EQ(support.txtSupport()->toPlainText(), report.join(QLatin1Char('\n')));
    EXPECT_TRUE(support.txtSupport()->isReadOnly());
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("support"));
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            EXPECT_EQ(files->windowTitle(), QStringLiteral("名前を付けて保存"));
            files->selectFile(base);
            return int(QDialog::Accepted);
        }
        return ScriptedPrompter::press(dialog, IDOK);
    });
    support.actSaveFile()->trigger();
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("ファイルに出力しました。")}));
    const QByteArray written = TestEnv::readFile(base + QStringLiteral(".txt"));
    EXPECT_EQ(written, AnsiEncode(report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_EQ(AppOption.FileDir, dir.path() + QLatin1Char('/'));
    // Nothing else was left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("support.txt")}));
}

TEST_F(SupportTest, CopyPutsTheWholeReportOnTheClipboard)
{
    const QStringList report = {QStringLiteral("a"), QStringLiteral("b")};
    TfrmSupport support(nullptr, report);
    AnswerMessageBoxes ok(IDOK);
    support.actCopy()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb"));
    EXPECT_EQ(ok.texts(), QStringList({QStringLiteral("クリップボードに出力しました。")}));
}

TEST_F(SupportTest, PrintingLaysTheReportOutUnderItsTitle)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("support.pdf"));
    UsePdfPrinter(pdf);
    PrintOption.FontName = QStringLiteral("Noto Sans Mono CJK JP");
    PrintOption.FontSize = 10;
    PrintOption.MMTopMargin = PrintOption.MMBottomMargin = PrintOption.MMLeftMargin =
        PrintOption.MMRightMargin = 20;
    const QStringList report = TfrmSupport::BuildReport({});
    TfrmSupport support(nullptr, report);
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& print = dynamic_cast<TfrmPrint&>(dialog);
        print.txtOutputFile()->setText(pdf);
        print.btnOk()->click();
        return dialog.result();
    });
    support.actPrint()->trigger();
    ASSERT_GE(PdfPageCount(pdf), 1);
    const auto texts = PageTexts(TfrmPrint::prtData().GetPage(0));
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front().Text, QStringLiteral("サポート情報"));
    EXPECT_EQ(texts.at(1).Text, QStringLiteral("【Quillstone情報】"));
    EXPECT_TRUE(PdfPageTexts(pdf).first().contains(QStringLiteral("【OS情報】")));
}

} // namespace
