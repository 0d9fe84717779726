#include "plsql/execblock.h"

#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "plsql/execparams.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

using TNodes = std::vector<TqzExecNode>;

const QString kBlockIndexed = QStringLiteral("(i)");

bool IsRecordOrTable(const QString& kind)
{
    return kind == kKindRecord || kind == kKindIndexBy || kind == kKindNested;
}

bool IsObject(const TqzExecNode& node)
{
    return node.DeclaredType == QLatin1String("OBJECT");
}

bool IsNumberKind(const QString& kind)
{
    return kind == QLatin1String("NUMBER") || kind == QLatin1String("FLOAT");
}

// A PL/SQL variable of the P kind (BOOLEAN, record, table), or of the A kind (VARRAY, object).
bool IsPVariable(const TqzExecNode& node)
{
    return node.Kind == kKindBoolean || IsRecordOrTable(node.Kind);
}

bool IsAVariable(const TqzExecNode& node)
{
    return node.Kind == kKindVarray || IsObject(node);
}

// The types a node is declared or built with in the block.
QString DeclaredSql(const TqzExecNode& node)
{
    return node.QuotedType.isEmpty() ? node.DeclaredType : node.QuotedType;
}

QString ObjectSql(const TqzExecNode& node)
{
    return node.QuotedType.isEmpty() ? node.Kind : node.QuotedType;
}

const TqzExecNode* ParentOf(const TNodes& nodes, const TqzExecNode& node)
{
    return node.Parent < 0 ? nullptr : &nodes[static_cast<size_t>(node.Parent)];
}

const TqzExecNode& ChildOf(const TNodes& nodes, const TqzExecNode& node, size_t i)
{
    return nodes[static_cast<size_t>(node.Children[i])];
}

QList<const TqzExecNode*> TopLevel(const TNodes& nodes)
{
    QList<const TqzExecNode*> top;
    for (const TqzExecNode& node : nodes)
        if (node.Parent < 0)
            top << &node;
    return top;
}

bool IsResult(const TqzExecNode& node)
{
    return node.Image == kImageResult;
}

QString Bind(const TqzExecNode& node)
{
    return QLatin1Char(':') + QString::number(node.Index);
}

// An element of an index-by table is written as element 1.
QString FirstElement(const QString& var)
{
    QString text = var;
    return text.replace(kBlockIndexed, QStringLiteral("(1)"));
}

TParamType Direction(const TqzExecNode& node)
{
    switch (node.Image) {
    case kImageResult:
        return TParamType::ptResult;
    case kImageOut:
        return TParamType::ptOutput;
    default:
        return TParamType::ptInputOutput;
    }
}

TFieldType TextType()
{
    return OCIVersion < 900000000 ? TFieldType::ftString : TFieldType::ftWideString;
}

QDateTime ConvertDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const char* const formats[] = {"yyyy/MM/dd H:mm:ss", "yyyy/MM/dd H:mm", "yyyy/MM/dd",
                                          "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm", "yyyy-MM-dd"};
    for (const char* format : formats) {
        QDateTime value = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (value.isValid()) {
            value.setTimeSpec(Qt::UTC);
            return value;
        }
    }
    const QDateTime local = QLocale::system().toDateTime(trimmed, QLocale::ShortFormat);
    if (local.isValid())
        return local;
    throw std::runtime_error(QStringLiteral("'%1' is not a valid date and time").arg(text).toStdString());
}

