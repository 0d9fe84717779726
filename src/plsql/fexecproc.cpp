#include "plsql/fexecproc.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzlocalwait.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "grid/qzdbgrid.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "plsql/debugcompile.h"
#include "plsql/execblock.h"
#include "plsql/execparams.h"
#include "plsql/fdebug.h"
#include "shell/cmdline.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kExecProcKey = QStringLiteral("EXECPROC");
const QString kExecProcTitle = QStringLiteral("ストアドプログラム実行");
constexpr int kExecProcImage = 28;
constexpr int kExecDebugImage = 43;
constexpr int kExecExitImage = 42;
constexpr int kExecButtonWidth = 78;
const QSize kExecDesignedSize(730, 404);

bool IsPackageUnit(int type)
{
    return type != otProcedure && type != otFunction && type != otTrigger;
}

QString OutParamText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        return time.time() == QTime(0, 0) ? time.toString(QStringLiteral("yyyy/MM/dd"))
                                          : time.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
    }
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// DEFAULT_VALUE: bytes of big-endian UTF-16 from an old client, else text.
QString ArgumentDefaultText(TqzField& field)
{
    const QVariant value = field.value();
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>((static_cast<uchar>(bytes[i]) << 8) |
                                                static_cast<uchar>(bytes[i + 1])));
        return text.trimmed();
    }
    return field.asString();
}

QVariant NullableFieldValue(TqzField& field)
{
    return field.isNull() ? QVariant() : field.value();
}

} // namespace

TfrmExecProc* TfrmExecProc::Create(TfrmObject& owner, const QString& schema, const QString& objectName,
                                   int objectType)
{
    const QString caption = kExecProcTitle + QStringLiteral(" - ") + schema + QLatin1Char('.') + objectName +
                            QStringLiteral(" @ ") + owner.DatabaseName();
    if (frmMain && frmMain->FindWindow<TfrmExecProc>(caption, true))
        Abort();
    auto* window = new TfrmExecProc(owner, schema, objectName, objectType);
    try {
        window->CreateTaskButton();
        window->SetIconIndex(kExecProcImage);
        window->setWindowTitle(caption);
        window->SetTaskCaption(objectName);
        if (IsPackageUnit(objectType)) {
            QStringList names;
            window->GetSubPrograms(schema, objectName, names);
            window->m_building = true;
            window->m_cmbObj->clear();
            window->m_cmbObj->addItems(names);
            if (!names.isEmpty())
                window->m_cmbObj->setCurrentIndex(0);
            window->m_building = false;
        } else {
            window->m_pnlObj->hide();
            window->m_cmbObj->clear();
        }
        window->ShowParams();
    } catch (...) {
        delete window;
        throw;
    }
    QMdiSubWindow* sub = window->ShowChild();
    if (sub && !sub->isMaximized() && !sub->isMinimized() &&
        !GuiSettings::ReadInt(kExecProcKey, QStringLiteral("Width"), 0)) {
        sub->resize(kExecDesignedSize + (sub->size() - window->size()));
        frmMain->PlaceChildWindow(sub);
    }
    window->m_btnExec->setFocus();
    return window;
}

