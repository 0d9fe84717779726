#include "shell/fddlexec.h"

#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editor/heditor.h"
#include "editor/helines.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/sqleditorcommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kSizeKey = QStringLiteral("LOG");

// Failed blocks of the latest run, over every part of it (a continued run counts on).
int g_errorCount = 0;
QPointer<TfrmDDLExec> g_current;

} // namespace

TfrmDDLExec::TfrmDDLExec(IObjectWindow* owner, QStringList& sql)
    : QWidget(frmMain, Qt::Window)
    , m_txtLog(NewSqlEditor(this))
    , m_chkErrorStop(new TqzCheckBox(QStringLiteral("エラー発生時に処理を中断する"), this))
    , m_btnOK(new QPushButton(QStringLiteral("継続(&U)"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("中止(&A)"), this))
    , FOwner(owner->Window())
    , m_owner(owner)
    , FSQL(sql)
{
    setObjectName(QStringLiteral("frmDDLExec"));
    setProperty("helpContext", 50700);
    setWindowTitle(QStringLiteral("スクリプト実行"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    setWindowIcon(TqzImageList::instance().Icon(10));
    // The main window takes no input while statements run.
    setWindowModality(Qt::ApplicationModal);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->SetReadOnly(true);
    m_txtLog->SetScrollBars(ssVertical);
    m_txtLog->SetWordWrap(false);
    m_chkErrorStop->setObjectName(QStringLiteral("chkErrorStop"));
    m_chkErrorStop->setChecked(true);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->addWidget(m_txtLog, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->addStretch(1);
    for (QPushButton* b : {m_btnOK, m_btnCancel}) {
        b->setMinimumWidth(88);
        bottom->addWidget(b);
    }
    bottom->addStretch(1);
    bottom->addWidget(m_chkErrorStop);
    column->addLayout(bottom);
    resize(592, 366);

    connect(m_btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmDDLExec::~TfrmDDLExec() = default;

TqzDDLOutcome TfrmDDLExec::ShowWindow(IObjectWindow* owner, QStringList& sql)
{
    if (!owner)
        return {0, 0, true, {}};
    g_errorCount = 0;
    QPointer<TfrmDDLExec> window = new TfrmDDLExec(owner, sql);
    g_current = window;
    if (frmMain) {
        frmMain->setCursor(Qt::WaitCursor);
        window->move(frmMain->geometry().center() - window->rect().center());
    }
    // The user's editor settings, but plain text: no token colours, no bracket regions.
    ApplyDisplayOptions(window->m_txtLog);
    // The window's own design wins over the user's settings: a vertical scroll bar, no wrap.
    window->m_txtLog->SetScrollBars(ssVertical);
    window->m_txtLog->SetWordWrap(false);
    TEditorColors* colours = window->m_txtLog->View()->Colors();
    const QColor plain = window->m_txtLog->FontColor();
    for (TEditorColor* item : {colours->Ank(), colours->Comment(), colours->DBCS(), colours->Int(),
                               colours->Str(), colours->Symbol(), colours->Reserve()})
        item->SetColor(plain);
    window->m_txtLog->View()->Brackets()->Clear();
    GuiSettings::LoadBounds(kSizeKey, *window);
    window->show();
    {
        // The caller's windows stay while this one runs: a close asked for meanwhile asks this
        // window to close (to stop its run) and runs once it has gone.
        const TqzLocalWait wait(TqzLocalWait::CloseWindows({window}), TqzLocalWait::Input::Free, {window});
        window->Run();
        while (window && window->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    TqzDDLOutcome outcome{0, 0, true, {}};
    if (window) {
        outcome = window->m_outcome;
        delete window;
    }
    return outcome;
}

void TfrmDDLExec::WaitProc()
{
    const auto anyOpen = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmDDLExec*>(w) && w->isVisible())
                return true;
        }
        return false;
    };
    QWidgetList open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDDLExec*>(w))
            open << w;
    const TqzLocalWait wait(TqzLocalWait::CloseWindows(open), TqzLocalWait::Input::Free, open);
    while (anyOpen())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

int TfrmDDLExec::ErrorCount()
{
    return g_errorCount;
}

TfrmDDLExec* TfrmDDLExec::Current()
{
    return g_current;
}

void TfrmDDLExec::Run()
{
    m_btnOK->setEnabled(false);
    bool completed = false;
    bool stopped = false;
    {
        // A close asked for meanwhile stops the run before its next block (and the running
        // statement), and runs with its question once the run has returned.
        const TqzLocalWait wait([&stopped] { stopped = true; });
        while (!FEndProc && !stopped) {
            // Statements run on the owner's session only while the owner is there.
            if (!FOwner)
                break;
            std::optional<QStringList> block = TakeDDLBlock(FSQL);
            if (!block) {
                completed = true;
                break;
            }
            m_txtLog->setFocus();
            // No events between the stop's check and the statement: a stop asked for meanwhile
            // could not reach the statement.
            AppendLog(MaskSecrets(*block), false);
            ++m_outcome.Blocks;
            try {
                m_owner->ExecuteSQL(block->join(QLatin1Char('\n')));
                AppendLog({QStringLiteral("《正常終了》"), QString()});
            } catch (const std::exception& e) {
                ++g_errorCount;
                ++m_outcome.Failed;
                m_outcome.FailedBlocks << m_outcome.Blocks - 1;
                AppendLog(QStringList{QStringLiteral("《エラー》")} +
                          MaskSecrets(QString::fromUtf8(e.what())).split(QLatin1Char('\n')) +
                          QStringList{QString()});
                if (m_chkErrorStop->isChecked())
                    stopped = true;
            }
        }
    }
    if (completed) {
        AppendLog({QStringLiteral("スクリプト実行が完了しました。"),
                   FormatText(QStringLiteral("エラー: %.d 件"), {g_errorCount})});
        m_btnCancel->setText(QStringLiteral("終了(&X)"));
        m_btnCancel->setFocus();
        FEndProc = true;
        m_finished = true;
        if (g_errorCount == 0 && AppOption.CloseDDL)
            close();
    } else if (stopped) {
        // Stopped at an error or by a close: "継続" goes on with the next block.
        m_btnOK->setEnabled(true);
        m_btnOK->setFocus();
    }
}

void TfrmDDLExec::AppendLog(const QStringList& lines, bool processEvents)
{
    m_log += lines;
    // Only the new lines go to the editor: the log grows by its end, never laid out again.
    m_txtLog->SetReadOnly(false);
    m_txtLog->Lines()->Add(lines.join(QStringLiteral("\r\n")));
    m_txtLog->SetReadOnly(true);
    m_txtLog->SetRowCol(m_txtLog->ListCount() - 1, 0);
    m_txtLog->ScrollCaretIntoView();
    // The log shows, and the buttons answer, between statements.
    if (processEvents)
        QCoreApplication::processEvents();
}

void TfrmDDLExec::btnOKClick()
{
    Run();
}

void TfrmDDLExec::btnCancelClick()
{
    close();
}

bool TfrmDDLExec::FormCloseQuery()
{
    if (FEndProc)
        return true;
    if (ShowMessageBox(QStringLiteral("処理を中断しますか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return false;
    FEndProc = true;
    return true;
}

void TfrmDDLExec::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmDDLExec::FormClose()
{
    if (frmMain)
        frmMain->unsetCursor();
    GuiSettings::SaveBounds(kSizeKey, *this);
    m_outcome.Aborted = !m_finished;
}
