#include "shell/qzimages.h"

#include "platform/folders/folders.h"
#include "platform/folders/wholefilesave.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr int kImageCount = 173;

// What to show for an index: a theme icon (tinted with the colour) or, without one, a badge
// with a short label on the colour.
struct ImageDef
{
    int Index;
    const char* ThemeName;
    const char* Label;
    QRgb Colour;
};

// Colours by family, so that related commands look related.
constexpr QRgb kDb = 0xff2a6fb0, kEdit = 0xff3a3a3a, kFind = 0xff7a4f9a, kAdmin = 0xffb05a1e,
               kTool = 0xff2f8a4c, kWin = 0xff55606b, kTransfer = 0xff1f7f86, kMacro = 0xffa3324a,
               kTable = 0xff1d6fc2, kCode = 0xff7b3fb0, kJava = 0xffb5651d, kSched = 0xff6b8e23,
               kStore = 0xff8b5a2b, kSec = 0xffc0392b;

const ImageDef kImages[] = {
    {0, nullptr, "Q", 0xff5b3f9a},
    {1, "preferences-system-details-symbolic", nullptr, kAdmin},
    {2, nullptr, "U", kSec},
    {3, "system-users-symbolic", nullptr, kSec},
    {5, "utilities-terminal-symbolic", nullptr, kAdmin},
    {6, "system-lock-screen-symbolic", "LK", kAdmin},
    {7, "document-send-symbolic", nullptr, kTransfer},
    {8, "document-open-symbolic", nullptr, kTransfer},
    {9, "go-bottom-symbolic", nullptr, kTransfer},
    {10, "text-editor-symbolic", nullptr, kTool},
    {11, "system-run-symbolic", nullptr, kTool},
    {12, "view-grid-symbolic", nullptr, kTool},
    {13, "network-transmit-receive-symbolic", "ON", kDb},
    {14, "network-offline-symbolic", "OFF", kDb},
    {15, "object-select-symbolic", nullptr, kDb},
    {16, "edit-undo-symbolic", nullptr, kSec},
    {17, "document-open-symbolic", nullptr, kDb},
    {18, "document-save-symbolic", nullptr, kDb},
    {19, "edit-undo-symbolic", nullptr, kEdit},
    {20, "edit-cut-symbolic", nullptr, kEdit},
    {21, "edit-copy-symbolic", nullptr, kEdit},
    {22, "edit-paste-symbolic", nullptr, kEdit},
    {23, "edit-find-symbolic", nullptr, kFind},
    {24, "system-search-symbolic", nullptr, kFind},
    {25, "view-dual-symbolic", nullptr, kWin},
    {26, "view-continuous-symbolic", nullptr, kWin},
    {27, "view-paged-symbolic", nullptr, kWin},
    {28, "media-playback-start-symbolic", nullptr, kTool},
    // SQL window: previous and next history entry
    {29, "go-previous-symbolic", nullptr, kTool},
    {30, "go-next-symbolic", nullptr, kTool},
    // List editing: move all / one between lists, move up / down, add / remove a row
    {31, "go-last-symbolic", nullptr, kEdit},
    {32, "go-previous-symbolic", nullptr, kEdit},
    {33, "go-next-symbolic", nullptr, kEdit},
    {34, "go-first-symbolic", nullptr, kEdit},
    {35, "go-up-symbolic", nullptr, kEdit},
    {36, "go-down-symbolic", nullptr, kEdit},
    // Record navigation: first and last record
    {37, "go-top-symbolic", nullptr, kEdit},
    {38, "go-bottom-symbolic", nullptr, kEdit},
    {39, "list-add-symbolic", nullptr, kEdit},
    {40, "list-remove-symbolic", nullptr, kEdit},
    {41, "edit-delete-symbolic", nullptr, kSec},
    {42, "window-close-symbolic", nullptr, kWin},
    {43, nullptr, "DB", kCode},
    {44, "x-office-spreadsheet-symbolic", "XL", kTransfer},
    // Object types
    {45, nullptr, "T", kTable},
    {46, nullptr, "IX", kTable},
    {47, nullptr, "V", kTable},
    {48, nullptr, "JS", kJava},
    {49, nullptr, "JC", kJava},
    {50, nullptr, "JR", kJava},
    {51, nullptr, "P", kCode},
    {52, nullptr, "F", kCode},
    {53, nullptr, "PK", kCode},
    {54, nullptr, "PB", kCode},
    {55, nullptr, "TY", kCode},
    {56, nullptr, "TB", kCode},
    {57, nullptr, "TR", kCode},
    {58, nullptr, "SQ", kTable},
    {59, nullptr, "CL", kTable},
    {60, nullptr, "SY", kTable},
    {61, nullptr, "MV", kTable},
    {62, nullptr, "ML", kTable},
    {63, nullptr, "RG", kTable},
    {64, nullptr, "DL", kDb},
    {65, nullptr, "LB", kCode},
    {66, nullptr, "C", kTable},
    {67, nullptr, "PF", kSec},
    {68, nullptr, "R", kSec},
    {69, nullptr, "TS", kStore},
    {70, nullptr, "RB", kStore},
    {72, nullptr, "DI", kStore},
    {73, nullptr, "TP", kTable},
    {74, nullptr, "IP", kTable},
    // Object window: tree order (users first / types first), list levels, window icon
    {75, nullptr, "UO", kWin},
    {76, nullptr, "OU", kWin},
    // Execution window: the function result and the parameter directions IN, OUT, IN/OUT
    {79, nullptr, "RT", kCode},
    {80, nullptr, "IN", kCode},
    {81, nullptr, "OT", kCode},
    {82, nullptr, "IO", kCode},
    // SQL window's history list; the result frame's edit toggle and direction
    {86, "document-open-recent-symbolic", nullptr, kTool},
    {87, "document-edit-symbolic", nullptr, kTool},
    {88, "changes-allow-symbolic", nullptr, kTool},
    // Plan frame: the plan and the session statistics
    {89, "view-list-bullet-symbolic", "EP", kTool},
    {90, "utilities-system-monitor-symbolic", "ST", kTool},
    {91, "security-high-symbolic", "GR", kSec},
    {92, "insert-link-symbolic", nullptr, kTool},
    {93, "text-x-generic-symbolic", nullptr, kTool},
    {94, "network-server-symbolic", nullptr, kDb},
    {95, "avatar-default-symbolic", nullptr, kWin},
    {96, "view-restore-symbolic", nullptr, kWin},
    {97, nullptr, "JB", kSched},
    {98, "document-print-symbolic", nullptr, kTool},
    {99, "document-print-preview-symbolic", nullptr, kTool},
    {100, "zoom-in-symbolic", nullptr, kTool},
    {101, "zoom-out-symbolic", nullptr, kTool},
    {105, "find-location-symbolic", nullptr, kAdmin},
    {106, "view-list-symbolic", nullptr, kAdmin},
    {107, "utilities-system-monitor-symbolic", "PF", kAdmin},
    // SQL window: the query builder button
    {110, "view-grid-symbolic", "QB", kTool},
    {111, "user-trash-symbolic", "RB", kAdmin},
    // SQL window: the execution plan button
    {112, "view-list-bullet-symbolic", "PL", kTool},
    {116, "document-properties-symbolic", nullptr, kAdmin},
    {118, "mail-mark-important-symbolic", nullptr, kSec},
    {119, "view-mirror-symbolic", nullptr, kTool},
    {120, "view-sort-ascending-symbolic", nullptr, kTool},
    // SQL window: hand-over to SQL*Plus
    {121, "utilities-terminal-symbolic", "SP", kTool},
    // The fragmentation column of index lists
    {122, nullptr, "%", kTable},
    {124, "document-send-symbolic", nullptr, kSched},
    {125, "document-open-symbolic", nullptr, kSched},
    {126, "view-app-grid-symbolic", nullptr, kAdmin},
    {127, nullptr, "PD", kStore},
    {129, nullptr, "TS", kTable},
    {131, "view-fullscreen-symbolic", nullptr, kAdmin},
    {133, "edit-find-replace-symbolic", nullptr, kFind},
    {134, "go-next-symbolic", nullptr, kFind},
    {135, "go-previous-symbolic", nullptr, kFind},
    {136, "edit-clear-symbolic", nullptr, kFind},
    {137, "edit-redo-symbolic", nullptr, kEdit},
    {138, nullptr, "CO", kTable},
    {139, "format-justify-left-symbolic", nullptr, kEdit},
    {141, "format-text-strikethrough-symbolic", nullptr, kEdit},
    {142, "preferences-desktop-font-symbolic", nullptr, kTool},
    {143, "edit-select-all-symbolic", nullptr, kEdit},
    {144, "selection-mode-symbolic", nullptr, kEdit},
    {145, "format-indent-more-symbolic", nullptr, kEdit},
    {146, "format-indent-less-symbolic", nullptr, kEdit},
    {147, "media-playback-start-symbolic", nullptr, kMacro},
    {148, "media-record-symbolic", nullptr, kMacro},
    {149, "media-playback-stop-symbolic", nullptr, kMacro},
    {150, "preferences-system-symbolic", nullptr, kTool},
    {151, "go-jump-symbolic", nullptr, kFind},
    {152, "go-home-symbolic", nullptr, kFind},
    {153, nullptr, "半", kEdit},
    {154, nullptr, "a", kEdit},
    {155, nullptr, "A", kEdit},
    {156, nullptr, "全", kEdit},
    {157, "insert-text-symbolic", nullptr, kTool},
    {158, "document-save-symbolic", nullptr, kMacro},
    {159, "document-open-symbolic", nullptr, kMacro},
    {160, "x-office-calendar-symbolic", "JL", kSched},
    {161, nullptr, "JK", kSched},
    {162, nullptr, "PG", kSched},
    {163, nullptr, "SC", kSched},
    {165, nullptr, "CR", kSched},
    {166, nullptr, "FW", kSched},
    {167, nullptr, "DD", kSched},
    {168, nullptr, "GP", kSched},
    {169, nullptr, "CH", kSched},
    {170, nullptr, "RL", kSched},
    {171, nullptr, "ST", kSched},
    {172, nullptr, "JH", kSched},
};

