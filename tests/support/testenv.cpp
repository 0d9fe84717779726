/*
 * Gives tests private folders and small file and widget helpers. TempFolders redirects four
 * environment variables for its lifetime and puts the former values back at its end; as they
 * belong to the whole process, nested instances must end in reverse order.
 */
#include "testenv.h"

#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

namespace TestEnv {

namespace {

const char* const kVariables[4] = {"QUILLSTONE_CONFIG_DIR", "QUILLSTONE_MACHINE_CONFIG_DIR",
                                   "QUILLSTONE_DATA_DIR", "QUILLSTONE_DOCUMENTS_DIR"};

} // namespace

TempFolders::TempFolders()
{
    const QString dirs[4] = {configDir(), machineConfigDir(), dataDir(), documentsDir()};
    for (int i = 0; i < 4; ++i) {
        // A variable that was not set gives a null array, one set to nothing an empty one; the
        // destructor tells them apart to unset or restore.
        m_saved[i] = qgetenv(kVariables[i]);
        QDir().mkpath(dirs[i]);
        qputenv(kVariables[i], dirs[i].toLocal8Bit());
    }
    SettingsStore::resetRoots();
}

TempFolders::~TempFolders()
{
    SettingsStore::resetRoots();
    for (int i = 0; i < 4; ++i) {
        if (m_saved[i].isNull())
            qunsetenv(kVariables[i]);
        else
            qputenv(kVariables[i], m_saved[i]);
    }
}

QImage grab(QWidget* widget)
{
    widget->ensurePolished();
    widget->adjustSize();
    QApplication::processEvents();
    return widget->grab().toImage();
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened reads as empty, just like an empty one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(data);
}

} // namespace TestEnv
