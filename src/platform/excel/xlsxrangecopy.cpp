/*
 * Copies a cell range of a worksheet onto one or more other places by streaming the sheet's XML
 * twice. The first pass gathers the source rows, column settings, merged ranges and shared
 * formulas; the second writes the sheet again, copying most tokens as they are and rebuilding the
 * dimension, columns, rows and merged ranges. The second pass depends on what the first collected,
 * so the order is fixed. Copies are made from the gathered source and not from rows already
 * written, so a target that overlaps the source or another target still receives the original
 * content.
 */
#include "platform/excel/xlsxrangecopy.h"

#include "platform/excel/formularefs.h"
#include "platform/excel/xlsxpackage.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

const QString kMainNs = QString::fromUtf16(XlsxXml::MainNs);

// A token inside a cell that the copy passes on unchanged (inline text, extensions).
struct Token
{
    // An end tag carries nothing but its type and a text token just its text; the other fields are
    // then empty.
    QXmlStreamReader::TokenType type;
    QString namespaceUri;
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
};

// The text is empty in a cell that merely refers to a shared formula through its si attribute.
struct Formula
{
    QXmlStreamAttributes attributes;
    QString text;
};

// The optionals tell a missing f or v element from an empty one, so that writeCell() does not
// invent elements the cell never had. Columns count from 1.
struct Cell
{
    int column = 0;
    QXmlStreamAttributes attributes;
    std::optional<Formula> formula;
    std::optional<QString> value;
    QList<Token> rest;
};

struct Row
{
    int row = 0;
    QXmlStreamAttributes attributes; // without r and spans
    std::vector<Cell> cells;
    QList<Token> rest; // elements of the row other than cells
};

// A run of columns with the same settings, both ends included and counted from 1.
struct Column
{
    int min = 0;
    int max = 0;
    QXmlStreamAttributes attributes; // without min and max
};

// The cell that holds the text of a shared formula. Its place is kept because the text is written
// relative to it.
struct SharedMaster
{
    int row = 0;
    int column = 0;
    QString text;
};

// The names stand for attributes without a namespace: dropping "r" keeps a namespaced attribute
// whose local name is also r.
QXmlStreamAttributes without(const QXmlStreamAttributes& attributes, std::initializer_list<QStringView> names)
{
    QXmlStreamAttributes kept;
    for (const auto& attribute : attributes) {
        if (!attribute.namespaceUri().isEmpty() ||
            std::find(names.begin(), names.end(), attribute.name()) == names.end())
            kept.append(attribute);
    }
    return kept;
}

QString attribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1StringView(name)).toString();
}

// Accepts the corners in either order: "C5:A1" gives rows 1 to 5 and columns 1 to 3. A single name
// such as "B2" is both the first and the last corner and gives a range of one cell. Anything else
// gives no range.
std::optional<ExcelRange> parseRange(const QString& text)
{
    const QStringList corners = text.split(u':');
    if (corners.isEmpty() || corners.size() > 2)
        return std::nullopt;
    const auto first = ExcelCells::parseCellName(corners.front());
    const auto last = ExcelCells::parseCellName(corners.back());
    if (!first || !last)
        return std::nullopt;
    return ExcelRange{std::min(first->first, last->first), std::min(first->second, last->second),
                      std::max(first->first, last->first), std::max(first->second, last->second)};
}

// One cell is written as "B2" and not as "B2:B2", the reverse of what parseRange() accepts.
QString rangeText(const ExcelRange& range)
{
    const QString first = ExcelCells::cellName(range.top, range.left);
    if (range.top == range.bottom && range.left == range.right)
        return first;
    return first + u':' + ExcelCells::cellName(range.bottom, range.right);
}

