/*
 * Holds a worksheet as its original XML plus the changes made to it, and streams the two together
 * when the sheet is saved. Values written in order go to a compact log, while values out of order
 * and bare formats go to a map of rows, whose cells win over logged ones. Writer walks the
 * original XML once and sends its output through ChunkedSink, with RowFeed handing it the written
 * rows in ascending order. The merge counts on ascending rows and columns on both sides. A sheet
 * without changes is written back byte for byte.
 */
#include "platform/excel/xlsxsheet.h"

#include "platform/excel/xlsxcelllog.h"
#include "platform/excel/xlsxpackage.h"
#include "platform/excel/xlsxstyles.h"

#include <QIODevice>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// The writer looks up the prefix declared for this namespace, so elements added here match the
// ones copied from the original, whatever prefix that sheet uses.
const QString kSheetMainNs = QString::fromUtf16(XlsxXml::MainNs);

// Uses the fewest digits that read back as the same double, so 0.1 is stored as 0.1 and not as
// 0.10000000000000001. The decimal sign is a point in any locale, as XML needs.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// XML booleans have two spellings for true; anything else, a missing attribute included, counts as
// false.
bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// An entry of the cols element, covering the columns min to max, both included.
struct Column
{
    int min = 0;
    int max = 0;
    // The attributes as read, with the original min and max among them. After a split those two
    // are stale, so the fields above count instead.
    QXmlStreamAttributes attributes;
};

// Gathers the many small writes of the XML writer into large ones.
class ChunkedSink : public QIODevice
{
public:
    // The target must be open for writing and outlive the sink. Unbuffered keeps QIODevice from
    // adding a second buffer of its own on top of m_chunk.
    explicit ChunkedSink(QIODevice& target)
        : m_target(target)
    {
        m_chunk.reserve(kChunk);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // False when the target refused a byte.
    bool finish()
    {
        // The last chunk is usually below the limit and still in memory, and the destructor does
        // not flush it, so leaving out finish() would cut off the end of the sheet.
        flushChunk();
        close();
        return m_ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_chunk.append(data, size);
        // The chunk is flushed whole once it reaches the limit, so it may be larger than kChunk by
        // the size of the last write.
        if (m_chunk.size() >= kChunk)
            flushChunk();
        // The -1 is how the XML writer learns of a failed target; it then reports hasError().
        return m_ok ? size : -1;
    }

private:
    static constexpr qsizetype kChunk = 256 * 1024;

    // A failure sticks: after one short write nothing more is sent to the target, so no later
    // piece can follow a gap. The chunk is cleared all the same, which keeps memory bounded while
    // the caller runs on.
    void flushChunk()
    {
        if (m_ok && !m_chunk.isEmpty())
            m_ok = m_target.write(m_chunk) == m_chunk.size();
        m_chunk.clear();
    }

    QIODevice& m_target;
    QByteArray m_chunk;
    bool m_ok = true;
};

} // namespace

// The XML is stored without being parsed; the methods that need something from it read it anew
// from the start.
XlsxSheet::XlsxSheet(const QByteArray& xml)
    : m_xml(xml)
{
}

XlsxSheet::XlsxSheet(const XlsxSheet& other)
{
    copyFrom(other);
}

XlsxSheet& XlsxSheet::operator=(const XlsxSheet& other)
{
    // Without this test an assignment to itself would lose the logged cells, because copyFrom
    // resets m_log before it reads the other's log.
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Defaulted here and not in the class, since deleting the owned log needs XlsxCellLog as a
// complete type.
XlsxSheet::XlsxSheet(XlsxSheet&&) noexcept = default;
XlsxSheet& XlsxSheet::operator=(XlsxSheet&&) noexcept = default;
XlsxSheet::~XlsxSheet() = default;

// Copies the members one by one because the log is held by a unique_ptr. The log is rebuilt by
// replaying its cells in their order, so the two sheets share no log afterwards; an empty log is
// left out, and m_log stays null.
void XlsxSheet::copyFrom(const XlsxSheet& other)
{
    m_xml = other.m_xml;
    m_rows = other.m_rows;
    m_widths = other.m_widths;
    m_textColumns = other.m_textColumns;
    m_textRanges = other.m_textRanges;
    m_log.reset();
    if (!other.m_log || other.m_log->empty())
        return;
    m_log = std::make_unique<XlsxCellLog>();
    XlsxCellLog::Reader reader(*other.m_log);
    int row = 0;
    int column = 0;
    ExcelValue value;
    while (reader.next(row, column, value))
        m_log->append(row, column, value);
}

// Reads the whole sheet for the sake of XlsxXml::next, which gets the package and part with each
// token. Nothing is returned or kept here, so a problem can be reported only from inside that
// call.
void XlsxSheet::check(const XlsxPackage& package, const QString& part) const
{
    QXmlStreamReader reader(m_xml);
    while (XlsxXml::next(reader, package, part)) {
    }
}

// A new sheet already has the dimension, sheetView and sheetData elements, where Writer merges its
// changes in; cols is absent and gets added when needed. The sheet is marked as selected, so
// writing it with selected false counts as a change and removes the mark.
QByteArray XlsxSheet::emptyXml()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"18.75\"/><sheetData/>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "</worksheet>");
}

