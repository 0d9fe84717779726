#include "plsql/debugsession.h"

#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <span>
#include <stdexcept>

namespace {

const QString kUnknown = QStringLiteral("<不明>");

const char* const kSynchronize = "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n"
                                 "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\n"
                                 "  DBMS_DEBUG.DEFAULT_TIMEOUT := 600;\nEND;";
const char* const kContinue =
    "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\n  RESULT BINARY_INTEGER;\nBEGIN\n"
    "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
    "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\n"
    "  :LINE := RUNTIME_INFO.LINE#;\n  :TERMINATED := RUNTIME_INFO.TERMINATED;\n"
    "  :BREAKPOINT := RUNTIME_INFO.BREAKPOINT;\n  :STACKDEPTH := RUNTIME_INFO.STACKDEPTH;\n"
    "  :INTDEPTH := RUNTIME_INFO.INTERPRETERDEPTH;\n  :REASON := RUNTIME_INFO.REASON;\n"
    "  :NAMESPACE := RUNTIME_INFO.PROGRAM.NAMESPACE;\n  :NAME := RUNTIME_INFO.PROGRAM.NAME;\n"
    "  :OWNER := RUNTIME_INFO.PROGRAM.OWNER;\n  :DBLINK := RUNTIME_INFO.PROGRAM.DBLINK;\nEND;";
const char* const kSetBreakpoint = "DECLARE\n  PINFO DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n"
                                   "  :RET := DBMS_DEBUG.SET_BREAKPOINT(PINFO, :LINENUM, :BREAK);\nEND;";
const char* const kDeleteBreakpoint = "BEGIN\n  :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK);\nEND;";
const char* const kShowBreakpoints = " DECLARE sListing  VARCHAR2(4000); BEGIN "
                                     "DBMS_DEBUG.SHOW_BREAKPOINTS(sListing); :LISTING := sListing; END;";
const char* const kGetValueFrame = "BEGIN\n  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR);\nEND;";
const char* const kGetValuePackage = "DECLARE\n  PHND DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n"
                                     "  PHND.NAMESPACE := :NAMESPACE;\n  PHND.NAME := :OBJNAME;\n"
                                     "  PHND.OWNER := :SCHEMA;\n"
                                     "  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, PHND, :PVAR);\nEND;";
const char* const kSetValueFrame = "BEGIN\n   :RET := DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT);\nEND;";
const char* const kSetValuePackage = "DECLARE\n  PHND DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n"
                                     "  PHND.NAMESPACE := :NAMESPACE;\n  PHND.NAME := :OBJNAME;\n"
                                     "  PHND.OWNER := :SCHEMA;\n"
                                     "  :RET := DBMS_DEBUG.SET_VALUE(PHND, :STATEMENT);\nEND;";
const char* const kVariables =
    "SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR WHERE OWNER = :OWNER AND NAME = :NAME AND PART > 0";

// Every parameter in/out, integers except the named text ones.
void TypeParams(TqzQuery& query, const QStringList& texts)
{
    for (int i = 0; i < query.params().count(); ++i) {
        TqzParam& p = query.params()[i];
        p.setParamType(TParamType::ptInputOutput);
        const bool text = texts.contains(p.name());
        p.setDataType(text ? TFieldType::ftWideString : TFieldType::ftInteger);
        if (text)
            p.setSize(4000);
        p.setValue(QVariant());
    }
}

int IntParam(TqzQuery& query, const QString& name)
{
    const TqzParam& p = query.paramByName(name);
    return p.isNull() ? 0 : p.value().toInt();
}

QString TextParam(TqzQuery& query, const QString& name)
{
    const TqzParam& p = query.paramByName(name);
    return p.isNull() ? QString() : p.value().toString();
}

bool ToInt(const QString& text, int& n)
{
    bool ok = false;
    n = text.trimmed().toInt(&ok);
    return ok;
}

// "SCHEMA.UNIT" at the first ".": without one the schema is empty.
void SplitUnit(const QString& frame, QString& schema, QString& unit)
{
    const int dot = frame.indexOf(QLatin1Char('.'));
    schema = dot < 0 ? QString() : frame.left(dot);
    unit = dot < 0 ? frame : frame.mid(dot + 1);
}

// DBMS_DEBUG's numbers of RUNTIME_INFO and what they mean.
struct TNumberMeaning
{
    int Number;
    const char16_t* Text;
};
constexpr TNumberMeaning kNamespaces[] = {
    {0, u"カーソル"},       {1, u"パッケージ仕様部またはトップレベルのプログラム"},
    {2, u"パッケージ本体"}, {3, u"トリガー"},
    {255, u"なし"},
};
constexpr TNumberMeaning kReasons[] = {
    {0, u"なし"},
    {2, u"インタプリタの開始"},
    {3, u"ブレークポイント"},
    {6, u"プログラムの呼び出し"},
    {7, u"プログラムから戻る直前"},
    {8, u"プログラムの終了"},
    {9, u"次の行"},
    {10, u"割り込み"},
    {11, u"例外の発生"},
    {15, u"インタプリタの終了"},
    {16, u"例外ハンドラの開始"},
    {17, u"タイムアウト"},
    {20, u"インスタンス化ブロック"},
    {21, u"実行の中止"},
    {25, u"カーネルの終了"},
};

QString NumberWithMeaning(int number, std::span<const TNumberMeaning> meanings)
{
    QString text = QString::number(number);
    for (const TNumberMeaning& meaning : meanings) {
        if (meaning.Number == number)
            return text + QStringLiteral(" (") + QString::fromUtf16(meaning.Text) + QLatin1Char(')');
    }
    return text;
}

} // namespace