TfrmExecProc::TfrmExecProc(TfrmObject& owner, const QString& schema, const QString& objectName,
                           int objectType)
    : TqzForm(&owner, kExecProcKey)
    , m_owner(owner)
    , FObjType(objectType)
    , m_schema(schema)
    , m_objectName(objectName)
{
    setObjectName(QStringLiteral("frmExecProc"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("helpContext", 20100);
    SetObjType(objectType);
    BuildControls();
    m_cmbSchema->SetCurrentTextAsIs(schema);
    m_txtName->SetTextAsIs(objectName);
    PaintPersonalColor(*m_pnlPersonalColor, owner);
    ProbeDebugVersion();
    LoadWindowSize();
}

TfrmExecProc::~TfrmExecProc()
{
    if (m_worker) {
        // The run cannot end while the debugger holds it: let the target go, then wait.
        delete FDebug.data();
        m_owner.Session().dbsBG->close();
        m_worker->wait();
        delete m_worker;
    }
    if (m_grdCursor)
        m_grdCursor->setDataSource(nullptr);
}

void TfrmExecProc::BuildControls()
{
    auto& images = TqzImageList::instance();
    m_tolCmd = new QToolBar(this);
    m_tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tolCmd->setIconSize(QSize(16, 16));
    const auto button = [&](const QString& name, const QString& caption, int image) {
        auto* b = new QToolButton(m_tolCmd);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(images.Icon(image));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(kExecButtonWidth);
        m_tolCmd->addWidget(b);
        return b;
    };
    m_btnExec = button(QStringLiteral("btnExec"), QStringLiteral("実行(&E)"), kExecProcImage);
    m_btnDebug = button(QStringLiteral("btnDebug"), QStringLiteral("&DEBUG"), kExecDebugImage);
    m_btnExit = button(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"), kExecExitImage);
    m_btnDebug->setEnabled(false);
    m_tolCmd->addSeparator();
    connect(m_btnExec, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnExecClick(); }); });
    connect(m_btnExit, &QToolButton::clicked, this, &TqzForm::CloseWindow);
    connect(m_btnDebug, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnDebugClick(); }); });

    auto* pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameRow = new QHBoxLayout(pnlName);
    nameRow->setContentsMargins(4, 0, 4, 0);
    m_cmbSchema = new TqzComboBox(pnlName);
    m_cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    m_cmbSchema->SetEditable(true);
    m_cmbSchema->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbSchema->setMinimumWidth(110);
    m_txtName = new TqzStrEdit(pnlName);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtName->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtName->setMinimumWidth(120);
    nameRow->addWidget(new QLabel(QStringLiteral("スキーマ"), pnlName));
    nameRow->addWidget(m_cmbSchema);
    nameRow->addWidget(new QLabel(QStringLiteral("名前"), pnlName));
    nameRow->addWidget(m_txtName, 1);
    pnlName->setEnabled(false);

    m_pnlPersonalColor = NewPersonalColorPanel(this);
    m_pnlPersonalColor->setFixedWidth(24);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_tolCmd);
    headerRow->addWidget(pnlName, 1);
    headerRow->addWidget(m_pnlPersonalColor);

    m_pnlObj = new QWidget(this);
    m_pnlObj->setObjectName(QStringLiteral("pnlObj"));
    auto* objRow = new QHBoxLayout(m_pnlObj);
    objRow->setContentsMargins(4, 2, 4, 2);
    objRow->addWidget(new QLabel(QStringLiteral(" サブプログラム"), m_pnlObj));
    m_cmbObj = new TqzComboBox(m_pnlObj);
    m_cmbObj->setObjectName(QStringLiteral("cmbObj"));
    m_cmbObj->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbObj->setMaxVisibleItems(20);
    objRow->addWidget(m_cmbObj, 1);
    connect(m_cmbObj, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_building)
            RunCommand(this, [this] { cmbObjChange(); });
    });

    auto* pnlParam = new QWidget(this);
    pnlParam->setObjectName(QStringLiteral("pnlParam"));
    m_lstParam = new TqzTreeView(pnlParam);
    m_lstParam->setObjectName(QStringLiteral("lstParam"));
    m_lstParam->setColumnCount(3);
    m_lstParam->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ"), QStringLiteral("値")});
    m_lstParam->header()->resizeSection(0, 200);
    m_lstParam->header()->resizeSection(1, 110);
    m_lstParam->header()->setStretchLastSection(true);
    m_lstParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstParam->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstParam->setStyleSheet(
        QStringLiteral("QTreeView::item:selected { color: white; background: palette(highlight); }"));
    auto* paramLayout = new QVBoxLayout(pnlParam);
    paramLayout->setContentsMargins(0, 0, 0, 0);
    paramLayout->addWidget(m_lstParam);
    m_txtParam = new TqzStrEdit(m_lstParam->viewport());
    m_txtParam->setObjectName(QStringLiteral("txtParam"));
    m_txtParam->setFrame(false);
    m_txtParam->hide();
    m_txtParam->installEventFilter(this);
    m_lstParam->viewport()->installEventFilter(this);
    m_lstParam->installEventFilter(this);
    connect(m_lstParam, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { lstParamChange(current); });
    connect(m_lstParam->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmExecProc::pnlParamResize);
    connect(m_lstParam->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TfrmExecProc::pnlParamResize);
    connect(m_lstParam->header(), &QHeaderView::sectionResized, this, &TfrmExecProc::pnlParamResize);
    connect(m_lstParam, &QTreeWidget::itemExpanded, this, &TfrmExecProc::pnlParamResize);
    connect(m_lstParam, &QTreeWidget::itemCollapsed, this, &TfrmExecProc::pnlParamResize);

    m_txtOutput = new QPlainTextEdit(this);
    m_txtOutput->setObjectName(QStringLiteral("txtOutput"));
    m_txtOutput->setReadOnly(true);
    m_txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtOutput->setPlainText(QStringLiteral(
        "【 デバッグ情報 】\n\nDBMS_OUTPUT.PUT_LINE 関数を利用したデバッグ情報を表示します。"));

    m_qryExec = CreateQuery();
    m_qryExec->setObjectName(QStringLiteral("qryExec"));
    m_qryExec->setReadOnly(true);
    m_qryOutput = CreateQuery();
    m_qryOutput->setObjectName(QStringLiteral("qryOutput"));
    m_qryOutput->setParamCreate(false);
    m_qryOutput->setSQL(QStringLiteral("BEGIN\r\n  DBMS_OUTPUT.GET_LINE(:LINE, :STATUS);\r\nEND;"));
    TqzParam& line = m_qryOutput->params().add(QStringLiteral("LINE"));
    line.setDataType(TFieldType::ftWideString);
    line.setParamType(TParamType::ptOutput);
    line.setSize(4000);
    TqzParam& status = m_qryOutput->params().add(QStringLiteral("STATUS"));
    status.setDataType(TFieldType::ftFloat);
    status.setParamType(TParamType::ptOutput);
    m_qryVarray = CreateQuery();
    m_qryVarray->setObjectName(QStringLiteral("qryVarray"));
    m_qryObjectType = CreateQuery();
    m_qryObjectType->setObjectName(QStringLiteral("qryObjectType"));
    m_qryLenSem = CreateQuery();
    m_qryLenSem->setObjectName(QStringLiteral("qryLenSem"));

    // The rows of a REF CURSOR the program handed back.
    m_dsrCursor = new TqzDataSource(this);
    m_grdCursor = new TqzDBGridV(this);
    m_grdCursor->setObjectName(QStringLiteral("grdCursor"));
    m_grdCursor->setOptions(m_grdCursor->options() & ~(dgEditing | dgAlwaysShowEditor));
    m_grdCursor->setDataSource(m_dsrCursor);
    m_grdCursor->hide();

    m_spl1 = new QSplitter(Qt::Vertical, this);
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_spl1->setChildrenCollapsible(false);
    m_spl1->addWidget(pnlParam);
    m_spl1->addWidget(m_grdCursor);
    m_spl1->addWidget(m_txtOutput);
    m_spl1->setStretchFactor(0, 1);
    m_spl1->setSizes({239, 0, m_outputHeight});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_pnlObj);
    column->addWidget(m_spl1, 1);
}

