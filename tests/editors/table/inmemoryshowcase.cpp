// The In-Memory settings frame of a table of the sample database in a child window of the
// main window, and the partition dialog over it; to look at under Xvfb, not run by CTest.
// Writes a screenshot of the main window to the first argument (default inmemory.png) and one
// of the dialog to the second (default inmemorydialog.png). Point QUILLSTONE_CONFIG_DIR and
// QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "editors/table/finmemory.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rinmemoryhost.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class TableWindow : public TqzForm, public IInMemoryHost
{
public:
    explicit TableWindow(QWidget* owner)
        : TqzForm(owner)
        , frame(new TfraInMemory(this))
    {
        setWindowTitle(QStringLiteral("IM列ストア - QSADMIN.IM_ORDERS"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    }
    QString InMemorySchema() const override { return QStringLiteral("QSADMIN"); }
    QString InMemoryObjectName() const override { return QStringLiteral("IM_ORDERS"); }
    QList<QStringList> InMemoryColumnDefinitions() const override
    {
        return {{"ID", "NUMBER", "10", "1", "", "受注番号"},
                {"NOTE", "VARCHAR2", "100", "", "", "備考"},
                {"Memo", "NVARCHAR2", "50", "", "", ""},
                {"CREATED", "DATE", "", "1", "SYSDATE", "登録日時"},
                {"", "", "", "", "", ""}};
    }
    TfraInMemory* frame;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QStringList args = QApplication::arguments();
    const QString output = args.value(1, QStringLiteral("inmemory.png"));
    const QString dialogOutput = args.value(2, QStringLiteral("inmemorydialog.png"));

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 800);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        RunCommand(&window, [&] {
            objects->ExecuteSQL(QStringLiteral(
                "CREATE TABLE IM_ORDERS (ID NUMBER(10) NOT NULL, NOTE VARCHAR2(100), \"Memo\" NVARCHAR2(50), "
                "CREATED DATE DEFAULT SYSDATE NOT NULL) INMEMORY MEMCOMPRESS FOR QUERY HIGH PRIORITY HIGH "
                "INMEMORY MEMCOMPRESS FOR CAPACITY LOW (NOTE) NO INMEMORY (CREATED)"));
        });
        auto* table = new TableWindow(objects);
        table->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = table->ShowChild();
        sub->resize(1100, 480);
        sub->move(20, 10);
        GTIMPTInf none;
        RunCommand(table, [&] {
            table->frame->ShowData(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"),
                                   QString(), QString(), none, false);
            table->frame->btnCalcSizeClick();
        });
        // Loading marks the editor modified; an editor clears that after loading.
        table->SetModified(false);

        QTimer::singleShot(800, &window, [&] {
            if (!window.grab().save(output))
                rc = 1;
            QTimer::singleShot(300, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<TfrmInmemory*>(w); dialog && dialog->isVisible()) {
                        if (!dialog->grab().save(dialogOutput))
                            rc = 1;
                        dialog->btnCancel()->click();
                    }
            });
            GTIMPTInf partition;
            partition.bUsed = true;
            partition.sComp = QStringLiteral("FOR CAPACITY LOW");
            partition.sPri = QStringLiteral("MEDIUM");
            partition.sDis = QStringLiteral("未指定");
            partition.sDup = QStringLiteral("未指定");
            TfrmInmemory::ShowWindow(table, otTable, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"),
                                     QStringLiteral("P2024"), QString(), false, partition);
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
