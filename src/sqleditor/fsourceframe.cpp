#include "sqleditor/fsourceframe.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "editor/hemeasure.h"
#include "shell/eabort.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzimages.h"
#include "sqleditor/feoption.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/qzmemocodeassist.h"
#include "sqleditor/rpalettecategory.h"
#include "sqleditor/rsourcefile.h"
#include "sqleditor/rtoolpalette.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kHeaderHeight = 30;
constexpr int kSplitterWidth = 5;
constexpr int kStripWidth = 26;
constexpr int kDefaultPaletteWidth = 300;
constexpr int kSetupPaletteWidth = 320;
constexpr int kMinPaletteWidth = 100;
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 50;

// The text of a host box, whichever kind of box it is.
QString BoxText(const QWidget* host, const QString& name)
{
    if (name.isEmpty() || !host)
        return QString();
    const QWidget* box = host->findChild<QWidget*>(name);
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(box))
        return edit->text();
    return box ? box->property("text").toString() : QString();
}

} // namespace

// The handle between editor and palette: dragging it sets the palette's width.
class TfraMemo::PaletteSplitter : public QWidget
{
public:
    explicit PaletteSplitter(TfraMemo& frame)
        : QWidget(&frame)
        , m_frame(frame)
    {
        setObjectName(QStringLiteral("splPalette"));
        setCursor(Qt::SizeHorCursor);
        setFixedWidth(kSplitterWidth);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_startX = event->globalPosition().toPoint().x();
        m_startWidth = m_frame.PaletteWidth();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const int width = m_startWidth - (event->globalPosition().toPoint().x() - m_startX);
        m_frame.SetPaletteWidth(std::clamp(width, 30, std::max(30, m_frame.width() - 30)));
    }

private:
    TfraMemo& m_frame;
    int m_startX = 0;
    int m_startWidth = 0;
};

// The narrow strip "<<" that stands for the hidden palette; a click shows it.
class TfraMemo::PaletteOpenStrip : public QWidget
{
public:
    explicit PaletteOpenStrip(TfraMemo& frame)
        : QWidget(&frame)
        , m_frame(frame)
    {
        setObjectName(QStringLiteral("pnlPaletteOpen"));
        setFixedWidth(kStripWidth);
        setAttribute(Qt::WA_Hover);
    }
    bool Hot() const { return m_hot; }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hot = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hot = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_frame.actShowPaletteExecute();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Colour value 16766920 while the mouse is over it.
        painter.fillRect(rect(), m_hot ? QColor(200, 215, 255) : palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(0, 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("<<"));
    }

private:
    TfraMemo& m_frame;
    bool m_hot = false;
};

TfraMemo::TfraMemo(QWidget* parent)
    : QFrame(parent)
    , m_txtSQL(new TqzMemo(this))
    , m_palette(new TqzToolPalette(m_txtSQL, this))
{
    setObjectName(QStringLiteral("fraMemo"));
    m_txtSQL->setObjectName(QStringLiteral("txtSQL"));
    CreateActions();
    CreateHeader();
    m_splPalette = new PaletteSplitter(*this);
    m_pnlPaletteOpen = new PaletteOpenStrip(*this);
    m_pnlPaletteOpen->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pnlHeader);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_txtSQL, 1);
    body->addWidget(m_splPalette);
    body->addWidget(m_palette);
    body->addWidget(m_pnlPaletteOpen);
    layout->addLayout(body, 1);
    m_palette->setFixedWidth(m_paletteWidth);

    m_palette->InsertText = [this](const QString& text) { InsertText(text); };
    m_palette->HideRequested = [this] { actHidePaletteExecute(); };
    connect(m_palette->spnFontSize(), &QSpinBox::valueChanged, this,
            [this](int size) { ChangeFontSize(size); });
    connect(m_txtSQL, &TqzMemo::TextChanged, this, [this] { UpdateActions(); });

    m_txtSQL->viewport()->setAcceptDrops(true);
    for (QWidget* watched : {static_cast<QWidget*>(this), m_txtSQL->viewport(),
                             m_palette->trvObject()->viewport(), m_palette->lstObject()->viewport()})
        watched->installEventFilter(this);

    // Code assist asks the object window the host belongs to at the time of the request.
    m_codeAssist = std::make_unique<TqzMemoCodeAssist>(*m_txtSQL, nullptr, [this] {
        TqzMemoCodeAssistFacts facts;
        if (TfrmObject* owner = HostObjectWindow()) {
            facts.Query = owner->Session().qryCodeAssist;
            facts.Connection.UserName = owner->UserName();
            facts.Connection.DBVer = owner->DBVer();
            facts.Connection.DBAMode = owner->DBAMODE();
        }
        return facts;
    });

    // Leaving the application ends a box selection begun with Alt.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            return;
        m_txtSQL->SetSelectionMode(smLine);
        m_txtSQL->KeyDownAltKey = false;
    });
    UpdateActions();
}