TqzExecBind MakeBind(const TqzExecNode& node)
{
    TqzExecBind bind;
    bind.Name = QString::number(node.Index);
    bind.Direction = Direction(node);
    const QString& kind = node.Kind;
    const QString& value = node.Value;
    if (kind == kKindBoolean) {
        bind.DataType = TFieldType::ftInteger;
        bind.Value = 0;
    } else if (kind == QLatin1String("BINARY_INTEGER")) {
        bind.DataType = TFieldType::ftInteger;
        if (!value.isEmpty()) {
            bool ok = false;
            const qlonglong number = value.trimmed().toLongLong(&ok);
            bind.Value = ok ? number : 0;
        }
    } else if (IsNumberKind(kind)) {
        bind.DataType = TFieldType::ftFloat;
        bool ok = false;
        double number = value.trimmed().toDouble(&ok);
        if (!ok)
            number = QLocale::system().toDouble(value.trimmed(), &ok);
        if (ok)
            bind.Value = number;
    } else if (kind == QLatin1String("DATE")) {
        bind.DataType = TFieldType::ftDateTime;
        if (!value.isEmpty())
            bind.Value = ConvertDate(value);
    } else if (kind == QLatin1String("RAW")) {
        bind.DataType = TFieldType::ftVarBytes;
        if (!value.isEmpty())
            bind.Value = value;
    } else if (kind == kKindRefCursor) {
        // The cursor's rows become the statement's result.
        bind.DataType = TFieldType::ftCursor;
        bind.Direction = TParamType::ptOutput;
    } else {
        bind.DataType = TextType();
        bind.Size = std::max<int>(static_cast<int>(value.size()), 65535);
        bind.Value = value;
    }
    return bind;
}

// The binds of every node whose index names a bind variable of the statement.
void SetBinds(TqzExecStatement& statement, const TNodes& nodes)
{
    const QStringList names = ParseParamNames(statement.Lines.join(QLatin1Char('\n')));
    const QSet<QString> used(names.begin(), names.end());
    for (const TqzExecNode& node : nodes) {
        const TqzExecNode* parent = ParentOf(nodes, node);
        if (!parent && node.Kind == kKindVarray)
            continue;
        if (parent && parent->Kind == kKindVarray && IsRecordOrTable(node.Kind))
            continue;
        if (!used.contains(QString::number(node.Index)))
            continue;
        statement.Binds.push_back(MakeBind(node));
    }
}

