#pragma once

// The visual query builder: table windows on a scrolling design surface, joins drawn between
// their columns, and a grid of output columns, conditions, sorting and grouping. The builder
// writes the statement they describe into an SQL editor and reads an edited statement back.

#include "sqltext/qzparse.h"

#include <QList>
#include <QPoint>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QLabel;
class QPainter;
class TListBoxEx;
class TqzConnection;
class TqzMemo;
class TqzSQLBuildConnect;
class TqzSQLBuildTable;
class TqzSQLDesigner;
class TqzStringGrid;

enum TqzSQLBuildConnectType { ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE };
enum TqzSQLBuildJoinType { jtInner, jtLeftOuter, jtRightOuter };
enum TqzDesignState {
    dsNormal,
    dsSizing,
    dsMoving,
    dsMultiSelect,
    dsSelecting,
    dsShapeCreating,
    dsShapeCreatingL,
    dsRelationing,
    dsRelationSizingC,
    dsRelationSizingL,
    dsScroll,
    dsCopySelecting
};

using TqzSQLBuildTableList = QList<TqzSQLBuildTable*>;
using TqzSQLBuildConnectList = QList<TqzSQLBuildConnect*>;
using TConnectEvent = std::function<void(TqzSQLDesigner* sender, TqzSQLBuildConnect* connect)>;

// Column numbers of the builder's grid.
namespace SQLBuildCol {
inline constexpr int Expr = 0;
inline constexpr int Alias = 1; // the value for INSERT and UPDATE
inline constexpr int Output = 2;
inline constexpr int Sort = 3;
inline constexpr int SortOrder = 4;
inline constexpr int Group = 5;
inline constexpr int Condition = 6;
inline constexpr int Count = 7;
} // namespace SQLBuildCol

inline const QString kSortAscending = QStringLiteral("昇順");
inline const QString kSortDescending = QStringLiteral("降順");
inline const QString kGroupBy = QStringLiteral("GROUP BY");
inline const QString kHaving = QStringLiteral("HAVING");

// The automatic alias after `alias`: the last letter raised by one; after "z" it becomes "a"
// and an "a" is appended ("z" → "aa", "az" → "aaa").
QString NextBuildAlias(const QString& alias);
// The operator written between the two columns of a join (" = ", " > " ...).
QString ConnectOperator(TqzSQLBuildConnectType type);
// The label drawn on a join line, read from left to right on screen.
QString ConnectLabel(TqzSQLBuildConnectType type, TqzSQLBuildJoinType join, bool fromOnLeft);
// Whether (x, y) lies within about a pixel of the straight line through any of the three
// segments of a join's four points.
bool ConnectLineHit(const std::array<QPoint, 4>& points, const QPoint& pos);

