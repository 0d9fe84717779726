#include "shell/qzusermenu.h"

#include "common/qzxls.h"
#include "shell/qzdocfile.h"
#include "shell/usercommandfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// The files of the folder with the extension, case ignored, sorted by name.
QFileInfoList DefinitionFiles(const QString& folder, const QString& pattern)
{
    QDir dir(folder);
    dir.setNameFilters({pattern});
    dir.setFilter(QDir::Files | QDir::Readable | QDir::Hidden);
    QFileInfoList files = dir.entryInfoList();
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.completeBaseName().compare(b.completeBaseName(), Qt::CaseInsensitive) < 0;
    });
    return files;
}

struct SkippedFiles
{
    QSet<QString> Noted; // each file is named once per run
    QStringList Notices;
};

SkippedFiles& skippedFiles()
{
    static SkippedFiles skipped;
    return skipped;
}

// A file that is not well-formed XML gets no entry and a notice naming it.
void NoteIfMalformed(TqzDocRead::Status status, const QString& path)
{
    if (status != TqzDocRead::Status::Malformed)
        return;
    SkippedFiles& skipped = skippedFiles();
    if (skipped.Noted.contains(path))
        return;
    skipped.Noted.insert(path);
    skipped.Notices << QzDocError(QzDocRefusalText(status), path).Message();
}

} // namespace

QStringList TakeSkippedDefinitionNotices()
{
    return std::exchange(skippedFiles().Notices, {});
}

QList<TqzUserCommandEntry> ReadUserCommandEntries(const QString& folder, bool withRefused)
{
    QList<TqzUserCommandEntry> entries;
    for (const QFileInfo& file : DefinitionFiles(folder, QStringLiteral("*.cmd"))) {
        const TqzUserCommandRead command = ReadUserCommandFile(file.filePath());
        NoteIfMalformed(command.DocStatus, file.filePath());
        if (!command.Accepted() && !withRefused)
            continue;
        TqzUserCommandEntry entry;
        entry.Name = file.completeBaseName();
        entry.Seq = command.Command.Seq;
        entry.ShortCut = StoredShortCutToKeySequence(command.Command.ShortCut);
        entries << entry;
    }
    SortUserCommandEntries(entries);
    return entries;
}

void SortUserCommandEntries(QList<TqzUserCommandEntry>& entries)
{
    // The exchange sort, as the menu has always ordered equal SEQ values.
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (entries.at(j).Seq < entries.at(i).Seq)
                entries.swapItemsAt(i, j);
        }
    }
}

QList<TqzReportEntry> ReadReportEntries(const QString& folder)
{
    QList<TqzReportEntry> entries;
    for (const QFileInfo& file : DefinitionFiles(folder, QStringLiteral("*.def"))) {
        const TqzDocRead report = ReadQzDocument(file.filePath(), QStringLiteral("XLSDEF"));
        NoteIfMalformed(report.DocStatus, file.filePath());
        if (!report.Accepted())
            continue;
        TqzReportEntry entry;
        entry.Name = file.completeBaseName();
        const QString type = report.Element.Attribute("TYPE");
        if (!type.isEmpty() && LookupRepDataCaption(type, 1) > 0)
            entry.Tag = report.Element.IntAttributeDef("OUTPUTTYPE", 0) + 1;
        entries << entry;
    }
    return entries;
}

QKeySequence StoredShortCutToKeySequence(int value)
{
    const int vk = value & 0xFF;
    int key = 0;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        key = vk; // Qt's key codes of letters and digits are their characters
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70);
    else if (vk >= 0x60 && vk <= 0x69)
        key = Qt::Key_0 + (vk - 0x60); // the number pad's digits
    if (key == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (value & 0x2000)
        modifiers |= Qt::ShiftModifier;
    if (value & 0x4000)
        modifiers |= Qt::ControlModifier;
    if (value & 0x8000)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

int KeyToStoredShortCut(int key, Qt::KeyboardModifiers modifiers)
{
    int vk = 0;
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        vk = keypad ? 0x60 + (key - Qt::Key_0) : key;
    else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        vk = key;
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        vk = 0x70 + (key - Qt::Key_F1);
    if (vk == 0)
        return 0;
    if (modifiers & Qt::ShiftModifier)
        vk |= 0x2000;
    if (modifiers & Qt::ControlModifier)
        vk |= 0x4000;
    if (modifiers & Qt::AltModifier)
        vk |= 0x8000;
    return vk;
}

QString ShortCutTakenText(const QString& holder)
{
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&(?=.)"));
    QString name = holder;
    name.remove(accessKey);
    return QStringLiteral("同じショートカットが既に存在しています。\r\n（%1）").arg(name.trimmed());
}