// The bind list of an object's attributes: "(:4, :5)".
QString ConstructorArguments(const TNodes& nodes, const TqzExecNode& object)
{
    QStringList binds;
    for (size_t i = 0; i < object.Children.size(); ++i)
        binds << Bind(ChildOf(nodes, object, i));
    return QLatin1Char('(') + binds.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString ExecProgramName(const TqzExecTarget& target)
{
    QString name = QuoteIdentifier(target.Program);
    if (!target.SubProgram.isEmpty())
        name += QLatin1Char('.') + QuoteIdentifier(target.SubProgram);
    if (target.Schema != target.UserName)
        name = QuoteIdentifier(target.Schema) + QLatin1Char('.') + name;
    return name;
}

TqzExecStatement MakeSQL(const std::vector<TqzExecNode>& nodes, const TqzExecTarget& target, bool debug)
{
    const QList<const TqzExecNode*> top = TopLevel(nodes);
    bool canOpen = true;
    bool hasResult = false;
    for (const TqzExecNode* node : top) {
        const QString& kind = node->Kind;
        if (IsResult(*node)) {
            hasResult = true;
            if (kind != kKindNested)
                canOpen = false;
        } else if (kind == kKindBoolean || IsRecordOrTable(kind) || kind == kKindVarray) {
            canOpen = false;
        }
        const int image = node->Image;
        if (image == kImageOut || image == kImageInOut)
            canOpen = false;
        if (!canOpen)
            break;
    }
    if (!hasResult || !canOpen)
        return MakeBlock(nodes, target, debug);

    QStringList arguments;
    for (const TqzExecNode* node : top) {
        if (IsResult(*node))
            continue;
        if (IsObject(*node))
            arguments << ObjectSql(*node) + ConstructorArguments(nodes, *node);
        else
            arguments << Bind(*node);
    }
    TqzExecStatement statement;
    statement.CanOpen = true;
    statement.Lines << QStringLiteral("SELECT * ")
                    << QStringLiteral("  FROM TABLE(") + ExecProgramName(target) + QLatin1Char('(') +
                           arguments.join(QStringLiteral(", ")) + QStringLiteral("))");
    SetBinds(statement, nodes);
    return statement;
}

TqzExecStatement MakeBlock(const std::vector<TqzExecNode>& nodes, const TqzExecTarget& target, bool debug)
{
    const QList<const TqzExecNode*> top = TopLevel(nodes);
    TqzExecStatement statement;
    statement.Debug = debug;
    QStringList& s = statement.Lines;

    // Declarations.
    for (const TqzExecNode* node : top) {
        const QString& var = node->VarName;
        const QString& kind = node->Kind;
        const QString declared = DeclaredSql(*node);
        if (kind == kKindBoolean) {
            QString line = QStringLiteral("  P") + var + QStringLiteral(" BOOLEAN");
            const QString& value = node->Value;
            if (!value.isEmpty()) {
                const QString upper = value.toUpper();
                line += upper == QLatin1String("TRUE") || upper == QLatin1String("1")
                            ? QStringLiteral(" := TRUE")
                            : QStringLiteral(" := FALSE");
            }
            s << line + QLatin1Char(';');
        } else if (IsRecordOrTable(kind)) {
            if (!declared.isEmpty()) {
                s << QStringLiteral("  P") + var + QLatin1Char(' ') + declared + QLatin1Char(';');
            } else {
                s << QStringLiteral("  TYPE T") + var + QStringLiteral(" IS RECORD (");
                for (size_t i = 0; i < node->Children.size(); ++i) {
                    const TqzExecNode& child = ChildOf(nodes, *node, i);
                    s << QStringLiteral("    ") + child.Name + QLatin1Char(' ') + child.DeclaredType +
                             (i + 1 < node->Children.size() ? QStringLiteral(",") : QString());
                }
                s << QStringLiteral("  );")
                  << QStringLiteral("  P") + var + QStringLiteral(" T") + var + QLatin1Char(';');
            }
        } else if (kind == kKindVarray) {
            s << QStringLiteral("  A") + var + QLatin1Char(' ') + declared + QStringLiteral(" := ") +
                     declared + QLatin1Char('(');
            for (size_t i = 0; i < node->Children.size(); ++i)
                s << (IsNumberKind(ChildOf(nodes, *node, i).Kind) ? QStringLiteral("    0")
                                                                  : QStringLiteral("    null")) +
                         (i + 1 < node->Children.size() ? QStringLiteral(",") : QString());
            s << QStringLiteral("  );");
        } else if (IsObject(*node)) {
            s << QStringLiteral("  A") + var + QLatin1Char(' ') + ObjectSql(*node) + QLatin1Char(';');
        }
    }
    if (!s.isEmpty())
        s.prepend(QStringLiteral("DECLARE"));
    s << QStringLiteral("BEGIN");

    // Values into the PL/SQL variables before the call.
    std::vector<const TqzExecNode*> objects;
    for (const TqzExecNode& node : nodes) {
        const TqzExecNode* parent = ParentOf(nodes, node);
        if (!parent)
            continue;
        const QString& var = node.VarName;
        const QString& kind = node.Kind;
        const QString& value = node.Value;
        if (parent->Kind == kKindVarray) {
            QString assigned;
            if (IsNumberKind(kind))
                assigned = value.isEmpty() ? QStringLiteral("NULL") : value;
            else if ((kind == QLatin1String("DATE") || kind == QLatin1String("TIMESTAMP")) &&
                     value.contains(QLatin1String("SYSDATE"), Qt::CaseInsensitive))
                assigned = value;
            else
                assigned = QuoteLiteral(value);
            s << QStringLiteral("  A") + var + QStringLiteral(" := ") + assigned + QLatin1Char(';');
        } else if (IsObject(*parent)) {
            if (std::find(objects.begin(), objects.end(), parent) == objects.end())
                objects.push_back(parent);
        } else if (!value.isEmpty() && !IsRecordOrTable(kind) && kind != kKindVarray) {
            s << QStringLiteral("  P") + FirstElement(var) + QStringLiteral(" := ") + Bind(node) +
                     QLatin1Char(';');
        }
    }
    for (const TqzExecNode* object : objects)
        s << QStringLiteral("  A") + object->VarName + QStringLiteral(" := ") + ObjectSql(*object) +
                 ConstructorArguments(nodes, *object) + QLatin1Char(';');

    // The call.
    const QString name = ExecProgramName(target);
    QList<const TqzExecNode*> parameters = top;
    const bool hasResult = !top.isEmpty() && top.first()->Name == QLatin1String("RESULT");
    if (hasResult) {
        const TqzExecNode& result = *parameters.takeFirst();
        const QString& var = result.VarName;
        if (IsPVariable(result))
            s << QStringLiteral("  P") + var + QStringLiteral(" := ") + name;
        else if (IsAVariable(result))
            s << QStringLiteral("  A") + var + QStringLiteral(" := ") + name;
        else
            s << QStringLiteral("  ") + Bind(result) + QStringLiteral(" := ") + name;
    } else {
        s << QStringLiteral("  ") + name;
    }
    if (!parameters.isEmpty()) {
        s << QStringLiteral("  (");
        for (int i = 0; i < parameters.size(); ++i) {
            const TqzExecNode& node = *parameters.at(i);
            QString line;
            if (IsPVariable(node))
                line = QStringLiteral("    P") + node.VarName;
            else if (IsAVariable(node))
                line = QStringLiteral("    A") + node.VarName;
            else
                line = QStringLiteral("    ") + Bind(node);
            s << line + (i + 1 < parameters.size() ? QStringLiteral(",") : QString());
        }
        s << QStringLiteral("  )");
    }
    s.last() += QLatin1Char(';');

    // Results back into the binds.
    for (const TqzExecNode& node : nodes) {
        const QString& var = node.VarName;
        const QString bind = Bind(node);
        const QString& kind = node.Kind;
        const TqzExecNode* parent = ParentOf(nodes, node);
        if (kind == kKindBoolean) {
            s << QStringLiteral("  IF P") + var + QStringLiteral(" IS NULL THEN ") + bind +
                     QStringLiteral(" := NULL;")
              << QStringLiteral("  ELSIF P") + var + QStringLiteral(" THEN ") + bind +
                     QStringLiteral(" := 1;")
              << QStringLiteral("  ELSIF NOT P") + var + QStringLiteral(" THEN ") + bind +
                     QStringLiteral(" := 0;")
              << QStringLiteral("  END IF;");
        } else if (parent && IsObject(*parent)) {
            s << QStringLiteral("  ") + bind + QStringLiteral(" := A") + var + QLatin1Char(';');
        } else if (parent && !IsRecordOrTable(kind) && kind != kKindVarray && parent->Kind != kKindVarray) {
            const QString copy =
                QStringLiteral("  ") + bind + QStringLiteral(" := P") + FirstElement(var) + QLatin1Char(';');
            const qsizetype indexed = var.indexOf(kBlockIndexed);
            if (indexed < 0) {
                s << copy;
            } else {
                // A table without element 1 leaves the bind as it was.
                s << QStringLiteral("  IF P") + var.left(indexed) + QStringLiteral(".EXISTS(1) THEN")
                  << QStringLiteral("  ") + copy << QStringLiteral("  END IF;");
            }
        }
    }

    // A failure leaves the block as in a plain run: its work undone, its error and stack
    // the statement's; the runner switches debugging off then.
    if (debug)
        s << QStringLiteral("  DBMS_DEBUG.DEBUG_OFF;");
    s << QStringLiteral("END;");
    SetBinds(statement, nodes);
    return statement;
}

bool TqzExecStatement::OpensRows() const
{
    return CanOpen || std::any_of(Binds.cbegin(), Binds.cend(), [](const TqzExecBind& bind) {
               return bind.DataType == TFieldType::ftCursor;
           });
}

void ApplyExecStatement(TqzQuery& query, const TqzExecStatement& statement)
{
    query.close();
    query.setParamCreate(false);
    query.setSQL(statement.Lines.join(QStringLiteral("\r\n")));
    query.params().clear();
    for (const TqzExecBind& bind : statement.Binds) {
        TqzParam& param = query.params().add(bind.Name);
        param.setParamType(bind.Direction);
        param.setDataType(bind.DataType);
        param.setSize(bind.Size);
        param.setValue(bind.Value);
    }
}
