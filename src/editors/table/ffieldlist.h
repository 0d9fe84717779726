#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TfrmObject;
class TqzQuery;
class TqzStrEdit;

// The column picker "項目一覧": the chosen columns of one table on the left, the others on
// the right, moved between the two lists by the buttons between them, double clicks, Enter
// and Delete. It is built and freed inside ShowWindow.
class TfrmFieldList : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFieldList(TfrmObject* owner);
    ~TfrmFieldList() override;

    // Lets the user choose columns of Schema.TableName. FieldList holds the caller's column
    // names, bare or quoted; OK with at least one column chosen replaces it by the chosen
    // names, bare, in the order of the chosen list. Cancel, or OK with none chosen, leaves
    // it as it was. Database errors pass to the caller.
    static void ShowWindow(TfrmObject* AOwner, const QString& Schema, const QString& TableName,
                           QStringList& FieldList);

    // Fills the two lists from the table's columns and the caller's list.
    void LoadColumns(const QString& Schema, const QString& TableName, const QStringList& FieldList);
    // The chosen column names in list order.
    QStringList ChosenNames() const;

    // Moving entries: the selected ones, or all, to the end of the other list.
    void btnInsClick();
    void btnDelClick();
    void btnInsAllClick();
    void btnDelAllClick();
    void btnSFindClick();
    void btnAFindClick();

    // "WindowState", "Width" and "Height" under GUI\FIELDLIST; a window closed minimized
    // comes back normal.
    void LoadWindowSize();
    void SaveWindowSize();

    QListWidget* lstSelect() const { return m_lstSelect; }
    QListWidget* lstAll() const { return m_lstAll; }
    QToolButton* btnInsAll() const { return m_btnInsAll; }
    QToolButton* btnIns() const { return m_btnIns; }
    QToolButton* btnDel() const { return m_btnDel; }
    QToolButton* btnDelAll() const { return m_btnDelAll; }
    TqzStrEdit* txtSFind() const { return m_txtSFind; }
    QToolButton* btnSFind() const { return m_btnSFind; }
    TqzStrEdit* txtAFind() const { return m_txtAFind; }
    QToolButton* btnAFind() const { return m_btnAFind; }
    QPushButton* btnSelect() const { return m_btnSelect; }
    QPushButton* btnExit() const { return m_btnExit; }
    TqzQuery* qryField() const { return m_qryField; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // Places the controls of the list panel and the bottom panel for their sizes.
    void LayoutListPanel();
    void LayoutBottomPanel();
    // Below the owner window's caption, at the left of its client area.
    void PlaceAtOwner();

    TfrmObject* FOwner; // not owned
    TqzQuery* m_qryField;
    QWidget* m_pnlList = nullptr;
    QWidget* m_pnlBottom = nullptr;
    QLabel* m_lblSelect = nullptr;
    QLabel* m_lblAll = nullptr;
    QWidget* m_pnlSFind = nullptr;
    QWidget* m_pnlAFind = nullptr;
    QWidget* m_tolMove = nullptr;
    QListWidget* m_lstSelect = nullptr;
    QListWidget* m_lstAll = nullptr;
    QToolButton* m_btnInsAll = nullptr;
    QToolButton* m_btnIns = nullptr;
    QToolButton* m_btnDel = nullptr;
    QToolButton* m_btnDelAll = nullptr;
    TqzStrEdit* m_txtSFind = nullptr;
    QToolButton* m_btnSFind = nullptr;
    TqzStrEdit* m_txtAFind = nullptr;
    QToolButton* m_btnAFind = nullptr;
    QPushButton* m_btnSelect = nullptr;
    QPushButton* m_btnExit = nullptr;
};
