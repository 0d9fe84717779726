// The SQL window's runs: statements cut at "/" lines, each run into a result frame of its own,
// bind variables asked for in the grid beside the editor, and the execution plan of the first
// statement when the plan button is down.

#include "sqlexec/fsql.h"

#include "common/qzdbquery.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "grid/rdata.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzgrid.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/qzmemoerrortarget.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/sqllogindex.h"
#include "sqlexec/sqlscript.h"
#include "sqltext/qzerrorlocate.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>

#include <vector>

namespace {

const QString kElapsedCaption = QStringLiteral("処理時間(HH:MM:SS.Ms)：");

// A database error already carries its message as a QString; the text of other exceptions is read
// as UTF-8. The ORA- checks further down search the string returned here.
QString ErrorText(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error))
        return database->message();
    return QString::fromUtf8(error.what());
}

// The time is counted on from midnight, so 3725004 ms reads 01:02:05.004. QTime wraps after 24
// hours, so a longer run starts again at 00:00:00.
QString ElapsedText(qint64 milliseconds)
{
    return kElapsedCaption +
           QTime(0, 0).addMSecs(static_cast<int>(milliseconds)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

// Changing a query's text makes its parameters afresh; the values given to them stay.
void ReplaceStatementText(TqzQuery& query, const QString& text)
{
    if (text == query.sql())
        return;
    std::vector<TqzParam> values;
    for (int i = 0; i < query.params().count(); ++i)
        values.push_back(query.params()[i]);
    query.setSQL(text);
    // Values go back by position, not by name, so the new text must keep the parameters in the old
    // order. If the counts differ, only the leading ones that both have are restored.
    for (int i = 0; i < query.params().count() && i < static_cast<int>(values.size()); ++i)
        query.params()[i] = values[static_cast<size_t>(i)];
}

// The text a statement is run with, remark lines left out; empty when nothing is left to run.
QString StatementText(const TSqlScriptStatement& statement)
{
    QStringList buffer = statement.Lines;
    StripRemarkLines(buffer);
    const QString text = buffer.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The closing line break is there even for a statement without lines, so the trimmed text is
    // what tells whether anything is left.
    return TrimBlanksAndControls(text).isEmpty() ? QString() : text;
}

// OpenQuery locks fields of these types after opening, even in a result that may be edited.
bool IsReadOnlyFieldType(TFieldType type)
{
    return type == TFieldType::ftBytes || type == TFieldType::ftOraBlob || type == TFieldType::ftOraClob;
}

} // namespace

// One run of the window: the per-run flags, the elapsed time, and where the lines run stand
// in the editor.
class TfrmSQL::TRun
{
public:
    TRun(TfrmSQL& window, QStringList lines, int editorOffset)
        : w(window)
        , m_lines(std::move(lines))
        , m_offset(editorOffset)
        , m_editorLastLine(window.m_txtSQL->Lines()->Count() - 1)
    {
    }

    void ExecuteScript();
    void ExplainFirstStatement();

private:
    // Runs one statement; true when the run must stop.
    bool ExecuteOneStatement(const TSqlScriptStatement& statement);
    void RunStatement(TfraData& frame, const QString& text, int lastLine, bool& isSelect);
    // Whether the statement ending at this line of the lines run ends before the editor's
    // last line, so that later statements may follow.
    bool EndsBeforeLastLine(int lastLine) const { return m_offset + lastLine < m_editorLastLine; }
    void OpenQuery(TfraData& frame, TqzQuery& query);
    void ExecuteOther(TqzQuery& query, qzdb::StatementKind kind);
    void LocateError(int firstLine, int lastLine, const QString& message);

    TfrmSQL& w;
    const QStringList m_lines;
    const int m_offset;
    const int m_editorLastLine;
    // Set through the check box of the message that reports affected records. It then silences
    // that message for the rest of the run; errors are still shown.
    bool m_noMoreResults = false;
    // Set through the check box of the error message. Unless it was ticked, the first error ends
    // the run.
    bool m_continue = false;
    // Milliseconds summed over the statements of the run. Time spent in the message boxes is not
    // in it, since each statement has its own timer.
    qint64 m_elapsed = 0;
};

// FreeLastResults has to come before the run, because the script counts its frames and tabs from
// zero and fills fraDatas anew. The TRun object lives for one call, so ticks made in its message
// boxes do not carry over to the next.
void TfrmSQL::actExecExecute(QObject* /*sender*/)
{
    const TqzSqlWaitCursor cursor;
    const auto end = qScopeGuard([this] { ResetSelectionMode(); });
    if (m_txtSQL->Modified() && AppOption.SQLBuf > 0) {
        // A history that cannot be written is told once; the statements run all the same.
        try {
            if (AddSQLHistory(EditorLines()))
                FLog = 0;
        } catch (const ETextFileError& error) {
            if (FirstSQLHistoryWriteFailure())
                ShowMessageBox(QStringLiteral("SQL履歴を書き込めませんでした。\r\n") +
                                   QString::fromUtf8(error.what()),
                               MB_ICONWARNING);
        }
    }
    // Cleared even if the history could not be written, so the same text is not offered to the
    // history again until it is edited.
    m_txtSQL->SetModified(false);
    FreeLastResults();
    TRun run(*this, RunLines(), RunLinesOffset());
    if (m_btnExplan->isChecked())
        run.ExplainFirstStatement();
    else
        run.ExecuteScript();
    m_txtSQL->CloseCodeAssist();
}

void TfrmSQL::FreeLastResults()
{
    for (const QPointer<TfraData>& frame : fraDatas) {
        // The list holds the window's own frame too, possibly several times, and that one must
        // survive. A frame already destroyed elsewhere shows up as a null QPointer.
        if (!frame || frame == m_fraData)
            continue;
        // The grids let go of their data source before the frame is deleted.
        frame->grdData1()->setDataSource(nullptr);
        frame->grdData2()->setDataSource(nullptr);
        delete frame.data();
    }
    fraDatas.clear();
    FSQLCount = 0;
    // Only the first tab, with the window's own frame, stays.
    while (m_pagData->count() > 1)
        delete m_pagData->widget(m_pagData->count() - 1);
    FTab = 0;
}

// The frame starts hidden, since nobody knows yet whether its statement gives rows; RunStatement
// puts it on a tab if it does. The caller adds it to fraDatas, from where FreeLastResults deletes
// it.
TfraData* TfrmSQL::NewResultFrame()
{
    auto* frame = new TfraData(m_laterFramesHost.get(), this);
    frame->hide();
    int number = FSQLCount;
    // Numbers in use are skipped: with FSQLCount at 2 and fraData2 and fraData3 present, the new
    // frame becomes fraData4.
    while (findChild<QObject*>(QStringLiteral("fraData%1").arg(number)))
        ++number;
    frame->setObjectName(QStringLiteral("fraData%1").arg(number));
    frame->setTableName(QStringLiteral("SQL"));
    if (IObjectWindow* owner = OwnerForm()) {
        frame->qryData().setConnection(owner->dbsMain());
        frame->qryLob().setConnection(owner->dbsMain());
    }
    if (frame->GridType() != m_fraData->GridType())
        frame->btnGridTypeClick();
    return frame;
}

// Goes over the statements twice: first to gather the bind names, then to run them. If
// AskForBindValues aborts, because the user still has to type values, nothing has been sent to the
// server and the next execute starts afresh.
void TfrmSQL::TRun::ExecuteScript()
{
    w.FIsSelect = false;
    const QList<TSqlScriptStatement> statements = SplitSqlScript(m_lines);
    // Every value the run needs is asked for before its first statement runs.
    QStringList names;
    for (const TSqlScriptStatement& statement : statements) {
        const QString text = StatementText(statement);
        // RunStatement makes the same test before it lets a query create parameters, so both
        // passes agree on which statements have any.
        if (text.isEmpty() || !CreatesBindVariables(text))
            continue;
        // Names differing only in case share one grid row, so :id and :ID are asked for once.
        // AssignBindValues compares the same way.
        for (const QString& name : ParseParamNames(text))
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
    }
    try {
        w.AskForBindValues(names);
    } catch (const EAbort&) {
        w.ShowResultPane(false);
        return;
    }
    for (const TSqlScriptStatement& statement : statements) {
        if (ExecuteOneStatement(statement))
            break;
    }
    if (w.m_pagData->count() >= 2) {
        w.ShowResultPane(true);
        return;
    }
    // Until a query has been met, statements share the window's own frame, so the first entry is
    // that frame. The pane opens if its query is active and has fields; a script with nothing to
    // run leaves it closed.
    TfraData* first = w.fraDatas.isEmpty() ? nullptr : w.fraDatas.first().data();
    w.ShowResultPane(first && first->qryData().active() && first->qryData().fieldCount() > 0);
}

bool TfrmSQL::TRun::ExecuteOneStatement(const TSqlScriptStatement& statement)
{
    const QString text = StatementText(statement);
    // A statement of remarks alone is passed over: it takes no frame and is not counted.
    if (text.isEmpty())
        return false;

    bool stop = false;
    bool isSelect = false;
    try {
        w.ShowResultPane(false);
        // Once a query has been met, each later statement gets its own frame, so that the rows on
        // show are not overwritten. For INSERT, SELECT, SELECT the first two use m_fraData and the
        // third a new frame.
        TfraData* frame = w.FIsSelect ? w.NewResultFrame() : w.m_fraData;
        w.fraDatas.append(frame);
        RunStatement(*frame, text, statement.LastLine, isSelect);
    } catch (const EAbort&) {
        // An abort ends the run without a message.
        stop = true;
    } catch (const std::exception& error) {
        const QString message = ErrorText(error);
        w.m_txtSQL->setFocus();
        LocateError(statement.FirstLine, statement.LastLine, message);
        TqzCheckList checks;
        // Going on is offered only if editor lines follow this statement.
        if (EndsBeforeLastLine(statement.LastLine))
            checks.push_back({QStringLiteral("処理を続行する"), &m_continue});
        // Statements ended by ";" but not parted by "/" lines reach the server as one.
        const bool semicolon =
            message.startsWith(QLatin1String("ORA-00911")) && text.contains(QLatin1Char(';'));
        ShowCheckMessageBox(semicolon ? message + QStringLiteral("\r\n\r\n") + kStatementSeparatorHint
                                      : message,
                            MB_ICONWARNING, checks);
        stop = !m_continue;
    }
    // RunStatement writes isSelect before it opens the query, so a query that fails while opening
    // also keeps its frame to itself.
    if (isSelect)
        w.FIsSelect = true;
    // Failed statements count too; NewResultFrame starts its numbering here.
    ++w.FSQLCount;
    return stop;
}

void TfrmSQL::TRun::RunStatement(TfraData& frame, const QString& text, int lastLine, bool& isSelect)
{
    TqzQuery& query = frame.qryData();
    // Has to be settled before setSQL, which makes the parameters from the text.
    query.setParamCreate(CreatesBindVariables(text));
    query.close();
    query.setSQL(text);
    w.AssignBindValues(query.params());

    QElapsedTimer timer;
    timer.start();
    {
        // The guard reads m_elapsed on leaving the block, after this statement's time was added.
        // If an exception leaves the block, the total of the earlier statements is shown.
        const auto showTime = qScopeGuard([this] { w.ShowStatusText(ElapsedText(m_elapsed)); });
        query.prepare();
        // The kind is known only after prepare, and the tab, the text to send and the way of
        // running all depend on it.
        const qzdb::StatementKind kind = query.commandKind();
        isSelect = kind == qzdb::StatementKind::Select;
        if (isSelect) {
            // The first query uses the tab that is there from the start. With FTab at 1, the
            // second one adds a tab captioned 結果2 and FTab becomes 2.
            if (w.FTab > 0)
                w.m_pagData->addTab(&frame, QStringLiteral("結果") + QString::number(w.FTab + 1));
            ++w.FTab;
            frame.setSQL(text);
            OpenQuery(frame, query);
        } else {
            ReplaceStatementText(query, StatementTextToSend(kind, query.sql()));
            frame.setSQL(QString());
            ExecuteOther(query, kind);
        }
        m_elapsed += timer.elapsed();
    }
    if (query.readOnly())
        frame.btnUpdate()->setChecked(false);
    // A query shows its rows instead of a message.
    if (isSelect || m_noMoreResults)
        return;
    TqzCheckList checks;
    if (EndsBeforeLastLine(lastLine))
        checks.push_back({QStringLiteral("以降の結果ダイアログを表示しない"), &m_noMoreResults});
    ShowCheckMessageBox(QStringLiteral(" SQLを実行しました。\r\n(対象：") +
                            QString::number(query.rowsAffected()) + QStringLiteral(" レコード )"),
                        MB_ICONINFORMATION, checks);
}

void TfrmSQL::TRun::OpenQuery(TfraData& frame, TqzQuery& query)
{
    // The update button decides for the query and both grids alike, so a read-only result cannot
    // open a cell editor in either view.
    const bool readOnly = !frame.btnUpdate()->isChecked();
    query.setReadOnly(readOnly);
    for (TqzAxisDBGrid* grid :
         {static_cast<TqzAxisDBGrid*>(frame.grdData1()), static_cast<TqzAxisDBGrid*>(frame.grdData2())}) {
        if (readOnly) {
            grid->setOptions(grid->options() & ~(dgEditing | dgAlwaysShowEditor));
            grid->setEditorMode(false);
        } else {
            grid->setOptions(grid->options() | dgEditing | dgAlwaysShowEditor);
        }
    }
    ReplaceStatementText(query, StatementTextToSend(qzdb::StatementKind::Select, query.sql()));
    frame.useWritableForm();

    // Stays true through the retries below, and the guard lowers it even when opening fails.
    UserQueryOpening = true;
    const auto sized = qScopeGuard([] { UserQueryOpening = false; });
    query.setFetchBlobs(true);
    try {
        query.open();
    } catch (const std::exception& error) {
        const QString message = ErrorText(error);
        if (message.contains(QLatin1String("ORA-22290"))) {
            // Too many LOBs open at once: they are read when a cell asks instead.
            query.setFetchBlobs(false);
            query.refresh();
        } else if (message.contains(QLatin1String("ORA-01013"))) {
            // The user cancelled the query: it is not run again.
            throw;
        } else {
            // Any other error gets one second try; if that fails as well, its exception goes up to
            // ExecuteOneStatement.
            query.open();
        }
    }
    for (int i = 0; i < query.fieldCount(); ++i) {
        TqzField& field = query.fields(i);
        field.setRequired(false);
        if (IsReadOnlyFieldType(field.dataType()))
            field.setReadOnly(true);
    }
}

void TfrmSQL::TRun::ExecuteOther(TqzQuery& query, qzdb::StatementKind kind)
{
    if (kind == qzdb::StatementKind::Other) {
        try {
            query.execSQL();
        } catch (const std::exception& error) {
            const QString message = ErrorText(error);
            // These two errors tell that the statement returns rows, so it is opened as a query
            // instead. Anything else is passed on unchanged.
            if (!message.contains(QLatin1String("ORA-24374")) &&
                !message.contains(QLatin1String("Cannot execute command returning result sets.")))
                throw;
            query.open();
        }
    } else {
        query.execSQL();
    }
    // Values the statement set (out binds) show in the grid.
    for (int i = 0; i < query.params().count(); ++i) {
        const TqzParam& param = query.params()[i];
        // Row 0 holds the captions. Values can come back because AssignBindValues makes the
        // parameters input and output; a parameter without a grid row is left out.
        for (int row = 1; row < w.m_grdParam->RowCount(); ++row)
            if (w.m_grdParam->Cells(0, row).compare(param.name(), Qt::CaseInsensitive) == 0)
                w.m_grdParam->SetCells(1, row, param.asString());
    }
}

void TfrmSQL::TRun::LocateError(int firstLine, int lastLine, const QString& message)
{
    IObjectWindow* owner = w.OwnerForm();
    TqzMemoErrorTarget target(*w.m_txtSQL, w.EditorLines());
    try {
        LocateSQLError(target, w.m_qrySQL, owner ? owner->UserName() : QString(), m_offset + firstLine,
                       m_offset + lastLine, message);
    } catch (const std::exception&) {
        // The statement's own error is what the user is told.
    }
}

// Explains only the first statement of the lines, through the plan frame's own query. SetSQL comes
// before BindParameters, which reads the parameters of that query. If values must still be typed,
// the method returns quietly.
void TfrmSQL::TRun::ExplainFirstStatement()
{
    QStringList buffer = FirstSqlStatement(m_lines);
    StripRemarkLines(buffer);
    w.m_fraExplan->SetSQL(buffer.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    try {
        w.BindParameters(w.m_fraExplan->qryData()->params());
    } catch (const EAbort&) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        // The timer is read when the block is left, so a plan that fails still shows the time it
        // took.
        const auto showTime = qScopeGuard([&] { w.ShowStatusText(ElapsedText(timer.elapsed())); });
        w.ShowResultPane(true);
        w.m_fraExplan->ShowData();
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& error) {
        const QString message = ErrorText(error);
        w.m_txtSQL->setFocus();
        // LocateError adds the offset again, so this range covers the whole editor: with an offset
        // of 10 and a last line of 49, -10 and 39 become 0 and 49.
        LocateError(-m_offset, m_editorLastLine - m_offset, message);
        ShowMessageBox(message, MB_ICONERROR);
    }
}

// Asks and assigns in one go for a single query. ExecuteScript uses the two halves apart, so as to
// ask once for all its statements.
void TfrmSQL::BindParameters(TqzParams& params)
{
    QStringList names;
    for (int i = 0; i < params.count(); ++i)
        names.append(params[i].name());
    AskForBindValues(names);
    AssignBindValues(params);
}

// Lays out one grid row per name and aborts if the grid had to change, so that the user can type.
// A second execute with the same names finds nothing changed and goes on with the values. Without
// names the grid is hidden and nothing is aborted.
void TfrmSQL::AskForBindValues(const QStringList& names)
{
    if (names.isEmpty()) {
        ShowBindGrid(false);
        return;
    }
    // A value still being typed counts.
    m_grdParam->SetEditorMode(false);
    bool changed = false;
    // Showing the grid counts as a change by itself, so old values are offered for checking. In a
    // panel 900 wide the grid gets 300, and each of three columns 300 / 3 - 2 = 98.
    if (m_grdParam->isHidden()) {
        const int width = m_pnlSQL->width() / 3;
        m_grdParam->setFixedWidth(width);
        for (int col = 0; col < m_grdParam->ColCount(); ++col)
            m_grdParam->SetColWidths(col, width / m_grdParam->ColCount() - 2);
        changed = true;
    }
    if (m_grdParam->RowCount() != names.size() + 1) {
        m_grdParam->SetRowCount(static_cast<int>(names.size()) + 1);
        changed = true;
    }
    m_grdParam->SetCells(0, 0, QStringLiteral("バインド変数名"));
    m_grdParam->SetCells(1, 0, QStringLiteral("値"));
    m_grdParam->SetCells(2, 0, QStringLiteral("型"));
    m_grdParam->SetEditStyles(2, TqzGridEditStyle::gePickList);
    for (int row = 1; row < m_grdParam->RowCount(); ++row) {
        const QString& name = names.at(row - 1);
        // Names are compared by row and with case, so swapping two variables clears both values.
        // The type in the third column stays.
        if (m_grdParam->Cells(0, row) != name) {
            m_grdParam->SetCells(1, row, QString());
            changed = true;
        }
        m_grdParam->SetCells(0, row, name);
    }
    m_grdParam->SetFixedRows(1);
    m_grdParam->SetCurrentCell(1, 1);
    ShowBindGrid(true);
    if (changed) {
        ShowStatusText(QStringLiteral("バインド変数値を入力して下さい。"));
        Abort();
    }
}

void TfrmSQL::AssignBindValues(TqzParams& params)
{
    for (int i = 0; i < params.count(); ++i) {
        TqzParam& param = params[i];
        int row = 1;
        while (row < m_grdParam->RowCount() &&
               m_grdParam->Cells(0, row).compare(param.name(), Qt::CaseInsensitive) != 0)
            ++row;
        // A parameter without a row in the grid keeps what it has.
        if (row >= m_grdParam->RowCount())
            continue;
        const QString value = m_grdParam->Cells(1, row);
        const QString type = m_grdParam->Cells(2, row);
        param.setParamType(TParamType::ptInputOutput);
        param.setSize(BindVariableSize(value));
        if (type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR2")) {
            param.setAsString(value);
        } else if (type == QLatin1String("NCHAR") || type == QLatin1String("NVARCHAR2")) {
            param.setAsWideString(value);
        } else {
            // Every other type, an empty cell included, goes this way and ends as a wide string.
            SetClientString(param, value);
            param.setDataType(TFieldType::ftWideString);
        }
    }
}
