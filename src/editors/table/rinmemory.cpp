#include "rinmemory.h"

#include "common/qzdbquery.h"
#include "editors/table/framehost.h"
#include "editors/table/rinmemoryhost.h"

#include "common/qzdbquery.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethod>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumDBVerEx = 12010002;
const QString kNotSpecified = QStringLiteral("未指定");
const QString kNoInMemory = QStringLiteral("NO INMEMORY");
const QString kQueryLow = QStringLiteral("FOR QUERY LOW");

QString sizeParamsKey()
{
    return kSettingsRootKey.toString() + QStringLiteral("\\GUI\\InMEM");
}

enum GridCol { colUse, colName, colComp, colType, colSize, colNotNull, colDefault, colComment, colCount };
const int kColWidths[] = {60, 150, 133, 99, 102, 58, 103};

TqzComboBox* dropDownList(QWidget* parent)
{
    auto* combo = new TqzComboBox(parent);
    combo->SetEditable(false);
    combo->setMaxVisibleItems(20);
    return combo;
}

void selectText(TqzComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void fillCombo(TqzComboBox* combo, const QStringList& items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->Save();
}

// A LONG read as raw bytes by an old client is UTF-16 big-endian text.
QString longText(TqzField& field)
{
    const QVariant value = field.value();
    if (OCIVersion < 1000000000 && value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>((static_cast<uchar>(bytes[i]) << 8) |
                                                static_cast<uchar>(bytes[i + 1])));
        return text.trimmed();
    }
    return field.asString();
}

} // namespace

TfraInMemory::TfraInMemory(QWidget* parent)
    : QFrame(parent)
    , m_qryInMemory(new TqzQuery(this))
    , m_qryLenSem(new TqzQuery(this))
    , m_qryGrant(new TqzQuery(this))
    , m_qryImSize(new TqzQuery(this))
    , m_qryImObjSize(new TqzQuery(this))
    , m_qryImCmpChk(new TqzQuery(this))
    , m_qrySub(new TqzQuery(this))
{
    setObjectName(QStringLiteral("fraInMemory"));
    CreateControls();
    InitCompressionRatioTable(L_wCompInfo);
}

TfraInMemory::~TfraInMemory() = default;

// ---- controls -------------------------------------------------------------------------------

void TfraInMemory::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(CreateTableGroup());
    layout->addWidget(CreateColumnGroup());
    m_lblGrant = new QLabel(
        QStringLiteral("※【IM列ストア】列単位 は権限が不足している為、表示する事が出来ません。"), this);
    m_lblGrant->setObjectName(QStringLiteral("lblGrant"));
    m_lblGrant->setContentsMargins(8, 4, 0, 0);
    m_lblGrant->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblGrant->hide();
    layout->addWidget(m_lblGrant);
    m_pnlColumn = new QWidget(this);
    m_pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
    auto* panel = new QVBoxLayout(m_pnlColumn);
    panel->setContentsMargins(0, 0, 0, 0);
    CreateGrid();
    panel->addWidget(m_grdColumn);
    layout->addWidget(m_pnlColumn, 1);
    layout->addStretch(0);
}

QWidget* TfraInMemory::CreateTableGroup()
{
    m_grpTable = new QGroupBox(QStringLiteral(" "), this);
    m_grpTable->setObjectName(QStringLiteral("grpTable"));
    m_grpTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The check box stands on the group's caption line, as its title.
    m_chkTBLUse = new TqzCheckBox(m_grpTable);
    m_chkTBLUse->setObjectName(QStringLiteral("chkTBLUse"));
    m_chkTBLUse->setText(QStringLiteral("【IM列ストア】表単位"));
    m_chkTBLUse->move(8, 0);
    m_chkTBLUse->adjustSize();
    connect(m_chkTBLUse, &QCheckBox::toggled, this, [this] { UseClick(m_chkTBLUse); });

    auto* layout = new QHBoxLayout(m_grpTable);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(6);
    choices->setVerticalSpacing(4);
    auto addChoice = [&](const char* labelName, const QString& caption, const char* comboName, int row,
                         int col) {
        auto* label = new QLabel(caption, m_grpTable);
        label->setObjectName(QLatin1String(labelName));
        m_tableLabels << label;
        TqzComboBox* combo = dropDownList(m_grpTable);
        combo->setObjectName(QLatin1String(comboName));
        combo->setMinimumWidth(150);
        connect(combo, &QComboBox::activated, this, [this] { MarkModified(); });
        choices->addWidget(label, row, col * 2);
        choices->addWidget(combo, row, col * 2 + 1);
        return combo;
    };
    m_cmbTBLComp = addChoice("lblTBLComp", QStringLiteral("圧縮方法"), "cmbTBLComp", 0, 0);
    m_cmbTBLPriority = addChoice("lblTBLPriority", QStringLiteral("優先度"), "cmbTBLPriority", 1, 0);
    m_cmbTBLDistribute =
        addChoice("lblTBLDistribute", QStringLiteral("DISTRIBUTE句"), "cmbTBLDistribute", 0, 1);
    m_cmbTBLDuplicate = addChoice("lblTBLDuplicate", QStringLiteral("DUPLICATE句"), "cmbTBLDuplicate", 1, 1);
    layout->addLayout(choices);
    layout->addStretch(1);
    layout->addWidget(CreateSizeGroup());
    return m_grpTable;
}