QString DebugNamespaceText(int nameSpace)
{
    return NumberWithMeaning(nameSpace, kNamespaces);
}

QString DebugReasonText(int reason)
{
    return NumberWithMeaning(reason, kReasons);
}

QString DebugValueName(const QString& name)
{
    QString out;
    qsizetype i = 0;
    const QString n = name.trimmed();
    bool expectName = true;
    while (i < n.size()) {
        const QChar c = n.at(i);
        if (c == QLatin1Char('(')) {
            // An index goes as written.
            const qsizetype end = n.indexOf(QLatin1Char(')'), i);
            const qsizetype stop = end < 0 ? n.size() : end + 1;
            out += n.mid(i, stop - i);
            i = stop;
            expectName = false;
        } else if (c == QLatin1Char('.')) {
            out += c;
            ++i;
            expectName = true;
        } else if (c == QLatin1Char('"')) {
            // A quoted part stays as it is.
            const qsizetype end = n.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n.size() : end + 1;
            out += n.mid(i, stop - i);
            i = stop;
        } else {
            qsizetype stop = i;
            while (stop < n.size() && n.at(stop) != QLatin1Char('.') && n.at(stop) != QLatin1Char('('))
                ++stop;
            const QString part = n.mid(i, stop - i);
            out += expectName ? QuoteIdentifier(part) : part;
            i = stop;
        }
    }
    return out;
}

TBreakpoints ParseBreakpoints(const QString& listing)
{
    TBreakpoints result;
    const auto number = [](const QString& text) {
        int n = 0;
        return ToInt(text, n) ? n : -1;
    };
    for (const QString& raw : listing.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("No breakpoints currently set"))
            break;
        const int dot = line.indexOf(QLatin1Char('.'));
        const QString rest = dot < 0 ? QString() : line.mid(dot + 1);
        if (rest.trimmed() == QLatin1String("unused"))
            continue;
        TBreakpoint bp;
        bp.nBreakpointNo = number(dot < 0 ? line : line.left(dot));
        const int comma = rest.indexOf(QLatin1Char(','));
        bp.sProgramName = (comma < 0 ? rest : rest.left(comma)).trimmed();
        if (comma >= 0) {
            QString where = rest.mid(comma + 1);
            const int word = where.indexOf(QLatin1String("Line"));
            where = word < 0 ? QString() : where.mid(word + 4);
            const int bracket = where.indexOf(QLatin1Char('['));
            const int n = number(bracket < 0 ? where : where.left(bracket));
            bp.nLine = n < 0 ? -1 : n - 1;
        }
        result.push_back(bp);
    }
    return result;
}

