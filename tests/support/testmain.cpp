#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for the whole test program, on the offscreen platform unless the caller
// chose another (a developer may run a test under Xvfb to look at it).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
