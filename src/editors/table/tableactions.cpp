/*
 * Builds and runs the statements that drop, enable or disable a table's constraints, triggers and
 * indexes, and that drop or move the table itself. The text is made by functions without side
 * effects, while others ask the user, execute and report; those return false when the user
 * declines and nothing was done. ConstPopupState and ConstNodeCommand both decide by the node's
 * image, so a change to what an image allows belongs in both.
 */
#include "editors/table/tableactions.h"

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "editors/table/qzobjeditorrun.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

bool isIndexImage(int image)
{
    return image == kIndexImage || image == kInvisibleIndexImage;
}

// Each part is quoted by itself, so the dot between them stays a separator.
QString qualified(const QString& owner, const QString& name)
{
    return QuoteIdentifier(owner) + QLatin1Char('.') + QuoteIdentifier(name);
}

} // namespace

TConstMenuState ConstPopupState(bool tableExists, const TConstNode* node, int dbVer)
{
    TConstMenuState state;
    if (!tableExists || !node)
        return state;
    // Nodes on other levels get only New, with the image that tells what kind to create.
    if (node->Level == 1) {
        state.Open = true;
        state.Delete = true;
        if (node->Image == kTriggerImage || node->Image == kConstraintImage) {
            // Both tests exclude one status, so "ENABLED" leaves only Disable, while an empty or
            // other status offers both.
            state.Enable = node->Status != QLatin1String("ENABLED");
            state.Disable = node->Status != QLatin1String("DISABLED");
        } else if (isIndexImage(node->Image) && dbVer >= 110000) {
            state.Enable = node->Status != QLatin1String("VISIBLE");
            state.Disable = node->Status != QLatin1String("INVISIBLE");
        }
    }
    state.New = true;
    // A new index starts from the normal image even when the clicked one is invisible.
    state.NewImage = node->Image == kInvisibleIndexImage ? kIndexImage : node->Image;
    return state;
}

std::optional<TConstCommand> ConstNodeCommand(TConstAction action, const TConstNode& node,
                                              const QString& schema, const QString& table)
{
    const QString object = qualified(node.Owner, node.Name);
    const QString onTable = QStringLiteral("ALTER TABLE ") + qualified(schema, table);
    // A constraint is named without owner, because its statements go through ALTER TABLE. Indexes
    // and triggers have statements of their own and use the owner from the node, which may differ
    // from the table's schema.
    const QString constraint = QuoteIdentifier(node.Name);
    switch (action) {
    // Only the deletions preselect No and carry a message for afterwards; enabling and disabling
    // leave that message empty.
    case TConstAction::Delete:
        if (isIndexImage(node.Image))
            return TConstCommand{QStringLiteral("インデックスを削除しますか？"), true,
                                 QStringLiteral("DROP INDEX ") + object,
                                 QStringLiteral("インデックスが削除されました。")};
        if (node.Image == kTriggerImage)
            return TConstCommand{QStringLiteral("トリガーを削除しますか？"), true,
                                 QStringLiteral("DROP TRIGGER ") + object,
                                 QStringLiteral("トリガーが削除されました。")};
        if (node.Image == kConstraintImage)
            return TConstCommand{QStringLiteral("制約を削除しますか？"), true,
                                 onTable + QStringLiteral(" DROP CONSTRAINT ") + constraint,
                                 QStringLiteral("制約が削除されました。")};
        break;
    case TConstAction::Enable:
        if (node.Image == kTriggerImage)
            return TConstCommand{QStringLiteral("トリガーを有効にしますか？"),
                                 false,
                                 QStringLiteral("ALTER TRIGGER ") + object + QStringLiteral(" ENABLE"),
                                 {}};
        if (node.Image == kConstraintImage)
            return TConstCommand{QStringLiteral("制約を有効にしますか？"),
                                 false,
                                 onTable + QStringLiteral(" ENABLE CONSTRAINT ") + constraint,
                                 {}};
        // The image stands for the present state: Enable takes only the invisible index and
        // Disable only the visible one. The opposite pairing reaches std::nullopt.
        if (node.Image == kInvisibleIndexImage)
            return TConstCommand{QStringLiteral("インデックスを有効にしますか？"),
                                 false,
                                 QStringLiteral("ALTER INDEX ") + object + QStringLiteral(" VISIBLE"),
                                 {}};
        break;
    case TConstAction::Disable:
        if (node.Image == kIndexImage)
            return TConstCommand{QStringLiteral("インデックスを無効にしますか？"),
                                 false,
                                 QStringLiteral("ALTER INDEX ") + object + QStringLiteral(" INVISIBLE"),
                                 {}};
        if (node.Image == kTriggerImage)
            return TConstCommand{QStringLiteral("トリガーを無効にしますか？"),
                                 false,
                                 QStringLiteral("ALTER TRIGGER ") + object + QStringLiteral(" DISABLE"),
                                 {}};
        if (node.Image == kConstraintImage)
            return TConstCommand{QStringLiteral("制約を無効にしますか？"),
                                 false,
                                 onTable + QStringLiteral(" DISABLE CONSTRAINT ") + constraint,
                                 {}};
        break;
    }
    return std::nullopt;
}