// Stores a cell in the log or in m_rows. A later value replaces an earlier one, whereas a format
// alone leaves a value that is already there untouched.
void XlsxSheet::put(int row, const WrittenCell& cell)
{
    // The log takes a row only if it lies below all rows of m_rows. So whatever m_rows holds for a
    // cell was written after the logged value, and readers can let it win without comparing times.
    // With row 10 in m_rows, a value for row 12 may be logged, but one for row 8 goes to the map.
    if (!cell.formatOnly && (m_rows.empty() || row > m_rows.rbegin()->first)) {
        if (!m_log)
            m_log = std::make_unique<XlsxCellLog>();
        // A cell the log cannot append falls through to m_rows, and from then on the later values
        // of that row go there too.
        if (m_log->follows(row, cell.column)) {
            m_log->append(row, cell.column, cell.value);
            return;
        }
    }
    Row& cells = m_rows[row];
    // Writing from left to right is the common case and needs no search. Otherwise the cell is put
    // in its sorted place, since the searches and merges rely on ascending columns without
    // duplicates.
    if (cells.empty() || cells.back().column < cell.column) {
        cells.push_back(cell);
        return;
    }
    const auto at = std::lower_bound(cells.begin(), cells.end(), cell.column,
                                     [](const WrittenCell& c, int column) { return c.column < column; });
    if (at != cells.end() && at->column == cell.column) {
        // A format-only cell that meets an existing one changes nothing; the text format itself is
        // found through isTextFormatted when the sheet is written.
        if (!cell.formatOnly)
            *at = cell;
    } else {
        cells.insert(at, cell);
    }
}

void XlsxSheet::setValue(int row, int column, const ExcelValue& value)
{
    put(row, {column, false, value});
}

void XlsxSheet::setColumnWidth(int column, double width)
{
    m_widths[column] = width;
}

// Only the column number is noted. Writer gives the format to the col entry, to original cells of
// the column and to values written there.
void XlsxSheet::setColumnTextFormat(int column)
{
    m_textColumns.insert(column);
}

void XlsxSheet::setRangeTextFormat(const ExcelRange& range)
{
    // The list decides the format of cells with a value, while the format-only cells below make
    // empty ones appear in the file. They lie in m_rows, so values for rows down to range.bottom
    // no longer go to the log afterwards.
    m_textRanges.append(range);
    // Empty cells of the range get the format too, so that what a user types there later
    // stays text, as in Excel.
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column)
            put(row, {column, true, {}});
    }
}

// Looks at the first sheetView and ignores any others. The views stand before sheetData, so the
// search ends there and does not read through the rows; a sheet without a view, or one that breaks
// off earlier, counts as not selected.
bool XlsxSheet::isSelectedInOriginal() const
{
    QXmlStreamReader reader(m_xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"sheetView")
            return isTrue(reader.attributes().value(QLatin1StringView("tabSelected")));
        if (reader.isStartElement() && reader.name() == u"sheetData")
            break;
    }
    return false;
}

// Text ranges are not tested on their own, because setRangeTextFormat leaves format-only cells in
// m_rows for them. The selection counts too: moving it to another sheet means rewriting the
// tabSelected mark.
bool XlsxSheet::isChanged(bool selected) const
{
    return !m_rows.empty() || (m_log && !m_log->empty()) || !m_widths.empty() || !m_textColumns.empty() ||
           selected != isSelectedInOriginal();
}

bool XlsxSheet::isTextFormatted(int row, int column) const
{
    if (m_textColumns.count(column))
        return true;
    return std::any_of(m_textRanges.begin(), m_textRanges.end(),
                       [&](const ExcelRange& range) { return range.contains(row, column); });
}

