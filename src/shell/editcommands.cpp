#include "shell/editcommands.h"

#include "common/qzmacrolist.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "editor/heditor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/editorsettings.h"
#include "shell/objectwindow.h"
#include "shell/sqleditorcommands.h"
#include "sqltext/qzformat.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TEditor* EditorOf(QWidget* focus)
{
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* editor = dynamic_cast<TEditor*>(w))
            return editor;
    }
    return nullptr;
}

TqzRecordGridSelection* GridOf(QWidget* focus)
{
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* grid = dynamic_cast<TqzRecordGridSelection*>(w))
            return grid;
    }
    return nullptr;
}

// The line edit of a focused line edit or editable combo box.
QLineEdit* LineEditOf(QWidget* focus)
{
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(focus);
}

// One of the standard operations (undo, cut, copy, paste, selectAll) of a plain edit
// control: a line edit, a combo box's, a text edit. Other controls do nothing.
void RunEditSlot(QWidget* focus, const char* slot)
{
    QWidget* edit = LineEditOf(focus);
    if (!edit && (qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)))
        edit = focus;
    if (edit)
        QMetaObject::invokeMethod(edit, slot);
}

// Not blank: looked for row by row, as the states are read after every key.
bool HasText(const TEditor& editor)
{
    for (int row = 0; row < editor.ListCount(); ++row) {
        if (!editor.RowString(row).trimmed().isEmpty())
            return true;
    }
    return false;
}

QString Converted(const QString& text, TqzEditCommands::Conversion conversion)
{
    switch (conversion) {
    case TqzEditCommands::Conversion::Upper:
        return QLocale().toUpper(text);
    case TqzEditCommands::Conversion::Lower:
        return QLocale().toLower(text);
    case TqzEditCommands::Conversion::FullWidth:
        return ToFullWidth(text);
    case TqzEditCommands::Conversion::HalfWidth:
        return ToHalfWidth(text);
    }
    return text;
}

// Replaces the selection of a multi-line plain edit and selects the same span again.
template <class Edit> void ConvertTextEdit(Edit* edit, TqzEditCommands::Conversion conversion)
{
    QTextCursor cursor = edit->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    cursor.insertText(Converted(cursor.selection().toPlainText(), conversion));
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

const std::pair<const char*, TqzEditCommands::Conversion> kConversions[] = {
    {"actEditUpperCase", TqzEditCommands::Conversion::Upper},
    {"actEditLowerCase", TqzEditCommands::Conversion::Lower},
    {"actEditHanToZen", TqzEditCommands::Conversion::FullWidth},
    {"actEditZenToHan", TqzEditCommands::Conversion::HalfWidth},
};

} // namespace

TqzEditCommands::TqzEditCommands(QWidget* focus)
    : m_focus(focus)
    , m_editor(EditorOf(focus))
    , m_commands(dynamic_cast<TqzSqlEditorCommands*>(m_editor))
{
}

TqzEditorState TqzEditCommands::State(bool clipboardHasText) const
{
    TqzEditorState state;
    state.ClipboardHasText = clipboardHasText;
    if (m_editor) {
        state.IsSqlEditor = true;
        state.ReadOnly = m_editor->ReadOnly();
        state.HasSelection = m_editor->Selected();
        state.BoxMode = m_editor->SelectionMode() == smBox;
        state.HasText = HasText(*m_editor);
        if (m_commands) {
            state.SqlEditorCommands = true;
            if (const TqzMacroList* macro = m_commands->SharedMacro()) {
                state.HasMacro = true;
                state.MacroReady = macro->Status() == msWaiting && macro->Count() > 0;
                state.MacroRecording = macro->Status() == msRecording;
            }
        }
        return state;
    }
    if (QLineEdit* line = LineEditOf(m_focus))
        state.ReadOnly = line->isReadOnly();
    else if (auto* text = qobject_cast<QTextEdit*>(m_focus))
        state.ReadOnly = text->isReadOnly();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_focus))
        state.ReadOnly = plain->isReadOnly();
    return state;
}

