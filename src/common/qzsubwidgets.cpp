#include "common/qzsubwidgets.h"

#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace {

const char* const kNotFound = "検索対象が見つかりませんでした。";

// The two passes of every incremental search: after the selected item to the end, then from
// the start up to and including it.
int findWrapped(int count, int selected, const std::function<bool(int)>& matches)
{
    for (int i = selected + 1; i < count; ++i)
        if (matches(i))
            return i;
    for (int i = 0; i <= selected && i < count; ++i)
        if (matches(i))
            return i;
    return -1;
}

qint64 unitFactor(const QString& unit)
{
    if (unit == QLatin1String("TB"))
        return Q_INT64_C(1) << 40;
    if (unit == QLatin1String("GB"))
        return Q_INT64_C(1) << 30;
    if (unit == QLatin1String("MB"))
        return Q_INT64_C(1) << 20;
    if (unit == QLatin1String("KB"))
        return Q_INT64_C(1) << 10;
    return 1;
}

class EscapeLatch : public QObject
{
public:
    bool latched = false;
    bool stopAsked = false; // a window's close during a loop's pump

    EscapeLatch()
    {
        qApp->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                latched = false;
                stopAsked = false;
            });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && QApplication::activeWindow() && widget->window() == QApplication::activeWindow())
                latched = true;
        }
        return false;
    }
};

} // namespace

QString FilterNumberText(const QString& text, bool allowMinus, bool numbersOnly)
{
    QString kept;
    bool pointSeen = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            kept.prepend(c);
        } else if (c == QLatin1Char('.') && !numbersOnly && !pointSeen) {
            pointSeen = true;
            kept.prepend(c);
        }
    }
    if (allowMinus && !numbersOnly && text.contains(QLatin1Char('-')))
        kept.prepend(QLatin1Char('-'));
    return kept;
}

void FindInListBox(QLineEdit* edit, QListWidget* list)
{
    edit->setFocus();
    const QString needle = edit->text().toUpper();
    if (needle.isEmpty())
        return;
    const int found = findWrapped(list->count(), list->currentRow(),
                                  [&](int i) { return list->item(i)->text().toUpper().contains(needle); });
    if (found < 0) {
        ShowMessageBox(QString::fromUtf8(kNotFound), MB_ICONWARNING);
        return;
    }
    list->clearSelection();
    list->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(found), QAbstractItemView::PositionAtTop);
}

void FindInCheckListBox(QLineEdit* edit, QListWidget* list)
{
    FindInListBox(edit, list);
}