QPixmap DrawBadge(const QString& label, QColor colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawRoundedRect(r, size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(label.size() > 2 ? size * 5 / 16 : label.size() > 1 ? size * 7 / 16 : size * 10 / 16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, label);
    return pixmap;
}

// A symbolic theme image recoloured in the family colour; `mark` (the index) adds a small
// corner dot pattern so that two indexes sharing a theme icon still differ.
QPixmap TintThemeImage(const QPixmap& source, QColor colour, int size, int mark)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    {
        // Centred, as QIcon::paint places an image smaller than the box.
        QPainter p(&pixmap);
        const QSize drawn = source.size() / source.devicePixelRatio();
        p.drawPixmap(QPoint((size - drawn.width()) / 2, (size - drawn.height()) / 2), source);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), colour);
    }
    QPainter p(&pixmap);
    const int dot = qMax(1, size / 16);
    for (int bit = 0; bit < 8; ++bit) {
        if (mark & (1 << bit))
            p.fillRect(size - dot * (bit % 4 + 1), size - dot * (bit / 4 + 1), dot, dot, colour.darker(170));
    }
    return pixmap;
}

// The theme's image at `size`, read while the icon theme is the list's own; null when the
// theme has none. The SVG file is read once here, not again for the tinting.
QPixmap ThemeImage(const char* name, const QString& themeName, int size)
{
    const QString previousTheme = QIcon::themeName();
    if (previousTheme != themeName)
        QIcon::setThemeName(themeName);
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
    const QPixmap pixmap = themed.isNull() ? QPixmap() : themed.pixmap(size, size);
    if (previousTheme != themeName)
        QIcon::setThemeName(previousTheme);
    return pixmap;
}

