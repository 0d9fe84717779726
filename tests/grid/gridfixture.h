#pragma once

// A grid over a query of the sample database. The grid records what the shared model
// classes ask of it.

#include "platform/db/sampletestenv.h"

#include "grid/qzdbgridbase.h"
#include "grid/qzdbgriddatalink.h"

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

} // namespace gridtest
