#pragma once

#include "sqleditor/searchdialogbase.h"

// The search dialog ("検索") of the SQL editor.
class TfrmEditSearch : public TqzSearchDialogBase
{
    Q_OBJECT

public:
    // True when the dialog closed with OK and a search text; only then are the arguments
    // written back.
    static bool Execute(QString& io_sSearchText, TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg,
                        bool& io_bResearch);

    explicit TfrmEditSearch(QWidget* parent = nullptr);

    QPushButton* btnFindNext() const { return m_btnFindNext; }
    QPushButton* btnFindPrev() const { return m_btnFindPrev; }
    QPushButton* btnCancel() const { return m_btnCancel; }

private:
    QPushButton* m_btnFindNext;
    QPushButton* m_btnFindPrev;
    QPushButton* m_btnCancel;
};
