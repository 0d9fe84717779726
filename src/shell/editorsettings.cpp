#include "shell/editorsettings.h"

#include "common/qzmacrolist.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "editor/hedtprop.h"
#include "editor/henotify.h"
#include "shell/sqleditorcommands.h"
#include "sqltext/qzreserve.h"

#include <QColor>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <functional>

bool CodeAssistCallOfDot = true;
bool CodeAssistDelayShow = true;
int CodeAssistDelayTime = 800;
bool ShowToolPalette = true;
TqzFormatOption FormatOption;

namespace {

const QString kCodeAssistCallOfDot = QStringLiteral("CodeAssistCallOfDot");

// The settings keep a colour as 0x00BBGGRR.
quint32 ToValue(const QColor& color)
{
    if (!color.isValid())
        return kNoColorValue;
    return static_cast<quint32>(color.red()) | static_cast<quint32>(color.green()) << 8 |
           static_cast<quint32>(color.blue()) << 16;
}

QColor FromValue(quint32 value)
{
    if (value == kNoColorValue)
        return {};
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// One EDITOR value: its name, default and the property of the set it stands for.
struct EditorValue
{
    enum class Kind { Integer, Bool, Colour, String };
    const char* Name;
    Kind ValueKind;
    qint64 Default;
    std::function<QVariant(const TEditorProp&)> Get;
    std::function<void(TEditorProp&, const QVariant&)> Set;
    const char* StringDefault = nullptr;
};

using K = EditorValue::Kind;

EditorValue Colour(const char* name, quint32 def, std::function<QColor(const TEditorProp&)> get,
                   std::function<void(TEditorProp&, const QColor&)> set)
{
    return {name, K::Colour, def, [get](const TEditorProp& p) { return QVariant(ToValue(get(p))); },
            [set](TEditorProp& p, const QVariant& v) { set(p, FromValue(v.toUInt())); }};
}

EditorValue Flag(const char* name, bool def, std::function<bool(const TEditorProp&)> get,
                 std::function<void(TEditorProp&, bool)> set)
{
    return {name, K::Bool, def ? 1 : 0, [get](const TEditorProp& p) { return QVariant(get(p)); },
            [set](TEditorProp& p, const QVariant& v) { set(p, v.toBool()); }};
}

EditorValue Number(const char* name, int def, std::function<int(const TEditorProp&)> get,
                   std::function<void(TEditorProp&, int)> set)
{
    return {name, K::Integer, def, [get](const TEditorProp& p) { return QVariant(get(p)); },
            [set](TEditorProp& p, const QVariant& v) { set(p, v.toInt()); }};
}

// A caret field: plain Booleans of the caret record.
EditorValue CaretFlag(const char* name, bool def, bool TEditorCaret::*field)
{
    return Flag(
        name, def, [field](const TEditorProp& p) { return p.Caret()->*field; },
        [field](TEditorProp& p, bool v) { p.Caret()->*field = v; });
}

EditorValue MarkColour(const char* name, quint32 def, TEditorMark* (TEditorMarks::*mark)() const)
{
    return Colour(
        name, def, [mark](const TEditorProp& p) { return (p.Marks()->*mark)()->Color(); },
        [mark](TEditorProp& p, const QColor& c) { (p.Marks()->*mark)()->SetColor(c); });
}

EditorValue MarkVisible(const char* name, bool def, TEditorMark* (TEditorMarks::*mark)() const)
{
    return Flag(
        name, def, [mark](const TEditorProp& p) { return (p.Marks()->*mark)()->Visible(); },
        [mark](TEditorProp& p, bool v) { (p.Marks()->*mark)()->SetVisible(v); });
}

// The font, margins, background, line-number bar, ruler and caret values in the order they
// are read and written.
std::vector<EditorValue> LayoutValues()
{
    return {
        {"FontName", K::String, 0, [](const TEditorProp& p) { return QVariant(p.Font().family()); },
         [](TEditorProp& p, const QVariant& v) {
             QFont f = p.Font();
             f.setFamily(v.toString());
             p.SetFont(f);
         },
         "ＭＳ ゴシック"},
        Number(
            "FontSize", 10, [](const TEditorProp& p) { return p.Font().pointSize(); },
            [](TEditorProp& p, int v) {
                QFont f = p.Font();
                if (v > 0)
                    f.setPointSize(v);
                p.SetFont(f);
            }),
        Colour(
            "FontColor", 0, [](const TEditorProp& p) { return p.FontColor(); },
            [](TEditorProp& p, const QColor& c) { p.SetFontColor(c); }),
        Number(
            "MarginTop", 2, [](const TEditorProp& p) { return p.Margin()->Top(); },
            [](TEditorProp& p, int v) { p.Margin()->SetTop(v); }),
        Number(
            "MarginLeft", 2, [](const TEditorProp& p) { return p.Margin()->Left(); },
            [](TEditorProp& p, int v) { p.Margin()->SetLeft(v); }),
        Number(
            "MarginChar", 1, [](const TEditorProp& p) { return p.Margin()->Character(); },
            [](TEditorProp& p, int v) { p.Margin()->SetCharacter(v); }),
        Number(
            "MarginLine", 0, [](const TEditorProp& p) { return p.Margin()->Line(); },
            [](TEditorProp& p, int v) { p.Margin()->SetLine(v); }),
        Colour(
            "Color", 0xFFFFFF, [](const TEditorProp& p) { return p.Color(); },
            [](TEditorProp& p, const QColor& c) { p.SetColor(c); }),
        Flag(
            "LBarVisible", true, [](const TEditorProp& p) { return p.Leftbar()->Visible(); },
            [](TEditorProp& p, bool v) { p.Leftbar()->SetVisible(v); }),
        Flag(
            "LBarZeroBase", false, [](const TEditorProp& p) { return p.Leftbar()->ZeroBase(); },
            [](TEditorProp& p, bool v) { p.Leftbar()->SetZeroBase(v); }),
        Flag(
            "LBarZeroLead", false, [](const TEditorProp& p) { return p.Leftbar()->ZeroLead(); },
            [](TEditorProp& p, bool v) { p.Leftbar()->SetZeroLead(v); }),
        Colour(
            "LBarColor", 0, [](const TEditorProp& p) { return p.Leftbar()->Color(); },
            [](TEditorProp& p, const QColor& c) { p.Leftbar()->SetColor(c); }),
        Colour(
            "LBarBkColor", 0xE6E6E6, [](const TEditorProp& p) { return p.Leftbar()->BkColor(); },
            [](TEditorProp& p, const QColor& c) { p.Leftbar()->SetBkColor(c); }),
        Flag(
            "RulerVisible", true, [](const TEditorProp& p) { return p.Ruler()->Visible(); },
            [](TEditorProp& p, bool v) { p.Ruler()->SetVisible(v); }),
        Colour(
            "RulerColor", 0, [](const TEditorProp& p) { return p.Ruler()->Color(); },
            [](TEditorProp& p, const QColor& c) { p.Ruler()->SetColor(c); }),
        Colour(
            "RulerBkColor", 0xE6E6E6, [](const TEditorProp& p) { return p.Ruler()->BkColor(); },
            [](TEditorProp& p, const QColor& c) { p.Ruler()->SetBkColor(c); }),
        Colour(
            "RulerMarkColor", 0x800080, [](const TEditorProp& p) { return p.Ruler()->MarkColor(); },
            [](TEditorProp& p, const QColor& c) { p.Ruler()->SetMarkColor(c); }),
        Number(
            "RulerSize", 10, [](const TEditorProp& p) { return p.Ruler()->GaugeRange(); },
            [](TEditorProp& p, int v) { p.Ruler()->SetGaugeRange(v); }),
        CaretFlag("AutoIndent", true, &TEditorCaret::AutoIndent),
        CaretFlag("BackSpaceUnIndent", true, &TEditorCaret::BackSpaceUnIndent),
        CaretFlag("FreeCaret", false, &TEditorCaret::FreeCaret),
        CaretFlag("InTab", false, &TEditorCaret::InTab),
        CaretFlag("NextLine", true, &TEditorCaret::NextLine),
        CaretFlag("TabIndent", false, &TEditorCaret::TabIndent),
        CaretFlag("SoftTab", true, &TEditorCaret::SoftTab),
        Number(
            "TabSize", 4, [](const TEditorProp& p) { return p.Caret()->TabSpaceCount(); },
            [](TEditorProp& p, int v) { p.Caret()->SetTabSpaceCount(v); }),
        CaretFlag("SelMove", true, &TEditorCaret::SelMove),
    };
}

// The six marks: colours first, then visibilities, as they are saved (and read).
std::vector<EditorValue> MarkValues()
{
    const struct
    {
        const char* Prefix;
        TEditorMark* (TEditorMarks::*Mark)() const;
        quint32 Colour;
        bool Visible;
    } marks[] = {
        {"EOF", &TEditorMarks::EofMark, 0x808000, true},
        {"CR", &TEditorMarks::RetMark, 0x808000, true},
        {"UL", &TEditorMarks::Underline, 0x800080, true},
        {"TAB", &TEditorMarks::TabMark, 0xC0C0C0, true},
        {"SemiSpace", &TEditorMarks::SemiSpaceMark, kNoColorValue, false},
        {"Space", &TEditorMarks::SpaceMark, 0xC0C0C0, true},
    };
    // The names must outlive the table: kept in a static list.
    static std::vector<QByteArray> names;
    if (names.empty()) {
        for (const auto& m : marks)
            names.push_back(QByteArray(m.Prefix) + "Color");
        for (const auto& m : marks)
            names.push_back(QByteArray(m.Prefix) + "Visible");
    }
    std::vector<EditorValue> values;
    for (size_t i = 0; i < std::size(marks); ++i)
        values.push_back(MarkColour(names[i].constData(), marks[i].Colour, marks[i].Mark));
    for (size_t i = 0; i < std::size(marks); ++i)
        values.push_back(
            MarkVisible(names[std::size(marks) + i].constData(), marks[i].Visible, marks[i].Mark));
    return values;
}

// The colour items of the token kinds with the defaults of their five values.
struct TokenColour
{
    const char* Prefix;
    TEditorColor* (TEditorColors::*Item)() const;
    bool Visible;
    quint32 Colour;
    quint32 BkColour;
    bool Bold;
    bool Underline;
};

const TokenColour kTokenColours[] = {
    {"Comment", &TEditorColors::Comment, true, 0x008000, kNoColorValue, false, false},
    {"Str", &TEditorColors::Str, true, 0x0000FF, kNoColorValue, false, false},
    {"Symbol", &TEditorColors::Symbol, true, 0x0063C6, kNoColorValue, false, false},
    {"Int", &TEditorColors::Int, true, 0xFF0000, kNoColorValue, false, false},
    {"Reserve", &TEditorColors::Reserve, true, 0x800000, kNoColorValue, true, false},
    {"Hit", &TEditorColors::Hit, true, 0, 0x00FFFF, false, false},
    {"Select", &TEditorColors::Select, true, 0xFFFFFF, 0x800000, false, false},
};

QString Name(const char* prefix, const char* suffix)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(suffix);
}

QVariant ReadValue(const TqzRegistry& key, const EditorValue& v)
{
    const QString name = QString::fromLatin1(v.Name);
    switch (v.ValueKind) {
    case K::Integer:
        return key.GetInteger(name, static_cast<int>(v.Default));
    case K::Bool:
        return key.GetBool(name, v.Default != 0);
    case K::Colour:
        return static_cast<quint32>(key.GetInteger(name, static_cast<int>(v.Default)));
    case K::String:
        return key.GetString(name, QString::fromUtf8(v.StringDefault));
    }
    return {};
}

void WriteValue(TqzRegistry& key, const EditorValue& v, const QVariant& value)
{
    const QString name = QString::fromLatin1(v.Name);
    switch (v.ValueKind) {
    case K::Integer:
        key.WriteInteger(name, value.toInt());
        break;
    case K::Bool:
        key.WriteBool(name, value.toBool());
        break;
    case K::Colour:
        key.WriteInteger(name, static_cast<int>(value.toUInt()));
        break;
    case K::String:
        key.WriteString(name, value.toString());
        break;
    }
}

void ReadValues(const TqzRegistry& key, TEditorProp& prop, const std::vector<EditorValue>& values)
{
    for (const EditorValue& v : values)
        v.Set(prop, ReadValue(key, v));
}

void WriteValues(TqzRegistry& key, const TEditorProp& prop, const std::vector<EditorValue>& values)
{
    for (const EditorValue& v : values)
        WriteValue(key, v, v.Get(prop));
}

// The settings every start puts on the set, whatever the key holds.
void ApplyFixedSettings(TEditorProp& prop)
{
    QFont font = prop.Font();
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    prop.SetFont(font);
    TEditorImagebar* image = prop.Imagebar();
    image->SetVisible(false);
    image->SetLeftMargin(0);
    image->SetDigitWidth(0);
    image->SetMarkWidth(0);
    image->SetRightMargin(0);
    TEditorLeftbar* left = prop.Leftbar();
    left->SetShowNumberMode(nmLine);
    left->SetLeftMargin(2);
    left->SetRightMargin(2);
    left->SetColumn(4);
    prop.SetScrollBars(ssBoth);
    TEditorCaret* caret = prop.Caret();
    caret->AutoCursor = true;
    caret->LockScroll = false;
    caret->KeepCaret = true;
}

} // namespace

