#include "scheduler/windows/fjobfilewatcher.h"

#include "browser/fobject.h"
#include "common/qzfiledialog.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzstdctl.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kUnitBytes = 0;

} // namespace

const TqzJobEditorKind& TfrmJobFileWatcher::Kind()
{
    static const TqzJobEditorKind kind{{QStringLiteral("FILE WATCHER"), otJobFileWatcher,
                                        QStringLiteral("JOBFILEWATCHER"), 52400, QSize(560, 480), true},
                                       QStringLiteral("FILE WATCHER"),
                                       QStringLiteral("ファイル・ウォッチャ"),
                                       sqlSelFileWatcher};
    return kind;
}

TfrmJobFileWatcher* TfrmJobFileWatcher::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                               TOpenMode mode)
{
    return Open<TfrmJobFileWatcher>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobFileWatcher::TfrmJobFileWatcher(TfrmObject& owner)
    : TqzJobRecordEditor<TFileWatcherInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobFileWatcher"));
    auto* page = new QVBoxLayout(tabDefine());
    auto* grid = new QGridLayout;
    int row = 0;
    const auto edit = [&](QWidget* parent, const char* name) {
        auto* e = Track(new TqzStrEdit(parent));
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_txtDirPath = edit(tabDefine(), "txtDirPath");
    auto* btnDirPath = new QPushButton(QStringLiteral("..."), tabDefine());
    btnDirPath->setObjectName(QStringLiteral("btnDirPath"));
    connect(btnDirPath, &QPushButton::clicked, this, [this] {
        const QString start = QDir(m_txtDirPath->text()).exists() ? m_txtDirPath->text() : QString();
        const QString chosen = AskFolderName(this, QStringLiteral("フォルダ選択"), start);
        if (!chosen.isEmpty()) {
            m_txtDirPath->setText(chosen);
            OnChange();
        }
    });
    auto* dir = new QHBoxLayout;
    dir->addWidget(m_txtDirPath, 1);
    dir->addWidget(btnDirPath);
    grid->addWidget(new QLabel(QStringLiteral("ディレクトリ・パス"), tabDefine()), row, 0);
    grid->addLayout(dir, row++, 1);
    m_txtFile = edit(tabDefine(), "txtFile");
    grid->addWidget(new QLabel(QStringLiteral("ファイル名"), tabDefine()), row, 0);
    grid->addWidget(m_txtFile, row++, 1);

    const auto group = [&](const QString& caption, const char* schemaName, const char* objectName) {
        auto* box = new TqzSchemaObjectGroup(caption, "", schemaName, objectName,
                                             TqzSchemaObjectGroup::Layout::Column, tabDefine());
        Track(box->cmbSchema());
        Track(box->cmbObject());
        grid->addWidget(box, row++, 0, 1, 2);
        return box;
    };
    m_grpCre = group(QStringLiteral("資格証明"), "cmbCreSchema", "cmbCreObject");
    m_grpDes = group(QStringLiteral("宛先"), "cmbDesSchema", "cmbDesObject");

    m_txtFileMinSize = Track(new TqzNumEdit(tabDefine()));
    m_txtFileMinSize->setObjectName(QStringLiteral("txtFileMinSize"));
    m_txtFileMinSize->SetNumbersOnly(true);
    m_txtFileMinSize->setMaximumWidth(120);
    // The size never stays empty.
    connect(m_txtFileMinSize, &QLineEdit::textEdited, this, [this] {
        if (m_txtFileMinSize->text().trimmed().isEmpty())
            m_txtFileMinSize->setText(QStringLiteral("0"));
    });
    m_cmbFileMinSize = Track(new TqzComboBox(tabDefine()));
    m_cmbFileMinSize->setObjectName(QStringLiteral("cmbFileMinSize"));
    m_cmbFileMinSize->addItems({"TB", "GB", "MB", "KB", "B"});
    auto* size = new QHBoxLayout;
    size->addWidget(m_txtFileMinSize);
    size->addWidget(m_cmbFileMinSize);
    size->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("ファイル最小サイズ"), tabDefine()), row, 0);
    grid->addLayout(size, row++, 1);

    m_chkFilePeriod = Track(new TqzCheckBox(tabDefine()));
    m_chkFilePeriod->setObjectName(QStringLiteral("chkFilePeriod"));
    connect(m_chkFilePeriod, &QAbstractButton::clicked, this, &TfrmJobFileWatcher::ShowPeriod);
    m_txtFilePeriodValue = edit(tabDefine(), "txtFilePeriodValue");
    m_lblFilePeriodNull = new QLabel(QStringLiteral("(null)"), tabDefine());
    m_lblFilePeriodNull->setObjectName(QStringLiteral("lblFilePeriodNull"));
    auto* period = new QHBoxLayout;
    period->addWidget(m_chkFilePeriod);
    period->addWidget(m_txtFilePeriodValue, 1);
    period->addWidget(m_lblFilePeriodNull, 1);
    grid->addWidget(new QLabel(QStringLiteral("ファイル安定期間"), tabDefine()), row, 0);
    grid->addLayout(period, row++, 1);

    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), tabDefine()));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    grid->addWidget(m_chkEnabled, row++, 1);
    m_txtComment = edit(tabDefine(), "txtComment");
    grid->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine()), row, 0);
    grid->addWidget(m_txtComment, row++, 1);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    page->addStretch(1);

    cmbCreSchema()->OnDropDown = [this] { FillDropDown(cmbCreSchema(), SchedulerUserNames(Owner())); };
    cmbDesSchema()->OnDropDown = [this] { FillDropDown(cmbDesSchema(), SchedulerUserNames(Owner())); };
    cmbCreObject()->OnDropDown = [this] {
        const TqzSqlWaitCursor wait;
        QStringList names;
        TqzQuery* query = Owner().OpenSQLWithParams(
            QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE "
                           "OWNER LIKE :OWNER ORDER BY CREDENTIAL_NAME"),
            {cmbCreSchema()->currentText()});
        for (; !query->eof(); query->next())
            names << query->fields(0).asString();
        query->close();
        FillDropDown(cmbCreObject(), names);
    };
    // Destinations have an owner from 12.1.0.2; before, every one is listed.
    cmbDesObject()->OnDropDown = [this] {
        FillDropDown(cmbDesObject(), SchedulerExternalDestinations(Owner(), cmbDesSchema()->currentText()));
    };
}

