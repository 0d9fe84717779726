#include "grid/qzdbgridinplace.h"

#include "common/qzoption.h"
#include "grid/qzdbgridbase.h"
#include "grid/qzgriddatalink.h"
#include "grid/qzrecordtext.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// The wait cursor, the data set's controls disabled and, when a connection is given, its
// auto-commit following the option: all undone however the write loop ends.
class WriteBracket
{
public:
    WriteBracket(TqzQuery* query, TqzConnection* autoCommitConnection)
        : m_query(query)
        , m_connection(autoCommitConnection)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_query->disableControls();
        if (m_connection)
            m_connection->setAutoCommit(AppOption.UpdateToCommit);
    }
    ~WriteBracket()
    {
        m_query->enableControls();
        QApplication::restoreOverrideCursor();
        if (m_connection)
            m_connection->setAutoCommit(false);
    }
    WriteBracket(const WriteBracket&) = delete;
    WriteBracket& operator=(const WriteBracket&) = delete;

private:
    TqzQuery* m_query;
    TqzConnection* m_connection;
};

} // namespace

TDBGridInplaceEdit::TDBGridInplaceEdit(TqzCustomDBGrid* grid)
    : QLineEdit(grid)
    , m_grid(grid)
{
    hide();
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Without a selection it starts at the caret.
    const int selectionFrom = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool wholeTextSelected = selectionFrom == 0 && selectedText().size() >= text().size();
    const bool leaveSideways = (key == Qt::Key_Left || key == Qt::Key_Right) && wholeTextSelected;
    if (leaveSideways || key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_grid->setEditText(text());
        m_grid->gridKeyDown(key, event->modifiers());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyRequest();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteRequest();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBGridInplaceEdit::copyRequest()
{
    if (m_grid->selectedRecords().Count() > 0)
        m_grid->copySelection();
    else
        copy();
}

void TDBGridInplaceEdit::pasteRequest()
{
    if (!m_grid->canEditModify())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (!IsRecordText(text)) {
        paste();
        return;
    }
    pasteRecords(text);
}

void TDBGridInplaceEdit::pasteRecords(const QString& text)
{
    TqzQuery* query = m_grid->dataLink().dataSet();
    if (!query)
        return;
    WriteBracket bracket(query, query->connection());
    const std::vector<QStringList> records = ParseRecordText(text);
    // Each new record posts the one filled before it; the last stays empty in insert mode.
    query->insert();
    for (const QStringList& values : records) {
        for (int i = 0; i < values.size() && i < query->fieldCount(); ++i)
            query->fields(i).setAsString(values[i]);
        query->insert();
    }
}

void TDBGridInplaceEdit::clearRequest()
{
    if (!m_grid->canEditModify())
        return;
    TBookmarkList& selected = m_grid->selectedRecords();
    if (selected.Count() == 0) {
        del();
        return;
    }
    TqzQuery* query = m_grid->dataLink().dataSet();
    if (!query)
        return;
    WriteBracket bracket(query, nullptr);
    selected.Delete();
}
