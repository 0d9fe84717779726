#pragma once

#include <QIcon>
#include <QList>

#include <memory>

// The main image list: one image per index, the index of an object type's image being its
// object type code. Images come from the installed icon theme where one fits, tinted so
// that each index looks different, and are drawn here otherwise. Each image is drawn the
// first time it is shown at a size (16, 24 or 32 pixels), not when the list is made.
class TqzImageList
{
public:
    static const TqzImageList& instance();

    int Count() const { return static_cast<int>(m_icons.size()); }
    // An empty icon for an index outside the list.
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index, int size = 16) const;

    // Builds the list; exposed so tests can build it without the theme (empty name).
    static TqzImageList Build(const QString& themeName);

    // How many pixmaps (one index at one size) have been drawn so far.
    int DrawnCount() const { return *m_drawCount; }

private:
    QList<QIcon> m_icons;
    std::shared_ptr<int> m_drawCount = std::make_shared<int>(0);
};
