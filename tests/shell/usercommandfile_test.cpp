// The user command file as the editor writes it and every reader reads it: values come back
// exactly, line breaks included; a value XML cannot carry and a write that fails leave the
// old file as it was; names become file names inside the command folder only.

#include "shell/qzusermenu.h"
#include "shell/usercommandfile.h"

#include "common/qzoption.h"
#include "constrainedfolder.h"
#include "shellfixture.h"
#include "support/hostilenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class UserCommandFileTest : public ShellTest
{
protected:
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList FilesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

TqzUserCommandData Command(const QString& sql, int seq = 1)
{
    TqzUserCommandData command;
    command.Seq = seq;
    command.Name = QStringLiteral("X");
    command.ShortCut = 0x4000 | 'K';
    command.Dialog = true;
    command.SQLWindow = false;
    command.Error = true;
    command.SQL = sql;
    return command;
}

} // namespace

TEST_F(UserCommandFileTest, WhatTheEditorWritesEveryReaderReadsBackExactly)
{
    const struct
    {
        const char* Label;
        TqzUserCommandData Command;
    } cases[] = {
        {"crlf", Command(QStringLiteral("SELECT *\r\n  FROM &OWNER.&NAME\r\n WHERE 1 = 1\r\n"))},
        {"lf and cr", Command(QStringLiteral("A\nB\rC\r\n"))},
        {"tabs and edges", Command(QStringLiteral("\t SELECT 1 FROM DUAL  \t"))},
        {"markup",
         Command(QStringLiteral("SELECT '<a href=\"x\">&amp;</a>' FROM DUAL WHERE 1 < 2 AND 3 > 2"))},
        {"japanese", Command(QStringLiteral("COMMENT ON TABLE &NAME IS '社員表　全角'"))},
        {"negative order", Command(QStringLiteral("X"), -3)},
        {"big order", Command(QStringLiteral("X"), 999999999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TqzUserCommandData command = c.Command;
        command.Name = QString::fromLatin1(c.Label);
        const QString path = UserCommandPath(command.Name);
        WriteUserCommandFile(path, command);
        const TqzUserCommandRead read = ReadUserCommandFile(path);
        ASSERT_TRUE(read.Accepted());
        EXPECT_TRUE(read.Runnable);
        EXPECT_EQ(read.Command, command) << read.Command.SQL.toStdString();
    }
    // The document: version 2, the seven attributes in their order, owner-only.
    const QString path = UserCommandPath(QStringLiteral("crlf"));
    const QByteArray bytes = Bytes(path);
    EXPECT_TRUE(bytes.contains("<QZDOC QZDOC-VERSION=\"2\">")) << bytes.toStdString();
    const QList<QByteArray> order = {"SEQ=", "NAME=", "SHORTCUT=", "DIALOG=", "SQLWINDOW=", "ERROR=", "SQL="};
    qsizetype at = 0;
    for (const QByteArray& attribute : order) {
        const qsizetype next = bytes.indexOf(" " + attribute, at);
        EXPECT_GT(next, at) << attribute.toStdString();
        at = next;
    }
    EXPECT_EQ(QFile::permissions(path) & 0x0077, QFileDevice::Permissions{});
    // The menus and the runner's reading agree with the editor's.
    const QList<TqzUserCommandEntry> entries = ReadUserCommandEntries(UserCommandFolder());
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(entries.first().Name, QStringLiteral("negative order"));
    EXPECT_EQ(entries.last().Name, QStringLiteral("big order"));
    EXPECT_EQ(entries.at(1).ShortCut, QKeySequence(QStringLiteral("Ctrl+K")));
}

TEST_F(UserCommandFileTest, AValueXmlCannotCarryIsRefusedAndTheOldFileStays)
{
    const QString path = UserCommandPath(QStringLiteral("CTRL"));
    WriteUserCommandFile(path, Command(QStringLiteral("SELECT 1 FROM DUAL")));
    const QByteArray before = Bytes(path);
    for (const QString& sql : {QStringLiteral("SELECT '\x01' FROM DUAL"), QString(QChar(0xD800))}) {
        try {
            WriteUserCommandFile(path, Command(sql));
            ADD_FAILURE() << "written";
        } catch (const EQzDocError& e) {
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.Message().toStdString();
        }
        EXPECT_EQ(Bytes(path), before);
    }
    EXPECT_EQ(FilesIn(UserCommandFolder()), QStringList{QStringLiteral("CTRL.cmd")});
}

TEST_F(UserCommandFileTest, AFailedWriteIsReportedAndLosesNothing)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    DataDir = folder.path() + QLatin1Char('/');
    const QString path = UserCommandPath(QStringLiteral("KEEP"));
    WriteUserCommandFile(path, Command(QStringLiteral("SELECT 1 FROM DUAL")));
    const QByteArray before = Bytes(path);
    folder.leaveFree(16);
    try {
        WriteUserCommandFile(path, Command(QString(4096, QLatin1Char('x'))));
        ADD_FAILURE() << "a write that cannot fit was reported as done";
    } catch (const EQzDocError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ファイル ") + QDir::toNativeSeparators(path)))
            << e.Message().toStdString();
    }
    folder.release();
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FilesIn(UserCommandFolder()), QStringList{QStringLiteral("KEEP.cmd")});
}