void LoadEditorSettings(TqzRegistry& key, TEditorProp& prop, const QStringList& reserveWords)
{
    if (!key.ValueExists(kCodeAssistCallOfDot)) {
        // A key of an older release: it goes with its subkeys, and every value takes its
        // default.
        const QString path = key.CurrentPath();
        const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
        key.CloseKey();
        if (cut > 0 && key.OpenKey(path.left(cut), true)) {
            key.DeleteKey(path.mid(cut + 1));
            key.CloseKey();
        }
        key.OpenKey(path, true);
    }

    prop.SetReserveWordList(reserveWords);
    ReadValues(key, prop, LayoutValues());
    ApplyFixedSettings(prop);
    ReadValues(key, prop, MarkValues());

    TEditorViewInfo* view = prop.View();
    view->SetCommenter(QStringLiteral("--"));
    // Double-quoted names are not coloured as strings.
    view->SetQuotation(QStringLiteral("'"));
    view->SetDoubleQuotation(QStringLiteral("'"));
    TEditorColors* colours = view->Colors();
    for (const TokenColour& t : kTokenColours) {
        TEditorColor* item = (colours->*t.Item)();
        item->SetVisible(key.GetBool(Name(t.Prefix, "Visible"), t.Visible));
        item->SetColor(FromValue(static_cast<quint32>(key.GetInteger(Name(t.Prefix, "Color"), t.Colour))));
        item->SetBkColor(
            FromValue(static_cast<quint32>(key.GetInteger(Name(t.Prefix, "BkColor"), t.BkColour))));
        TFontStyles style = item->Style() & ~(fsBold | fsUnderline);
        if (key.GetBool(Name(t.Prefix, "Bold"), t.Bold))
            style |= fsBold;
        if (key.GetBool(Name(t.Prefix, "ULine"), t.Underline))
            style |= fsUnderline;
        item->SetStyle(style);
    }
    // Block comments take the comment item's colours.
    view->Brackets()->Clear();
    TFountainBracketItem* block = view->Brackets()->Add();
    block->SetLeftBracket(QStringLiteral("/*"));
    block->SetRightBracket(QStringLiteral("*/"));
    block->ItemColor()->Assign(*colours->Comment());

    prop.SetWordWrap(key.GetBool(QStringLiteral("WordWrap"), false));
    prop.WrapOption()->SetWrapByte(key.GetInteger(QStringLiteral("WrapByte"), 200));
    CodeAssistCallOfDot = key.GetBool(kCodeAssistCallOfDot, true);
    CodeAssistDelayShow = key.GetBool(QStringLiteral("CodeAssistDelayShow"), true);
    CodeAssistDelayTime = key.GetInteger(QStringLiteral("CodeAssistDelayTime"), 800);
    ShowToolPalette = key.GetBool(QStringLiteral("ShowToolPalette"), true);
}