// An empty question runs the statement without asking, and an empty done message ends silently.
// True means the statement was handed to ExecuteSQL.
bool RunConstCommand(TfrmObject& owner, const TConstCommand& command)
{
    if (!command.Question.isEmpty()) {
        const int flags = MB_YESNO | MB_ICONQUESTION | (command.NoByDefault ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
        if (ShowMessageBox(command.Question, flags) != IDYES)
            return false;
    }
    owner.ExecuteSQL(command.Statement);
    if (!command.DoneMessage.isEmpty())
        ShowMessageBox(command.DoneMessage, MB_OK | MB_ICONINFORMATION);
    return true;
}

QString DropTableStatement(const QString& schema, const QString& table, bool cascade, bool purge)
{
    // Oracle's syntax wants CASCADE CONSTRAINTS before PURGE; with both set the text ends in "
    // CASCADE CONSTRAINTS PURGE".
    return QStringLiteral("DROP TABLE ") + qualified(schema, table) +
           (cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
           (purge ? QStringLiteral(" PURGE") : QString());
}

bool DeleteTable(TfrmObject& owner, const QString& schema, const QString& table)
{
    bool cascade = false;
    bool purge = false;
    // The check list holds pointers to the two locals, so they must outlive the dialog. Below
    // version 10 the PURGE box is not offered and purge stays false.
    TqzCheckList checks{{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade}};
    if (owner.DBVer() >= 100000)
        checks.push_back({QStringLiteral("PURGE オプション"), &purge});
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return false;
    {
        // The inner block ends the wait cursor before the message box opens.
        const TqzSqlWaitCursor wait;
        owner.ExecuteSQL(DropTableStatement(schema, table, cascade, purge));
    }
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    return true;
}

QStringList MoveTableScript(QStringList moveLines, const QList<TTableIndexRef>& indexes, TIndexMove indexMove)
{
    // Without a move there is nothing to rebuild, whatever indexMove says.
    if (moveLines.isEmpty())
        return {};
    if (moveLines.last() != QLatin1String("/"))
        moveLines << QStringLiteral("/");
    if (indexMove == TIndexMove::Keep)
        return moveLines;
    const QString rebuild = indexMove == TIndexMove::RebuildOnline ? QStringLiteral(" REBUILD ONLINE")
                                                                   : QStringLiteral(" REBUILD");
    // Moving a table in Oracle can leave its indexes unusable, so the rebuilds follow the move.
    // Each statement gets its own "/" line: a one-line move with two indexes makes six lines.
    for (const TTableIndexRef& index : indexes)
        moveLines << QStringLiteral("ALTER INDEX ") + qualified(index.Owner, index.Name) + rebuild
                  << QStringLiteral("/");
    return moveLines;
}

bool RunMoveScript(const QStringList& script, const QString& schema, const QString& table,
                   TqzDDLRunner& runner)
{
    // Declining the preview returns before anything is executed.
    if (!runner.Preview(script, TqzScriptTarget{schema, table}))
        return false;
    // Execute gets a copy, so the caller's script stays as it was previewed.
    QStringList lines = script;
    runner.Execute(lines);
    return true;
}

bool SaveTableScript(QWidget* parent, const QString& schema, const QString& table, const QStringList& lines)
{
    // The suggested name joins schema and table, for example HR.JOBS.sql; an empty result means no
    // file was chosen.
    const QString fileName =
        AskSaveFileName(parent, SqlScriptSaveAs(schema + QLatin1Char('.') + table + QStringLiteral(".sql")));
    if (fileName.isEmpty())
        return false;
    SaveLinesToFile(lines, fileName, GetFileEncoding(), false);
    ShowMessageBox(QStringLiteral("スクリプトが出力されました。"), MB_OK | MB_ICONINFORMATION);
    // absolutePath() has no slash at its end, so C:/sql/T.sql is kept as C:/sql/. A cancelled
    // dialog leaves the directory as it was.
    AppOption.FileDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    return true;
}
