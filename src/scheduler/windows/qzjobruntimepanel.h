#pragma once

// The run-time group of the JOB and SCHEDULE editors: the run-time type, the start date,
// repeat interval, end date and condition fields, and the queue, file watcher and (for a job)
// named schedule groups; which of them a type shows comes from RunTimeFieldsOf.

#include "scheduler/qzjob.h"
#include "scheduler/windows/qzjobshared.h"
#include "scheduler/windows/schemaobjectgroup.h"

#include <QList>
#include <QObject>

#include <functional>

class QLabel;
class QWidget;
class TqzComboBox;
class TqzDropDownComboBox;
class TqzStrEdit;

class TqzJobRunTimePanel : public QObject
{
public:
    struct Layout
    {
        // The type items in list order; file watchers only from 11.2 on.
        QList<TRunTimeType> Types;
        // The repeat interval stands above the start date (else below it).
        bool RepeatFirst = false;
        // The named schedule group.
        bool WithSchedule = false;
    };

    // track: makes a control one whose edit marks the editor modified.
    TqzJobRunTimePanel(QWidget* parent, const Layout& layout, int dbVerEx,
                       const std::function<void(QWidget*)>& track);

    QGroupBox* grpRunTime() const { return m_grpRunTime; }
    // Shows the fields a run time has.
    void ShowFields(const TqzRunTimeFields& f);
    // Empties the fields and groups a run time lacks.
    void ClearHidden(const TqzRunTimeFields& f);
    // The fields and boxes whose values a load saves.
    QList<QWidget*> TrackedControls() const;

    TqzComboBox* cmbRunTimeType() const { return m_cmbRunTimeType; }
    TqzStrEdit* txtStDate() const { return m_txtStDate; }
    TqzStrEdit* txtRepeat() const { return m_txtRepeat; }
    TqzStrEdit* txtEdDate() const { return m_txtEdDate; }
    TqzStrEdit* txtCond() const { return m_txtCond; }
    QGroupBox* grpQue() const { return m_grpQue; }
    TqzDropDownComboBox* cmbQueSchema() const { return m_grpQue->cmbSchema(); }
    TqzDropDownComboBox* cmbQueObject() const { return m_grpQue->cmbObject(); }
    TqzDropDownComboBox* cmbAgent() const { return m_cmbAgent; }
    QGroupBox* grpFileWatcher() const { return m_grpFileWatcher; }
    TqzDropDownComboBox* cmbFilSchema() const { return m_grpFileWatcher->cmbSchema(); }
    TqzDropDownComboBox* cmbFilObject() const { return m_grpFileWatcher->cmbObject(); }
    QGroupBox* grpSchedule() const { return m_grpSchedule; }
    // Null without the schedule group.
    TqzDropDownComboBox* cmbSchSchema() const { return m_grpSchedule ? m_grpSchedule->cmbSchema() : nullptr; }
    TqzDropDownComboBox* cmbSchObject() const { return m_grpSchedule ? m_grpSchedule->cmbObject() : nullptr; }

private:
    QGroupBox* m_grpRunTime = nullptr;
    TqzComboBox* m_cmbRunTimeType = nullptr;
    QLabel* m_lblStDate = nullptr;
    TqzStrEdit* m_txtStDate = nullptr;
    QLabel* m_lblRepeat = nullptr;
    TqzStrEdit* m_txtRepeat = nullptr;
    QLabel* m_lblEdDate = nullptr;
    TqzStrEdit* m_txtEdDate = nullptr;
    QLabel* m_lblCond = nullptr;
    TqzStrEdit* m_txtCond = nullptr;
    TqzSchemaObjectGroup* m_grpQue = nullptr;
    TqzDropDownComboBox* m_cmbAgent = nullptr;
    TqzSchemaObjectGroup* m_grpFileWatcher = nullptr;
    TqzSchemaObjectGroup* m_grpSchedule = nullptr;
};
