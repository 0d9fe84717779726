/*
 * Runs a modal window around an In-Memory settings frame: the static entry point loads the
 * caller's record into the frame, waits for the window to close and, on OK, writes the choices and
 * the generated clause back into the record. The buttons only set a result flag and close the
 * window, and the modal call returns that flag. Questions about schema, object name and columns
 * are passed on to the owner form when it implements the host interface. The window size is loaded
 * before showing and saved after closing, whatever the result.
 */
#include "finmemory.h"

#include "editors/table/rinmemory.h"

#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzstdctl.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kSizeKey = QStringLiteral("INMEMORY");
constexpr int kIconIndex = 86;

} // namespace

// An owner that is not a TqzForm leaves FOwnerForm null; the host queries then return empty
// values.
TfrmInmemory::TfrmInmemory(QWidget* owner)
    : TqzForm(owner, kSizeKey)
    , FOwnerForm(qobject_cast<TqzForm*>(owner))
    , m_fraInMemory(new TfraInMemory(this))
    , m_btnOk(new QPushButton(QStringLiteral("OK")))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル")))
{
    setObjectName(QStringLiteral("frmInmemory"));
    setProperty("helpContext", 50900);
    setWindowTitle(QStringLiteral("IM列ストアの設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    resize(499, 356);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmInmemory::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmInmemory::btnCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fraInMemory, 1);
    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(53);
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addSpacing(12);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    layout->addWidget(pnlBottom);
    m_btnOk->setDefault(true);
}

TfrmInmemory::~TfrmInmemory() = default;

bool TfrmInmemory::ShowWindow(QWidget* AOwner, int CallObjType, const QString& Schema, const QString& ObjName,
                              const QString& PTName, const QString& SubPTName, bool NewObj, GTIMPTInf& IMInf)
{
    // The dialog has to outlive its own closing, because the frame's controls are read and the
    // size is saved afterwards; it is destroyed on return.
    auto dialog = std::make_unique<TfrmInmemory>(AOwner);
    dialog->SetObjType(CallObjType);
    dialog->SetIconIndex(kIconIndex);
    dialog->LoadWindowSize();
    TfraInMemory* frame = dialog->fraInMemory();
    // An empty SubPTName selects the partition level, any other value the subpartition level.
    frame->ShowData(SubPTName.isEmpty() ? TObjectType::PARTITION : TObjectType::SUBPARTITION, Schema, ObjName,
                    PTName, SubPTName, IMInf, NewObj);
    const bool ok = dialog->ShowModal();
    if (ok) {
        // The force flag is on only while GetSource builds the lines, so the frame is left with it
        // off.
        frame->SetIsForce(true);
        QStringList lines;
        frame->GetSource(lines);
        frame->SetIsForce(false);
        IMInf.bUsed = frame->chkTBLUse()->isChecked();
        if (IMInf.bUsed) {
            IMInf.sComp = frame->cmbTBLComp()->currentText();
            IMInf.sPri = frame->cmbTBLPriority()->currentText();
            IMInf.sDis = frame->cmbTBLDistribute()->currentText();
            IMInf.sDup = frame->cmbTBLDuplicate()->currentText();
            IMInf.sSQL.clear();
            // Every line gets a CRLF, the last one included: the lines A and B become
            // "A\r\nB\r\n".
            for (const QString& line : lines)
                IMInf.sSQL += line + QStringLiteral("\r\n");
        } else {
            // With the use box unchecked the texts are emptied too, so no earlier choices or
            // clause stay in the record beside bUsed = false.
            IMInf.sComp.clear();
            IMInf.sPri.clear();
            IMInf.sDis.clear();
            IMInf.sDup.clear();
            IMInf.sSQL.clear();
        }
    }
    dialog->SaveWindowSize();
    return ok;
}

bool TfrmInmemory::ShowModal()
{
    // Reset first, so that closing from the title bar, which runs neither button handler, counts
    // as Cancel.
    m_ok = false;
    ShowModalWindow();
    return m_ok;
}

void TfrmInmemory::btnOkClick()
{
    m_ok = true;
    close();
}

void TfrmInmemory::btnCancelClick()
{
    m_ok = false;
    close();
}

void TfrmInmemory::closeEvent(QCloseEvent* event)
{
    // The frame marks its host modified on every change; closing never asks to compile.
    SetModified(false);
    TqzForm::closeEvent(event);
}

void TfrmInmemory::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the Cancel path and returns, so the base class does not see the key.
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    TqzForm::keyPressEvent(event);
}

void TfrmInmemory::LoadWindowSize()
{
    // The current width and height go in as the fallbacks, so this has to run after the
    // constructor has set 499 x 356.
    resize(GuiSettings::ReadInt(kSizeKey, QStringLiteral("Width"), width()),
           GuiSettings::ReadInt(kSizeKey, QStringLiteral("Height"), height()));
}

IInMemoryHost* TfrmInmemory::EditorHost() const
{
    // IInMemoryHost is not a QObject, hence dynamic_cast. FOwnerForm is a QPointer, so a destroyed
    // owner yields null here, as does a form without the interface.
    return dynamic_cast<IInMemoryHost*>(FOwnerForm.data());
}

QString TfrmInmemory::InMemorySchema() const
{
    return EditorHost() ? EditorHost()->InMemorySchema() : QString();
}

QString TfrmInmemory::InMemoryObjectName() const
{
    return EditorHost() ? EditorHost()->InMemoryObjectName() : QString();
}

QList<QStringList> TfrmInmemory::InMemoryColumnDefinitions() const
{
    return EditorHost() ? EditorHost()->InMemoryColumnDefinitions() : QList<QStringList>();
}