// The image of one index at one size.
QPixmap DrawImage(int index, const ImageDef* def, const QString& themeName, int size)
{
    const QColor colour = def ? QColor::fromRgba(def->Colour) : QColor(0x80, 0x80, 0x80);
    if (def && def->ThemeName && !themeName.isEmpty()) {
        const QPixmap source = ThemeImage(def->ThemeName, themeName, size);
        if (!source.isNull())
            return TintThemeImage(source, colour, size, index);
    }
    const QString label = def && def->Label ? QString::fromUtf8(def->Label) : QString::number(index);
    return DrawBadge(label, def ? colour : QColor::fromHsv((index * 47) % 360, 90, 150), size);
}

const ImageDef* FindDef(int index)
{
    for (const ImageDef& d : kImages) {
        if (d.Index == index)
            return &d;
    }
    return nullptr;
}

constexpr int kSizes[] = {16, 24, 32};

bool IsListSize(int side)
{
    return std::find(std::begin(kSizes), std::end(kSizes), side) != std::end(kSizes);
}

// The cache file: a header naming what drew the images and listing them, each with the MD5
// of its pixels, then the MD5 of the header; after it the images as raw premultiplied ARGB
// pixels, in the header's order. A start reads the whole file but checks and copies only the
// images it shows, however many the file holds. Raise the revision when the layout or the
// drawing changes.
constexpr quint32 kCacheMagic = 0x51534943; // "QSIC"
constexpr quint32 kCacheRevision = 1;
constexpr QImage::Format kCacheFormat = QImage::Format_ARGB32_Premultiplied;
constexpr auto kCacheHash = QCryptographicHash::Md5;