bool TqzEditCommands::Execute(const QString& name, IObjectWindow* current)
{
    if (m_commands && m_commands->ExecuteEditorCommand(name))
        return true;
    const std::pair<const char*, void (TqzEditCommands::*)()> plain[] = {
        {"actEditUndo", &TqzEditCommands::Undo},
        {"actEditRedo", &TqzEditCommands::Redo},
        {"actEditCut", &TqzEditCommands::Cut},
        {"actEditCopy", &TqzEditCommands::Copy},
        {"actEditPaste", &TqzEditCommands::Paste},
        {"actEditDelete", &TqzEditCommands::Delete},
        {"actEditSelectAll", &TqzEditCommands::SelectAll},
        {"actEditSelectMode", &TqzEditCommands::ToggleSelectMode},
        {"actEditFormat", &TqzEditCommands::FormatSql},
        {"actEditJump", &TqzEditCommands::JumpToLine},
    };
    for (const auto& [action, command] : plain) {
        if (name == QLatin1String(action)) {
            (this->*command)();
            return true;
        }
    }
    for (const auto& [action, conversion] : kConversions) {
        if (name == QLatin1String(action)) {
            Convert(conversion);
            return true;
        }
    }
    if (name == QLatin1String("actEditJumpDefine")) {
        JumpToDefinition(current);
        return true;
    }
    if (m_editor && !m_editor->ReadOnly()) {
        if (name == QLatin1String("actEditComment"))
            m_editor->SelCommentOut();
        else if (name == QLatin1String("actEditIndentF"))
            m_editor->SelTabIndent();
        else if (name == QLatin1String("actEditIndentR"))
            m_editor->SelTabUnIndent();
        else
            return false;
        return true;
    }
    return false;
}

void TqzEditCommands::Undo()
{
    if (m_editor)
        m_editor->EditUndo();
    else
        RunEditSlot(m_focus, "undo");
}

void TqzEditCommands::Redo()
{
    // Only the SQL editor knows redo; any other edit control takes it as its own undo.
    if (m_editor)
        m_editor->EditRedo();
    else
        Undo();
}

void TqzEditCommands::Cut()
{
    if (m_editor)
        m_editor->Cut();
    else
        RunEditSlot(m_focus, "cut");
}

void TqzEditCommands::Copy()
{
    if (m_editor)
        m_editor->Copy();
    else
        RunEditSlot(m_focus, "copy");
}

void TqzEditCommands::Paste()
{
    if (m_editor)
        m_editor->Paste();
    else
        RunEditSlot(m_focus, "paste");
}

void TqzEditCommands::Delete()
{
    if (m_editor)
        m_editor->Clear();
    else if (QLineEdit* line = LineEditOf(m_focus))
        line->del();
    else if (auto* text = qobject_cast<QTextEdit*>(m_focus))
        text->textCursor().removeSelectedText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_focus))
        plain->textCursor().removeSelectedText();
}

void TqzEditCommands::SelectAll()
{
    if (TqzRecordGridSelection* grid = GridOf(m_focus)) {
        // The records, unless a cell editor holds a partial selection: then its text.
        QLineEdit* cell = LineEditOf(m_focus);
        const bool wholeCell =
            !cell || (cell->selectionStart() <= 0 && cell->selectedText().size() == cell->text().size());
        if (wholeCell) {
            grid->SelectAllRecords();
            return;
        }
    }
    if (m_editor)
        m_editor->SetSel(0, -1);
    else
        RunEditSlot(m_focus, "selectAll");
}

void TqzEditCommands::ToggleSelectMode()
{
    if (!m_editor)
        return;
    const bool box = m_editor->SelectionMode() != smBox;
    m_editor->SetSelectionMode(box ? smBox : smLine);
    m_editor->KeyDownAltKey = box;
}

void TqzEditCommands::Convert(Conversion conversion)
{
    if (m_editor) {
        if (m_editor->SelectionMode() == smBox)
            return;
        const int start = m_editor->SelStart();
        const int length = m_editor->SelLength();
        if (length > kMaxConvertLength) {
            ShowMessageBox(QStringLiteral("変換する文字列は100000文字以内にしてください。"),
                           MB_OK | MB_ICONWARNING);
            return;
        }
        try {
            m_editor->ReplaceSel(Converted(m_editor->SelText(), conversion));
            m_editor->SetSelStart(start);
            m_editor->SetSelLength(length);
        } catch (const std::exception&) {
            ShowMessageBox(QStringLiteral("文字列の変換に失敗しました。"), MB_OK | MB_ICONERROR);
        }
        return;
    }
    if (QLineEdit* line = LineEditOf(m_focus)) {
        const int start = line->selectionStart();
        if (start < 0)
            return;
        const int length = static_cast<int>(line->selectedText().size());
        line->insert(Converted(line->selectedText(), conversion));
        line->setSelection(start, length);
    } else if (auto* text = qobject_cast<QTextEdit*>(m_focus)) {
        ConvertTextEdit(text, conversion);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_focus)) {
        ConvertTextEdit(plain, conversion);
    }
}

