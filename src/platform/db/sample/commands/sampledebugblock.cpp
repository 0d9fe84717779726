#include "platform/db/sample/commands/sampledebugblock.h"

#include "platform/db/sample/plsql/plsqldebug.h"
#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>

namespace sample {

namespace {

namespace debug = plsql::debug;

enum class Shape {
    Initialize,
    DebugOn,
    DebugOff,
    Timeout,
    Probe,
    Attach,
    Detach,
    Synchronize,
    Continue,
    SetBreakpoint,
    DeleteBreakpoint,
    ShowBreakpoints,
    GetValueFrame,
    GetValueHandle,
    SetValueFrame,
    SetValueHandle,
};

struct Pattern
{
    Shape shape;
    QRegularExpression re;
};

// Blanks collapse and go where they touch punctuation; the text keeps its case.
QString normalised(const QString& sql)
{
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    static const QRegularExpression aroundPunctuation(QStringLiteral(R"( ?([(),;:=+.]) ?)"));
    QString s = sql.trimmed();
    s.replace(blanks, QStringLiteral(" "));
    s.replace(aroundPunctuation, QStringLiteral("\\1"));
    return s;
}

const std::vector<Pattern>& patterns()
{
    static const std::vector<Pattern> all = [] {
        const auto re = [](const char* text) {
            return QRegularExpression(QLatin1String("^") + QLatin1String(text) + QLatin1String("$"),
                                      QRegularExpression::CaseInsensitiveOption);
        };
        const char* handle = R"(DECLARE (\w+) DBMS_DEBUG\.PROGRAM_INFO;BEGIN \1\.NAMESPACE:=:(\w+);)"
                             R"(\1\.NAME:=:(\w+);\1\.OWNER:=:(\w+);)";
        return std::vector<Pattern>{
            {Shape::Initialize, re(R"(BEGIN:(\w+):=DBMS_DEBUG\.INITIALIZE;END;)")},
            {Shape::DebugOn, re(R"(BEGIN DBMS_DEBUG\.DEBUG_ON;END;)")},
            {Shape::DebugOff, re(R"(BEGIN DBMS_DEBUG\.DEBUG_OFF;END;)")},
            {Shape::Timeout, re(R"(BEGIN DBMS_DEBUG\.DEFAULT_TIMEOUT:=(\d+);END;)")},
            {Shape::Probe, re(R"(BEGIN DBMS_DEBUG\.PROBE_VERSION\(:(\w+),:(\w+)\);END;)")},
            {Shape::Attach, re(R"(BEGIN DBMS_DEBUG\.ATTACH_SESSION\('([^']*)'\);END;)")},
            {Shape::Detach, re(R"(BEGIN DBMS_DEBUG\.DETACH_SESSION;END;)")},
            {Shape::Synchronize, re(R"(DECLARE (\w+) DBMS_DEBUG\.RUNTIME_INFO;BEGIN:(\w+):=)"
                                    R"(DBMS_DEBUG\.SYNCHRONIZE\(\1,(\d+)\);)"
                                    R"((?:DBMS_DEBUG\.DEFAULT_TIMEOUT:=(\d+);)?END;)")},
            {Shape::Continue, re(R"(DECLARE (\w+) DBMS_DEBUG\.RUNTIME_INFO;(?:\w+ BINARY_INTEGER;)?BEGIN)"
                                 R"(:(\w+):=DBMS_DEBUG\.CONTINUE\(\1,(?::(\w+)|(\d+)),[\w.+]+\);)"
                                 R"(((?::\w+:=\1\.[\w#.]+;)*)END;)")},
            {Shape::SetBreakpoint, re(R"(DECLARE (\w+) DBMS_DEBUG\.PROGRAM_INFO;BEGIN:(\w+):=)"
                                      R"(DBMS_DEBUG\.SET_BREAKPOINT\(\1,:(\w+),:(\w+)\);END;)")},
            {Shape::DeleteBreakpoint, re(R"(BEGIN:(\w+):=DBMS_DEBUG\.DELETE_BREAKPOINT\(:(\w+)\);END;)")},
            {Shape::ShowBreakpoints, re(R"(DECLARE (\w+) VARCHAR2\(\d+\);BEGIN DBMS_DEBUG\.SHOW_BREAKPOINTS)"
                                        R"(\(\1\);:(\w+):=\1;END;)")},
            {Shape::GetValueFrame, re(R"(BEGIN:(\w+):=DBMS_DEBUG\.GET_VALUE\(:(\w+),:(\w+),:(\w+)\);END;)")},
            {Shape::GetValueHandle,
             QRegularExpression(
                 QLatin1String("^") + QLatin1String(handle) +
                     QLatin1String(R"(:(\w+):=DBMS_DEBUG\.GET_VALUE\(:(\w+),\1,:(\w+)\);END;$)"),
                 QRegularExpression::CaseInsensitiveOption)},
            {Shape::SetValueFrame, re(R"(BEGIN:(\w+):=DBMS_DEBUG\.SET_VALUE\(:(\w+),:(\w+)\);END;)")},
            {Shape::SetValueHandle,
             QRegularExpression(QLatin1String("^") + QLatin1String(handle) +
                                    QLatin1String(R"(:(\w+):=DBMS_DEBUG\.SET_VALUE\(\1,:(\w+)\);END;$)"),
                                QRegularExpression::CaseInsensitiveOption)},
        };
    }();
    return all;
}

const Pattern* match(const QString& text, QRegularExpressionMatch& m)
{
    if (!text.contains(QLatin1String("DBMS_DEBUG"), Qt::CaseInsensitive))
        return nullptr;
    for (const Pattern& p : patterns()) {
        m = p.re.match(text);
        if (m.hasMatch())
            return &p;
    }
    return nullptr;
}

class Binds
{
public:
    Binds(const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result)
        : m_binds(binds)
        , m_row(row)
        , m_result(result)
    {
    }
    QVariant in(const QString& name) const
    {
        for (const qzdb::BindVariable& b : m_binds)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return m_row < static_cast<int>(b.values.size()) ? b.values[static_cast<size_t>(m_row)]
                                                                 : QVariant();
        throw OraError(1008, QStringLiteral("not all variables bound"));
    }
    QString text(const QString& name) const { return in(name).toString(); }
    int number(const QString& name) const
    {
        const QVariant v = in(name);
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok && v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty())
            throw OraError(6502, QStringLiteral("PL/SQL: numeric or value error: character to number "
                                                "conversion error"));
        return n;
    }
    void out(const QString& name, const QVariant& value)
    {
        in(name); // it must be bound
        m_result.outValues.emplace_back(name, value);
    }

private:
    const std::vector<qzdb::BindVariable>& m_binds;
    int m_row;
    SampleSession::Result& m_result;
};

QVariant nullable(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// RUNTIME_INFO.<field> as CONTINUE fills it.
QVariant infoField(const debug::RuntimeInfo& info, const QString& field)
{
    const QString f = field.toUpper();
    if (f == QLatin1String("LINE#"))
        return info.line;
    if (f == QLatin1String("TERMINATED"))
        return info.terminated;
    if (f == QLatin1String("BREAKPOINT"))
        return info.breakpoint;
    if (f == QLatin1String("STACKDEPTH"))
        return info.stackDepth;
    if (f == QLatin1String("INTERPRETERDEPTH"))
        return info.interpreterDepth;
    if (f == QLatin1String("REASON"))
        return info.reason;
    if (f == QLatin1String("PROGRAM.NAMESPACE"))
        return info.ns;
    if (f == QLatin1String("PROGRAM.NAME"))
        return nullable(info.name);
    if (f == QLatin1String("PROGRAM.OWNER"))
        return nullable(info.owner);
    if (f == QLatin1String("PROGRAM.DBLINK"))
        return nullable(info.dbLink);
    throw OraError(6550, QStringLiteral("PLS-00302: component '%1' must be declared").arg(f));
}

} // namespace

bool IsDebugBlock(const QString& sql)
{
    QRegularExpressionMatch m;
    return match(normalised(sql), m) != nullptr;
}

void RunDebugBlock(SampleSession& session, const QString& sql, const std::vector<qzdb::BindVariable>& binds,
                   int row, SampleSession::Result& result)
{
    QRegularExpressionMatch m;
    const Pattern* p = match(normalised(sql), m);
    if (!p)
        throw OraError(6550, QStringLiteral("PLS-00201: identifier 'DBMS_DEBUG' must be declared"));
    Binds b(binds, row, result);
    switch (p->shape) {
    case Shape::Initialize:
        b.out(m.captured(1), debug::Initialize(session));
        return;
    case Shape::DebugOn:
        debug::DebugOn(session);
        return;
    case Shape::DebugOff:
        debug::DebugOff(session);
        return;
    case Shape::Timeout:
        debug::SetDefaultTimeout(session, m.captured(1).toInt());
        return;
    case Shape::Probe:
        b.out(m.captured(1), 2);
        b.out(m.captured(2), 4);
        return;
    case Shape::Attach:
        debug::AttachSession(session, m.captured(1));
        return;
    case Shape::Detach:
        debug::DetachSession(session);
        return;
    case Shape::Synchronize: {
        debug::RuntimeInfo info;
        const int code = debug::Synchronize(session, info);
        if (!m.captured(4).isEmpty())
            debug::SetDefaultTimeout(session, m.captured(4).toInt());
        b.out(m.captured(2), code);
        return;
    }
    case Shape::Continue: {
        const int flags = m.captured(3).isEmpty() ? m.captured(4).toInt() : b.number(m.captured(3));
        debug::RuntimeInfo info;
        const int code = debug::Continue(session, flags, info);
        b.out(m.captured(2), code);
        static const QRegularExpression assignment(QStringLiteral(R"(:(\w+):=(\w+)\.([\w#.]+);)"));
        for (auto it = assignment.globalMatch(m.captured(5)); it.hasNext();) {
            const QRegularExpressionMatch a = it.next();
            b.out(a.captured(1), infoField(info, a.captured(3)));
        }
        return;
    }
    case Shape::SetBreakpoint: {
        int number = 0;
        const int code = debug::SetBreakpoint(session, b.number(m.captured(3)), number);
        b.out(m.captured(2), code);
        b.out(m.captured(4), number);
        return;
    }
    case Shape::DeleteBreakpoint:
        b.out(m.captured(1), debug::DeleteBreakpoint(session, b.number(m.captured(2))));
        return;
    case Shape::ShowBreakpoints:
        b.out(m.captured(2), debug::ShowBreakpoints(session));
        return;
    case Shape::GetValueFrame: {
        QString value;
        const int code = debug::GetValue(session, b.text(m.captured(2)), b.number(m.captured(3)), value);
        b.out(m.captured(1), code);
        b.out(m.captured(4), nullable(value));
        return;
    }
    case Shape::GetValueHandle: {
        QString value;
        const int code = debug::GetPackageValue(session, b.number(m.captured(2)), b.text(m.captured(4)),
                                                b.text(m.captured(3)), b.text(m.captured(6)), value);
        b.out(m.captured(5), code);
        b.out(m.captured(7), nullable(value));
        return;
    }
    case Shape::SetValueFrame:
        b.out(m.captured(1), debug::SetValue(session, b.number(m.captured(2)), b.text(m.captured(3))));
        return;
    case Shape::SetValueHandle:
        b.out(m.captured(5), debug::SetPackageValue(session, b.number(m.captured(2)), b.text(m.captured(4)),
                                                    b.text(m.captured(3)), b.text(m.captured(6))));
        return;
    }
}

} // namespace sample