void TfrmJobFileWatcher::ShowPeriod()
{
    const bool on = m_chkFilePeriod->isChecked();
    m_txtFilePeriodValue->setVisible(on);
    m_lblFilePeriodNull->setVisible(!on);
}

void TfrmJobFileWatcher::InitControls()
{
    for (TqzStrEdit* e : {m_txtDirPath, m_txtFile, m_txtFilePeriodValue, m_txtComment})
        e->clear();
    for (TqzComboBox* box : {cmbCreSchema(), cmbCreObject(), cmbDesSchema(), cmbDesObject()})
        box->setCurrentText(QString());
    m_txtFileMinSize->setText(QStringLiteral("0"));
    m_cmbFileMinSize->setCurrentIndex(m_cmbFileMinSize->findText(QStringLiteral("KB")));
    const bool owners = DBVerEx() >= kVer12102;
    m_grpDes->ShowSchema(owners);
    m_chkFilePeriod->setChecked(false);
    m_chkEnabled->setChecked(false);
    ShowPeriod();
}

void TfrmJobFileWatcher::LoadRow(TqzQuery& row)
{
    m_txtDirPath->setText(row.fields(5).asString());
    m_txtFile->setText(row.fields(6).asString());
    cmbCreSchema()->SetCurrentTextAsIs(row.fields(7).asString());
    cmbCreObject()->SetCurrentTextAsIs(row.fields(8).asString());
    cmbDesSchema()->SetCurrentTextAsIs(row.fields(3).asString());
    cmbDesObject()->SetCurrentTextAsIs(row.fields(4).asString());
    const QString size = row.fields(9).asString();
    if (size.trimmed().toLongLong() > 0) {
        SetSizeEdit(size, m_txtFileMinSize, m_cmbFileMinSize);
    } else {
        m_txtFileMinSize->setText(QStringLiteral("0"));
        m_cmbFileMinSize->setCurrentIndex(m_cmbFileMinSize->findText(QStringLiteral("KB")));
    }
    const bool period = !row.fields(10).isNull();
    m_txtFilePeriodValue->setText(period ? row.fields(10).asString() : QString());
    m_chkFilePeriod->setChecked(period);
    ShowPeriod();
    m_chkEnabled->setChecked(row.fields(2).asString() == QLatin1String("TRUE"));
    m_txtComment->setText(row.fields(11).asString());
}

