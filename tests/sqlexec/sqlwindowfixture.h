#pragma once

// SQL windows in the main window, on object windows logged on to a seeded sample database in
// memory with its statement log on; a work folder of the test's own for the history.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzcommondata.h"
#include "common/qzoption.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzwinreg.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsql.h"

#include "../common/testprompter.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

class SqlWindowTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        InitializeCommonServices();
        static std::atomic<int> counter{0};
        identifier = QStringLiteral("sample:memory:sqlwindow%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        sample::Knobs knobs = database->knobs();
        knobs.statementLog = true;
        database->setKnobs(knobs);
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        main->resize(1400, 900);
        main->show();
        work = folders.root() + QStringLiteral("/work/");
        AppOption.TempDir = work;
        AppOption.Encoding = 2;
        AppOption.SQLBuf = 32;
        AppOption.UsePartial = true;
        AppOption.UpdateMode = false;
        AppOption.SQLPlus.clear();
        AppOption.SQLPlusOP.clear();
        SQLHistoryIndex.clear();
        FavoriteSQLIndex.clear();
    }
    void TearDown() override
    {
        main.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TqzWindowRegistry::instance().Clear();
        database.reset();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    // Logs a seed user on (password: the name in lower case).
    TfrmObject* Logon(const QString& user)
    {
        TqzObjectLogon logon;
        logon.UserID = user;
        logon.Password = user.toLower();
        logon.Database = identifier;
        logon.CharSet = QStringLiteral("UTF8");
        return CreateObjectWindow(logon);
    }
    // A new SQL window for the current connection, as the main window's command makes it.
    TfrmSQL* OpenWindow()
    {
        auto* window = new TfrmSQL(main.get());
        QApplication::processEvents();
        return window;
    }

    // Puts the text into the editor as the user leaves it after typing: modified, with the
    // actions' states brought up to date as an idle moment would.
    static void SetText(TfrmSQL& window, const QString& text)
    {
        window.txtSQL()->Lines()->SetText(text);
        window.txtSQL()->SetModified(true);
        window.actExecUpdate();
        window.actSaveUpdate();
    }
    // Runs the window's text through its Execute command.
    static void Run(TfrmSQL& window)
    {
        EXPECT_TRUE(window.actExec()->isEnabled());
        window.actExec()->trigger();
        QApplication::processEvents();
    }

    QStringList TabCaptions(const TfrmSQL& window) const
    {
        QStringList captions;
        for (int i = 0; i < window.pagData()->count(); ++i)
            captions << window.pagData()->tabText(i);
        return captions;
    }
    // The values of the first column of a frame's result, in order.
    static QStringList FirstColumn(TfraData& frame)
    {
        QStringList values;
        TqzQuery& query = frame.qryData();
        if (!query.active())
            return values;
        query.fetchAll();
        for (query.first(); !query.eof(); query.next())
            values << query.fields(0).asString();
        return values;
    }
    // What the main session of `window` was sent from the log position `from` on.
    QStringList Sent(const IObjectWindow* window, qsizetype from) const
    {
        const QString prefix = QString::number(window->MYSID()) + QStringLiteral(": ");
        QStringList statements;
        const QStringList log = database->statementLog();
        for (qsizetype i = from; i < log.size(); ++i) {
            if (log.at(i).startsWith(prefix))
                statements << log.at(i).mid(prefix.size());
        }
        return statements;
    }
    qsizetype LogSize() const { return database->statementLog().size(); }
    QString StatusText() const { return main->MessageText(); }

    QString identifier;
    QString work;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TfrmMain> main;
};
