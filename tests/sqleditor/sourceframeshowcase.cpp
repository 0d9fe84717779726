// The source frame in a child window of the main window, logged on to the sample database as
// TEASHOP: the palette's object tree open on TEA_STAFF with two columns dragged into the editor;
// to look at under Xvfb, not run by CTest. Writes a screenshot of the main window to the file
// given as first argument (default sourceframe.png), and with a second argument one of the
// reverse lookup to that file. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch
// folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/rpalettecategory.h"
#include "sqleditor/rpaletteobjecttree.h"
#include "sqleditor/rtoolpalette.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Plays the host of the frame: a form filled by it without margins. The frame is a child widget
// and is deleted with the window.
class SourceWindow : public TqzForm
{
public:
    explicit SourceWindow(QWidget* owner)
        : TqzForm(owner)
        , frame(new TfraMemo(this))
    {
        setWindowTitle(QStringLiteral("SQL - TEASHOP"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    }
    TfraMemo* frame;
};

// Compares the texts of the direct children row by row and takes the first match. It sees only
// children the model already has, so a node filled on demand needs LoadChildren first. Without a
// match the index is invalid, and as a parent an invalid index stands for the root in Qt's models.
QModelIndex Child(const TqzObjectTreeModel& model, const QModelIndex& parent, const QString& text)
{
    for (int i = 0; i < model.rowCount(parent); ++i) {
        if (model.Text(model.index(i, 0, parent)) == text)
            return model.index(i, 0, parent);
    }
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    // The driver and the secret store are put in place before the logon further down uses
    // sample:memory.
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QStringList args = QApplication::arguments();
    const QString output = args.value(1, QStringLiteral("sourceframe.png"));
    const QString listOutput = args.value(2);
    // Set before the windows are created, so that they find the palette switched on.
    ShowToolPalette = true;

    int rc = 0;
    {
        // The block makes sure that the window is destroyed before FinalizeCommonServices runs.
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 900);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        auto* source = new SourceWindow(objects);
        // Qt deletes the window when it is closed, so source is not deleted here.
        source->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = source->ShowChild();
        sub->resize(1250, 640);
        sub->move(40, 10);
        TfraMemo* frame = source->frame;
        frame->ShowData();
        // The first row is SELECT and a blank, 7 characters in all; the drop position below counts
        // on that.
        frame->txtSQL()->Lines()->SetText(
            QStringLiteral("SELECT \r\n  FROM TEA_STAFF\r\n WHERE SHOP_CODE = 'TKY1'"));

        // Runs from the event loop once exec has started. The captured locals are still alive
        // then, because exec returns inside the same block. With window as the context object the
        // call is dropped if the window is gone.
        QTimer::singleShot(300, &window, [&] {
            TqzToolPalette* palette = frame->pnlToolPalette();
            TqzObjectTreeModel* model = palette->TreeModel();
            QTreeView* tree = palette->trvObject();
            const QModelIndex tables = Child(*model, Child(*model, model->index(0, 0), "TEASHOP"), "TABLE");
            // The tables have to be loaded before Child can find TEA_STAFF among them; the same
            // goes for the columns of TEA_STAFF.
            model->LoadChildren(tables);
            tree->expand(tables);
            const QModelIndex staff = Child(*model, tables, "TEA_STAFF");
            model->LoadChildren(staff);
            tree->expand(staff);
            tree->selectionModel()->clearSelection();
            tree->selectionModel()->select(Child(*model, staff, "NAME"), QItemSelectionModel::Select);
            tree->selectionModel()->select(Child(*model, staff, "STAFF_ID"), QItemSelectionModel::Select);
            // The drop of the two columns after SELECT, as the mouse would leave them.
            TqzMemo* memo = frame->txtSQL();
            // mimeData returns a new object that belongs to the caller. The two events only point
            // to it, so it has to live until both are handled.
            std::unique_ptr<QMimeData> data(model->mimeData(tree->selectionModel()->selectedIndexes()));
            // One pixel to the right of the seventh column's end and at half the height of the
            // first row, so the position falls clearly behind SELECT and its blank.
            const QPointF at(memo->LeftMargin() + 7 * memo->ColWidth() + 1,
                             memo->TopMargin() + memo->RowHeight() / 2);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(memo->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(memo->viewport(), &drop);
            // Selects both columns again, so that the screenshot shows them selected whatever the
            // drop did to the selection.
            tree->selectionModel()->select(Child(*model, staff, "NAME"), QItemSelectionModel::Select);
            tree->selectionModel()->select(Child(*model, staff, "STAFF_ID"), QItemSelectionModel::Select);
            // Lets waiting layout and paint events run before the window is grabbed.
            QApplication::processEvents();
            if (!window.grab().save(output))
                rc = 1;
            if (!listOutput.isEmpty()) {
                palette->ctgToolPalette()->Expand(palette->cpnlRefSearch());
                palette->txtListSearch()->setFocus();
                QApplication::processEvents();
                palette->txtListSearch()->setText(QStringLiteral("SHOP"));
                // Calls the search itself, so no key press is needed to start it.
                palette->L_fncSearchReference();
                QApplication::processEvents();
                if (!window.grab().save(listOutput))
                    rc = 1;
            }
            // Ends the exec call below. A failed save has set rc to 1 by then, and that becomes
            // the exit code.
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
