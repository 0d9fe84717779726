#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sample {

// Splits a script into statements at ";" outside string literals; "--" comments dropped.
// Program units and anonymous blocks end at a line holding only "/" and keep their text.
QStringList SplitScript(const QString& script);

// The seed image built here and now: the scripts run through the engine.
QByteArray BuildSeedImage();

// Seed images kept on disk between processes, one file per engine build: a file is used only
// by the very build that wrote it (its key), whole and unchanged (its checksum).
class SeedImageCache
{
public:
    SeedImageCache(const QString& folder, const QByteArray& key);

    // The engine build this process runs (the module's build id and the SQLite version);
    // empty where it cannot be told, and then nothing is cached.
    static QByteArray currentKey();
    // The user's cache folder for seed images.
    static QString defaultFolder();

    QString path() const;
    // The image kept for this key; empty when there is none or the file is damaged.
    QByteArray load() const;
    // Keeps the image, replacing the file as a whole; false when it could not be written.
    bool store(const QByteArray& image) const;

private:
    QString m_folder;
    QByteArray m_key;
};

} // namespace sample
