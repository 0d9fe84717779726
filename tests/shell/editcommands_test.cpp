#include "common/qzsubwidgets.h"
#include "common/testprompter.h"
#include "editor/heditor.h"
#include "editor/hedtprop.h"
#include "shell/editcommands.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "shellfixture.h"
#include "sqltext/qzformat.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A record grid with a cell editor inside it.
class FakeGrid : public QWidget, public TqzRecordGridSelection
{
public:
    FakeGrid()
        : cell(new QLineEdit(this))
    {
    }
    void SelectAllRecords() override { ++recordSelections; }
    QLineEdit* cell;
    int recordSelections = 0;
};

// Answers every message box of its lifetime by pressing `id`.
class AnswerMessageBoxes : public ScriptedPrompter
{
public:
    explicit AnswerMessageBoxes(int id)
        : ScriptedPrompter([id](QDialog& dialog) { return press(dialog, id); })
    {
    }
};

// Answers the one-line input dialog with a text.
int AnswerInput(QDialog& dialog, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>();
    EXPECT_NE(edit, nullptr);
    if (edit)
        edit->setText(text);
    dialog.accept();
    return dialog.result();
}

class EditCommandsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        editor.SetText(QStringLiteral("select a\r\nfrom dual"));
    }
    TEditor editor;
};

TEST_F(EditCommandsTest, TheFocusedControlDecidesWhatTheCommandsReach)
{
    QLineEdit line;
    QComboBox combo;
    combo.setEditable(true);
    FakeGrid grid;
    const struct
    {
        const char* Name;
        QWidget* Focus;
        bool IsSqlEditor;
    } targets[] = {
        {"editor", &editor, true},   {"editor viewport", editor.viewport(), true},
        {"line edit", &line, false}, {"combo box", &combo, false},
        {"grid", &grid, false},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.Name);
        EXPECT_EQ(TqzEditCommands(t.Focus).State(false).IsSqlEditor, t.IsSqlEditor);
        EXPECT_EQ(TqzEditCommands(t.Focus).Editor() != nullptr, t.IsSqlEditor);
    }

    // Select all: the editor's whole text, the edit's, the combo's, the grid's records.
    TqzEditCommands(&editor).SelectAll();
    EXPECT_EQ(editor.SelText(), editor.Text());
    line.setText(QStringLiteral("abc"));
    TqzEditCommands(&line).SelectAll();
    EXPECT_EQ(line.selectedText(), "abc");
    combo.setEditText(QStringLiteral("xyz"));
    TqzEditCommands(&combo).SelectAll();
    EXPECT_EQ(combo.lineEdit()->selectedText(), "xyz");
    TqzEditCommands(&grid).SelectAll();
    EXPECT_EQ(grid.recordSelections, 1);

    // A cell editor with a partial selection selects only its text; with all of it selected,
    // the records.
    grid.cell->setText(QStringLiteral("12345"));
    grid.cell->setSelection(1, 2);
    TqzEditCommands(grid.cell).SelectAll();
    EXPECT_EQ(grid.recordSelections, 1);
    EXPECT_EQ(grid.cell->selectedText(), "12345");
    TqzEditCommands(grid.cell).SelectAll();
    EXPECT_EQ(grid.recordSelections, 2);
}

TEST_F(EditCommandsTest, UpdateStateOfTheSqlEditor)
{
    TqzEditorState s = TqzEditCommands(&editor).State(true);
    EXPECT_TRUE(s.HasText);
    EXPECT_FALSE(s.HasSelection);
    EXPECT_TRUE(s.ClipboardHasText);
    editor.SetSel(0, 6);
    editor.SetReadOnly(true);
    s = TqzEditCommands(&editor).State(false);
    EXPECT_TRUE(s.HasSelection);
    EXPECT_TRUE(s.ReadOnly);
    TqzEditCommands(&editor).ToggleSelectMode();
    EXPECT_EQ(editor.SelectionMode(), smBox);
    EXPECT_TRUE(editor.KeyDownAltKey);
    EXPECT_TRUE(TqzEditCommands(&editor).State(false).BoxMode);
    TqzEditCommands(&editor).ToggleSelectMode();
    EXPECT_EQ(editor.SelectionMode(), smLine);
    EXPECT_FALSE(editor.KeyDownAltKey);

    QLineEdit line;
    line.setReadOnly(true);
    EXPECT_TRUE(TqzEditCommands(&line).State(false).ReadOnly);
}

