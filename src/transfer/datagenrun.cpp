#include "transfer/datagenrun.h"

#include "common/qzdbquery.h"
#include "common/qzsub.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "transfer/datagensettings.h"

#include <QTime>

namespace {

constexpr int kTestRows = 100;

// A bind value: an empty text or a NULL date goes as NULL.
QVariant BindValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    if (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())
        return QVariant();
    return value;
}

QStringList ErrorLines(const EDatabaseError& e)
{
    return e.message().split(QLatin1Char('\n'));
}

} // namespace

struct TDataGenRunner::LinkSource
{
    std::unique_ptr<TqzQuery> Query;
    bool Exhausted = false;
};

TDataGenRunner::TDataGenRunner(TqzConnection* connection, QList<TDataGenColumn>& columns, QVector<int> order,
                               TDataGenKeys keys, TDataGenRandom& random)
    : m_connection(connection)
    , m_columns(columns)
    , m_order(std::move(order))
    , m_keys(std::move(keys))
    , m_random(random)
{
}

TDataGenRunner::~TDataGenRunner() = default;

QString TDataGenRunner::TableText() const
{
    return DataGenTableText(Schema, Table);
}

QString TDataGenRunner::TempTableName(const QString& truncated, const QDateTime& now)
{
    return DataGenQuoted(truncated + now.toString(QStringLiteral("MMddHHmmss")));
}

void TDataGenRunner::Log(const QString& line) const
{
    if (Hooks.Log)
        Hooks.Log(line);
}

void TDataGenRunner::LogTotal()
{
    const QTime elapsed = QTime(0, 0).addMSecs(static_cast<int>(m_clock.elapsed()));
    Log(QString::number(m_total) + QStringLiteral(" 件のデータを確定") + QStringLiteral(" (実行時間：") +
        elapsed.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(')'));
}

void TDataGenRunner::Exec(const QString& sql)
{
    TqzQuery query;
    query.setConnection(m_connection);
    query.setParamCreate(false);
    query.setSQL(sql);
    query.execSQL();
}

void TDataGenRunner::Prepare(const QString& table, bool update)
{
    m_update = update;
    m_total = 0;
    m_ignoreErrors = false;
    // Word lists are read as the statement is built.
    for (TDataGenColumn& c : m_columns) {
        if (c.SetType != dgTemplate)
            continue;
        if (!c.Temp1.isEmpty())
            ReadDataGenWords(DataDir, c.Temp1, c.Temp1Words);
        if (!c.Temp2.isEmpty())
            ReadDataGenWords(DataDir, c.Temp2, c.Temp2Words);
    }
    m_sql = update ? BuildUpdateSQL(m_columns, m_order, table, m_keys.Primary)
                   : BuildInsertSQL(m_columns, m_order, table);
    m_exec = std::make_unique<TqzQuery>();
    m_exec->setConnection(m_connection);
    m_context = TDataGenRowContext{};
    m_context.UpdateMode = update;
    m_context.Primary = m_keys.Primary;
    m_context.IsSJIS = IsSJIS;
    // The prefixes' sizes in the database character set, asked once for the run.
    std::vector<TGetStrByte> prefixes;
    for (const TDataGenColumn& c : m_columns)
        if (c.FlgPrefix && !c.StrPrefix.isEmpty() && (c.SetType == dgSequence || c.SetType == dgRandomNumber))
            prefixes.push_back(TGetStrByte{c.StrPrefix, 0});
    if (!prefixes.empty()) {
        TqzQuery sizes;
        sizes.setConnection(m_connection);
        GetWordByteSizes(&sizes, prefixes, static_cast<int>(prefixes.size()) - 1);
        for (const TGetStrByte& p : prefixes)
            m_context.PrefixBytes.insert(p.sValue, p.iByte);
    }
    m_context.LinkValue = [this](int query, int field) -> QVariant {
        if (query < 0 || query >= static_cast<int>(m_links.size()))
            return {};
        LinkSource& link = *m_links.at(query);
        if (link.Exhausted || !link.Query->active() || link.Query->eof() || field >= link.Query->fieldCount())
            return {};
        TqzField& f = link.Query->fields(field);
        return f.isNull() ? QVariant() : QVariant(f.asString());
    };
    m_context.ParentValue = [this](const QString& column) -> QVariant {
        if (!m_parent || !m_parent->active() || m_parent->eof())
            return {};
        TqzField* f = m_parent->findField(column);
        return !f || f->isNull() ? QVariant() : QVariant(f->asString());
    };
    PrepareLinkQueries();
}

