#pragma once

#include <QListWidget>

#include <vector>

// A list whose every item carries two dependent check boxes in front of its text, such as a
// privilege granted (left) and granted with the admin or grant option (right). The user's
// toggles keep the pair consistent: a checked right box brings a checked left box, and clearing
// the left box clears the right one. Programmatic changes apply no coupling and raise nothing.
class TqzCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TqzCheckListBox(QWidget* parent = nullptr);

    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool value) { m_allowGrayed = value; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool value) { m_autoSave = value; }

    bool GetCheckedL(int index) const { return GetStateL(index) == Qt::Checked; }
    bool GetCheckedR(int index) const { return GetStateR(index) == Qt::Checked; }
    void SetCheckedL(int index, bool checked);
    void SetCheckedR(int index, bool checked);
    Qt::CheckState GetStateL(int index) const;
    Qt::CheckState GetStateR(int index) const;
    void SetStateL(int index, Qt::CheckState state);
    void SetStateR(int index, Qt::CheckState state);
    bool GetItemEnabledL(int index) const;
    bool GetItemEnabledR(int index) const;
    void SetItemEnabledL(int index, bool value);
    void SetItemEnabledR(int index, bool value);
    // The caller's own value per item.
    int ItemData(int index) const;
    void SetItemData(int index, int value);

    void Save();
    bool IsChanged() const;
    bool GetIsChangedLines(int index) const;

    // The user's toggles, as a click or Space performs them.
    void ToggleL(int index);
    void ToggleR(int index);

    // Width of one box column.
    int BoxColumnWidth() const;
    void DrawBox(QPainter* painter, const QRect& column, Qt::CheckState state, bool enabled) const;

signals:
    void ClickCheckL();
    void ClickCheckR();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void setValue(int index, int role, const QVariant& value);
    Qt::CheckState nextState(Qt::CheckState state) const;
    int savedValue(int index) const;

    bool m_allowGrayed = false;
    bool m_flat = true;
    bool m_autoSave = false;
    std::vector<int> m_saveChecked;
};
