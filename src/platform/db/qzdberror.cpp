#include "platform/db/qzdberror.h"

EDatabaseError::EDatabaseError(int code, const QString& message, Kind kind)
    : m_code(code)
    , m_message(message)
    , m_kind(kind)
    , m_utf8(message.toUtf8())
{
}

EDatabaseError EDatabaseError::ora(int code, const QString& text)
{
    return EDatabaseError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text));
}

EDatabaseError InternalError(const QString& where, const std::exception& e)
{
    if (const auto* error = dynamic_cast<const EDatabaseError*>(&e))
        return *error;
    return EDatabaseError::ora(600, QStringLiteral("internal error code, arguments: [%1], [%2]")
                                        .arg(where, QString::fromLocal8Bit(e.what())));
}