bool TfrmExecProc::IsPackage() const
{
    return IsPackageUnit(FObjType);
}

int TfrmExecProc::SelectedOverload() const
{
    QStringList names;
    for (int i = 0; i < m_cmbObj->count(); ++i)
        names << m_cmbObj->itemText(i);
    return OverloadNumber(names, m_cmbObj->currentIndex());
}

void TfrmExecProc::GetSubPrograms(const QString& schema, const QString& objectName, QStringList& list)
{
    list.clear();
    TqzQuery* query = nullptr;
    if (m_owner.DBVer() < 120100) {
        query = m_owner.OpenSQLWithParams(
            QStringLiteral(
                "SELECT OBJECT_NAME, OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = "
                ":PACKAGE_NAME GROUP BY OBJECT_NAME, OVERLOAD ORDER BY OBJECT_NAME"),
            {schema, objectName});
    } else {
        QStringList sql{QStringLiteral("SELECT CASE"),
                        QStringLiteral("         WHEN OBJECT_TYPE = ") +
                            QuoteLiteral(QStringLiteral("PACKAGE")) + QStringLiteral(" THEN PROCEDURE_NAME"),
                        QStringLiteral("         ELSE OBJECT_NAME"),
                        QStringLiteral("       END OBJECT_NAME,"),
                        QStringLiteral("       OVERLOAD"),
                        QStringLiteral("FROM   ALL_PROCEDURES"),
                        QStringLiteral("WHERE  OWNER           = :OWNER"),
                        QStringLiteral("AND    OBJECT_NAME     = :NAME"),
                        QStringLiteral("AND    OBJECT_TYPE     = :TYPE")};
        const bool package = FObjType == otPackage || FObjType == otPackageBody;
        if (package)
            sql << QStringLiteral("AND    PROCEDURE_NAME  IS NOT NULL");
        sql << QStringLiteral("GROUP") << QStringLiteral("BY     OBJECT_NAME,")
            << QStringLiteral("       PROCEDURE_NAME,") << QStringLiteral("       OBJECT_TYPE,")
            << QStringLiteral("       OVERLOAD") << QStringLiteral("ORDER")
            << QStringLiteral("BY     OBJECT_NAME,") << QStringLiteral("       PROCEDURE_NAME");
        query = m_owner.OpenSQLWithParams(
            sql.join(QLatin1Char(' ')),
            {schema, objectName, package ? QStringLiteral("PACKAGE") : GetObjectTypeName(FObjType)});
    }
    while (!query->eof()) {
        list << query->fields(0).asString();
        query->next();
    }
    query->close();
}

void TfrmExecProc::cmbObjChange()
{
    // Another subprogram: the last run's cursor rows are not its.
    m_grdCursor->hide();
    m_dsrCursor->setDataSet(nullptr);
    if (m_cmbObj->count() > 0)
        ShowParams();
}

