#pragma once

#include <QString>

#include <memory>

// Reads the system's font configuration on a worker thread while the program starts, so that
// the first text the user interface measures finds it read: on Linux that reading is the
// largest single step of a start. The user interface never waits for it; its first font reads
// the configuration itself when this has not finished. Where no such configuration exists it
// does nothing. Made before the application object; the destructor waits for the thread.
class FontConfigurationAhead
{
public:
    FontConfigurationAhead();
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

    // Waits until the configuration is read.
    void Wait();

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};

// Once the application object exists: fills Qt's font database on a worker thread and finds
// the fonts that `text` (the scripts of the first window's texts) falls back on, which the
// database keeps for every thread. The user interface's first text then measures with what is
// there, or waits for the database while it is being filled, rather than reading it all
// itself. Made after the application object and gone before it; the destructor waits for the
// thread.
class FontDatabaseAhead
{
public:
    FontDatabaseAhead(FontConfigurationAhead& configuration, const QString& text);
    ~FontDatabaseAhead();
    FontDatabaseAhead(const FontDatabaseAhead&) = delete;
    FontDatabaseAhead& operator=(const FontDatabaseAhead&) = delete;

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};
