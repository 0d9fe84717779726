#pragma once

// A table window of the query builder: its name, its alias and its column list, from which
// columns are dragged onto another table's list (a join) or onto the builder's grid.

#include "shell/qzstdctl.h"

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QMimeData;
class TqzSQLBuildTable;
class TqzSQLDesigner;

inline constexpr char kBuildColumnDragMimeType[] = "application/x-quillstone-buildcolumns";

// The column list of a table window. Its drags carry which list they started from, so that
// the builder can tell its own lists apart and never trust a list that is gone.
class TListBoxEx : public TqzListBox
{
    Q_OBJECT

public:
    TListBoxEx(TqzSQLBuildTable* table, QWidget* parent);

    TqzSQLBuildTable* Table() const { return FTable; }
    // An item of a primary key column.
    bool IsKeyItem(int index) const;
    void AddColumn(const QString& name, bool isKey);

    // The drag data of the selected items of `list`.
    static QMimeData* MakeColumnDragData(const TListBoxEx* list);
    // The list a drag of `data` started from, when it is one of `designer`'s.
    static TListBoxEx* ColumnDragSource(const QMimeData* data, const TqzSQLDesigner* designer);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The item under the mouse when a join may be made there.
    QListWidgetItem* JoinTarget(const QMimeData* data, const QPoint& pos) const;
    TqzSQLBuildTable* FTable;
};

class TqzSQLBuildTable : public QFrame
{
    Q_OBJECT

public:
    // Adds itself to the designer's tables.
    TqzSQLBuildTable(TqzSQLDesigner* owner, const QString& alias);
    ~TqzSQLBuildTable() override;

    TqzSQLDesigner* Owner() const { return FOwner; }
    TListBoxEx* ItemList() const { return FItemList; }
    QLineEdit* AliasEdit() const { return FAlias; }
    QLabel* HeaderPanel() const { return FHeaderPanel; }

    QString TableSchema() const { return FTableSchema; }
    void SetTableSchema(const QString& value);
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& value);
    // The typed alias, or the table name when none is typed.
    QString Alias() const;
    void SetAlias(const QString& value);
    QString TypedAlias() const;
    // What qualifies the table's columns in the text: the typed alias, else the table name
    // as a name (quoted where it needs it).
    QString RefAlias() const;
    // Whether the table is a subquery in parentheses.
    bool IsInlineView() const;

    // The owner and "." when the schema is another user's, else empty.
    QString GetSchema() const;
    // The prefix of a column reference.
    QString GetRefName() const;
    // The FROM clause entry: schema, name, and the alias when it differs from the name.
    QString TableClause() const;
    // The column names in list order, "*" left out.
    QStringList ColumnNames() const;
    bool HasColumn(const QString& column) const;
    // The selected window's header shows the highlight colours.
    void ShowSelected(bool selected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateHeader();
    // Which edges a press at `pos` resizes: bit 1 right, bit 2 bottom.
    int SizingEdges(const QPoint& pos) const;

    TqzSQLDesigner* FOwner;
    QLabel* FHeaderPanel;
    QLineEdit* FAlias;
    QString FPrevAliasName;
    TListBoxEx* FItemList;
    QString FTableSchema;
    QString FTableName;
    int FSizing = 0;
    QPoint FSizeStart;
    QSize FSizeStartSize;
};
