#pragma once

// Two lists side by side for choosing objects: on the left what is chosen ("対象オブジェクト"),
// on the right what can still be chosen ("選択可能オブジェクト"), the move buttons between
// them and a search over the right-hand list. Each entry is a name and, in the two-column
// mode (tables: owner and table), a second name.

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TqzListView;

class TqzDualListPicker : public QWidget
{
    Q_OBJECT

public:
    explicit TqzDualListPicker(QWidget* parent);

    TqzListView* lstSelect() const { return m_lstSelect; }
    TqzListView* lstAll() const { return m_lstAll; }
    QLineEdit* txtFind() const { return m_txtFind; }
    QToolButton* btnFind() const { return m_btnFind; }
    QToolBar* tolInsDel() const { return m_tolInsDel; }

    // Two columns ("所有者" and "オブジェクト名" both shown, and the second moves with the
    // entry) or the first alone.
    void SetTwoColumns(bool on);
    bool TwoColumns() const { return m_twoColumns; }

    void Clear();
    void AddAvailable(const QString& name, const QString& second = QString());
    void AddSelected(const QString& name, const QString& second = QString());
    // Removes the first available entry with the name (and second name); false when none.
    bool RemoveAvailable(const QString& name, const QString& second = QString());
    // Sorts the available list in its sort order.
    void SortAvailable();

    // The chosen entries in list order: name and second name.
    QList<QPair<QString, QString>> Selected() const;

    // The moves of the buttons: the selected entries, or all, to the other list.
    void btnInsClick();
    void btnInsAllClick();
    void btnDelClick();
    void btnDelAllClick();
    void btnFindClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Move(TqzListView& from, TqzListView& to, bool all);
    void FitColumns(TqzListView& list);

    TqzListView* m_lstSelect = nullptr;
    TqzListView* m_lstAll = nullptr;
    QLineEdit* m_txtFind = nullptr;
    QToolButton* m_btnFind = nullptr;
    QToolBar* m_tolInsDel = nullptr;
    bool m_twoColumns = false;
};