QWidget* TfraInMemory::CreateSizeGroup()
{
    m_grpSize = new QGroupBox(QStringLiteral("ステータス"), m_grpTable);
    m_grpSize->setObjectName(QStringLiteral("grpSize"));
    auto* grid = new QGridLayout(m_grpSize);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto label = [this](const QString& text) { return new QLabel(text, m_grpSize); };
    m_lblRefSize = label(QStringLiteral(" - MB"));
    m_lblRefSize->setObjectName(QStringLiteral("lblRefSize"));
    m_lblRefSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblRefSize->setMinimumWidth(70);
    m_lblSize = label(QStringLiteral(" - MB"));
    m_lblSize->setObjectName(QStringLiteral("lblSize"));
    m_lblSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblSize->setMinimumWidth(70);
    m_txtDataLen = new TqzNumEdit(m_grpSize);
    m_txtDataLen->setObjectName(QStringLiteral("txtDataLen"));
    m_txtDataLen->setText(QStringLiteral("40"));
    m_txtDataLen->setFixedWidth(40);
    m_txtRecCnt = new TqzNumEdit(m_grpSize);
    m_txtRecCnt->setObjectName(QStringLiteral("txtRecCnt"));
    m_txtRecCnt->setText(QStringLiteral("10000"));
    m_txtRecCnt->setFixedWidth(90);
    m_btnGetRecCnt = new QPushButton(QStringLiteral("現在の件数をセット"), m_grpSize);
    m_btnGetRecCnt->setObjectName(QStringLiteral("btnGetRecCnt"));
    m_btnCalcSize = new QPushButton(QStringLiteral("見積"), m_grpSize);
    m_btnCalcSize->setObjectName(QStringLiteral("btnCalcSize"));
    connect(m_btnGetRecCnt, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnGetRecCntClick(); }); });
    connect(m_btnCalcSize, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnCalcSizeClick(); }); });

    grid->addWidget(label(QStringLiteral("見積サイズ")), 0, 0);
    grid->addWidget(m_lblRefSize, 0, 1);
    grid->addWidget(label(QStringLiteral("文字型データ比率")), 0, 2);
    auto* ratio = new QHBoxLayout;
    ratio->setSpacing(2);
    ratio->addWidget(m_txtDataLen);
    ratio->addWidget(label(QStringLiteral("％")));
    ratio->addStretch(1);
    grid->addLayout(ratio, 0, 3);
    grid->addWidget(m_btnCalcSize, 0, 4);
    grid->addWidget(label(QStringLiteral("実サイズ")), 1, 0);
    grid->addWidget(m_lblSize, 1, 1);
    grid->addWidget(label(QStringLiteral("想定レコード数")), 1, 2);
    grid->addWidget(m_txtRecCnt, 1, 3);
    grid->addWidget(m_btnGetRecCnt, 1, 4);

    // The store's usage is read but never shown.
    QLabel* lblImArea = label(QStringLiteral("使用率"));
    m_lblImAreaSize = label(QStringLiteral("- / - MB"));
    m_lblImAreaSize->setObjectName(QStringLiteral("lblImAreaSize"));
    auto* prgImSize = new QProgressBar(m_grpSize);
    auto* btnImRefresh = new QPushButton(QStringLiteral("更新"), m_grpSize);
    btnImRefresh->setObjectName(QStringLiteral("btnImRefresh"));
    connect(btnImRefresh, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnImRefreshClick(); }); });
    for (QWidget* hidden : {static_cast<QWidget*>(lblImArea), static_cast<QWidget*>(m_lblImAreaSize),
                            static_cast<QWidget*>(prgImSize), static_cast<QWidget*>(btnImRefresh)})
        hidden->hide();
    return m_grpSize;
}

