#include "browser/savedlogonmodel.h"

#include <QPainter>
#include <QPixmap>

QPixmap LogonColorSwatch(TColor color, const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect box = QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1);
    painter.fillRect(box, TColorToQColor(color));
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    return pixmap;
}

SavedLogonModel::SavedLogonModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SavedLogonModel::Reload()
{
    beginResetModel();
    m_list.Load();
    endResetModel();
}

void SavedLogonModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

void SavedLogonModel::MoveRow(int from, int to)
{
    if (from < 0 || from >= m_list.Count() || to < 0 || to >= m_list.Count() || from == to)
        return;
    // Qt counts the destination as the row the moved one goes before.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_list.Move(from, to);
    endMoveRows();
}

void SavedLogonModel::RemoveRow(int row)
{
    if (row < 0 || row >= m_list.Count())
        return;
    beginRemoveRows({}, row, row);
    m_list.Remove(row);
    endRemoveRows();
}

int SavedLogonModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.Count();
}

int SavedLogonModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SavedLogonModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SavedLogon& logon = m_list.At(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case UserIDColumn:
            return logon.UserID;
        case DatabaseColumn:
            return logon.Database;
        case CommentColumn:
            return logon.Comment;
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == UserIDColumn)
            return LogonColorSwatch(logon.BackgroundColor, m_swatchSize);
        break;
    case BackgroundColorRole:
        return QVariant::fromValue<uint>(logon.BackgroundColor);
    }
    return {};
}

QVariant SavedLogonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case UserIDColumn:
        return QStringLiteral("ユーザーID");
    case DatabaseColumn:
        return QStringLiteral("データベース");
    case CommentColumn:
        return QStringLiteral("コメント");
    }
    return {};
}
