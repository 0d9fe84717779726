#pragma once

#include "browser/savedlogons.h"

#include <QAbstractTableModel>
#include <QPixmap>

// A colour as a framed square of the given size, one pixel inside its edges.
QPixmap LogonColorSwatch(TColor color, const QSize& size);

// The saved logon list as the logon dialog shows it: user ID (with the identification colour
// as its icon), database and comment. Changes to the list's rows go through here so that the
// view follows them.
class SavedLogonModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { UserIDColumn, DatabaseColumn, CommentColumn, ColumnCount };
    // The identification colour of a row (TColor), on every column.
    static constexpr int BackgroundColorRole = Qt::UserRole + 1;

    explicit SavedLogonModel(QObject* parent = nullptr);

    SavedLogonList& List() { return m_list; }
    const SavedLogonList& List() const { return m_list; }

    void Reload();
    // After the list was changed behind the model's back (an import).
    void Refresh();
    void MoveRow(int from, int to);
    void RemoveRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The swatch drawn in a row's icon place.
    void SetSwatchSize(const QSize& size) { m_swatchSize = size; }

private:
    SavedLogonList m_list;
    QSize m_swatchSize{16, 16};
};
