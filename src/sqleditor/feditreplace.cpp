#include "sqleditor/feditreplace.h"

#include "common/qzreg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kReplaceItems = QStringLiteral("ReplaceItems");
const QString kText = QStringLiteral("Text");
} // namespace

TfrmEditReplace::TfrmEditReplace(QWidget* parent)
    : TqzSearchDialogBase(QStringLiteral("REPLACE"), parent)
    , m_cmbReplace(new QComboBox(this))
    , m_btnReplace(new QPushButton(QStringLiteral("置換(&R)"), this))
    , m_btnAllReplace(new QPushButton(QStringLiteral("すべて置換(&A)"), this))
    , m_btnFindPrev(new QPushButton(QStringLiteral("上検索(&U)"), this))
    , m_btnFindNext(new QPushButton(QStringLiteral("下検索(&N)"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmEditReplace"));
    setWindowTitle(QStringLiteral("置換"));
    m_cmbReplace->setObjectName(QStringLiteral("cmbReplace"));
    m_cmbReplace->setEditable(true);
    m_cmbReplace->setInsertPolicy(QComboBox::NoInsert);
    m_cmbReplace->setMaxVisibleItems(16);
    m_btnReplace->setObjectName(QStringLiteral("btnReplace"));
    m_btnAllReplace->setObjectName(QStringLiteral("btnAllReplace"));
    m_btnFindPrev->setObjectName(QStringLiteral("btnFindPrev"));
    m_btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnReplace->setDefault(true);

    auto* replaceRow = new QWidget(this);
    auto* rowLayout = new QVBoxLayout(replaceRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("置換える文字列(&R):"), replaceRow);
    label->setObjectName(QStringLiteral("lblReplace"));
    label->setBuddy(m_cmbReplace);
    rowLayout->addWidget(label);
    rowLayout->addWidget(m_cmbReplace);
    BuildLayout({replaceRow}, {m_btnReplace, m_btnAllReplace, m_btnFindPrev, m_btnFindNext, m_btnCancel});

    connect(m_btnFindNext, &QPushButton::clicked, this,
            [this] { CloseWithOk(sfrDown, sfrReplace | sfrReplaceAll); });
    connect(m_btnFindPrev, &QPushButton::clicked, this,
            [this] { CloseWithOk(0, sfrDown | sfrReplace | sfrReplaceAll); });
    connect(m_btnReplace, &QPushButton::clicked, this, [this] { CloseWithOk(sfrReplace, sfrReplaceAll); });
    connect(m_btnAllReplace, &QPushButton::clicked, this,
            [this] { CloseWithOk(sfrDown | sfrReplaceAll, sfrReplace); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditReplace::LoadSettings()
{
    FillHistoryBox(m_cmbReplace, TqzRegistry::SplitLines(m_own.ReadString(kReplaceItems, kText)),
                   L_sReplaceText);
    TqzSearchDialogBase::LoadSettings();
}

void TfrmEditReplace::CommitInput()
{
    TqzSearchDialogBase::CommitInput();
    L_sReplaceText = m_cmbReplace->currentText();
    QStringList history;
    for (int i = 0; i < m_cmbReplace->count(); ++i)
        history << m_cmbReplace->itemText(i);
    if (!L_sReplaceText.isEmpty()) {
        history = PushSearchHistory(history, L_sReplaceText);
        FillHistoryBox(m_cmbReplace, history, L_sReplaceText);
    }
    m_own.WriteString(kReplaceItems, kText, TqzRegistry::JoinLines(history));
}

bool TfrmEditReplace::Execute(QString& io_sSearchText, QString& io_sReplaceValue,
                              TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg, bool& io_bResearch)
{
    TfrmEditReplace dialog;
    dialog.L_sSearchText = io_sSearchText;
    dialog.L_sReplaceText = io_sReplaceValue;
    dialog.L_wSearchOptions = io_wSearchOptions;
    dialog.L_bNotFindMsg = io_bNotFindMsg;
    dialog.L_bResearch = io_bResearch;
    if (!dialog.Run())
        return false;
    io_sSearchText = dialog.SearchText();
    io_sReplaceValue = dialog.L_sReplaceText;
    io_wSearchOptions = TSearchOptions(dialog.SearchOptions() | sfrReplaceConfirm);
    io_bNotFindMsg = dialog.NotFindMsg();
    io_bResearch = dialog.Research();
    return true;
}
