#include "admin/frollback.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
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

TqzComboBox* UnitBox(QWidget* parent, const char* name)
{
    auto* box = new TqzComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
                   QStringLiteral("B")});
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

QString SizeUnitLetter(const QComboBox* unitBox)
{
    switch (unitBox->currentIndex()) {
    case 0:
        return QStringLiteral("T");
    case 1:
        return QStringLiteral("G");
    case 2:
        return QStringLiteral("M");
    case 3:
        return QStringLiteral("K");
    default:
        return QString();
    }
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
    const auto number = [&](const char* name) {
        auto* edit = new TqzNumEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaximumWidth(110);
        WatchChanges(edit);
        return edit;
    };
    const auto unit = [&](const char* name) {
        TqzComboBox* box = UnitBox(page, name);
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

    m_txtInit = number("txtInit");
    m_cmbInit = unit("cmbInit");
    m_txtNext = number("txtNext");
    m_cmbNext = unit("cmbNext");
    grid->addWidget(new QLabel(QStringLiteral("エクステントサイズ"), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("初期"), page), 2, 1);
    auto* init = new QHBoxLayout;
    init->addWidget(m_txtInit);
    init->addWidget(m_cmbInit);
    grid->addLayout(init, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("追加"), page), 2, 3);
    auto* next = new QHBoxLayout;
    next->addWidget(m_txtNext);
    next->addWidget(m_cmbNext);
    grid->addLayout(next, 2, 4);

    m_txtMin = number("txtMin");
    m_txtMax = number("txtMax");
    grid->addWidget(new QLabel(QStringLiteral("エクステント数"), page), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("初期"), page), 3, 1);
    grid->addWidget(m_txtMin, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("最大"), page), 3, 3);
    grid->addWidget(m_txtMax, 3, 4);

    m_txtOptimal = number("txtOptimal");
    m_cmbOptimal = unit("cmbOptimal");
    grid->addWidget(new QLabel(QStringLiteral("最適サイズ"), page), 4, 0);
    auto* optimal = new QHBoxLayout;
    optimal->addWidget(m_txtOptimal);
    optimal->addWidget(m_cmbOptimal);
    grid->addLayout(optimal, 4, 2);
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
                SetSizeEdit(query->fields(2).asString(), m_txtInit, m_cmbInit);
                SetSizeEdit(query->fields(3).asString(), m_txtNext, m_cmbNext);
                m_txtMin->setText(query->fields(5).asString());
                m_txtMax->setText(query->fields(6).asString());
                m_chkOnline->setChecked(query->fields(7).asString() == QLatin1String("ONLINE"));
                const QString optimal = query->fields(8).asString();
                SetSizeEdit(optimal, m_txtOptimal, m_cmbOptimal);
                // No optimal size: the box stays empty (its unit as shown for 0).
                if (optimal.trimmed() == QLatin1String("0"))
                    m_txtOptimal->clear();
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
    for (TqzCustomEdit* edit :
         {static_cast<TqzCustomEdit*>(m_txtInit), static_cast<TqzCustomEdit*>(m_txtNext),
          static_cast<TqzCustomEdit*>(m_txtMin), static_cast<TqzCustomEdit*>(m_txtMax),
          static_cast<TqzCustomEdit*>(m_txtOptimal)})
        edit->Save();
    for (TqzComboBox* box : {m_cmbInit, m_cmbNext, m_cmbOptimal})
        box->Save();
    return true;
}

bool TfrmRBS::IsCreate() const
{
    return TqzAdminEditor::IsCreate() || m_chkPublic->IsChanged() || m_cmbTBS->IsChanged() ||
           m_txtInit->IsChanged() || m_txtMin->IsChanged();
}

void TfrmRBS::GetSourceCreate(QStringList& s)
{
    s << (m_chkPublic->isChecked() ? QStringLiteral("CREATE PUBLIC ROLLBACK SEGMENT ")
                                   : QStringLiteral("CREATE ROLLBACK SEGMENT ")) +
             QuotedName();
    const bool script = SourceMode == smText;
    if ((!script || ScriptOption.TBS) && !m_cmbTBS->currentText().trimmed().isEmpty())
        s << QStringLiteral("TABLESPACE ") + QuoteIdentifier(m_cmbTBS->currentText());
    if (!script || ScriptOption.Storage) {
        QString storage;
        if (!m_txtInit->text().isEmpty())
            storage += QStringLiteral("INITIAL ") + m_txtInit->text() + SizeUnitLetter(m_cmbInit);
        if (!m_txtNext->text().isEmpty())
            storage += QStringLiteral(" NEXT ") + m_txtNext->text() + SizeUnitLetter(m_cmbNext);
        if (!m_txtMin->text().isEmpty())
            storage += QStringLiteral(" MINEXTENTS ") + m_txtMin->text();
        if (!m_txtMax->text().isEmpty())
            storage += QStringLiteral(" MAXEXTENTS ") + m_txtMax->text();
        if (m_txtOptimal->text().toDouble() > 0)
            storage += QStringLiteral(" OPTIMAL ") + m_txtOptimal->text() + SizeUnitLetter(m_cmbOptimal);
        if (!storage.isEmpty())
            s << QStringLiteral("STORAGE(") + storage + QLatin1Char(')');
    }
    s << QStringLiteral("/");
    if (m_chkOnline->isChecked())
        s << StatusStatement(true) << QStringLiteral("/");
}

QString TfrmRBS::StatusStatement(bool online) const
{
    return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuotedName() +
           (online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE"));
}

void TfrmRBS::GetSourceAlter(QStringList& s)
{
    // Online before the storage changes, offline after them.
    const bool status = m_chkOnline->IsChanged();
    if (status && m_chkOnline->isChecked())
        s << StatusStatement(true) << QStringLiteral("/");
    QString storage;
    if ((m_txtInit->IsChanged() || m_cmbInit->IsChanged()) && !m_txtInit->text().isEmpty())
        storage += QStringLiteral("INITIAL ") + m_txtInit->text() + SizeUnitLetter(m_cmbInit);
    if ((m_txtNext->IsChanged() || m_cmbNext->IsChanged()) && !m_txtNext->text().isEmpty())
        storage += QStringLiteral(" NEXT ") + m_txtNext->text() + SizeUnitLetter(m_cmbNext);
    if (m_txtMin->IsChanged() && !m_txtMin->text().isEmpty())
        storage += QStringLiteral(" MINEXTENTS ") + m_txtMin->text();
    if (m_txtMax->IsChanged() && !m_txtMax->text().isEmpty())
        storage += QStringLiteral(" MAXEXTENTS ") + m_txtMax->text();
    if (m_txtOptimal->IsChanged())
        storage += m_txtOptimal->text().isEmpty()
                       ? QStringLiteral(" OPTIMAL NULL")
                       : QStringLiteral(" OPTIMAL ") + m_txtOptimal->text() + SizeUnitLetter(m_cmbOptimal);
    if (!storage.isEmpty())
        s << QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuotedName()
          << QStringLiteral("STORAGE(") + storage + ")" << QStringLiteral("/");
    if (status && !m_chkOnline->isChecked())
        s << StatusStatement(false) << QStringLiteral("/");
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
