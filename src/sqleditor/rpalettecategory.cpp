#include "sqleditor/rpalettecategory.h"

#include <QToolButton>
#include <QVBoxLayout>

TqzCategoryPanel::TqzCategoryPanel(const QString& name, const QString& caption, QWidget* body,
                                   QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_body(body)
{
    setObjectName(name);
    m_header->setObjectName(name + QStringLiteral("Header"));
    m_header->setText(caption);
    m_header->setFixedHeight(HeaderHeight);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setAutoRaise(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body, 1);
    connect(m_header, &QToolButton::clicked, this, [this] {
        if (m_collapsed)
            emit Expanded();
        else
            SetCollapsed(true);
    });
}

void TqzCategoryPanel::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_body->setVisible(!collapsed);
    m_header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    if (collapsed)
        setFixedHeight(HeaderHeight);
}

TqzCategoryGroup::TqzCategoryGroup(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ctgToolPalette"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void TqzCategoryGroup::AddPanel(TqzCategoryPanel* panel)
{
    m_layout->insertWidget(m_layout->count() - 1, panel);
    m_panels << panel;
    connect(panel, &TqzCategoryPanel::Expanded, this, [this, panel] { Expand(panel); });
}

void TqzCategoryGroup::CollapseAll()
{
    for (TqzCategoryPanel* panel : m_panels)
        panel->SetCollapsed(true);
}

void TqzCategoryGroup::Expand(TqzCategoryPanel* panel)
{
    for (TqzCategoryPanel* other : m_panels) {
        if (other != panel)
            other->SetCollapsed(true);
    }
    panel->SetCollapsed(false);
    FrameResize();
}

void TqzCategoryGroup::FrameResize()
{
    const int height =
        std::max(TqzCategoryPanel::HeaderHeight, this->height() - 2 * TqzCategoryPanel::HeaderHeight - 8);
    for (TqzCategoryPanel* panel : m_panels) {
        if (!panel->Collapsed())
            panel->setFixedHeight(height);
    }
}

void TqzCategoryGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}
