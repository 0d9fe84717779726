#include "plsql/fdebug.h"

#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editor/hesettings.h"
#include "editor/hestrings.h"
#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qztoolparts.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace {

const QString kDebugKey = QStringLiteral("DEBUG");
constexpr int kDebugIcon = 43;
constexpr int kDepthLimit = 100;

bool IsInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TfrmDebug::TfrmDebug(TqzConnection& connection, const TDebugRun& run, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_connection(connection)
    , m_calls(std::make_unique<TqzDebugCalls>(connection, run.DebugVersion))
    , m_run(run)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("デバッグ実行"));
    setProperty("helpContext", 20200);
    auto& images = TqzImageList::instance();
    setWindowIcon(images.Icon(kDebugIcon));
    FDepth.Add(1, QString(), QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* colour = NewPersonalColorPanel(header);
    colour->setFixedWidth(8);
    QPalette palette = colour->palette();
    palette.setColor(QPalette::Window,
                     run.PersonalColor.isValid() ? run.PersonalColor : palette.window().color());
    colour->setPalette(palette);
    m_tolCmd = new QToolBar(header);
    m_tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tolCmd->setIconSize(QSize(16, 16));
    headerRow->addWidget(colour);
    headerRow->addWidget(m_tolCmd, 1);
    layout->addWidget(header);

    const auto command = [&](const char* name, const QString& caption, const QString& hint, int image,
                             std::function<void()> effect) {
        auto* a = new QAction(images.Icon(image), caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [effect] { effect(); });
        return a;
    };
    m_tolCmd->addAction(command("actExec", QStringLiteral("実行(&E)"), QStringLiteral("継続して実行"), 28,
                                [this] { Command([this] { ContinueProgram(dfBreakException); }); }));
    m_tolCmd->addAction(command("actNextLine", QStringLiteral("ステップ(&S)"), QStringLiteral("ステップ実行"),
                                83, [this] { Command([this] { ContinueProgram(dfNextLine); }); }));
    m_tolCmd->addAction(command("actAnyCall", QStringLiteral("トレース(&T)"), QStringLiteral("トレース実行"),
                                84, [this] { Command([this] { ContinueProgram(dfAnyCall); }); }));
    m_tolCmd->addAction(command("actAnyReturn", QStringLiteral("戻る(&R)"),
                                QStringLiteral("呼び出し元に戻るまで実行"), 85,
                                [this] { Command([this] { ContinueProgram(dfAnyReturn); }); }));
    m_tolCmd->addAction(command("actAbort", QStringLiteral("終了(&X)"), QStringLiteral("処理を中断"), 42,
                                [this] { EndCommand(); }));
    m_tolCmd->addSeparator();
    auto* setBreak = command("actSetBreakPoint", QStringLiteral("ブレークポイントを追加"),
                             QStringLiteral("ブレークポイントを追加"), 39,
                             [this] { Command([this] { SetBreakPoint(); }); });
    auto* deleteBreak = command("actDeleteBreakPoint", QStringLiteral("ブレークポイントを解除"),
                                QStringLiteral("ブレークポイントを解除"), 40,
                                [this] { Command([this] { DeleteBreakPoint(); }); });
    m_tolCmd->addAction(setBreak);
    m_tolCmd->addAction(deleteBreak);

    m_spl1 = new QSplitter(Qt::Vertical, this);
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_txtSource = new TqzMemo(m_spl1);
    m_txtSource->setObjectName(QStringLiteral("txtSource"));
    m_txtSource->SetReadOnly(true);
    m_txtSource->Imagebar()->SetVisible(true);
    m_txtSource->Leftbar()->SetVisible(false);
    m_txtSource->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(images.Icon(21), QStringLiteral("コピー(&C)"), this);
    copy->setObjectName(QStringLiteral("actCopy"));
    connect(copy, &QAction::triggered, this, [this] { m_txtSource->CopyToClipboard(); });
    auto* selectAll = new QAction(images.Icon(143), QStringLiteral("すべて選択(&L)"), this);
    selectAll->setObjectName(QStringLiteral("actSelectAll"));
    connect(selectAll, &QAction::triggered, this, [this] { m_txtSource->SelectAll(); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_txtSource->addActions({copy, selectAll, separator, setBreak, deleteBreak});
    m_txtSource->viewport()->installEventFilter(this);
    m_spl2 = new QSplitter(Qt::Horizontal, m_spl1);
    m_spl2->setObjectName(QStringLiteral("spl2"));
    m_grdVariable = new TqzStringGrid(m_spl2);
    m_grdVariable->setObjectName(QStringLiteral("grdVariable"));
    m_grdVariable->SetColCount(3);
    m_grdVariable->SetRowCount(2);
    m_grdVariable->SetFixedRows(1);
    m_grdVariable->SetFixedCols(0);
    m_grdVariable->SetHeader({QStringLiteral("フレーム"), QStringLiteral("変数名"), QStringLiteral("値")});
    m_grdVariable->SetColWidths(0, 80);
    m_grdVariable->SetColWidths(1, 100);
    m_grdVariable->SetEditStyles(0, TqzGridEditStyle::gePickList);
    m_grdVariable->SetOptions(goEditing);
    m_grdVariable->OnGetPickListitems = [this](int col, int, QStringList& items) {
        items.clear();
        if (col == 0)
            items = FDepth.PackageBodies();
    };
    m_grdVariable->OnSetEditText = [this](TqzStringGrid*, int col, int row, const QString& value) {
        Command([&] { grdVariableSetEditText(col, row, value); });
    };
    m_grdVariable->OnSelectCell = [](TqzStringGrid* grid, int col, int row, bool&) {
        const bool unreadable = col == 2 && grid->Cells(col, row) == QString::fromUtf8(kUnreadableValue);
        if (unreadable)
            grid->SetEditorMode(false);
        grid->SetOptions(unreadable ? 0 : goEditing);
    };
    m_grdVariable->installEventFilter(this);
    m_txtLog = new TqzMemo(m_spl2);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->SetReadOnly(true);
    m_spl2->setStretchFactor(0, 1);
    m_spl2->setStretchFactor(1, 1);
    m_spl1->setStretchFactor(0, 3);
    m_spl1->setStretchFactor(1, 1);
    layout->addWidget(m_spl1, 1);
    resize(920, 720);
    LoadWindowSize();
    m_tmrKeepAlive = new QTimer(this);
    connect(m_tmrKeepAlive, &QTimer::timeout, this, &TfrmDebug::tmrKeepAliveTimer);
    if (AppOption.KeepAliveEnabled)
        m_tmrKeepAlive->start(std::max(1, AppOption.KeepAliveInterval) * 1000);
}

void TfrmDebug::tmrKeepAliveTimer()
{
    if (!m_connection.connected()) {
        m_tmrKeepAlive->stop();
        return;
    }
    // The debug session is busy with the wait, or with a call of its own.
    if (m_waiting || ConnectionInCall(m_connection))
        return;
    ++m_busy;
    try {
        TqzQuery query;
        query.setConnection(&m_connection);
        query.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
        query.open();
        query.close();
    } catch (const std::exception&) {
        // A failed keep-alive changes nothing; the next tick tries again.
    }
    if (--m_busy == 0)
        emit CommandEnded();
}

TfrmDebug::~TfrmDebug() = default;

QAction* TfrmDebug::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TfrmDebug::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_attached)
        return;
    m_attached = true;
    Command([this] { Attach(); });
}

