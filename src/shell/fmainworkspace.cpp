// The main window's part of the workspace list: where it docks, when it shows and which
// connections it lists.

#include "shell/fmain.h"

#include "shell/objectwindow.h"
#include "shell/qzworkspace.h"

#include <QBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>

namespace {

constexpr int kAcrossSize = 46; // the list's designed height
constexpr int kUprightSize = 200;

} // namespace

void TfrmMain::CreateWorkSpace()
{
    // The list shares the MDI area's place, above the task bar, with a splitter between.
    auto* column = static_cast<QBoxLayout*>(centralWidget()->layout());
    const int at = column->indexOf(m_mdi);
    m_splWorkSpace = new QSplitter(Qt::Vertical, centralWidget());
    m_splWorkSpace->setObjectName(QStringLiteral("splWorkSpace"));
    m_splWorkSpace->setHandleWidth(3);
    m_splWorkSpace->setChildrenCollapsible(false);
    column->removeWidget(m_mdi);
    column->insertWidget(at, m_splWorkSpace, 1);
    m_splWorkSpace->addWidget(m_mdi);
    m_lstWorkSpace = new TqzWorkSpaceList(m_splWorkSpace);
    m_lstWorkSpace->ObjectWindows = [this] { return ObjectWindows(); };
    m_lstWorkSpace->GetDBForm = [this](const QString& connect) { return GetDBForm(connect); };
    m_lstWorkSpace->OnAlign = [this](int align) { DockWorkSpace(align); };
    m_lstWorkSpace->CurrentAlign = [this] { return m_workSpaceAlign; };
    m_splWorkSpace->addWidget(m_lstWorkSpace);
    m_splWorkSpace->setStretchFactor(0, 1);
    m_splWorkSpace->setStretchFactor(1, 0);
    m_workSpaceSize = kAcrossSize;
    m_splWorkSpace->setSizes({10000, m_workSpaceSize});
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
    if (m_lstWorkSpace->isHidden())
        return;
    const bool acrossBefore = m_workSpaceAlign <= 2;
    const int size = acrossBefore ? m_lstWorkSpace->height() : m_lstWorkSpace->width();
    m_workSpaceAlign = std::clamp(align, 1, 4);
    const bool across = m_workSpaceAlign <= 2;
    m_splWorkSpace->setOrientation(across ? Qt::Vertical : Qt::Horizontal);
    // Top and left put the list first, bottom and right after the MDI area.
    const bool first = m_workSpaceAlign == 1 || m_workSpaceAlign == 3;
    m_splWorkSpace->insertWidget(first ? 0 : 1, m_lstWorkSpace);
    m_splWorkSpace->setStretchFactor(m_splWorkSpace->indexOf(m_mdi), 1);
    m_splWorkSpace->setStretchFactor(m_splWorkSpace->indexOf(m_lstWorkSpace), 0);
    // A list turned from across to upright keeps a usable width, and the other way round.
    const int kept = across == acrossBefore && size > 0 ? size : across ? kAcrossSize : kUprightSize;
    const int total = across ? m_splWorkSpace->height() : m_splWorkSpace->width();
    const int rest = std::max(total - kept - m_splWorkSpace->handleWidth(), 1);
    m_splWorkSpace->setSizes(first ? QList<int>{kept, rest} : QList<int>{rest, kept});
    if (!m_mdi->subWindowList().isEmpty())
        ShowWorkSpace(nullptr);
}

void TfrmMain::mnuWorkSpaceClick(bool visible)
{
    m_workSpaceVisible = visible;
    Action(QStringLiteral("mnuWorkSpace"))->setChecked(visible);
    m_lstWorkSpace->setVisible(visible);
    if (!visible)
        return;
    DockWorkSpace(m_workSpaceAlign);
    if (m_workSpaceSize > 0) {
        const bool first = m_workSpaceAlign == 1 || m_workSpaceAlign == 3;
        const int total = m_workSpaceAlign <= 2 ? m_splWorkSpace->height() : m_splWorkSpace->width();
        const int rest = std::max(total - m_workSpaceSize - m_splWorkSpace->handleWidth(), 1);
        m_splWorkSpace->setSizes(first ? QList<int>{m_workSpaceSize, rest}
                                       : QList<int>{rest, m_workSpaceSize});
    }
}
