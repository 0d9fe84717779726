// The In-Memory settings dialog of a partition, driven by real keys and clicks: the record
// it is given, OK, the switch-off, Esc, subpartitions and new objects.

#include "inmemoryfixture.h"

#include "common/qzobjtype.h"
#include "editors/table/finmemory.h"
#include "shell/guisettings.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs the modal In-Memory settings dialog through real mouse and key events and checks what it
// writes back to the caller's record. Each test passes a record and a callback to Show, which
// queues the callback, then blocks in ShowWindow until the callback closes the dialog with OK,
// Cancel or Esc. The callback therefore does its work while the dialog is open, and the test body
// checks the return value and the record afterwards. Show also leaves behind a guarded pointer and
// the object type, so that a test can look at both once the dialog has gone.
class InMemoryDialog : public InMemoryTest
{
protected:
    void SetUp() override
    {
        InMemoryTest::SetUp();
        Open(QStringLiteral("QSADMIN"));
        host->schema = QStringLiteral("TEASHOP");
        host->name = QStringLiteral("TEA_SALES");
    }

    // Opens the dialog for a partition of TEA_SALES and lets `act` work on it once it shows.
    bool Show(GTIMPTInf& record, const std::function<void(TfrmInmemory&)>& act,
              const QString& subPartition = {}, bool newObj = false)
    {
        // Must be queued before ShowWindow, which does not return while the dialog is open; the
        // zero timer fires from the dialog's own event loop. Capturing by reference works because
        // Show's locals stay alive during that blocking call.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TfrmInmemory*>(w); dialog && dialog->isVisible()) {
                    shown = dialog;
                    // Copied while the dialog still exists, since the tests compare it after the
                    // dialog has been destroyed.
                    shownType = dialog->fraInMemory()->ObjType();
                    act(*dialog);
                    return;
                }
            ADD_FAILURE() << "the dialog did not show";
        });
        return TfrmInmemory::ShowWindow(host.get(), otTable, QStringLiteral("TEASHOP"),
                                        QStringLiteral("TEA_SALES"), QStringLiteral("P2024"), subPartition,
                                        newObj, record);
    }

    static GTIMPTInf usedRecord()
    {
        GTIMPTInf r;
        r.bUsed = true;
        r.sComp = QStringLiteral("FOR CAPACITY LOW");
        // This text in a field means that no choice was made, so the field adds no line to the
        // clause: with only sComp chosen, OK yields just INMEMORY and MEMCOMPRESS FOR CAPACITY
        // LOW.
        r.sPri = QStringLiteral("未指定");
        r.sDis = QStringLiteral("未指定");
        r.sDup = QStringLiteral("未指定");
        // A marker rather than a real clause: OK has to replace it, and cancelling has to leave it
        // as it is.
        r.sSQL = QStringLiteral("old");
        return r;
    }

    // QPointer turns null when the dialog is deleted, which is how the tests prove that it is
    // gone.
    QPointer<TfrmInmemory> shown;
    TObjectType shownType = TObjectType::NONE;
};

} // namespace

TEST_F(InMemoryDialog, OkReturnsTheRecordWithTheFullClause)
{
    GTIMPTInf record = usedRecord();
    const bool ok = Show(record, [](TfrmInmemory& d) {
        EXPECT_EQ(d.windowTitle(), "IM列ストアの設定");
        EXPECT_TRUE(d.fraInMemory()->chkTBLUse()->isChecked());
        EXPECT_EQ(d.fraInMemory()->cmbTBLComp()->currentText(), "FOR CAPACITY LOW");
        EXPECT_TRUE(d.fraInMemory()->grpSize()->isHidden());
        QTest::mouseClick(d.btnOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    // Show was given no subpartition name, so the dialog works on the partition itself.
    EXPECT_EQ(shownType, TObjectType::PARTITION);
    EXPECT_TRUE(record.bUsed);
    EXPECT_EQ(record.sComp, "FOR CAPACITY LOW");
    EXPECT_EQ(record.sPri, "未指定");
    EXPECT_EQ(record.sDis, "未指定");
    EXPECT_EQ(record.sDup, "未指定");
    EXPECT_EQ(record.sSQL, "\r\nINMEMORY\r\nMEMCOMPRESS FOR CAPACITY LOW\r\n");
    // The dialog is gone, and kept its size.
    EXPECT_TRUE(shown.isNull());
    // The fallback is 0, so a positive value can only come from a stored width.
    EXPECT_GT(GuiSettings::ReadInt(QStringLiteral("INMEMORY"), QStringLiteral("Width"), 0), 0);
}

TEST_F(InMemoryDialog, ChoicesMadeWithTheKeyboardComeBack)
{
    GTIMPTInf record;
    const bool ok = Show(
        record,
        [](TfrmInmemory& d) {
            TfraInMemory* f = d.fraInMemory();
            EXPECT_FALSE(f->chkTBLUse()->isChecked());
            EXPECT_FALSE(f->cmbTBLPriority()->isEnabled());
            // The priority box is disabled until the store is switched on, so this click has to
            // precede the key presses.
            QTest::mouseClick(f->chkTBLUse(), Qt::LeftButton);
            f->cmbTBLPriority()->setFocus();
            QTest::keyClick(f->cmbTBLPriority(), Qt::Key_Down); // LOW
            QTest::keyClick(f->cmbTBLPriority(), Qt::Key_Down); // MEDIUM
            QTest::keyClick(d.btnOk(), Qt::Key_Space);
        },
        QStringLiteral("P2024_SP1"), true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(shownType, TObjectType::SUBPARTITION);
    EXPECT_TRUE(record.bUsed);
    EXPECT_EQ(record.sPri, "MEDIUM");
    EXPECT_EQ(record.sComp, "未指定");
    // A new object's clause starts with its INMEMORY line.
    EXPECT_EQ(record.sSQL, "INMEMORY\r\nPRIORITY MEDIUM\r\n");
}

TEST_F(InMemoryDialog, OkWithTheStoreSwitchedOffEmptiesTheRecord)
{
    GTIMPTInf record = usedRecord();
    const bool ok = Show(record, [](TfrmInmemory& d) {
        QTest::mouseClick(d.fraInMemory()->chkTBLUse(), Qt::LeftButton);
        QTest::mouseClick(d.btnOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(record.bUsed);
    EXPECT_TRUE(record.sComp.isEmpty() && record.sPri.isEmpty() && record.sDis.isEmpty() &&
                record.sDup.isEmpty() && record.sSQL.isEmpty());
}

TEST_F(InMemoryDialog, EscAndCancelKeepTheCallersRecord)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        GTIMPTInf record = usedRecord();
        const bool ok = Show(record, [escape](TfrmInmemory& d) {
            // Switching the store off first makes the check meaningful: if this edit were
            // accepted, the record would come back emptied, as it does after OK.
            QTest::mouseClick(d.fraInMemory()->chkTBLUse(), Qt::LeftButton);
            // Esc reaches the dialog from the control that has the focus.
            if (escape)
                QTest::keyClick(d.fraInMemory()->chkTBLUse(), Qt::Key_Escape);
            else
                QTest::mouseClick(d.btnCancel(), Qt::LeftButton);
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(record.bUsed);
        EXPECT_EQ(record.sComp, "FOR CAPACITY LOW");
        EXPECT_EQ(record.sSQL, "old");
        EXPECT_TRUE(shown.isNull());
    }
}