void TfrmExecProc::ShowParams()
{
    m_txtParam->hide();
    FPreNode = nullptr;
    m_building = true;
    const TqzSqlWaitCursor wait;
    struct Reattach
    {
        bool& building;
        ~Reattach() { building = false; }
    } reattach{m_building};

    const bool package = IsPackage();
    const QString subProgram = package ? m_cmbObj->currentText() : m_objectName;
    const int overload = package ? SelectedOverload() : 0;
    QString sql =
        QStringLiteral("SELECT POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, "
                       "DATA_LEVEL, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
        m_owner.VerStr(80000, QStringLiteral("TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, "),
                       QStringLiteral("' ', ' ', ' ', ")) +
        m_owner.VerStr(90000, QStringLiteral("CHAR_USED "), QStringLiteral("' ' ")) +
        QStringLiteral("FROM ALL_ARGUMENTS ");
    QStringList binds{m_schema};
    if (package) {
        sql +=
            QStringLiteral("WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME AND OBJECT_NAME = :SUBNAME "
                           "AND SEQUENCE > 0 ");
        binds << m_objectName << subProgram;
        if (overload > 0) {
            sql += QStringLiteral("AND OVERLOAD = :OVERLOAD ");
            binds << QString::number(overload);
        }
    } else {
        sql += QStringLiteral("WHERE OWNER = :OWNER AND (PACKAGE_NAME IS NULL OR PACKAGE_NAME = OBJECT_NAME) "
                              "AND OBJECT_NAME = :NAME AND SEQUENCE > 0 ");
        binds << m_objectName;
    }
    sql += QStringLiteral("ORDER BY SEQUENCE");

    std::vector<TqzArgumentRow> rows;
    TqzQuery* query = m_owner.OpenSQLWithParams(sql, binds);
    while (!query->eof()) {
        TqzArgumentRow row;
        row.Position = query->fields(0).asString().toInt();
        row.Sequence = query->fields(1).asString().toInt();
        row.ArgumentName = query->fields(2).asString();
        row.DataType = query->fields(3).asString();
        row.DefaultValue = ArgumentDefaultText(query->fields(4));
        row.InOut = query->fields(5).asString();
        row.DataLevel = query->fields(6).asString().toInt();
        row.DataLength = NullableFieldValue(query->fields(7));
        row.DataPrecision = NullableFieldValue(query->fields(8));
        row.DataScale = NullableFieldValue(query->fields(9));
        row.TypeOwner = query->fields(10).asString().trimmed();
        row.TypeName = query->fields(11).asString().trimmed();
        row.TypeSubname = query->fields(12).asString().trimmed();
        row.CharUsed = query->fields(13).asString().trimmed();
        rows.push_back(row);
        query->next();
    }
    query->close();

    TqzParamTreeSource source;
    source.UserName = m_owner.dbsMain()->param(QStringLiteral("User_Name"));
    source.LengthSemantics = GetNLSLengthSemantics(m_qryLenSem);
    source.Varray = [this](const TqzArgumentRow& row) -> std::optional<TqzVarrayShape> {
        OpenDictionaryQuery(
            *m_qryVarray,
            QStringLiteral("SELECT UPPER_BOUND, ELEM_TYPE_NAME FROM ALL_COLL_TYPES WHERE OWNER = "
                           ":OWNER AND TYPE_NAME = :NAME"),
            {row.TypeOwner, row.TypeName}, true);
        std::optional<TqzVarrayShape> shape;
        if (!m_qryVarray->eof())
            shape =
                TqzVarrayShape{m_qryVarray->fields(0).asString().toInt(), m_qryVarray->fields(1).asString()};
        m_qryVarray->close();
        return shape;
    };
    source.Attributes = [this, package, subProgram](const TqzArgumentRow& row) {
        QString text =
            QStringLiteral("SELECT C.ATTR_NAME, C.ATTR_TYPE_NAME, C.LENGTH, C.PRECISION, C.SCALE, "
                           "C.CHAR_USED FROM   ALL_ARGUMENTS       A INNER JOIN ALL_TYPES       B  ON  "
                           "A.TYPE_OWNER    = B.OWNER  AND A.TYPE_NAME     = B.TYPE_NAME INNER JOIN "
                           "ALL_TYPE_ATTRS  C  ON  B.OWNER         = C.OWNER  AND B.TYPE_NAME     = "
                           "C.TYPE_NAME WHERE  A.OWNER       = :POWNER AND    A.OBJECT_NAME = :PNAME AND    "
                           "B.OWNER       = :TOWNER AND    B.TYPE_NAME   = :TNAME ");
        QStringList binds{m_schema, subProgram, row.TypeOwner, row.TypeName};
        if (row.Position == 0) {
            text += QStringLiteral("AND A.ARGUMENT_NAME IS NULL ");
        } else {
            text += QStringLiteral("AND A.ARGUMENT_NAME = :ANAME ");
            binds << row.ArgumentName;
        }
        if (package) {
            text += QStringLiteral("AND A.PACKAGE_NAME = :PACKAGE_NAME ");
            binds << m_objectName;
        }
        text += QStringLiteral("ORDER BY C.ATTR_NO");
        OpenDictionaryQuery(*m_qryObjectType, text, binds, true);
        std::vector<TqzTypeAttribute> attributes;
        // An argument of the name in several overloads gives its attributes once per overload.
        QStringList seen;
        while (!m_qryObjectType->eof()) {
            TqzTypeAttribute attribute;
            attribute.Name = m_qryObjectType->fields(0).asString();
            attribute.TypeName = m_qryObjectType->fields(1).asString();
            attribute.Length = NullableFieldValue(m_qryObjectType->fields(2));
            attribute.Precision = NullableFieldValue(m_qryObjectType->fields(3));
            attribute.Scale = NullableFieldValue(m_qryObjectType->fields(4));
            attribute.CharUsed = m_qryObjectType->fields(5).asString();
            if (!seen.contains(attribute.Name)) {
                seen << attribute.Name;
                attributes.push_back(attribute);
            }
            m_qryObjectType->next();
        }
        m_qryObjectType->close();
        return attributes;
    };
    BuildParamTree(*m_lstParam, rows, source);
}

void TfrmExecProc::CommitValue()
{
    if (FPreNode)
        SetNodeValue(FPreNode, m_txtParam->text());
}

void TfrmExecProc::PlaceEditor()
{
    if (!FPreNode) {
        m_txtParam->hide();
        return;
    }
    const QRect rect = m_lstParam->visualItemRect(FPreNode);
    QHeaderView* header = m_lstParam->header();
    const int left = header->sectionViewportPosition(2);
    const int right = left + header->sectionSize(2);
    const int width = std::min(m_lstParam->viewport()->width(), right) - left;
    m_txtParam->setGeometry(left + 2, rect.top(), std::max(width - 2, 0), rect.height());
}

void TfrmExecProc::lstParamChange(QTreeWidgetItem* node)
{
    if (m_building)
        return;
    CommitValue();
    if (!node) {
        m_txtParam->hide();
        FPreNode = nullptr;
        return;
    }
    FPreNode = node;
    PlaceEditor();
    m_txtParam->setText(NodeValue(node));
    const QString kind = NodeKind(node);
    const bool typed = kind != kKindVarray && kind != kKindRecord &&
                       !(!node->parent() && NodeDeclaredType(node) == QLatin1String("OBJECT"));
    if (!typed) {
        m_txtParam->hide();
        return;
    }
    m_txtParam->show();
    m_txtParam->raise();
    m_txtParam->setFocus();
    m_txtParam->selectAll();
}

void TfrmExecProc::pnlParamResize()
{
    if (!FPreNode) {
        m_txtParam->hide();
        return;
    }
    if (!m_txtParam->isVisible() && !isVisible())
        return;
    PlaceEditor();
}

bool TfrmExecProc::eventFilter(QObject* watched, QEvent* event)
{
    // Placed once the header has stretched its last section to the new width.
    if (watched == m_lstParam->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &TfrmExecProc::pnlParamResize, Qt::QueuedConnection);
    if (watched == m_lstParam && event->type() == QEvent::FocusIn && FPreNode && m_txtParam->isVisible())
        m_txtParam->setFocus();
    if (watched == m_txtParam && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        QTreeWidgetItem* current = m_lstParam->currentItem();
        QTreeWidgetItem* target = nullptr;
        if (current && ((key->key() == Qt::Key_Tab && !shift) || key->key() == Qt::Key_Down))
            target = m_lstParam->itemBelow(current);
        else if (current && (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && shift) ||
                             key->key() == Qt::Key_Up))
            target = m_lstParam->itemAbove(current);
        else
            return TqzForm::eventFilter(watched, event);
        if (target)
            m_lstParam->setCurrentItem(target);
        return true;
    }
    return TqzForm::eventFilter(watched, event);
}

