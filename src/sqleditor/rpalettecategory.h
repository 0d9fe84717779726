#pragma once
// The palette's stack of categories: each a header that opens and closes it and a body; at
// most one is open, and the open one takes the height the others leave.

#include <QWidget>

class QToolButton;
class QVBoxLayout;

class TqzCategoryPanel : public QWidget
{
    Q_OBJECT

public:
    TqzCategoryPanel(const QString& name, const QString& caption, QWidget* body, QWidget* parent = nullptr);

    static constexpr int HeaderHeight = 18;

    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    QToolButton* Header() const { return m_header; }
    QWidget* Body() const { return m_body; }

signals:
    // The header was clicked open.
    void Expanded();

private:
    QToolButton* m_header;
    QWidget* m_body;
    bool m_collapsed = false;
};

class TqzCategoryGroup : public QWidget
{
    Q_OBJECT

public:
    explicit TqzCategoryGroup(QWidget* parent = nullptr);

    void AddPanel(TqzCategoryPanel* panel);
    void CollapseAll();
    // Opens one panel and closes the others, then sizes the open one.
    void Expand(TqzCategoryPanel* panel);
    // The open panel (header included) gets the group's height less twice the header height
    // and 8 pixels; closed panels show their header only.
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QList<TqzCategoryPanel*> m_panels;
};
