/*
 * Builds the workbook layer's exceptions, pairing a kind that callers can test with a Japanese
 * message for the user. The factories show paths with the platform's own separators.
 */
#include "platform/excel/excelerror.h"

#include <QDir>

// The UTF-8 copy is kept as a member because what() returns a pointer into it, which must live as
// long as the exception.
EExcelError::EExcelError(Kind kind, const QString& message)
    : m_kind(kind)
    , m_message(message)
    , m_utf8(message.toUtf8())
{
}

EExcelError EExcelError::missingFile(const QString& path)
{
    return EExcelError(Kind::MissingFile,
                       QStringLiteral("ファイル %1 が見つかりません。").arg(QDir::toNativeSeparators(path)));
}

EExcelError EExcelError::notWorkbook(const QString& path)
{
    return EExcelError(
        Kind::NotWorkbook,
        QStringLiteral("%1 は Excel ブック (.xlsx) ではありません。").arg(QDir::toNativeSeparators(path)));
}

EExcelError EExcelError::damaged(const QString& path, const QString& detail)
{
    QString message =
        QStringLiteral("%1 は壊れているため読み込めません。").arg(QDir::toNativeSeparators(path));
    // The detail goes on a second line, and an empty one adds no line break.
    if (!detail.isEmpty())
        message += QStringLiteral("\n") + detail;
    return EExcelError(Kind::DamagedFile, message);
}

EExcelError EExcelError::missingSheet(const QString& sheet)
{
    return EExcelError(Kind::MissingSheet, QStringLiteral("シート %1 が見つかりません。").arg(sheet));
}
