#include "platform/loader/programlibrary.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The zip library of workbooks serves as a real library of the program.
const QString kZipLibrary = QStringLiteral(QS_ZIP_LIBRARY);

TEST(ProgramLibrary, FindsAFunctionOfTheLibraryWhereTheBuildMadeIt)
{
    TProgramLibrary library(QStringLiteral("qs_no_such_library"), kZipLibrary);
    EXPECT_NE(library.Resolve("qsXlsxZip"), nullptr);
    EXPECT_TRUE(library.ErrorText().isEmpty());
}

// A missing library or function is said by name, and asked again the answer stays the same.
TEST(ProgramLibrary, NamesWhatIsMissing)
{
    QTemporaryDir scratch;
    struct Case
    {
        QString baseName;
        QString builtPath;
        const char* function;
        QString named;
    } cases[] = {
        {QStringLiteral("qs_missing"), scratch.filePath(QStringLiteral("libqs_missing.so")), "qsXlsxZip",
         QStringLiteral("qs_missing")},
        {QStringLiteral("qs_platform_excel_zip"), kZipLibrary, "qsNoSuchFunction",
         QStringLiteral("qsNoSuchFunction")},
    };
    for (const Case& c : cases) {
        TProgramLibrary library(c.baseName, c.builtPath);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(library.Resolve(c.function), nullptr) << c.function;
            EXPECT_TRUE(library.ErrorText().contains(c.named)) << library.ErrorText().toStdString();
        }
    }
}

} // namespace