void SaveEditorSettings(TqzRegistry& key, const TEditorProp& prop)
{
    WriteValues(key, prop, LayoutValues());
    WriteValues(key, prop, MarkValues());
    const TEditorColors* colours = prop.View()->Colors();
    for (const TokenColour& t : kTokenColours) {
        const TEditorColor* item = (colours->*t.Item)();
        key.WriteBool(Name(t.Prefix, "Visible"), item->Visible());
        key.WriteInteger(Name(t.Prefix, "Color"), static_cast<int>(ToValue(item->Color())));
        key.WriteInteger(Name(t.Prefix, "BkColor"), static_cast<int>(ToValue(item->BkColor())));
        key.WriteBool(Name(t.Prefix, "Bold"), (item->Style() & fsBold) != 0);
        key.WriteBool(Name(t.Prefix, "ULine"), (item->Style() & fsUnderline) != 0);
    }
    key.WriteBool(QStringLiteral("WordWrap"), prop.WordWrap());
    key.WriteInteger(QStringLiteral("WrapByte"), prop.WrapOption()->WrapByte());
    key.WriteBool(kCodeAssistCallOfDot, CodeAssistCallOfDot);
    key.WriteBool(QStringLiteral("CodeAssistDelayShow"), CodeAssistDelayShow);
    key.WriteInteger(QStringLiteral("CodeAssistDelayTime"), CodeAssistDelayTime);
    key.WriteBool(QStringLiteral("ShowToolPalette"), ShowToolPalette);
}