void TfrmDebug::Command(const std::function<void()>& effect)
{
    if (m_waiting)
        return;
    ++m_busy;
    RunCommand(this, effect);
    if (--m_busy == 0)
        emit CommandEnded();
}

void TfrmDebug::EndCommand()
{
    if (!BreakWaitedTarget())
        Command([this] { AbortRun(); });
}

bool TfrmDebug::BreakWaitedTarget()
{
    if (!m_waiting)
        return false;
    if (m_run.BreakTarget)
        m_run.BreakTarget();
    return true;
}

void TfrmDebug::SetWaiting(bool waiting)
{
    m_waiting = waiting;
    for (QAction* a : m_tolCmd->actions())
        if (a->objectName() != QLatin1String("actAbort"))
            a->setEnabled(!waiting);
    m_grdVariable->setEnabled(!waiting);
}

TRInfo TfrmDebug::ContinueTarget(int breakFlag)
{
    // The target may run for ever: the call goes on a thread of its own, and the windows take
    // their input meanwhile. Escape, 終了 and a window's close stop the target; a close runs
    // once the run has ended.
    TRInfo info;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    SetWaiting(true);
    {
        const TqzLocalWait wait(
            [this, &done] {
                if (TqzLocalWait::ClosePending() && !m_closeHold)
                    m_closeHold = std::make_unique<TqzLocalWait::Hold>();
                if (!done && m_run.BreakTarget)
                    m_run.BreakTarget();
            },
            TqzLocalWait::Input::EscapeStops);
        std::thread call([&] {
            try {
                info = m_calls->Continue(breakFlag);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        while (!done)
            loop.exec();
        call.join();
    }
    SetWaiting(false);
    // A target that stopped again (its step ended before the break) keeps the run going: the
    // close asked for does not wait for its end.
    if (failure || !info.Terminated)
        m_closeHold.reset();
    if (failure)
        std::rethrow_exception(failure);
    return info;
}

void TfrmDebug::Attach()
{
    if (m_calls->Attach(m_run.Serial, AppOption.OutputBuf) == dcTimeout)
        return;
    // From the anonymous block into the called program, so that the window opens there.
    for (int i = 0; i < kDepthLimit && FRInfo.StackDepth <= 1 && !FRInfo.Terminated; ++i)
        ContinueProgram(dfAnyCall);
}

void TfrmDebug::ContinueProgram(int breakFlag)
{
    const TRInfo previous = FRInfo;
    FRInfo = ContinueTarget(breakFlag);
    // An abort runs the target out of every unit, whatever the depth, until the run ends.
    if (breakFlag == dfAbortExecution) {
        for (int i = 0; i < kDepthLimit && !FRInfo.Terminated; ++i)
            FRInfo = ContinueTarget(breakFlag);
        FDepth.Clear();
        return;
    }
    if (!FRInfo.PRG_Name.isEmpty()) {
        if (previous.Line > 0)
            SetRowMark(previous.Line - 1, kCurrentLineMark, false);
        if (FDepth.Update(FRInfo)) {
            ShowSource(FRInfo.PRG_Owner, FRInfo.PRG_Name);
            RefreshVariables();
        }
        for (auto it = FBreak.cbegin(); it != FBreak.cend(); ++it) {
            const QString prefix = FRInfo.PRG_Name + FRInfo.PRG_Owner + FRInfo.PRG_DBLink;
            if (it.key().startsWith(prefix) && IsInteger(it.key().mid(prefix.size())))
                SetRowMark(it.key().mid(prefix.size()).toInt(), kBreakpointMark, true);
        }
        if (FRInfo.Line > 0 && FRInfo.Line <= m_txtSource->ListCount()) {
            m_txtSource->setFocus();
            SetRowMark(FRInfo.Line - 1, kCurrentLineMark, true);
            m_txtSource->SetRowCol(FRInfo.Line - 1, 0);
            m_txtSource->ScrollCaretIntoView();
        }
        WriteLog();
        RefreshValues();
    } else if (FDepth.Count() > 1) {
        // Back in the anonymous block: one more line ends the call.
        FDepth.Clear();
        ContinueProgram(dfNextLine);
    }
}

void TfrmDebug::SetRowMark(int row, int mark, bool on)
{
    if (row < 0 || row >= m_txtSource->ListCount())
        return;
    const TRowMarks bit = RowMarkBit(TRowMark(mark));
    const TRowMarks marks = m_txtSource->GetListRowMarks(row);
    m_txtSource->SetListRowMarks(row, on ? TRowMarks(marks | bit) : TRowMarks(marks & ~bit));
    m_txtSource->viewport()->update();
}

QString TfrmDebug::BreakKey(int row) const
{
    return FRInfo.PRG_Name + FRInfo.PRG_Owner + FRInfo.PRG_DBLink + QString::number(row);
}

void TfrmDebug::ShowSource(const QString& owner, const QString& name)
{
    m_txtSource->Lines()->Clear();
    m_txtSource->SetLines(m_calls->Source(owner, name));
    ReadBreakpoints();
    ShowBreakpointMarks();
}

void TfrmDebug::ReadBreakpoints()
{
    L_wBreakpoints = m_calls->ShowBreakpoints();
}

void TfrmDebug::ShowBreakpointMarks()
{
    for (int r = 0; r < m_txtSource->ListCount(); ++r)
        SetRowMark(r, kBreakpointMark, false);
    for (const TBreakpoint& bp : L_wBreakpoints)
        if (bp.sProgramName == FRInfo.PRG_Name)
            SetRowMark(bp.nLine, kBreakpointMark, true);
}

void TfrmDebug::DeleteProgramBreakpoints()
{
    ReadBreakpoints();
    for (const TBreakpoint& bp : L_wBreakpoints)
        if (bp.sProgramName == FRInfo.PRG_Name)
            m_calls->DeleteBreakpoint(bp.nBreakpointNo);
}

void TfrmDebug::SetBreakPoint()
{
    const int row = m_txtSource->Row();
    const QString key = BreakKey(row);
    if (FBreak.contains(key)) {
        ShowMessageBox(QStringLiteral("指定した行には既にブレークポイントが設定されています。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    int number = 0;
    const int code = m_calls->SetBreakpoint(row + 1, number);
    if (code == dcIllegalLine) {
        ShowMessageBox(QStringLiteral("この行にブレークポイントは設定できません。"), MB_OK | MB_ICONWARNING);
    } else if (code == dcBadHandle) {
        ShowMessageBox(QStringLiteral("該当するプログラムユニットが存在しません。"), MB_OK | MB_ICONWARNING);
    } else if (code == dcSuccess) {
        FBreak.insert(key, number);
        SetRowMark(row, kBreakpointMark, true);
    }
}

void TfrmDebug::DeleteBreakPoint()
{
    const int row = m_txtSource->Row();
    const QString key = BreakKey(row);
    if (!FBreak.contains(key)) {
        ShowMessageBox(QStringLiteral("指定した行にはブレークポイントが設定されていません。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    m_calls->DeleteBreakpoint(FBreak.value(key));
    FBreak.remove(key);
    SetRowMark(row, kBreakpointMark, false);
}

bool TfrmDebug::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the left margin sets or clears the breakpoint of its row.
    if (watched == m_txtSource->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_txtSource->CursorState() == mcLeftMargin) {
        const bool set = !FBreak.contains(BreakKey(m_txtSource->Row()));
        const bool handled = QObject::eventFilter(watched, event);
        m_txtSource->CleanSelection();
        Command([this, set] { set ? SetBreakPoint() : DeleteBreakPoint(); });
        return handled;
    }
    // The value column takes the room the other two leave.
    if (watched == m_grdVariable && event->type() == QEvent::Resize)
        m_grdVariable->SetColWidths(
            2,
            std::max(40, static_cast<QResizeEvent*>(event)->size().width() - 2 * m_grdVariable->frameWidth() -
                             m_grdVariable->columnWidth(0) - m_grdVariable->columnWidth(1) - 3));
    return QWidget::eventFilter(watched, event);
}

void TfrmDebug::WriteLog()
{
    QStringList lines{
        QStringLiteral("<プログラム実行情報>"),
        QStringLiteral("Namespace  : ") + DebugNamespaceText(FRInfo.PRG_Namespace),
        QStringLiteral("Program    : ") + FRInfo.PRG_Name,
        QStringLiteral("Owner      : ") + FRInfo.PRG_Owner,
        QStringLiteral("DBLink     : ") + FRInfo.PRG_DBLink,
        QStringLiteral("Line       : ") + QString::number(FRInfo.Line),
        QStringLiteral("Terminated : ") + QString::number(FRInfo.Terminated),
        QStringLiteral("Breakpoint : ") + QString::number(FRInfo.Breakpoint),
        QStringLiteral("StackDepth : ") + QString::number(FRInfo.StackDepth),
        QStringLiteral("Reason     : ") + DebugReasonText(FRInfo.Reason),
        QStringLiteral("<コールスタック情報>"),
    };
    for (int i = 1; i < FDepth.Count(); ++i)
        lines << QString(2 * i, QLatin1Char(' ')) + FDepth.Item(i).FSchema + QLatin1Char('.') +
                     FDepth.Item(i).FObjectName;
    m_txtLog->Lines()->Clear();
    m_txtLog->SetLines(lines);
}

void TfrmDebug::AbortRun()
{
    if (ShowMessageBox(QStringLiteral("デバッグを終了しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    RunOut();
}

void TfrmDebug::EndRun()
{
    if (BreakWaitedTarget())
        return;
    if (m_busy > 0) {
        connect(this, &TfrmDebug::CommandEnded, this, &TfrmDebug::EndRun,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    if (!FRInfo.Terminated)
        Command([this] { RunOut(); });
}

void TfrmDebug::RunOut()
{
    if (m_run.OnAbort)
        m_run.OnAbort();
    try {
        DeleteProgramBreakpoints();
        ContinueProgram(dfAbortExecution);
    } catch (const std::exception&) {
        // The debug session cannot run the target out: its call is stopped instead.
        if (m_run.BreakTarget)
            m_run.BreakTarget();
        throw;
    }
}

void TfrmDebug::CloseAfterRun()
{
    m_closing = true;
    close();
}

void TfrmDebug::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        event->ignore();
        // A run that has ended closes the window itself.
        if (!FRInfo.Terminated)
            EndCommand();
        return;
    }
    try {
        m_calls->Detach();
    } catch (const std::exception&) {
        // The session may be gone with the run; detaching is then moot.
    }
    SaveWindowSize();
    event->accept();
}

int TfrmDebug::GetValue(const QString& frame, const QString& varName, QString& value)
{
    return m_calls->GetValue(frame, varName, value);
}

int TfrmDebug::SetValue(const QString& frame, const QString& varName, const QString& value)
{
    const int code = m_calls->SetValue(frame, varName, value);
    const QString message = SetValueMessage(code, !IsInteger(frame));
    if (!message.isEmpty())
        ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    return code;
}

void TfrmDebug::RefreshVariables()
{
    if (m_calls->Version() < 2.2)
        return;
    try {
        TqzStringGrid& g = *m_grdVariable;
        const int n = FDepth.Count();
        const QString schema = FDepth.Item(n - 1).FSchema;
        const QString unit = FDepth.Item(n - 1).FObjectName;
        for (int r = g.RowCount() - 1; r >= 1; --r)
            if (IsInteger(g.Cells(0, r)) && g.Cells(0, r).trimmed().toInt() > n)
                g.DeleteRow(r);
        const QString package = schema + QLatin1Char('.') + unit;
        for (const QString& name : m_calls->VariableNames(schema, unit)) {
            bool listed = false;
            for (int r = 1; r < g.RowCount() && !listed; ++r)
                listed = g.Cells(1, r) == name &&
                         (!IsInteger(g.Cells(0, r)) || g.Cells(0, r).trimmed().toInt() == n);
            if (listed)
                continue;
            QString value;
            QString frame = QString::number(n);
            int code = GetValue(frame, name.trimmed(), value);
            if (code != dcSuccess && code != dcNullValue) {
                frame = package;
                code = GetValue(frame, name.trimmed(), value);
            }
            if (code != dcSuccess && code != dcNullValue)
                continue;
            const int last = g.RowCount() - 1;
            g.SetCells(0, last, frame);
            g.SetCells(1, last, name);
            g.SetCells(2, last, value);
            g.SetRowCount(last + 2);
        }
    } catch (const std::exception&) {
        // Discovery ends quietly; the rows found so far stay.
    }
}

void TfrmDebug::RefreshValues()
{
    TqzStringGrid& g = *m_grdVariable;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (g.Cells(1, r).trimmed().isEmpty())
            continue;
        QString value;
        GetValue(g.Cells(0, r).trimmed(), g.Cells(1, r).trimmed(), value);
        g.SetCells(2, r, value);
    }
}

void TfrmDebug::grdVariableSetEditText(int col, int row, const QString& value)
{
    TqzStringGrid& g = *m_grdVariable;
    const QString frame = g.Cells(0, row).trimmed();
    const QString name = g.Cells(1, row).trimmed();
    if (col == 2 && !name.isEmpty())
        SetValue(frame, name, g.Cells(2, row).trimmed());
    if (!name.isEmpty()) {
        QString read;
        GetValue(frame, name, read);
        g.SetCells(2, row, read);
    }
    if (!value.isEmpty() && row == g.RowCount() - 1)
        g.SetRowCount(g.RowCount() + 1);
}

void TfrmDebug::LoadWindowSize()
{
    const int width = GuiSettings::ReadInt(kDebugKey, QStringLiteral("Width"), this->width());
    const int height = GuiSettings::ReadInt(kDebugKey, QStringLiteral("Height"), this->height());
    resize(width, height);
    const int bottom = GuiSettings::ReadInt(kDebugKey, QStringLiteral("BottomHeight"), 300);
    m_spl1->setSizes({std::max(height - bottom, 100), bottom});
    const int log = GuiSettings::ReadInt(kDebugKey, QStringLiteral("LogWidth"), width / 2);
    m_spl2->setSizes({std::max(width - log, 100), log});
    if (GuiSettings::ReadInt(kDebugKey, QStringLiteral("WindowState"), 0) == 2)
        setWindowState(Qt::WindowMaximized);
}

void TfrmDebug::SaveWindowSize()
{
    GuiSettings::WriteInt(kDebugKey, QStringLiteral("WindowState"), isMaximized() ? 2 : 0);
    if (!isMaximized() && !isMinimized()) {
        GuiSettings::WriteInt(kDebugKey, QStringLiteral("Width"), width());
        GuiSettings::WriteInt(kDebugKey, QStringLiteral("Height"), height());
    }
    GuiSettings::WriteInt(kDebugKey, QStringLiteral("BottomHeight"), m_spl1->sizes().value(1));
    GuiSettings::WriteInt(kDebugKey, QStringLiteral("LogWidth"), m_txtLog->width());
}