void TDataGenRunner::SetStatement(int arraySize)
{
    m_exec->close();
    m_exec->setParamCreate(true);
    m_exec->setSQL(m_sql);
    m_exec->setArraySize(arraySize);
    for (int pos = 0; pos < m_order.size(); ++pos) {
        const TDataGenColumn& c = m_columns.at(m_order.at(pos));
        if (!HasMarker(c, m_update, m_keys.Primary))
            continue;
        TqzParam& param = m_exec->paramByName(QStringLiteral("COL") + QString::number(pos));
        param.setDataType(c.SetType == dgDateSequence || c.SetType == dgRandomDate
                              ? TFieldType::ftDateTime
                              : TFieldType::ftWideString);
    }
}

void TDataGenRunner::PrepareLinkQueries()
{
    FreeLinkQueries();
    QStringList sources;
    QList<QStringList> fields;
    for (TDataGenColumn& c : m_columns) {
        if (c.SetType != dgLinkTable)
            continue;
        const QString source =
            TrimWhiteSpace(c.LinkOwner).isEmpty()
                ? QuoteIdentifier(c.LinkTable)
                : QuoteIdentifier(c.LinkOwner) + QLatin1Char('.') + QuoteIdentifier(c.LinkTable);
        qsizetype index = sources.indexOf(source);
        if (index < 0) {
            sources << source;
            fields << QStringList();
            index = sources.size() - 1;
        }
        c.LinkQueryIndex = static_cast<int>(index);
        c.LinkFieldIndex = static_cast<int>(fields[index].size());
        fields[index] << QuoteIdentifier(c.LinkColumn);
    }
    for (int i = 0; i < sources.size(); ++i) {
        auto link = std::make_unique<LinkSource>();
        link->Query = std::make_unique<TqzQuery>();
        link->Query->setConnection(m_connection);
        link->Query->setParamCreate(false);
        link->Query->setSQL(QStringLiteral("SELECT ") + fields.at(i).join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM ") + sources.at(i));
        link->Query->prepare();
        m_links.push_back(std::move(link));
    }
}

void TDataGenRunner::FreeLinkQueries()
{
    m_links.clear();
}

void TDataGenRunner::AdvanceLinkQueries()
{
    for (const std::unique_ptr<LinkSource>& link : m_links) {
        if (link->Exhausted)
            continue;
        TqzQuery& q = *link->Query;
        while (q.active() && !q.eof()) {
            const qint64 draw = m_random.Random(20);
            if (draw == 0)
                break;
            q.next();
            if (draw != 1)
                break;
        }
        if (!q.active() || q.eof()) {
            q.close();
            q.open();
            if (q.eof())
                link->Exhausted = true;
        }
    }
}

void TDataGenRunner::FillSlot(int rowNo, int slot)
{
    AdvanceLinkQueries();
    const QVector<QVariant> values = GenerateRowValues(m_columns, m_order, rowNo, m_context, m_random);
    int p = 0;
    for (int pos = 0; pos < m_order.size() && p < values.size(); ++pos) {
        if (!HasMarker(m_columns.at(m_order.at(pos)), m_update, m_keys.Primary))
            continue;
        m_exec->paramByName(QStringLiteral("COL") + QString::number(pos))
            .setValueAt(slot, BindValue(values.at(p)));
        ++p;
    }
}

bool TDataGenRunner::HandleError(const QString& message, bool update)
{
    for (const QString& line : message.split(QLatin1Char('\n')))
        Log(line);
    if (m_ignoreErrors || !Hooks.AskContinue)
        return true;
    const QString question =
        update ? QStringLiteral("データ更新中にエラーが発生しました。\r\n処理を継続しますか？")
               : QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？");
    bool ignore = false;
    const bool yes = Hooks.AskContinue(question, ignore);
    if (ignore)
        m_ignoreErrors = true;
    return yes;
}

bool TDataGenRunner::ExecuteSlots(int rows, bool ask, bool update)
{
    try {
        m_exec->execute(rows);
        m_total += m_exec->rowsAffected();
    } catch (const EDatabaseError& e) {
        // The rows written before the failing one count.
        if (!update)
            m_total += m_exec->rowsAffected();
        if (!ask) {
            for (const QString& line : ErrorLines(e))
                Log(line);
            return true;
        }
        return HandleError(e.message(), update);
    }
    return true;
}

void TDataGenRunner::Stopped()
{
    Exec(QStringLiteral("ROLLBACK"));
    Log(QString());
    Log(QStringLiteral("処理を中断しました。"));
    Log(QString());
    Log(m_update ? QStringLiteral("データ更新処理が終了しました。")
                 : QStringLiteral("データ作成処理が終了しました。"));
    FreeLinkQueries();
}

void TDataGenRunner::InsertEnd(bool update)
{
    if (!update && m_total > 0) {
        Exec(QStringLiteral("COMMIT"));
        LogTotal();
    }
    Log(QString());
    Log(update ? QStringLiteral("データ更新処理が終了しました。")
               : QStringLiteral("データ作成処理が終了しました。"));
    FreeLinkQueries();
}

void TDataGenRunner::RunInsertGeneration(int count)
{
    Log(QStringLiteral("SQL 文の生成中..."));
    Prepare(TableText(), false);
    Log(QStringLiteral("データ生成開始"));
    m_clock.start();
    const int batch = CommitOption > 0 ? CommitOption : 1;
    SetStatement(batch);
    int slot = 0;
    for (int j = 0; j < count; ++j) {
        if (Hooks.EscapePressed && Hooks.EscapePressed())
            return Stopped();
        if (slot == batch) {
            const qint64 before = m_total;
            if (!ExecuteSlots(slot, true, false)) {
                slot = 0;
                break;
            }
            if (m_total > before && CommitOption != 0) {
                Exec(QStringLiteral("COMMIT"));
                LogTotal();
            }
            SetStatement(batch);
            slot = 0;
        }
        FillSlot(j, slot);
        ++slot;
    }
    if (slot > 0)
        ExecuteSlots(slot, false, false);
    InsertEnd(false);
}

void TDataGenRunner::OpenParentQuery(const QString& owner, const QString& table)
{
    m_parent = std::make_unique<TqzQuery>();
    m_parent->setConnection(m_connection);
    m_parent->setParamCreate(false);
    m_parent->setSQL(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(owner) + QLatin1Char('.') +
                     QuoteIdentifier(table));
    m_parent->open();
}

void TDataGenRunner::RunChildGeneration(const QString& parentOwner, const QString& parentTable, int countFrom,
                                        int countTo)
{
    Log(QStringLiteral("SQL 文の生成中..."));
    Prepare(TableText(), false);
    Log(QStringLiteral("データ生成開始"));
    m_clock.start();
    OpenParentQuery(parentOwner, parentTable);
    const int batch = CommitOption > 0 ? CommitOption : 1;
    SetStatement(batch);
    int slot = 0;
    bool stop = false;
    while (!stop && !m_parent->eof()) {
        if (Hooks.EscapePressed && Hooks.EscapePressed()) {
            m_parent->close();
            return Stopped();
        }
        for (int k = 1; k <= countTo; ++k) {
            if (slot == batch) {
                const qint64 before = m_total;
                if (!ExecuteSlots(slot, true, false)) {
                    slot = 0;
                    stop = true;
                    break;
                }
                if (m_total > before && CommitOption != 0) {
                    Exec(QStringLiteral("COMMIT"));
                    LogTotal();
                }
                SetStatement(batch);
                slot = 0;
            }
            if (k > countFrom && m_random.Random(countTo - k + 2) == 0)
                break;
            FillSlot(k - 1, slot);
            ++slot;
        }
        if (!stop)
            m_parent->next();
    }
    m_parent->close();
    if (slot > 0)
        ExecuteSlots(slot, false, false);
    m_parent.reset();
    InsertEnd(false);
}

void TDataGenRunner::RunUpdateGeneration(const QString& where)
{
    Log(QStringLiteral("SQL 文の生成中..."));
    Prepare(TableText(), true);
    Log(QStringLiteral("データ更新開始"));
    m_clock.start();
    QStringList keys;
    for (const QString& k : m_keys.Primary)
        keys << DataGenQuoted(k);
    TqzQuery keyQuery;
    keyQuery.setConnection(m_connection);
    keyQuery.setParamCreate(false);
    keyQuery.setSQL(QStringLiteral("SELECT ") + keys.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                    TableText() +
                    (TrimWhiteSpace(where).isEmpty() ? QString() : QStringLiteral("\nWHERE ") + where));
    try {
        keyQuery.open();
    } catch (const EDatabaseError& e) {
        for (const QString& line : ErrorLines(e))
            Log(line);
        if (Hooks.ShowError)
            Hooks.ShowError(
                QStringLiteral("エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"));
        FreeLinkQueries();
        return;
    }
    // Keys are bound with their own types, never written into the text.
    QStringList conditions;
    for (int i = 0; i < keys.size(); ++i)
        conditions << keys.at(i) + QStringLiteral(" = :DGKEY") + QString::number(i);
    const QString base = m_sql;
    m_sql = base + QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral(" AND "));
    int j = 0;
    for (; !keyQuery.eof(); keyQuery.next(), ++j) {
        if (Hooks.EscapePressed && Hooks.EscapePressed())
            return Stopped();
        SetStatement(1);
        FillSlot(j, 0);
        for (int i = 0; i < keys.size(); ++i)
            m_exec->paramByName(QStringLiteral("DGKEY") + QString::number(i))
                .setValue(keyQuery.fields(i).value());
        const qint64 before = m_total;
        if (!ExecuteSlots(1, true, true))
            break;
        if (m_total > before && CommitOption != 0 && m_total % CommitOption == 0) {
            Exec(QStringLiteral("COMMIT"));
            LogTotal();
        }
    }
    if (m_total > 0 && (CommitOption == 0 || m_total % CommitOption != 0)) {
        Exec(QStringLiteral("COMMIT"));
        LogTotal();
    }
    keyQuery.close();
    InsertEnd(true);
}

