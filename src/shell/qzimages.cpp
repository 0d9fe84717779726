#include "shell/qzimages.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QStandardPaths>

#include <memory>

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
    // List editing: move all / one between lists, move up / down, add / remove a row
    {31, "go-last-symbolic", nullptr, kEdit},
    {32, "go-next-symbolic", nullptr, kEdit},
    {33, "go-previous-symbolic", nullptr, kEdit},
    {34, "go-first-symbolic", nullptr, kEdit},
    {35, "go-up-symbolic", nullptr, kEdit},
    {36, "go-down-symbolic", nullptr, kEdit},
    {39, "list-add-symbolic", nullptr, kEdit},
    {40, "list-remove-symbolic", nullptr, kEdit},
    {41, "edit-delete-symbolic", nullptr, kSec},
    {42, "window-close-symbolic", nullptr, kWin},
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
    {87, "document-edit-symbolic", nullptr, kTool},
    {91, "security-high-symbolic", "GR", kSec},
    {92, "insert-link-symbolic", nullptr, kTool},
    {94, "network-server-symbolic", nullptr, kDb},
    {95, "avatar-default-symbolic", nullptr, kWin},
    {97, nullptr, "JB", kSched},
    {98, "document-print-symbolic", nullptr, kTool},
    {105, "find-location-symbolic", nullptr, kAdmin},
    {106, "view-list-symbolic", nullptr, kAdmin},
    {107, "utilities-system-monitor-symbolic", "PF", kAdmin},
    {111, "user-trash-symbolic", "RB", kAdmin},
    {116, "document-properties-symbolic", nullptr, kAdmin},
    {118, "mail-mark-important-symbolic", nullptr, kSec},
    {119, "view-mirror-symbolic", nullptr, kTool},
    {120, "view-sort-ascending-symbolic", nullptr, kTool},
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

// A symbolic theme icon recoloured in the family colour; `mark` (the index) adds a small
// corner dot pattern so that two indexes sharing a theme icon still differ.
QPixmap TintThemeIcon(const QIcon& icon, QColor colour, int size, int mark)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        icon.paint(&p, QRect(0, 0, size, size));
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

// The image of one index at one size, drawn while the icon theme is the list's own.
QPixmap DrawImage(int index, const ImageDef* def, const QString& themeName, int size)
{
    const QColor colour = def ? QColor::fromRgba(def->Colour) : QColor(0x80, 0x80, 0x80);
    if (def && def->ThemeName && !themeName.isEmpty()) {
        // The list's theme stands in only while this image is drawn.
        const QString previousTheme = QIcon::themeName();
        if (previousTheme != themeName)
            QIcon::setThemeName(themeName);
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(def->ThemeName));
        QPixmap pixmap;
        if (!themed.isNull() && !themed.pixmap(size, size).isNull())
            pixmap = TintThemeIcon(themed, colour, size, index);
        if (previousTheme != themeName)
            QIcon::setThemeName(previousTheme);
        if (!pixmap.isNull())
            return pixmap;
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

// An icon whose pixmaps are drawn the first time a size is asked for. The pixmaps drawn so
// far sit in a plain icon, which also makes the disabled and selected looks as usual.
class LazyImageEngine : public QIconEngine
{
public:
    LazyImageEngine(int index, QString themeName, std::shared_ptr<int> drawCount)
        : m_index(index)
        , m_themeName(std::move(themeName))
        , m_drawCount(std::move(drawCount))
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
        m_drawn.addPixmap(DrawImage(m_index, FindDef(m_index), m_themeName, side));
        m_drawnSizes << side;
        ++*m_drawCount;
    }

    int m_index;
    QString m_themeName;
    std::shared_ptr<int> m_drawCount;
    QIcon m_drawn;
    QList<int> m_drawnSizes;
};

} // namespace

TqzImageList TqzImageList::Build(const QString& themeName)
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
    list.m_icons.reserve(kImageCount);
    for (int index = 0; index < kImageCount; ++index)
        list.m_icons.append(QIcon(new LazyImageEngine(index, themeName, list.m_drawCount)));
    return list;
}

const TqzImageList& TqzImageList::instance()
{
    static const TqzImageList list = Build(QStringLiteral("Adwaita"));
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
