#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <functional>

// Input controls that remember the value they showed when the object was loaded, so an editor
// emits a clause only for what the user changed. Enter and the arrow keys move between fields
// as in a dialog, and the text-bearing controls grey their background when disabled.

// The text as a number in the process format, or the default when it is not one.
double TextToFloatOrDefault(const QString& text, double defaultValue);

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The focus options shared by the tracking controls.
class TqzFocusOptions
{
public:
    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool value) { m_autoSave = value; }
    bool WantArrow() const { return m_wantArrow; }
    void SetWantArrow(bool value) { m_wantArrow = value; }
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool value) { m_wantReturns = value; }
    // The control keeps Tab for itself instead of moving the focus.
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool value) { m_wantTabs = value; }

protected:
    bool m_autoSave = false;
    bool m_wantArrow = true;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
};

// What the text and number edits share.
class TqzCustomEdit : public QLineEdit, public TqzFocusOptions
{
    Q_OBJECT
public:
    explicit TqzCustomEdit(QWidget* parent = nullptr);

    QString SaveValue() const { return m_saveValue; }
    void SetSaveValue(const QString& value) { m_saveValue = value; }
    void Save() { m_saveValue = text(); }
    bool IsChanged() const { return text() != m_saveValue; }
    bool IsNull() const { return text().trimmed().isEmpty(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QString m_saveValue;
};

class TqzStrEdit : public TqzCustomEdit
{
    Q_OBJECT
public:
    explicit TqzStrEdit(QWidget* parent = nullptr);

    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    // Text the program puts in, such as a name read from the dictionary, kept as it is: the
    // case rule is for what the user types.
    void SetTextAsIs(const QString& text);

private:
    TEditCharCase m_charCase = TEditCharCase::ecNormal;
};

// A number edit: every change of its text keeps only digits and the last point (and a leading
// minus when allowed); NumbersOnly keeps digits alone.
class TqzNumEdit : public TqzCustomEdit
{
    Q_OBJECT
public:
    explicit TqzNumEdit(QWidget* parent = nullptr);

    bool AllowMinus() const { return m_allowMinus; }
    void SetAllowMinus(bool value);
    bool NumbersOnly() const { return m_numbersOnly; }
    void SetNumbersOnly(bool value);

    double ValueFloat() const;
    // An empty edit stays empty when given 0.
    void SetValueFloat(double value);
    // Rounded to the nearest integer, ties to even; 0 for an empty or non-numeric text.
    int ValueInt() const;
    void SetValueInt(int value);

    QString Filtered(const QString& text) const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void refilter();

    bool m_allowMinus = false;
    bool m_numbersOnly = false;
};

class TqzComboBox : public QComboBox, public TqzFocusOptions
{
    Q_OBJECT
public:
    explicit TqzComboBox(QWidget* parent = nullptr);

    QString SaveValue() const { return m_saveValue; }
    void SetSaveValue(const QString& value) { m_saveValue = value; }
    void Save() { m_saveValue = currentText(); }
    bool IsChanged() const { return currentText() != m_saveValue; }
    bool IsNull() const { return currentText().trimmed().isEmpty(); }

    // Free text in an editable box follows the case; a drop-down list has no free text.
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    // As TqzStrEdit::SetTextAsIs, for the box's text.
    void SetCurrentTextAsIs(const QString& text);
    // The list becomes `items`; the box's text stays as it was, whatever its case.
    void SetItemsKeepingText(const QStringList& items);

    // The box lets the user type (the Windows drop-down style) rather than only choose.
    void SetEditable(bool editable);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void applyCharCase();

    QString m_saveValue;
    TEditCharCase m_charCase = TEditCharCase::ecNormal;
};

// A combo box that fills its list just before it drops down (a list read from the database).
class TqzDropDownComboBox : public TqzComboBox
{
    Q_OBJECT
public:
    using TqzComboBox::TqzComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TqzCheckBox : public QCheckBox, public TqzFocusOptions
{
    Q_OBJECT
public:
    explicit TqzCheckBox(QWidget* parent = nullptr);
    explicit TqzCheckBox(const QString& text, QWidget* parent = nullptr);

    Qt::CheckState SaveValue() const { return m_saveValue; }
    void SetSaveValue(Qt::CheckState value) { m_saveValue = value; }
    void Save() { m_saveValue = checkState(); }
    bool IsChanged() const { return checkState() != m_saveValue; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Qt::CheckState m_saveValue = Qt::Unchecked;
};

class TqzRadioButton : public QRadioButton, public TqzFocusOptions
{
    Q_OBJECT
public:
    explicit TqzRadioButton(QWidget* parent = nullptr);
    explicit TqzRadioButton(const QString& text, QWidget* parent = nullptr);

    bool SaveValue() const { return m_saveValue; }
    void SetSaveValue(bool value) { m_saveValue = value; }
    void Save() { m_saveValue = isChecked(); }
    bool IsChanged() const { return isChecked() != m_saveValue; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool m_saveValue = false;
};

// A list box; selecting everything (selectAll) works only when it allows several selected
// items.
class TqzListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TqzListBox(QWidget* parent = nullptr);
};
