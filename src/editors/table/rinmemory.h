#pragma once

#include "common/qzimptinf.h"
#include "editors/table/inmemoryestimate.h"
#include "editors/table/inmemoryratio.h"
#include "editors/table/inmemorysql.h"

#include <QFrame>
#include <QStringList>

#include <optional>

class IInMemoryHost;
class IObjectWindow;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TqzCheckBox;
class TqzComboBox;
class TqzForm;
class TqzNumEdit;
class TqzQuery;
class TqzStringGrid;

// The In-Memory column store settings of one table, materialized view, tablespace, partition or
// subpartition: shows them, writes the SQL that applies them, and estimates and shows the
// object's size in the store. Embedded by the table, materialized view and tablespace editors
// and by the partition dialog; everything it needs of its host goes through the host form
// (its connection window) and IInMemoryHost. Servers before 12.1.0.2 have no column store:
// the frame then loads nothing and writes nothing.
class TfraInMemory : public QFrame
{
    Q_OBJECT

public:
    explicit TfraInMemory(QWidget* parent = nullptr);
    ~TfraInMemory() override;

    void ShowData(TObjectType objectType, const QString& schema, const QString& objName,
                  const QString& ptName, const QString& subPtName, GTIMPTInf& imInf, bool newObj);
    void GetSource(QStringList& s);
    bool IsChange() const;
    // Raises the quiet abort after showing what is wrong with the column settings.
    void Check();
    void prcSetScreenCtrl();

    bool Save() const { return L_bSave; }
    void SetSave(bool value);
    bool IsForce() const { return L_bForce; }
    void SetIsForce(bool value);
    bool IsNewObj() const { return FNewObj; }
    void SetIsNewObj(bool value);
    bool IsDropCreate() const { return L_bDropCreate; }
    void SetIsDropCreate(bool value);

    // The status figures: the store's usage, the object's size or its population.
    void ShowImSize();
    void btnGetRecCntClick();
    void btnImRefreshClick();
    void btnCalcSizeClick();
    void btnAllSelectClick();
    void btnAllReleaseClick();
    void btnAllCompClick();
    double GetCompRate(const QString& compKind, const QString& dataType, int dataLen, qint64 recCount) const;
    const TAryCompInfo& CompInfo() const { return L_wCompInfo; }

    TObjectType ObjType() const { return FObjType; }
    TqzCheckBox* chkTBLUse() const { return m_chkTBLUse; }
    TqzCheckBox* chkCOLUse() const { return m_chkCOLUse; }
    TqzComboBox* cmbTBLComp() const { return m_cmbTBLComp; }
    TqzComboBox* cmbTBLPriority() const { return m_cmbTBLPriority; }
    TqzComboBox* cmbTBLDistribute() const { return m_cmbTBLDistribute; }
    TqzComboBox* cmbTBLDuplicate() const { return m_cmbTBLDuplicate; }
    TqzComboBox* cmbAllComp() const { return m_cmbAllComp; }
    TqzStringGrid* grdColumn() const { return m_grdColumn; }
    QGroupBox* grpTable() const { return m_grpTable; }
    QGroupBox* grpSize() const { return m_grpSize; }
    QGroupBox* grpColumn() const { return m_grpColumn; }
    QWidget* pnlColumn() const { return m_pnlColumn; }
    QLabel* lblGrant() const { return m_lblGrant; }
    QLabel* lblRefSize() const { return m_lblRefSize; }
    QLabel* lblSize() const { return m_lblSize; }
    QLabel* lblImAreaSize() const { return m_lblImAreaSize; }
    TqzNumEdit* txtDataLen() const { return m_txtDataLen; }
    TqzNumEdit* txtRecCnt() const { return m_txtRecCnt; }
    QPushButton* btnGetRecCnt() const { return m_btnGetRecCnt; }
    QPushButton* btnCalcSize() const { return m_btnCalcSize; }
    QPushButton* btnAllSelect() const { return m_btnAllSelect; }
    QPushButton* btnAllRelease() const { return m_btnAllRelease; }
    QPushButton* btnAllComp() const { return m_btnAllComp; }