TfrmObject* TfraMemo::OwnerForm() const
{
    return qobject_cast<TfrmObject*>(m_owner.data());
}

TfraMemo::~TfraMemo()
{
    m_codeAssist.reset();
}

QAction* TfraMemo::NewAction(const QString& name, const QString& caption, const std::function<void()>& run)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(caption);
    action->setStatusTip(caption);
    // A command runs only when its state allows it at that moment.
    connect(action, &QAction::triggered, this, [this, action, run] {
        UpdateActions();
        if (action->isEnabled())
            RunCommand(this, run);
    });
    m_actions[name] = action;
    return action;
}

void TfraMemo::CreateActions()
{
    NewAction(QStringLiteral("actOpenFile"), QStringLiteral("ファイルを開く"),
              [this] { actOpenFileExecute(); });
    NewAction(QStringLiteral("actSaveFile"), QStringLiteral("上書き保存"), [this] { actSaveFileExecute(); });
    NewAction(QStringLiteral("actSaveNewFile"), QStringLiteral("名前を付けて保存"), [this] {
        actSaveNewFileExecute();
    })->setIcon(TqzImageList::instance().Icon(18));
    NewAction(QStringLiteral("actSetRowMark"), QStringLiteral("しおりをセットする"),
              [this] { m_txtSQL->SetRowMark(); });
    NewAction(QStringLiteral("actRowMarkNext"), QStringLiteral("次のしおりへ移動"),
              [this] { m_txtSQL->NextRowMark(); });
    NewAction(QStringLiteral("actRowMarkPrev"), QStringLiteral("前のしおりへ移動"),
              [this] { m_txtSQL->PrevRowMark(); });
    NewAction(QStringLiteral("actOpenSqlTemplate"), QStringLiteral("SQLテンプレート"), [] {
        if (QAction* view = frmMain ? frmMain->Action(QStringLiteral("actViewTemplate")) : nullptr)
            view->trigger();
    });
    NewAction(QStringLiteral("actOpenEditOption"), QStringLiteral("エディタオプション"), [this] {
        if (frmMain)
            TfrmEditorOption::ShowWindow(*frmMain->prpEditor(), this);
    })->setIcon(TqzImageList::instance().Icon(142));
    NewAction(QStringLiteral("actShowPalette"), QString(), [this] { actShowPaletteExecute(); });
    NewAction(QStringLiteral("actHidePalette"), QString(), [this] { actHidePaletteExecute(); });
}

