#include "sqleditor/qzmemo.h"

#include "common/qzconst.h"
#include "common/qzfiledialog.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzdbfiles.h"
#include "shell/editcommands.h"
#include "sqleditor/feditreplace.h"
#include "sqleditor/feditsearch.h"
#include "sqleditor/qzcodeassist.h"
#include "sqleditor/qzmacrofile.h"
#include "sqleditor/qzmemowords.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollBar>

namespace {

constexpr int kFound = 6;
constexpr int kNotFound = 7;
constexpr TRowMarks kNumberedMarks = 0x03FF;

quint8 StateByte(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier which)
{
    return (modifiers & which) ? 0x80 : 0;
}

Qt::KeyboardModifiers ModifiersOf(const TKeyMacroData& data)
{
    Qt::KeyboardModifiers modifiers;
    if (data.Shift & 0x80)
        modifiers |= Qt::ShiftModifier;
    if (data.Ctrl & 0x80)
        modifiers |= Qt::ControlModifier;
    if (data.Alt & 0x80)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// The platform's key data of a keystroke: repeat count 1, scan code, the repeat flag.
qint32 KeyDataOf(const QKeyEvent& event)
{
    quint32 data = 1 | ((event.nativeScanCode() & 0xFF) << 16);
    if (event.isAutoRepeat())
        data |= 1u << 30;
    return static_cast<qint32>(data);
}

// The enabled action of the editor's window (or of the application's windows) that the key
// is a shortcut of.
QAction* ShortcutAction(const QWidget& editor, const QKeySequence& sequence)
{
    QList<QWidget*> windows{editor.window()};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!windows.contains(top))
            windows << top;
    }
    for (QWidget* window : windows) {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->isEnabled() && action->shortcuts().contains(sequence))
                return action;
        }
    }
    return nullptr;
}

// The macro file filters: macro files first, then every file.
QString MacroFilter()
{
    return QStringLiteral("QZマクロファイル(*.qzmcr)|*.qzmcr|") + SFilterAllFiles;
}

// The macro file chosen in a dialog that is not the platform's own (that one may never show);
// empty when cancelled.
QString AskMacroFile(QWidget* parent, bool save)
{
    if (save)
        return AskSaveFileName(parent, {.Filter = MacroFilter(),
                                        .FileName = QStringLiteral("QZマクロ.qzmcr"),
                                        .Extensions = {QStringLiteral(".qzmcr"), QStringLiteral(".txt")}});
    QFileDialog dialog(parent, QStringLiteral("マクロを開く"));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(DialogFilters(MacroFilter()));
    dialog.setSizeGripEnabled(true);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

TqzMemo::TqzMemo(QWidget* Parent)
    : TEditor(Parent)
{
    // The popup closes when the user scrolls; scrolling that follows the caret does not.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { CloseCodeAssist(); });
}

TqzMemo::~TqzMemo()
{
    if (FMacroList) {
        if (FMacroList->Status() == msRecording)
            EndMacroRec();
        else if (FMacroList->Status() == msRunning)
            CancelMacroExec();
    }
    if (CodeAssist) {
        CodeAssist->setEnabled(false);
        CodeAssist->deleteLater();
        CodeAssist = nullptr;
    }
}

// --- saved value ---

bool TqzMemo::IsChanged() const
{
    return Text() != SaveValue;
}

bool TqzMemo::IsNull() const
{
    const QString text = Text();
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c <= QLatin1Char(' '); });
}

void TqzMemo::Save()
{
    SaveValue = Text();
}

// --- code assist ---

int TqzMemo::CaretIndex() const
{
    return CaretCharIndex();
}

QString TqzMemo::GetCodeAssistToken() const
{
    if (ListCount() == 0 || Row() >= ListCount())
        return {};
    return MemoCodeAssistToken(RowString(Row()), CaretIndex());
}

