#pragma once

// How controls follow a data set: a data source joins one data set to any number of data
// links, and each link receives the data set's notifications and keeps a window of records
// (as many as its control shows) around the data set's current record.

#include <QObject>
#include <QPointer>

#include <vector>

class TqzDataLink;
class TqzField;
class TqzQuery;

// What a data set tells its links.
enum class TDataEvent {
    deFieldChange,     // a field of the current record got a value (info: the field)
    deRecordChange,    // the current record changed as a whole
    deDataSetChange,   // records, order or state changed; re-read everything
    deDataSetScroll,   // the current record moved (info: the distance)
    deLayoutChange,    // fields were added, removed, moved or changed their display
    deUpdateRecord,    // about to post: controls write pending edits into the fields
    deUpdateState,     // edit state changed
    deCheckBrowseMode, // the data set is about to leave edit or insert mode
    deFocusControl,    // a field asks its control for the focus (info: TqzField**)
    deActiveChange     // opened or closed
};

class TqzDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TqzDataSource(QObject* parent = nullptr);
    ~TqzDataSource() override;

    TqzQuery* dataSet() const { return m_dataSet; }
    void setDataSet(TqzQuery* dataSet);

    // Copies of the link list are taken before notifying, so a link may detach itself.
    void notify(TDataEvent event, qintptr info);

private:
    friend class TqzDataLink;
    void addLink(TqzDataLink* link);
    void removeLink(TqzDataLink* link);

    QPointer<TqzQuery> m_dataSet;
    std::vector<TqzDataLink*> m_links; // not owned
};

class TqzDataLink
{
public:
    TqzDataLink();
    virtual ~TqzDataLink();
    TqzDataLink(const TqzDataLink&) = delete;
    TqzDataLink& operator=(const TqzDataLink&) = delete;

    TqzDataSource* dataSource() const { return m_source; }
    void setDataSource(TqzDataSource* source);
    TqzQuery* dataSet() const;

    bool active() const { return m_active; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Links that serve controls are told apart from other links (focus requests go only to
    // them).
    bool visualControl() const { return m_visualControl; }
    void setVisualControl(bool on) { m_visualControl = on; }

    // The record window: bufferCount records starting at the data set's record
    // firstRecord(); the current record lies inside it.
    int bufferCount() const { return m_bufferCount; }
    void setBufferCount(int count);
    int recordCount() const; // records in the window (fewer at the end of the data)
    int activeRecord() const;
    // Points the data set's fields at window record `index` without moving its cursor
    // (what a control does while it paints each row); set the old value back afterwards.
    void setActiveRecord(int index);

    bool bof() const;
    bool eof() const;
    bool editing() const;
    // Puts the data set into edit mode when it may be; true when it is editing now.
    bool edit();
    int moveBy(int distance);
    // Lets every link of the source write its pending edit into the fields.
    void updateRecord();

protected:
    // Notifications; the defaults do nothing.
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}
    virtual void dataSetScrolled(int /*distance*/) { dataSetChanged(); }
    virtual void editingChanged() {}
    virtual void layoutChanged() { dataSetChanged(); }
    virtual void recordChanged(TqzField* /*field*/) {}
    virtual void updateData() {}
    virtual void checkBrowseMode() {}
    virtual void focusControl(TqzField** /*field*/) {}

private:
    friend class TqzDataSource;
    void dataEvent(TDataEvent event, qintptr info);
    void updateActive();
    void syncWindow();

    TqzDataSource* m_source = nullptr; // not owned
    bool m_active = false;
    bool m_readOnly = false;
    bool m_visualControl = false;
    bool m_editing = false;
    bool m_updating = false;
    int m_bufferCount = 1;
    int m_firstRecord = 0;
};
