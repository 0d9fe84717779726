#include "admin/frollback.h"

#include "admin/rollbackddl.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzsqlclause.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

const QString kRBSQuery =
    QStringLiteral("SELECT R.OWNER, R.TABLESPACE_NAME, R.INITIAL_EXTENT, R.NEXT_EXTENT, R.PCT_INCREASE, "
                   "R.MIN_EXTENTS, R.MAX_EXTENTS, R.STATUS, NVL(V.OPTSIZE, 0) FROM DBA_ROLLBACK_SEGS R, "
                   "V$ROLLSTAT V WHERE R.SEGMENT_NAME = :NAME AND R.SEGMENT_ID = V.USN(+)");
constexpr int kShrinkVersion = 70200;

} // namespace

void TfrmRBS::SizeField::Load(const QString& bytes) const
{
    SetSizeEdit(bytes, Number, Unit);
}

void TfrmRBS::SizeField::Save() const
{
    Number->Save();
    Unit->Save();
}

TqzRollbackSize TfrmRBS::SizeField::Value(bool unitCounts) const
{
    return {Number->text(), Unit->currentText(), Number->IsChanged() || (unitCounts && Unit->IsChanged())};
}

TqzNumEdit* TfrmRBS::NumberBox(const char* name)
{
    auto* edit = new TqzNumEdit(tabDefine());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(110);
    WatchChanges(edit);
    return edit;
}

TfrmRBS::SizeField TfrmRBS::AddSizeField(QGridLayout* grid, int row, int column, const char* number,
                                         const char* unit)
{
    SizeField field;
    field.Number = NumberBox(number);
    field.Unit = new TqzComboBox(tabDefine());
    field.Unit->setObjectName(QString::fromLatin1(unit));
    field.Unit->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                          QStringLiteral("KB"), QStringLiteral("B")});
    field.Unit->setCurrentIndex(-1);
    WatchChanges(field.Unit);
    auto* layout = new QHBoxLayout;
    layout->addWidget(field.Number);
    layout->addWidget(field.Unit);
    grid->addLayout(layout, row, column);
    return field;
}

QString SizeUnitLetter(const QComboBox* unitBox)
{
    return SizeClauseLetter(unitBox->currentText());
}

const TqzEditorKind& TfrmRBS::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("ROLLBACK SEGMENT"),
                                    otRollbackSegment,
                                    QStringLiteral("RBS"),
                                    40700,
                                    QSize(560, 300),
                                    false};
    return kind;
}

TfrmRBS* TfrmRBS::Create(TfrmObject& owner, const QString& name, TOpenMode mode)
{
    return Open<TfrmRBS>(EditorKind(), owner, QString(), name, mode, [](TfrmRBS& built) {
        built.m_undoAuto = CheckAutoUndo(built.CreateQuery(), false);
    });
}

void TfrmRBS::GetScript(TfrmObject& owner, const QString& name, QIODevice& stream)
{
    WriteScript(new TfrmRBS(owner), QString(), name, stream);
}

TfrmRBS::TfrmRBS(TfrmObject& owner)
    : TqzAdminEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmRBS"));
    m_actShrink = NewAction(QStringLiteral("actShrink"), QStringLiteral("縮小(&S)"),
                            QStringLiteral("ロールバックセグメントを縮小します。"), 36);
    connect(m_actShrink, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actShrinkExecute(); }); });
    AddToolAction(m_actShrink);
    mnuObject()->insertAction(actDelete(), m_actShrink);
    BuildDefinePage();
}

void TfrmRBS::BuildDefinePage()
{
    QWidget* page = tabDefine();
    auto* grid = new QGridLayout;
    const auto check = [&](const char* name, const QString& caption) {
        auto* box = new TqzCheckBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        WatchChanges(box);
        return box;
    };
    m_chkPublic = check("chkPublic", QStringLiteral("パブリック"));
    m_chkOnline = check("chkOnline", QStringLiteral("オンライン"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_chkPublic);
    checks->addWidget(m_chkOnline);
    checks->addStretch(1);
    grid->addLayout(checks, 0, 0, 1, 6);

    m_cmbTBS = new TqzDropDownComboBox(page);
    m_cmbTBS->setObjectName(QStringLiteral("cmbTBS"));
    m_cmbTBS->SetEditable(true);
    m_cmbTBS->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbTBS->setMinimumWidth(200);
    m_cmbTBS->setMaximumWidth(260);
    m_cmbTBS->OnDropDown = [this] { RunCommand(this, [this] { cmbTBSDropDown(); }); };
    WatchChanges(m_cmbTBS);
    grid->addWidget(new QLabel(QStringLiteral("表領域"), page), 1, 0);
    grid->addWidget(m_cmbTBS, 1, 1, 1, 5);

    m_init = AddSizeField(grid, 2, 2, "txtInit", "cmbInit");
    m_next = AddSizeField(grid, 2, 4, "txtNext", "cmbNext");
    grid->addWidget(new QLabel(QStringLiteral("エクステントサイズ"), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("初期"), page), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("追加"), page), 2, 3);

    m_txtMin = NumberBox("txtMin");
    m_txtMax = NumberBox("txtMax");
    grid->addWidget(new QLabel(QStringLiteral("エクステント数"), page), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("初期"), page), 3, 1);
    grid->addWidget(m_txtMin, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("最大"), page), 3, 3);
    grid->addWidget(m_txtMax, 3, 4);

    m_optimal = AddSizeField(grid, 4, 2, "txtOptimal", "cmbOptimal");
    grid->addWidget(new QLabel(QStringLiteral("最適サイズ"), page), 4, 0);
    grid->setColumnStretch(5, 1);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(grid);
    column->addStretch(1);
}