using ImageKey = std::pair<int, int>; // index, side
using ImageMap = QHash<ImageKey, QImage>;

qsizetype PixelBytes(int side)
{
    return qsizetype(side) * side * 4;
}

// What the images depend on besides the drawing code: the program version, the Qt that
// drew them, the theme and the image table.
QString CacheKey(const QString& programVersion, const QString& themeName)
{
    QCryptographicHash table(QCryptographicHash::Sha1);
    for (const ImageDef& d : kImages) {
        table.addData(QByteArray::number(d.Index) + '|' + QByteArray(d.ThemeName ? d.ThemeName : "") + '|' +
                      QByteArray(d.Label ? d.Label : "") + '|' + QByteArray::number(d.Colour) + '\n');
    }
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(programVersion, QString::fromLatin1(qVersion()), themeName)
        .arg(kImageCount)
        .arg(QString::fromLatin1(table.result().toHex()));
}

QByteArray EncodeCache(const QString& key, const ImageMap& images)
{
    QByteArray header;
    QByteArray pixels;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kCacheMagic << kCacheRevision << key << quint32(images.size());
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        const QImage image = it.value().convertToFormat(kCacheFormat);
        const QByteArrayView bytes(image.constBits(), image.sizeInBytes());
        out << qint32(it.key().first) << qint32(it.key().second)
            << QCryptographicHash::hash(bytes, kCacheHash);
        pixels += bytes;
    }
    return header + QCryptographicHash::hash(header, kCacheHash) + pixels;
}

