#include "sqleditor/feditsearch.h"

#include <QPushButton>

TfrmEditSearch::TfrmEditSearch(QWidget* parent)
    : TqzSearchDialogBase(QStringLiteral("SEARCH"), parent)
    , m_btnFindNext(new QPushButton(QStringLiteral("次を検索(&N)"), this))
    , m_btnFindPrev(new QPushButton(QStringLiteral("前を検索(&U)"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmEditSearch"));
    setWindowTitle(QStringLiteral("検索"));
    m_btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    m_btnFindPrev->setObjectName(QStringLiteral("btnFindPrev"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnFindNext->setDefault(true);
    BuildLayout({}, {m_btnFindNext, m_btnFindPrev, m_btnCancel});
    connect(m_btnFindNext, &QPushButton::clicked, this, [this] { CloseWithOk(sfrDown, 0); });
    connect(m_btnFindPrev, &QPushButton::clicked, this, [this] { CloseWithOk(0, sfrDown); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmEditSearch::Execute(QString& io_sSearchText, TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg,
                             bool& io_bResearch)
{
    TfrmEditSearch dialog;
    dialog.L_sSearchText = io_sSearchText;
    // The search dialog answers with its own options only.
    dialog.L_wSearchOptions = 0;
    dialog.L_bNotFindMsg = io_bNotFindMsg;
    dialog.L_bResearch = io_bResearch;
    if (!dialog.Run())
        return false;
    io_sSearchText = dialog.SearchText();
    io_wSearchOptions = dialog.SearchOptions();
    io_bNotFindMsg = dialog.NotFindMsg();
    io_bResearch = dialog.Research();
    return true;
}
