#include "platform/db/sample/sampledriver.h"

#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for the whole test program, on the offscreen platform unless the caller
// chose another (a developer may run a test under Xvfb to look at it).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A statement that holds this text meets a C++ fault inside the sample database, here and
    // in the programs the tests start (TestEnv::kFaultText).
    qputenv("QS_SAMPLE_FAULT_TEXT", "QS$TEST$FAULT");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    // Tests reach the built-in sample database as the program does.
    qzdb::registerSampleDriver();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
