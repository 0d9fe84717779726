#pragma once

#include "common/qzimptinf.h"
#include "editors/table/rstorageloader.h"
#include "editors/table/rstoragemodel.h"
#include "editors/table/rstoragesql.h"

#include <QMetaType>
#include <QWidget>

#include <functional>
#include <utility>

class IObjectWindow;
class QGroupBox;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TqzCheckBox;
class TqzComboBox;
class TqzForm;
class TqzNumEdit;
class TqzQuery;
class TqzRadioButton;
class TqzStrEdit;
class TqzStringGrid;

Q_DECLARE_METATYPE(GTIMPTObjInf)

// The storage and partitioning page that the table, index, constraint, cluster, materialized
// view and materialized view log editors share. The owner writes the object's own
// attributes into the controls; the frame reads partitions, locality, index organization and
// cluster columns itself, checks the settings and builds the storage clauses and statements
// through the model of rstoragemodel and rstoragesql.
class TfraStorage : public QWidget
{
    Q_OBJECT

public:
    // The In-Memory dialog of one partition or subpartition: true on OK with the settings in
    // the record (TfrmInmemory unless replaced); without it the column cannot be edited.
    using TInMemoryDialog = std::function<bool(
        QWidget* owner, int objType, const QString& schema, const QString& objectName,
        const QString& partition, const QString& subpartition, bool newObject, GTIMPTInf& settings)>;
    // The column picker over a table's columns (TfrmFieldList unless replaced): false when it
    // could not be shown; the columns as chosen, unchanged on cancel.
    using TFieldListDialog = std::function<bool(IObjectWindow* window, const QString& schema,
                                                const QString& table, QStringList& columns)>;
    static TInMemoryDialog InMemoryDialog;
    static TFieldListDialog FieldListDialog;

    explicit TfraStorage(TqzForm* owner);
    ~TfraStorage() override;

    // For an index or constraint owner: the owner and name of the table it belongs to.
    std::function<std::pair<QString, QString>()> BaseTable;

    void Init(const QString& schema, const QString& objectName, bool newObj);
    // Shows the segment's attributes in the default page's controls.
    void ShowMainSegment(const TStorageSegment& segment) { ShowSegment(SegmentControls(), segment); }
    void ShowDefine();
    void Save();
    // Shows the first failed rule, focuses its field and stops quietly.
    void Check();
    bool IsCreate() const;
    void ShowLocalPartInit();
    void ShowClusterColumns();
    void GetSourceCreate(QStringList& source);
    void GetSourceAlterN(QStringList& source) const;
    void GetSourceAlterP(QStringList& source) const;
    void GetSourceAlterM(QStringList& source, bool moveOnline) const;

    TStorageType GetStorageType() const;
    // The frame's values as the model sees them, and those of the last Save.
    TStorageState State() const;
    const TStorageState& SavedState() const { return m_saved; }

    QString TableName;
    TStorageType BaseMode = ptNormal;
    bool isIOT = false;

    // Handlers (Qt signals of the controls are connected to them).
    void cmbStorageTypeChange(bool byUser);
    void OnChange();
    void btnPartInsClick(bool sub);
    void btnPartDelClick(bool sub);
    void btnFieldClick(bool sub);
    void cmbTBSDropDown(TqzComboBox* box);
    void cmbClusterDropDown();
    void cmbClusterExit();
    void chkOverFlowClick();
    void grdEditButtonClick(TqzStringGrid* grid);
    // Whether a cell of a grid can be edited for the object, kind and version.
    bool IsReadOnlyCell(const TqzStringGrid* grid, int col) const;