QWidget* TfraInMemory::CreateColumnGroup()
{
    m_grpColumn = new QGroupBox(QStringLiteral(" "), this);
    m_grpColumn->setObjectName(QStringLiteral("grpColumn"));
    m_grpColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chkCOLUse = new TqzCheckBox(this);
    m_chkCOLUse->setObjectName(QStringLiteral("chkCOLUse"));
    m_chkCOLUse->setText(QStringLiteral("【IM列ストア】列単位"));
    connect(m_chkCOLUse, &QCheckBox::toggled, this, [this] { UseClick(m_chkCOLUse); });
    auto* layout = new QHBoxLayout(m_grpColumn);
    layout->setContentsMargins(8, 4, 8, 4);
    auto button = [this](const QString& text, const QString& hint, const char* name) {
        auto* b = new QPushButton(text, m_grpColumn);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    m_btnAllSelect = button(QStringLiteral("全選択"), QStringLiteral("[使用]列を全て選択"), "btnAllSelect");
    m_btnAllRelease = button(QStringLiteral("全解除"), QStringLiteral("[使用]列を全て解除"), "btnAllRelease");
    m_lblAllComp = new QLabel(QStringLiteral("圧縮方法"), m_grpColumn);
    m_cmbAllComp = dropDownList(m_grpColumn);
    m_cmbAllComp->setObjectName(QStringLiteral("cmbAllComp"));
    m_cmbAllComp->setMinimumWidth(150);
    m_btnAllComp = button(QStringLiteral("一括適用"), QStringLiteral("全[圧縮]列に適用"), "btnAllComp");
    connect(m_btnAllSelect, &QPushButton::clicked, this, [this] { btnAllSelectClick(); });
    connect(m_btnAllRelease, &QPushButton::clicked, this, [this] { btnAllReleaseClick(); });
    connect(m_btnAllComp, &QPushButton::clicked, this, [this] { btnAllCompClick(); });
    layout->addWidget(m_btnAllSelect);
    layout->addWidget(m_btnAllRelease);
    layout->addSpacing(12);
    layout->addWidget(m_lblAllComp);
    layout->addWidget(m_cmbAllComp);
    layout->addWidget(m_btnAllComp);
    layout->addStretch(1);
    return m_grpColumn;
}

void TfraInMemory::CreateGrid()
{
    m_grdColumn = new TqzStringGrid(m_pnlColumn);
    m_grdColumn->setObjectName(QStringLiteral("grdColumn"));
    m_grdColumn->SetColCount(colCount);
    m_grdColumn->SetFixedRows(1);
    m_grdColumn->SetFixedCols(0);
    m_grdColumn->SetRowCount(2);
    m_grdColumn->verticalHeader()->setDefaultSectionSize(18);
    m_grdColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grdColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grdColumn->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grdColumn->setShowGrid(true);
    m_grdColumn->setTabKeyNavigation(true);
    m_grdColumn->SetHeader({QStringLiteral("使用"), QStringLiteral("項目名"),
                            QStringLiteral("圧縮方法（個別）"), QStringLiteral("型"), QStringLiteral("長さ"),
                            QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント")});
    for (int c = 0; c < colComment; ++c)
        m_grdColumn->SetColWidths(c, kColWidths[c]);
    m_grdColumn->SetEditStyles(colUse, TqzGridEditStyle::geCheckBox);
    m_grdColumn->SetEditStyles(colNotNull, TqzGridEditStyle::geViewCheckBox);
    m_grdColumn->OnSelectCell = [this](TqzStringGrid* grid, int col, int row, bool& canSelect) {
        grdColumnSelectCell(grid, col, row, canSelect);
    };
    m_grdColumn->OnGetPickListitems = [this](int col, int, QStringList& items) {
        if (col == colComp)
            items = L_sColCompLst;
    };
    m_grdColumn->OnSelectListItems = [this](TqzStringGrid* grid, int col, int row, int index) {
        grdColumnSelectListItems(grid, col, row, index);
    };
    m_grdColumn->OnSetEditText = [this](TqzStringGrid* grid, int col, int row, const QString& value) {
        grdColumnSetEditText(grid, col, row, value);
    };
    // The read-only columns (type to comment) are greyed.
    m_grdColumn->OnDrawCell = [](TqzStringGrid* grid, int col, int row, const QRect& rect, QStyle::State,
                                 QPainter* painter) {
        if (row < grid->FixedRows() || col < colType || col == colNotNull)
            return;
        painter->fillRect(rect, QColor(0xE6, 0xE6, 0xE6));
        painter->setPen(QColor(0x5A, 0x5A, 0x5A));
        painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, grid->Cells(col, row));
    };
}

void TfraInMemory::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FrameResize();
    // The column check box stands on the caption line of its group.
    m_chkCOLUse->move(m_grpColumn->mapTo(this, QPoint(8, 0)));
    m_chkCOLUse->adjustSize();
    m_chkCOLUse->raise();
}

void TfraInMemory::FrameResize()
{
    int width = m_grdColumn->viewport()->width();
    for (int w : kColWidths)
        width -= w;
    width -= 10;
    m_grdColumn->SetColWidths(colComment, width < 0 ? 120 : width);
}

// ---- host and connection ----------------------------------------------------------------------

TqzForm* TfraInMemory::OwnerForm() const
{
    return FrameHostForm(this);
}

IObjectWindow* TfraInMemory::ObjectWindow() const
{
    TqzForm* form = OwnerForm();
    return form ? form->OwnerForm() : nullptr;
}

IInMemoryHost* TfraInMemory::Host() const
{
    return dynamic_cast<IInMemoryHost*>(OwnerForm());
}

bool TfraInMemory::Supported() const
{
    IObjectWindow* window = ObjectWindow();
    return window && window->DBVerEx() >= kMinimumDBVerEx;
}

void TfraInMemory::MarkModified()
{
    if (TqzForm* form = OwnerForm())
        form->OnChange();
}

void TfraInMemory::BindQuery(TqzQuery& query) const
{
    IObjectWindow* window = ObjectWindow();
    if (!window)
        Abort();
    if (query.connection() != window->dbsMain())
        query.setConnection(window->dbsMain());
}

void TfraInMemory::OpenDictionary(TqzQuery& query, const QString& sql) const
{
    BindQuery(query);
    // The tablespace query names the object alone; the others its owner, then its name.
    OpenDictionaryQuery(query, sql,
                        sql.contains(QLatin1String(":OWNER")) ? QStringList{FSchema, FObjName}
                                                              : QStringList{FObjName});
}

// ---- properties -------------------------------------------------------------------------------

void TfraInMemory::SetSave(bool value)
{
    if (!Supported())
        return;
    L_bSave = value;
    if (value)
        SaveControls();
    L_bSave = false;
}

void TfraInMemory::SetIsForce(bool value)
{
    if (Supported())
        L_bForce = value;
}

void TfraInMemory::SetIsNewObj(bool value)
{
    if (Supported())
        FNewObj = value;
}

void TfraInMemory::SetIsDropCreate(bool value)
{
    if (Supported())
        L_bDropCreate = value;
}

void TfraInMemory::SaveControls()
{
    m_chkTBLUse->Save();
    m_chkCOLUse->Save();
    for (TqzComboBox* combo : {m_cmbTBLComp, m_cmbTBLPriority, m_cmbTBLDistribute, m_cmbTBLDuplicate})
        combo->Save();
    m_grdColumn->Save();
}

bool TfraInMemory::IsChange() const
{
    return m_chkTBLUse->IsChanged() || m_chkCOLUse->IsChanged() || m_cmbTBLComp->IsChanged() ||
           m_cmbTBLPriority->IsChanged() || m_cmbTBLDistribute->IsChanged() ||
           m_cmbTBLDuplicate->IsChanged() || m_grdColumn->IsChanged();
}

bool TfraInMemory::IsTableOrMView() const
{
    return FObjType == TObjectType::TABLE || FObjType == TObjectType::MVIEW;
}

bool TfraInMemory::IsExistingTableOrMView() const
{
    return IsTableOrMView() && !FNewObj;
}

// ---- queries ----------------------------------------------------------------------------------

QString TfraInMemory::fncGetSQL(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("SELECT INMEMORY AS TBLUSE, INMEMORY_COMPRESSION AS TBLCOMP, "
                              "INMEMORY_PRIORITY AS TBLPRI, INMEMORY_DISTRIBUTE AS TBLDIS, "
                              "INMEMORY_DUPLICATE AS TBLDUP FROM ALL_TABLES "
                              "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
    case 1:
        return QStringLiteral("SELECT COLUMN_NAME AS COLNM, INMEMORY_COMPRESSION AS COLCOMP "
                              "FROM V$IM_COLUMN_LEVEL WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
    case 2:
        return QStringLiteral("SELECT DEF_INMEMORY AS TBLUSE, DEF_INMEMORY_COMPRESSION AS TBLCOMP, "
                              "DEF_INMEMORY_PRIORITY AS TBLPRI, DEF_INMEMORY_DISTRIBUTE AS TBLDIS, "
                              "DEF_INMEMORY_DUPLICATE AS TBLDUP FROM DBA_TABLESPACES "
                              "WHERE TABLESPACE_NAME = :NAME");
    case 5:
        return QStringLiteral(
            "SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, "
            "A.DATA_SCALE, DECODE(A.NULLABLE, 'Y', '', '1') AS NULLABLE, A.DATA_DEFAULT, B.COMMENTS, "
            "A.CHAR_LENGTH, A.CHAR_USED, A.VIRTUAL_COLUMN "
            "FROM ALL_TAB_COLS A LEFT JOIN ALL_COL_COMMENTS B ON A.OWNER = B.OWNER "
            "AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
            "WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.HIDDEN_COLUMN = 'NO' "
            "ORDER BY A.COLUMN_ID");
    default:
        return QString();
    }
}

bool TfraInMemory::CanReadColumnLevel()
{
    if (m_columnLevelDuringLoad)
        return *m_columnLevelDuringLoad;
    bool readable = false;
    try {
        OpenDictionary(*m_qryGrant, fncGetSQL(1));
        readable = true;
    } catch (...) {
    }
    m_qryGrant->close();
    if (m_loading)
        m_columnLevelDuringLoad = readable;
    return readable;
}

// ---- loading ----------------------------------------------------------------------------------

void TfraInMemory::ShowData(TObjectType objectType, const QString& schema, const QString& objName,
                            const QString& ptName, const QString& subPtName, GTIMPTInf& imInf, bool newObj)
{
    if (!OwnerForm() || !Supported())
        return;
    FObjType = objectType;
    FSchema = schema;
    FObjName = objName;
    FPTName = ptName;
    FSubPTName = subPtName;
    FIMInf = imInf;
    FNewObj = newObj;
    // A new object is loaded once, so the user's choices survive later visits of the tab.
    if (newObj && !L_bSave)
        return;
    SetSave(false);
    TqzSqlWaitCursor wait;
    // Whether the user may read the column settings is asked once in a load, not at every
    // control that depends on it.
    m_loading = true;
    struct EndOfLoad
    {
        TfraInMemory& frame;
        ~EndOfLoad()
        {
            frame.m_loading = false;
            frame.m_columnLevelDuringLoad.reset();
        }
    } endOfLoad{*this};
    prcSetTableItems();
    prcSetColumnItems();
    prcShowColumn();
    if (FIMInf.bUsed) {
        m_chkTBLUse->setChecked(true);
        selectText(m_cmbTBLComp, FIMInf.sComp);
        selectText(m_cmbTBLPriority, FIMInf.sPri);
        selectText(m_cmbTBLDistribute, FIMInf.sDis);
        selectText(m_cmbTBLDuplicate, FIMInf.sDup);
        SaveControls();
        prcSetScreenCtrl();
    } else if (FObjType == TObjectType::PARTITION || FObjType == TObjectType::SUBPARTITION) {
        SaveControls();
        prcSetScreenCtrl();
    } else {
        prcLoadSizeParams();
        prcSetScreenCtrl();
        LoadObjectSettings();
        if (IsTableOrMView() && CanReadColumnLevel())
            LoadColumnLevel();
        if (IsTableOrMView())
            ShowImSize();
    }
}

void TfraInMemory::prcSetTableItems()
{
    m_chkTBLUse->setChecked(false);
    fillCombo(m_cmbTBLComp, {kNotSpecified, QStringLiteral("BASIC"), QStringLiteral("NO MEMCOMPRESS"),
                             QStringLiteral("FOR DML"), kQueryLow, QStringLiteral("FOR QUERY HIGH"),
                             QStringLiteral("FOR CAPACITY LOW"), QStringLiteral("FOR CAPACITY HIGH"),
                             QStringLiteral("FOR CAPACITY QUERY"), QStringLiteral("NULL")});
    fillCombo(m_cmbTBLPriority,
              {kNotSpecified, QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH"),
               QStringLiteral("CRITICAL"), QStringLiteral("NONE"), QStringLiteral("NULL")});
    fillCombo(m_cmbTBLDistribute,
              {kNotSpecified, QStringLiteral("AUTO"), QStringLiteral("BY ROWID RANGE"),
               QStringLiteral("BY PARTITION"), QStringLiteral("BY SUBPARTITION"), QStringLiteral("DUPLICATE"),
               QStringLiteral("NONE"), QStringLiteral("NULL")});
    fillCombo(m_cmbTBLDuplicate, {kNotSpecified, QStringLiteral("NO DUPLICATE"), QStringLiteral("DUPLICATE"),
                                  QStringLiteral("DUPLICATE ALL")});
}

void TfraInMemory::prcSetColumnItems()
{
    L_sColCompLst = {kNotSpecified,
                     QStringLiteral("NO MEMCOMPRESS"),
                     QStringLiteral("FOR DML"),
                     kQueryLow,
                     QStringLiteral("FOR QUERY HIGH"),
                     QStringLiteral("FOR CAPACITY LOW"),
                     QStringLiteral("FOR CAPACITY HIGH")};
    m_cmbAllComp->clear();
    m_cmbAllComp->addItems(L_sColCompLst);
    m_cmbAllComp->setCurrentIndex(0);
}

void TfraInMemory::prcShowColumn()
{
    TqzStringGrid* grid = m_grdColumn;
    grid->SetGridMode(TqzGridEditorMode::geAccess);
    grid->SetEditStyles(colComp, TqzGridEditStyle::gePickList);
    grid->Clear();
    grid->SetCol(colComment);
    if (FObjType == TObjectType::TABLE) {
        const QList<QStringList> definitions =
            Host() ? Host()->InMemoryColumnDefinitions() : QList<QStringList>();
        // The editor's grid ends with an empty row of its own, which is not shown.
        if (definitions.size() > 1) {
            grid->SetRowCount(static_cast<int>(definitions.size()));
            for (int i = 0; i + 1 < definitions.size(); ++i) {
                const QStringList& d = definitions.at(i);
                const int row = i + 1;
                grid->SetCells(colUse, row, QStringLiteral("1"));
                grid->SetCells(colName, row, d.value(0));
                grid->SetCells(colComp, row, kNotSpecified);
                for (int c = 1; c <= 5; ++c)
                    grid->SetCells(colComp + c, row, d.value(c));
            }
        }
    } else if (FObjType == TObjectType::MVIEW && !FNewObj) {
        ShowMViewColumns();
    }
    grid->SetCurrentCell(colUse, 1);
    grid->Save();
}

void TfraInMemory::ShowMViewColumns()
{
    OpenDictionary(*m_qryInMemory, fncGetSQL(5));
    m_qryInMemory->fetchAll();
    TqzStringGrid* grid = m_grdColumn;
    grid->SetRowCount(m_qryInMemory->recordCount() + 1);
    BindQuery(*m_qryLenSem);
    const QString semantics = GetNLSLengthSemantics(m_qryLenSem);
    int row = 1;
    for (m_qryInMemory->first(); !m_qryInMemory->eof(); m_qryInMemory->next(), ++row) {
        TqzQuery& q = *m_qryInMemory;
        QString type;
        if (q.fieldByName(QStringLiteral("VIRTUAL_COLUMN")).asString() == QLatin1String("YES")) {
            type = QStringLiteral("VIRTUAL");
        } else {
            const QString owner = q.fieldByName(QStringLiteral("DATA_TYPE_OWNER")).asString();
            if (!owner.trimmed().isEmpty())
                type = QuoteIdentifier(owner) + QLatin1Char('.');
            type += q.fieldByName(QStringLiteral("DATA_TYPE")).asString();
        }
        grid->SetCells(colUse, row, QStringLiteral("1"));
        grid->SetCells(colName, row, q.fieldByName(QStringLiteral("COLUMN_NAME")).asString());
        grid->SetCells(colComp, row, kNotSpecified);
        grid->SetCells(colType, row, type);
        grid->SetCells(colSize, row,
                       FormatColumnSize(type, q.fieldByName(QStringLiteral("DATA_LENGTH")).value(),
                                        q.fieldByName(QStringLiteral("DATA_PRECISION")).value(),
                                        q.fieldByName(QStringLiteral("DATA_SCALE")).value(),
                                        q.fieldByName(QStringLiteral("CHAR_LENGTH")).value(),
                                        q.fieldByName(QStringLiteral("CHAR_USED")).asString(), semantics));
        grid->SetCells(colNotNull, row, q.fieldByName(QStringLiteral("NULLABLE")).asString());
        grid->SetCells(colDefault, row, longText(q.fieldByName(QStringLiteral("DATA_DEFAULT"))));
        grid->SetCells(colComment, row, q.fieldByName(QStringLiteral("COMMENTS")).asString());
    }
    m_qryInMemory->close();
}

void TfraInMemory::LoadObjectSettings()
{
    const bool tablespace = FObjType == TObjectType::TABLESPACE;
    try {
        OpenDictionary(*m_qryInMemory, fncGetSQL(tablespace ? 2 : 0));
    } catch (...) {
        m_qryInMemory->close();
        return;
    }
    if (!m_qryInMemory->eof()) {
        TqzQuery& q = *m_qryInMemory;
        m_chkTBLUse->setChecked(q.fieldByName(QStringLiteral("TBLUSE")).asString() ==
                                QLatin1String("ENABLED"));
        selectText(m_cmbTBLComp, q.fieldByName(QStringLiteral("TBLCOMP")).asString());
        selectText(m_cmbTBLPriority, q.fieldByName(QStringLiteral("TBLPRI")).asString());
        selectText(m_cmbTBLDistribute, q.fieldByName(QStringLiteral("TBLDIS")).asString());
        selectText(m_cmbTBLDuplicate, q.fieldByName(QStringLiteral("TBLDUP")).asString());
        m_chkTBLUse->Save();
        for (TqzComboBox* combo : {m_cmbTBLComp, m_cmbTBLPriority, m_cmbTBLDistribute, m_cmbTBLDuplicate})
            combo->Save();
    }
    m_qryInMemory->close();
}

void TfraInMemory::LoadColumnLevel()
{
    OpenDictionary(*m_qryInMemory, fncGetSQL(1));
    TqzStringGrid* grid = m_grdColumn;
    for (TqzQuery& q = *m_qryInMemory; !q.eof(); q.next()) {
        const QString name = q.fieldByName(QStringLiteral("COLNM")).asString();
        const QString comp = q.fieldByName(QStringLiteral("COLCOMP")).asString();
        for (int row = 1; row < grid->RowCount(); ++row) {
            if (grid->Cells(colName, row) != name)
                continue;
            if (!m_chkTBLUse->isChecked() || comp == kNoInMemory) {
                grid->SetCells(colUse, row, QString());
                grid->SetCells(colComp, row, kNoInMemory);
            } else {
                m_chkCOLUse->setChecked(true);
                grid->SetCells(colUse, row, QStringLiteral("1"));
                grid->SetCells(colComp, row, comp);
            }
            break;
        }
    }
    m_qryInMemory->close();
    m_chkCOLUse->Save();
    grid->Save();
}

// ---- control states ---------------------------------------------------------------------------

void TfraInMemory::prcSetScreenCtrl()
{
    const bool tableOrMView = IsTableOrMView();
    m_grpSize->setVisible(tableOrMView);
    const bool used = m_chkTBLUse->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmbTBLComp, m_cmbTBLPriority, m_cmbTBLDistribute,
                                                      m_cmbTBLDuplicate, m_txtDataLen, m_txtRecCnt,
                                                      m_btnGetRecCnt, m_btnCalcSize})
        w->setEnabled(used);
    for (QLabel* label : m_tableLabels)
        label->setEnabled(used);
    if (used) {
        const bool noColumns = !IsExistingTableOrMView();
        if (noColumns)
            m_chkCOLUse->setChecked(false);
        m_chkCOLUse->setEnabled(!noColumns);
    } else {
        m_chkCOLUse->setEnabled(false);
    }
    const bool existing = IsExistingTableOrMView();
    const bool readable = existing && CanReadColumnLevel();
    m_chkCOLUse->setVisible(readable);
    m_grpColumn->setVisible(readable);
    m_pnlColumn->setVisible(readable);
    m_lblGrant->setVisible(existing && !CanReadColumnLevel());
    const bool columns = m_chkCOLUse->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_grpColumn, m_btnAllSelect, m_btnAllRelease,
                                                      m_lblAllComp, m_cmbAllComp, m_btnAllComp, m_grdColumn})
        w->setEnabled(columns);
    update();
}