// Asks m_rows first, because its values are later than logged ones. A format-only cell there holds
// no value, so the search goes on to the log; nullopt means the original value still stands.
std::optional<ExcelValue> XlsxSheet::writtenValue(int row, int column) const
{
    if (const auto found = m_rows.find(row); found != m_rows.end()) {
        const Row& cells = found->second;
        const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                         [](const WrittenCell& c, int col) { return c.column < col; });
        if (at != cells.end() && at->column == column && !at->formatOnly)
            return at->value;
    }
    return m_log ? m_log->find(row, column) : std::nullopt;
}

// The written rows in order, those of the cell log merged with those of m_rows.
class XlsxSheet::RowFeed
{
public:
    // Keeps iterators into the sheet, which must not change while the feed is in use. The first
    // logged cell is read ahead, so that row() can compare it with the map.
    explicit RowFeed(const XlsxSheet& sheet)
        : m_map(sheet.m_rows.begin())
        , m_mapEnd(sheet.m_rows.end())
    {
        if (sheet.m_log && !sheet.m_log->empty()) {
            m_reader.emplace(*sheet.m_log);
            m_pending = m_reader->next(m_row, m_column, m_value);
        }
    }

    bool atEnd() const { return !m_pending && m_map == m_mapEnd; }
    // Must not be called at the end. The lower of the two next rows comes first: with row 7 next
    // in the log and row 3 next in the map, it is 3.
    int row() const
    {
        if (!m_pending)
            return m_map->first;
        return m_map == m_mapEnd ? m_row : std::min(m_row, m_map->first);
    }
    // The cells of row(), then on to the next row.
    Row take()
    {
        const int current = row();
        Row logged;
        // Takes logged cells until one of another row turns up. That cell stays in m_row, m_column
        // and m_value for the next call.
        while (m_pending && m_row == current) {
            logged.push_back({m_column, false, std::move(m_value)});
            m_pending = m_reader->next(m_row, m_column, m_value);
        }
        if (m_map == m_mapEnd || m_map->first != current)
            return logged;
        // The iterator moves on, but the reference stays valid because the map is not changed.
        const Row& later = (m_map++)->second;
        if (logged.empty())
            return later;
        // A cell written later takes the place of a logged one; a format alone keeps its value.
        Row merged;
        merged.reserve(logged.size() + later.size());
        auto a = logged.begin();
        auto b = later.begin();
        // Merges two lists sorted by column. Logged columns 1, 2 and 4 with later values in 2 and
        // 3 give 1 and 4 from the log and 2 and 3 from the map.
        while (a != logged.end() || b != later.end()) {
            if (b == later.end() || (a != logged.end() && a->column < b->column)) {
                merged.push_back(std::move(*a++));
            } else if (a == logged.end() || b->column < a->column) {
                merged.push_back(*b++);
            } else {
                merged.push_back(b->formatOnly ? std::move(*a) : *b);
                ++a;
                ++b;
            }
        }
        return merged;
    }

private:
    std::map<int, Row>::const_iterator m_map;
    std::map<int, Row>::const_iterator m_mapEnd;
    std::optional<XlsxCellLog::Reader> m_reader;
    // True while m_row, m_column and m_value hold a logged cell not yet handed out.
    bool m_pending = false;
    int m_row = 0;
    int m_column = 0;
    ExcelValue m_value;
};