    // Controls.
    QWidget* pnlStorageType;
    QLabel* lblStorageType;
    TqzComboBox* cmbStorageType;
    TqzCheckBox* chkCache;
    TqzCheckBox* chkLogging;
    TqzCheckBox* chkRowMovement;
    TqzCheckBox* chkCompress;
    QStackedWidget* pagStorage;
    QWidget* tabDefault;
    QWidget* tabPartition;
    QWidget* tabCluster;
    QWidget* tabTemporary;
    TqzComboBox* cmbTBS;
    TqzNumEdit* txtPctFree;
    QLabel* lblPctUsed;
    TqzNumEdit* txtPctUsed;
    QLabel* lblPctUsed2;
    TqzNumEdit* txtTrnInit;
    TqzNumEdit* txtTrnMax;
    TqzNumEdit* txtInit;
    TqzComboBox* cmbInit;
    TqzNumEdit* txtNext;
    TqzComboBox* cmbNext;
    TqzNumEdit* txtMin;
    TqzNumEdit* txtMax;
    TqzNumEdit* txtPctInc;
    QLabel* lblList;
    TqzNumEdit* txtList;
    QLabel* lblListG;
    TqzNumEdit* txtListG;
    QLabel* lblBufPool;
    TqzComboBox* cmbBufPool;
    TqzCheckBox* chkMapping;
    QLabel* lblPctThreshold;
    TqzNumEdit* txtPctThreshold;
    QLabel* lblPctThreshold2;
    TqzCheckBox* chkOverFlow;
    QGroupBox* grpOverFlow;
    TqzComboBox* cmbIOTTBS;
    TqzNumEdit* txtIOTPctFree;
    TqzNumEdit* txtIOTPctUsed;
    TqzNumEdit* txtIOTTrnInit;
    TqzNumEdit* txtIOTTrnMax;
    TqzNumEdit* txtIOTInit;
    TqzComboBox* cmbIOTInit;
    TqzNumEdit* txtIOTNext;
    TqzComboBox* cmbIOTNext;
    TqzNumEdit* txtIOTMin;
    TqzNumEdit* txtIOTMax;
    TqzNumEdit* txtIOTPctInc;
    TqzNumEdit* txtIOTList;
    TqzNumEdit* txtIOTListG;
    TqzComboBox* cmbIOTBufPool;
    QSplitter* splPartition;
    QWidget* pnlPartition;
    TqzStrEdit* txtPartItem;
    QToolButton* btnField;
    QToolButton* btnPartIns;
    QToolButton* btnPartDel;
    TqzStringGrid* grdPartition;
    QWidget* pnlSubPartition;
    TqzStrEdit* txtSubPartItem;
    QToolButton* btnSubField;
    QToolButton* btnSubPartIns;
    QToolButton* btnSubPartDel;
    TqzStringGrid* grdSubPartition;
    QLabel* lblCluster;
    TqzComboBox* cmbCluster;
    QTreeWidget* lstColumn;
    QGroupBox* grpOnCommit;
    TqzRadioButton* rdoTransaction;
    TqzRadioButton* rdoSession;
    TqzQuery* qryLenSem = nullptr; // the owner's, made on first use

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls of one segment: the default page's, or the overflow group's.
    struct TSegmentControls
    {
        TqzComboBox* tablespace;
        TqzNumEdit* pctFree;
        TqzNumEdit* pctUsed;
        TqzNumEdit* trnInit;
        TqzNumEdit* trnMax;
        TqzNumEdit* initial;
        TqzComboBox* initialUnit;
        TqzNumEdit* next;
        TqzComboBox* nextUnit;
        TqzNumEdit* minExtents;
        TqzNumEdit* maxExtents;
        TqzNumEdit* pctIncrease;
        TqzNumEdit* freeLists;
        TqzNumEdit* freeListGroups;
        TqzComboBox* bufferPool;
    };
    TSegmentControls SegmentControls() const;
    TSegmentControls OverflowControls() const;
    static TStorageSegment ReadSegment(const TSegmentControls& controls);
    static void ShowSegment(const TSegmentControls& controls, const TStorageSegment& segment);

    void BuildControls();
    QWidget* BuildDefaultPage();
    QWidget* BuildPartitionPage();
    TqzStringGrid* BuildGrid(const QStringList& header);
    void ConnectChanges();

    IObjectWindow* Window() const;
    TStorageLoader Loader() const;
    std::pair<QString, QString> BaseTableNames() const;
    TStorageSqlContext SqlContext() const;
    void ApplyLoad(const TStorageLoad& load);
    void FillGrid(TqzStringGrid* grid, const std::vector<TStoragePartRow>& rows, int inMemoryCol);
    std::vector<TStoragePartRow> ReadGrid(const TqzStringGrid* grid, int inMemoryCol) const;
    void ClearPartitions();
    void SetOverflowEnabled(bool enabled);
    void MarkModified();
    bool InMemoryUsable() const;
    void ShowPage(QWidget* page);
    void FocusFailure(const TStorageCheckFailure& failure);

    TqzForm* m_owner; // not owned: the editor the frame lies on
    int m_objType = -1;
    QString m_schema;
    QString m_objectName;
    bool m_newObj = true;
    bool m_pctUsedAllowed = true;
    QString m_clusterShown;
    TStorageState m_saved;
};
