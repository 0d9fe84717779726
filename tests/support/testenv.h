#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class QWidget;

namespace TestEnv {

// Points the settings, data and documents folders at fresh temporary folders for one test
// and forgets the process-wide settings roots before and after it.
class TempFolders
{
public:
    TempFolders();
    ~TempFolders();

    QString root() const { return m_dir.path(); }
    QString configDir() const { return m_dir.path() + QStringLiteral("/config"); }
    QString machineConfigDir() const { return m_dir.path() + QStringLiteral("/machine"); }
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }
    QString documentsDir() const { return m_dir.path() + QStringLiteral("/documents"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[4];
};

// Renders a widget (after laying it out) into an image.
QImage grab(QWidget* widget);

// A statement whose text holds this meets an unexpected C++ exception inside the sample
// database (the test programs set it for themselves and the programs they start); it is
// written in two parts where the statement that is to hold it is made by another.
inline constexpr char kFaultText[] = "QS$TEST$FAULT";
// The error such a statement fails with.
inline constexpr char kFaultError[] =
    "ORA-00600: internal error code, arguments: [sample statement], [injected fault of the statement]";

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

} // namespace TestEnv

// Fixture base for tests that need their own settings and data folders.
class TempFoldersTest : public ::testing::Test
{
protected:
    TestEnv::TempFolders folders;
};