namespace {

const std::pair<const char*, int TqzFormatOption::*> kFormatValues[] = {
    {"Indent", &TqzFormatOption::Indent},         {"ItemReturn", &TqzFormatOption::ItemReturn},
    {"ReservePos", &TqzFormatOption::ReservePos}, {"CommaPos", &TqzFormatOption::CommaPos},
    {"AndPos", &TqzFormatOption::AndPos},         {"ReserveTrans", &TqzFormatOption::ReserveTrans},
    {"ItemTrans", &TqzFormatOption::ItemTrans},
};

} // namespace

void LoadFormatSettings(TqzRegistry& key)
{
    const TqzFormatOption defaults;
    for (const auto& [name, field] : kFormatValues)
        FormatOption.*field = key.GetInteger(QString::fromLatin1(name), defaults.*field);
}

void SaveFormatSettings(TqzRegistry& key)
{
    for (const auto& [name, field] : kFormatValues)
        key.WriteInteger(QString::fromLatin1(name), FormatOption.*field);
}

QStringList LoadReserveWords(TqzRegistry& key)
{
    QStringList words = key.GetValueNames();
    if (words.isEmpty())
        FillReservedWords(words);
    // The stored names come in this order already (one each, whatever the case).
    SortCaseInsensitive(words);
    return words;
}