// Finds the cell by reading from the top, so the cost grows with the row number. Written values
// are not considered, a formula gives its stored result, and a cell that is absent gives an empty
// value.
ExcelValue XlsxSheet::originalValue(int row, int column, const QStringList& sharedStrings,
                                    const XlsxPackage& package, const QString& part) const
{
    QXmlStreamReader reader(m_xml);
    int currentRow = 0;
    int currentColumn = 0;
    while (XlsxXml::next(reader, package, part)) {
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"row") {
            const int r = reader.attributes().value(QLatin1StringView("r")).toInt();
            // The r attribute is optional for rows and cells; without it, the element follows the
            // one before. A row without r after row 4 is row 5.
            currentRow = r > 0 ? r : currentRow + 1;
            currentColumn = 0;
            // Rows are in ascending order, so the cell can no longer come.
            if (currentRow > row)
                break;
            continue;
        }
        if (reader.name() != u"c" || currentRow != row)
            continue;
        const auto attributes = reader.attributes();
        const auto position = ExcelCells::parseCellName(attributes.value(QLatin1StringView("r")));
        currentColumn = position ? position->second : currentColumn + 1;
        if (currentColumn != column) {
            reader.skipCurrentElement();
            continue;
        }
        const QString type = attributes.value(QLatin1StringView("t")).toString();
        QString v;
        QString inlineText;
        // Counts the open elements from the cell itself, so 0 means its end was reached. The
        // readElementText calls consume the end tag of v or t, which is why those branches leave
        // depth alone.
        int depth = 1;
        bool inPhonetic = false;
        while (depth > 0 && XlsxXml::next(reader, package, part)) {
            // Text elements are read whole; the reading of a phonetic run is not the value.
            if (reader.isStartElement() && reader.name() == u"v") {
                v = reader.readElementText();
            } else if (reader.isStartElement() && reader.name() == u"t" && !inPhonetic) {
                inlineText += reader.readElementText();
            } else if (reader.isStartElement()) {
                ++depth;
                // Stays set until the end of rPh, so a t inside it is passed over as an ordinary
                // element. The text of several rich text runs is joined.
                inPhonetic = inPhonetic || reader.name() == u"rPh";
            } else if (reader.isEndElement()) {
                --depth;
                inPhonetic = inPhonetic && reader.name() != u"rPh";
            }
        }
        if (type == u"s") {
            // The v of such a cell is an index into the shared strings; one outside the list gives
            // an empty value.
            const int index = v.toInt();
            return index >= 0 && index < sharedStrings.size() ? ExcelValue(sharedStrings[index])
                                                              : ExcelValue();
        }
        if (type == u"inlineStr")
            return ExcelCells::unescapeText(inlineText);
        if (type == u"b")
            return ExcelValue(v.trimmed() == u"1");
        // Formula texts and errors are stored as plain text in v, so an error comes back as a
        // string such as #N/A.
        if (type == u"str" || type == u"e")
            return ExcelCells::unescapeText(v);
        if (v.isEmpty())
            return {};
        if (type == u"d")
            return QDateTime::fromString(v, Qt::ISODate);
        bool ok = false;
        const double number = v.toDouble(&ok);
        // A v that does not parse as a number is kept as text and not lost.
        return ok ? ExcelValue(number) : ExcelValue(v);
    }
    return {};
}

// Streams the original sheet into the new one, merging the written cells, widths and
// formats in as it passes the elements they belong to.
class XlsxSheet::Writer
{
public:
    Writer(const XlsxSheet& sheet, XlsxStyles& styles, const XlsxPackage& package, const QString& part,
           bool selected, QIODevice& out)
        : m_sheet(sheet)
        , m_selected(selected)
        , m_styles(styles)
        , m_package(package)
        , m_part(part)
        , m_reader(sheet.m_xml)
        , m_out(out)
        , m_writer(&m_out)
    {
    }

    // Copies token by token and hands the elements that need merging to their own methods. The
    // result is true only if both the XML writer and the target took everything.
    bool run()
    {
        int depth = 0;
        bool colsDone = false;
        while (next()) {
            if (m_reader.isStartElement()) {
                ++depth;
                const auto name = m_reader.name();
                // Depth 2 means a direct child of the root, so elements of the same name nested
                // deeper are copied as they are. sheetFormatPr stands before the columns, hence
                // the default width is known when writeColumns needs it.
                if (depth == 2 && name == u"sheetFormatPr") {
                    const auto width = m_reader.attributes().value(QLatin1StringView("defaultColWidth"));
                    if (!width.isEmpty())
                        m_defaultWidth = width.toString();
                } else if (depth == 2 && name == u"dimension") {
                    writeDimension();
                    // The method has read past the end tag, which this loop will not see, so the
                    // count is taken back here. The other branches that consume a whole element do
                    // the same.
                    --depth;
                    continue;
                } else if (depth == 2 && name == u"cols") {
                    writeColumns(readColumns());
                    colsDone = true;
                    --depth;
                    continue;
                } else if (depth == 2 && name == u"sheetData") {
                    // A sheet without cols gets one here if a column was changed, because the
                    // format wants it before sheetData.
                    if (!colsDone && (!m_sheet.m_widths.empty() || !m_sheet.m_textColumns.empty()))
                        writeColumns({});
                    colsDone = true;
                    writeSheetData();
                    --depth;
                    continue;
                } else if (depth == 3 && name == u"sheetView") {
                    // Only the start tag is replaced. The children and end tag pass through the
                    // loop as usual, so depth is not taken back.
                    writeSheetViewStart();
                    continue;
                }
            } else if (m_reader.isEndElement()) {
                --depth;
            }
            XlsxXml::copyToken(m_reader, m_writer);
        }
        // The last chunk goes out in finish(), after the writer's last chance to notice an error,
        // so both results are needed.
        return !m_writer.hasError() && m_out.finish();
    }

private:
    bool next() { return XlsxXml::next(m_reader, m_package, m_part); }