void TfraMemo::CreateHeader()
{
    m_pnlHeader = new QWidget(this);
    m_pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    m_pnlHeader->setFixedHeight(kHeaderHeight);
    auto* layout = new QHBoxLayout(m_pnlHeader);
    layout->setContentsMargins(4, 0, 0, 0);
    m_lblFileName = new QLabel(m_pnlHeader);
    m_lblFileName->setObjectName(QStringLiteral("lblFileName"));
    m_tlbHeader = new QToolBar(m_pnlHeader);
    m_tlbHeader->setObjectName(QStringLiteral("tlbHeader"));
    m_tlbHeader->setIconSize(QSize(16, 16));
    layout->addWidget(m_lblFileName, 1);
    layout->addWidget(m_tlbHeader);

    const auto button = [this](const QString& name, QAction* action) {
        if (!action)
            return;
        auto* tool = new QToolButton(m_tlbHeader);
        tool->setObjectName(name);
        tool->setDefaultAction(action);
        tool->setAutoRaise(true);
        m_tlbHeader->addWidget(tool);
    };
    // The editing buttons carry the main window's commands, which act on the focused editor.
    const auto main = [](const char* name) {
        return frmMain ? frmMain->Action(QString::fromLatin1(name)) : nullptr;
    };
    button(QStringLiteral("btnSaveNewFile"), Action(QStringLiteral("actSaveNewFile")));
    const std::initializer_list<std::initializer_list<std::pair<const char*, const char*>>> groups = {
        {{"btnUndo", "actEditUndo"}, {"btnRedo", "actEditRedo"}, {"btnFind", "actEditFind"}},
        {{"btnFindNext", "actEditFindNext"},
         {"btnFindPrev", "actEditFindPrev"},
         {"btnReplace", "actEditReplace"},
         {"btnFindClear", "actEditFindClear"},
         {"btnRowJump", "actEditJump"}},
        {{"btnUpperCase", "actEditUpperCase"},
         {"btnLowerCase", "actEditLowerCase"},
         {"btnHanToZen", "actEditHanToZen"},
         {"btnZenToHan", "actEditZenToHan"}},
        {{"btnIndent", "actEditIndentF"},
         {"btnUnIndent", "actEditIndentR"},
         {"btnEditComment", "actEditComment"},
         {"btnSqlFormat", "actEditFormat"}},
        {{"btnMacroRec", "actEditMacroRec"},
         {"btnMacroExec", "actEditMacroExec"},
         {"btnMacroSave", "actEditMacroSave"},
         {"btnMacroLoad", "actEditMacroLoad"}},
        {{"btnOpenObjDefine", "actEditJumpDefine"},
         {"btnOpenField", "actViewField"},
         {"btnOpenSqlTemplate", "actViewTemplate"}}};
    for (const auto& group : groups) {
        m_tlbHeader->addSeparator();
        for (const auto& [name, action] : group)
            button(QString::fromLatin1(name), main(action));
    }
    m_tlbHeader->addSeparator();
    button(QStringLiteral("btnOpenEditOption"), Action(QStringLiteral("actOpenEditOption")));
}

QAction* TfraMemo::Action(const QString& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void TfraMemo::UpdateActions()
{
    // Asked at every change: the first rows tell without joining the whole text.
    const int rows = m_txtSQL->ListCount();
    const bool hasText = rows > 1 || (rows == 1 && !m_txtSQL->RowString(0).isEmpty());
    Action(QStringLiteral("actSaveFile"))->setEnabled(hasText);
    Action(QStringLiteral("actSaveNewFile"))->setEnabled(hasText);
    const bool marks = m_txtSQL->UsingRowMark();
    Action(QStringLiteral("actRowMarkNext"))->setEnabled(marks);
    Action(QStringLiteral("actRowMarkPrev"))->setEnabled(marks);
}

// ---------------------------------------------------------------------------------------
// Binding

TqzForm* TfraMemo::HostForm() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TqzForm*>(w))
            return form;
    }
    return nullptr;
}

TfrmObject* TfraMemo::HostObjectWindow() const
{
    TqzForm* host = HostForm();
    IObjectWindow* owner = host ? host->OwnerForm() : nullptr;
    return owner ? dynamic_cast<TfrmObject*>(owner->Window()) : nullptr;
}

void TfraMemo::ShowData()
{
    TfrmObject* owner = HostObjectWindow();
    if (!owner)
        return;
    m_owner = owner;
    const TqzSqlWaitCursor wait;
    RunCommand(this, [this] {
        L_prcSetupPalette();
        m_palette->L_prcBuildObjectTree();
        m_palette->L_prcBuildShortCutList();
    });
}

void TfraMemo::L_prcSetupPalette()
{
    SetPaletteWidth(kSetupPaletteWidth);
    if (frmMain)
        ApplyEditorOptions(*m_txtSQL, *frmMain->prpEditor(), frmMain->popEditor());
    if (auto* findNext = m_tlbHeader->findChild<QToolButton*>(QStringLiteral("btnFindNext")))
        findNext->setDown(false);
    m_txtSQL->viewport()->update();
    m_palette->Setup(*OwnerForm());
    if (ShowToolPalette)
        actShowPaletteExecute();
    else
        actHidePaletteExecute();
    FrameResize();
    UpdateActions();
}

void TfraMemo::DBChanged()
{
    TfrmObject* owner = HostObjectWindow();
    if (!owner)
        return;
    m_owner = owner;
    RunCommand(this, [this] { m_palette->Rebind(*OwnerForm()); });
}

// ---------------------------------------------------------------------------------------
// Palette width and font size

