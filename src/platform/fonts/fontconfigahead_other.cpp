#include "platform/fonts/fontconfigahead.h"

// Systems without fontconfig read their fonts with Qt's font database.
struct FontConfigurationAhead::Reader
{
};

FontConfigurationAhead::FontConfigurationAhead() = default;

FontConfigurationAhead::~FontConfigurationAhead() = default;

void FontConfigurationAhead::Wait()
{
}