QString TfrmRBS::QuotedName() const
{
    return QuoteIdentifier(ObjectName());
}

bool TfrmRBS::LoadDefine()
{
    if (!IsNew()) {
        TqzQuery* query = Owner().OpenSQLWithParams(kRBSQuery, {ObjectName()});
        bool found = false;
        try {
            found = !query->eof();
            if (found) {
                m_chkPublic->setChecked(query->fields(0).asString() == QLatin1String("PUBLIC"));
                m_cmbTBS->SetCurrentTextAsIs(query->fields(1).asString());
                m_init.Load(query->fields(2).asString());
                m_next.Load(query->fields(3).asString());
                m_txtMin->setText(query->fields(5).asString());
                m_txtMax->setText(query->fields(6).asString());
                m_chkOnline->setChecked(query->fields(7).asString() == QLatin1String("ONLINE"));
                const QString optimal = query->fields(8).asString();
                m_optimal.Load(optimal);
                // No optimal size: the box stays empty (its unit as shown for 0).
                if (optimal.trimmed() == QLatin1String("0"))
                    m_optimal.Number->clear();
            }
        } catch (...) {
            query->close();
            throw;
        }
        query->close();
        if (!found)
            return false;
    }
    m_loadedOnline = m_chkOnline->isChecked();
    m_chkPublic->Save();
    m_chkOnline->Save();
    m_cmbTBS->Save();
    for (const SizeField* field : {&m_init, &m_next, &m_optimal})
        field->Save();
    m_txtMin->Save();
    m_txtMax->Save();
    return true;
}

bool TfrmRBS::IsCreate() const
{
    return TqzAdminEditor::IsCreate() || m_chkPublic->IsChanged() || m_cmbTBS->IsChanged() ||
           m_init.Number->IsChanged() || m_txtMin->IsChanged();
}

TqzRollbackValues TfrmRBS::Values() const
{
    TqzRollbackValues v;
    v.Name = ObjectName();
    v.Public = m_chkPublic->isChecked();
    v.Online = m_chkOnline->isChecked();
    v.OnlineChanged = m_chkOnline->IsChanged();
    v.Tablespace = m_cmbTBS->currentText();
    v.Initial = m_init.Value(true);
    v.Next = m_next.Value(true);
    v.Optimal = m_optimal.Value(false);
    v.MinExtents = m_txtMin->text();
    v.MinExtentsChanged = m_txtMin->IsChanged();
    v.MaxExtents = m_txtMax->text();
    v.MaxExtentsChanged = m_txtMax->IsChanged();
    return v;
}

void TfrmRBS::GetSourceCreate(QStringList& s)
{
    const bool script = SourceMode == smText;
    s << RollbackCreateLines(Values(), !script || ScriptOption.TBS, !script || ScriptOption.Storage);
}

QString TfrmRBS::StatusStatement(bool online) const
{
    return RollbackStatusStatement(ObjectName(), online);
}

void TfrmRBS::GetSourceAlter(QStringList& s)
{
    s << RollbackAlterLines(Values());
}

QStringList TfrmRBS::DropLines() const
{
    return {StatusStatement(false), QStringLiteral("/"),
            QStringLiteral("DROP ROLLBACK SEGMENT ") + QuotedName(), QStringLiteral("/")};
}

TqzAdminEditor::TqzOfflineStep TfrmRBS::RecreateOffline() const
{
    return {StatusStatement(false), m_loadedOnline ? StatusStatement(true) : QString()};
}

QString TfrmRBS::ExistenceQuery() const
{
    return QStringLiteral("SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = :NAME");
}

QStringList TfrmRBS::DeleteStatements(const QList<bool>& options) const
{
    // An online segment cannot be dropped: it is taken offline first.
    return {StatusStatement(false), DeleteStatement(options)};
}

QString TfrmRBS::DeleteStatement(const QList<bool>& /*options*/) const
{
    return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuotedName();
}

void TfrmRBS::actShrinkExecute()
{
    if (!m_actShrink->isEnabled())
        return;
    if (ShowMessageBox(QStringLiteral("最適サイズに縮小しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Owner().ExecuteSQL(QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuotedName() + QStringLiteral(" SHRINK"));
}

void TfrmRBS::cmbTBSDropDown()
{
    QStringList tablespaces;
    Owner().GetTBS(tablespaces);
    tablespaces.sort();
    FillDropDown(m_cmbTBS, tablespaces);
}

void TfrmRBS::OnChange()
{
    if (!m_undoAuto)
        TqzAdminEditor::OnChange();
}

void TfrmRBS::UpdateActions()
{
    TqzAdminEditor::UpdateActions();
    if (!m_actShrink)
        return;
    actCompile()->setEnabled(actCompile()->isEnabled() && !m_undoAuto);
    actDelete()->setEnabled(actDelete()->isEnabled() && !m_undoAuto);
    m_actShrink->setEnabled(Owner().DBVer() >= kShrinkVersion && !Modified() && !IsNew() && !m_undoAuto);
}
