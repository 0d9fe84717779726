#include "common/qzsubdialogs.h"

#include "common/qzconst.h"
#include "common/qzfiledialog.h"
#include "common/qzlocalwait.h"
#include "common/qzsub.h"
#include "common/qzsubwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace {

TqzPrompter& prompterSlot()
{
    static TqzPrompter prompter;
    return prompter;
}

int mulDiv(int number, int numerator, int denominator)
{
    return static_cast<int>(std::lround(static_cast<double>(number) * numerator / denominator));
}

// The window a box shows in front of: the active window, unless a modal window is up that the
// active window does not belong to (a window just shown is made active by the window manager
// later): then the modal window, so that the box never opens behind it.
QWidget* boxOwner()
{
    QWidget* active = QApplication::activeWindow();
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w = active; modal && w; w = w->parentWidget())
        if (w == modal)
            return active;
    return modal ? modal : active;
}

// A box stands above every window that stays on top (the debugger), or it would open behind
// it, unseen.
void keepAboveStayingWindows(QDialog& box)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &box && window->isVisible() &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

void centreOnScreen(QWidget& w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w.move(area.center() - QPoint(w.width() / 2, w.height() / 2));
    }
}

// The buttons of a Windows message box, in the order it shows them.
struct ButtonSet
{
    std::vector<int> ids;
    int escapeId;
};

ButtonSet windowsButtons(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 0};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, IDCANCEL};
    case MB_YESNO:
        return {{IDYES, IDNO}, 0};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL}, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL};
    default:
        return {{IDOK}, IDOK};
    }
}

TqzMessageDialog::Icon windowsIcon(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return TqzMessageDialog::Icon::Error;
    case MB_ICONQUESTION:
        return TqzMessageDialog::Icon::Question;
    case MB_ICONWARNING:
        return TqzMessageDialog::Icon::Warning;
    case MB_ICONINFORMATION:
        return TqzMessageDialog::Icon::Information;
    default:
        return TqzMessageDialog::Icon::None;
    }
}

// The check-box dialog follows the rules of the platform's message dialog rather than of the
// plain box: information without an icon flag, and its own button order and defaults.
TqzMessageDialog::Icon dialogIcon(int flags)
{
    const bool b10 = flags & 0x10;
    const bool b20 = flags & 0x20;
    if (b10 && b20)
        return TqzMessageDialog::Icon::Warning;
    if (b20)
        return TqzMessageDialog::Icon::Question;
    if (b10)
        return TqzMessageDialog::Icon::Error;
    return TqzMessageDialog::Icon::Information;
}

std::vector<int> dialogButtons(int flags)
{
    std::vector<int> ids{IDOK};
    const bool b1 = flags & 0x1, b2 = flags & 0x2, b4 = flags & 0x4;
    if (b1)
        ids = {IDOK, IDCANCEL};
    if (b2)
        ids = {IDABORT, IDRETRY, IDIGNORE};
    if (b1 && b2)
        ids = {IDYES, IDNO, IDCANCEL};
    if (b4)
        ids = {IDYES, IDNO};
    if (b1 && b4)
        ids = {IDRETRY, IDCANCEL};
    static const int creationOrder[] = {IDYES, IDNO, IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE};
    std::vector<int> ordered;
    for (int id : creationOrder)
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            ordered.push_back(id);
    return ordered;
}

bool contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

QStringList captionsOf(const TqzCheckList& checks)
{
    QStringList captions;
    for (const TqzCheckItem& item : checks)
        captions << item.Caption;
    return captions;
}

