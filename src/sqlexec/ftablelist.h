#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QToolButton;
class QWidget;
class TfrmObject;
class TqzComboBox;
class TqzQuery;
class TqzStrEdit;

// The table picker of the query builder: tables, views and synonyms of one owner, chosen
// several at a time.
class TfrmTableList : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTableList(TfrmObject* owner);
    ~TfrmTableList() override;

    // Shows the picker for the owner's connection; on OK appends each chosen object, in list
    // order, as owner "." name (the name alone when no owner is chosen).
    static void ShowWindow(TfrmObject* AOwner, QStringList& TableList);

    // Refills the object list from the dictionary for the owner, types and search text.
    void FillList();
    // The objects chosen, in list order, as ShowWindow appends them.
    QStringList ChosenNames() const;

    TqzComboBox* cmbOwner() const { return m_cmbOwner; }
    TqzStrEdit* txtFindTable() const { return m_txtFindTable; }
    QListWidget* lstTable() const { return m_lstTable; }
    QToolButton* btnTable() const { return m_btnTable; }
    QToolButton* btnView() const { return m_btnView; }
    QToolButton* btnSynonym() const { return m_btnSynonym; }
    QWidget* pnlPersonalColor() const { return m_pnlPersonalColor; }
    TqzQuery* qryTable() const { return m_qryTable; }
    int DBVer() const { return m_dbVer; }
    bool DBAMODE() const { return m_dbaMode; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ReadFacts();
    void LoadLayout();
    void SaveLayout();
    void TypeButtonClick(QToolButton* button);

    TfrmObject* FOwner;
    int m_dbVer = 0;
    bool m_dbaMode = false;
    TqzQuery* m_qryTable;
    QWidget* m_pnlPersonalColor = nullptr;
    QToolButton* m_btnTable = nullptr;
    QToolButton* m_btnView = nullptr;
    QToolButton* m_btnSynonym = nullptr;
    TqzComboBox* m_cmbOwner = nullptr;
    TqzStrEdit* m_txtFindTable = nullptr;
    QListWidget* m_lstTable = nullptr;
};
