#pragma once

// An In-Memory settings frame on a stand-in table editor of an object window logged on to a
// seeded sample database in memory.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rinmemoryhost.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "shell/ddlscript.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

// What the table editor gives the frame: its schema and name boxes, its column definitions
// (with the empty row its grid ends with) and its storage values.
class InMemoryHost : public TqzForm, public IInMemoryHost
{
public:
    explicit InMemoryHost(QWidget* owner)
        : TqzForm(owner)
        , frame(new TfraInMemory(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        resize(1000, 420);
    }
    QString InMemorySchema() const override { return schema; }
    QString InMemoryObjectName() const override { return name; }
    QList<QStringList> InMemoryColumnDefinitions() const override { return definitions; }
    int InMemoryPctFree() const override { return pctFree; }
    int InMemoryIniTrans() const override { return iniTrans; }
    bool InMemorySourcePageActive() const override { return sourcePage; }

    TfraInMemory* frame;
    QString schema;
    QString name;
    QList<QStringList> definitions;
    int pctFree = 10;
    int iniTrans = 1;
    bool sourcePage = false;
};

class InMemoryTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        InitializeCommonServices();
        static std::atomic<int> counter{0};
        identifier = QStringLiteral("sample:memory:inmemory%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
    }
    void TearDown() override
    {
        host.reset();
        main.reset();
        TqzWindowRegistry::instance().Clear();
        database.reset();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    void SetVersion(const QString& version)
    {
        sample::Knobs knobs = database->knobs();
        knobs.version = version;
        database->setKnobs(knobs);
    }

    // Logs a seed user on (password: the name in lower case) and opens the host editor.
    void Open(const QString& user)
    {
        TqzObjectLogon logon;
        logon.UserID = user;
        logon.Password = user.toLower();
        logon.Database = identifier;
        logon.CharSet = QStringLiteral("UTF8");
        window = CreateObjectWindow(logon);
        ASSERT_NE(window, nullptr);
        host = std::make_unique<InMemoryHost>(window);
        frame = host->frame;
    }

    // Runs a script as the execution window runs it: block by block at the "/" lines.
    void RunScript(QStringList lines)
    {
        while (const auto block = TakeDDLBlock(lines))
            if (!block->join(QString()).trimmed().isEmpty())
                window->ExecuteSQL(block->join(QLatin1Char('\n')));
    }

    void Load(TObjectType type, const QString& schema, const QString& name, bool newObj = false)
    {
        GTIMPTInf none;
        host->schema = schema;
        host->name = name;
        frame->ShowData(type, schema, name, QString(), QString(), none, newObj);
    }

    QString Source()
    {
        QStringList lines;
        frame->GetSource(lines);
        return lines.join(QLatin1Char('\n'));
    }

    // The grid's data rows, cells joined by "|".
    QStringList GridRows() const
    {
        QStringList rows;
        TqzStringGrid* grid = frame->grdColumn();
        for (int r = 1; r < grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->ColCount(); ++c)
                cells << grid->Cells(c, r);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The four object-level choices.
    QString Choices() const
    {
        return QStringList{frame->cmbTBLComp()->currentText(), frame->cmbTBLPriority()->currentText(),
                           frame->cmbTBLDistribute()->currentText(), frame->cmbTBLDuplicate()->currentText()}
            .join(QLatin1Char('|'));
    }

    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* window = nullptr;
    std::unique_ptr<InMemoryHost> host;
    TfraInMemory* frame = nullptr;
};