void TqzMemo::CloseCodeAssist()
{
    if (!CodeAssist)
        return;
    TqzCodeAssist* popup = CodeAssist;
    CodeAssist = nullptr;
    CASize.Width = popup->width();
    CASize.Height = popup->height();
    CASize.ColumnWidth = {popup->columnWidth(0), popup->columnWidth(1)};
    // Disabled first, so that its own focus loss does not close it again.
    popup->setEnabled(false);
    popup->hide();
    popup->deleteLater();
    setFocus();
}

QWidget* TqzMemo::OwnerComponent() const
{
    return parentWidget() ? parentWidget() : const_cast<TqzMemo*>(this);
}

// --- rows, lines and selection ---

void TqzMemo::MultiLineSelect(int SP, int EP)
{
    CleanSelection();
    StartRowSelection(std::min(SP, EP));
    ExtendRowSelection(std::max(SP, EP));
}

void TqzMemo::BeginUpdate()
{
    Lines()->BeginUpdate();
}

void TqzMemo::EndUpdate()
{
    Lines()->EndUpdate();
}

void TqzMemo::Jump(int Line)
{
    JumpEditorToLine(*this, Line);
    StartSelection();
}

void TqzMemo::SetSelIndex(int StartRow, int SelIndex)
{
    CleanSelection();
    MoveCaretToIndex(StartRow, SelIndex);
}

void TqzMemo::SelUpperCase()
{
    ConvertSelCase(true);
}

void TqzMemo::SelLowerCase()
{
    ConvertSelCase(false);
}

void TqzMemo::ConvertSelCase(bool Upper)
{
    if (ReadOnly() || !Selected() || ListCount() == 0 || SelectionMode() == smBox)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TSelectedPosition sel = SelStrPosition();
    const QString text = SelText();
    const QString converted = Upper ? QLocale().toUpper(text) : QLocale().toLower(text);
    if (converted == text)
        return;
    // Through the undo history, so that undoing an earlier edit still finds the text it
    // changed.
    SetSelTextBuf(converted);
    SetSelIndex(sel.Sr, sel.Sc);
    SetSelLength(static_cast<int>(converted.size()));
    ScrollCaretIntoView();
    viewport()->update();
}

// --- row marks ---

bool TqzMemo::UsingRowMark() const
{
    return std::any_of(std::begin(FwUseRowMark), std::end(FwUseRowMark), [](bool used) { return used; });
}

void TqzMemo::SetRowMark()
{
    const int row = Row();
    const TRowMarks marks = GetListRowMarks(row);
    if (marks != 0) {
        int mark = 0;
        while (mark < 10 && !(marks & RowMarkBit(TRowMark(mark))))
            ++mark;
        if (mark == 10)
            mark = 0;
        DeleteRowMark(row, TRowMark(mark));
        FwUseRowMark[mark] = false;
        return;
    }
    int mark = 0;
    while (mark < 10 && FwUseRowMark[mark])
        ++mark;
    // With all ten in use, mark 0 moves here.
    if (mark == 10)
        mark = 0;
    PutRowMark(row, TRowMark(mark));
    FwUseRowMark[mark] = true;
}

void TqzMemo::NextRowMark()
{
    for (int r = Row() + 1; r < ListCount(); ++r) {
        if (GetListRowMarks(r) & kNumberedMarks) {
            SetRowCol(r, 0);
            ScrollCaretIntoView();
            return;
        }
    }
}

void TqzMemo::PrevRowMark()
{
    for (int r = std::min(Row(), ListCount()) - 1; r >= 0; --r) {
        if (GetListRowMarks(r) & kNumberedMarks) {
            SetRowCol(r, 0);
            ScrollCaretIntoView();
            return;
        }
    }
}

// --- search and replace ---

void TqzMemo::ShowNotFound() const
{
    ShowMessageBox(QStringLiteral("検索文字列  「") + SearchValue +
                       QStringLiteral("」\r\nは見つかりませんでした。"),
                   MB_OK);
}

