/*
 * Collects and checks the choices for writing an SQL result to an Excel workbook. The constructor
 * builds the widgets and fills them from AppOption, the two file buttons change only the text of
 * their own fields, and btnOkClick checks the input before it writes anything back to AppOption
 * and accepts the dialog. The save file name is not among the stored options, so a caller has to
 * read it through FileName(). Row and column are stored counting from 0, while the user sees rows
 * from 1 and columns as letters.
 */
#include "grid/fxlssql.h"

#include "common/qzconst.h"
#include "common/qzfiledialog.h"
#include "common/qzsubdialogs.h"
#include "grid/outputdialogparts.h"
#include "platform/excel/excelvalue.h"
#include "shell/fmain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets both the length of the column list and the bound on the stored column, so the two stay in
// step.
constexpr int kColumnNames = 256; // "A" to "IV"

// The extension a name gets when it has none of an Excel workbook.
QString WithExcelExtension(const QString& fileName)
{
    // The comparison ignores case, so "a.xls" and "a.XLSX" stay as they are. Any other ending
    // counts as part of the name: "data.v2" has the suffix "v2" and becomes "data.v2.xlsx".
    const QString suffix = QFileInfo(fileName).suffix().trimmed().toUpper();
    if (suffix == QLatin1String("XLSX") || suffix == QLatin1String("XLS"))
        return fileName;
    // The workbook layer writes .xlsx whatever extension the options name.
    return fileName + QStringLiteral(".xlsx");
}

} // namespace