    // Expects the start tag to be written already and the reader still on it. Copies up to and
    // including the matching end tag.
    void copyElementBody()
    {
        for (int depth = 1; depth > 0 && next();) {
            if (m_reader.isStartElement())
                ++depth;
            else if (m_reader.isEndElement())
                --depth;
            XlsxXml::copyToken(m_reader, m_writer);
        }
    }

    void writeStartWith(const QXmlStreamAttributes& attributes, const QStringList& dropped)
    {
        QXmlStreamAttributes kept;
        for (const auto& attribute : attributes) {
            // Only names without a namespace are dropped; a prefixed attribute stays even if its
            // local name is listed. Callers then write their own value into the still open tag,
            // where a duplicate attribute would make the XML invalid.
            if (!attribute.namespaceUri().isEmpty() || !dropped.contains(attribute.name().toString()))
                kept.append(attribute);
        }
        XlsxXml::copyStartElement(m_reader, m_writer, kept);
    }

    void writeSheetViewStart()
    {
        writeStartWith(m_reader.attributes(), {QStringLiteral("tabSelected")});
        if (m_selected)
            m_writer.writeAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
    }

    void writeDimension()
    {
        // Starts inside out, so the first cell included sets all four sides, and a bottom of 0
        // means that there was none.
        ExcelRange used{ExcelMaxRow, ExcelMaxColumn, 0, 0};
        const auto include = [&](int row, int column) {
            used = {std::min(used.top, row), std::min(used.left, column), std::max(used.bottom, row),
                    std::max(used.right, column)};
        };
        // The original range is included, so the result can only grow. B2:C5 with a value written
        // to row 9, column 1 becomes A2:C9.
        const QStringList corners =
            m_reader.attributes().value(QLatin1StringView("ref")).toString().split(u':');
        for (const QString& corner : corners) {
            if (const auto cell = ExcelCells::parseCellName(corner))
                include(cell->first, cell->second);
        }
        for (const auto& [row, cells] : m_sheet.m_rows) {
            if (!cells.empty()) {
                // Cells are sorted by column, so the first and last give the extent of the row.
                include(row, cells.front().column);
                include(row, cells.back().column);
            }
        }
        if (const XlsxCellLog* log = m_sheet.m_log.get(); log && !log->empty()) {
            include(log->firstRow(), log->minColumn());
            include(log->lastRow(), log->maxColumn());
        }
        m_reader.skipCurrentElement();
        QString ref = ExcelCells::cellName(used.top, used.left);
        if (used.bottom == 0)
            ref = QStringLiteral("A1");
        else if (used.bottom != used.top || used.right != used.left)
            ref += u':' + ExcelCells::cellName(used.bottom, used.right);
        m_writer.writeEmptyElement(kSheetMainNs, QStringLiteral("dimension"));
        m_writer.writeAttribute(QStringLiteral("ref"), ref);
    }

    std::vector<Column> readColumns()
    {
        std::vector<Column> columns;
        // Children are skipped whole, so the first end tag met here is that of cols.
        while (next() && !m_reader.isEndElement()) {
            if (!m_reader.isStartElement())
                continue;
            const auto attributes = m_reader.attributes();
            if (m_reader.name() == u"col")
                columns.push_back({attributes.value(QLatin1StringView("min")).toInt(),
                                   attributes.value(QLatin1StringView("max")).toInt(), attributes});
            m_reader.skipCurrentElement();
        }
        // Keeps the entries as they were before any split or text format; columnStyle uses them as
        // the base from which writeCell derives.
        m_columns = columns;
        return columns;
    }

    int columnStyle(int column) const
    {
        for (const Column& entry : m_columns) {
            if (column >= entry.min && column <= entry.max)
                return entry.attributes.value(QLatin1StringView("style")).toInt();
        }
        return 0;
    }