// Edges are inclusive: A1:B2 and B2:C3 share a cell and intersect, A1:B2 and C1:D2 do not.
bool intersects(const ExcelRange& a, const ExcelRange& b)
{
    return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

bool inside(const ExcelRange& inner, const ExcelRange& outer)
{
    return inner.top >= outer.top && inner.bottom <= outer.bottom && inner.left >= outer.left &&
           inner.right <= outer.right;
}

// Takes offsets, not a position, and they are negative for a copy upwards or to the left. The
// result is not clipped to the sheet.
ExcelRange moved(const ExcelRange& range, int rows, int columns)
{
    return {range.top + rows, range.left + columns, range.bottom + rows, range.right + columns};
}

// Pulls whole rows and cells out of the token stream. It keeps references to the package and the
// part name, so both must outlive it.
class Reader
{
public:
    Reader(const QByteArray& xml, const XlsxPackage& package, const QString& part)
        : m_reader(xml)
        , m_package(package)
        , m_part(part)
    {
    }

    QXmlStreamReader& stream() { return m_reader; }
    bool next() { return XlsxXml::next(m_reader, m_package, m_part); }

    // The cell whose start tag was just read, up to its end tag.
    Cell readCell(int row, int previousColumn)
    {
        Cell cell;
        cell.attributes = m_reader.attributes();
        const auto position = ExcelCells::parseCellName(cell.attributes.value(QLatin1StringView("r")));
        // The cell's own reference counts only if it parses and names this row. Otherwise the cell
        // follows its predecessor: after column 3 comes column 4, and the first cell of a row gets
        // column 1.
        cell.column = position && position->first == row ? position->second : previousColumn + 1;
        int depth = 1;
        while (depth > 0 && next()) {
            // Depth 1 means a direct child of the cell; an f nested deeper, say inside an
            // extension, goes to the rest. readText() consumes the end tag, so the depth stays as
            // it is.
            if (m_reader.isStartElement() && depth == 1 && m_reader.name() == u"f") {
                Formula formula{m_reader.attributes(), {}};
                formula.text = readText();
                cell.formula = formula;
                continue;
            }
            if (m_reader.isStartElement() && depth == 1 && m_reader.name() == u"v") {
                cell.value = readText();
                continue;
            }
            if (m_reader.isStartElement())
                ++depth;
            else if (m_reader.isEndElement() && --depth == 0)
                break;
            record(cell.rest);
        }
        return cell;
    }

    // The row whose start tag was just read, up to its end tag.
    Row readRow(int previousRow)
    {
        Row row;
        const QXmlStreamAttributes attributes = m_reader.attributes();
        const int r = attributes.value(QLatin1StringView("r")).toInt();
        // A row without a usable number follows the one before: after row 4 comes row 5.
        row.row = r > 0 ? r : previousRow + 1;
        // The number is written anew from the row field. The spans are an optional hint about the
        // columns in use and would be wrong once copies add cells, so they are left out.
        row.attributes = without(attributes, {u"r", u"spans"});
        int previousColumn = 0;
        // Cells and other children are read up to and including their end tags, so the end tag
        // seen here is the row's own.
        while (next() && !m_reader.isEndElement()) {
            if (!m_reader.isStartElement())
                continue;
            if (m_reader.name() == u"c") {
                row.cells.push_back(readCell(row.row, previousColumn));
                previousColumn = row.cells.back().column;
                continue;
            }
            record(row.rest);
            for (int depth = 1; depth > 0 && next();) {
                if (m_reader.isStartElement())
                    ++depth;
                else if (m_reader.isEndElement())
                    --depth;
                // Recorded after the depth changed, so the child's closing tag is included and the
                // list stays balanced for writeTokens().
                record(row.rest);
            }
        }
        return row;
    }

private:
    // Gathers the text up to the end tag of the current element and leaves the reader on that tag.
    // Text of nested elements is joined in.
    QString readText()
    {
        QString text;
        for (int depth = 1; depth > 0 && next();) {
            if (m_reader.isStartElement())
                ++depth;
            else if (m_reader.isEndElement())
                --depth;
            else if (m_reader.isCharacters())
                text += m_reader.text();
        }
        return text;
    }

    // Keeps start tags, end tags and text; comments and processing instructions are dropped.
    void record(QList<Token>& tokens)
    {
        if (m_reader.isStartElement())
            tokens.append({QXmlStreamReader::StartElement,
                           m_reader.namespaceUri().toString(),
                           m_reader.name().toString(),
                           m_reader.attributes(),
                           {}});
        else if (m_reader.isEndElement())
            tokens.append({QXmlStreamReader::EndElement, {}, {}, {}, {}});
        else if (m_reader.isCharacters())
            tokens.append({QXmlStreamReader::Characters, {}, {}, {}, m_reader.text().toString()});
    }

    QXmlStreamReader m_reader;
    const XlsxPackage& m_package;
    const QString& m_part;
};

void writeTokens(QXmlStreamWriter& writer, const QList<Token>& tokens)
{
    for (const Token& token : tokens) {
        if (token.type == QXmlStreamReader::StartElement) {
            writer.writeStartElement(token.namespaceUri, token.name);
            writer.writeAttributes(token.attributes);
        } else if (token.type == QXmlStreamReader::EndElement) {
            writer.writeEndElement();
        } else {
            writer.writeCharacters(token.text);
        }
    }
}

// The order is that of the file format: formula, value, then inline text and extensions, which are
// in the rest.
void writeCell(QXmlStreamWriter& writer, const Cell& cell)
{
    writer.writeStartElement(kMainNs, QStringLiteral("c"));
    writer.writeAttributes(cell.attributes);
    if (cell.formula) {
        writer.writeStartElement(kMainNs, QStringLiteral("f"));
        writer.writeAttributes(cell.formula->attributes);
        if (!cell.formula->text.isEmpty())
            writer.writeCharacters(cell.formula->text);
        writer.writeEndElement();
    }
    if (cell.value)
        writer.writeTextElement(kMainNs, QStringLiteral("v"), *cell.value);
    writeTokens(writer, cell.rest);
    writer.writeEndElement();
}

// Holds the state shared by the two passes. gather() has to see the whole sheet before write(),
// because a shared formula's first cell or a merged range may stand far from the rows that need
// it.
class Copier
{
public:
    Copier(const ExcelRange& source, const QList<std::pair<int, int>>& targets)
        : m_source(source)
        , m_wholeRows(source.left == 1 && source.right == ExcelMaxColumn)
        , m_wholeColumns(source.top == 1 && source.bottom == ExcelMaxRow)
    {
        // A target is the top left cell of a copy. For source B2:C3 and target row 5, column 4 the
        // offsets are 3 rows and 2 columns, and the range is D5:E6.
        for (const auto& [row, column] : targets) {
            const int rows = row - source.top;
            const int columns = column - source.left;
            // Must run before the push_back: the size is then the index that the new target is
            // about to get.
            m_byTop.emplace(row, int(m_targets.size()));
            m_targets.push_back({rows, columns, moved(source, rows, columns)});
        }
    }

    // First pass: what the source holds, and the formulas shared across cells.
    void gather(Reader& reader)
    {
        QXmlStreamReader& stream = reader.stream();
        int depth = 0;
        int previousRow = 0;
        while (reader.next()) {
            if (stream.isEndElement()) {
                --depth;
                continue;
            }
            if (!stream.isStartElement())
                continue;
            ++depth;
            // Depth 3 is a child of a section below the root, as in worksheet, sheetData, row.
            if (depth == 3 && stream.name() == u"row") {
                Row row = reader.readRow(previousRow);
                // readRow() consumed the row's end tag, so this loop will not see it and the depth
                // is lowered by hand. For col and mergeCell the end tag still arrives as a token.
                --depth;
                previousRow = row.row;
                gatherRow(row);
            } else if (depth == 3 && stream.name() == u"col") {
                const auto attributes = stream.attributes();
                m_columns.push_back({attribute(attributes, "min").toInt(),
                                     attribute(attributes, "max").toInt(),
                                     without(attributes, {u"min", u"max"})});
            } else if (depth == 3 && stream.name() == u"mergeCell") {
                if (const auto range = parseRange(attribute(stream.attributes(), "ref")))
                    m_merges.push_back(*range);
            }
        }
        // The rows a copy brings that the sheet may not have yet.
        for (const Target& target : m_targets) {
            for (const auto& [row, record] : m_sourceRows)
                m_newRows.insert(row + target.rows);
        }
        for (const auto& [si, master] : m_masters) {
            // If a copy overwrites the cell that holds the text, the other cells of the group
            // would refer to a formula that is gone, so the group is marked for unshare().
            const bool overwritten =
                std::any_of(m_targets.begin(), m_targets.end(), [&](const Target& target) {
                    return target.range.contains(master.row, master.column);
                });
            if (overwritten)
                m_brokenShared.push_back(si);
        }
    }

    // Second pass: the sheet with the copies made.
    void write(Reader& reader, QXmlStreamWriter& writer)
    {
        QXmlStreamReader& stream = reader.stream();
        int depth = 0;
        while (reader.next()) {
            if (stream.isStartElement()) {
                ++depth;
                const auto name = stream.name();
                if (depth == 2 && name == u"dimension") {
                    // Needs the attributes of the current start tag, so it runs before the element
                    // is skipped. After the skip the reader stands on the end tag, which is why
                    // the depth goes down here.
                    writeDimension(stream, writer);
                    stream.skipCurrentElement();
                    --depth;
                    continue;
                }
                // Column settings travel just with whole columns; otherwise the section is copied
                // as it stands. Without a cols element there are no settings to copy, so none is
                // added.
                if (depth == 2 && name == u"cols" && m_wholeColumns) {
                    stream.skipCurrentElement();
                    writeColumns(writer);
                    --depth;
                    continue;
                }
                if (depth == 2 && name == u"sheetData") {
                    // Just the start tag is copied here; writeSheetData() writes the rows and the
                    // end tag.
                    XlsxXml::copyToken(stream, writer);
                    writeSheetData(reader, writer);
                    --depth;
                    continue;
                }
                // The source merges come from this same element, so a sheet without it has none to
                // copy.
                if (depth == 2 && name == u"mergeCells") {
                    stream.skipCurrentElement();
                    writeMerges(writer);
                    --depth;
                    continue;
                }
            } else if (stream.isEndElement()) {
                --depth;
            }
            XlsxXml::copyToken(stream, writer);
        }
    }

    // Meaningful only after write(), because the flag is set while the copies are made.
    bool formulasMoved() const { return m_formulasMoved; }

private:
    // Rows and columns are the offsets from the source to the copy, and the range is the area the
    // copy covers.
    struct Target
    {
        int rows;
        int columns;
        ExcelRange range;
    };

    // The targets that cover the row, in the order given.
    std::vector<int> targetsOf(int row) const
    {
        std::vector<int> found;
        const int height = m_source.bottom - m_source.top + 1;
        const auto end = m_byTop.upper_bound(row);
        // A target covers the row if its top lies at most height - 1 rows above it: with height 3,
        // row 10 is covered by tops 8 to 10.
        for (auto it = m_byTop.lower_bound(row - height + 1); it != end; ++it)
            found.push_back(it->second);
        // The map yields targets by top row; sorting the indexes restores the order given, so a
        // later target wins where two overlap.
        std::sort(found.begin(), found.end());
        return found;
    }

    void gatherRow(const Row& row)
    {
        // Done for all rows, before the range test, since a source cell may share a formula whose
        // text stands outside the source. A shared formula with text is the one that others refer
        // to.
        for (const Cell& cell : row.cells) {
            if (cell.formula && attribute(cell.formula->attributes, "t") == u"shared" &&
                !cell.formula->text.isEmpty())
                m_masters[attribute(cell.formula->attributes, "si")] = {row.row, cell.column,
                                                                        cell.formula->text};
        }
        if (row.row < m_source.top || row.row > m_source.bottom)
            return;
        // A source row is kept even if none of its cells lie in the source columns, because its
        // attributes are needed when whole rows are copied.
        Row& kept = m_sourceRows[row.row];
        kept.row = row.row;
        kept.attributes = row.attributes;
        for (const Cell& cell : row.cells) {
            if (cell.column >= m_source.left && cell.column <= m_source.right) {
                kept.cells.push_back(cell);
                // Spans the cells really present, not the source range: copying a whole column
                // with three filled cells must not stretch the dimension to the last row.
                m_sourceCells = m_sourceCells ? ExcelRange{std::min(m_sourceCells->top, row.row),
                                                           std::min(m_sourceCells->left, cell.column),
                                                           std::max(m_sourceCells->bottom, row.row),
                                                           std::max(m_sourceCells->right, cell.column)}
                                              : ExcelRange{row.row, cell.column, row.row, cell.column};
            }
        }
    }

    // The formula of a cell written out, where a cell of a shared formula holds only a
    // reference to the formula of its first cell.
    std::optional<QString> fullFormula(const Cell& cell, int row, int rows, int columns) const
    {
        // No result for a plain or array formula, nor for a group whose text was not found; the
        // caller then works with the cell's own formula.
        if (!cell.formula || attribute(cell.formula->attributes, "t") != u"shared")
            return std::nullopt;
        const auto master = m_masters.find(attribute(cell.formula->attributes, "si"));
        if (master == m_masters.end())
            return std::nullopt;
        // The text is relative to its first cell, so both distances add up: for a first cell in
        // row 2, a cell in row 5 copied 10 rows down moves the references by 5 - 2 + 10 = 13 rows.
        return FormulaRefs::moveReferences(master->second.text, row - master->second.row + rows,
                                           cell.column - master->second.column + columns);
    }

    // Makes the copy for one target. The row passed in is the source row, not the one written to.
    Cell copied(const Cell& original, int row, const Target& target)
    {
        Cell cell = original;
        cell.column += target.columns;
        QXmlStreamAttributes attributes;
        attributes.append(QStringLiteral("r"), ExcelCells::cellName(row + target.rows, cell.column));
        // For a formula cell the type goes as well, because it describes the stored result, which
        // is dropped below.
        const QXmlStreamAttributes kept =
            without(original.attributes, cell.formula ? std::initializer_list<QStringView>{u"r", u"t"}
                                                      : std::initializer_list<QStringView>{u"r"});
        for (const auto& attribute : kept)
            attributes.append(attribute);
        cell.attributes = attributes;
        if (!cell.formula)
            return cell;
        m_formulasMoved = true;
        // The stored result belongs to the old place; Excel calculates the new one.
        cell.value.reset();
        if (const auto shared = fullFormula(original, row, target.rows, target.columns)) {
            // The copy gets a plain formula of its own. Keeping t, ref and si would tie it to the
            // group at the old place.
            cell.formula = Formula{without(original.formula->attributes, {u"t", u"ref", u"si"}), *shared};
            return cell;
        }
        cell.formula->text = FormulaRefs::moveReferences(original.formula->text, target.rows, target.columns);
        // A formula that covers a range, such as an array formula, names that range in ref, which
        // has to move along with the formula.
        const QString ref = attribute(original.formula->attributes, "ref");
        if (!ref.isEmpty()) {
            QXmlStreamAttributes formulaAttributes = without(original.formula->attributes, {u"ref"});
            formulaAttributes.append(QStringLiteral("ref"),
                                     FormulaRefs::moveReferences(ref, target.rows, target.columns));
            cell.formula->attributes = formulaAttributes;
        }
        return cell;
    }

    // A cell of a shared formula whose first cell a copy overwrites keeps its formula whole.
    void unshare(Cell& cell, int row) const
    {
        if (!cell.formula || attribute(cell.formula->attributes, "t") != u"shared")
            return;
        const QString si = attribute(cell.formula->attributes, "si");
        if (std::find(m_brokenShared.begin(), m_brokenShared.end(), si) == m_brokenShared.end())
            return;
        // Offsets of 0 because the cell stays where it is. Its stored value is kept too, as the
        // formula still means the same.
        if (const auto formula = fullFormula(cell, row, 0, 0))
            cell.formula = Formula{without(cell.formula->attributes, {u"t", u"ref", u"si"}), *formula};
    }

    // Extends the old dimension by the cells that the copies bring. It never shrinks, even if a
    // copy blanks cells at the edge.
    void writeDimension(QXmlStreamReader& stream, QXmlStreamWriter& writer) const
    {
        std::optional<ExcelRange> used = parseRange(attribute(stream.attributes(), "ref"));
        if (m_sourceCells) {
            for (const Target& target : m_targets) {
                const ExcelRange range = moved(*m_sourceCells, target.rows, target.columns);
                used = used ? ExcelRange{std::min(used->top, range.top), std::min(used->left, range.left),
                                         std::max(used->bottom, range.bottom),
                                         std::max(used->right, range.right)}
                            : range;
            }
        }
        // The start tag is still open after this call, so the new ref can be added to it.
        XlsxXml::copyStartElement(stream, writer, without(stream.attributes(), {u"ref"}));
        writer.writeAttribute(QStringLiteral("ref"), used ? rangeText(*used) : QStringLiteral("A1"));
        writer.writeEndElement();
    }

    void writeColumns(QXmlStreamWriter& writer) const
    {
        std::vector<Column> columns = m_columns;
        for (const Target& target : m_targets) {
            const int left = target.range.left;
            const int right = target.range.right;
            std::vector<Column> next;
            for (const Column& entry : columns) {
                // Cuts the target's columns out of the existing runs: with columns 4 to 5 as the
                // target, a run 1 to 10 leaves 1 to 3 and 6 to 10.
                if (entry.max < left || entry.min > right) {
                    next.push_back(entry);
                    continue;
                }
                if (entry.min < left)
                    next.push_back({entry.min, left - 1, entry.attributes});
                if (entry.max > right)
                    next.push_back({right + 1, entry.max, entry.attributes});
            }
            // Reads the original runs and not the list being changed, so an earlier target that
            // overlaps the source does not alter what later ones get. A run is clipped to the
            // source first: source 2 to 3 and run 1 to 2 leave column 2, which an offset of 2
            // turns into column 4.
            for (const Column& entry : m_columns) {
                const int min = std::max(entry.min, m_source.left);
                const int max = std::min(entry.max, m_source.right);
                if (min <= max)
                    next.push_back({min + target.columns, max + target.columns, entry.attributes});
            }
            columns = std::move(next);
        }
        // The pieces were added target by target, but the file format expects the runs in
        // ascending order.
        std::sort(columns.begin(), columns.end(),
                  [](const Column& a, const Column& b) { return a.min < b.min; });
        // An empty cols element is not valid in the file format, so the element is left out.
        if (columns.empty())
            return;
        writer.writeStartElement(kMainNs, QStringLiteral("cols"));
        for (const Column& entry : columns) {
            writer.writeEmptyElement(kMainNs, QStringLiteral("col"));
            writer.writeAttribute(QStringLiteral("min"), QString::number(entry.min));
            writer.writeAttribute(QStringLiteral("max"), QString::number(entry.max));
            writer.writeAttributes(entry.attributes);
        }
        writer.writeEndElement();
    }

    // Merges two ascending sequences, the rows of the sheet and the rows that copies need. With
    // existing rows 1 and 6 and needed rows 5 and 6, it writes 1, makes 5 from nothing, and
    // composes 6 from both.
    void writeSheetData(Reader& reader, QXmlStreamWriter& writer)
    {
        QXmlStreamReader& stream = reader.stream();
        auto pending = m_newRows.begin();
        const auto writeTargetRowsBefore = [&](int row) {
            for (; pending != m_newRows.end() && *pending < row; ++pending)
                writeRow(writer, compose(*pending, nullptr));
        };
        int previousRow = 0;
        while (reader.next() && !stream.isEndElement()) {
            if (!stream.isStartElement())
                continue;
            // Other children of sheetData are passed through whole, up to and including their end
            // tags.
            if (stream.name() != u"row") {
                XlsxXml::copyToken(stream, writer);
                for (int depth = 1; depth > 0 && reader.next();) {
                    if (stream.isStartElement())
                        ++depth;
                    else if (stream.isEndElement())
                        --depth;
                    XlsxXml::copyToken(stream, writer);
                }
                continue;
            }
            Row row = reader.readRow(previousRow);
            previousRow = row.row;
            writeTargetRowsBefore(row.row);
            // The existing row takes in the copies itself, so the pending entry is passed over, or
            // the row would be written twice.
            if (pending != m_newRows.end() && *pending == row.row)
                ++pending;
            writeRow(writer, compose(row.row, &row));
        }
        // Flushes the needed rows below the last existing one, up to the last row a sheet can
        // have.
        writeTargetRowsBefore(ExcelMaxRow + 1);
        // Closes the sheetData element that write() opened.
        writer.writeEndElement();
    }

    // Builds one row from its old content, if any, and the targets that cover it. The cells of the
    // existing row are moved out, so it must not be used afterwards. No result means the row has
    // nothing worth writing.
    std::optional<Row> compose(int number, Row* existing)
    {
        Row row;
        row.row = number;
        std::map<int, Cell> cells;
        if (existing) {
            row.attributes = existing->attributes;
            row.rest = existing->rest;
            for (Cell& cell : existing->cells) {
                // Happens before the targets clear cells, and works from the gathered formula
                // texts, so it does not matter whether the first cell was already replaced.
                unshare(cell, number);
                cells[cell.column] = std::move(cell);
            }
        }
        for (const int index : targetsOf(number)) {
            const Target& target = m_targets[size_t(index)];
            // Clears the full width of the target, so an empty source cell blanks the cell it is
            // copied onto instead of leaving old content there.
            cells.erase(cells.lower_bound(target.range.left), cells.upper_bound(target.range.right));
            const int sourceRow = number - target.rows;
            const auto source = m_sourceRows.find(sourceRow);
            // A copy of whole rows brings height and style along. A source row that does not exist
            // resets the target to a row without attributes.
            if (m_wholeRows)
                row.attributes =
                    source != m_sourceRows.end() ? source->second.attributes : QXmlStreamAttributes();
            if (source == m_sourceRows.end())
                continue;
            for (const Cell& cell : source->second.cells) {
                Cell copy = copied(cell, sourceRow, target);
                // The map is keyed by column, which keeps the cells ascending, as the file format
                // wants them, whatever order they were added in.
                cells[copy.column] = std::move(copy);
            }
        }
        if (cells.empty() && row.attributes.isEmpty() && row.rest.isEmpty())
            return std::nullopt;
        for (auto& [column, cell] : cells)
            row.cells.push_back(std::move(cell));
        return row;
    }

    void writeRow(QXmlStreamWriter& writer, const std::optional<Row>& row) const
    {
        if (!row)
            return;
        writer.writeStartElement(kMainNs, QStringLiteral("row"));
        writer.writeAttribute(QStringLiteral("r"), QString::number(row->row));
        writer.writeAttributes(row->attributes);
        for (const Cell& cell : row->cells)
            writeCell(writer, cell);
        writeTokens(writer, row->rest);
        writer.writeEndElement();
    }

    void writeMerges(QXmlStreamWriter& writer) const
    {
        std::vector<ExcelRange> merges = m_merges;
        for (const Target& target : m_targets) {
            // Merged ranges must not overlap, so one that merely touches the target is removed
            // whole.
            std::erase_if(merges, [&](const ExcelRange& merge) { return intersects(merge, target.range); });
            for (const ExcelRange& merge : m_merges) {
                // A merge that reaches beyond the source is not copied. For source A1:B2 copied 4
                // rows down, the merge A1:B1 comes out as A5:B5.
                if (inside(merge, m_source))
                    merges.push_back(moved(merge, target.rows, target.columns));
            }
        }
        // An empty mergeCells element is not valid either, and the copies may have removed the
        // last merge.
        if (merges.empty())
            return;
        writer.writeStartElement(kMainNs, QStringLiteral("mergeCells"));
        writer.writeAttribute(QStringLiteral("count"), QString::number(merges.size()));
        for (const ExcelRange& merge : merges) {
            writer.writeEmptyElement(kMainNs, QStringLiteral("mergeCell"));
            writer.writeAttribute(QStringLiteral("ref"), rangeText(merge));
        }
        writer.writeEndElement();
    }

    const ExcelRange m_source;
    const bool m_wholeRows;
    const bool m_wholeColumns;
    std::vector<Target> m_targets;
    std::multimap<int, int> m_byTop; // target index by its top row
    // Numbers of target rows that receive a source row, whether or not the sheet already has them.
    std::set<int> m_newRows;
    // The source rows by their original number, with their cells cut down to the source columns.
    std::map<int, Row> m_sourceRows;
    std::optional<ExcelRange> m_sourceCells;
    std::vector<Column> m_columns;
    std::vector<ExcelRange> m_merges;
    // Keyed by the si attribute as text, which ties the cells of a shared formula together.
    std::map<QString, SharedMaster> m_masters;
    std::vector<QString> m_brokenShared;
    bool m_formulasMoved = false;
};

} // namespace

XlsxRangeCopy::XlsxRangeCopy(const XlsxPackage& package, const QString& part)
    : m_package(package)
    , m_part(part)
{
}

// Returns the new sheet and leaves the given XML alone. A broken document ends in an exception
// from either pass, so no half-written sheet is returned. The formulasMoved pointer may be null.
QByteArray XlsxRangeCopy::apply(const QByteArray& xml, const ExcelRange& source,
                                const QList<std::pair<int, int>>& targets, bool* formulasMoved)
{
    Copier copier(source, targets);
    {
        Reader reader(xml, m_package, m_part);
        copier.gather(reader);
    }
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // The stream runs forward only, so the second pass needs a new reader at the start of the same
    // bytes.
    Reader reader(xml, m_package, m_part);
    copier.write(reader, writer);
    if (formulasMoved)
        *formulasMoved = copier.formulasMoved();
    return out;
}