// The fixed .xlsx entry is used only while ExcelFilter is empty; the entry for all files is
// appended in either case.
QString ExcelFileFilter()
{
    return (ExcelFilter.isEmpty() ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx") : ExcelFilter) +
           QLatin1Char('|') + SFilterAllFiles;
}

TfrmXlsSQL::TfrmXlsSQL(QWidget* owner)
    : QDialog(owner)
    , m_txtSaveFile(new QLineEdit(this))
    , m_btnSaveFile(new QToolButton(this))
    , m_txtSheet(new QLineEdit(this))
    , m_txtFormFile(new QLineEdit(this))
    , m_btnFormFile(new QToolButton(this))
    , m_cmbColumn(new QComboBox(this))
    , m_txtRow(new QLineEdit(this))
    , m_chkRefresh(new QCheckBox(QStringLiteral("最新のデータを読み直してから出力する"), this))
    , m_btnOk(new QPushButton(QStringLiteral("開始"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmXlsSQL"));
    setWindowTitle(QStringLiteral("EXCEL出力(SQL結果)"));
    setProperty("helpContext", 21400);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The first element spells out its pair type because the list's element type is deduced from
    // it; the bare braces after it convert to that type.
    for (auto [widget, name] : {std::pair<QWidget*, const char*>{m_txtSaveFile, "txtSaveFile"},
                                {m_btnSaveFile, "btnSaveFile"},
                                {m_txtSheet, "txtSheet"},
                                {m_txtFormFile, "txtFormFile"},
                                {m_btnFormFile, "btnFormFile"},
                                {m_cmbColumn, "cmbColumn"},
                                {m_txtRow, "txtRow"},
                                {m_chkRefresh, "chkRefresh"},
                                {m_btnOk, "btnOk"},
                                {m_btnCancel, "btnCancel"}})
        widget->setObjectName(QLatin1String(name));
    m_btnSaveFile->setText(QStringLiteral("..."));
    m_btnFormFile->setText(QStringLiteral("..."));
    for (int column = 1; column <= kColumnNames; ++column)
        m_cmbColumn->addItem(ExcelCells::columnName(column));
    // The validator admits more than OK accepts: 70000 can be typed here and is refused by
    // btnOkClick, which also catches an empty field.
    m_txtRow->setValidator(new QIntValidator(0, 9999999, m_txtRow));
    m_btnOk->setDefault(true);

    // The group members are null until NewRadioGroup hands the groups back through its last
    // argument, so both calls must come before the SetRadioIndex calls below.
    QGroupBox* direction = NewRadioGroup(this, QStringLiteral("出力方向"),
                                         {QStringLiteral("縦方向"), QStringLiteral("横方向")}, m_rdoExcel);
    QGroupBox* titles = NewRadioGroup(
        this, QStringLiteral(" 列タイトル出力 "),
        {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")},
        m_rdoExcelTitle);
    auto* start = new QGroupBox(QStringLiteral("開始位置"), this);
    auto* startLayout = new QGridLayout(start);
    startLayout->addWidget(new QLabel(QStringLiteral("桁"), start), 0, 0);
    startLayout->addWidget(m_cmbColumn, 0, 1);
    startLayout->addWidget(new QLabel(QStringLiteral("行"), start), 1, 0);
    startLayout->addWidget(m_txtRow, 1, 1);

    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("保存ファイル名"), this), 0, 0);
    files->addWidget(m_txtSaveFile, 0, 1);
    files->addWidget(m_btnSaveFile, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("シート名"), this), 1, 0);
    files->addWidget(m_txtSheet, 1, 1);
    files->addWidget(new QLabel(QStringLiteral("フォームファイル"), this), 2, 0);
    files->addWidget(m_txtFormFile, 2, 1);
    files->addWidget(m_btnFormFile, 2, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(direction);
    options->addWidget(start);
    options->addWidget(titles);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addLayout(options);
    layout->addWidget(m_chkRefresh);
    layout->addLayout(buttons);

    m_txtSheet->setText(AppOption.ExcelSheet);
    m_txtFormFile->setText(AppOption.ExcelForm);
    SetRadioIndex(m_rdoExcel, AppOption.ExcelMode);
    SetRadioIndex(m_rdoExcelTitle, AppOption.ExcelTitle);
    m_chkRefresh->setChecked(AppOption.ExcelRefresh);
    m_txtRow->setText(QString::number(AppOption.ExcelTop + 1));
    // ExcelLeft is the list index itself. A stored value outside the list is pulled to the nearer
    // end, so 300 selects index 255, "IV".
    m_cmbColumn->setCurrentIndex(qBound(0, AppOption.ExcelLeft, kColumnNames - 1));

    connect(m_btnSaveFile, &QToolButton::clicked, this, &TfrmXlsSQL::btnSaveFileClick);
    connect(m_btnFormFile, &QToolButton::clicked, this, &TfrmXlsSQL::btnFormFileClick);
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmXlsSQL::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmXlsSQL::btnCancelClick);
}

QString TfrmXlsSQL::FileName() const
{
    return m_txtSaveFile->text();
}

QString TfrmXlsSQL::SheetName() const
{
    return m_txtSheet->text();
}

QString TfrmXlsSQL::FormFile() const
{
    return m_txtFormFile->text();
}

int TfrmXlsSQL::StartColumn() const
{
    return m_cmbColumn->currentIndex();
}

// Text that is not a number converts to 0, so an empty field gives -1. Once btnOkClick has
// accepted the input the result lies between 0 and 65535.
int TfrmXlsSQL::StartRow() const
{
    return m_txtRow->text().toInt() - 1;
}

// Opens the save dialog where the field points. If the text names an existing folder, the dialog
// starts in it without a file name; otherwise the text is split, so "C:/out/a.xlsx" gives the
// folder "C:/out" and the name "a.xlsx". A cancelled dialog leaves the field alone.
void TfrmXlsSQL::btnSaveFileClick()
{
    const QString current = WithoutTrailingSeparator(m_txtSaveFile->text());
    const QFileInfo info(current);
    const bool isFolder = info.isDir();
    const QString chosen = AskSaveFileName(this, {.Filter = ExcelFileFilter(),
                                                  .Folder = isFolder ? current : info.absolutePath(),
                                                  .FileName = isFolder ? QString() : info.fileName()});
    if (!chosen.isEmpty())
        m_txtSaveFile->setText(WithExcelExtension(chosen));
}

void TfrmXlsSQL::btnFormFileClick()
{
    const QString chosen = AskOpenFileName(this, QStringLiteral("フォームファイルの選択"), ExcelFileFilter(),
                                           WithoutTrailingSeparator(m_txtFormFile->text()));
    if (!chosen.isEmpty())
        m_txtFormFile->setText(chosen);
}

// Checks file name, row and template in turn, and asks about overwriting last, when nothing else
// can refuse the input. Each failure leaves the dialog open with the options untouched; the three
// input checks also put the focus on the field at fault.
void TfrmXlsSQL::btnOkClick()
{
    const QString fileName = m_txtSaveFile->text();
    if (IsBlankFileName(fileName)) {
        ShowMessageBox(QStringLiteral("ファイル名を入力して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtSaveFile->setFocus();
        return;
    }
    bool isNumber = false;
    const int row = m_txtRow->text().toInt(&isNumber);
    if (!isNumber || row < 1 || row > 65536) {
        ShowMessageBox(QStringLiteral("行は 1 ～ 65536 の範囲で指定して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtRow->setFocus();
        return;
    }
    const QString form = m_txtFormFile->text();
    // The template is optional: a blank field passes, while other text must name an existing path.
    if (!form.trimmed().isEmpty() && !QFileInfo::exists(form)) {
        ShowMessageBox(form + QStringLiteral(" が存在しません。"), MB_OK | MB_ICONWARNING);
        m_txtFormFile->setFocus();
        return;
    }
    if (!MayOverwrite(fileName, MB_ICONQUESTION))
        return;
    AppOption.ExcelSheet = m_txtSheet->text();
    AppOption.ExcelForm = form;
    AppOption.ExcelMode = qBound(0, m_rdoExcel->checkedId(), 1);
    // checkedId is -1 while no button is checked. The bound turns that into 0 and keeps the cast
    // within 0 to 2.
    AppOption.ExcelTitle = static_cast<TTitleMode>(qBound(0, m_rdoExcelTitle->checkedId(), 2));
    AppOption.ExcelRefresh = m_chkRefresh->isChecked();
    // Stored less one to match the constructor, which adds it again: row 5 is kept as 4 and shown
    // as 5 next time.
    AppOption.ExcelTop = row - 1;
    AppOption.ExcelLeft = StartColumn();
    accept();
}

// Discards the input; AppOption is written only by btnOkClick.
void TfrmXlsSQL::btnCancelClick()
{
    reject();
}