void TfraInMemory::UseClick(QObject* sender)
{
    MarkModified();
    if (sender == m_chkTBLUse && !m_chkTBLUse->isChecked())
        m_chkCOLUse->setChecked(false);
    prcSetScreenCtrl();
}

// ---- grid handlers ----------------------------------------------------------------------------

void TfraInMemory::grdColumnSelectCell(TqzStringGrid* grid, int col, int row, bool&)
{
    if (col == colComp && !grid->GetIsNull(colName, row)) {
        grid->SetOptions(grid->Options() | goEditing);
        QGuiApplication::inputMethod()->hide();
    } else {
        grid->SetEditorMode(false);
        grid->SetOptions(grid->Options() & ~goEditing);
    }
}

void TfraInMemory::grdColumnSelectListItems(TqzStringGrid* grid, int col, int row, int index)
{
    // The cell takes the chosen text only when its editor finishes; the choice is the item.
    if (col == colComp)
        grid->SetCells(colUse, row,
                       L_sColCompLst.value(index) == kNoInMemory ? QString() : QStringLiteral("1"));
}

void TfraInMemory::grdColumnSetEditText(TqzStringGrid* grid, int col, int row, const QString& value)
{
    if (col == colUse && row < grid->RowCount()) {
        if (value.trimmed().isEmpty())
            grid->SetCells(colComp, row, kNoInMemory);
        else if (grid->Cells(colComp, row) == kNoInMemory)
            grid->SetCells(colComp, row, kQueryLow);
    }
    if (TqzForm* form = OwnerForm())
        form->SetModified(form->Modified() || grid->GetIsChangedCell(col, row));
}

