#pragma once

// A grid over a query of the sample database. The grid records what the shared model
// classes ask of it.

#include "platform/db/sampletestenv.h"

#include "grid/qzdbgridbase.h"
#include "grid/qzdbgriddatalink.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

namespace gridtest {

class RecordingGrid : public TqzCustomDBGrid
{
public:
    bool isTransposed() const override { return false; }
    void invalidateCurrentRecord() override { ++currentRepaints; }
    void gridKeyDown(int key, Qt::KeyboardModifiers) override { keys << key; }
    void copySelection() override { ++copies; }
    TGridItem* currentItem() const override { return current; }
    TEditStyle editStyle() override { return style; }
    void editButtonClick() override { ++buttonClicks; }
    void updateLayout() override { layoutsFromDataset << layoutFromDataset(); }
    void linkUpdateData() override { ++writeBacks; }
    void linkRecordChanged(TqzField* field) override { recordChanges << (field ? field->fieldName() : "-"); }
    bool linkFocusField(TqzField* field) override
    {
        focusRequests << field->fieldName();
        return acceptFocus;
    }

    QList<bool> layoutsFromDataset;
    int writeBacks = 0;
    QStringList recordChanges;
    QStringList focusRequests;
    bool acceptFocus = true;
    TGridItem* current = nullptr;
    TEditStyle style = TEditStyle::esSimple;
    int buttonClicks = 0;
    int currentRepaints = 0;
    int copies = 0;
    QList<int> keys;
};

class GridFixture : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE PAIR (A VARCHAR2(20), B NUMBER(6))");
        for (int i = 1; i <= 6; ++i)
            exec(QStringLiteral("INSERT INTO PAIR (A, B) VALUES ('r%1', %1)").arg(i));
        exec("COMMIT");
        query.setConnection(main.get());
        source.setDataSet(&query);
        grid.setDataSource(&source);
    }

    void openPairs()
    {
        query.setSQL("SELECT A, B FROM PAIR ORDER BY B");
        query.setUpdateTableName("PAIR");
        query.open();
    }

    // Selects the records at the given 0-based positions, in that order.
    void select(std::initializer_list<int> positions)
    {
        for (int position : positions) {
            query.moveTo(position);
            grid.selectedRecords().setCurrentRowSelected(true);
        }
    }

    QStringList pairs(TqzConnection& connection)
    {
        return rows(connection, "SELECT A || '/' || B FROM PAIR ORDER BY B, A");
    }
    QStringList pairs() { return pairs(*main); }

    TqzQuery query;
    TqzDataSource source;
    RecordingGrid grid;
};

// A shown record grid or transposed grid, focused, over QUAD: twelve records of a key K and
// the texts A, B, C ("a1", "b1", "c1" ...), with the helpers that drive it by real events.
template <class Grid> class QuadGridFixture : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        AllColumnsSelected = false;
        AllRowsSelected = false;
        exec("CREATE TABLE QUAD (K NUMBER(6) PRIMARY KEY, A VARCHAR2(20), B VARCHAR2(20), C VARCHAR2(20))");
        for (int i = 1; i <= 12; ++i)
            exec(QStringLiteral("INSERT INTO QUAD (K, A, B, C) VALUES (%1, 'a%1', 'b%1', 'c%1')").arg(i));
        exec("COMMIT");
        query.setConnection(main.get());
        source.setDataSet(&query);
        grid.setDataSource(&source);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }
    void TearDown() override
    {
        AllColumnsSelected = false;
        AllRowsSelected = false;
        grid.setDataSource(nullptr);
        query.cancel(); // a close would post a record left being edited
        query.close();
        SampleFixture::TearDown();
    }

    void openQuad(bool multiSelect = true)
    {
        if (multiSelect)
            grid.setOptions(grid.options() | dgMultiSelect);
        query.setSQL("SELECT K, A, B, C FROM QUAD ORDER BY K");
        query.setUpdateTableName("QUAD");
        query.open();
    }

    // 0-based record position of the current record.
    int current() const { return query.recordIndex(); }
    // The keys of the selected records, in the list's order.
    QStringList selectedKeys()
    {
        QStringList keys;
        const TBookmark saved = query.bookmark();
        for (int i = 0; i < grid.selectedRecords().Count(); ++i) {
            query.gotoBookmark(grid.selectedRecords().Items(i));
            keys << query.fields(0).asString();
        }
        query.gotoBookmark(saved);
        return keys;
    }
    // A key pressed where the focus is: the grid or its in-place editor.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QTest::keyClick(target, static_cast<Qt::Key>(k), modifiers);
    }
    void wheel(int notches)
    {
        const QPoint at = grid.rect().center();
        QWheelEvent event(at, grid.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&grid, &event);
    }

    TqzQuery query;
    TqzDataSource source;
    Grid grid;
};

} // namespace gridtest