void TqzMemo::ClearSearch(bool i_bSearchValCrear)
{
    SetHitText(QString());
    SetHitSelLength(0);
    CleanSelection();
    if (i_bSearchValCrear)
        SearchValue.clear();
}

bool TqzMemo::ResearchCheck(bool Down)
{
    bool found = false;
    try {
        TqzMemo probe(parentWidget());
        probe.hide();
        probe.SetText(Text());
        probe.SearchValue = SearchValue;
        probe.NotFindMsg = NotFindMsg;
        probe.Research = Research;
        TSearchOptions options = Down ? (SearchOptions | sfrDown) : TSearchOptions(SearchOptions & ~sfrDown);
        probe.SearchOptions = options;
        if (Down)
            probe.SetRowCol(0, 0);
        else
            probe.SetRowCol(std::max(probe.ListCount() - 1, 0), 99999);
        probe.CleanSelection();
        found = probe.Search(SearchValue, options);
    } catch (...) {
        found = true;
    }
    if (!found) {
        if (NotFindMsg)
            ShowNotFound();
        return false;
    }
    if (Down)
        SetRowCol(0, 0);
    else
        SetRowCol(std::max(ListCount() - 1, 0), 99999);
    CleanSelection();
    return true;
}

int TqzMemo::NextSearch()
{
    return RepeatSearch(true);
}

int TqzMemo::PrevSearch()
{
    return RepeatSearch(false);
}

int TqzMemo::RepeatSearch(bool Down)
{
    SearchOptions = Down ? TSearchOptions(SearchOptions | sfrDown) : TSearchOptions(SearchOptions & ~sfrDown);
    if (Search(SearchValue, SearchOptions))
        return kFound;
    if (SearchValue.isEmpty())
        return kNotFound;
    if (Research)
        return ResearchCheck(Down) && Search(SearchValue, SearchOptions) ? kFound : kNotFound;
    if (NotFindMsg)
        ShowNotFound();
    return kNotFound;
}

void TqzMemo::ShowSearchDialog()
{
    QString previous;
    if (Selected()) {
        previous = SearchValue;
        SearchValue = SelText();
    }
    TSearchOptions options = 0;
    if (!TfrmEditSearch::Execute(SearchValue, options, NotFindMsg, Research)) {
        SearchValue = previous;
        return;
    }
    ClearSearch(false);
    if (!(options & (sfrMatchCase | sfrWholeWord)))
        SetHitText(SearchValue);
    bool found = Search(SearchValue, options);
    if ((options & sfrDown) && SearchValue == previous)
        found = Search(SearchValue, options);
    SearchOptions = options;
    if (found)
        return;
    if (Research) {
        if (ResearchCheck(options & sfrDown))
            Search(SearchValue, options);
    } else if (NotFindMsg) {
        ShowNotFound();
    }
}

void TqzMemo::ReplaceHit()
{
    if (HitStyle() != hsSelect)
        HitToSelected();
    const TSelectedPosition sel = SelStrPosition();
    SetSelTextBuf(ReplaceValue);
    // Back to the start of the inserted text, which becomes the selection: a search down
    // goes on after it, so a replacement holding the search text is not found again.
    SetSelIndex(sel.Sr, sel.Sc);
    if (!ReplaceValue.isEmpty())
        SetSelLength(static_cast<int>(ReplaceValue.size()));
}