void TfraInMemory::btnAllSelectClick()
{
    const QString bulk = m_cmbAllComp->currentText();
    const QString table = m_cmbTBLComp->currentText();
    QString comp = bulk;
    if (bulk == kNotSpecified) {
        const bool noColumnForm = table == kNotSpecified || table == QLatin1String("BASIC") ||
                                  table == QLatin1String("NULL") ||
                                  table == QLatin1String("FOR CAPACITY QUERY");
        comp = noColumnForm ? kQueryLow : table;
    }
    for (int row = 1; row < m_grdColumn->RowCount(); ++row) {
        if (!m_grdColumn->Cells(colUse, row).isEmpty())
            continue;
        m_grdColumn->SetCells(colUse, row, QStringLiteral("1"));
        m_grdColumn->SetCells(colComp, row, comp);
    }
    MarkModified();
}

void TfraInMemory::btnAllReleaseClick()
{
    for (int row = 1; row < m_grdColumn->RowCount(); ++row) {
        m_grdColumn->SetCells(colUse, row, QString());
        m_grdColumn->SetCells(colComp, row, kNoInMemory);
    }
    MarkModified();
}

void TfraInMemory::btnAllCompClick()
{
    const QString comp = m_cmbAllComp->currentText();
    for (int row = 1; row < m_grdColumn->RowCount(); ++row) {
        m_grdColumn->SetCells(colUse, row, comp == kNoInMemory ? QString() : QStringLiteral("1"));
        m_grdColumn->SetCells(colComp, row, comp);
    }
    MarkModified();
}

