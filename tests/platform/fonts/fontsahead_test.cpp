#include "platform/fonts/fontconfigahead.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// The readers end with their objects however early the program lets them go, and leave
// behind a font database that the user interface thread measures with.
TEST(FontsAhead, TheReadersEndWithTheirObjectsAndLeaveTheDatabaseFilled)
{
    {
        FontConfigurationAhead configuration;
        const FontDatabaseAhead database(configuration, QStringLiteral("ファイル(F) abc"));
    }
    FontConfigurationAhead configuration;
    configuration.Wait();
    configuration.Wait();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_GT(QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("ファイル")), 0);
}

} // namespace
