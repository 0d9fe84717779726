#include "grid/fcsvsql.h"

#include "common/qzconst.h"
#include "common/qzfiledialog.h"
#include "common/qzsubdialogs.h"
#include "grid/outputdialogparts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCSVSQL::TfrmCSVSQL(QWidget* owner)
    : QDialog(owner)
    , m_txtSaveFile(new QLineEdit(this))
    , m_btnSaveFile(new QToolButton(this))
    , m_cmbEncoding(new QComboBox(this))
    , m_cmbLineBreak(new QComboBox(this))
    , m_chkRefresh(new QCheckBox(QStringLiteral("最新のデータを読み直してから出力する"), this))
    , m_btnOk(new QPushButton(QStringLiteral("開始"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmCSVSQL"));
    setWindowTitle(QStringLiteral("CSV出力"));
    setProperty("helpContext", 51700);
    m_txtSaveFile->setObjectName(QStringLiteral("txtSaveFile"));
    m_btnSaveFile->setObjectName(QStringLiteral("btnSaveFile"));
    m_btnSaveFile->setText(QStringLiteral("..."));
    m_cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
    m_cmbEncoding->addItems({QStringLiteral("SHIFT-JIS"), QStringLiteral("UTF-7"), QStringLiteral("UTF-8"),
                             QStringLiteral("UTF-16 (LE)"), QStringLiteral("UTF-16 (BE)")});
    m_cmbLineBreak->setObjectName(QStringLiteral("cmbLineBreak"));
    m_cmbLineBreak->addItems({QStringLiteral("CR+LF (Windows)"), QStringLiteral("LF (UNIX)")});
    m_chkRefresh->setObjectName(QStringLiteral("chkRefresh"));
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnOk->setDefault(true);

    QGroupBox* quotation = NewRadioGroup(this, QStringLiteral("二重引用符 (\") で値を囲う条件"),
                                         {QStringLiteral("すべて囲う"), QStringLiteral("文字列型のみ囲う"),
                                          QStringLiteral("必要なときのみ囲う")},
                                         m_rdoQuotation);
    QGroupBox* titles = NewRadioGroup(
        this, QStringLiteral(" 列タイトル出力 "),
        {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")},
        m_rdoTitleIndex);
    auto* format = new QGroupBox(QStringLiteral("ファイル形式"), this);
    auto* formatLayout = new QGridLayout(format);
    formatLayout->addWidget(new QLabel(QStringLiteral("文字コード"), format), 0, 0);
    formatLayout->addWidget(m_cmbEncoding, 0, 1);
    formatLayout->addWidget(new QLabel(QStringLiteral("改行コード"), format), 1, 0);
    formatLayout->addWidget(m_cmbLineBreak, 1, 1);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_txtSaveFile, 1);
    fileRow->addWidget(m_btnSaveFile);
    auto* options = new QHBoxLayout;
    options->addWidget(quotation);
    options->addWidget(titles);
    options->addWidget(format);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("保存ファイル名"), this));
    layout->addLayout(fileRow);
    layout->addLayout(options);
    layout->addWidget(m_chkRefresh);
    layout->addLayout(buttons);

    m_txtSaveFile->setText(AppOption.CSVDir);
    m_cmbEncoding->setCurrentIndex(AppOption.Encoding >= 0 && AppOption.Encoding <= 4 ? AppOption.Encoding
                                                                                      : 0);
    m_cmbLineBreak->setCurrentIndex(AppOption.CSVLineBreak == 1 ? 1 : 0);
    SetRadioIndex(m_rdoQuotation, AppOption.CSVQuotation);
    SetRadioIndex(m_rdoTitleIndex, AppOption.CSVTitle);
    m_chkRefresh->setChecked(AppOption.CSVRefresh);

    connect(m_btnSaveFile, &QToolButton::clicked, this, &TfrmCSVSQL::btnSaveFileClick);
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmCSVSQL::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmCSVSQL::btnCancelClick);
}

QString TfrmCSVSQL::FileName() const
{
    return m_txtSaveFile->text();
}

bool TfrmCSVSQL::Refresh() const
{
    return m_chkRefresh->isChecked();
}

int TfrmCSVSQL::LineBreak() const
{
    return m_cmbLineBreak->currentIndex();
}

TTitleMode TfrmCSVSQL::TitleIndex() const
{
    return static_cast<TTitleMode>(qBound(0, m_rdoTitleIndex->checkedId(), 2));
}

TCsvQuotation TfrmCSVSQL::Quotation() const
{
    return static_cast<TCsvQuotation>(qBound(0, m_rdoQuotation->checkedId(), 2));
}

void TfrmCSVSQL::btnSaveFileClick()
{
    const QString current = WithoutTrailingSeparator(m_txtSaveFile->text());
    const QFileInfo info(current);
    const bool isFolder = info.isDir();
    QString chosen =
        AskSaveFileName(this, {.Filter = QStringLiteral("CSVファイル(*.csv)|*.csv|") + SFilterAllFiles,
                               .Folder = isFolder ? current : info.absolutePath(),
                               .FileName = isFolder ? QString() : info.fileName()});
    if (chosen.isEmpty())
        return;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".csv");
    m_txtSaveFile->setText(chosen);
}

void TfrmCSVSQL::btnOkClick()
{
    const QString fileName = m_txtSaveFile->text();
    if (IsBlankFileName(fileName)) {
        ShowMessageBox(QStringLiteral("ファイル名を入力して下さい。"), MB_OK | MB_ICONERROR);
        m_txtSaveFile->setFocus();
        return;
    }
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists()) {
        ShowMessageBox(QStringLiteral("指定されたフォルダは存在しないか、無効です。"), MB_OK | MB_ICONERROR);
        m_txtSaveFile->setFocus();
        return;
    }
    if (!MayOverwrite(fileName, MB_ICONWARNING))
        return;
    AppOption.CSVTitle = TitleIndex();
    AppOption.CSVRefresh = Refresh();
    AppOption.CSVQuotation = static_cast<int>(Quotation());
    AppOption.CSVLineBreak = LineBreak();
    // Every text file the program writes from now on takes this encoding.
    AppOption.Encoding = m_cmbEncoding->currentIndex();
    AppOption.CSVDir = info.absolutePath() + QLatin1Char('/');
    accept();
}

void TfrmCSVSQL::btnCancelClick()
{
    reject();
}