int TDepthList::Add(int nameSpace, const QString& schema, const QString& objectName)
{
    m_items.push_back({nameSpace, schema, objectName});
    return Count() - 1;
}

void TDepthList::Insert(int index, int nameSpace, const QString& schema, const QString& objectName)
{
    if (index < 0 || index > Count())
        throw std::out_of_range("depth list index");
    m_items.insert(m_items.begin() + index, {nameSpace, schema, objectName});
}

void TDepthList::Delete(int index)
{
    Item(index);
    m_items.erase(m_items.begin() + index);
}

const TDepthItem& TDepthList::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("depth list index");
    return m_items[static_cast<size_t>(index)];
}

TDepthItem& TDepthList::Item(int index)
{
    return const_cast<TDepthItem&>(std::as_const(*this).Item(index));
}

bool TDepthList::Update(const TRInfo& info)
{
    const int d = info.StackDepth;
    const auto makeTopCurrent = [&] {
        if (m_items.empty())
            return false;
        m_items.back().FSchema = info.PRG_Owner;
        m_items.back().FObjectName = info.PRG_Name;
        return true;
    };
    if (d < Count()) {
        m_items.resize(static_cast<size_t>(std::max(d, 0)));
        return makeTopCurrent();
    }
    if (d > Count()) {
        while (Count() < d - 1)
            Add(1, kUnknown, kUnknown);
        Add(info.PRG_Namespace, info.PRG_Owner, info.PRG_Name);
        return true;
    }
    if (m_items.empty() ||
        (m_items.back().FSchema == info.PRG_Owner && m_items.back().FObjectName == info.PRG_Name))
        return false;
    return makeTopCurrent();
}

QStringList TDepthList::PackageBodies() const
{
    QStringList list;
    for (int i = 1; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)].FNameSpace == 2)
            list << m_items[static_cast<size_t>(i)].FSchema + QLatin1Char('.') +
                        m_items[static_cast<size_t>(i)].FObjectName;
    return list;
}

TqzDebugCalls::TqzDebugCalls(TqzConnection& connection, double version)
    : m_connection(connection)
    , m_version(version)
    , m_query(new TqzQuery)
{
    m_query->setConnection(&m_connection);
}

TqzDebugCalls::~TqzDebugCalls()
{
    delete m_query;
}

TqzQuery& TqzDebugCalls::Query(const QString& sql)
{
    m_query->close();
    m_query->setSQL(sql);
    return *m_query;
}

void TqzDebugCalls::Run(const QString& sql)
{
    Query(sql).execSQL();
}

