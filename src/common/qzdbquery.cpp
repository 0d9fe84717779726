#include "common/qzdbquery.h"

#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Closes the query however the routine leaves.
class CloseOnExit
{
public:
    explicit CloseOnExit(TqzQuery* query)
        : m_query(query)
    {
    }
    ~CloseOnExit() { m_query->close(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    TqzQuery* m_query;
};

// Sets the text and makes sure each ":name" in it has a parameter, whether or not the
// query creates them itself.
void SetSQLWithParams(TqzQuery* query, const QString& sql, const QStringList& names)
{
    query->setSQL(sql);
    for (const QString& name : names)
        if (!query->findParam(name))
            query->params().add(name);
}

} // namespace

QString TruncateTmpTableName(const QString& name, TqzQuery* query)
{
    // The name goes in as a bind value: a quote in it cannot change the statement.
    SetSQLWithParams(query, QStringLiteral(" SELECT SUBSTRB(:NAME, 1, 19) AS TmpTblNm FROM DUAL"),
                     {QStringLiteral("NAME")});
    query->paramByName(QStringLiteral("NAME")).setAsString(name);
    CloseOnExit closer(query);
    query->open();
    if (query->eof())
        return QString();
    return query->fields(0).asString().trimmed();
}

QString GetNLSLengthSemantics(TqzQuery* query)
{
    try {
        CloseOnExit closer(query);
        query->setSQL(QStringLiteral("SELECT PARAMETER, VALUE FROM V$NLS_PARAMETERS WHERE  "
                                     "PARAMETER = 'NLS_LENGTH_SEMANTICS'"));
        query->open();
        if (query->eof())
            return QString();
        return query->fieldByName(QStringLiteral("VALUE")).asString();
    } catch (...) {
        return QString();
    }
}

bool CheckAutoUndo(TqzQuery* query, bool warn)
{
    bool result = true;
    {
        query->setSQL(
            QStringLiteral(" SELECT VALUE FROM   V$PARAMETER WHERE  UPPER(NAME) = 'UNDO_MANAGEMENT'"));
        CloseOnExit closer(query);
        query->open();
        if (!query->eof())
            result = query->fieldByName(QStringLiteral("VALUE")).asString() == QLatin1String("AUTO");
    }
    if (warn && result)
        ShowMessageBox(QStringLiteral("初期化パラメータ「UNDO_MANAGEMENT」の設定値が「AUTO」となっている為、"
                                      "ロールバック・セグメントは使用できません。"),
                       MB_ICONWARNING);
    return result;
}

bool GetWordByteSizes(TqzQuery* query, std::vector<TGetStrByte>& items, int highIndex)
{
    if (highIndex < 0)
        return false;
    const int last = std::min(highIndex, static_cast<int>(items.size()) - 1);
    if (last < 0)
        return false;

    // Each word is a bind value of its own.
    QString inner;
    QStringList names;
    for (int i = 0; i <= last; ++i) {
        const QString name = QStringLiteral("W%1").arg(i);
        if (i > 0)
            inner += QStringLiteral(" UNION ALL");
        inner += QStringLiteral(" SELECT :%1 AS WORD FROM DUAL").arg(name);
        names << name;
    }
    SetSQLWithParams(query, QStringLiteral(" SELECT WORD,       VSIZE(WORD) AS BYTE FROM ( %1 )").arg(inner),
                     names);
    for (int i = 0; i <= last; ++i)
        query->paramByName(names.at(i)).setAsString(items[i].sValue);

    CloseOnExit closer(query);
    query->open();
    int index = 0;
    while (!query->eof() && index <= last) {
        items[index].iByte = static_cast<int>(query->fieldByName(QStringLiteral("BYTE")).asInteger());
        ++index;
        query->next();
    }
    return true;
}

namespace {

// The loaded Oracle client takes text as wide strings from 9.0 on.
bool ClientTakesWide()
{
    return OCIVersion >= 900000000;
}

} // namespace

void SetClientString(TqzParam& param, const QString& value)
{
    SetBindString(param, value, ClientTakesWide());
}

void SetBindString(TqzParam& param, const QString& value, bool wide)
{
    if (wide)
        param.setAsWideString(value);
    else
        param.setAsString(value);
}

void BindInOrder(TqzQuery& query, const QStringList& values, bool wide)
{
    TqzParams& params = query.params();
    for (int i = 0; i < params.count(); ++i) {
        if (i < values.size())
            SetBindString(params[i], values[i], wide);
        else
            params[i].clear();
    }
}

QString ClientLongText(const TqzField& field)
{
    // No client at all (the sample database only) fetches text.
    if (OCIVersion > 0 && OCIVersion < 1000000000) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return TrimBlanksAndControls(decoder(field.asBytes()));
    }
    return field.asString();
}

namespace {

void PrepareDictionaryQuery(TqzQuery& query, const QString& sql)
{
    query.close();
    if (query.sql() != sql || !query.paramCreate()) {
        query.setParamCreate(true);
        query.setSQL(sql);
    }
}

} // namespace

void OpenDictionaryQuery(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds)
{
    PrepareDictionaryQuery(query, sql);
    for (const TqzDictionaryBind& bind : binds)
        SetClientString(query.paramByName(QString::fromLatin1(bind.first)), bind.second);
    query.open();
}

void OpenDictionaryQuery(TqzQuery& query, const QString& sql, const QStringList& values)
{
    OpenDictionaryQuery(query, sql, values, ClientTakesWide());
}

void OpenDictionaryQuery(TqzQuery& query, const QString& sql, const QStringList& values, bool wide)
{
    PrepareDictionaryQuery(query, sql);
    BindInOrder(query, values, wide);
    query.open();
}

bool DictionaryHasRow(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds)
{
    OpenDictionaryQuery(query, sql, binds);
    return !query.eof();
}