    // Splits the entries so that a changed column stands alone, then writes them with the new
    // width or text format. Other attributes are carried over to all parts.
    void writeColumns(std::vector<Column> columns)
    {
        std::set<int> changed(m_sheet.m_textColumns);
        for (const auto& [column, width] : m_sheet.m_widths)
            changed.insert(column);
        // Each changed column becomes an entry of its own, cut out of the range that held it.
        for (const int column : changed) {
            const auto holder = std::find_if(columns.begin(), columns.end(), [&](const Column& entry) {
                return column >= entry.min && column <= entry.max;
            });
            if (holder == columns.end()) {
                QXmlStreamAttributes attributes;
                // No entry covers this column, so it starts with the sheet's default width, which
                // a width that was set replaces below.
                attributes.append(QStringLiteral("width"), m_defaultWidth);
                columns.push_back({column, column, attributes});
                continue;
            }
            // Copied before the erase, which invalidates holder. Changing column 3 of an entry 1
            // to 5 leaves the entries 1 to 2, 3, and 4 to 5.
            Column whole = *holder;
            columns.erase(holder);
            if (whole.min < column)
                columns.push_back({whole.min, column - 1, whole.attributes});
            columns.push_back({column, column, whole.attributes});
            if (whole.max > column)
                columns.push_back({column + 1, whole.max, whole.attributes});
        }
        // The parts were appended at the end, but the entries must be in ascending order in the
        // file.
        std::sort(columns.begin(), columns.end(),
                  [](const Column& a, const Column& b) { return a.min < b.min; });

        m_writer.writeStartElement(kSheetMainNs, QStringLiteral("cols"));
        for (const Column& entry : columns) {
            std::map<QString, QString> replaced{{QStringLiteral("min"), QString::number(entry.min)},
                                                {QStringLiteral("max"), QString::number(entry.max)}};
            // After the split a changed column has an entry of its own, so wider entries need no
            // lookup.
            if (entry.min == entry.max) {
                if (const auto width = m_sheet.m_widths.find(entry.min); width != m_sheet.m_widths.end()) {
                    replaced[QStringLiteral("width")] = numberText(width->second);
                    replaced[QStringLiteral("customWidth")] = QStringLiteral("1");
                }
                if (m_sheet.m_textColumns.count(entry.min)) {
                    const int base = entry.attributes.value(QLatin1StringView("style")).toInt();
                    replaced[QStringLiteral("style")] =
                        QString::number(m_styles.derive(base, XlsxStyles::Text));
                }
            }
            m_writer.writeEmptyElement(kSheetMainNs, QStringLiteral("col"));
            m_writer.writeAttribute(QStringLiteral("min"), replaced[QStringLiteral("min")]);
            m_writer.writeAttribute(QStringLiteral("max"), replaced[QStringLiteral("max")]);
            // Attributes with a new value are replaced in place and taken off the list; what
            // remains is added afterwards. For width 9 changed to 20, width becomes 20 where it
            // stood, and customWidth follows at the end if it was absent.
            for (const auto& attribute : entry.attributes) {
                const QString name = attribute.qualifiedName().toString();
                if (name == u"min" || name == u"max")
                    continue;
                const auto value = replaced.find(name);
                m_writer.writeAttribute(name, value != replaced.end() ? value->second
                                                                      : attribute.value().toString());
                if (value != replaced.end())
                    replaced.erase(value);
            }
            for (const auto& [name, value] : replaced) {
                if (name != u"min" && name != u"max")
                    m_writer.writeAttribute(name, value);
            }
        }
        m_writer.writeEndElement();
    }

    // Merges the written rows into the original ones. With rows 1 and 5 in the file and 3, 5 and 9
    // written, row 1 is copied, 3 is put in before 5, 5 is merged, and 9 comes after the last row.
    void writeSheetData()
    {
        m_writer.writeStartElement(kSheetMainNs, QStringLiteral("sheetData"));
        RowFeed written(m_sheet);
        int previousRow = 0;
        while (next() && !m_reader.isEndElement()) {
            if (!m_reader.isStartElement())
                continue;
            if (m_reader.name() != u"row") {
                XlsxXml::copyToken(m_reader, m_writer);
                copyElementBody();
                continue;
            }
            const QXmlStreamAttributes attributes = m_reader.attributes();
            const int r = attributes.value(QLatin1StringView("r")).toInt();
            const int row = r > 0 ? r : previousRow + 1;
            previousRow = row;
            while (!written.atEnd() && written.row() < row) {
                // Read before take(), which moves the feed on; the order in which arguments are
                // evaluated is not fixed.
                const int newRow = written.row();
                writeNewRow(newRow, written.take());
            }
            const bool hasWritten = !written.atEnd() && written.row() == row;
            writeRow(row, attributes, hasWritten ? written.take() : Row());
        }
        while (!written.atEnd()) {
            const int newRow = written.row();
            writeNewRow(newRow, written.take());
        }
        m_writer.writeEndElement();
    }