// ---- SQL --------------------------------------------------------------------------------------

TImSourceState TfraInMemory::SourceState() const
{
    TImSourceState s;
    s.ObjType = FObjType;
    s.bNewObj = FNewObj;
    s.bForce = L_bForce;
    s.bDropCreate = L_bDropCreate;
    s.sSchema = FSchema;
    s.sObjName = FObjName;
    s.bTblUse = m_chkTBLUse->isChecked();
    s.bColUse = m_chkCOLUse->isChecked();
    s.bColUseChanged = m_chkCOLUse->IsChanged();
    s.bChanged = IsChange();
    s.sComp = m_cmbTBLComp->currentText();
    s.sPri = m_cmbTBLPriority->currentText();
    s.sDis = m_cmbTBLDistribute->currentText();
    s.sDup = m_cmbTBLDuplicate->currentText();
    s.bTableChoicesChanged = m_cmbTBLComp->IsChanged() || m_cmbTBLPriority->IsChanged() ||
                             m_cmbTBLDistribute->IsChanged() || m_cmbTBLDuplicate->IsChanged();
    for (int row = 1; row < m_grdColumn->RowCount(); ++row)
        s.Columns.append({m_grdColumn->Cells(colUse, row), m_grdColumn->Cells(colName, row),
                          m_grdColumn->Cells(colComp, row), m_grdColumn->GetIsChangedRow(row)});
    s.bGridChanged = m_grdColumn->IsChanged();
    return s;
}

