#include "plsql/fsample.h"

#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "plsql/fsource.h"
#include "plsql/sourcemodel.h"
#include "shell/guisettings.h"
#include "shell/qzimages.h"
#include "sqleditor/qzmemo.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLayoutKey = QStringLiteral("SAMPLE");
constexpr int kSampleImage = 99;
constexpr int kExitImage = 42;

} // namespace

TfrmSample::TfrmSample(TfrmSource& owner)
    : TqzForm(&owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmSample"));
    // Owned by the editor, above the other windows, freed when closed.
    setParent(&owner, Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    m_tolCmd = new QToolBar(this);
    m_tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnExit = new QToolButton(m_tolCmd);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setText(QStringLiteral("終了(&X)"));
    m_btnExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tolCmd->addWidget(m_btnExit);
    connect(m_btnExit, &QToolButton::clicked, this, &TqzForm::CloseWindow);
    m_txtSample = new TqzMemo(this);
    m_txtSample->setObjectName(QStringLiteral("txtSample"));
    m_txtSample->SetReadOnly(true);
    m_txtSample->SetWordWrap(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tolCmd);
    layout->addWidget(m_txtSample, 1);
    resize(560, 420);
}

TfrmSample::~TfrmSample()
{
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WindowState"),
                          isMaximized()   ? 2
                          : isMinimized() ? 1
                                          : 0);
    if (!isMaximized() && !isMinimized()) {
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Left"), x());
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Top"), y());
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Width"), width());
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Height"), height());
    }
    if (m_owner.SampleWindow == this)
        m_owner.SampleWindow = nullptr;
}

void TfrmSample::RestoreLayout()
{
    const int state = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WindowState"), 0);
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    // A minimised viewer comes back normal, at the mouse pointer.
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    move(QCursor::pos() - QPoint(caption, caption));
    resize(GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Width"), width()),
           GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Height"), height()));
}

QString TfrmSample::SamplePath(int objType)
{
    const QString file = SampleFileName(objType);
    if (file.isEmpty())
        return {};
    const QString data = DataDir + QStringLiteral("sample/") + file;
    if (QFileInfo::exists(data) || DataDir == ProgramDir)
        return data;
    return ProgramDir + QStringLiteral("sample/") + file;
}

void TfrmSample::ShowWindow(TfrmSource& owner, int objType)
{
    TfrmSample* viewer = owner.SampleWindow;
    if (!viewer) {
        viewer = new TfrmSample(owner);
        owner.SampleWindow = viewer;
        viewer->SetIconIndex(kSampleImage);
        viewer->setWindowTitle(GetObjectTypeName(objType) + QStringLiteral(" - サンプル"));
        viewer->m_btnExit->setIcon(TqzImageList::instance().Icon(kExitImage));
        viewer->RestoreLayout();
    }
    const QString path = SamplePath(objType);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMessageBox(QStringLiteral("ファイルが見つかりません。"), MB_OK | MB_ICONWARNING);
        viewer->CloseWindow();
        return;
    }
    TqzMemo* memo = viewer->m_txtSample;
    const QStringList lines = LoadLinesFromFile(path, GetFileEncoding());
    memo->Lines()->Clear();
    memo->SetLines(lines);
    memo->SetModified(false);
    memo->EmptyUndoBuffer();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