    // A new row has no format of its own, so its cells start from the format of their column.
    void writeNewRow(int row, const Row& cells)
    {
        m_writer.writeStartElement(kSheetMainNs, QStringLiteral("row"));
        m_writer.writeAttribute(QStringLiteral("r"), QString::number(row));
        for (const WrittenCell& cell : cells)
            writeCell(row, cell, columnStyle(cell.column));
        m_writer.writeEndElement();
    }

    // Merges the written cells into an original row by column. Original cells without a written
    // value are copied, formulas included.
    void writeRow(int row, const QXmlStreamAttributes& attributes, const Row& cells)
    {
        // The span hint would be stale after new cells; Excel does without it.
        writeStartWith(attributes, {QStringLiteral("spans"), QStringLiteral("r")});
        m_writer.writeAttribute(QStringLiteral("r"), QString::number(row));
        // The row's s counts only together with customFormat. The -1 stands for no row format,
        // since 0 is a valid style.
        const int rowStyle = isTrue(attributes.value(QLatin1StringView("customFormat")))
                                 ? attributes.value(QLatin1StringView("s")).toInt()
                                 : -1;
        // For a cell that did not exist, the row's format goes before the column's, as in Excel.
        // Existing cells keep their own s instead.
        const auto newCellStyle = [&](int column) { return rowStyle >= 0 ? rowStyle : columnStyle(column); };
        auto cell = cells.begin();
        int previousColumn = 0;
        while (next() && !m_reader.isEndElement()) {
            if (!m_reader.isStartElement())
                continue;
            if (m_reader.name() != u"c") {
                XlsxXml::copyToken(m_reader, m_writer);
                copyElementBody();
                continue;
            }
            const QXmlStreamAttributes cellAttributes = m_reader.attributes();
            const auto position = ExcelCells::parseCellName(cellAttributes.value(QLatin1StringView("r")));
            const int column = position ? position->second : previousColumn + 1;
            previousColumn = column;
            for (; cell != cells.end() && cell->column < column; ++cell)
                writeCell(row, *cell, newCellStyle(cell->column));
            if (cell != cells.end() && cell->column == column) {
                const WrittenCell& replacement = *cell++;
                // A written value replaces the whole cell, formula included, and keeps its style.
                // A format-only cell falls through to copyCell, which adds the text format and
                // leaves the content.
                if (!replacement.formatOnly) {
                    writeCell(row, replacement, cellAttributes.value(QLatin1StringView("s")).toInt());
                    m_reader.skipCurrentElement();
                    continue;
                }
            }
            copyCell(row, column, cellAttributes);
        }
        for (; cell != cells.end(); ++cell)
            writeCell(row, *cell, newCellStyle(cell->column));
        m_writer.writeEndElement();
    }

    // Without a text format the cell is copied unchanged. Otherwise just r and s are written anew,
    // so the type, the formula and a stored number stay what they were.
    void copyCell(int row, int column, const QXmlStreamAttributes& attributes)
    {
        if (!m_sheet.isTextFormatted(row, column)) {
            XlsxXml::copyToken(m_reader, m_writer);
            copyElementBody();
            return;
        }
        writeStartWith(attributes, {QStringLiteral("s"), QStringLiteral("r")});
        m_writer.writeAttribute(QStringLiteral("r"), ExcelCells::cellName(row, column));
        m_writer.writeAttribute(QStringLiteral("s"),
                                QString::number(m_styles.derive(
                                    attributes.value(QLatin1StringView("s")).toInt(), XlsxStyles::Text)));
        copyElementBody();
    }