// Lays out the input and choice dialogs in dialog units of their own font.
struct RunTimeForm
{
    QDialog dialog;
    QSize avg;
    QLabel* prompt = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    RunTimeForm(const QString& caption, const QString& promptText)
    {
        dialog.setWindowTitle(caption);
        avg = GetAverageCharSize(dialog.font());
        prompt = new QLabel(promptText, &dialog);
        prompt->setObjectName(QStringLiteral("Prompt"));
        prompt->setWordWrap(true);
        const int maxWidth = mulDiv(164, avg.width(), 4);
        const QRect bounds = QFontMetrics(prompt->font())
                                 .boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, promptText);
        prompt->setGeometry(mulDiv(8, avg.width(), 4), mulDiv(8, avg.height(), 8),
                            std::min(maxWidth, bounds.width() + 1), bounds.height());
    }

    void placeInput(QWidget* input)
    {
        const int height = std::max(20, input->sizeHint().height());
        input->setGeometry(prompt->x(), prompt->geometry().bottom() + 1 + 5, mulDiv(164, avg.width(), 4),
                           height);
    }

    void placeButtons(int y)
    {
        const QSize size(mulDiv(50, avg.width(), 4), mulDiv(14, avg.height(), 8));
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        ok->setGeometry(QRect(QPoint(mulDiv(38, avg.width(), 4), y + 14), size));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        cancel = new QPushButton(QStringLiteral("キャンセル"), &dialog);
        cancel->setGeometry(QRect(QPoint(mulDiv(92, avg.width(), 4), y + 14), size));
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        dialog.setFixedSize(mulDiv(180, avg.width(), 4), cancel->geometry().bottom() + 1 + 13);
        centreOnScreen(dialog);
    }
};

// Keeps the input of a numeric query to digits and one point.
class NumberFilter : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString filtered = FilterNumberText(input, false, false);
        if (filtered != input) {
            pos = std::clamp(pos - static_cast<int>(input.size() - filtered.size()), 0,
                             static_cast<int>(filtered.size()));
            input = filtered;
        }
        return Acceptable;
    }
};

} // namespace

QString AppTitle()
{
    return QStringLiteral("Quillstone for Oracle");
}

TqzPrompter SetPrompter(TqzPrompter prompter)
{
    TqzPrompter previous = std::move(prompterSlot());
    prompterSlot() = std::move(prompter);
    return previous;
}

int RunModalDialog(QDialog& dialog)
{
    if (prompterSlot())
        return prompterSlot()(dialog);
    return dialog.exec();
}

QString AskExcelSaveFile(QWidget* parent, const QString& folder, const QString& stem)
{
    // The workbook layer writes .xlsx whatever extension the options name.
    const QString extension = QStringLiteral(".xlsx");
    const QString proposed = GetUniqueFileName(folder + stem + extension);
    const QString fileName =
        AskSaveFileName(parent, {.Filter = QStringLiteral("Excelファイル(*.xlsx)|*.xlsx|") + SFilterAllFiles,
                                 .Folder = folder,
                                 .FileName = proposed,
                                 .Extensions = {extension}});
    if (fileName.isEmpty())
        return QString();
    if (QFileInfo(fileName).completeBaseName().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("ファイル名を入力して下さい。"), MB_OK | MB_ICONWARNING);
        return QString();
    }
    return fileName;
}

QStringList DialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts.at(i);
    return filters;
}

TqzMessageDialog::TqzMessageDialog(const QString& text, Icon icon, const std::vector<int>& buttonIds,
                                   int defaultId, int escapeId, const QStringList& checkCaptions,
                                   QWidget* parent)
    : QDialog(parent)
    , m_icon(icon)
    , m_ids(buttonIds)
    , m_defaultId(defaultId)
    , m_escapeId(escapeId)
{
    setWindowTitle(AppTitle());
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(12);

    QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
    switch (icon) {
    case Icon::Information:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case Icon::Question:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case Icon::Warning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case Icon::Error:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case Icon::None:
        break;
    }
    if (pixmap != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("Image"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
        grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    }

    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("Message"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setMinimumWidth(200);
    // Long lines (an error with its statement) wrap instead of widening the box off screen.
    const int widest = 560;
    const QFontMetrics metrics(m_label->font());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) > widest) {
            m_label->setWordWrap(true);
            m_label->setFixedWidth(widest);
            break;
        }
    }
    grid->addWidget(m_label, 0, 1);

    int row = 1;
    for (int i = 0; i < checkCaptions.size(); ++i) {
        auto* check = new QCheckBox(checkCaptions.at(i), this);
        check->setObjectName(QStringLiteral("Check%1").arg(i));
        grid->addWidget(check, row++, 1);
        m_checks << check;
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int id : m_ids) {
        auto* b = new QPushButton(buttonCaption(id), this);
        b->setAutoDefault(false);
        b->setDefault(id == m_defaultId);
        b->setProperty("ModalResult", id);
        b->setMinimumWidth(75);
        connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
        buttons->addWidget(b);
        m_buttons << b;
    }
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 2);

    // The default button comes first in the tab order and takes the focus; the buttons before
    // it come last.
    if (QPushButton* def = button(m_defaultId)) {
        QList<QPushButton*> order;
        const qsizetype at = m_buttons.indexOf(def);
        order << m_buttons.mid(at) << m_buttons.mid(0, at);
        for (qsizetype i = 1; i < order.size(); ++i)
            setTabOrder(order.at(i - 1), order.at(i));
        def->setFocus();
    }
}