int TfraMemo::PaletteWidth() const
{
    return m_paletteShown ? m_paletteWidth : 0;
}

void TfraMemo::SetPaletteWidth(int width)
{
    m_paletteWidth = width;
    m_palette->setFixedWidth(width);
}

void TfraMemo::actHidePaletteExecute()
{
    if (m_paletteShown)
        L_wPaletteWidth = m_paletteWidth;
    m_paletteShown = false;
    m_palette->hide();
    m_splPalette->hide();
    m_pnlPaletteOpen->show();
}

void TfraMemo::actShowPaletteExecute()
{
    int width = L_wPaletteWidth;
    if (width < kMinPaletteWidth || width > this->width())
        width = kDefaultPaletteWidth;
    m_paletteShown = true;
    m_pnlPaletteOpen->hide();
    m_splPalette->show();
    SetPaletteWidth(width);
    m_palette->show();
}

void TfraMemo::FrameResize()
{
    m_palette->ctgToolPalette()->FrameResize();
}

void TfraMemo::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

void TfraMemo::ChangeFontSize(int size)
{
    QFont font = m_txtSQL->EditorFont();
    if (font.pointSize() == size)
        return;
    font.setPointSize(size);
    m_txtSQL->SetEditorFont(font);
}

int TfraMemo::StrByteLength(const QString& text)
{
    return SourceStrByteLength(text, m_txtSQL->Caret()->TabSpaceCount());
}

// ---------------------------------------------------------------------------------------
// Files

void TfraMemo::actOpenFileExecute()
{
    if (m_txtSQL->Modified() && ShowMessageBox(QStringLiteral("ファイルが保存されていませんが開きますか？"),
                                               MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    QFileDialog dialog(this, QStringLiteral("ファイルを開く"));
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(SourceFileFilters());
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QStringList paths = dialog.selectedFiles();
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });

    TEditorStrings* lines = m_txtSQL->Lines();
    lines->BeginUpdate();
    const auto end = qScopeGuard([lines] { lines->EndUpdate(); });
    lines->SetText(QString());
    // Each file's lines are added as lines of their own: every one ends with a line break.
    QString text;
    for (const QString& path : paths) {
        for (const QString& line : LoadLinesFromFile(path, GetFileEncoding()))
            text += line + QStringLiteral("\r\n");
        lines->SetText(text);
        m_txtSQL->EmptyUndoBuffer();
        m_txtSQL->ShowStart();
    }
    // Several files opened together have no one file that a later save could write.
    L_sOpenFilePath = paths.size() == 1 ? paths.first() : QString();
    m_lblFileName->setText(L_sOpenFilePath);
    m_txtSQL->SetModified(false);
}

void TfraMemo::WriteLinesTo(const QString& path)
{
    TEditorStrings* lines = m_txtSQL->Lines();
    QStringList texts;
    for (int i = 0; i < lines->Count(); ++i)
        texts << lines->Get(i);
    SaveLinesToFile(texts, path, GetFileEncoding(), false);
}

void TfraMemo::actSaveFileExecute()
{
    if (L_sOpenFilePath.isEmpty()) {
        actSaveNewFileExecute();
        return;
    }
    try {
        WriteLinesTo(L_sOpenFilePath);
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("ファイルが使用中です。"), MB_OK | MB_ICONWARNING);
        return;
    }
    m_txtSQL->SetModified(false);
}

QString TfraMemo::L_fncDefaultFileName() const
{
    const TqzForm* host = HostForm();
    if (!host)
        return SourceDefaultFileName(QString(), QString());
    const TqzSourceNameBoxes boxes = SourceNameBoxes(host->ObjType());
    return SourceDefaultFileName(BoxText(host, boxes.Schema), BoxText(host, boxes.Name));
}