void TfraInMemory::GetSource(QStringList& s)
{
    if (!Supported())
        return;
    if (L_bForce && m_chkTBLUse->isChecked() && m_chkCOLUse->isChecked() && FObjType == TObjectType::MVIEW &&
        L_bDropCreate) {
        const bool sourcePage = Host() && Host()->InMemorySourcePageActive();
        ShowMessageBox(
            sourcePage
                ? QStringLiteral(
                      "MATERIALIZED VIEW の Create 構文により、IM列設定の列情報は表示していません。\r\n"
                      "このまま再作成する場合、再作成完了後にIM列設定の列情報を再設定して下さい。")
                : QStringLiteral(
                      "MATERIALIZED VIEW の Drop → Create 処理により、IM列設定の列情報が初期化されます。\r\n"
                      "処理完了後、IM列設定の列情報を再設定して下さい。"),
            MB_ICONWARNING);
    }
    if (FNewObj && Host()) {
        FSchema = FObjType == TObjectType::TABLESPACE ? QString() : Host()->InMemorySchema();
        FObjName = Host()->InMemoryObjectName();
    }
    BuildInMemorySource(SourceState(), s);
}

// ---- validation -------------------------------------------------------------------------------

QStringList TfraInMemory::KnownColumnNames()
{
    QStringList names;
    if (FObjType == TObjectType::TABLE) {
        if (IInMemoryHost* host = Host())
            for (const QStringList& definition : host->InMemoryColumnDefinitions())
                names << definition.value(0);
    } else if (FObjType == TObjectType::MVIEW) {
        OpenDictionary(*m_qryInMemory, fncGetSQL(5));
        for (; !m_qryInMemory->eof(); m_qryInMemory->next())
            names << m_qryInMemory->fieldByName(QStringLiteral("COLUMN_NAME")).asString();
        m_qryInMemory->close();
    }
    return names;
}

void TfraInMemory::Check()
{
    if (!Supported())
        return;
    const QStringList known = KnownColumnNames();
    if (!m_chkCOLUse->isChecked())
        return;
    const int rows = m_grdColumn->RowCount();
    for (int row = 1; row < rows; ++row) {
        const QString name = m_grdColumn->Cells(colName, row);
        if (!known.contains(name))
            FailCheck(QStringLiteral("未定義の項目名が使用されています。"), colName, row);
        for (int later = row + 1; later < rows; ++later)
            if (m_grdColumn->Cells(colName, later) == name)
                FailCheck(QStringLiteral("項目名が重複しています。"), colName, row);
        if (!name.isEmpty() && m_grdColumn->Cells(colComp, row).isEmpty())
            FailCheck(QStringLiteral("列情報の圧縮方法を指定して下さい。"), colComp, row);
    }
}

void TfraInMemory::FailCheck(const QString& message, int col, int row)
{
    ShowMessageBox(message, MB_ICONWARNING);
    m_grdColumn->setFocus();
    m_grdColumn->SetCurrentCell(col, row);
    Abort();
}

// ---- size estimate ----------------------------------------------------------------------------

void TfraInMemory::prcLoadSizeParams()
{
    if (!AppRegistry.OpenKey(sizeParamsKey(), true))
        return;
    m_txtDataLen->SetValueInt(AppRegistry.GetInteger(QStringLiteral("DataLen"), 40));
    m_txtRecCnt->SetValueInt(AppRegistry.GetInteger(QStringLiteral("RecCnt"), 10000));
    AppRegistry.CloseKey();
}

void TfraInMemory::prcSaveSizeParams()
{
    if (!AppRegistry.OpenKey(sizeParamsKey(), true))
        return;
    AppRegistry.WriteInteger(QStringLiteral("DataLen"), m_txtDataLen->ValueInt());
    AppRegistry.WriteInteger(QStringLiteral("RecCnt"), m_txtRecCnt->ValueInt());
    AppRegistry.CloseKey();
}

void TfraInMemory::btnCalcSizeClick()
{
    prcCalcSize();
    prcSaveSizeParams();
}

