#pragma once

// The ROLLBACK SEGMENT editor: public or private, tablespace, storage (extent sizes, extent
// counts, optimal size) and online state of a segment; creates, alters, shrinks, drops, or
// re-creates it. Under automatic undo management it only shows the segment.

#include "admin/qzadmineditor.h"

class QAction;
class QIODevice;
class TqzCheckBox;
class TqzComboBox;
class TqzNumEdit;

class TfrmRBS : public TqzAdminEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a rollback segment (empty name: a new one); an open window of that
    // segment comes to the front instead and the call ends with the quiet stop.
    static TfrmRBS* Create(TfrmObject& owner, const QString& name, TOpenMode mode);
    // Writes the segment's CREATE script; nothing for a segment that does not exist.
    static void GetScript(TfrmObject& owner, const QString& name, QIODevice& stream);

    TqzCheckBox* chkPublic() const { return m_chkPublic; }
    TqzCheckBox* chkOnline() const { return m_chkOnline; }
    TqzDropDownComboBox* cmbTBS() const { return m_cmbTBS; }
    TqzNumEdit* txtInit() const { return m_txtInit; }
    TqzComboBox* cmbInit() const { return m_cmbInit; }
    TqzNumEdit* txtNext() const { return m_txtNext; }
    TqzComboBox* cmbNext() const { return m_cmbNext; }
    TqzNumEdit* txtMin() const { return m_txtMin; }
    TqzNumEdit* txtMax() const { return m_txtMax; }
    TqzNumEdit* txtOptimal() const { return m_txtOptimal; }
    TqzComboBox* cmbOptimal() const { return m_cmbOptimal; }
    QAction* actShrink() const { return m_actShrink; }
    // The database manages undo itself: the window only shows the segment.
    bool UndoAuto() const { return m_undoAuto; }

    void actShrinkExecute();
    void cmbTBSDropDown();
    void OnChange() override;
    void UpdateActions() override;

protected:
    bool LoadDefine() override;
    bool IsCreate() const override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    QStringList DropLines() const override;
    QString ExistenceQuery() const override;
    TqzOfflineStep RecreateOffline() const override;
    QStringList DeleteStatements(const QList<bool>& options) const override;
    QString DeleteStatement(const QList<bool>& options) const override;

private:
    friend class TqzObjEditor;
    explicit TfrmRBS(TfrmObject& owner);
    void BuildDefinePage();
    QString QuotedName() const;
    // ALTER ROLLBACK SEGMENT … ONLINE or OFFLINE.
    QString StatusStatement(bool online) const;

    TqzCheckBox* m_chkPublic = nullptr;
    TqzCheckBox* m_chkOnline = nullptr;
    TqzDropDownComboBox* m_cmbTBS = nullptr;
    TqzNumEdit* m_txtInit = nullptr;
    TqzComboBox* m_cmbInit = nullptr;
    TqzNumEdit* m_txtNext = nullptr;
    TqzComboBox* m_cmbNext = nullptr;
    TqzNumEdit* m_txtMin = nullptr;
    TqzNumEdit* m_txtMax = nullptr;
    TqzNumEdit* m_txtOptimal = nullptr;
    TqzComboBox* m_cmbOptimal = nullptr;
    QAction* m_actShrink = nullptr;
    bool m_undoAuto = false;
    bool m_loadedOnline = false; // online as the last load found it
};

// The letter a statement writes after a size in the unit of the box ("T", "G", "M", "K";
// nothing for bytes or no unit chosen).
QString SizeUnitLetter(const QComboBox* unitBox);