void TfraMemo::actSaveNewFileExecute()
{
    int filter = -1;
    const QString chosen =
        AskSaveFileName(this, {.Filter = SourceFileFilter(), .FileName = L_fncDefaultFileName()}, &filter);
    if (chosen.isEmpty())
        return;
    const QString path = SourceSaveFileName(chosen, filter);
    WriteLinesTo(path);
    m_txtSQL->SetModified(false);
    // A later save writes the file written now.
    L_sOpenFilePath = path;
    m_lblFileName->setText(path);
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------------------
// Palette text into the editor

void TfraMemo::InsertText(const QString& text)
{
    TqzMemo& memo = *m_txtSQL;
    const int row = memo.Row();
    const int col = memo.Col();
    TEditorStrings* lines = memo.Lines();
    lines->BeginUpdate();
    {
        const auto end = qScopeGuard([lines] { lines->EndUpdate(); });
        if (lines->Count() == row)
            lines->Add(QString());
        if (memo.Selected()) {
            memo.SetSelTextBuf(text);
        } else {
            const int line = memo.InternalList()->RowToLine(row);
            QString value = lines->Get(line);
            int index = ColToChar(*memo.InternalList(), memo.Measure(), row, col);
            if (index < 0 || index > value.size())
                index = static_cast<int>(value.size());
            value.insert(index, text);
            lines->Put(line, value);
        }
    }
    memo.setFocus();
    memo.SetRowCol(row, col + StrByteLength(text));
}

void TfraMemo::DragOver(const QPoint& pos)
{
    TqzMemo& memo = *m_txtSQL;
    memo.setFocus();
    // The caret may stand beyond a row's end while it follows the mouse, without scrolling.
    const bool freeCaret = memo.Caret()->FreeCaret;
    memo.Caret()->FreeCaret = true;
    memo.LockScrollCaret = true;
    const auto restore = qScopeGuard([&] {
        memo.Caret()->FreeCaret = freeCaret;
        memo.LockScrollCaret = false;
    });
    int row = 0;
    int col = 0;
    memo.PosToRowCol(pos.x(), pos.y(), row, col, false);
    memo.SetRowCol(row, col);
}

void TfraMemo::Drop(const QPoint& pos, const QString& text)
{
    TqzMemo& memo = *m_txtSQL;
    int row = 0;
    int col = 0;
    memo.PosToRowCol(pos.x(), pos.y(), row, col, false);
    bool inside = false;
    if (memo.Selected()) {
        const TSelectedPosition sel = memo.SelDrawPosition();
        if (sel.Sr == sel.Er)
            inside = row == sel.Sr && sel.Sc < col && col < sel.Ec;
        else
            inside = (row == sel.Sr && col > sel.Sc) || (sel.Sr < row && row < sel.Er) ||
                     (row == sel.Er && col < sel.Ec);
    }
    TEditorStrings* lines = memo.Lines();
    while (lines->Count() < row + 1 && memo.ListCount() - 1 <= row)
        lines->Add(QString());
    if (inside) {
        memo.SetSelTextBuf(text);
        return;
    }
    const TEditorScreenStrings& rows = *memo.InternalList();
    const int line = rows.RowToLine(row);
    QString value = lines->Get(line);
    const QString rowText = memo.RowString(row);
    const int rowStart = std::max(0, ColToChar(rows, memo.Measure(), row, 0));
    const int width = StrByteLength(rowText);
    int index = 0;
    QString insert = text;
    if (width < col) {
        index = rowStart + static_cast<int>(rowText.size());
        insert = QString(col - width, QLatin1Char(' ')) + text;
    } else {
        index = std::max(rowStart, ColToChar(rows, memo.Measure(), row, col));
    }
    value.insert(std::min(index, static_cast<int>(value.size())), insert);
    lines->Put(line, value);
    memo.SetRowCol(row, col + StrByteLength(text));
}

bool TfraMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtSQL->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (m_palette->DragSourceOf(drag->mimeData()) == TqzPaletteDragSource::None)
                return false;
            DragOver(drag->position().toPoint());
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const TqzPaletteDragSource source = m_palette->DragSourceOf(drop->mimeData());
            if (source == TqzPaletteDragSource::None)
                return false;
            // A drop that fails changes nothing further and shows nothing.
            try {
                const QString text = source == TqzPaletteDragSource::ObjectTree
                                         ? m_palette->L_fncTreeSelectionText()
                                         : m_palette->L_fncListSelectionText();
                Drop(drop->position().toPoint(), text);
                if (source == TqzPaletteDragSource::ObjectTree)
                    m_palette->trvObject()->selectionModel()->clearSelection();
            } catch (...) {
            }
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int notches = wheel->angleDelta().y() / 120;
            QSpinBox* size = m_palette->spnFontSize();
            size->setValue(std::clamp(size->value() + notches, kMinFontSize, kMaxFontSize));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