// The surface the joins are painted on; it lies under the table windows.
class TqzGraphicControl : public QWidget
{
public:
    explicit TqzGraphicControl(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
    std::function<void(QPainter& canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One join between a column of one table window and a column of another. The designer owns
// it; deleting it takes it out of the designer's list.
class TqzSQLBuildConnect
{
public:
    TqzSQLBuildConnect(TqzSQLDesigner* owner, TqzSQLBuildTable* table1, TqzSQLBuildTable* table2,
                       const QString& column1, const QString& column2);
    ~TqzSQLBuildConnect();
    TqzSQLBuildConnect(const TqzSQLBuildConnect&) = delete;
    TqzSQLBuildConnect& operator=(const TqzSQLBuildConnect&) = delete;

    TqzSQLDesigner* Owner() const { return FOwner; }
    TqzSQLBuildTable* FromTable() const { return FFromTable; }
    TqzSQLBuildTable* ToTable() const { return FToTable; }
    QString FromColumn() const { return FFromColumn; }
    void SetFromColumn(const QString& value) { FFromColumn = value; }
    QString ToColumn() const { return FToColumn; }
    void SetToColumn(const QString& value) { FToColumn = value; }
    TqzSQLBuildConnectType ConnectType() const { return FConnectType; }
    void SetConnectType(TqzSQLBuildConnectType value) { FConnectType = value; }
    TqzSQLBuildJoinType JoinType() const { return FJoinType; }
    void SetJoinType(TqzSQLBuildJoinType value) { FJoinType = value; }

    // The four points of the line in surface coordinates, from the tables' current places.
    void CalcLines();
    const std::array<QPoint, 4>& Lines() const { return FLines; }
    bool HitTest(const QPoint& surfacePos) const;
    // Whether the from-table is drawn on the left end of the line.
    bool FromOnLeft() const;

private:
    TqzSQLDesigner* FOwner;
    TqzSQLBuildTable* FFromTable;
    TqzSQLBuildTable* FToTable;
    QString FFromColumn;
    QString FToColumn;
    TqzSQLBuildConnectType FConnectType = ctEQ;
    TqzSQLBuildJoinType FJoinType = jtInner;
    std::array<QPoint, 4> FLines{};
};

class TqzSQLDesigner : public QScrollArea
{
    Q_OBJECT

public:
    explicit TqzSQLDesigner(QWidget* parent = nullptr);
    ~TqzSQLDesigner() override;

    static constexpr int kSurfaceSize = 1024;

    void Clear();
    // A table window with the next free automatic alias (SELECT and CREATE VIEW only).
    TqzSQLBuildTable* AddTable(const QString& tableName);
    TqzSQLBuildTable* AddTable(const QString& tableName, const QString& alias);
    // Frees a table window with its joins and grid rows, then writes the statement.
    void RemoveTable(TqzSQLBuildTable* table);

    void DesignToSQL();
    void SQLToDesign();

    TqzSQLType SQLType() const { return FSQLType; }
    void SetSQLType(TqzSQLType value);
    const TqzSQLBuildTableList& Tables() const { return FTables; }
    const TqzSQLBuildConnectList& Connects() const { return FConnects; }
    TqzSQLBuildTable* Selected() const { return FSelected; }
    void SetSelected(TqzSQLBuildTable* value);
    TqzDesignState State() const { return FState; }

    TqzConnection* Database() const { return FDatabase; }
    void SetDatabase(TqzConnection* value);
    TqzStringGrid* Grid() const { return FGrid; }
    void SetGrid(TqzStringGrid* value);
    TqzMemo* SQLText() const { return FSQLText; }
    void SetSQLText(TqzMemo* value);
    bool SQLDesign() const { return FSQLDesign; }
    void SetSQLDesign(bool value) { FSQLDesign = value; }
    QString ViewName() const { return FViewName; }
    void SetViewName(const QString& value) { FViewName = value; }
    // The editor text as the builder last wrote or read it.
    QString SaveSQL() const { return FSaveSQL; }

    TConnectEvent OnConnectDblClick;
    // Drops onto the surface from outside the builder (object lists).
    std::function<void(QDragMoveEvent* event, bool& accept)> OnDragOver;
    std::function<void(QDropEvent* event)> OnDragDrop;

    const QStringList& PickSortType() const { return FPickSortType; }
    const QStringList& PickGroupType() const { return FPickGroupType; }
    // Column 0's pick list: every column of every table window as a reference.
    QStringList PickColumns() const;

    // The user name of Database, with which unqualified names are owned.
    QString UserName() const;
    QWidget* Surface() const;
    // Repaints the join lines now.
    void RepaintBackground();
    // Repaints them at the next paint.
    void InvalidateBackground();

    // Handlers the table windows and their lists call.
    void TableMouseDown(TqzSQLBuildTable* table, const QPoint& surfacePos);
    void SurfaceMouseMove(const QPoint& surfacePos);
    void SurfaceMouseUp();
    // In columns 0 and 6 the old alias prefix becomes the new one, then the statement is written.
    void AliasChanged(const QString& oldAlias, const QString& newAlias);
    void AddGridEntries(TListBoxEx* list, bool fromDrag);
    void CreateConnectByDrop(TListBoxEx* source, TListBoxEx* target, const QString& targetColumn);
    void TableRemoved(TqzSQLBuildTable* table);
    void ConnectCreated(TqzSQLBuildConnect* connect) { FConnects.append(connect); }
    void ConnectRemoved(TqzSQLBuildConnect* connect) { FConnects.removeOne(connect); }
    void TableCreated(TqzSQLBuildTable* table) { FTables.append(table); }
    // The table window whose column list this is, when it belongs to this designer.
    TqzSQLBuildTable* TableOfList(const QWidget* list) const;
    // Enables the table windows exactly when the editor's text is the one last written or
    // read; windows holding the focus are left alone.
    void CheckTablesEnabled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintBackground(QPainter& canvas);
    void PlaceTable(TqzSQLBuildTable* table);
    void ReadColumns(TqzSQLBuildTable* table, const QString& tableName);
    void GridSelectCell(int col, int row, bool& canSelect);
    void GridDrawCell(int col, int row, const QRect& rect, QPainter* painter);
    void GridSetEditText(int col, int row);
    bool CellAvailable(int col) const;
    void EnsureLastEmptyRow();
    void ClearGrid();
    void ConnectFocusTracking();
    void FocusChanged(QWidget* old, QWidget* now);
    // SQLToDesign's steps.
    void ReadWhere(const QStringList& words);
    void ReadHaving(const QStringList& words);
    void PutCondition(const QString& left, const QString& op, const QString& right, bool having);
    int FindRow(const QString& item) const;
    int TakeLastRow();
    TqzSQLBuildTable* FindOperandTable(const QString& operand, QString& column) const;

    TqzSQLType FSQLType = sqltSelect;
    TqzSQLBuildTableList FTables;
    TqzSQLBuildConnectList FConnects;
    // Set to none when the object they point to goes away.
    TqzConnection* FDatabase = nullptr;
    TqzStringGrid* FGrid = nullptr;
    TqzMemo* FSQLText = nullptr;
    QString FSaveSQL;
    bool FSQLDesign = false;
    TqzGraphicControl* FBackGround = nullptr; // the scrolled surface; owns the table windows
    TqzDesignState FState = dsNormal;
    QPoint FDragStartPos;
    TqzSQLBuildTable* FSelected = nullptr;
    QStringList FPickSortType;
    QStringList FPickGroupType;
    QString FViewName;
    bool FDestroying = false;
};
