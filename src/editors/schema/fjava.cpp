/*
 * Loads Java classes and resources into the database through two editors that share one base.
 * TfrmJavaObject owns the directory list, the file name and the privileges page, with their checks
 * and the drop and grant lines; TfrmJavaC and TfrmJavaR add only their kind and their create
 * lines. Since the base LoadDefine succeeds for new objects alone, the two differ on existing
 * ones: the class editor lets its first load pass, the resource editor does not.
 */
#include "editors/schema/fjava.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "editors/schema/javaddl.h"
#include "editors/schema/schemaform.h"
#include "editors/table/rgrant.h"
#include "shell/eabort.h"

#include <QGridLayout>

namespace {

const QString kLoadFailed = QStringLiteral("定義情報を読み込めませんでした。");

} // namespace

TfrmJavaObject::TfrmJavaObject(TfrmObject& owner, const TqzEditorKind& kind)
    : TqzObjEditor(owner, kind)
{
    BuildDefinePage();
}

void TfrmJavaObject::BuildDefinePage()
{
    m_grid = AddDefinePanel(tabDefine());
    QWidget* pnlDefine = m_grid->parentWidget();
    m_cmbDirectory = new TqzDropDownComboBox(pnlDefine);
    m_cmbDirectory->setObjectName(QStringLiteral("cmbDirectory"));
    m_cmbDirectory->SetEditable(true);
    m_cmbDirectory->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbDirectory->setMaxVisibleItems(20);
    m_cmbDirectory->setMinimumWidth(240);
    // The list is read again each time it drops down, so directories created meanwhile appear.
    m_cmbDirectory->OnDropDown = [this] { RunCommand(this, [this] { cmbDirectoryDropDown(); }); };
    WatchChanges(m_cmbDirectory);
    // File names keep their case.
    m_txtFileName = new TqzStrEdit(pnlDefine);
    m_txtFileName->setObjectName(QStringLiteral("txtFileName"));
    m_txtFileName->setMinimumWidth(360);
    WatchChanges(m_txtFileName);
    AddDefineRow(m_grid, 0, "lblDirectory", QStringLiteral("ディレクトリ"), m_cmbDirectory);
    AddDefineRow(m_grid, 1, "libFileName", QStringLiteral("ファイル名"), m_txtFileName);

    m_fraGrant = AddPrivilegesPage();
    m_tabGrant = PrivilegesPage();
}

QList<QWidget*> TfrmJavaObject::ExistingOnlyPages() const
{
    // The grants page is added to the base's own list, because privileges can be granted only on
    // an object that exists.
    return TqzObjEditor::ExistingOnlyPages() << m_tabGrant;
}

bool TfrmJavaObject::LoadDefine()
{
    // The dictionary keeps neither the file nor the directory an object was loaded from: an
    // existing object counts as one that cannot be read.
    return IsNew();
}

void TfrmJavaObject::ShowPageData()
{
    if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(Schema(), ObjectName());
}

void TfrmJavaObject::CheckCompile()
{
    if (TrimBlanksAndControls(ObjectName()).isEmpty())
        Refuse(QStringLiteral("名前を入力して下さい。"), txtName());
    // The directory and the file serve only the create statement of the definition page. From
    // another page, such as the privileges page, the name alone is enough.
    if (!IsActive(tabDefine()))
        return;
    if (TrimBlanksAndControls(m_cmbDirectory->currentText()).isEmpty())
        Refuse(QStringLiteral("ディレクトリ名を入力して下さい。"), m_cmbDirectory);
    if (TrimBlanksAndControls(m_txtFileName->text()).isEmpty())
        Refuse(QStringLiteral("外部ファイル名を入力して下さい。"), m_txtFileName);
}

void TfrmJavaObject::GetSourceDrop(QStringList& s)
{
    s += JavaDropLines(Kind().TypeWord, Schema(), ObjectName());
}

void TfrmJavaObject::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
}

void TfrmJavaObject::cmbDirectoryDropDown()
{
    QStringList directories;
    Owner().GetDirectory(directories);
    // The field stays editable, so a directory that is not in this list can still be typed.
    FillDropDown(m_cmbDirectory, directories);
}

// ---------------------------------------------------------------------------------------

const TqzEditorKind& TfrmJavaC::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("JAVA CLASS"), otJavaClass, QStringLiteral("JAVAC"), 10600,
                                    QSize(415, 297)};
    return kind;
}

TfrmJavaC* TfrmJavaC::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode)
{
    // The flag has to be set on the built editor before Open loads it, which is why it goes in
    // through the callback. It is cleared once Open returns, so a later failing reload is reported
    // as a failure by LoadDefine.
    auto* editor = Open<TfrmJavaC>(EditorKind(), owner, schema, name, mode,
                                   [&](TfrmJavaC& built) { built.m_firstLoad = true; });
    editor->m_firstLoad = false;
    return editor;
}

TfrmJavaC::TfrmJavaC(TfrmObject& owner)
    : TfrmJavaObject(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmJavaC"));
    m_chkCompile = new TqzCheckBox(QStringLiteral("ロードと同時にコンパイルする"), tabDefine());
    m_chkCompile->setObjectName(QStringLiteral("chkCompile"));
    WatchChanges(m_chkCompile);
    // Rows 0 and 1 of the grid hold the directory and the file, filled by the base constructor
    // that has already run, so the box goes into row 2.
    DefineGrid()->addWidget(m_chkCompile, 2, 1);
}

bool TfrmJavaC::LoadDefine()
{
    if (TfrmJavaObject::LoadDefine())
        return true;
    // Only the load inside Create is forgiven. For an existing class, true is returned below with
    // the directory and file fields unfilled.
    if (!m_firstLoad)
        return false;
    // The first load's failure is told and passed over: the window opens with the schema and
    // the name alone.
    ShowMessageBox(kLoadFailed, MB_OK | MB_ICONERROR);
    return true;
}

void TfrmJavaC::GetSourceCreate(QStringList& s)
{
    // Unlike the resource's lines, these take no object name: only the schema, the directory and
    // the file are passed on.
    s += JavaClassCreateLines(Schema(), cmbDirectory()->currentText(), txtFileName()->text(), !IsNew(),
                              m_chkCompile->isChecked());
}

// ---------------------------------------------------------------------------------------

const TqzEditorKind& TfrmJavaR::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("JAVA RESOURCE"), otJavaResource, QStringLiteral("JAVAR"),
                                    10700, QSize(520, 307)};
    return kind;
}

TfrmJavaR* TfrmJavaR::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode)
{
    // There is no callback here and no LoadDefine of its own, so the base's false for an existing
    // resource stands.
    return Open<TfrmJavaR>(EditorKind(), owner, schema, name, mode);
}

TfrmJavaR::TfrmJavaR(TfrmObject& owner)
    : TfrmJavaObject(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmJavaR"));
}

void TfrmJavaR::GetSourceCreate(QStringList& s)
{
    // The resource's name is passed on explicitly, behind a ready-made schema prefix, whereas the
    // class editor hands over the bare schema.
    s += JavaResourceCreateLines(GetSchemaPrefix(Schema()), ObjectName(), cmbDirectory()->currentText(),
                                 txtFileName()->text(), !IsNew());
}
