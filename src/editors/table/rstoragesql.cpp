#include "editors/table/rstoragesql.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"

#include <QHash>

namespace {

const QString kIndent4(4, QLatin1Char(' '));
const QString kIndent8(8, QLatin1Char(' '));
const QString kIndent12(12, QLatin1Char(' '));
const QString kIndent16(16, QLatin1Char(' '));
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kInMemoryVersion = 12010002;

QString Quoted(const QString& name)
{
    return QuoteIdentifier(name.trimmed());
}

bool Blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A clause passes in a window always, in DDL output when its script option is on.
bool Gate(const TStorageSqlContext& context, bool option)
{
    return context.showMode || option;
}

bool WritesNothing(const TStorageSqlContext& context)
{
    return context.showMode && !context.showStorageSource;
}

bool IsIndexLike(int objType)
{
    return objType == otIndex || objType == otConstraint;
}

// The storage text of a segment (default page or overflow), each part when its control is
// shown and filled.
QString SegmentStorageText(const TStorageSegment& segment, const TStorageVisibility& visible)
{
    QString text;
    if (visible.initial && !segment.initial.IsNull())
        text += QStringLiteral("INITIAL ") + segment.initial.value.trimmed() + segment.initial.UnitLetter();
    if (visible.next && !segment.next.IsNull())
        text += QStringLiteral(" NEXT ") + segment.next.value.trimmed() + segment.next.UnitLetter();
    const std::pair<bool, std::pair<const char*, QString>> parts[] = {
        {visible.minExtents, {" MINEXTENTS ", segment.minExtents}},
        {visible.maxExtents, {" MAXEXTENTS ", segment.maxExtents}},
        {visible.pctIncrease, {" PCTINCREASE ", segment.pctIncrease}},
        {visible.freeLists, {" FREELISTS ", segment.freeLists}},
        {visible.freeListGroups, {" FREELIST GROUPS ", segment.freeListGroups}},
        {visible.bufferPool, {" BUFFER_POOL ", segment.bufferPool}},
    };
    for (const auto& [shown, part] : parts)
        if (shown && !Blank(part.second))
            text += QString::fromLatin1(part.first) + part.second.trimmed();
    return text;
}

// PCTFREE to STORAGE of one segment, each under its script option.
void AppendSegmentClauses(const TStorageSegment& segment, const TStorageVisibility& visible, bool withPctUsed,
                          const TStorageSqlContext& context, QStringList& source)
{
    if (Gate(context, context.optPct)) {
        if (visible.pctFree && !Blank(segment.pctFree))
            source << QStringLiteral("PCTFREE ") + segment.pctFree.trimmed();
        if (withPctUsed && visible.pctUsed && !Blank(segment.pctUsed))
            source << QStringLiteral("PCTUSED ") + segment.pctUsed.trimmed();
    }
    if (Gate(context, context.optTrn)) {
        // One transaction entry is every segment's default; only the table's own page leaves it out.
        if (visible.trnInit && !Blank(segment.trnInit) && segment.trnInit.trimmed() != QLatin1String("1"))
            source << QStringLiteral("INITRANS ") + segment.trnInit.trimmed();
        if (visible.trnMax && !Blank(segment.trnMax))
            source << QStringLiteral("MAXTRANS ") + segment.trnMax.trimmed();
    }
    if (Gate(context, context.optTBS) && visible.tablespace && !Blank(segment.tablespace))
        source << QStringLiteral("TABLESPACE ") + Quoted(segment.tablespace);
    if (Gate(context, context.optStorage)) {
        const QString text = SegmentStorageText(segment, visible);
        if (!text.isEmpty())
            source << QStringLiteral("STORAGE(") + text + QLatin1Char(')');
    }
}

// The storage text of a partition row (sizes in KB), each part when the matching control of
// the default page is shown and the cell is filled.
QString PartitionStorageText(const TStoragePartRow& row, const TStorageVisibility& visible)
{
    using namespace StoragePartCol;
    const struct
    {
        bool shown;
        const char* head;
        int col;
        const char* tail;
    } parts[] = {
        {visible.initial, "INITIAL ", Initial, "K"},
        {visible.next, " NEXT ", Next, "K"},
        {visible.minExtents, " MINEXTENTS ", MinExtents, ""},
        {visible.maxExtents, " MAXEXTENTS ", MaxExtents, ""},
        {visible.pctIncrease, " PCTINCREASE ", PctIncrease, ""},
        {visible.freeLists, " FREELISTS ", FreeLists, ""},
        {visible.freeListGroups, " FREELIST GROUPS ", FreeListGroups, ""},
        {visible.bufferPool, " BUFFER_POOL ", BufferPool, ""},
    };
    QString text;
    for (const auto& part : parts)
        if (part.shown && !row.IsCellBlank(part.col))
            text += QString::fromLatin1(part.head) + row.Cell(part.col).trimmed() +
                    QString::fromLatin1(part.tail);
    return text;
}

// PCTFREE to STORAGE of a partition row of a CREATE statement.
void AppendPartitionAttributes(const TStoragePartRow& row, const TStorageVisibility& visible,
                               const TStorageSqlContext& context, QStringList& source)
{
    using namespace StoragePartCol;
    if (Gate(context, context.optPct)) {
        if (visible.pctFree && !row.IsCellBlank(PctFree))
            source << kIndent8 + QStringLiteral("PCTFREE ") + row.Cell(PctFree).trimmed();
        if (visible.pctUsed && !row.IsCellBlank(PctUsed))
            source << kIndent8 + QStringLiteral("PCTUSED ") + row.Cell(PctUsed).trimmed();
    }
    if (Gate(context, context.optTrn)) {
        if (visible.trnInit && !row.IsCellBlank(IniTrans))
            source << kIndent8 + QStringLiteral("INITRANS ") + row.Cell(IniTrans).trimmed();
        if (visible.trnMax && !row.IsCellBlank(MaxTrans))
            source << kIndent8 + QStringLiteral("MAXTRANS ") + row.Cell(MaxTrans).trimmed();
    }
    if (Gate(context, context.optTBS) && visible.tablespace && !row.IsCellBlank(Tablespace))
        source << kIndent8 + QStringLiteral("TABLESPACE ") + Quoted(row.Cell(Tablespace));
    if (Gate(context, context.optStorage)) {
        const QString text = PartitionStorageText(row, visible);
        if (!text.isEmpty())
            source << kIndent8 + QStringLiteral("STORAGE(") + text + QLatin1Char(')');
    }
}

// The In-Memory lines of a row: its clause when used; NO INMEMORY when not used and
// `unusedLine` asks for it.
QStringList InMemoryLines(const GTIMPTObjInf& record, bool unusedLine)
{
    if (record.tIMPTInf.bUsed)
        return SplitInMemoryText(record.tIMPTInf.sSQL);
    if (unusedLine)
        return {QStringLiteral("NO INMEMORY")};
    return {};
}

// The subpartition rows of each partition name (exact, as typed), in grid order: looked up
// once per partition instead of walking the whole subpartition grid each time.
class TSubpartitionIndex
{
public:
    explicit TSubpartitionIndex(const TStorageState& state)
    {
        for (const TStoragePartRow& row : state.subPartitions)
            if (!row.IsCellBlank(StorageSubCol::Partition))
                m_rows[row.Cell(StorageSubCol::Partition)].push_back(&row);
    }
    const std::vector<const TStoragePartRow*>& Of(const QString& partition) const
    {
        const auto found = m_rows.constFind(partition);
        return found == m_rows.constEnd() ? m_none : found.value();
    }

private:
    QHash<QString, std::vector<const TStoragePartRow*>> m_rows;
    std::vector<const TStoragePartRow*> m_none;
};

enum class TSubListMode { Create, Local, AddPartition };

// The subpartitions of one partition as one text of several lines, without the comma and
// line break after the last; empty when none belongs to the partition.
QString SubpartitionList(const TStorageState& state, const TSubpartitionIndex& subs,
                         const QString& partitionName, const TStorageSqlContext& context, TSubListMode mode)
{
    using namespace StorageSubCol;
    if (!Gate(context, context.optStorage))
        return QString();
    const TStorageType kind = state.Kind();
    const bool rangeSub = kind == ptRangeRange || kind == ptListRange;
    const bool listSub = kind == ptRangeList || kind == ptListList;
    QString text;
    for (const TStoragePartRow* sub : subs.Of(partitionName)) {
        const TStoragePartRow& row = *sub;
        if (row.IsCellBlank(Name))
            continue;
        QString entry = kIndent12 + QStringLiteral("SUBPARTITION ") + Quoted(row.Cell(Name));
        if (mode == TSubListMode::Local) {
            if (!row.IsCellBlank(Tablespace))
                entry += QStringLiteral(" TABLESPACE ") + Quoted(row.Cell(Tablespace));
        } else {
            if (rangeSub)
                entry += QStringLiteral(" VALUES LESS THAN (") + row.Cell(Bound) + QLatin1Char(')');
            else if (listSub)
                entry += QStringLiteral(" VALUES (") + row.Cell(Bound) + QLatin1Char(')');
            if (row.inMemory) {
                QStringList lines;
                if (mode == TSubListMode::Create)
                    lines = InMemoryLines(*row.inMemory, context.dbVerEx >= kInMemoryVersion);
                else if (row.inMemory->bChanged)
                    lines = InMemoryLines(*row.inMemory, true);
                for (const QString& line : lines)
                    entry += kCrLf + kIndent16 + line;
            }
            if (!row.IsCellBlank(Tablespace))
                entry += kCrLf + kIndent16 + QStringLiteral("TABLESPACE ") + Quoted(row.Cell(Tablespace));
        }
        text += entry + QLatin1Char(',') + kCrLf;
    }
    text.chop(3);
    return text;
}

void AppendSubpartitionBlock(const QString& list, QStringList& source)
{
    if (list.isEmpty())
        return;
    source << kIndent8 + QLatin1Char('(') << list << kIndent8 + QLatin1Char(')');
}

void AppendCommaToLast(QStringList& source)
{
    if (!source.isEmpty())
        source.last() += QLatin1Char(',');
}

void CloseList(QStringList& source)
{
    if (!source.isEmpty())
        source.last().chop(1);
    source << QStringLiteral(")");
}

bool FirstRowNamed(const TStorageState& state)
{
    return !state.partitions.empty() && !state.partitions.front().IsCellBlank(StoragePartCol::Name);
}

void BuildDefaultPage(const TStorageState& state, const TStorageSqlContext& context, QStringList& source)
{
    const bool iot = state.Kind() == ptIndexOrganized;
    const TStorageVisibility& visible = state.visible;
    if (iot && Gate(context, context.optPct))
        source << QStringLiteral("ORGANIZATION INDEX");
    AppendSegmentClauses(state.segment, visible, !iot, context, source);
    if (Gate(context, context.optCacheLog) && context.objType != otCluster) {
        if (visible.cache)
            source << (state.cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
        if (visible.logging)
            source << (state.logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
        if (visible.rowMovement && state.rowMovement)
            source << QStringLiteral("ENABLE ROW MOVEMENT");
        if (visible.compress && state.compress)
            source << QStringLiteral("COMPRESS");
    }
    if (!context.showMode || !iot)
        return;
    if (visible.mapping && state.mapping)
        source << QStringLiteral("MAPPING TABLE");
    if (visible.overflow && state.overflow) {
        const QString threshold = state.pctThreshold.trimmed();
        if (visible.pctThreshold && !threshold.isEmpty() && threshold != QLatin1String("0"))
            source << QStringLiteral("PCTTHRESHOLD ") + threshold;
        source << QStringLiteral("OVERFLOW");
        // The overflow segment is a heap segment: it takes PCTUSED, unlike the index segment.
        AppendSegmentClauses(state.overflowSegment, TStorageVisibility(), true, context, source);
    }
}

void BuildRangeListPartitions(const TStorageState& state, const TStorageSqlContext& context,
                              QStringList& source)
{
    const TSubpartitionIndex subs(state);
    using namespace StoragePartCol;
    const TStorageType kind = state.Kind();
    const bool range = IsRangeMethod(kind);
    source << (IsIndexLike(context.objType) ? QStringLiteral("GLOBAL PARTITION BY ")
                                            : QStringLiteral("PARTITION BY ")) +
                  (range ? QStringLiteral("RANGE") : QStringLiteral("LIST")) + QLatin1Char('(') +
                  state.partItem + QLatin1Char(')');
    if (IsComposite(kind)) {
        QString method = QStringLiteral("HASH");
        if (kind == ptRangeRange || kind == ptListRange)
            method = QStringLiteral("RANGE");
        else if (kind == ptRangeList || kind == ptListList)
            method = QStringLiteral("LIST");
        source << QStringLiteral("SUBPARTITION BY ") + method + QLatin1Char('(') + state.subPartItem +
                      QLatin1Char(')');
    }
    source << QStringLiteral("(");
    for (const TStoragePartRow& row : state.partitions) {
        if (row.IsCellBlank(Name))
            continue;
        source << kIndent4 + QStringLiteral("PARTITION ") + Quoted(row.Cell(Name)) +
                      (range ? QStringLiteral(" VALUES LESS THAN (") : QStringLiteral(" VALUES (")) +
                      row.Cell(Bound) + QLatin1Char(')');
        if (row.inMemory)
            for (const QString& line : InMemoryLines(*row.inMemory, context.dbVerEx >= kInMemoryVersion))
                source << kIndent8 + line;
        AppendPartitionAttributes(row, state.visible, context, source);
        if (IsComposite(kind))
            AppendSubpartitionBlock(
                SubpartitionList(state, subs, row.Cell(Name), context, TSubListMode::Create), source);
        AppendCommaToLast(source);
    }
    CloseList(source);
}

void BuildHashPartitions(const TStorageState& state, const TStorageSqlContext& context, QStringList& source)
{
    using namespace StoragePartCol;
    source << (IsIndexLike(context.objType) ? QStringLiteral("GLOBAL PARTITION BY HASH(")
                                            : QStringLiteral("PARTITION BY HASH(")) +
                  state.partItem + QLatin1Char(')');
    source << QStringLiteral("(");
    for (const TStoragePartRow& row : state.partitions) {
        if (row.IsCellBlank(Name))
            continue;
        source << kIndent4 + QStringLiteral("PARTITION ") + Quoted(row.Cell(Name));
        if (row.inMemory)
            for (const QString& line : InMemoryLines(*row.inMemory, context.dbVerEx >= kInMemoryVersion))
                source << kIndent8 + line;
        if (!Gate(context, context.optStorage) || !state.visible.tablespace || row.IsCellBlank(Tablespace))
            AppendCommaToLast(source);
        else
            source << kIndent8 + QStringLiteral("TABLESPACE ") + Quoted(row.Cell(Tablespace)) +
                          QLatin1Char(',');
    }
    CloseList(source);
}

void BuildLocalPartitions(const TStorageState& state, const TStorageSqlContext& context, QStringList& source)
{
    const TSubpartitionIndex subs(state);
    using namespace StoragePartCol;
    source << QStringLiteral("LOCAL (");
    for (const TStoragePartRow& row : state.partitions) {
        if (row.IsCellBlank(Name))
            continue;
        source << kIndent4 + QStringLiteral("PARTITION ") + Quoted(row.Cell(Name));
        if (IsPartitioned(context.baseMode) && context.baseMode != ptHash)
            AppendPartitionAttributes(row, state.visible, context, source);
        if (IsComposite(context.baseMode))
            AppendSubpartitionBlock(
                SubpartitionList(state, subs, row.Cell(Name), context, TSubListMode::Local), source);
        AppendCommaToLast(source);
    }
    CloseList(source);
}

void BuildPartitionPage(const TStorageState& state, const TStorageSqlContext& context, QStringList& source)
{
    if (Gate(context, context.optCacheLog)) {
        if (state.visible.cache)
            source << (state.cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
        if (state.visible.logging)
            source << (state.logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
        if (state.visible.rowMovement && state.rowMovement)
            source << QStringLiteral("ENABLE ROW MOVEMENT");
    }
    const TStorageType kind = state.Kind();
    const bool anyKey = !Blank(state.partItem) || FirstRowNamed(state);
    if ((IsRangeMethod(kind) || IsListMethod(kind)) && anyKey)
        BuildRangeListPartitions(state, context, source);
    else if (kind == ptHash && anyKey)
        BuildHashPartitions(state, context, source);
    else if (kind == ptLocal && FirstRowNamed(state))
        BuildLocalPartitions(state, context, source);
}

void BuildClusterPage(const TStorageState& state, QStringList& source)
{
    QStringList columns;
    for (const QString& column : state.clusterColumns)
        columns << Quoted(column);
    source << QStringLiteral("CLUSTER ") + Quoted(state.cluster) + QStringLiteral(" (") +
                  columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (state.visible.rowMovement && state.rowMovement)
        source << QStringLiteral("ENABLE ROW MOVEMENT");
}

void BuildTemporaryPage(const TStorageState& state, const TStorageSqlContext& context, QStringList& source)
{
    if (context.objType != otTable)
        return;
    if (state.onCommitTransaction)
        source << QStringLiteral("ON COMMIT DELETE ROWS");
    else if (state.onCommitSession)
        source << QStringLiteral("ON COMMIT PRESERVE ROWS");
    if (state.visible.cache)
        source << (state.cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (state.visible.rowMovement)
        source << (state.rowMovement ? QStringLiteral("ENABLE ROW MOVEMENT")
                                     : QStringLiteral("DISABLE ROW MOVEMENT"));
}

// ---------------------------------------------------------------------------------------
// ALTER

QString StatementPrefix(const TStorageSqlContext& context, bool withOn)
{
    QString prefix = QStringLiteral("ALTER ") + GetObjectTypeName(context.objType) + QLatin1Char(' ');
    if (withOn && context.objType == otMaterializedViewLog)
        prefix += QStringLiteral("ON ");
    return prefix + Quoted(context.schema) + QLatin1Char('.') + Quoted(context.objectName);
}

const QString kSeparator = QStringLiteral("/");

// The saved row of a loaded row: tags number the rows as they were loaded.
const TStoragePartRow* SavedRowOf(const std::vector<TStoragePartRow>& saved, const TStoragePartRow& row)
{
    if (row.tag < 1 || row.tag > static_cast<int>(saved.size()))
        return nullptr;
    return &saved[row.tag - 1];
}

bool CellChanged(const TStoragePartRow* saved, const TStoragePartRow& row, int col)
{
    return !saved || saved->Cell(col) != row.Cell(col);
}

bool ChangedAndFilled(const TStoragePartRow* saved, const TStoragePartRow& row, int col)
{
    return CellChanged(saved, row, col) && !row.IsCellBlank(col);
}

// The attribute lines of a partition added by ALTER ... ADD PARTITION (and by MOVE of an
// added one), with the subpartition block of a composite kind.
void AppendAddedPartitionLines(const TStorageState& state, const TSubpartitionIndex& subs,
                               const TStoragePartRow& row, const TStorageSqlContext& context,
                               QStringList& source)
{
    using namespace StoragePartCol;
    const TStorageVisibility& visible = state.visible;
    const std::tuple<bool, const char*, int> numbers[] = {
        {visible.pctFree, "PCTFREE ", PctFree},
        {visible.pctUsed, "PCTUSED ", PctUsed},
        {visible.trnInit, "INITRANS ", IniTrans},
        {visible.trnMax, "MAXTRANS ", MaxTrans},
    };
    for (const auto& [shown, head, col] : numbers)
        if (shown && !row.IsCellBlank(col))
            source << kIndent8 + QString::fromLatin1(head) + row.Cell(col).trimmed();
    if (row.inMemory && row.inMemory->bChanged)
        for (const QString& line : InMemoryLines(*row.inMemory, true))
            source << kIndent8 + line;
    if (visible.tablespace && !row.IsCellBlank(Tablespace))
        source << kIndent8 + QStringLiteral("TABLESPACE ") + Quoted(row.Cell(Tablespace));
    const QString storage = PartitionStorageText(row, visible);
    if (!storage.isEmpty())
        source << kIndent8 + QStringLiteral("STORAGE(") + storage + QLatin1Char(')');
    if (IsComposite(state.Kind()))
        AppendSubpartitionBlock(
            SubpartitionList(state, subs, row.Cell(Name), context, TSubListMode::AddPartition), source);
}

// The head line of an added partition; empty for kinds that cannot add one.
QString AddPartitionHead(const QString& prefix, TStorageType kind, const TStoragePartRow& row)
{
    using namespace StoragePartCol;
    const QString head = prefix + QStringLiteral(" ADD PARTITION ") + Quoted(row.Cell(Name));
    if (kind == ptHash)
        return head;
    if (IsRangeMethod(kind))
        return head + QStringLiteral(" VALUES LESS THAN (") + row.Cell(Bound) + QLatin1Char(')');
    if (IsListMethod(kind))
        return head + QStringLiteral(" VALUES (") + row.Cell(Bound) + QLatin1Char(')');
    return QString();
}

void AppendExistingSubpartitions(const TStorageState& saved, const TSubpartitionIndex& subs,
                                 const TStoragePartRow& part, const QString& prefix,
                                 const TStorageSqlContext& context, QStringList& source)
{
    using namespace StorageSubCol;
    const bool rebuild = IsIndexLike(context.objType);
    for (const TStoragePartRow* sub : subs.Of(part.Cell(StoragePartCol::Name))) {
        const TStoragePartRow& row = *sub;
        if (row.tag == 0)
            continue;
        const TStoragePartRow* before = SavedRowOf(saved.subPartitions, row);
        if (before && before->Cell(Name) != row.Cell(Name))
            source << prefix + QStringLiteral(" RENAME SUBPARTITION ") + Quoted(before->Cell(Name)) +
                          QStringLiteral(" TO ") + Quoted(row.Cell(Name))
                   << kSeparator;
        if (row.inMemory && row.inMemory->bChanged) {
            const QString head = prefix + QStringLiteral(" MODIFY SUBPARTITION ") + Quoted(row.Cell(Name));
            if (row.inMemory->tIMPTInf.bUsed) {
                const QStringList lines = SplitInMemoryText(row.inMemory->tIMPTInf.sSQL);
                if (!lines.isEmpty()) {
                    source << head;
                    for (const QString& line : lines)
                        source << kIndent8 + line;
                    source << kSeparator;
                }
            } else {
                source << head + QStringLiteral(" NO INMEMORY") << kSeparator;
            }
        }
        if (ChangedAndFilled(before, row, Tablespace))
            source << prefix +
                          (rebuild ? QStringLiteral(" REBUILD SUBPARTITION ")
                                   : QStringLiteral(" MOVE SUBPARTITION ")) +
                          Quoted(row.Cell(Name)) + QStringLiteral(" TABLESPACE ") +
                          Quoted(row.Cell(Tablespace))
                   << kSeparator;
    }
}

void AppendExistingPartition(const TStorageState& saved, const TStorageState& state,
                             const TSubpartitionIndex& subs, const TStoragePartRow& row,
                             const QString& prefix, const TStorageSqlContext& context, QStringList& source)
{
    using namespace StoragePartCol;
    const TStoragePartRow* before = SavedRowOf(saved.partitions, row);
    const QString name = Quoted(row.Cell(Name));
    const bool rebuild = IsIndexLike(context.objType);
    const QString segmentVerb =
        rebuild ? QStringLiteral(" REBUILD PARTITION ") : QStringLiteral(" MOVE PARTITION ");
    if (before && before->Cell(Name) != row.Cell(Name))
        source << prefix + QStringLiteral(" RENAME PARTITION ") + Quoted(before->Cell(Name)) +
                      QStringLiteral(" TO ") + name
               << kSeparator;
    if (row.inMemory && row.inMemory->bChanged) {
        const QString head = prefix + QStringLiteral(" MODIFY PARTITION ") + name;
        if (row.inMemory->tIMPTInf.bUsed) {
            const QStringList lines = SplitInMemoryText(row.inMemory->tIMPTInf.sSQL);
            if (!lines.isEmpty()) {
                source << head;
                for (const QString& line : lines)
                    source << kIndent4 + line;
                source << kSeparator;
            }
        } else {
            source << head + QStringLiteral(" NO INMEMORY") << kSeparator;
        }
    }
    if (ChangedAndFilled(before, row, Tablespace))
        source << prefix + segmentVerb + name + QStringLiteral(" TABLESPACE ") + Quoted(row.Cell(Tablespace))
               << kSeparator;
    if (CellChanged(before, row, FreeLists) || CellChanged(before, row, FreeListGroups)) {
        QString text;
        if (ChangedAndFilled(before, row, FreeLists))
            text += QStringLiteral("FREELISTS ") + row.Cell(FreeLists).trimmed();
        if (ChangedAndFilled(before, row, FreeListGroups))
            text += QStringLiteral(" FREELIST GROUPS ") + row.Cell(FreeListGroups).trimmed();
        if (!text.isEmpty())
            source << prefix + segmentVerb + name + QStringLiteral(" STORAGE(") + text + QLatin1Char(')')
                   << kSeparator;
    }
    QStringList attributes;
    const std::pair<const char*, int> numbers[] = {
        {"PCTFREE ", PctFree}, {"PCTUSED ", PctUsed}, {"INITRANS ", IniTrans}, {"MAXTRANS ", MaxTrans}};
    for (const auto& [head, col] : numbers)
        if (ChangedAndFilled(before, row, col))
            attributes << kIndent8 + QString::fromLatin1(head) + row.Cell(col).trimmed();
    const std::tuple<const char*, int, const char*> storageParts[] = {
        {"INITIAL ", Initial, "K"},         {" NEXT ", Next, "K"},
        {" MINEXTENTS ", MinExtents, ""},   {" MAXEXTENTS ", MaxExtents, ""},
        {" PCTINCREASE ", PctIncrease, ""}, {" BUFFER_POOL ", BufferPool, ""},
    };
    QString storage;
    for (const auto& [head, col, tail] : storageParts)
        if (ChangedAndFilled(before, row, col))
            storage += QString::fromLatin1(head) + row.Cell(col).trimmed() + QString::fromLatin1(tail);
    if (!storage.isEmpty())
        attributes << kIndent8 + QStringLiteral("STORAGE(") + storage + QLatin1Char(')');
    // An index partition takes PCTFREE only when it is rebuilt (ORA-14050 otherwise).
    const bool rebuildForPctFree = rebuild && ChangedAndFilled(before, row, PctFree);
    if (!attributes.isEmpty())
        source << prefix + (rebuildForPctFree ? segmentVerb : QStringLiteral(" MODIFY PARTITION ")) + name
               << attributes << kSeparator;
    const TStorageType kind = state.Kind();
    if (IsComposite(kind) || kind == ptLocal)
        AppendExistingSubpartitions(saved, subs, row, prefix, context, source);
}

void AppendMoveSubpartitions(const TStorageState& saved, const TSubpartitionIndex& subs,
                             const TStoragePartRow& row, const QString& moveHead, QStringList& source);

void AppendMoveExistingPartition(const TStorageState& saved, const TStorageState& state,
                                 const TSubpartitionIndex& subs, const TStoragePartRow& row,
                                 const QString& moveHead, QStringList& source)
{
    using namespace StoragePartCol;
    const TStoragePartRow* before = SavedRowOf(saved.partitions, row);
    const bool imChanged = row.inMemory && row.inMemory->bChanged;
    bool changed = imChanged;
    for (int col : {PctFree, PctUsed, IniTrans, MaxTrans, Tablespace, Initial, Next, MinExtents, MaxExtents,
                    PctIncrease, FreeLists, FreeListGroups, BufferPool})
        changed = changed || CellChanged(before, row, col);
    if (changed) {
        source << moveHead << QStringLiteral("PARTITION ") + Quoted(row.Cell(Name));
        if (imChanged) {
            if (row.inMemory->tIMPTInf.bUsed) {
                for (const QString& line : SplitInMemoryText(row.inMemory->tIMPTInf.sSQL))
                    source << kIndent4 + line;
            } else {
                source << QStringLiteral(" NO INMEMORY");
            }
        }
        const std::pair<const char*, int> numbers[] = {
            {"PCTFREE ", PctFree}, {"PCTUSED ", PctUsed}, {"INITRANS ", IniTrans}, {"MAXTRANS ", MaxTrans}};
        for (const auto& [head, col] : numbers)
            if (ChangedAndFilled(before, row, col))
                source << kIndent8 + QString::fromLatin1(head) + row.Cell(col).trimmed();
        if (ChangedAndFilled(before, row, Tablespace))
            source << kIndent8 + QStringLiteral("TABLESPACE ") + Quoted(row.Cell(Tablespace));
        QString storage;
        const std::tuple<const char*, int, const char*> storageParts[] = {
            {"INITIAL ", Initial, "K"},         {" NEXT ", Next, "K"},
            {" MINEXTENTS ", MinExtents, ""},   {" MAXEXTENTS ", MaxExtents, ""},
            {" PCTINCREASE ", PctIncrease, ""},
        };
        for (const auto& [head, col, tail] : storageParts)
            if (ChangedAndFilled(before, row, col))
                storage += QString::fromLatin1(head) + row.Cell(col).trimmed() + QString::fromLatin1(tail);
        if (ChangedAndFilled(before, row, FreeLists))
            source << kIndent8 + QStringLiteral("FREELISTS ") +
                          QuoteIdentifier(row.Cell(FreeLists).trimmed());
        if (ChangedAndFilled(before, row, FreeListGroups))
            source << kIndent8 + QStringLiteral("FREELIST GROUPS ") +
                          QuoteIdentifier(row.Cell(FreeListGroups).trimmed());
        if (ChangedAndFilled(before, row, BufferPool))
            storage += QStringLiteral(" BUFFER_POOL ") + row.Cell(BufferPool).trimmed();
        if (!storage.isEmpty())
            source << kIndent8 + QStringLiteral("STORAGE(") + storage + QLatin1Char(')');
        source << kSeparator;
    }
    const TStorageType kind = state.Kind();
    if (IsComposite(kind) || kind == ptLocal)
        AppendMoveSubpartitions(saved, subs, row, moveHead, source);
}

void AppendMoveSubpartitions(const TStorageState& saved, const TSubpartitionIndex& subs,
                             const TStoragePartRow& row, const QString& moveHead, QStringList& source)
{
    using namespace StorageSubCol;
    for (const TStoragePartRow* subRow : subs.Of(row.Cell(StoragePartCol::Name))) {
        const TStoragePartRow& sub = *subRow;
        if (!sub.inMemory)
            continue;
        const TStoragePartRow* subBefore = SavedRowOf(saved.subPartitions, sub);
        const bool subIm = sub.inMemory->bChanged;
        const bool subTbs = CellChanged(subBefore, sub, Tablespace);
        if (!subIm && !subTbs)
            continue;
        source << moveHead << QStringLiteral("SUBPARTITION ") + Quoted(sub.Cell(Name));
        if (subIm) {
            if (sub.inMemory->tIMPTInf.bUsed) {
                for (const QString& line : SplitInMemoryText(sub.inMemory->tIMPTInf.sSQL))
                    source << kIndent8 + line;
            } else {
                source << QStringLiteral("NO INMEMORY");
            }
        }
        if (subTbs && !sub.IsCellBlank(Tablespace))
            source << QStringLiteral("TABLESPACE ") + Quoted(sub.Cell(Tablespace));
        source << kSeparator;
    }
}

} // namespace

QStringList SplitInMemoryText(const QString& text)
{
    QStringList lines;
    for (const QString& piece : text.split(kCrLf)) {
        if (piece.trimmed().isEmpty())
            continue;
        const QString trimmed = piece.trimmed();
        if (trimmed == QLatin1String("INMEMORY") || trimmed == QLatin1String("NO INMEMORY"))
            lines << piece;
        else
            lines << kIndent4 + piece;
    }
    return lines;
}

void BuildStorageCreate(const TStorageState& state, const TStorageSqlContext& context, QStringList& source)
{
    if (WritesNothing(context))
        return;
    switch (state.page) {
    case TStoragePage::tabDefault:
        BuildDefaultPage(state, context, source);
        break;
    case TStoragePage::tabPartition:
        BuildPartitionPage(state, context, source);
        break;
    case TStoragePage::tabCluster:
        BuildClusterPage(state, source);
        break;
    case TStoragePage::tabTemporary:
        BuildTemporaryPage(state, context, source);
        break;
    }
}

void BuildStorageAlterN(const TStorageState& saved, const TStorageState& current,
                        const TStorageSqlContext& context, QStringList& source)
{
    if (WritesNothing(context))
        return;
    if (current.page == TStoragePage::tabDefault) {
        const TStorageSegment& was = saved.segment;
        const TStorageSegment& now = current.segment;
        const std::tuple<const char*, QString, QString> numbers[] = {
            {"PCTFREE ", was.pctFree, now.pctFree},
            {"PCTUSED ", was.pctUsed, now.pctUsed},
            {"INITRANS ", was.trnInit, now.trnInit},
            {"MAXTRANS ", was.trnMax, now.trnMax},
        };
        for (const auto& [head, before, after] : numbers)
            if (before != after && !Blank(after))
                source << QString::fromLatin1(head) + after.trimmed();
        QString storage;
        // Sizes count by what they mean: a new unit with the same byte count is no change.
        if (!was.initial.SameAs(now.initial) && !now.initial.IsNull())
            storage += QStringLiteral("INITIAL ") + now.initial.value.trimmed() + now.initial.UnitLetter();
        if (!was.next.SameAs(now.next) && !now.next.IsNull())
            storage += QStringLiteral(" NEXT ") + now.next.value.trimmed() + now.next.UnitLetter();
        const std::tuple<const char*, QString, QString> parts[] = {
            {" MINEXTENTS ", was.minExtents, now.minExtents},
            {" MAXEXTENTS ", was.maxExtents, now.maxExtents},
            {" PCTINCREASE ", was.pctIncrease, now.pctIncrease},
            {" FREELISTS ", was.freeLists, now.freeLists},
            {" FREELIST GROUPS ", was.freeListGroups, now.freeListGroups},
            {" BUFFER_POOL ", was.bufferPool, now.bufferPool},
        };
        for (const auto& [head, before, after] : parts)
            if (before != after && !Blank(after))
                storage += QString::fromLatin1(head) + after.trimmed();
        if (!storage.isEmpty())
            source << QStringLiteral("STORAGE(") + storage + QLatin1Char(')');
    }
    if (saved.cache != current.cache)
        source << (current.cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (saved.logging != current.logging)
        source << (current.logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    if (saved.rowMovement != current.rowMovement)
        source << (current.rowMovement ? QStringLiteral("ENABLE ROW MOVEMENT")
                                       : QStringLiteral("DISABLE ROW MOVEMENT"));
    if (saved.compress != current.compress)
        source << (current.compress ? QStringLiteral("COMPRESS") : QStringLiteral("NOCOMPRESS"));
}

void BuildStorageAlterP(const TStorageState& saved, const TStorageState& current,
                        const TStorageSqlContext& context, QStringList& source)
{
    if (WritesNothing(context) || current.page != TStoragePage::tabPartition)
        return;
    const QString prefix = StatementPrefix(context, true);
    const TSubpartitionIndex subs(current);
    for (const TStoragePartRow& row : current.partitions) {
        if (row.Cell(StoragePartCol::Name).isEmpty())
            continue;
        if (row.tag != 0) {
            AppendExistingPartition(saved, current, subs, row, prefix, context, source);
            continue;
        }
        // Rows of a kind without an ADD PARTITION form (a local index) are left out: their
        // lines alone would make no statement.
        const QString head = AddPartitionHead(prefix, current.Kind(), row);
        if (head.isEmpty())
            continue;
        source << head;
        AppendAddedPartitionLines(current, subs, row, context, source);
        source << kSeparator;
    }
}

void BuildStorageAlterM(const TStorageState& saved, const TStorageState& current,
                        const TStorageSqlContext& context, bool moveOnline, QStringList& source)
{
    const QString online = moveOnline ? QStringLiteral(" ONLINE") : QString();
    if (current.page != TStoragePage::tabPartition) {
        source << QStringLiteral("ALTER TABLE ") + Quoted(context.schema) + QLatin1Char('.') +
                      Quoted(context.objectName) + QStringLiteral(" MOVE") + online;
        if (!WritesNothing(context) && current.page == TStoragePage::tabDefault &&
            saved.segment.tablespace != current.segment.tablespace && !Blank(current.segment.tablespace))
            source << QStringLiteral("TABLESPACE ") + Quoted(current.segment.tablespace);
        BuildStorageAlterN(saved, current, context, source);
        return;
    }
    if (WritesNothing(context))
        return;
    const QString moveHead = StatementPrefix(context, false) + QStringLiteral(" MOVE") + online;
    const TSubpartitionIndex subs(current);
    for (const TStoragePartRow& row : current.partitions) {
        if (row.Cell(StoragePartCol::Name).isEmpty())
            continue;
        if (row.tag == 0) {
            source << moveHead << QStringLiteral("PARTITION ") + Quoted(row.Cell(StoragePartCol::Name));
            AppendAddedPartitionLines(current, subs, row, context, source);
            source << kSeparator;
        } else {
            AppendMoveExistingPartition(saved, current, subs, row, moveHead, source);
        }
    }
}