QString TqzMessageDialog::text() const
{
    return m_label->text();
}

QPushButton* TqzMessageDialog::button(int id) const
{
    for (QPushButton* b : m_buttons)
        if (b->property("ModalResult").toInt() == id)
            return b;
    return nullptr;
}

QString TqzMessageDialog::buttonCaption(int id)
{
    switch (id) {
    case IDOK:
        return QStringLiteral("OK");
    case IDCANCEL:
        return QStringLiteral("キャンセル");
    case IDABORT:
        return QStringLiteral("中止(&A)");
    case IDRETRY:
        return QStringLiteral("再試行(&R)");
    case IDIGNORE:
        return QStringLiteral("無視(&I)");
    case IDYES:
        return QStringLiteral("はい(&Y)");
    case IDNO:
        return QStringLiteral("いいえ(&N)");
    case IDTRYAGAIN:
        return QStringLiteral("再実行(&T)");
    case IDCONTINUE:
        return QStringLiteral("続行(&C)");
    default:
        return QString();
    }
}

void TqzMessageDialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        const QChar letter(key);
        for (QPushButton* b : m_buttons) {
            const QString caption = b->text();
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < caption.size() && caption.at(amp + 1).toUpper() == letter) {
                b->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TqzMessageDialog::reject()
{
    if (m_escapeId != 0)
        done(m_escapeId);
}

namespace {

// The screen catches up before a box; the caller's windows stay meanwhile.
void SettleBeforeBox()
{
    const TqzLocalWait wait;
    QCoreApplication::processEvents();
}

} // namespace

int ShowMessageBox(const QString& text, int flags)
{
    SettleBeforeBox();
    const ButtonSet set = windowsButtons(flags);
    const std::size_t defaultIndex = (flags >> 8) & 0x3;
    const int defaultId = set.ids.at(defaultIndex < set.ids.size() ? defaultIndex : 0);
    TqzMessageDialog dialog(text, windowsIcon(flags), set.ids, defaultId, set.escapeId, {}, boxOwner());
    keepAboveStayingWindows(dialog);
    centreOnScreen(dialog);
    return RunModalDialog(dialog);
}

int ShowMessageBoxFmt(const QString& format, const QVariantList& args, int flags)
{
    return ShowMessageBox(FormatText(format, args), flags);
}

int ShowCheckMessageBox(const QString& text, int flags, const TqzCheckList& checks)
{
    SettleBeforeBox();
    const std::vector<int> ids = dialogButtons(flags);
    int defaultId = 0;
    const std::size_t selected = ((flags >> 8) & 0x3) + 1;
    if (selected >= 2) {
        if (selected <= ids.size())
            defaultId = ids.at(selected - 1);
    } else if (contains(ids, IDOK)) {
        defaultId = IDOK;
    } else if (contains(ids, IDYES)) {
        defaultId = IDYES;
    } else {
        defaultId = IDRETRY;
    }
    const int escapeId = contains(ids, IDCANCEL) ? IDCANCEL
                         : contains(ids, IDNO)   ? IDNO
                         : contains(ids, IDOK)   ? IDOK
                                                 : IDCANCEL;

    TqzMessageDialog dialog(text, dialogIcon(flags), ids, defaultId, escapeId, captionsOf(checks),
                            boxOwner());
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (checks[i].Value)
            dialog.checkBoxes().at(static_cast<qsizetype>(i))->setChecked(*checks[i].Value);
    keepAboveStayingWindows(dialog);
    centreOnScreen(dialog);
    const int result = RunModalDialog(dialog);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("Check%1").arg(i));
        if (box && checks[i].Value)
            *checks[i].Value = box->isChecked();
    }
    return result >= IDOK && result <= IDNO ? result : 8;
}