QList<QWidget*> TfrmJobFileWatcher::TrackedControls() const
{
    return {m_txtDirPath,    m_txtFile,      cmbCreSchema(),       cmbCreObject(),
            cmbDesSchema(),  cmbDesObject(), m_txtFileMinSize,     m_cmbFileMinSize,
            m_chkFilePeriod, m_chkEnabled,   m_txtFilePeriodValue, m_txtComment};
}

void TfrmJobFileWatcher::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    if (IsBlankText(m_txtDirPath->text()))
        Refuse(QStringLiteral("ディレクトリ・パスを入力して下さい。"), m_txtDirPath);
    if (IsBlankText(cmbCreSchema()->currentText()))
        Refuse(QStringLiteral("資格証明のスキーマ名を入力して下さい。"), cmbCreSchema());
    if (IsBlankText(cmbCreObject()->currentText()))
        Refuse(QStringLiteral("資格証明のオブジェクト名を入力して下さい。"), cmbCreObject());
}

TFileWatcherInf TfrmJobFileWatcher::Current() const
{
    auto inf = NamedRecord<TFileWatcherInf>();
    inf.sDirPath = m_txtDirPath->text();
    inf.sFile = m_txtFile->text();
    inf.sCreSchema = cmbCreSchema()->currentText();
    inf.sCreObject = cmbCreObject()->currentText();
    inf.sDesSchema = cmbDesSchema()->currentText();
    inf.sDesObject = cmbDesObject()->currentText();
    inf.iFileMinSize = GetSizeEdit(m_txtFileMinSize, m_cmbFileMinSize, kUnitBytes);
    inf.sFilePeriod = m_txtFilePeriodValue->text();
    inf.bFilePeriodNull = !Checked(m_chkFilePeriod);
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    return inf;
}

TFileWatcherInf TfrmJobFileWatcher::Saved() const
{
    auto inf = NamedRecord<TFileWatcherInf>();
    inf.sDirPath = m_txtDirPath->SaveValue();
    inf.sFile = m_txtFile->SaveValue();
    inf.sCreSchema = cmbCreSchema()->SaveValue();
    inf.sCreObject = cmbCreObject()->SaveValue();
    inf.sDesSchema = cmbDesSchema()->SaveValue();
    inf.sDesObject = cmbDesObject()->SaveValue();
    // The saved number in the saved unit, converted as the current one is.
    QLineEdit number(m_txtFileMinSize->SaveValue());
    QComboBox unit;
    for (int i = 0; i < m_cmbFileMinSize->count(); ++i)
        unit.addItem(m_cmbFileMinSize->itemText(i));
    unit.setCurrentIndex(unit.findText(m_cmbFileMinSize->SaveValue()));
    inf.iFileMinSize = GetSizeEdit(&number, &unit, kUnitBytes);
    inf.sFilePeriod = m_txtFilePeriodValue->SaveValue();
    inf.bFilePeriodNull = !SavedChecked(m_chkFilePeriod);
    inf.bEnabled = SavedChecked(m_chkEnabled);
    inf.sComment = m_txtComment->SaveValue();
    return inf;
}
