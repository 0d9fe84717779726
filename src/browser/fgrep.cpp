#include "browser/fgrep.h"

#include "common/qzsubdialogs.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 21100;

const char* const kModeCaptions[] = {
    "現在選択中のオブジェクト",
    "現在一覧表示されているオブジェクト",
    "現在選択中のスキーマ、タイプで再検索したオブジェクト",
    "全てのオブジェクト",
};

} // namespace

TfrmGrep::TfrmGrep(QWidget* parent)
    : QDialog(parent)
    , m_lblGrepWord(new QLabel(QStringLiteral("検索文字列"), this))
    , m_txtGrepWord(new TqzStrEdit(this))
    , m_rdoObject(new QButtonGroup(this))
    , m_chkCharCase(new QCheckBox(QStringLiteral("大文字小文字を区別する"), this))
    , m_btnOk(new QPushButton(QStringLiteral("開始"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmGrep"));
    setWindowTitle(QStringLiteral("GREP"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint);
    setProperty("helpContext", kHelpContext);
    m_txtGrepWord->setObjectName(QStringLiteral("txtGrepWord"));
    m_chkCharCase->setObjectName(QStringLiteral("chkCharCase"));
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_lblGrepWord->setBuddy(m_txtGrepWord);

    auto* column = new QVBoxLayout(this);
    auto* word = new QHBoxLayout;
    word->addWidget(m_lblGrepWord);
    word->addWidget(m_txtGrepWord, 1);
    column->addLayout(word);

    auto* group = new QGroupBox(QStringLiteral(" 対象オブジェクト "), this);
    group->setObjectName(QStringLiteral("rdoObject"));
    auto* items = new QVBoxLayout(group);
    for (int mode = 0; mode < 4; ++mode) {
        m_items[mode] = new QRadioButton(QString::fromUtf8(kModeCaptions[mode]), group);
        m_rdoObject->addButton(m_items[mode], mode);
        items->addWidget(m_items[mode]);
    }
    column->addWidget(group);
    column->addWidget(m_chkCharCase);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_btnOk, m_btnCancel}) {
        button->setMinimumWidth(88);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    m_btnOk->setDefault(true);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOk, &QPushButton::clicked, this, &TfrmGrep::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmGrep::Mode() const
{
    const int mode = m_rdoObject->checkedId();
    return mode < 0 ? 0 : mode;
}

void TfrmGrep::btnOkClick()
{
    if (m_txtGrepWord->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("検索する文字列を指定して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtGrepWord->setFocus();
        return;
    }
    accept();
}

bool TfrmGrep::ShowWindow(QString& grepWord, int& mode, bool& charCase)
{
    TfrmGrep dialog(frmMain);
    dialog.m_txtGrepWord->setText(grepWord);
    if (mode >= 0 && mode < 4)
        dialog.m_items[mode]->setChecked(true);
    dialog.m_chkCharCase->setChecked(false);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    charCase = dialog.m_chkCharCase->isChecked();
    grepWord = charCase ? dialog.m_txtGrepWord->text() : QLocale().toUpper(dialog.m_txtGrepWord->text());
    mode = dialog.Mode();
    return true;
}
