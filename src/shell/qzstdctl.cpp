#include "shell/qzstdctl.h"

#include "common/qzsubwidgets.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

namespace {

// A disabled field shows the button face, as the dialogs of the platform do.
void greyWhenDisabled(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Button));
    w->setPalette(pal);
}

bool isReturn(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Moves the focus to the next or previous control of the window in tab order.
void moveFocus(QWidget* from, bool next)
{
    QWidget* w = from;
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        if (w->window() == from->window() && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

class CaseValidator : public QValidator
{
public:
    CaseValidator(TEditCharCase charCase, QObject* parent)
        : QValidator(parent)
        , m_case(charCase)
    {
    }
    State validate(QString& input, int&) const override
    {
        if (m_case == TEditCharCase::ecUpperCase)
            input = input.toUpper();
        else if (m_case == TEditCharCase::ecLowerCase)
            input = input.toLower();
        return Acceptable;
    }

private:
    TEditCharCase m_case;
};

class NumberValidator : public QValidator
{
public:
    explicit NumberValidator(TqzNumEdit* edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }
    State validate(QString& input, int& pos) const override
    {
        const QString filtered = m_edit->Filtered(input);
        if (filtered != input) {
            pos = std::clamp(pos - static_cast<int>(input.size() - filtered.size()), 0,
                             static_cast<int>(filtered.size()));
            input = filtered;
        }
        return Acceptable;
    }

private:
    TqzNumEdit* m_edit;
};

QString shortestDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

double TextToFloatOrDefault(const QString& text, double defaultValue)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

// ---- TqzCustomEdit

TqzCustomEdit::TqzCustomEdit(QWidget* parent)
    : QLineEdit(parent)
{
    greyWhenDisabled(this);
}

void TqzCustomEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_wantTabs && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        event->accept(); // a parent would otherwise move the focus
        return;
    }
    if (m_wantReturns && isReturn(event)) {
        moveFocus(this, true);
        event->accept();
        return;
    }
    bool moved = false;
    if (m_wantArrow && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            moved = cursorPosition() == 0 && !hasSelectedText();
            if (moved)
                moveFocus(this, false);
            break;
        case Qt::Key_Right:
            moved = cursorPosition() == text().size() && !hasSelectedText();
            if (moved)
                moveFocus(this, true);
            break;
        case Qt::Key_Up:
            moveFocus(this, false);
            moved = true;
            break;
        case Qt::Key_Down:
            moveFocus(this, true);
            moved = true;
            break;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
    if (moved)
        event->accept();
}

void TqzCustomEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_autoSave)
        Save();
}

bool TqzCustomEdit::focusNextPrevChild(bool next)
{
    return m_wantTabs ? false : QLineEdit::focusNextPrevChild(next);
}

// ---- TqzStrEdit

TqzStrEdit::TqzStrEdit(QWidget* parent)
    : TqzCustomEdit(parent)
{
}

void TqzStrEdit::SetCharCase(TEditCharCase value)
{
    m_charCase = value;
    delete validator();
    setValidator(value == TEditCharCase::ecNormal ? nullptr : new CaseValidator(value, this));
    if (value != TEditCharCase::ecNormal)
        setText(text());
}

void TqzStrEdit::SetTextAsIs(const QString& text)
{
    const QValidator* rule = validator();
    setValidator(nullptr);
    setText(text);
    setValidator(rule);
}

// ---- TqzNumEdit

TqzNumEdit::TqzNumEdit(QWidget* parent)
    : TqzCustomEdit(parent)
{
    setValidator(new NumberValidator(this));
}

QString TqzNumEdit::Filtered(const QString& text) const
{
    return FilterNumberText(text, m_allowMinus, m_numbersOnly);
}

void TqzNumEdit::refilter()
{
    const QString filtered = Filtered(text());
    if (filtered != text())
        setText(filtered);
}

void TqzNumEdit::SetAllowMinus(bool value)
{
    m_allowMinus = value;
    refilter();
}

void TqzNumEdit::SetNumbersOnly(bool value)
{
    m_numbersOnly = value;
    refilter();
}

double TqzNumEdit::ValueFloat() const
{
    return TextToFloatOrDefault(text(), 0);
}

void TqzNumEdit::SetValueFloat(double value)
{
    const QString form = shortestDecimal(value);
    if (!text().isEmpty() || form != QLatin1String("0"))
        setText(form);
}

