// The zip library's part of the workbook layer, loaded when first used (see zipmodule.h).

#include "platform/excel/zipmodule.h"

#include <QIODevice>

#include <algorithm>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <zlib.h>

extern "C" Q_DECL_EXPORT bool qsXlsxUnzip(const QString* path, qint64 maxPart, qint64 maxTotal,
                                          QStringList* order, QHash<QString, QByteArray>* parts)
{
    static_assert(std::is_same_v<decltype(&qsXlsxUnzip), XlsxUnzipFunction>);
    QuaZip zip(*path);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 entry;
        if (!zip.getCurrentFileInfo(&entry))
            return false;
        if (entry.name.endsWith(u'/'))
            continue;
        if (entry.uncompressedSize > quint64(maxPart) || parts->contains(entry.name))
            return false;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // The sizes in the zip's directory may lie; the reading itself is bounded too. Read in
        // chunks: read(maxPart + 1) would allocate the whole limit for every part.
        QByteArray bytes;
        bytes.reserve(qsizetype(std::min<quint64>(entry.uncompressedSize, quint64(maxPart))) + 1);
        constexpr qint64 chunk = 1 << 16;
        while (bytes.size() <= maxPart) {
            const qsizetype have = bytes.size();
            const qint64 want = std::min<qint64>(chunk, maxPart + 1 - have);
            bytes.resize(have + want);
            const qint64 got = file.read(bytes.data() + have, want);
            bytes.resize(have + std::max<qint64>(got, 0));
            if (got <= 0)
                break;
        }
        const bool complete = file.atEnd();
        file.close();
        total += bytes.size();
        if (bytes.size() > maxPart || !complete || file.getZipError() != UNZ_OK || total > maxTotal)
            return false;
        order->append(entry.name);
        parts->insert(entry.name, bytes);
    }
    return zip.getZipError() == UNZ_OK;
}

extern "C" Q_DECL_EXPORT bool qsXlsxZip(const QStringList* order, const QHash<QString, QByteArray>* parts,
                                        const QHash<QString, XlsxPartWriter>* streamed, QIODevice* out)
{
    static_assert(std::is_same_v<decltype(&qsXlsxZip), XlsxZipFunction>);
    QuaZip zip(out);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const QString& name : *order) {
        QuaZipFile file(&zip);
        // The fastest level: large sheets dominate the save time, and their XML still
        // shrinks to a fraction.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, Z_BEST_SPEED))
            return false;
        if (const auto writer = streamed->constFind(name); writer != streamed->cend()) {
            if (!(*writer)(file))
                return false;
        } else {
            const QByteArray& content = (*parts)[name];
            if (file.write(content) != content.size())
                return false;
        }
        file.close();
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}
