#include "platform/loader/programlibrary.h"

#include <QCoreApplication>
#include <QMutexLocker>

TProgramLibrary::TProgramLibrary(QString baseName, QString builtPath)
    : m_baseName(std::move(baseName))
    , m_builtPath(std::move(builtPath))
{
}

bool TProgramLibrary::load()
{
    if (m_tried)
        return m_library.isLoaded();
    m_tried = true;
    // No application object yet (a command-line tool's early call) leaves only the built path.
    if (QCoreApplication::instance()) {
        m_library.setFileName(QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_baseName);
        if (m_library.load())
            return true;
    }
    m_library.setFileName(m_builtPath);
    if (m_library.load())
        return true;
    m_error = QStringLiteral("プログラムのライブラリ %1 を読み込めませんでした（%2）。")
                  .arg(m_baseName, m_library.errorString());
    return false;
}

QFunctionPointer TProgramLibrary::Resolve(const char* name)
{
    QMutexLocker lock(&m_mutex);
    if (!load())
        return nullptr;
    if (QFunctionPointer found = m_library.resolve(name))
        return found;
    m_error = QStringLiteral("プログラムのライブラリ %1 に %2 がありません。")
                  .arg(m_baseName, QString::fromLatin1(name));
    return nullptr;
}

QString TProgramLibrary::ErrorText() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}