TEST_F(EditCommandsTest, UndoRedoAndTheClipboardCommands)
{
    editor.SetSel(0, 6);
    TqzEditCommands(&editor).Cut();
    EXPECT_EQ(editor.Text(), QStringLiteral(" a\r\nfrom dual"));
    TqzEditCommands(&editor).Undo();
    EXPECT_EQ(editor.Text(), QStringLiteral("select a\r\nfrom dual"));
    TqzEditCommands(&editor).Redo();
    EXPECT_EQ(editor.Text(), QStringLiteral(" a\r\nfrom dual")) << "the editor takes redo as redo";

    // A plain edit has no redo: the command is its own undo.
    QLineEdit line;
    QTest::keyClicks(&line, QStringLiteral("ab"));
    TqzEditCommands(&line).Redo();
    EXPECT_EQ(line.text(), QString());

    line.setText(QStringLiteral("keep"));
    line.setSelection(0, 2);
    TqzEditCommands(&line).Delete();
    EXPECT_EQ(line.text(), "ep");
}

TEST_F(EditCommandsTest, ConversionsKeepTheSelection)
{
    using C = TqzEditCommands::Conversion;
    const struct
    {
        C Conversion;
        const char* Text;
        int Start;
        int Length;
        const char* Expected;
    } cases[] = {
        {C::Upper, "select a", 0, 6, "SELECT a"},
        {C::Lower, "SELECT A", 7, 1, "SELECT a"},
        {C::FullWidth, "ab cd", 0, 2, "ａｂ cd"},
        {C::HalfWidth, "ＡＢ cd", 0, 2, "AB cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        editor.SetText(QString::fromUtf8(c.Text));
        editor.SetSel(c.Start, c.Start + c.Length);
        TqzEditCommands(&editor).Convert(c.Conversion);
        EXPECT_EQ(editor.Text(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(editor.SelStart(), c.Start);
        EXPECT_EQ(editor.SelLength(), c.Length);

        QLineEdit line(QString::fromUtf8(c.Text));
        line.setSelection(c.Start, c.Length);
        TqzEditCommands(&line).Convert(c.Conversion);
        EXPECT_EQ(line.text(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(line.selectionStart(), c.Start);
        EXPECT_EQ(line.selectedText().size(), c.Length);

        QComboBox combo;
        combo.setEditable(true);
        combo.setEditText(QString::fromUtf8(c.Text));
        combo.lineEdit()->setSelection(c.Start, c.Length);
        TqzEditCommands(&combo).Convert(c.Conversion);
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(combo.lineEdit()->selectionStart(), c.Start);
    }

    // Box mode: nothing happens.
    editor.SetText(QStringLiteral("abc"));
    editor.SetSel(0, 3);
    editor.SetSelectionMode(smBox);
    TqzEditCommands(&editor).Convert(C::Upper);
    EXPECT_EQ(editor.Text(), "abc");
}

TEST_F(EditCommandsTest, ConversionsRefuseMoreThanTheLimit)
{
    // 1100 lines of 98 letters: each line and its break count 100 characters.
    const QString text = QStringList(1100, QString(98, QLatin1Char('a'))).join(QStringLiteral("\r\n"));
    for (const int length : {TqzEditCommands::kMaxConvertLength, TqzEditCommands::kMaxConvertLength + 1}) {
        SCOPED_TRACE(length);
        editor.SetText(text);
        editor.SetSel(0, length);
        ASSERT_EQ(editor.SelLength(), length);
        AnswerMessageBoxes ok(IDOK);
        TqzEditCommands(&editor).Convert(TqzEditCommands::Conversion::Upper);
        const bool refused = length > TqzEditCommands::kMaxConvertLength;
        EXPECT_EQ(ok.texts(),
                  refused ? QStringList{"変換する文字列は100000文字以内にしてください。"} : QStringList{});
        EXPECT_EQ(editor.Text().startsWith(QLatin1Char('A')), !refused);
        if (!refused) {
            EXPECT_EQ(editor.Text().count(QLatin1Char('A')), 98 * 1000);
            EXPECT_EQ(editor.SelLength(), length) << "the same span stays selected";
        }
    }
}

TEST_F(EditCommandsTest, FormattingWidensTheSelectionToItsLineAndRefusesLongLines)
{
    const QString first = QStringLiteral("-- 日本語のコメント");
    const QString second = QStringLiteral("select a, b from t where x = 1");
    editor.SetText(first + QStringLiteral("\r\n") + second);
    // From "b" to the end: the whole second line is formatted, the first stays.
    const int b = static_cast<int>(first.size()) + 2 + static_cast<int>(second.indexOf(QLatin1Char('b')));
    editor.SetSel(b, editor.TextLength());
    TqzEditCommands(&editor).FormatSql();
    EXPECT_EQ(editor.Text(), first + QStringLiteral("\r\n") + FormatSQL(second, FormatOption));

    // Without a selection: everything.
    editor.SetText(second);
    TqzEditCommands(&editor).FormatSql();
    EXPECT_EQ(editor.Text(), FormatSQL(second, FormatOption));

    // A line of 10001 characters outside the selection refuses it; 10000 does not.
    for (const int length :
         {TqzEditCommands::kMaxFormatLineLength + 1, TqzEditCommands::kMaxFormatLineLength}) {
        SCOPED_TRACE(length);
        const QString text = second + QStringLiteral("\r\n--") + QString(length - 2, QLatin1Char('x'));
        editor.SetText(text);
        editor.SetSel(0, 6);
        AnswerMessageBoxes ok(IDOK);
        TqzEditCommands(&editor).FormatSql();
        const bool refused = length > TqzEditCommands::kMaxFormatLineLength;
        EXPECT_EQ(ok.count(), refused ? 1 : 0);
        EXPECT_EQ(editor.Text() == text, refused);
    }
}

TEST_F(EditCommandsTest, LineJumpFollowsTheLineNumbering)
{
    editor.SetText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"));
    const struct
    {
        bool ZeroBase;
        const char* Input;
        int Row; // -1: refused
    } cases[] = {
        {false, "3", 2},  {false, " 1 ", 0}, {false, "0", -1}, {false, "5", 4}, {false, "6", -1},
        {false, "x", -1}, {true, "0", 0},    {true, "3", 3},   {true, "5", 4},  {true, "-1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Input) + (c.ZeroBase ? " zero base" : ""));
        editor.Leftbar()->SetZeroBase(c.ZeroBase);
        editor.SetRowCol(1, 1);
        AnswerMessageBoxes ok(IDOK);
        const bool jumped = TqzEditCommands(&editor).JumpToLineText(QString::fromLatin1(c.Input));
        EXPECT_EQ(jumped, c.Row >= 0);
        if (c.Row >= 0) {
            EXPECT_EQ(editor.Row(), c.Row);
            EXPECT_EQ(editor.Col(), 0);
            EXPECT_EQ(ok.count(), 0);
        } else {
            EXPECT_EQ(editor.Row(), 1) << "nothing moves";
            EXPECT_EQ(ok.texts(),
                      QStringList{QStringLiteral("指定行 ") + QString::fromLatin1(c.Input).trimmed() +
                                  QStringLiteral(" は見つかりませんでした。")});
        }
    }
}

TEST(DefinitionQuery, OwnerOrTheUserAndPublic)
{
    EXPECT_EQ(DefinitionQuery(true),
              "SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME AND OWNER = :OWNER");
    EXPECT_EQ(DefinitionQuery(false),
              "SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME AND "
              "(OWNER = 'PUBLIC' OR OWNER = :OWNER)");
}

// The edit commands through the main window: shortcuts pressed on a focused control of a
// child window.
class EditShortcutsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        form = new TqzForm(main.get());
        auto* column = new QVBoxLayout(form);
        editor = new TEditor(form);
        line = new QLineEdit(form);
        column->addWidget(editor);
        column->addWidget(line);
        form->ShowChild();
    }
    void TearDown() override
    {
        main.reset();
        ShellTest::TearDown();
    }
    void Focus(QWidget* w)
    {
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
    }
    void Press(QAction* action)
    {
        ASSERT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();
        const QKeyCombination key = action->shortcut()[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }

    std::unique_ptr<TfrmMain> main;
    TqzForm* form = nullptr;
    TEditor* editor = nullptr;
    QLineEdit* line = nullptr;
};

TEST_F(EditShortcutsTest, ShortcutsReachTheFocusedControl)
{
    editor->SetText(QStringLiteral("abc\r\ndef\r\nghi"));
    Focus(editor);
    EXPECT_TRUE(main->Action("actEditJump")->isEnabled());
    {
        ScriptedPrompter input([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "行ジャンプ");
            return AnswerInput(dialog, QStringLiteral("3"));
        });
        Press(main->Action("actEditJump"));
        EXPECT_EQ(input.count(), 1);
    }
    EXPECT_EQ(editor->Row(), 2);

    // Comment the caret line in and select all, both through the editor's own operations.
    Press(main->Action("actEditComment"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abc\r\ndef\r\n--ghi"));
    Press(main->Action("actEditSelectAll"));
    EXPECT_EQ(editor->SelText(), editor->Text());

    // The same select-all key in the plain edit selects its text; the jump is not offered.
    line->setText(QStringLiteral("plain"));
    Focus(line);
    EXPECT_FALSE(main->Action("actEditJump")->isEnabled());
    Press(main->Action("actEditSelectAll"));
    EXPECT_EQ(line->selectedText(), "plain");
    EXPECT_EQ(editor->SelText(), editor->Text()) << "the editor was not reached";

    // A read-only editor offers no undo and no conversion.
    editor->SetReadOnly(true);
    Focus(editor);
    main->UpdateActions();
    EXPECT_FALSE(main->Action("actEditUndo")->isEnabled());
    EXPECT_FALSE(main->Action("actEditUpperCase")->isEnabled());
    EXPECT_TRUE(main->Action("actEditCopy")->isEnabled());
}

TEST_F(EditShortcutsTest, EditorOptionsReachEveryEditorOfEveryChildWindow)
{
    auto* other = new TqzForm(main.get());
    auto* nested = new QWidget(other);
    auto* second = new TEditor(nested);
    other->ShowChild();
    main->prpEditor()->Leftbar()->SetZeroBase(true);
    main->prpEditor()->SetColor(QColor(Qt::yellow));
    CodeAssistDelayTime = 1234;
    main->ApplyEditorOptions(nullptr);
    for (TEditor* e : {editor, second}) {
        EXPECT_TRUE(e->Leftbar()->ZeroBase());
        EXPECT_EQ(e->Color(), QColor(Qt::yellow));
        EXPECT_EQ(e->CodeAssistDelayTime, 1234);
        EXPECT_EQ(e->contextMenuPolicy(), Qt::CustomContextMenu) << "the editor menu";
    }

    // A right click in the text shows the editor menu at the click.
    QPoint shownAt;
    QObject::connect(main->popEditor(), &QMenu::aboutToShow, main.get(), [&] {
        // Placed once shown.
        QTimer::singleShot(0, main->popEditor(), [&] {
            shownAt = main->popEditor()->pos();
            main->popEditor()->close();
        });
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(30, 20),
                            editor->viewport()->mapToGlobal(QPoint(30, 20)));
    QApplication::sendEvent(editor->viewport(), &click);
    EXPECT_EQ(shownAt, editor->viewport()->mapToGlobal(QPoint(30, 20)));

    // The display options of the other controls the shell keeps settings for.
    QPlainTextEdit memo;
    ApplyDisplayOptions(&memo);
    EXPECT_EQ(memo.font().family(), main->prpEditor()->Font().family());
    TqzStringGrid grid;
    grid.SetGridMode(TqzGridEditorMode::geExcel);
    ApplyDisplayOptions(&grid);
    EXPECT_EQ(grid.GridMode(), TqzGridEditorMode::geAccess);
}

} // namespace
