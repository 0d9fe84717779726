#include "platform/fonts/fontconfigahead.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <thread>

struct FontDatabaseAhead::Reader
{
    std::thread thread;
};

FontDatabaseAhead::FontDatabaseAhead(FontConfigurationAhead& configuration, const QString& text)
    : m_reader(std::make_unique<Reader>())
{
    // The configuration first: a database filled without it would read it once more.
    m_reader->thread = std::thread([&configuration, text] {
        configuration.Wait();
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).horizontalAdvance(text);
    });
}

FontDatabaseAhead::~FontDatabaseAhead()
{
    m_reader->thread.join();
}
