#pragma once

// The SCHEDULE editor: a calendar schedule with its repeat interval, or an event schedule
// raised by a queue or (from 11.2) a file watcher, with start and end dates and a comment.

#include "scheduler/windows/qzjobeditor.h"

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

    TqzComboBox* cmbRunTimeType() const { return m_cmbRunTimeType; }
    TqzStrEdit* txtRepeat() const { return m_txtRepeat; }
    TqzStrEdit* txtStDate() const { return m_txtStDate; }
    TqzStrEdit* txtEdDate() const { return m_txtEdDate; }
    TqzStrEdit* txtCond() const { return m_txtCond; }
    TqzDropDownComboBox* cmbQueSchema() const { return m_cmbQueSchema; }
    TqzDropDownComboBox* cmbQueObject() const { return m_cmbQueObject; }
    TqzDropDownComboBox* cmbAgent() const { return m_cmbAgent; }
    TqzDropDownComboBox* cmbFilSchema() const { return m_cmbFilSchema; }
    TqzDropDownComboBox* cmbFilObject() const { return m_cmbFilObject; }
    TqzStrEdit* txtComment() const { return m_txtComment; }
    QGroupBox* grpQue() const { return m_grpQue; }
    QGroupBox* grpFileWatcher() const { return m_grpFileWatcher; }

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmJobSchedule(TfrmObject& owner);
    TRunTimeType RunTimeType(const QString& item) const;
    void SetRunTimeControls();
    TScheduleInf Current() const override;
    TScheduleInf Saved() const override;

    TqzComboBox* m_cmbRunTimeType = nullptr;
    QLabel* m_lblRepeat = nullptr;
    TqzStrEdit* m_txtRepeat = nullptr;
    TqzStrEdit* m_txtStDate = nullptr;
    TqzStrEdit* m_txtEdDate = nullptr;
    QLabel* m_lblCond = nullptr;
    TqzStrEdit* m_txtCond = nullptr;
    QGroupBox* m_grpQue = nullptr;
    TqzDropDownComboBox* m_cmbQueSchema = nullptr;
    TqzDropDownComboBox* m_cmbQueObject = nullptr;
    TqzDropDownComboBox* m_cmbAgent = nullptr;
    QGroupBox* m_grpFileWatcher = nullptr;
    TqzDropDownComboBox* m_cmbFilSchema = nullptr;
    TqzDropDownComboBox* m_cmbFilObject = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    bool m_loading = false;
};
