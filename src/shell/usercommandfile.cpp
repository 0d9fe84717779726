#include "shell/usercommandfile.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/folders/folders.h"
#include "platform/folders/wholefilesave.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kElement = QStringLiteral("USERCMD");
const QString kExtension = QStringLiteral(".cmd");

TqzUserCommandData CommandOf(const TqzDocElement& element)
{
    TqzUserCommandData command;
    command.Seq = element.IntAttributeDef("SEQ", 0);
    command.Name = element.Attribute("NAME");
    command.ShortCut = element.IntAttributeDef("SHORTCUT", 0);
    command.Dialog = element.IntAttributeDef("DIALOG", 0) != 0;
    command.SQLWindow = element.IntAttributeDef("SQLWINDOW", 0) != 0;
    command.Error = element.IntAttributeDef("ERROR", 0) != 0;
    command.SQL = element.Attribute("SQL");
    return command;
}

TqzUserCommandRead CommandRead(const TqzDocRead& read)
{
    TqzUserCommandRead result;
    result.DocStatus = read.DocStatus;
    if (!read.Accepted() || !read.HasElement)
        return result;
    const TqzDocElement& element = read.Element;
    int flag = 0;
    result.Runnable = element.IntAttribute("DIALOG", flag) && element.IntAttribute("SQLWINDOW", flag) &&
                      element.IntAttribute("ERROR", flag) && element.HasAttribute("SQL");
    result.Command = CommandOf(element);
    return result;
}

QByteArray CommandBytes(const TqzUserCommandData& command)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QzDocumentBytes(kElement, {{QStringLiteral("SEQ"), QString::number(command.Seq)},
                                      {QStringLiteral("NAME"), command.Name},
                                      {QStringLiteral("SHORTCUT"), QString::number(command.ShortCut)},
                                      {QStringLiteral("DIALOG"), flag(command.Dialog)},
                                      {QStringLiteral("SQLWINDOW"), flag(command.SQLWindow)},
                                      {QStringLiteral("ERROR"), flag(command.Error)},
                                      {QStringLiteral("SQL"), command.SQL}});
}

[[noreturn]] void WriteFailed(const QString& path, const QString& reason)
{
    throw EQzDocError(
        QStringLiteral("ファイル %1 に書き込めません: %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

QString UserCommandFolder()
{
    return DataDir + QStringLiteral("USERCMD");
}

QString UserCommandFileName(const QString& name)
{
    QString base = CleanFileName(name);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("_");
    return base + kExtension;
}

QString UserCommandPath(const QString& name)
{
    const QString fileName = UserCommandFileName(name);
    const QDir folder(UserCommandFolder());
    if (QFileInfo::exists(folder.filePath(fileName)))
        return folder.filePath(fileName);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        if (file.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(file);
    }
    return folder.filePath(fileName);
}

TqzUserCommandRead ReadUserCommandFile(const QString& path)
{
    return CommandRead(ReadQzDocument(path, kElement));
}

void WriteUserCommandFile(const QString& path, const TqzUserCommandData& command)
{
    const QByteArray bytes = CommandBytes(command);
    // What XML cannot carry (a control character, half a surrogate pair) would make a file
    // that no reader takes: such a command is not written at all.
    const TqzUserCommandRead check = CommandRead(ReadQzDocumentBytes(bytes, kElement));
    if (!check.Accepted() || !check.Runnable || !(check.Command == command))
        WriteFailed(path, QStringLiteral("XML の文書に書けない文字が含まれています。"));
    if (!Folders::ensurePrivateDir(QFileInfo(path).absolutePath()))
        WriteFailed(path, QStringLiteral("フォルダを作成できません。"));
    QString error;
    if (!SaveWholeFile(path, bytes, SavedFileAccess::OwnerOnly, &error))
        WriteFailed(path, error);
}