void SaveReserveWords(TqzRegistry& key, const QStringList& words)
{
    for (const QString& word : words)
        key.WriteString(word, QString());
}

namespace {

// Key names that the stored text spells differently from Qt's portable text.
const std::pair<const char*, const char*> kKeyNames[] = {
    {"BkSp", "Backspace"},
    {"PgDn", "PgDown"},
    {"Enter", "Return"},
};

} // namespace

QString ShortCutToText(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    QString text;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    if (mods & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (mods & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (mods & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    for (const auto& [stored, portable] : kKeyNames) {
        if (key == QLatin1String(portable))
            key = QLatin1String(stored);
    }
    return text + key;
}

QKeySequence TextToShortCut(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('+'));
    // "Ctrl+-" and "Ctrl++" end in the key itself.
    if (text.endsWith(QLatin1String("++")))
        parts = text.left(text.size() - 2).split(QLatin1Char('+')) << QStringLiteral("+");
    else if (parts.size() > 1 && parts.last().isEmpty())
        return {};
    QString& key = parts.last();
    for (const auto& [stored, portable] : kKeyNames) {
        if (key.compare(QLatin1String(stored), Qt::CaseInsensitive) == 0)
            key = QLatin1String(portable);
    }
    const QKeySequence sequence =
        QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return {};
    return sequence;
}

void ApplyEditorOptions(TEditor& editor, const TEditorProp& prop, QMenu* popup)
{
    editor.Assign(prop);
    editor.DefaultCaretFreeCaret = editor.Caret()->FreeCaret;
    editor.CodeAssistCallOfDot = CodeAssistCallOfDot;
    editor.CodeAssistDelayShow = CodeAssistDelayShow;
    editor.CodeAssistDelayTime = CodeAssistDelayTime;
    editor.KeyDownAltKey = false;
    if (auto* commands = dynamic_cast<TqzSqlEditorCommands*>(&editor))
        commands->SetSharedMacro(MacroList.get());
    // The menu is shared by every editor; one connection per editor, whichever menu it
    // shows now.
    editor.setProperty("qsPopup", QVariant::fromValue(static_cast<QObject*>(popup)));
    if (!editor.property("qsPopupConnected").toBool()) {
        editor.setProperty("qsPopupConnected", true);
        editor.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(
            &editor, &QWidget::customContextMenuRequested, &editor, [&editor](const QPoint& pos) {
                if (auto* menu = qobject_cast<QMenu*>(editor.property("qsPopup").value<QObject*>()))
                    menu->exec(editor.viewport()->mapToGlobal(pos)); // the event's point is the view's
            });
    }
}

void TEditorPropDeleter::operator()(TEditorProp* prop) const
{
    delete prop;
}

TEditorPropPtr NewEditorProp()
{
    return TEditorPropPtr(new TEditorProp);
}

bool ApplyEditorOptionsTo(QWidget* control, const TEditorProp& prop, QMenu* popup)
{
    auto* editor = dynamic_cast<TEditor*>(control);
    if (editor)
        ApplyEditorOptions(*editor, prop, popup);
    return editor != nullptr;
}

QFont EditorFont(const TEditorProp& prop)
{
    return prop.Font();
}

void ApplyEditorOptionsBelow(QObject& root, const TEditorProp& prop, QMenu* popup)
{
    for (QObject* child : root.children()) {
        if (auto* editor = dynamic_cast<TEditor*>(child)) {
            ApplyEditorOptions(*editor, prop, popup);
            editor->viewport()->update();
        }
        ApplyEditorOptionsBelow(*child, prop, popup);
    }
}
