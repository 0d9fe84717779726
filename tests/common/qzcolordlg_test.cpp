#include "common/qzcolordlg.h"

#include "common/qzsubdialogs.h"
#include "platform/settings/settingsstore.h"
#include "support/testenv.h"

#include <QColorDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace {

const QString kColorsKey = QStringLiteral("\\Software\\Harrowgate\\DO14V\\COLORS");

// Answers the colour dialog with Action instead of showing it; Action ends the dialog.
class ColorDialogAnswer
{
public:
    explicit ColorDialogAnswer(std::function<void(QColorDialog&)> action)
    {
        m_previous = SetPrompter([this, action](QDialog& dialog) {
            ++shown;
            auto* colors = qobject_cast<QColorDialog*>(&dialog);
            EXPECT_NE(colors, nullptr) << "another dialog: " << dialog.windowTitle().toStdString();
            if (colors)
                action(*colors);
            return dialog.result();
        });
    }
    ~ColorDialogAnswer() { SetPrompter(std::move(m_previous)); }
    int shown = 0;

private:
    TqzPrompter m_previous;
};

QString stored(const QString& name)
{
    const auto value = SettingsStore::currentUser().value(kColorsKey, name);
    return value ? value->string : QStringLiteral("<missing>");
}

TEST(CustomColorText, StoresBlueGreenRed)
{
    EXPECT_EQ(CustomColorText(0, QColor(0, 0, 0)), QStringLiteral("ColorA=000000"));
    EXPECT_EQ(CustomColorText(1, QColor(255, 0, 0)), QStringLiteral("ColorB=0000FF"));
    EXPECT_EQ(CustomColorText(15, QColor(0x12, 0x34, 0x56)), QStringLiteral("ColorP=563412"));

    EXPECT_EQ(CustomColorFromText(QStringLiteral("ColorB=0000FF")), QColor(255, 0, 0));
    EXPECT_EQ(CustomColorFromText(QStringLiteral("ColorP=563412")), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(CustomColorFromText(QStringLiteral("ColorC=ffffff")), QColor(255, 255, 255));
    for (const char* bad : {"", "ColorA", "ColorA=zz", "ColorA=1000000"})
        EXPECT_EQ(CustomColorFromText(QString::fromLatin1(bad)), QColor(Qt::black)) << bad;
}

class ColorDialogTest : public TempFoldersTest
{
};

TEST_F(ColorDialogTest, AFirstRunOffersBlackAndSavesSixteenSlotsEvenWhenCancelled)
{
    for (int slot = 0; slot < 16; ++slot)
        QColorDialog::setCustomColor(slot, QColor(Qt::white));
    QList<QColor> offered;
    ColorDialogAnswer answer([&](QColorDialog& dialog) {
        for (int slot = 0; slot < 16; ++slot)
            offered << QColorDialog::customColor(slot);
        dialog.reject();
    });
    QColor color(Qt::green);
    EXPECT_FALSE(ExecuteColorDialog(nullptr, color));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(color, QColor(Qt::green));
    EXPECT_EQ(offered, QList<QColor>(16, QColor(Qt::black)));
    EXPECT_EQ(SettingsStore::currentUser().valueNames(kColorsKey).size(), 16);
    EXPECT_EQ(stored(QStringLiteral("Color_A")), QStringLiteral("ColorA=000000"));
    EXPECT_EQ(stored(QStringLiteral("Color_P")), QStringLiteral("ColorP=000000"));
}

TEST_F(ColorDialogTest, SavedColoursComeBackAndTheChoiceIsReturned)
{
    SettingsStore& settings = SettingsStore::currentUser();
    settings.setValue(kColorsKey, QStringLiteral("color_b"),
                      SettingsValue::fromString(QStringLiteral("ColorB=0000FF")));
    settings.setValue(kColorsKey, QStringLiteral("Color_C"),
                      SettingsValue::fromString(QStringLiteral("unreadable")));

    QColor offeredB, offeredC;
    ColorDialogAnswer answer([&](QColorDialog& dialog) {
        EXPECT_EQ(dialog.currentColor(), QColor(Qt::green));
        offeredB = QColorDialog::customColor(1);
        offeredC = QColorDialog::customColor(2);
        QColorDialog::setCustomColor(4, QColor(0x10, 0x20, 0x30));
        dialog.setCurrentColor(QColor(0x40, 0x50, 0x60));
        dialog.accept();
    });
    QColor color(Qt::green);
    EXPECT_TRUE(ExecuteColorDialog(nullptr, color));
    EXPECT_EQ(color, QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(offeredB, QColor(255, 0, 0));
    EXPECT_EQ(offeredC, QColor(Qt::black));
    EXPECT_EQ(stored(QStringLiteral("Color_B")), QStringLiteral("ColorB=0000FF"));
    EXPECT_EQ(stored(QStringLiteral("Color_E")), QStringLiteral("ColorE=302010"));

    // And they are on disk for the next run.
    settings.flush();
    SettingsStore::resetRoots();
    EXPECT_EQ(stored(QStringLiteral("Color_E")), QStringLiteral("ColorE=302010"));
}

// A one-shot HTTP server on 127.0.0.1 that answers every request with a canned response.
class LocalHttpServer
{
public:
    explicit LocalHttpServer(QByteArray response)
        : m_response(std::move(response))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    requestLine = m_request.left(m_request.indexOf("\r\n"));
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

    int connections = 0;
    QByteArray requestLine;

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

class RemoteFileTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        // A proxy set for the machine must not catch the local server.
        savedNoProxy = qgetenv("no_proxy");
        qputenv("no_proxy", "127.0.0.1,localhost");
    }
    void TearDown() override { qputenv("no_proxy", savedNoProxy); }
    QByteArray savedNoProxy;
};

TEST_F(RemoteFileTest, ReadsTheDateAndLengthFromTheHeadersOnly)
{
    LocalHttpServer server("HTTP/1.1 200 OK\r\n"
                           "Last-Modified: Tue, 01 Dec 2026 09:30:15 GMT\r\n"
                           "Content-Length: 12345\r\n"
                           "Connection: close\r\n\r\n");
    const TRemoteFileInfo info = GetRemoteFileInfo(server.url("/qzinfo/news.txt"));
    EXPECT_EQ(server.requestLine, QByteArray("HEAD /qzinfo/news.txt HTTP/1.1"));
    EXPECT_EQ(info.ContentLength, 12345u);
    EXPECT_EQ(info.LastModified.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(info.LastModified.toUTC(), QDateTime(QDate(2026, 12, 1), QTime(9, 30, 15), Qt::UTC));
}

TEST_F(RemoteFileTest, AMissingHeaderOrAFailureGivesTheEmptyRecord)
{
    const struct
    {
        const char* label;
        QByteArray response;
    } cases[] = {
        {"no Content-Length",
         "HTTP/1.1 200 OK\r\nLast-Modified: Tue, 01 Dec 2026 09:30:15 GMT\r\nConnection: close\r\n\r\n"},
        {"no Last-Modified", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"},
        {"not found", "HTTP/1.1 404 Not Found\r\nLast-Modified: Tue, 01 Dec 2026 09:30:15 GMT\r\n"
                      "Content-Length: 9\r\nConnection: close\r\n\r\n"},
        {"not HTTP at all", "garbage\r\n\r\n"},
    };
    for (const auto& c : cases) {
        LocalHttpServer server(c.response);
        const TRemoteFileInfo info = GetRemoteFileInfo(server.url("/news.txt"));
        EXPECT_GE(server.connections, 1) << c.label;
        EXPECT_FALSE(info.LastModified.isValid()) << c.label;
        EXPECT_EQ(info.ContentLength, 0u) << c.label;
    }

    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const TRemoteFileInfo unreachable =
        GetRemoteFileInfo(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort));
    EXPECT_FALSE(unreachable.LastModified.isValid());
    EXPECT_EQ(unreachable.ContentLength, 0u);
}

TEST_F(RemoteFileTest, NoAddressContactsNothing)
{
    LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n");
    const QString port = QString::number(QUrl(server.url("/")).port());
    for (const QString& url : {QString(), QStringLiteral("   "), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/x")}) {
        const TRemoteFileInfo info = GetRemoteFileInfo(url);
        EXPECT_FALSE(info.LastModified.isValid()) << url.toStdString();
        EXPECT_EQ(info.ContentLength, 0u);
    }
    EXPECT_EQ(server.connections, 0);

    const TqzWebAddresses addresses = ReadWebAddresses();
    EXPECT_TRUE(addresses.ProductPage.isEmpty());
    EXPECT_TRUE(addresses.FAQPage.isEmpty());
    EXPECT_TRUE(addresses.InformationPage.isEmpty());
    EXPECT_TRUE(addresses.NewsFile.isEmpty());
}

TEST_F(RemoteFileTest, WebAddressesComeFromTheSettings)
{
    SettingsStore::currentUser().setValue(
        QStringLiteral("\\Software\\Harrowgate\\DO14V\\WEB"), QStringLiteral("NewsFile"),
        SettingsValue::fromString(QStringLiteral("https://example.com/qz/news.txt")));
    EXPECT_EQ(ReadWebAddresses().NewsFile, QStringLiteral("https://example.com/qz/news.txt"));
    EXPECT_TRUE(ReadWebAddresses().ProductPage.isEmpty());
}

} // namespace