void TDataGenRunner::TestRun(Mode mode, int count, const QString& parentOwner, const QString& parentTable,
                             int countFrom, int countTo, const QString& where,
                             const std::function<void(const QString& table)>& show)
{
    TqzQuery helper;
    helper.setConnection(m_connection);
    const QString name = TempTableName(TruncateTmpTableName(Table, &helper), QDateTime::currentDateTime());
    if (DbVersion < 80100) {
        Exec(QStringLiteral("CREATE TABLE ") + name + QStringLiteral("AS SELECT * FROM ") + TableText());
        Exec(QStringLiteral("TRUNCATE TABLE ") + name);
    } else {
        Exec(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + name +
             QStringLiteral(" ON COMMIT DELETE ROWS ") + QStringLiteral("AS SELECT * FROM ") + TableText());
    }
    struct Drop
    {
        TDataGenRunner* runner;
        QString name;
        ~Drop()
        {
            try {
                runner->FreeLinkQueries();
                runner->m_parent.reset();
                runner->m_exec.reset();
                runner->Exec(QStringLiteral("DROP TABLE ") + name);
            } catch (const EDatabaseError&) {
                // The error that ended the test is the one the user sees.
            }
        }
    } drop{this, name};
    const bool update = mode == Mode::Update;
    Prepare(name, update);
    if (mode == Mode::Plain) {
        const int rows = std::min(count, kTestRows);
        SetStatement(kTestRows);
        for (int i = 0; i < rows; ++i)
            FillSlot(i, i);
        if (rows > 0)
            m_exec->execute(rows);
    } else if (mode == Mode::Parent) {
        OpenParentQuery(parentOwner, parentTable);
        SetStatement(kTestRows);
        int slot = 0;
        while (!m_parent->eof() && slot < kTestRows) {
            if (Hooks.EscapePressed && Hooks.EscapePressed())
                break;
            for (int k = 1; k <= countTo && slot < kTestRows; ++k) {
                if (k > countFrom && m_random.Random(countTo - k + 2) == 0)
                    break;
                FillSlot(k - 1, slot);
                ++slot;
            }
            m_parent->next();
        }
        m_parent->close();
        try {
            if (slot > 0)
                m_exec->execute(slot);
        } catch (const EDatabaseError& e) {
            if (Hooks.ShowError)
                Hooks.ShowError(e.message());
            return;
        }
    } else {
        try {
            Exec(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" SELECT * FROM ") +
                 QuoteIdentifier(Schema) + QLatin1Char('.') + QuoteIdentifier(Table) +
                 QStringLiteral(" WHERE ROWNUM <= ") + QString::number(kTestRows));
            QStringList keys;
            QStringList conditions;
            for (int i = 0; i < m_keys.Primary.size(); ++i) {
                keys << DataGenQuoted(m_keys.Primary.at(i));
                conditions << keys.last() + QStringLiteral(" = :DGKEY") + QString::number(i);
            }
            TqzQuery keyQuery;
            keyQuery.setConnection(m_connection);
            keyQuery.setParamCreate(false);
            keyQuery.setSQL(
                QStringLiteral("SELECT ") + keys.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + name +
                (TrimWhiteSpace(where).isEmpty() ? QString() : QStringLiteral("\nWHERE ") + where));
            keyQuery.open();
            m_sql += QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral(" AND "));
            for (int j = 0; !keyQuery.eof(); keyQuery.next(), ++j) {
                if (Hooks.EscapePressed && Hooks.EscapePressed())
                    return;
                SetStatement(1);
                FillSlot(j, 0);
                for (int i = 0; i < keys.size(); ++i)
                    m_exec->paramByName(QStringLiteral("DGKEY") + QString::number(i))
                        .setValue(keyQuery.fields(i).value());
                m_exec->execute(1);
            }
        } catch (const EDatabaseError&) {
            if (Hooks.ShowError)
                Hooks.ShowError(QStringLiteral("テストに失敗しました。"));
        }
    }
    if (show)
        show(name);
}