void TfrmExecProc::btnExecClick()
{
    L_DebugErrors.clear();
    CommitValue();
    const TqzSqlWaitCursor wait;
    m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(") + QString::number(AppOption.OutputBuf) +
                       QStringLiteral("); END;"));
    TqzExecTarget target;
    target.Schema = m_cmbSchema->currentText();
    target.UserName = m_owner.dbsMain()->param(QStringLiteral("User_Name"));
    target.Program = m_objectName;
    if (IsPackage())
        target.SubProgram = m_cmbObj->currentText();
    m_grdCursor->hide();
    m_dsrCursor->setDataSet(nullptr);
    const TqzExecStatement statement = MakeSQL(ExecNodes(*m_lstParam), target, false);
    ApplyExecStatement(*m_qryExec, statement);
    if (frmMain)
        frmMain->ShowMessage(QStringLiteral("ストアドプログラム実行中..."), this);
    try {
        if (statement.OpensRows())
            m_qryExec->open();
        else
            m_qryExec->execSQL();
        ExecStatus = esEndComplite;
    } catch (const std::exception& e) {
        ExecStatus = esEndError;
        const QString message = QString::fromUtf8(e.what());
        L_DebugErrors = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ShowMessageBox(message, MB_OK | MB_ICONERROR);
    }
    ShowResult();
}