TEST_F(UserCommandFileTest, NamesBecomeFileNamesInsideTheCommandFolder)
{
    const struct
    {
        QString Name;
        const char* FileName;
    } cases[] = {
        {QStringLiteral("../x"), "..x.cmd"},
        {QStringLiteral("a/b"), "ab.cmd"},
        {QStringLiteral(".."), "_.cmd"},
        {QStringLiteral("/"), "_.cmd"},
        {QStringLiteral("C:\\TEMP\\X"), "CTEMPX.cmd"},
        {QStringLiteral("WHAT?*"), "WHAT.cmd"},
        {QStringLiteral("it's"), "it's.cmd"},
        {QStringLiteral("社員 一覧"), "社員 一覧.cmd"},
    };
    const QString folder = QFileInfo(UserCommandFolder()).absoluteFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(UserCommandFileName(c.Name), QString::fromUtf8(c.FileName));
        const QString path = UserCommandPath(c.Name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
        TqzUserCommandData command = Command(QStringLiteral("SELECT 1 FROM DUAL"));
        command.Name = c.Name;
        WriteUserCommandFile(path, command);
        EXPECT_EQ(ReadUserCommandFile(path).Command.Name, c.Name);
    }
    // The names of the shared table of hostile names stay inside it too.
    for (const HostileName& h : kHostileNames)
        EXPECT_EQ(QFileInfo(UserCommandPath(h.name())).absolutePath(), folder) << h.Name;
    // Nothing was written outside the folder.
    EXPECT_FALSE(QFileInfo::exists(DataDir + QStringLiteral("x.cmd")));
    EXPECT_FALSE(QFileInfo::exists(DataDir + QStringLiteral("_.cmd")));
}

TEST_F(UserCommandFileTest, AnExistingFileIsFoundWhateverTheCaseOfItsName)
{
    QDir().mkpath(UserCommandFolder());
    const QString lower = UserCommandFolder() + QStringLiteral("/abc.CMD");
    WriteUserCommandFile(lower, Command(QStringLiteral("SELECT 1 FROM DUAL")));
    EXPECT_EQ(UserCommandPath(QStringLiteral("ABC")), lower);
    // A file of exactly the name wins over one that differs in case.
    const QString exact = UserCommandFolder() + QStringLiteral("/ABC.cmd");
    WriteUserCommandFile(exact, Command(QStringLiteral("SELECT 2 FROM DUAL")));
    EXPECT_EQ(UserCommandPath(QStringLiteral("ABC")), exact);
    EXPECT_EQ(UserCommandPath(QStringLiteral("new")), UserCommandFolder() + QStringLiteral("/new.cmd"));
}

TEST_F(UserCommandFileTest, TheEditorListsRefusedFilesTheMenusDoNot)
{
    QDir().mkpath(UserCommandFolder());
    WriteUserCommandFile(UserCommandPath(QStringLiteral("GOOD")), Command(QStringLiteral("X"), 5));
    TestEnv::writeFile(UserCommandFolder() + QStringLiteral("/NEWER.cmd"),
                       "<QZDOC QZDOC-VERSION=\"3\"><USERCMD SEQ=\"1\" SQL=\"X\"/></QZDOC>");
    TestEnv::writeFile(UserCommandFolder() + QStringLiteral("/BROKEN.cmd"), "<QZDOC");
    const auto names = [](const QList<TqzUserCommandEntry>& entries) {
        QStringList list;
        for (const TqzUserCommandEntry& e : entries)
            list << QStringLiteral("%1:%2").arg(e.Name).arg(e.Seq);
        return list;
    };
    EXPECT_EQ(names(ReadUserCommandEntries(UserCommandFolder())), QStringList{QStringLiteral("GOOD:5")});
    EXPECT_EQ(names(ReadUserCommandEntries(UserCommandFolder(), true)),
              (QStringList{QStringLiteral("BROKEN:0"), QStringLiteral("NEWER:0"), QStringLiteral("GOOD:5")}));
}

TEST(UserCommandShortCut, KeysTypedBecomeTheStoredCodeTheMenuShows)
{
    const struct
    {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Stored;
    } cases[] = {
        {Qt::Key_K, Qt::ControlModifier, 0x4000 | 'K'},
        {Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, 0x6000 | '5'},
        {Qt::Key_F1, Qt::AltModifier, 0x8000 | 0x70},
        {Qt::Key_F12, Qt::NoModifier, 0x7B},
        {Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, 0x4000 | 0x63},
        {Qt::Key_Escape, Qt::ControlModifier, 0},
        {Qt::Key_Insert, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyToStoredShortCut(c.Key, c.Modifiers), c.Stored) << c.Key;
        if (c.Stored != 0 && !(c.Modifiers & Qt::KeypadModifier)) {
            EXPECT_EQ(StoredShortCutToKeySequence(c.Stored),
                      QKeySequence(QKeyCombination(c.Modifiers, Qt::Key(c.Key))))
                << c.Key;
        }
    }
}