int TqzNumEdit::ValueInt() const
{
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(ValueFloat());
    std::fesetround(previous);
    return static_cast<int>(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

void TqzNumEdit::SetValueInt(int value)
{
    if (!text().isEmpty() || value != 0)
        setText(QString::number(value));
}

void TqzNumEdit::focusInEvent(QFocusEvent* event)
{
    TqzCustomEdit::focusInEvent(event);
    selectAll();
}

// ---- TqzComboBox

TqzComboBox::TqzComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setMaxVisibleItems(20);
    greyWhenDisabled(this);
    // An item of the list is a name as it is held: the case rule is for typed text only.
    const auto showItemAsIs = [this](int index) {
        if (index >= 0 && lineEdit() && m_charCase != TEditCharCase::ecNormal)
            SetCurrentTextAsIs(itemText(index));
    };
    connect(this, &QComboBox::currentIndexChanged, this, showItemAsIs);
    connect(this, &QComboBox::activated, this, showItemAsIs);
}

void TqzComboBox::SetItemsKeepingText(const QStringList& items)
{
    const QString text = currentText();
    clear();
    addItems(items);
    SetCurrentTextAsIs(text);
}

void TqzComboBox::SetEditable(bool editable)
{
    setEditable(editable);
    if (editable) {
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        greyWhenDisabled(lineEdit());
    }
    applyCharCase();
}

void TqzComboBox::SetCharCase(TEditCharCase value)
{
    m_charCase = value;
    applyCharCase();
}

void TqzComboBox::SetCurrentTextAsIs(const QString& text)
{
    QLineEdit* edit = lineEdit();
    const QValidator* rule = edit ? edit->validator() : nullptr;
    if (edit)
        edit->setValidator(nullptr);
    setCurrentText(text);
    if (edit)
        edit->setValidator(rule);
}

void TqzComboBox::applyCharCase()
{
    if (QLineEdit* edit = lineEdit()) {
        delete edit->validator();
        edit->setValidator(m_charCase == TEditCharCase::ecNormal ? nullptr
                                                                 : new CaseValidator(m_charCase, edit));
    }
}

void TqzComboBox::keyPressEvent(QKeyEvent* event)
{
    if (m_wantReturns && isReturn(event) && !view()->isVisible()) {
        moveFocus(this, true);
        event->accept();
        return;
    }
    if (m_wantArrow && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        QLineEdit* edit = lineEdit();
        const bool left = event->key() == Qt::Key_Left;
        bool move = !edit;
        if (edit && !edit->hasSelectedText())
            move = left ? edit->cursorPosition() == 0 : edit->cursorPosition() == edit->text().size();
        if (move) {
            moveFocus(this, !left);
            event->accept();
            if (!edit)
                return; // a drop-down list would otherwise step its selection
        }
    }
    QComboBox::keyPressEvent(event);
}

void TqzComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (m_autoSave)
        Save();
}

bool TqzComboBox::focusNextPrevChild(bool next)
{
    return m_wantTabs ? false : QComboBox::focusNextPrevChild(next);
}

// ---- TqzCheckBox

TqzCheckBox::TqzCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}
TqzCheckBox::TqzCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void TqzCheckBox::keyPressEvent(QKeyEvent* event)
{
    if (m_wantReturns && isReturn(event)) {
        moveFocus(this, true);
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TqzCheckBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    if (m_autoSave)
        Save();
}

bool TqzCheckBox::focusNextPrevChild(bool next)
{
    return m_wantTabs ? false : QCheckBox::focusNextPrevChild(next);
}

// ---- TqzRadioButton

TqzRadioButton::TqzRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
}
TqzRadioButton::TqzRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
}

void TqzRadioButton::keyPressEvent(QKeyEvent* event)
{
    if (m_wantReturns && isReturn(event)) {
        moveFocus(this, true);
        event->accept();
        return;
    }
    QRadioButton::keyPressEvent(event);
}

void TqzRadioButton::focusInEvent(QFocusEvent* event)
{
    QRadioButton::focusInEvent(event);
    if (m_autoSave)
        Save();
}

bool TqzRadioButton::focusNextPrevChild(bool next)
{
    return m_wantTabs ? false : QRadioButton::focusNextPrevChild(next);
}

// ---- TqzListBox

TqzListBox::TqzListBox(QWidget* parent)
    : QListWidget(parent)
{
    // Rows of Japanese text would otherwise come out taller than rows of ASCII.
    setUniformItemSizes(true);
}

void TqzDropDownComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    TqzComboBox::showPopup();
}
