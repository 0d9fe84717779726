#include "editors/table/grantmarks.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"

namespace {

const TqzGrantPrivilege kAlter{QStringLiteral("ALTER"), QStringLiteral("ALTER(定義変更権)")};
const TqzGrantPrivilege kDelete{QStringLiteral("DELETE"), QStringLiteral("DELETE(データ削除権)")};
const TqzGrantPrivilege kIndex{QStringLiteral("INDEX"), QStringLiteral("INDEX(索引作成権)")};
const TqzGrantPrivilege kInsert{QStringLiteral("INSERT"), QStringLiteral("INSERT(データ追加権)")};
const TqzGrantPrivilege kReferences{QStringLiteral("REFERENCES"), QStringLiteral("REFERENCES(制約作成権)")};
const TqzGrantPrivilege kSelect{QStringLiteral("SELECT"), QStringLiteral("SELECT(データ問合せ権)")};
const TqzGrantPrivilege kUpdate{QStringLiteral("UPDATE"), QStringLiteral("UPDATE(データ更新権)")};
const TqzGrantPrivilege kExecute{QStringLiteral("EXECUTE"), QStringLiteral("EXECUTE(プログラム実行権)")};
const TqzGrantPrivilege kRead{QStringLiteral("READ"), QStringLiteral("READ(ディレクトリ参照権)")};
const TqzGrantPrivilege kWrite{QStringLiteral("WRITE"), QStringLiteral("WRITE(ディレクトリ書込権)")};

} // namespace

QList<TqzGrantPrivilege> GrantPrivilegesOf(int objectType)
{
    if (objectType == otTable)
        return {kAlter, kDelete, kIndex, kInsert, kReferences, kSelect, kUpdate};
    if (objectType == otView || objectType == otMaterializedView)
        return {kDelete, kInsert, kSelect, kUpdate};
    if ((objectType >= otJavaSource && objectType <= otTypeBody) || objectType == otLibrary)
        return {kExecute};
    if (objectType == otSequence)
        return {kAlter, kSelect};
    if (objectType == otDirectory)
        return {kRead, kWrite};
    return {};
}

QString MarkOfGrantable(const QString& grantable)
{
    return grantable == QLatin1String("YES") ? kMarkGrantOption : kMarkGranted;
}

Qt::CheckState BoxStateOf(int count, int selected)
{
    if (count <= 0)
        return Qt::Unchecked;
    return count < selected ? Qt::PartiallyChecked : Qt::Checked;
}

TqzBoxStates BoxStatesOf(const QStringList& marks)
{
    int granted = 0;
    int option = 0;
    for (const QString& mark : marks) {
        if (mark == kMarkGranted || mark == kMarkGrantOption)
            ++granted;
        if (mark == kMarkGrantOption)
            ++option;
    }
    const int selected = static_cast<int>(marks.size());
    return {BoxStateOf(granted, selected), BoxStateOf(option, selected)};
}

QString MarkAfterClick(const QString& mark, Qt::CheckState left, Qt::CheckState right)
{
    QString result = mark;
    if (left == Qt::Unchecked)
        result = kMarkNone;
    else if (left == Qt::Checked && !(right == Qt::PartiallyChecked && mark == kMarkGrantOption))
        result = kMarkGranted;
    if (right == Qt::Checked)
        result = kMarkGrantOption;
    return result;
}

QString GrantChangeStatement(const QString& privilege, const QString& object, const QString& grantee,
                             const QString& loaded, const QString& current)
{
    if (current == loaded)
        return QString();
    const QString priv = privilege.trimmed();
    if (current == kMarkGrantOption)
        return QStringLiteral("GRANT ") + priv + QStringLiteral(" ON ") + object + QStringLiteral(" TO ") +
               grantee + QStringLiteral(" WITH GRANT OPTION");
    if (current == kMarkGranted)
        return QStringLiteral("GRANT ") + priv + QStringLiteral(" ON ") + object + QStringLiteral(" TO ") +
               grantee;
    return QStringLiteral("REVOKE ") + priv + QStringLiteral(" ON ") + object + QStringLiteral(" FROM ") +
           grantee;
}

QString GrantObjectText(int objectType, const QString& schema, const QString& objectName)
{
    if (objectType == otDirectory)
        return QStringLiteral("DIRECTORY ") + QuoteIdentifier(objectName);
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(objectName);
}
