/*
 * Declares an editor that leaves its run-time fields to a shared panel and adds only the comment
 * box itself. The accessors forward to that panel, so callers need not know who owns a control.
 * The base class works through the overrides: controls are filled by InitControls or LoadRow,
 * checked by CheckCompile and read as records through Current and Saved.
 */
#pragma once

// The SCHEDULE editor: a calendar schedule with its repeat interval, or an event schedule
// raised by a queue or (from 11.2) a file watcher, with start and end dates and a comment.

#include "scheduler/windows/qzjobeditor.h"
#include "scheduler/windows/qzjobruntimepanel.h"

class QGroupBox;
class QLabel;
class TqzComboBox;
class TqzDropDownComboBox;
class TqzStrEdit;

class TfrmJobSchedule : public TqzJobRecordEditor<TScheduleInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobSchedule* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                   TOpenMode mode);

    TqzComboBox* cmbRunTimeType() const { return m_runTime->cmbRunTimeType(); }
    TqzStrEdit* txtRepeat() const { return m_runTime->txtRepeat(); }
    TqzStrEdit* txtStDate() const { return m_runTime->txtStDate(); }
    TqzStrEdit* txtEdDate() const { return m_runTime->txtEdDate(); }
    TqzStrEdit* txtCond() const { return m_runTime->txtCond(); }
    TqzDropDownComboBox* cmbQueSchema() const { return m_runTime->cmbQueSchema(); }
    TqzDropDownComboBox* cmbQueObject() const { return m_runTime->cmbQueObject(); }
    TqzDropDownComboBox* cmbAgent() const { return m_runTime->cmbAgent(); }
    TqzDropDownComboBox* cmbFilSchema() const { return m_runTime->cmbFilSchema(); }
    TqzDropDownComboBox* cmbFilObject() const { return m_runTime->cmbFilObject(); }
    TqzStrEdit* txtComment() const { return m_txtComment; }
    QGroupBox* grpQue() const { return m_runTime->grpQue(); }
    QGroupBox* grpFileWatcher() const { return m_runTime->grpFileWatcher(); }

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;

private:
    // The constructor is private, so instances come from Create, which goes through Open.
    friend class TqzObjEditor;
    explicit TfrmJobSchedule(TfrmObject& owner);
    // Takes the item text rather than reading the box, so that it serves both the current and the
    // saved value.
    TRunTimeType RunTimeType(const QString& item) const;
    void SetRunTimeControls();
    TScheduleInf Current() const override;
    TScheduleInf Saved() const override;

    // Set in the constructor; the accessors above use it without a null check.
    TqzJobRunTimePanel* m_runTime = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    // True while code fills the controls, so that the type box's signal does not clear fields
    // midway.
    bool m_loading = false;
};
