#pragma once

#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"

#include <QString>

#include <vector>

class TqzCustomDBGrid;

// A grid's link to its data set: the map from data columns (or rows) to fields, and each
// notification of the data set passed to the grid.
class TGridDataLink : public TqzDataLink
{
public:
    explicit TGridDataLink(TqzCustomDBGrid* grid);
    ~TGridDataLink() override;

    // Appends the field of that name (-1 when missing and SparseMap is set; without it a
    // missing name raises the data set's error). Always true.
    bool AddMapping(const QString& fieldName);
    void ClearMapping();
    TqzField* GetFields(int index) const; // null outside the map or for -1
    int MappedFieldIndex(int index) const;
    // True when the data set has no persistent fields (ours never do) and, with SparseMap,
    // every name was found.
    bool DefaultFields() const;
    int FieldCount() const { return m_fieldCount; }
    bool SparseMap() const { return m_sparseMap; }
    void setSparseMap(bool on) { m_sparseMap = on; }
    void Modified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    // With a pending edit, re-reads the record into the grid; otherwise cancels the edit.
    void Reset();

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled(int distance) override;
    void editingChanged() override;
    void layoutChanged() override;
    void recordChanged(TqzField* field) override;
    void updateData() override;
    void checkBrowseMode() override;
    void focusControl(TqzField** field) override;

private:
    TqzCustomDBGrid* m_grid; // not owned
    int m_fieldCount = 0;
    std::vector<int> m_fieldMap;
    bool m_modified = false;
    bool m_inUpdateData = false;
    bool m_sparseMap = false;
};

// The selected records of a grid: their bookmarks, kept in the data set's record order
// whatever order they were selected in, so that testing one record is a bisection.
class TBookmarkList
{
public:
    explicit TBookmarkList(TqzCustomDBGrid* grid);

    int Count() const { return static_cast<int>(m_list.size()); }
    const TBookmark& Items(int index) const { return m_list.at(index); }
    // Whether the bookmark is listed; index receives its position or where it would go.
    bool Find(const TBookmark& item, int& index);
    int IndexOf(const TBookmark& item);
    bool CurrentRowSelected();
    void setCurrentRowSelected(bool selected);
    void Clear();
    // Lists every record of the result: walks them all from the first (fetching the whole
    // result) with the controls detached, and stays on the last.
    void SelectAll();
    // Deletes every selected record from the data set, last first. A failure stops the
    // loop; the records not yet deleted stay listed.
    void Delete();
    // Drops the entries whose records are gone; true when one was dropped.
    bool Refresh();
    void LinkChanged(bool active);
    TBookmark CurrentBookmark() const;

private:
    TqzQuery* dataSet() const;
    void listChanged();

    std::vector<TBookmark> m_list;
    TqzCustomDBGrid* m_grid; // not owned
    // The bookmark last searched for. Compared by its bytes: a freed bookmark's storage can
    // come back for another one, so identity alone could answer for the wrong record.
    TBookmark m_cache;
    int m_cacheIndex = -1;
    bool m_cacheFind = false;
    bool m_linkActive = false;
};