qint64 TfraInMemory::fncGetBlockSize()
{
    const QString sql = QStringLiteral(" SELECT TS.BLOCK_SIZE FROM ALL_TABLES AT LEFT JOIN") +
                        (CanReadColumnLevel() ? QStringLiteral(" DBA_TABLESPACES TS")
                                              : QStringLiteral(" USER_TABLESPACES TS")) +
                        QStringLiteral(" ON AT.TABLESPACE_NAME = TS.TABLESPACE_NAME WHERE 0 = 0"
                                       " AND AT.OWNER = :P_OWNER AND AT.TABLE_NAME = :P_TABLE");
    qint64 blockSize = 8192;
    try {
        BindQuery(*m_qrySub);
        m_qrySub->close();
        m_qrySub->setParamCreate(true);
        m_qrySub->setSQL(sql);
        m_qrySub->paramByName(QStringLiteral("P_OWNER")).setAsWideString(FSchema);
        m_qrySub->paramByName(QStringLiteral("P_TABLE")).setAsWideString(FObjName);
        m_qrySub->open();
        if (!m_qrySub->eof()) {
            const qint64 value = m_qrySub->fields(0).asInteger();
            if (value >= 1)
                blockSize = value;
        }
    } catch (...) {
        blockSize = 8192;
    }
    m_qrySub->close();
    return blockSize;
}

void TfraInMemory::prcCalcSize()
{
    TImEstimateInput input;
    input.nBlockSize = fncGetBlockSize();
    input.bColumnLevel = m_chkCOLUse->isChecked();
    input.sTableComp = m_cmbTBLComp->currentText();
    input.eDataLenPercent = m_txtDataLen->ValueFloat();
    input.sRecCount = m_txtRecCnt->text();
    if (IInMemoryHost* host = Host()) {
        input.nPctFree = host->InMemoryPctFree();
        input.nIniTrans = host->InMemoryIniTrans();
    }
    for (int row = 1; row < m_grdColumn->RowCount(); ++row)
        input.Columns.append({m_grdColumn->Cells(colUse, row), m_grdColumn->Cells(colComp, row),
                              m_grdColumn->Cells(colType, row), m_grdColumn->Cells(colSize, row)});
    const qint64 bytes = CalcImSize(input, L_wCompInfo);
    m_lblRefSize->setText(ImEstimateText(bytes));
}

double TfraInMemory::GetCompRate(const QString& compKind, const QString& dataType, int dataLen,
                                 qint64 recCount) const
{
    return ::GetCompRate(L_wCompInfo, compKind, dataType, dataLen, recCount);
}

// ---- status figures ---------------------------------------------------------------------------

void TfraInMemory::ShowImSize()
{
    if (!CanReadColumnLevel()) {
        m_lblGrant->setVisible(true);
        return;
    }
    IObjectWindow* window = ObjectWindow();
    QString areaSql =
        QStringLiteral(" SELECT   SUM(ALLOC_BYTES) AS \"F_ALLOC_SIZE\", SUM(USED_BYTES) AS \"F_USED_SIZE\","
                       " SUM((ALLOC_BYTES - USED_BYTES)) AS \"F_FREE_SIZE\", '' AS \"F_POPULATE_STATUS\" "
                       "FROM V$INMEMORY_AREA");
    if (window->G_wDBType() == dbtCDB)
        areaSql += QStringLiteral(" WHERE CON_ID IN (0,1)");
    try {
        BindQuery(*m_qryImSize);
        m_qryImSize->close();
        m_qryImSize->setParamCreate(false);
        m_qryImSize->setSQL(areaSql);
        m_qryImSize->open();
        if (!m_qryImSize->eof()) {
            const qint64 used = m_qryImSize->fieldByName(QStringLiteral("F_USED_SIZE")).asLargeInt();
            const qint64 alloc = m_qryImSize->fieldByName(QStringLiteral("F_ALLOC_SIZE")).asLargeInt();
            m_lblImAreaSize->setText(FormatImAreaMegabytes(static_cast<double>(used)) + QLatin1Char('/') +
                                     FormatImAreaMegabytes(static_cast<double>(alloc)) +
                                     QStringLiteral("MB"));
        }
    } catch (const std::exception&) {
    }
    m_qryImSize->close();
    try {
        OpenDictionary(
            *m_qryImObjSize,
            QStringLiteral(
                "SELECT   SUM( NVL(INMEMORY_SIZE , 0) ) AS \"INMEMORY_SIZE\" FROM V$IM_SEGMENTS IMS"
                " LEFT JOIN V$PDBS PDB ON IMS.CON_ID = PDB.CON_ID"
                " WHERE OWNER =:OWNER AND SEGMENT_NAME = :NAME"));
        const qint64 size = m_qryImObjSize->eof()
                                ? 0
                                : m_qryImObjSize->fieldByName(QStringLiteral("INMEMORY_SIZE")).asLargeInt();
        m_lblSize->setText(FormatImSize(static_cast<double>(size)));
    } catch (const std::exception&) {
    }
    m_qryImObjSize->close();
    try {
        OpenDictionary(*m_qryImCmpChk,
                       QStringLiteral("SELECT 1 FROM V$IM_SEGMENTS WHERE OWNER =:OWNER"
                                      "   AND SEGMENT_NAME = :NAME   AND POPULATE_STATUS = 'STARTED' "));
        if (!m_qryImCmpChk->eof())
            m_lblSize->setText(QStringLiteral(" ポピュレート中"));
    } catch (const std::exception&) {
    }
    m_qryImCmpChk->close();
}

void TfraInMemory::btnGetRecCntClick()
{
    IObjectWindow* window = ObjectWindow();
    if (!window)
        return;
    try {
        TqzQuery* query =
            window->OpenSQLWithParams(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(FSchema) +
                                          QLatin1Char('.') + QuoteIdentifier(FObjName),
                                      {});
        if (!query->eof())
            m_txtRecCnt->setText(QString::number(query->fields(0).asLargeInt()));
        query->close();
    } catch (const std::exception&) {
    }
}

void TfraInMemory::btnImRefreshClick()
{
    IObjectWindow* window = ObjectWindow();
    if (!window)
        return;
    TqzQuery* query =
        window->OpenSQLWithParams(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(FSchema) +
                                      QLatin1Char('.') + QuoteIdentifier(FObjName),
                                  {});
    query->close();
    ShowImSize();
}
