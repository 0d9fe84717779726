#pragma once

#include <QIcon>
#include <QList>

#include <memory>

class QToolBar;
class QToolButton;
class TqzImageStore;

// The main image list: one image per index, the index of an object type's image being its
// object type code. Images come from the installed icon theme where one fits, tinted so
// that each index looks different, and are drawn here otherwise. Each image is drawn the
// first time it is shown at a size (16, 24 or 32 pixels), not when the list is made.
//
// Drawing an image from the theme means finding and reading its SVG file, so a list with a
// cache file keeps what it drew there: a later run of the same program version takes the
// images from the file and draws only those it has not seen.
class TqzImageList
{
public:
    // The program's list. With a program version it keeps its images in the user's cache
    // folder and writes them there when the application quits.
    static const TqzImageList& instance();

    int Count() const { return static_cast<int>(m_icons.size()); }
    // An empty icon for an index outside the list.
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index, int size = 16) const;

    // Builds the list; exposed so tests can build it without the theme (empty name) and with
    // a cache file of their own. Without a cache file every image is drawn in every run. The
    // file is used only by a list of the same program version, theme and image table; any
    // other file, or a damaged one, is ignored and replaced at the next save.
    static TqzImageList Build(const QString& themeName, const QString& cacheFile = QString(),
                              const QString& programVersion = QString());

    // Writes the images drawn so far, with those read from the cache file, to the cache file
    // (readable by the user only). Nothing happens when no image was drawn. False when the
    // file could not be written.
    bool SaveCache() const;

    // How many pixmaps (one index at one size) have been drawn so far.
    int DrawnCount() const;

private:
    QList<QIcon> m_icons;
    std::shared_ptr<TqzImageStore> m_store;
};

// A button with the list's image and a hint, added at the end of the tool bar.
QToolButton* AddImageToolButton(QToolBar* bar, int image, const QString& hint);
