// Opening the SQL window: from the main window's SQL command (Ctrl+S) to the new window's first
// drawing in the MDI area, on a connection to the sample database whose SQL history is full,
// against a bare QMainWindow holding a QPlainTextEdit opened in the same run (the yardstick). The first
// opening of each is reported on its own, then the median and the worst of the following ones.
//
// Build: cmake --build <dir> --target bench_sqlwindow_open
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/sqlexec/bench_sqlwindow_open [rounds]

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzcommondata.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsql.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

std::vector<double> g_made; // milliseconds until each window was made, before its drawing

// Notes the first paint of a widget inside the window being opened.
class FirstPaint : public QObject
{
public:
    std::function<bool(QWidget*)> inside;
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->isWidgetType() && inside &&
            inside(static_cast<QWidget*>(watched)))
            seen = true;
        return false;
    }
};

// Milliseconds from `open` to the first paint of a widget that `inside` accepts.
double TimeOpening(FirstPaint& probe, const std::function<void()>& open,
                   const std::function<bool(QWidget*)>& inside)
{
    probe.seen = false;
    probe.inside = inside;
    QElapsedTimer timer;
    timer.start();
    open();
    g_made.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    while (!probe.seen && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

template <class T> bool Within(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<T*>(w))
            return true;
    return false;
}

void CloseAll(TfrmMain& main)
{
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
        if (!qobject_cast<TfrmObject*>(sub->widget()))
            sub->close();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 11;
    qzdb::registerSampleDriver();
    QTemporaryDir home;
    qputenv("QUILLSTONE_CONFIG_DIR", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("QUILLSTONE_DATA_DIR", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QUILLSTONE_DOCUMENTS_DIR", home.filePath(QStringLiteral("documents")).toLocal8Bit());
    InitializeCommonServices();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterSqlExecWindows();
    {
        TfrmMain main({});
        main.FormCreate();
        main.resize(1280, 860);
        main.show();
        AppOption.TempDir = home.filePath(QStringLiteral("work")) + QLatin1Char('/');
        AppOption.SQLBuf = 100;
        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory:sqlwindowopenbench");
        if (!CreateObjectWindow(logon)) {
            std::fprintf(stderr, "logon failed\n");
            return 1;
        }
        QApplication::processEvents();

        // A full history: as many different statements as it keeps, run in one window.
        {
            auto* filler = new TfrmSQL(&main);
            for (int i = 0; i < AppOption.SQLBuf; ++i) {
                filler->txtSQL()->Lines()->SetText(QStringLiteral("SELECT %1 AS N FROM DUAL").arg(i));
                filler->txtSQL()->SetModified(true);
                filler->actExecUpdate();
                filler->actExec()->trigger();
                QApplication::processEvents();
            }
            std::printf("history entries: %lld\n", static_cast<long long>(SQLHistoryIndex.size()));
            CloseAll(main);
        }

        FirstPaint probe;
        app.installEventFilter(&probe);
        QAction* command = main.Action(QStringLiteral("actViewSQL"));
        std::vector<double> sql, bare;
        for (int round = 0; round < rounds; ++round) {
            // In turn, so that both see the same state of the machine.
            QPointer<QMainWindow> peer;
            bare.push_back(TimeOpening(
                probe,
                [&peer] {
                    peer = new QMainWindow;
                    peer->setAttribute(Qt::WA_DeleteOnClose);
                    peer->setWindowTitle(QStringLiteral("SQL 実行"));
                    auto* edit = new QPlainTextEdit(peer);
                    peer->setCentralWidget(edit);
                    peer->resize(640, 480);
                    peer->show();
                    edit->setFocus();
                },
                [](QWidget* w) { return Within<QPlainTextEdit>(w); }));
            if (peer)
                peer->close();
            CloseAll(main);
            sql.push_back(TimeOpening(
                probe, [command] { command->trigger(); }, [](QWidget* w) { return Within<TfrmSQL>(w); }));
            if (!probe.seen) {
                std::fprintf(stderr, "the SQL window was never drawn\n");
                return 1;
            }
            CloseAll(main);
        }
        app.removeEventFilter(&probe);

        std::printf("SQL window openings in turn (ms):");
        for (const double ms : sql)
            std::printf(" %.0f", ms);
        std::printf("; windows left in the area: %lld\n",
                    static_cast<long long>(main.MdiArea()->subWindowList().size()));
        const std::vector<double> sqlWarm(sql.begin() + 1, sql.end());
        const std::vector<double> bareWarm(bare.begin() + 1, bare.end());
        std::printf("first opening: SQL window %.1f ms, bare window %.1f ms\n", sql.front(), bare.front());
        std::printf("next %d openings: SQL window median %.1f ms (worst %.1f), bare window median %.1f ms "
                    "(worst %.1f)\n",
                    rounds - 1, Median(sqlWarm), *std::max_element(sqlWarm.begin(), sqlWarm.end()),
                    Median(bareWarm), *std::max_element(bareWarm.begin(), bareWarm.end()));
        std::vector<double> sqlMade;
        for (size_t i = 3; i < g_made.size(); i += 2)
            sqlMade.push_back(g_made[i]);
        std::printf("of which the SQL window's making (command to constructed): median %.1f ms\n",
                    Median(sqlMade));
        std::printf("ratio SQL window / bare window (medians): %.1f\n",
                    Median(bareWarm) > 0 ? Median(sqlWarm) / Median(bareWarm) : 0.0);
        std::printf("worst SQL window opening of all: %.1f ms (goal 300 ms)\n",
                    *std::max_element(sql.begin(), sql.end()));
    }
    SecretStore::setInstance(nullptr);
    FinalizeCommonServices();
    return 0;
}