int TqzMemo::ReplaceAll()
{
    if (ReadOnly())
        return 0;
    BeginUpdate();
    const auto resume = qScopeGuard([this] { EndUpdate(); });
    CleanSelection();
    SetRowCol(0, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    int count = 0;
    if (ReplacesRowByRow()) {
        count = ReplaceAllRows();
    } else {
        while (Search(SearchValue, SearchOptions)) {
            ++count;
            ReplaceHit();
        }
    }
    ClearSearch(false);
    return count;
}

bool TqzMemo::ReplacesRowByRow() const
{
    const auto breaks = [](const QString& s) {
        return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
    };
    return !WordWrap() && !breaks(SearchValue) && !breaks(ReplaceValue) &&
           !(SearchOptions & (sfrIncludeCRLF | sfrIncludeSpace));
}

int TqzMemo::ReplaceAllRows()
{
    // A hit cannot span rows here, so each row's hits are replaced in one edit of that row,
    // from left to right, each search going on after the text put in before: the text
    // comes out as hit-by-hit replacing leaves it, without walking the text once per hit.
    const TSearchOptions options = SearchOptions | sfrDown;
    // An ASCII search text matches only where the library's own search finds it too, so that
    // faster search finds the candidates.
    const bool ascii =
        std::all_of(SearchValue.begin(), SearchValue.end(), [](QChar c) { return c.unicode() < 0x80; });
    const Qt::CaseSensitivity cs = (options & sfrMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int count = 0;
    int lastRow = -1;
    int lastIndex = 0;
    for (int r = 0; r < FList->Count(); ++r) {
        const QString& row = FList->StringRef(r);
        QString replaced;
        int from = 0;
        for (;;) {
            // The editor's search goes on from the library's candidate, which it never lies
            // before.
            const qsizetype candidate = ascii ? row.indexOf(SearchValue, from, cs) : from;
            if (candidate < 0)
                break;
            TSearchSelection sel{static_cast<int>(candidate), 0};
            if (!FindInBuffer(row, sel, SearchValue, options))
                break;
            replaced += QStringView(row).mid(from, sel.SelStart - from);
            replaced += ReplaceValue;
            lastIndex = static_cast<int>(replaced.size());
            from = sel.SelStart + sel.SelLength;
            ++count;
        }
        if (from == 0)
            continue;
        replaced += QStringView(row).mid(from);
        FList->AddRowBreak(r, replaced);
        FList->UpdateRows(r, 1, replaced);
        lastRow = r;
    }
    if (lastRow >= 0)
        MoveCaretToIndex(lastRow, lastIndex);
    return count;
}

void TqzMemo::ShowReplaceDialog()
{
    SearchOptions = sfrDown;
    ReplaceValue.clear();
    bool first = true;
    QString previous;
    if (Selected()) {
        previous = SearchValue;
        SearchValue = SelText();
    }
    for (;;) {
        const bool silent = (SearchOptions & sfrReplaceAll) ||
                            ((SearchOptions & sfrReplace) && !(SearchOptions & sfrReplaceConfirm));
        if (!silent &&
            !TfrmEditReplace::Execute(SearchValue, ReplaceValue, SearchOptions, NotFindMsg, Research)) {
            if (first)
                SearchValue = previous;
            return;
        }
        SetHitText((SearchOptions & (sfrMatchCase | sfrWholeWord)) ? QString() : SearchValue);
        if (SearchOptions & sfrReplaceAll) {
            if (ReplaceAll() == 0 && NotFindMsg)
                ShowNotFound();
            return;
        }
        if (SearchOptions & sfrReplace) {
            // Only a hit is replaced: without a selection the next one is found first.
            if (!Selected()) {
                if (NextSearch() == kNotFound)
                    return;
                if (HitStyle() != hsSelect)
                    HitToSelected();
                first = false;
            }
            ReplaceHit();
            if (Search(SearchValue, SearchOptions))
                continue;
            if (Research) {
                if (ResearchCheck(SearchOptions & sfrDown) && Search(SearchValue, SearchOptions))
                    continue;
            } else if (NotFindMsg) {
                ShowNotFound();
            }
            return;
        }
        const int result = (SearchOptions & sfrDown) ? NextSearch() : PrevSearch();
        if (result == kFound) {
            first = false;
            if (HitStyle() != hsSelect)
                HitToSelected();
        }
    }
}

// --- key macros ---

void TqzMemo::BeginMacroRec()
{
    if (!FMacroList || FMacroList->Status() == msRecording || FMacroList->Status() == msRunning)
        return;
    FMacroList->Clear();
    FMacroList->SetStatus(msRecording);
}

void TqzMemo::EndMacroRec()
{
    if (FMacroList && FMacroList->Status() == msRecording)
        FMacroList->SetStatus(msWaiting);
}

void TqzMemo::CancelMacroRec()
{
    if (!FMacroList || FMacroList->Status() != msRecording)
        return;
    EndMacroRec();
    FMacroList->Clear();
    FMacroList->SetStatus(msNone);
}

void TqzMemo::CancelMacroExec()
{
    if (FMacroList && FMacroList->Status() == msRunning)
        FMacroList->SetStatus(msWaiting);
}

void TqzMemo::ExecMacro()
{
    TqzMacroList* macro = FMacroList;
    if (!macro || macro->Status() != msWaiting || macro->Count() == 0)
        return;
    QPointer<TqzMemo> self(this);
    BeginUpdate();
    macro->SetStatus(msRunning);
    const auto finish = qScopeGuard([&] {
        // The macro outlives every editor; the editor may have gone with a replayed command.
        if (macro->Status() == msRunning)
            macro->SetStatus(msWaiting);
        if (self)
            EndUpdate();
    });
    // A copy: a replayed command may load another macro.
    const std::vector<TKeyMacroData> events = macro->Events();
    for (const TKeyMacroData& event : events) {
        if (!self)
            return;
        PlayMacroEvent(*this, event);
        if (macro->Status() != msRunning)
            break;
    }
}

namespace {

// Cuts text into tokens without colouring any of them.
class TPlainFountain : public TFountain
{
protected:
    std::unique_ptr<TFountainParser> NewParser() override { return std::make_unique<TTokenParser>(this); }
};

} // namespace

TqzTextPane::TqzTextPane(QWidget* Parent)
    : TqzMemo(Parent)
    , FPlain(std::make_unique<TPlainFountain>())
{
    SetFountain(FPlain.get());
    SetReadOnly(true);
    ViewChanged(Marks());
}

TqzTextPane::~TqzTextPane()
{
    SetFountain(nullptr); // the fountain goes before the editor does
}

void TqzTextPane::ViewChanged(TEditorObject* Sender)
{
    // Each mark turned off reports its change again: the turn ends once all are off.
    if (Sender == Marks()) {
        const TEditorMarks& marks = *Marks();
        for (TEditorMark* mark :
             {marks.EofMark(), marks.RetMark(), marks.WrapMark(), marks.HideMark(), marks.Underline(),
              marks.TabMark(), marks.SemiSpaceMark(), marks.SpaceMark()})
            mark->SetVisible(false);
    }
    TqzMemo::ViewChanged(Sender);
}

void PlayMacroEvent(TEditor& Editor, const TKeyMacroData& Data)
{
    const Qt::KeyboardModifiers modifiers = ModifiersOf(Data);
    if (Data.Msg == kMacroImeChar) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(QChar(Data.CharCode)));
        QCoreApplication::sendEvent(&Editor, &commit);
        QCoreApplication::processEvents();
        return;
    }
    if (Data.Msg == kMacroKeyDown) {
        const int key = QtKeyOfVirtualKey(Data.CharCode);
        if (key == Qt::Key_unknown)
            return;
        if (QAction* action =
                ShortcutAction(Editor, QKeySequence(QKeyCombination(modifiers, Qt::Key(key))))) {
            action->trigger();
            return;
        }
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString());
        QCoreApplication::sendEvent(&Editor, &press);
        return;
    }
    if (Data.Msg == kMacroChar) {
        QKeyEvent press(QEvent::KeyPress, 0, modifiers, QString(QChar(Data.CharCode)));
        QCoreApplication::sendEvent(&Editor, &press);
    }
}