bool InputQueryChecks(const QString& caption, const QString& prompt, QString& value,
                      const TqzCheckList& checks, bool numeric)
{
    RunTimeForm form(caption, prompt);
    auto* edit = new QLineEdit(&form.dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    if (numeric) {
        edit->setValidator(new NumberFilter(edit));
        edit->setMaxLength(9);
    } else {
        edit->setMaxLength(255);
    }
    form.placeInput(edit);
    edit->setText(value);
    edit->selectAll();
    edit->setFocus();

    int y = edit->geometry().bottom() + 1 + 2;
    QList<QCheckBox*> boxes;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        auto* box = new QCheckBox(checks[i].Caption, &form.dialog);
        box->setObjectName(QStringLiteral("Check%1").arg(i));
        box->setChecked(checks[i].Value && *checks[i].Value);
        box->setGeometry(edit->x(), y, mulDiv(180, form.avg.width(), 4) - edit->x(),
                         box->sizeHint().height());
        y += box->height();
        boxes << box;
    }
    if (!checks.empty())
        y -= 9;
    form.placeButtons(y);

    if (RunModalDialog(form.dialog) != QDialog::Accepted)
        return false;
    value = edit->text();
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (checks[i].Value)
            *checks[i].Value = boxes.at(static_cast<qsizetype>(i))->isChecked();
    return true;
}

int InputQueryList(const QString& caption, const QString& prompt, int defaultIndex, const QStringList& items)
{
    RunTimeForm form(caption, prompt);
    auto* list = new QComboBox(&form.dialog);
    list->setObjectName(QStringLiteral("List"));
    list->setEditable(false);
    list->addItems(items);
    list->setCurrentIndex(defaultIndex >= 0 && defaultIndex < items.size() ? defaultIndex : -1);
    form.placeInput(list);
    list->setFocus();
    form.placeButtons(list->geometry().bottom() + 1 + 2);
    if (RunModalDialog(form.dialog) != QDialog::Accepted)
        return -1;
    return list->currentIndex();
}

QSize GetAverageCharSize(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize(width / 52, metrics.height());
}

QString FormatText(const QString& format, const QVariantList& args)
{
    QString out;
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        const qsizetype start = i++;
        auto readNumber = [&](int& value) {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                value = next < args.size() ? args.at(next++).toInt() : 0;
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && format.at(i).isDigit()) {
                value = value * 10 + format.at(i).digitValue();
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        const qsizetype mark = i;
        if (readNumber(number) && i < n && format.at(i) == QLatin1Char(':')) {
            next = number;
            ++i;
        } else {
            i = mark;
        }
        const bool left = i < n && format.at(i) == QLatin1Char('-');
        if (left)
            ++i;
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            readNumber(precision);
        }
        if (i >= n) {
            out += format.mid(start);
            break;
        }
        const QChar type = format.at(i).toLower();
        const QVariant arg = next < args.size() ? args.at(next) : QVariant();
        ++next;
        QString field;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            const qlonglong v = arg.toLongLong();
            field = QString::number(v < 0 ? -v : v);
            if (precision > field.size())
                field = QString(precision - field.size(), QLatin1Char('0')) + field;
            if (v < 0)
                field.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            field = QString::number(arg.toULongLong(), 16).toUpper();
            if (precision > field.size())
                field = QString(precision - field.size(), QLatin1Char('0')) + field;
            break;
        case 's':
            field = arg.toString();
            if (precision >= 0)
                field.truncate(precision);
            break;
        case 'f':
            field = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'e':
            field = QString::number(arg.toDouble(), 'E', (precision < 0 ? 15 : precision) - 1);
            break;
        case 'g':
            field = QString::number(arg.toDouble(), 'G', precision < 0 ? 15 : precision);
            break;
        case 'n':
        case 'm': {
            QLocale grouped(QLocale::English, QLocale::UnitedStates);
            field = grouped.toString(arg.toDouble(), 'f',
                                     precision < 0 ? (type == QLatin1Char('m') ? 0 : 2) : precision);
            if (type == QLatin1Char('m'))
                field.prepend(QChar(0x00A5));
            break;
        }
        case 'p':
            field = QStringLiteral("%1").arg(arg.toULongLong(), 16, 16, QLatin1Char('0')).toUpper();
            break;
        default:
            field = format.mid(start, i - start + 1);
            break;
        }
        if (field.size() < width)
            field = left ? field.leftJustified(width) : field.rightJustified(width);
        out += field;
    }
    return out;
}
