#pragma once

// The JOB CLASS editor: a job class's resource consumer group, service, logging level, log
// retention and comment. Job classes belong to SYS.

#include "scheduler/windows/qzjobeditor.h"

class TqzComboBox;
class TqzNumEdit;
class TqzStrEdit;

class TfrmJobClass : public TqzJobRecordEditor<TJobClassInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobClass* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                TOpenMode mode);

    TqzStrEdit* txtResource() const { return m_txtResource; }
    TqzStrEdit* txtService() const { return m_txtService; }
    TqzComboBox* cmbLogLevel() const { return m_cmbLogLevel; }
    TqzNumEdit* txtLogHistory() const { return m_txtLogHistory; }
    TqzStrEdit* txtComment() const { return m_txtComment; }

protected:
    void InitControls() override;
    QStringList LoadParams() const override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmJobClass(TfrmObject& owner);
    TJobClassInf Current() const override;
    TJobClassInf Saved() const override;
    void SelectLevel(TJobLevel level);

    TqzStrEdit* m_txtResource = nullptr;
    TqzStrEdit* m_txtService = nullptr;
    TqzComboBox* m_cmbLogLevel = nullptr;
    TqzNumEdit* m_txtLogHistory = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
};