// The images of a cache file, each checked when it is taken out.
class CacheContents
{
public:
    // Nothing when the file was made under another key, or its header or length is damaged.
    static std::optional<CacheContents> Parse(QByteArray bytes, const QString& key)
    {
        CacheContents contents;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        quint32 magic = 0, revision = 0, count = 0;
        QString fileKey;
        in >> magic >> revision >> fileKey >> count;
        if (in.status() != QDataStream::Ok || magic != kCacheMagic || revision != kCacheRevision ||
            fileKey != key || count > quint32(kImageCount * std::size(kSizes)))
            return std::nullopt;
        qsizetype offset = 0;
        for (quint32 i = 0; i < count; ++i) {
            qint32 index = 0, side = 0;
            QByteArray digest;
            in >> index >> side >> digest;
            if (in.status() != QDataStream::Ok || index < 0 || index >= kImageCount || !IsListSize(side) ||
                contents.m_entries.contains({index, side}))
                return std::nullopt;
            contents.m_entries.insert({index, side}, {offset, digest});
            offset += PixelBytes(side);
        }
        const qsizetype headerSize = in.device()->pos();
        const int hashSize = QCryptographicHash::hashLength(kCacheHash);
        contents.m_pixelsAt = headerSize + hashSize;
        if (bytes.size() != contents.m_pixelsAt + offset ||
            bytes.mid(headerSize, hashSize) != QCryptographicHash::hash(bytes.first(headerSize), kCacheHash))
            return std::nullopt;
        contents.m_bytes = std::move(bytes);
        return contents;
    }

    // The image, when the file holds it undamaged; a null image otherwise. Taken only once.
    QImage Take(const ImageKey& key)
    {
        const auto entry = m_entries.constFind(key);
        if (entry == m_entries.cend())
            return {};
        const QByteArrayView pixels(m_bytes.constData() + m_pixelsAt + entry->Offset, PixelBytes(key.second));
        const bool sound = QCryptographicHash::hash(pixels, kCacheHash) == entry->Digest;
        m_entries.erase(entry);
        if (!sound)
            return {};
        QImage image(key.second, key.second, kCacheFormat);
        std::memcpy(image.bits(), pixels.data(), pixels.size());
        return image;
    }

    QList<ImageKey> Keys() const { return m_entries.keys(); }

private:
    struct Entry
    {
        qsizetype Offset; // from the first pixel byte
        QByteArray Digest;
    };
    QByteArray m_bytes;
    qsizetype m_pixelsAt = 0;
    QHash<ImageKey, Entry> m_entries;
};

} // namespace

// The images of one list: those shown in this run, drawn or taken from its cache file, and
// those of the file not shown yet.
class TqzImageStore
{
public:
    TqzImageStore(QString themeName, QString cacheFile, QString key)
        : m_themeName(std::move(themeName))
        , m_cacheFile(std::move(cacheFile))
        , m_key(std::move(key))
    {
    }

    QPixmap Image(int index, int side)
    {
        ReadCacheOnce();
        const ImageKey key{index, side};
        auto found = m_images.constFind(key);
        if (found == m_images.cend()) {
            if (QImage cached = m_file ? m_file->Take(key) : QImage(); !cached.isNull())
                found = m_images.insert(key, cached);
        }
        if (found != m_images.cend())
            return QPixmap::fromImage(*found);
        // Not in the file, or damaged there: drawn, and the file written again.
        const QPixmap drawn = DrawImage(index, FindDef(index), m_themeName, side);
        m_images.insert(key, drawn.toImage());
        ++m_drawn;
        m_unsaved = true;
        return drawn;
    }

    bool Save()
    {
        if (!m_unsaved || m_cacheFile.isEmpty())
            return true;
        // What the file held and this run did not show goes into the new file too.
        if (m_file) {
            for (const ImageKey& key : m_file->Keys()) {
                if (QImage cached = m_file->Take(key); !cached.isNull())
                    m_images.insert(key, cached);
            }
            m_file.reset();
        }
        if (!Folders::ensurePrivateDir(QFileInfo(m_cacheFile).absolutePath()))
            return false;
        if (!SaveWholeFile(m_cacheFile, EncodeCache(m_key, m_images), SavedFileAccess::OwnerOnly, nullptr))
            return false;
        m_unsaved = false;
        return true;
    }

    int DrawnCount() const { return m_drawn; }

private:
    void ReadCacheOnce()
    {
        if (m_read)
            return;
        m_read = true;
        QFile file(m_cacheFile);
        if (!m_cacheFile.isEmpty() && file.open(QIODevice::ReadOnly))
            m_file = CacheContents::Parse(file.readAll(), m_key);
    }