TfrmDebug* TfrmExecProc::Debugger() const
{
    return FDebug.data();
}

void TfrmExecProc::ProbeDebugVersion()
{
    FMajor = 0;
    FMinor = 0;
    try {
        TqzQuery probe;
        probe.setConnection(m_owner.dbsMain());
        probe.setSQL(QStringLiteral("BEGIN\r\n  DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR);\r\nEND;"));
        for (const char* name : {"MAJOR", "MINOR"}) {
            TqzParam& p = probe.paramByName(QLatin1String(name));
            p.setParamType(TParamType::ptInputOutput);
            p.setDataType(TFieldType::ftInteger);
        }
        probe.execSQL();
        FMajor = probe.paramByName(QStringLiteral("MAJOR")).value().toInt();
        FMinor = probe.paramByName(QStringLiteral("MINOR")).value().toInt();
    } catch (const std::exception&) {
        // Without DBMS_DEBUG (or the right to run it) debugging stays off.
    }
    m_btnDebug->setEnabled(ForceDebug || (DebugVersion() > 2.0 && m_owner.DBVer() >= 80000));
}

void TfrmExecProc::CompileForDebug(bool recompile, bool compileAll)
{
    if (!recompile && !compileAll)
        return;
    TqzQuery query;
    query.setConnection(m_qryExec->connection());
    TCompileObject program;
    program.sOwner = m_cmbSchema->currentText();
    program.sName = m_objectName;
    program.sTypeName = GetObjectTypeName(FObjType);
    const TAryCompileObj list =
        MakeCompileList(program, recompile, compileAll,
                        [&query](const TCompileObject& item) { return ReadDependencies(query, item); });
    for (const QString& sql : CompileStatements(list, m_owner.DBVer()))
        m_owner.ExecuteSQL(sql);
    // The session's package state was made by the code just replaced: without a reset the run
    // would fail with ORA-04068.
    m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_SESSION.RESET_PACKAGE; END;"));
}

void TfrmExecProc::btnDebugClick()
{
    L_DebugErrors.clear();
    CommitValue();
    bool recompile = false;
    bool compileAll = false;
    if (AppOption.DebugDialog) {
        if (ShowCheckMessageBox(QStringLiteral("デバッグ実行を行いますか？"), MB_YESNO | MB_ICONQUESTION,
                                {{QStringLiteral("再コンパイルを行いデバッグ情報を生成する"), &recompile},
                                 {QStringLiteral("サブプログラムを一括コンパイル"), &compileAll}}) != IDYES)
            return;
    } else {
        recompile = AppOption.DebugCompile;
    }
    CompileForDebug(recompile, compileAll);
    m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(") + QString::number(AppOption.OutputBuf) +
                       QStringLiteral("); END;"));
    QString serial;
    try {
        TqzQuery init;
        init.setConnection(m_owner.dbsMain());
        init.setSQL(QStringLiteral("BEGIN\r\n  :RET := DBMS_DEBUG.INITIALIZE;\r\nEND;"));
        TqzParam& ret = init.paramByName(QStringLiteral("RET"));
        ret.setParamType(TParamType::ptInputOutput);
        ret.setDataType(TFieldType::ftWideString);
        ret.setSize(4000);
        init.execSQL();
        serial = ret.asString();
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("デバッグ実行に必要なパッケージが見つかりません。"),
                       MB_OK | MB_ICONERROR);
        return;
    }
    TqzExecTarget target;
    target.Schema = m_cmbSchema->currentText();
    target.UserName = m_owner.dbsMain()->param(QStringLiteral("User_Name"));
    target.Program = m_objectName;
    if (IsPackage())
        target.SubProgram = m_cmbObj->currentText();
    m_grdCursor->hide();
    m_dsrCursor->setDataSet(nullptr);
    const TqzExecStatement statement = MakeSQL(ExecNodes(*m_lstParam), target, true);
    ApplyExecStatement(*m_qryExec, statement);
    // The debugger's session first: the main session is the worker's once it runs.
    try {
        m_owner.Session().OpenBackground();
    } catch (const std::exception&) {
    }
    if (!m_owner.Session().dbsBG->connected()) {
        ShowMessageBox(QStringLiteral("デバッグセッションの接続に失敗しました。"), MB_OK | MB_ICONWARNING);
        return;
    }
    m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;"));
    m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));
    TfrmDebug::TDebugRun run;
    run.Serial = serial;
    run.SubPrgName = target.SubProgram;
    run.DebugVersion = DebugVersion();
    run.PersonalColor = m_pnlPersonalColor->palette().color(QPalette::Window);
    run.OnAbort = [this] { ExecStatus = esEndComplite; };
    run.BreakTarget = [this] { m_owner.dbsMain()->breakExecution(); };
    FDebug = new TfrmDebug(*m_owner.Session().dbsBG, run);
    m_debugWait = std::make_unique<TqzLocalWait>(
        [debugger = FDebug] {
            if (debugger)
                QTimer::singleShot(0, debugger, [debugger] { debugger->EndRun(); });
        },
        TqzLocalWait::Input::Free, QWidgetList{FDebug.data()});
    // The run's end waits for a command of the debugger to end: its box never opens inside one.
    connect(FDebug, &TfrmDebug::CommandEnded, this, &TfrmExecProc::DebugWorkerEnded, Qt::QueuedConnection);
    m_owner.Session().tmrConnect->stop();
    StartDebugWorker(statement.OpensRows(), !statement.Debug);
    if (frmMain) {
        frmMain->ShowMessage(QStringLiteral("ストアドプログラム実行中..."), this);
        frmMain->setEnabled(false);
    }
    FDebug->show();
}