    // The dictionary queries by kind: 0 object settings, 1 column level, 2 tablespace
    // defaults, 5 columns of a materialized view.
    static QString fncGetSQL(int kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateTableGroup();
    QWidget* CreateSizeGroup();
    QWidget* CreateColumnGroup();
    void CreateGrid();

    TqzForm* OwnerForm() const;
    IObjectWindow* ObjectWindow() const;
    IInMemoryHost* Host() const;
    bool Supported() const;
    void MarkModified();
    void BindQuery(TqzQuery& query) const;
    void OpenDictionary(TqzQuery& query, const QString& sql) const;

    void prcSetTableItems();
    void prcSetColumnItems();
    void prcShowColumn();
    void ShowMViewColumns();
    void LoadObjectSettings();
    void LoadColumnLevel();
    // Whether the user may read V$IM_COLUMN_LEVEL; asked once per load while one is running.
    bool CanReadColumnLevel();
    bool IsTableOrMView() const;
    bool IsExistingTableOrMView() const;
    void SaveControls();
    TImSourceState SourceState() const;
    QStringList KnownColumnNames();
    [[noreturn]] void FailCheck(const QString& message, int col, int row);

    void UseClick(QObject* sender);
    void grdColumnSelectCell(TqzStringGrid* grid, int col, int row, bool& canSelect);
    void grdColumnSelectListItems(TqzStringGrid* grid, int col, int row, int index);
    void grdColumnSetEditText(TqzStringGrid* grid, int col, int row, const QString& value);
    void FrameResize();

    void prcLoadSizeParams();
    void prcSaveSizeParams();
    void prcCalcSize();
    qint64 fncGetBlockSize();

    TObjectType FObjType = TObjectType::NONE;
    QString FSchema;
    QString FObjName;
    QString FPTName;
    QString FSubPTName;
    GTIMPTInf FIMInf;
    bool FNewObj = false;
    QStringList L_sColCompLst;
    bool L_bSave = true;
    // While a load runs: CanReadColumnLevel's answer once asked.
    bool m_loading = false;
    std::optional<bool> m_columnLevelDuringLoad;
    bool L_bForce = false;
    bool L_bDropCreate = false;
    TAryCompInfo L_wCompInfo;

    TqzQuery* m_qryInMemory;
    TqzQuery* m_qryLenSem;
    TqzQuery* m_qryGrant;
    TqzQuery* m_qryImSize;
    TqzQuery* m_qryImObjSize;
    TqzQuery* m_qryImCmpChk;
    TqzQuery* m_qrySub;

    QGroupBox* m_grpTable = nullptr;
    TqzCheckBox* m_chkTBLUse = nullptr;
    TqzComboBox* m_cmbTBLComp = nullptr;
    TqzComboBox* m_cmbTBLPriority = nullptr;
    TqzComboBox* m_cmbTBLDistribute = nullptr;
    TqzComboBox* m_cmbTBLDuplicate = nullptr;
    QList<QLabel*> m_tableLabels;
    QGroupBox* m_grpSize = nullptr;
    QLabel* m_lblRefSize = nullptr;
    QLabel* m_lblSize = nullptr;
    TqzNumEdit* m_txtDataLen = nullptr;
    TqzNumEdit* m_txtRecCnt = nullptr;
    QPushButton* m_btnGetRecCnt = nullptr;
    QPushButton* m_btnCalcSize = nullptr;
    QLabel* m_lblImAreaSize = nullptr;
    QGroupBox* m_grpColumn = nullptr;
    TqzCheckBox* m_chkCOLUse = nullptr;
    QPushButton* m_btnAllSelect = nullptr;
    QPushButton* m_btnAllRelease = nullptr;
    QLabel* m_lblAllComp = nullptr;
    TqzComboBox* m_cmbAllComp = nullptr;
    QPushButton* m_btnAllComp = nullptr;
    QWidget* m_pnlColumn = nullptr;
    TqzStringGrid* m_grdColumn = nullptr;
    QLabel* m_lblGrant = nullptr;
};
