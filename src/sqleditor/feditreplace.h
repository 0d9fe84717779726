#pragma once

#include "sqleditor/searchdialogbase.h"

// The replace dialog ("置換") of the SQL editor.
class TfrmEditReplace : public TqzSearchDialogBase
{
    Q_OBJECT

public:
    // True when the dialog closed with OK and a search text; only then are the arguments
    // written back. The options always hold sfrReplaceConfirm.
    static bool Execute(QString& io_sSearchText, QString& io_sReplaceValue, TSearchOptions& io_wSearchOptions,
                        bool& io_bNotFindMsg, bool& io_bResearch);

    explicit TfrmEditReplace(QWidget* parent = nullptr);

    QComboBox* cmbReplace() const { return m_cmbReplace; }
    QPushButton* btnReplace() const { return m_btnReplace; }
    QPushButton* btnAllReplace() const { return m_btnAllReplace; }
    QPushButton* btnFindPrev() const { return m_btnFindPrev; }
    QPushButton* btnFindNext() const { return m_btnFindNext; }
    QPushButton* btnCancel() const { return m_btnCancel; }

protected:
    void LoadSettings() override;
    void CommitInput() override;

private:
    QString L_sReplaceText;
    QComboBox* m_cmbReplace;
    QPushButton* m_btnReplace;
    QPushButton* m_btnAllReplace;
    QPushButton* m_btnFindPrev;
    QPushButton* m_btnFindNext;
    QPushButton* m_btnCancel;
};
