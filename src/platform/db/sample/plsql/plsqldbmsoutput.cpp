// DBMS_OUTPUT: lines a block puts, held in the session until the client reads them.

#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <algorithm>

namespace sample::plsql {

namespace {

using Output = SessionCommandState::Output;

void argumentCount(PackageCall& call, size_t low, size_t high)
{
    if (call.count() < low || call.count() > high)
        call.wrongArguments();
}

constexpr qint64 kMaxLineBytes = 32767;

// A line longer than Oracle's limit, PUT's pieces together: ORU-10028.
void checkLineLength(const QString& line)
{
    if (line.size() > kMaxLineBytes / 3 && line.toUtf8().size() > kMaxLineBytes)
        throw OraError(
            20000,
            QStringLiteral("ORU-10028: line length overflow, limit of %1 bytes per line").arg(kMaxLineBytes));
}

// What a line takes in memory: its text and its place in the list.
qint64 heldBytes(const QString& line)
{
    return HeldBytes(ScalarValue(line)) + qint64(sizeof(QString));
}

// A line into the buffer: ORU-10027 past its limit, ORA-04030 past the session's memory total
// (an unlimited buffer has only that one).
void addLine(PackageCall& call, Output& out, const QString& line)
{
    if (!out.enabled)
        return;
    checkLineLength(line);
    const qint64 bytes = line.toUtf8().size();
    if (out.limit > 0 && out.used + bytes > out.limit)
        throw OraError(20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(out.limit));
    const qint64 held = heldBytes(line);
    call.needMemory(held);
    out.used += bytes;
    out.held += held;
    out.lines << line;
}

// The first line read from the buffer; an empty one is NULL.
Value takeLine(Output& out)
{
    const QString text = out.lines.takeFirst();
    out.used -= text.toUtf8().size();
    out.held -= heldBytes(text);
    return text.isEmpty() ? Value() : ScalarValue(text);
}

} // namespace

Value DbmsOutput(PackageCall& call)
{
    Output& out = call.session().commandState().output;
    const QString& name = call.member();
    if (name == QLatin1String("ENABLE")) {
        argumentCount(call, 0, 1);
        out.enabled = true;
        if (call.count() > 0) {
            const QVariant size = call.numberOf(call.argument(0).scalar);
            // NULL is unlimited; Oracle keeps the size between 2,000 and 1,000,000 bytes.
            out.limit = size.isValid() ? std::clamp<qint64>(size.toLongLong(), 2000, 1000000) : 0;
        }
    } else if (name == QLatin1String("DISABLE")) {
        argumentCount(call, 0, 0);
        out = Output();
    } else if (name == QLatin1String("PUT_LINE") || name == QLatin1String("PUT")) {
        argumentCount(call, 1, 1);
        const Value v = call.argument(0);
        if (v.scalar.typeId() == QMetaType::Bool || v.record || v.collection)
            call.wrongArguments();
        const QString text = v.scalar.isValid() ? call.textOf(v.scalar) : QString();
        if (!out.enabled)
            return Value();
        if (name == QLatin1String("PUT")) {
            checkLineLength(out.partial + text);
            out.partial += text;
            return Value();
        }
        addLine(call, out, out.partial + text);
        out.partial.clear();
    } else if (name == QLatin1String("NEW_LINE")) {
        argumentCount(call, 0, 0);
        addLine(call, out, out.partial);
        out.partial.clear();
    } else if (name == QLatin1String("GET_LINE")) {
        argumentCount(call, 2, 2);
        const bool none = out.lines.isEmpty();
        call.assign(0, none ? Value() : takeLine(out));
        call.assign(1, ScalarValue(qint64(none ? 1 : 0)));
    } else if (name == QLatin1String("GET_LINES")) {
        argumentCount(call, 2, 2);
        const TypeP type = call.declaredType(0);
        const qint64 wanted = call.numberOf(call.argument(1).scalar).toLongLong();
        if (!type || type->kind != Type::Kind::Collection)
            call.wrongArguments();
        Value lines = DefaultValue(type);
        lines.collection->atomicNull = false;
        qint64 n = 0;
        while (n < wanted && !out.lines.isEmpty())
            lines.collection->items.emplace(Key{++n, {}}, takeLine(out));
        call.assign(0, std::move(lines));
        call.assign(1, ScalarValue(n));
    } else {
        call.undeclaredMember();
    }
    return Value();
}

} // namespace sample::plsql
