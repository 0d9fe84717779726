#include "platform/fonts/fontconfigahead.h"

#include <fontconfig/fontconfig.h>

#include <future>

// Fontconfig keeps one current configuration per process and makes it on first use; Qt's font
// database asks for that same configuration. Two threads that both find none make one each
// and keep the first, so the race costs time, never a result.
struct FontConfigurationAhead::Reader
{
    std::future<void> done = std::async(std::launch::async, [] { FcInit(); });
};

FontConfigurationAhead::FontConfigurationAhead()
    : m_reader(std::make_unique<Reader>())
{
}

FontConfigurationAhead::~FontConfigurationAhead() = default;

void FontConfigurationAhead::Wait()
{
    m_reader->done.wait();
}