    QString m_themeName;
    QString m_cacheFile;
    QString m_key;
    ImageMap m_images;
    std::optional<CacheContents> m_file;
    bool m_read = false;
    bool m_unsaved = false;
    int m_drawn = 0;
};

namespace {

// An icon whose pixmaps are fetched from the list's store the first time a size is asked
// for. The pixmaps fetched so far sit in a plain icon, which also makes the disabled and
// selected looks as usual.
class LazyImageEngine : public QIconEngine
{
public:
    LazyImageEngine(int index, std::shared_ptr<TqzImageStore> store)
        : m_index(index)
        , m_store(std::move(store))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        ensure(size);
        return m_drawn.pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        ensure(rect.size() * painter->device()->devicePixelRatio());
        m_drawn.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(qMin(size.width(), size.height()), DrawnSize(size));
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : kSizes)
            sizes << QSize(side, side);
        return sizes;
    }
    QIconEngine* clone() const override { return new LazyImageEngine(*this); }
    QString key() const override { return QStringLiteral("QuillstoneImage"); }

private:
    // The list's size that a request of `size` uses: the smallest that is not smaller, else
    // the largest, as a plain icon holding all of them would choose.
    static int DrawnSize(const QSize& size)
    {
        const int wanted = qMax(size.width(), size.height());
        for (const int side : kSizes) {
            if (side >= wanted)
                return side;
        }
        return kSizes[std::size(kSizes) - 1];
    }

    void ensure(const QSize& size)
    {
        const int side = DrawnSize(size);
        if (m_drawnSizes.contains(side))
            return;
        m_drawn.addPixmap(m_store->Image(m_index, side));
        m_drawnSizes << side;
    }

    int m_index;
    std::shared_ptr<TqzImageStore> m_store;
    QIcon m_drawn;
    QList<int> m_drawnSizes;
};

} // namespace

TqzImageList TqzImageList::Build(const QString& themeName, const QString& cacheFile,
                                 const QString& programVersion)
{
    if (!themeName.isEmpty()) {
        // Platforms without a desktop theme (offscreen) know no icon folders of their own.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            if (!paths.contains(dir))
                paths << dir;
        }
        QIcon::setThemeSearchPaths(paths);
    }
    TqzImageList list;
    list.m_store = std::make_shared<TqzImageStore>(themeName, cacheFile, CacheKey(programVersion, themeName));
    list.m_icons.reserve(kImageCount);
    for (int index = 0; index < kImageCount; ++index)
        list.m_icons.append(QIcon(new LazyImageEngine(index, list.m_store)));
    return list;
}

const TqzImageList& TqzImageList::instance()
{
    static const TqzImageList list = [] {
        const QString theme = QStringLiteral("Adwaita");
        // Without a version there is nothing to tell this program's images from another's;
        // without a cache folder (no home) nowhere to keep them.
        const QString version = QCoreApplication::applicationVersion();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        auto* app = QCoreApplication::instance();
        if (version.isEmpty() || folder.isEmpty() || !app)
            return Build(theme);
        TqzImageList built = Build(theme, folder + QStringLiteral("/images.cache"), version);
        // Written once, at the end of the run, and only when something new was drawn.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { instance().SaveCache(); });
        return built;
    }();
    return list;
}

QIcon TqzImageList::Icon(int index) const
{
    if (index < 0 || index >= m_icons.size())
        return {};
    return m_icons.at(index);
}

QPixmap TqzImageList::Pixmap(int index, int size) const
{
    return Icon(index).pixmap(size, size);
}

bool TqzImageList::SaveCache() const
{
    return m_store->Save();
}

int TqzImageList::DrawnCount() const
{
    return m_store->DrawnCount();
}

QToolButton* AddImageToolButton(QToolBar* bar, int image, const QString& hint)
{
    auto* button = new QToolButton(bar);
    button->setIcon(TqzImageList::instance().Icon(image));
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}