// The list view search: matches(item, index, upper-case search text).
void findInTopLevelItems(QLineEdit* edit, QTreeWidget* view,
                         const std::function<bool(const QTreeWidgetItem*, int, const QString&)>& matches)
{
    edit->setFocus();
    const QString needle = edit->text().toUpper();
    if (needle.isEmpty())
        return;
    QTreeWidgetItem* current = view->currentItem();
    const int selected = current ? view->indexOfTopLevelItem(current) : -1;
    const int found = findWrapped(view->topLevelItemCount(), selected,
                                  [&](int i) { return matches(view->topLevelItem(i), i, needle); });
    if (found < 0) {
        ShowMessageBox(QString::fromUtf8(kNotFound), MB_ICONWARNING);
        return;
    }
    QTreeWidgetItem* item = view->topLevelItem(found);
    view->clearSelection();
    view->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    view->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void FindInListView(QLineEdit* edit, QTreeWidget* view)
{
    findInTopLevelItems(edit, view, [](const QTreeWidgetItem* item, int, const QString& needle) {
        for (int c = 0; c < item->columnCount(); ++c)
            if (item->text(c).toUpper().contains(needle))
                return true;
        return false;
    });
}

void FindInSQLLogList(QLineEdit* edit, QTreeWidget* list, int mode)
{
    const QStringList& index = mode == 2 ? FavoriteSQLIndex : SQLHistoryIndex;
    // A favourites line is the file name, a blank and the favourite's name.
    const auto fileOf = [&](int i) {
        const QString line = index.value(i);
        if (mode != 2)
            return line;
        const qsizetype ext = line.indexOf(QLatin1String(".SQL"), 0, Qt::CaseInsensitive);
        return ext < 0 ? line : line.left(ext + 4);
    };
    findInTopLevelItems(edit, list, [&](const QTreeWidgetItem* item, int i, const QString& needle) {
        if (item->text(0).toUpper().contains(needle))
            return true;
        const QString file = fileOf(i);
        return item->columnCount() > 1 && !file.isEmpty() && SQLLogFileContains(file, needle);
    });
}

void FindInStringGrid(QLineEdit* edit, TqzGridSearchTarget* grid, int col, int startRow)
{
    edit->setFocus();
    const QString needle = edit->text().toUpper();
    if (needle.isEmpty())
        return;
    const int first = grid->SearchFirstRow();
    const int count = grid->SearchRowCount();
    auto matches = [&](int row) { return grid->SearchCellText(col, row).toUpper().contains(needle); };
    int found = -1;
    for (int row = std::max(startRow + 1, first); row < count && found < 0; ++row)
        if (matches(row))
            found = row;
    for (int row = first; row < count && found < 0; ++row)
        if (matches(row))
            found = row;
    if (found >= 0)
        grid->SearchSelectCell(col, found);
    grid->SearchEndEdit();
    if (found < 0)
        ShowMessageBox(QString::fromUtf8(kNotFound), MB_ICONWARNING);
}

void SetSizeEdit(const QString& sizeText, QLineEdit* edit, QComboBox* unitBox)
{
    if (sizeText.trimmed().isEmpty()) {
        edit->clear();
        unitBox->setCurrentIndex(-1);
        return;
    }
    bool ok = false;
    qint64 value = sizeText.trimmed().toLongLong(&ok);
    if (!ok)
        value = 0;
    for (const char* unit : {"TB", "GB", "MB", "KB"}) {
        const QString name = QString::fromLatin1(unit);
        const int index = unitBox->findText(name);
        if (index >= 0 && value % unitFactor(name) == 0) {
            edit->setText(QString::number(value / unitFactor(name)));
            unitBox->setCurrentIndex(index);
            return;
        }
    }
    edit->setText(QString::number(value));
    unitBox->setCurrentIndex(unitBox->findText(QStringLiteral("B")));
}

qint64 GetSizeEdit(QLineEdit* edit, QComboBox* unitBox, int targetUnit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return 0;
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    if (targetUnit < 0 || targetUnit > 4)
        return 0;
    const qint64 factor = unitFactor(unitBox->currentText());
    const qint64 target = unitFactor(QString::fromLatin1(units[targetUnit]));
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return static_cast<qint64>(static_cast<__int128>(whole) * factor / target);
    const double number = text.toDouble(&ok);
    if (!ok)
        return 0;
    return static_cast<qint64>(static_cast<long double>(number) * factor / target);
}

namespace {

std::function<bool(QWidget*)>& editorDisplayOptions()
{
    static std::function<bool(QWidget*)> handler;
    return handler;
}

} // namespace

void SetEditorDisplayOptionsHandler(std::function<bool(QWidget*)> handler)
{
    editorDisplayOptions() = std::move(handler);
}

void ApplyDisplayOptions(QWidget* control)
{
    if (editorDisplayOptions() && editorDisplayOptions()(control))
        return;
    // The program's own string grid is a table widget too, but its options are not the
    // data font; it is recognised by the search interface it implements.
    auto* grid = qobject_cast<QTableWidget*>(control);
    if (!grid || dynamic_cast<TqzGridSearchTarget*>(control))
        return;
    QFont font(AppOption.DataFontName, AppOption.DataFontSize);
    font.setFixedPitch(true);
    grid->setFont(font);
}

int CaptionWidth(const QWidget& window)
{
    // The icon and the caption buttons take about four caption heights.
    return window.fontMetrics().horizontalAdvance(window.windowTitle()) +
           4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

namespace {

EscapeLatch* Latch()
{
    static QPointer<EscapeLatch> latch;
    if (!latch && qApp)
        latch = new EscapeLatch;
    return latch;
}

} // namespace

bool IsEscapePressed()
{
    EscapeLatch* latch = Latch();
    if (!latch)
        return false;
    const bool stop = std::exchange(latch->stopAsked, false);
    if (!QApplication::activeWindow()) {
        latch->latched = false;
        return stop;
    }
    const bool pressed = latch->latched;
    latch->latched = false;
    return pressed || stop;
}

void ProcessLoopEvents()
{
    const auto stop = [] {
        if (EscapeLatch* latch = Latch())
            latch->stopAsked = true;
    };
    // A close that came during a step (its database call) waits for this loop too.
    if (TqzLocalWait::ClosePending())
        stop();
    const TqzLocalWait wait(stop);
    QCoreApplication::processEvents();
}

void ExitActiveControl()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    for (QWidget* w = focus->parentWidget(); w; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->viewport()->isAncestorOf(focus))
            continue;
        QWidget* editor = focus;
        while (editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
        QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
        return;
    }
    if (focus->metaObject()->indexOfMethod("DoExit()") >= 0)
        QMetaObject::invokeMethod(focus, "DoExit");
}