    // Writes one cell from a value, deriving its style from baseStyle. Dates become serial numbers
    // with a date format, and texts go inline, so the shared strings need no change.
    void writeCell(int row, const WrittenCell& cell, int baseStyle)
    {
        const ExcelValue& value = cell.value;
        std::optional<double> serial;
        if (const auto* date = std::get_if<QDate>(&value))
            serial = ExcelCells::serialOf(*date);
        else if (const auto* dateTime = std::get_if<QDateTime>(&value))
            serial = ExcelCells::serialOf(*dateTime);

        // A date's own format goes before the text format, so a date in a text column is still
        // shown as a date.
        int style = baseStyle;
        if (serial)
            style = m_styles.derive(baseStyle, std::holds_alternative<QDate>(value) ? XlsxStyles::Date
                                                                                    : XlsxStyles::DateTime);
        else if (m_sheet.isTextFormatted(row, cell.column))
            style = m_styles.derive(baseStyle, XlsxStyles::Text);

        QString text;
        if (const auto* string = std::get_if<QString>(&value))
            text = *string;
        else if (const auto* date = std::get_if<QDate>(&value); date && !serial)
            text = date->toString(QStringLiteral("yyyy/MM/dd"));
        else if (const auto* dateTime = std::get_if<QDateTime>(&value); dateTime && !serial)
            text = dateTime->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const auto* number = std::get_if<double>(&value);
        const auto* flag = std::get_if<bool>(&value);
        const bool isEmpty =
            std::holds_alternative<std::monostate>(value) || (text.isEmpty() && !number && !serial && !flag);
        // An empty value without a style needs no element, so writing one over an original cell
        // removes that cell. With a style, an element without content is written to hold the
        // format.
        if (isEmpty && style == 0)
            return;

        m_writer.writeStartElement(kSheetMainNs, QStringLiteral("c"));
        m_writer.writeAttribute(QStringLiteral("r"), ExcelCells::cellName(row, cell.column));
        if (style != 0)
            m_writer.writeAttribute(QStringLiteral("s"), QString::number(style));
        if (serial) {
            m_writer.writeTextElement(kSheetMainNs, QStringLiteral("v"), numberText(*serial));
        } else if (flag) {
            m_writer.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
            m_writer.writeTextElement(kSheetMainNs, QStringLiteral("v"),
                                      *flag ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (number) {
            // The file format has no infinity or NaN, so they are stored as an error cell.
            if (std::isfinite(*number)) {
                m_writer.writeTextElement(kSheetMainNs, QStringLiteral("v"), numberText(*number));
            } else {
                m_writer.writeAttribute(QStringLiteral("t"), QStringLiteral("e"));
                m_writer.writeTextElement(kSheetMainNs, QStringLiteral("v"), QStringLiteral("#NUM!"));
            }
        } else if (!isEmpty) {
            m_writer.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            m_writer.writeStartElement(kSheetMainNs, QStringLiteral("is"));
            m_writer.writeStartElement(kSheetMainNs, QStringLiteral("t"));
            const QString stored = ExcelCells::escapeText(text);
            // Without xml:space, spaces at either end of the text could be lost on reading. The
            // attribute has to come before the characters, while the t tag is still open.
            if (stored.front().isSpace() || stored.back().isSpace())
                m_writer.writeAttribute(QString::fromUtf16(XlsxXml::XmlNs), QStringLiteral("space"),
                                        QStringLiteral("preserve"));
            m_writer.writeCharacters(stored);
            m_writer.writeEndElement();
            m_writer.writeEndElement();
        }
        m_writer.writeEndElement();
    }

    const XlsxSheet& m_sheet;
    const bool m_selected;
    XlsxStyles& m_styles;
    const XlsxPackage& m_package;
    // A reference, so the caller's string must outlive the Writer; in write() the object lasts for
    // one expression.
    const QString& m_part;
    QXmlStreamReader m_reader;
    // Declared before m_writer, which is built on its address; members are initialised in the
    // order of declaration.
    ChunkedSink m_out;
    QXmlStreamWriter m_writer;
    std::vector<Column> m_columns;
    // Used when sheetFormatPr gives no defaultColWidth.
    QString m_defaultWidth = QStringLiteral("8.43");
};

// An unchanged sheet skips the XML writer, which keeps its bytes exactly and adds no styles. False
// means that not everything was written, and out may then hold a part of the sheet.
bool XlsxSheet::write(QIODevice& out, XlsxStyles& styles, const XlsxPackage& package, const QString& part,
                      bool selected) const
{
    if (!isChanged(selected))
        return out.write(m_xml) == m_xml.size();
    return Writer(*this, styles, package, part, selected, out).run();
}