void TqzEditCommands::FormatSql()
{
    if (!m_editor || m_editor->ReadOnly())
        return;
    const QString text = m_editor->Text();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    if (std::any_of(lines.begin(), lines.end(),
                    [](const QString& l) { return l.size() > kMaxFormatLineLength; })) {
        ShowMessageBox(QStringLiteral("1行の文字数が10000文字を超えているため、整形できません。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_editor->Selected()) {
        // From the start of the line the selection begins in; offsets count a line break
        // as the text holds it.
        const int start = m_editor->SelStart();
        const int end = start + m_editor->SelLength();
        const int lineStart = static_cast<int>(text.left(start).lastIndexOf(QLatin1Char('\n'))) + 1;
        m_editor->SetSel(lineStart, end);
    } else {
        m_editor->SelectAll();
    }
    m_editor->ReplaceSel(FormatSQL(m_editor->SelText(), FormatOption));
}

void TqzEditCommands::JumpToLine()
{
    if (!m_editor)
        return;
    QString value;
    if (!InputQueryChecks(QStringLiteral("行ジャンプ"), QStringLiteral("指定行"), value, {}, true))
        return;
    JumpToLineText(value);
}

bool TqzEditCommands::JumpToLineText(const QString& text)
{
    if (!m_editor)
        return false;
    const QString value = text.trimmed();
    bool ok = false;
    const int line = value.toInt(&ok);
    const int first = m_editor->Leftbar()->ZeroBase() ? 0 : 1;
    if (ok && line >= first && line <= GetLineNumberCount(*m_editor->InternalList())) {
        JumpEditorToLine(*m_editor, line);
        return true;
    }
    ShowMessageBox(QStringLiteral("指定行 ") + value + QStringLiteral(" は見つかりませんでした。"),
                   MB_OK | MB_ICONWARNING);
    return false;
}

void TqzEditCommands::JumpToDefinition(IObjectWindow* current)
{
    if (m_editor)
        OpenDefinitions(current, m_editor->SelText());
}

void OpenDefinitions(IObjectWindow* current, const QString& selection)
{
    if (!current)
        return;
    try {
        QString name = QLocale().toUpper(selection);
        QString owner = current->UserName();
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const bool ownerGiven = dot >= 0;
        if (ownerGiven) {
            owner = name.left(dot);
            name = name.mid(dot + 1);
        }
        TqzQuery* query = current->OpenSQLWithParams(DefinitionQuery(ownerGiven), {name, owner});
        std::vector<std::pair<QString, int>> found;
        for (; query && !query->eof(); query->next())
            found.emplace_back(query->fields(0).asString(), GetObjectTypeCode(query->fields(1).asString()));
        for (const auto& [objectOwner, type] : found) {
            // Partitions have no window of their own.
            if (type == 73 || type == 74)
                continue;
            current->OpenObject(type, objectOwner, name, AppOption.OpenMode, true, 0);
        }
    } catch (...) {
    }
}

void JumpEditorToLine(TEditor& editor, int line)
{
    editor.setFocus();
    const int count = GetLineNumberCount(*editor.InternalList());
    int row = editor.Leftbar()->ZeroBase() ? line : line - 1;
    row = std::clamp(row, 0, std::max(count - 1, 0));
    const int last = std::max(editor.ListCount() - 1, 0);
    // Some rows after and before the line come into view with it.
    for (const int around : {row + 10, row - 10}) {
        editor.SetRowCol(std::clamp(around, 0, last), 0);
        editor.ScrollCaretIntoView();
    }
    editor.CleanSelection();
    editor.SetRowCol(std::min(row, last), 0);
    editor.ScrollCaretIntoView();
}

QString DefinitionQuery(bool ownerGiven)
{
    return QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME") +
           (ownerGiven ? QStringLiteral(" AND OWNER = :OWNER")
                       : QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)"));
}