void TfrmExecProc::StartDebugWorker(bool opensRows, bool debugOffAfter)
{
    ExecStatus = esRunning;
    m_workerDone = false;
    m_workerWarning.clear();
    m_workerError.clear();
    m_keepSession = false;
    m_worker = QThread::create([this, opensRows, debugOffAfter] {
        L_DebugErrors.clear();
        try {
            if (opensRows)
                m_qryExec->open();
            else
                m_qryExec->execSQL();
            if (debugOffAfter)
                m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_OFF; END;"));
            ExecStatus = esEndComplite;
        } catch (const std::exception& e) {
            ExecStatus = esEndError;
            const QString message = QString::fromUtf8(e.what());
            if (message.contains(QLatin1String("ORA-06543"))) {
                m_workerWarning = QStringLiteral("デバッグを終了しました。");
            } else {
                // The program failed as in a plain run: the failed call left nothing of its
                // work, the error and its stack are the result, and the session stays.
                m_workerError = message;
                L_DebugErrors = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                // A session that was killed or lost stays as any other such session: its next
                // calls say that it ended.
                const auto* error = dynamic_cast<const EDatabaseError*>(&e);
                m_keepSession = error && error->connectionLost();
                try {
                    if (!m_keepSession)
                        m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_OFF; END;"));
                    m_keepSession = true;
                } catch (const std::exception&) {
                    // A session that cannot switch debugging off is closed with the result.
                }
            }
        }
        m_workerDone = true;
    });
    connect(m_worker, &QThread::finished, this, &TfrmExecProc::DebugWorkerEnded, Qt::QueuedConnection);
    m_worker->start();
}

void TfrmExecProc::DebugWorkerEnded()
{
    if (!m_worker || !m_workerDone || (FDebug && FDebug->Busy()))
        return;
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    m_owner.SetOptionKeepAlive();
    if (!m_workerWarning.isEmpty())
        ShowMessageBox(m_workerWarning, MB_OK | MB_ICONWARNING);
    if (!m_workerError.isEmpty())
        ShowMessageBox(m_workerError, MB_OK | MB_ICONERROR);
    ShowResult();
}

void TfrmExecProc::ListRows(const QString& name)
{
    m_txtOutput->appendPlainText(name + QStringLiteral(" :"));
    if (!m_qryExec->active() || m_qryExec->eof()) {
        m_txtOutput->appendPlainText(QStringLiteral("(レコードが見つかりませんでした)"));
        return;
    }
    QStringList names;
    for (int i = 0; i < m_qryExec->fieldCount(); ++i)
        names << m_qryExec->fields(i).fieldName();
    const QString heading = names.join(QLatin1Char('\t'));
    if (!heading.isEmpty())
        m_txtOutput->appendPlainText(heading);
    while (!m_qryExec->eof()) {
        QStringList values;
        for (int i = 0; i < m_qryExec->fieldCount(); ++i)
            values << m_qryExec->fields(i).asWideString();
        m_txtOutput->appendPlainText(values.join(QLatin1Char('\t')));
        m_qryExec->next();
    }
}

void TfrmExecProc::ShowCursorGrid()
{
    const bool shown = !m_grdCursor->isHidden();
    m_grdCursor->show();
    if (shown)
        return;
    // The grid takes the room the parameters leave, then some of the output's.
    const QList<int> sizes = m_spl1->sizes();
    const int total = sizes.value(0) + sizes.value(1) + sizes.value(2);
    const int rows = static_cast<int>(std::max<size_t>(TqzParamOrder(*m_lstParam).Nodes().size(), 1));
    const int rowHeight = std::max(m_lstParam->sizeHintForRow(0), m_lstParam->fontMetrics().height() + 4);
    constexpr int kGridRoom = 110;
    constexpr int kLeast = 60;
    int tree = std::min(sizes.value(0), m_lstParam->header()->height() + rowHeight * rows + 8);
    // Room to spare is shared between the grid and the output.
    int output = std::max(sizes.value(2), (total - tree) / 2);
    if (total - tree - output < kGridRoom)
        output = std::max(kLeast, total - tree - kGridRoom);
    if (total - tree - output < kGridRoom)
        tree = std::max(kLeast, total - output - kGridRoom);
    m_spl1->setSizes({tree, std::max(total - tree - output, 0), output});
}