void TqzMemo::SaveMacroFile(const QString& i_sFilePath)
{
    if (!FMacroList || FMacroList->Count() == 0)
        return;
    EndMacroRec();
    QSaveFile file(i_sFilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(FormatMacroFile(FMacroList->Events())) < 0 ||
        !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

bool TqzMemo::LoadMacroFile(const QString& i_sFilePath, int* failedLine)
{
    if (!FMacroList)
        return false;
    if (const QString refusal = qzdb::databaseFileRefusal(i_sFilePath); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    // While recording, the file's events are appended to the recording.
    BeginMacroRec();
    QFile file(i_sFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        EndMacroRec();
        throw std::runtime_error(file.errorString().toStdString());
    }
    std::vector<TKeyMacroData> events;
    int line = 0;
    if (!ParseMacroFile(file.readAll(), events, line)) {
        FMacroList->Clear();
        EndMacroRec();
        if (failedLine)
            *failedLine = line;
        return false;
    }
    for (const TKeyMacroData& event : events)
        FMacroList->Add(event);
    EndMacroRec();
    return FMacroList->Count() > 0;
}

void TqzMemo::RecordKey(const QKeyEvent& Event)
{
    if (!FMacroList || FMacroList->Status() != msRecording)
        return;
    const Qt::KeyboardModifiers mods = Event.modifiers();
    const quint8 shift = StateByte(mods, Qt::ShiftModifier);
    const quint8 ctrl = StateByte(mods, Qt::ControlModifier);
    const quint8 alt = StateByte(mods, Qt::AltModifier);
    const qint32 keyData = KeyDataOf(Event);
    if (const quint16 vk = VirtualKeyOfQtKey(Event.key()))
        FMacroList->Add(kMacroKeyDown, vk, keyData, shift, ctrl, alt);
    for (const QChar c : Event.text())
        FMacroList->Add(kMacroChar, c.unicode(), keyData, shift, ctrl, alt);
}

bool TqzMemo::ExecuteEditorCommand(const QString& actionName)
{
    if (actionName == QLatin1String("actEditFind"))
        ShowSearchDialog();
    else if (actionName == QLatin1String("actEditFindNext"))
        NextSearch();
    else if (actionName == QLatin1String("actEditFindPrev"))
        PrevSearch();
    else if (actionName == QLatin1String("actEditFindClear"))
        ClearSearch(true);
    else if (actionName == QLatin1String("actEditReplace"))
        ShowReplaceDialog();
    else if (actionName == QLatin1String("actEditMacroRec")) {
        if (FMacroList && FMacroList->Status() == msRecording)
            EndMacroRec();
        else
            BeginMacroRec();
    } else if (actionName == QLatin1String("actEditMacroExec"))
        ExecMacro();
    else if (actionName == QLatin1String("actEditMacroSave")) {
        if (FMacroList && FMacroList->Status() == msRecording &&
            ShowMessageBox(QStringLiteral("マクロを記録中ですがマクロファイルを保存してよろしいですか？"),
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return true;
        const QString path = AskMacroFile(this, true);
        if (path.isEmpty())
            return true;
        SaveMacroFile(path);
        ShowMessageBox(QStringLiteral("ファイルを出力しました。"), MB_OK | MB_ICONINFORMATION);
    } else if (actionName == QLatin1String("actEditMacroLoad")) {
        if (FMacroList && FMacroList->Status() == msRecording &&
            ShowMessageBox(QStringLiteral("マクロを記録中ですがマクロファイルを開いてよろしいですか？"),
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return true;
        const QString path = AskMacroFile(this, false);
        if (path.isEmpty())
            return true;
        int line = 0;
        if (!LoadMacroFile(path, &line)) {
            QString text = QStringLiteral("キーマクロファイルを読み込めませんでした。");
            if (line > 0)
                text += QStringLiteral("\r\n%1 (%2 行目)").arg(path).arg(line);
            ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        }
    } else {
        return false;
    }
    return true;
}

// --- events ---

void TqzMemo::DoChange()
{
    TEditor::DoChange();
    emit TextChanged();
    emit StateChanged();
}

void TqzMemo::DoCaretMoved()
{
    TEditor::DoCaretMoved();
    emit StateChanged();
}

void TqzMemo::DoSelectionChange(bool IsSelected)
{
    TEditor::DoSelectionChange(IsSelected);
    emit StateChanged();
}

void TqzMemo::DoSelectionModeChange()
{
    TEditor::DoSelectionModeChange();
    emit StateChanged();
}

QMetaObject::Connection TqzMemo::ConnectStateChanged(QObject* context, std::function<void()> slot)
{
    return connect(this, &TqzMemo::StateChanged, context, std::move(slot));
}

bool TqzMemo::event(QEvent* Event)
{
    // A key that is a shortcut reaches the editor only as this; it is recorded here, and the
    // key press that follows when no shortcut takes it is not recorded again.
    if (Event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (FMacroList && FMacroList->Status() == msRecording) {
            RecordKey(*key);
            FRecordedOverride = {key->key(), key->modifiers(), key->text()};
        }
    } else if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const TRecordedKey pressed{key->key(), key->modifiers(), key->text()};
        if (FRecordedOverride && *FRecordedOverride == pressed)
            FRecordedOverride.reset();
        else
            RecordKey(*key);
    }
    return TEditor::event(Event);
}

void TqzMemo::inputMethodEvent(QInputMethodEvent* Event)
{
    if (FMacroList && FMacroList->Status() == msRecording) {
        // The character notification the platform makes from each input-method character
        // is skipped by the macro, so it is handed over too.
        for (const QChar c : Event->commitString()) {
            FMacroList->Add(kMacroImeChar, c.unicode(), 1, 0, 0, 0);
            FMacroList->Add(kMacroChar, c.unicode(), 1, 0, 0, 0);
        }
    }
    TEditor::inputMethodEvent(Event);
}

void TqzMemo::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        CloseCodeAssist();
    TEditor::mousePressEvent(Event);
}

void TqzMemo::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::RightButton)
        CloseCodeAssist();
    TEditor::mouseReleaseEvent(Event);
}

void TqzMemo::wheelEvent(QWheelEvent* Event)
{
    QWidget* under = QApplication::widgetAt(Event->globalPosition().toPoint());
    if (under != this && under != viewport()) {
        Event->ignore();
        return;
    }
    const int delta = Event->angleDelta().y();
    if (delta < 0)
        SetTopRow(TopRow() + 1);
    else if (delta > 0)
        SetTopRow(TopRow() - 1);
    Event->accept();
}

void TqzMemo::resizeEvent(QResizeEvent* Event)
{
    CloseCodeAssist();
    TEditor::resizeEvent(Event);
}

void TqzMemo::ResetSelectState()
{
    SetSelectionMode(DefaultSelectMode);
    Caret()->FreeCaret = DefaultCaretFreeCaret;
    KeyDownAltKey = false;
}

void TqzMemo::focusInEvent(QFocusEvent* Event)
{
    TEditor::focusInEvent(Event);
    ResetSelectState();
}

void TqzMemo::focusOutEvent(QFocusEvent* Event)
{
    ResetSelectState();
    if (CodeAssist && QApplication::focusWidget() != CodeAssist)
        CloseCodeAssist();
    TEditor::focusOutEvent(Event);
}

void TqzMemo::ScrollCaret()
{
    if (!LockScrollCaret)
        TEditor::ScrollCaret();
}

void TqzMemo::SelectTokenAtPos(const QPoint& Pos, bool, bool)
{
    TEditorStrInfo info;
    if (!PosToStrInfo(Pos, info) || ListCount() == 0)
        return;
    TqzWordSpan span;
    if (!MemoWordAt(RowString(info.Line), info.CharIndex, span))
        return;
    SetSelIndex(info.Line, span.Start);
    SetSelLength(span.Length);
}
