#pragma once

// The ROLLBACK SEGMENT editor: public or private, tablespace, storage (extent sizes, extent
// counts, optimal size) and online state of a segment; creates, alters, shrinks, drops, or
// re-creates it. Under automatic undo management it only shows the segment.

#include "admin/qzadmineditor.h"

class QAction;
class QGridLayout;
class QIODevice;
class TqzCheckBox;
class TqzComboBox;
class TqzNumEdit;
struct TqzRollbackSize;
struct TqzRollbackValues;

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
    TqzNumEdit* txtInit() const { return m_init.Number; }
    TqzComboBox* cmbInit() const { return m_init.Unit; }
    TqzNumEdit* txtNext() const { return m_next.Number; }
    TqzComboBox* cmbNext() const { return m_next.Unit; }
    TqzNumEdit* txtMin() const { return m_txtMin; }
    TqzNumEdit* txtMax() const { return m_txtMax; }
    TqzNumEdit* txtOptimal() const { return m_optimal.Number; }
    TqzComboBox* cmbOptimal() const { return m_optimal.Unit; }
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
    TqzRollbackValues Values() const;

    // A size box and its unit box.
    struct SizeField
    {
        TqzNumEdit* Number = nullptr;
        TqzComboBox* Unit = nullptr;
        // Shows a byte count in the largest unit that divides it.
        void Load(const QString& bytes) const;
        void Save() const;
        // The size as typed; with unitCounts a changed unit alone is a change too.
        TqzRollbackSize Value(bool unitCounts) const;
    };
    // A number box of the define page that marks the editor changed.
    TqzNumEdit* NumberBox(const char* name);
    // A size field on the define page, its boxes named by `number` and `unit`, laid out in a row.
    SizeField AddSizeField(QGridLayout* grid, int row, int column, const char* number, const char* unit);

    TqzCheckBox* m_chkPublic = nullptr;
    TqzCheckBox* m_chkOnline = nullptr;
    TqzDropDownComboBox* m_cmbTBS = nullptr;
    SizeField m_init;
    SizeField m_next;
    SizeField m_optimal;
    TqzNumEdit* m_txtMin = nullptr;
    TqzNumEdit* m_txtMax = nullptr;
    QAction* m_actShrink = nullptr;
    bool m_undoAuto = false;
    bool m_loadedOnline = false; // online as the last load found it
};

// The letter a statement writes after a size in the unit of the box ("T", "G", "M", "K";
// nothing for bytes or no unit chosen).
QString SizeUnitLetter(const QComboBox* unitBox);