void TfrmExecProc::ShowResult()
{
    if (frmMain)
        frmMain->setEnabled(true);
    if (FDebug) {
        FDebug->CloseAfterRun();
        delete FDebug.data();
        if (ExecStatus == esEndError && !m_keepSession)
            m_owner.dbsMain()->close();
    }
    m_debugWait.reset();
    m_txtOutput->clear();
    m_txtOutput->appendPlainText(QStringLiteral("【 実行後パラメータ値 】"));
    const TqzParamOrder order(*m_lstParam);
    bool cursorListed = false;
    for (QTreeWidgetItem* node : order.Nodes()) {
        const QString kind = NodeKind(node);
        if (node->parent() && (kind == kKindRecord || kind == kKindIndexBy || kind == kKindNested))
            continue;
        const QString name = GetDisplayName(node);
        if (!node->parent() && kind == kKindNested) {
            ListRows(name);
            m_qryExec->close();
            m_txtOutput->appendPlainText(QString());
        }
        if (kind == kKindRefCursor) {
            // The first cursor's rows are the statement's result: listed, and shown in the grid.
            if (!cursorListed && ExecStatus == esEndComplite && m_qryExec->active() &&
                m_qryExec->fieldCount() > 0) {
                cursorListed = true;
                ListRows(name);
                m_txtOutput->appendPlainText(QString());
                m_qryExec->first();
                m_dsrCursor->setDataSet(m_qryExec);
                ShowCursorGrid();
            } else if (!cursorListed) {
                m_txtOutput->appendPlainText(name + QStringLiteral(" : (null)"));
            }
            continue;
        }
        const TqzParam* param = m_qryExec->findParam(QString::number(order.IndexOf(node)));
        if (!param)
            continue;
        const QVariant value = param->value();
        if (param->isNull()) {
            m_txtOutput->appendPlainText(name + QStringLiteral(" : (null)"));
        } else if (kind == kKindBoolean) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok && number == 0)
                m_txtOutput->appendPlainText(name + QStringLiteral(" : FALSE"));
            else if (ok && number == 1)
                m_txtOutput->appendPlainText(name + QStringLiteral(" : TRUE"));
        } else if (kind == QLatin1String("CHAR") || kind == QLatin1String("NCHAR")) {
            QString text = OutParamText(value);
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            m_txtOutput->appendPlainText(name + QStringLiteral(" : ") + text);
        } else {
            m_txtOutput->appendPlainText(name + QStringLiteral(" : ") + OutParamText(value));
        }
    }

    m_txtOutput->appendPlainText(QString());
    m_txtOutput->appendPlainText(QStringLiteral("【 DBMS_OUTPUT 値 】"));
    try {
        for (;;) {
            m_qryOutput->execSQL();
            const TqzParam& status = m_qryOutput->paramByName(QStringLiteral("STATUS"));
            if (status.isNull() || status.value().toDouble() != 0)
                break;
            m_txtOutput->appendPlainText(m_qryOutput->paramByName(QStringLiteral("LINE")).asString());
        }
        if (!L_DebugErrors.isEmpty()) {
            m_txtOutput->appendPlainText(QString());
            m_txtOutput->appendPlainText(QStringLiteral("【 デバッグ実行エラー 】"));
            for (const QString& line : std::as_const(L_DebugErrors))
                m_txtOutput->appendPlainText(line);
        }
    } catch (const std::exception&) {
        // A failing GET_LINE only ends the output section.
    }
    m_txtOutput->moveCursor(QTextCursor::Start);

    if (ExecStatus == esEndComplite) {
        m_owner.ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;"));
        ShowMessageBox(QStringLiteral("プログラムを実行しました。"), MB_OK | MB_ICONINFORMATION);
    }
    if (frmMain)
        frmMain->SetDefMessage();
}

void TfrmExecProc::LoadWindowSize()
{
    TqzForm::LoadWindowSize();
    m_outputHeight = GuiSettings::ReadInt(kExecProcKey, QStringLiteral("OutputHeight"), m_outputHeight);
    if (m_spl1) {
        QList<int> sizes = m_spl1->sizes();
        if (sizes.size() == 3) {
            sizes[2] = m_outputHeight;
            m_spl1->setSizes(sizes);
        }
    }
}

void TfrmExecProc::SaveWindowSize()
{
    TqzForm::SaveWindowSize();
    if (m_txtOutput)
        GuiSettings::WriteInt(kExecProcKey, QStringLiteral("OutputHeight"),
                              m_txtOutput->isVisible() ? m_txtOutput->height() : m_outputHeight);
}
