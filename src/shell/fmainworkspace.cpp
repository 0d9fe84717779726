// The main window's part of the workspace list: where it docks, when it shows and which
// connections it lists.

#include "shell/fmain.h"

#include "shell/objectwindow.h"
#include "shell/qzworkspace.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

Qt::DockWidgetArea DockArea(int align)
{
    switch (align) {
    case 1:
        return Qt::TopDockWidgetArea;
    case 3:
        return Qt::LeftDockWidgetArea;
    case 4:
        return Qt::RightDockWidgetArea;
    default:
        return Qt::BottomDockWidgetArea;
    }
}

} // namespace

void TfrmMain::CreateWorkSpace()
{
    m_dockWorkSpace = new QDockWidget(this);
    m_dockWorkSpace->setObjectName(QStringLiteral("splWorkSpace"));
    m_dockWorkSpace->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // No title bar: the list and the splitter beside it are all there is.
    m_dockWorkSpace->setTitleBarWidget(new QWidget(m_dockWorkSpace));
    m_lstWorkSpace = new TqzWorkSpaceList(m_dockWorkSpace);
    m_lstWorkSpace->ObjectWindows = [this] { return ObjectWindows(); };
    m_lstWorkSpace->GetDBForm = [this](const QString& connect) { return GetDBForm(connect); };
    m_lstWorkSpace->OnAlign = [this](int align) { DockWorkSpace(align); };
    m_lstWorkSpace->CurrentAlign = [this] { return m_workSpaceAlign; };
    m_dockWorkSpace->setWidget(m_lstWorkSpace);
    m_workSpaceSize = 46;
    addDockWidget(Qt::BottomDockWidgetArea, m_dockWorkSpace);
    resizeDocks({m_dockWorkSpace}, {m_workSpaceSize}, Qt::Vertical);
}

QList<IObjectWindow*> TfrmMain::ObjectWindows() const
{
    QList<IObjectWindow*> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* w = dynamic_cast<IObjectWindow*>(sub->widget()))
            windows << w;
    }
    return windows;
}

void TfrmMain::ShowWorkSpace(IObjectWindow* eraseForm)
{
    m_lstWorkSpace->ShowWorkSpace(eraseForm);
}

void TfrmMain::DockWorkSpace(int align)
{
    if (m_dockWorkSpace->isHidden())
        return;
    const int previous = m_workSpaceAlign;
    const bool acrossBefore = previous == 1 || previous == 2;
    const int size = acrossBefore ? m_dockWorkSpace->height() : m_dockWorkSpace->width();
    m_workSpaceAlign = std::clamp(align, 1, 4);
    removeDockWidget(m_dockWorkSpace);
    addDockWidget(DockArea(m_workSpaceAlign), m_dockWorkSpace);
    m_dockWorkSpace->show();
    const bool across = m_workSpaceAlign <= 2;
    // A list turned from across to upright keeps a usable width, and the other way round.
    const int kept = across == acrossBefore && size > 0 ? size : across ? 46 : 200;
    resizeDocks({m_dockWorkSpace}, {kept}, across ? Qt::Vertical : Qt::Horizontal);
    if (!m_mdi->subWindowList().isEmpty())
        ShowWorkSpace(nullptr);
}

void TfrmMain::mnuWorkSpaceClick(bool visible)
{
    m_workSpaceVisible = visible;
    Action(QStringLiteral("mnuWorkSpace"))->setChecked(visible);
    m_dockWorkSpace->setVisible(visible);
    if (visible) {
        DockWorkSpace(m_workSpaceAlign);
        if (m_workSpaceSize > 0)
            resizeDocks({m_dockWorkSpace}, {m_workSpaceSize},
                        m_workSpaceAlign <= 2 ? Qt::Vertical : Qt::Horizontal);
    }
}