int TqzDebugCalls::Attach(const QString& serial, int outputBuf)
{
    Run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(") + QString::number(outputBuf) + QStringLiteral("); END;"));
    Run(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;"));
    Run(QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(") + QuoteLiteral(serial) +
        QStringLiteral("); END;"));
    TqzQuery& q = Query(QString::fromUtf8(kSynchronize));
    TypeParams(q, {});
    q.execSQL();
    return IntParam(q, QStringLiteral("RET"));
}

void TqzDebugCalls::Detach()
{
    Run(QStringLiteral("BEGIN DBMS_DEBUG.DETACH_SESSION; END;"));
}

TRInfo TqzDebugCalls::Continue(int breakFlag)
{
    TqzQuery& q = Query(QString::fromUtf8(kContinue));
    TypeParams(q, {QStringLiteral("NAME"), QStringLiteral("OWNER"), QStringLiteral("DBLINK")});
    q.paramByName(QStringLiteral("RET")).setValue(0);
    q.paramByName(QStringLiteral("FLAG"))
        .setValue(breakFlag == dfAbortExecution ? int(dfAnyReturn) : breakFlag);
    q.execSQL();
    TRInfo info;
    info.Line = IntParam(q, QStringLiteral("LINE"));
    info.Terminated = IntParam(q, QStringLiteral("TERMINATED"));
    info.Breakpoint = IntParam(q, QStringLiteral("BREAKPOINT"));
    info.StackDepth = IntParam(q, QStringLiteral("STACKDEPTH"));
    info.InterpreterDepth = IntParam(q, QStringLiteral("INTDEPTH"));
    info.Reason = IntParam(q, QStringLiteral("REASON"));
    info.PRG_Namespace = IntParam(q, QStringLiteral("NAMESPACE"));
    info.PRG_Name = TextParam(q, QStringLiteral("NAME"));
    info.PRG_Owner = TextParam(q, QStringLiteral("OWNER"));
    info.PRG_DBLink = TextParam(q, QStringLiteral("DBLINK"));
    return info;
}

int TqzDebugCalls::SetBreakpoint(int line, int& number)
{
    TqzQuery& q = Query(QString::fromUtf8(kSetBreakpoint));
    TypeParams(q, {});
    q.paramByName(QStringLiteral("RET")).setValue(0);
    q.paramByName(QStringLiteral("LINENUM")).setValue(line);
    q.paramByName(QStringLiteral("BREAK")).setValue(0);
    q.execSQL();
    number = IntParam(q, QStringLiteral("BREAK"));
    return IntParam(q, QStringLiteral("RET"));
}

int TqzDebugCalls::DeleteBreakpoint(int number)
{
    TqzQuery& q = Query(QString::fromUtf8(kDeleteBreakpoint));
    TypeParams(q, {});
    q.paramByName(QStringLiteral("RET")).setValue(0);
    q.paramByName(QStringLiteral("BREAK")).setValue(number);
    q.execSQL();
    return IntParam(q, QStringLiteral("RET"));
}

TBreakpoints TqzDebugCalls::ShowBreakpoints()
{
    TqzQuery& q = Query(QString::fromUtf8(kShowBreakpoints));
    TypeParams(q, {QStringLiteral("LISTING")});
    q.execSQL();
    return ParseBreakpoints(TextParam(q, QStringLiteral("LISTING")));
}

int TqzDebugCalls::GetValue(const QString& frame, const QString& varName, QString& value)
{
    value = QString::fromUtf8(kUnreadableValue);
    const auto read = [&](TqzQuery& q) {
        q.paramByName(QStringLiteral("RET")).setValue(0);
        q.paramByName(QStringLiteral("VALNAME")).setValue(DebugValueName(varName));
        q.execSQL();
        const int code = IntParam(q, QStringLiteral("RET"));
        if (code == dcSuccess)
            value = TextParam(q, QStringLiteral("PVAR"));
        else if (code == dcNullValue)
            value = QStringLiteral("(null)");
        return code;
    };
    int n = 0;
    if (ToInt(frame, n)) {
        TqzQuery& q = Query(QString::fromUtf8(kGetValueFrame));
        TypeParams(q, {QStringLiteral("VALNAME"), QStringLiteral("PVAR")});
        q.paramByName(QStringLiteral("FRAME")).setValue(n);
        return read(q);
    }
    if (m_version < 2.2)
        return -1;
    QString schema, unit;
    SplitUnit(frame, schema, unit);
    int code = -1;
    for (int ns = 0; ns <= 3; ++ns) {
        TqzQuery& q = Query(QString::fromUtf8(kGetValuePackage));
        TypeParams(q, {QStringLiteral("OBJNAME"), QStringLiteral("SCHEMA"), QStringLiteral("VALNAME"),
                       QStringLiteral("PVAR")});
        q.paramByName(QStringLiteral("NAMESPACE")).setValue(ns);
        q.paramByName(QStringLiteral("OBJNAME")).setValue(unit);
        q.paramByName(QStringLiteral("SCHEMA")).setValue(schema);
        code = read(q);
        if (code == dcSuccess || code == dcNullValue)
            break;
    }
    return code;
}

int TqzDebugCalls::SetValue(const QString& frame, const QString& varName, const QString& value)
{
    const QString rhs = value.isEmpty() || value == QLatin1String("(null)") ? QStringLiteral("NULL") : value;
    const QString statement = DebugValueName(varName) + QStringLiteral(" := ") + rhs + QLatin1Char(';');
    int n = 0;
    if (ToInt(frame, n)) {
        TqzQuery& q = Query(QString::fromUtf8(kSetValueFrame));
        TypeParams(q, {QStringLiteral("STATEMENT")});
        q.paramByName(QStringLiteral("RET")).setValue(0);
        q.paramByName(QStringLiteral("FRAME")).setValue(n);
        q.paramByName(QStringLiteral("STATEMENT")).setValue(statement);
        q.execSQL();
        return IntParam(q, QStringLiteral("RET"));
    }
    if (m_version < 2.2)
        return -1;
    QString schema, unit;
    SplitUnit(frame, schema, unit);
    int code = -1;
    for (int ns = 0; ns <= 3; ++ns) {
        TqzQuery& q = Query(QString::fromUtf8(kSetValuePackage));
        TypeParams(q, {QStringLiteral("OBJNAME"), QStringLiteral("SCHEMA"), QStringLiteral("STATEMENT")});
        q.paramByName(QStringLiteral("RET")).setValue(0);
        q.paramByName(QStringLiteral("NAMESPACE")).setValue(ns);
        q.paramByName(QStringLiteral("OBJNAME")).setValue(unit);
        q.paramByName(QStringLiteral("SCHEMA")).setValue(schema);
        q.paramByName(QStringLiteral("STATEMENT")).setValue(statement);
        q.execSQL();
        code = IntParam(q, QStringLiteral("RET"));
        if (code == dcSuccess || code == dcIllegalValue || code == dcIllegalNull ||
            code == dcValueMalformed || code == dcOther || code == dcNameIncomplete)
            break;
    }
    return code;
}

QStringList TqzDebugCalls::Source(const QString& owner, const QString& name)
{
    TqzQuery& q =
        Query(QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE "
                             "NOT IN ('PACKAGE', 'TYPE') ORDER BY LINE"));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(name);
    QStringList lines;
    q.open();
    while (!q.eof()) {
        QString text = q.fields(0).asWideString();
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        lines << text;
        q.next();
    }
    q.close();
    return lines;
}

QStringList TqzDebugCalls::VariableNames(const QString& owner, const QString& name)
{
    TqzQuery& q = Query(QString::fromUtf8(kVariables));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(name);
    QString text;
    q.open();
    while (!q.eof()) {
        text += q.fields(0).asWideString();
        q.next();
    }
    q.close();
    text.replace(QLatin1Char('"'), QLatin1Char('\n'));
    QStringList names;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            names << line;
    return names;
}

QString SetValueMessage(int code, bool packageVariable)
{
    switch (code) {
    case dcIllegalValue:
        return QStringLiteral("指定した値を設定できません。");
    case dcIllegalNull:
        return QStringLiteral("変数はNOT NULLで指定されているため、NULLは設定できません。");
    case dcValueMalformed:
        return QStringLiteral("値が正しくありません。 ");
    case dcOther:
        return QStringLiteral("エラーが発生しました。 ");
    case dcNameIncomplete:
        return QStringLiteral("代入文をスカラーに変換できません。");
    case dcUnimplemented:
        return packageVariable ? QStringLiteral("その変数には値を設定できません。")
                               : QStringLiteral("その変数に値を書き込むことはできません。");
    default:
        return QString();
    }
}
