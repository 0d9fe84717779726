/*
 * Lets the error locator select in an editor by character offset or by row range. Row offsets come
 * from the lines stored at construction, so later edits of the editor do not change them.
 */
#include "sqleditor/qzmemoerrortarget.h"

#include "sqleditor/qzmemo.h"

namespace {

QStringList EditorRows(const TqzMemo& editor)
{
    QStringList rows;
    for (int i = 0; i < editor.Lines()->Count(); ++i)
        rows << editor.Lines()->Get(i);
    return rows;
}

} // namespace

TqzMemoErrorTarget::TqzMemoErrorTarget(TqzMemo& editor)
    : TqzMemoErrorTarget(editor, EditorRows(editor))
{
}

TqzMemoErrorTarget::TqzMemoErrorTarget(TqzMemo& editor, QStringList lines)
    : m_editor(editor)
    , m_lines(std::move(lines))
{
}

bool TqzMemoErrorTarget::HasSelection() const
{
    return m_editor.Selected();
}

void TqzMemoErrorTarget::Select(int start, int length)
{
    m_editor.SetSelStart(start);
    m_editor.SetSelLength(length);
}

void TqzMemoErrorTarget::SelectRows(int first, int last)
{
    // Each row counts its length plus 2: with rows "ab" and "cde", SelectRows(1, 1) gives start 4
    // and length 5, line break included.
    int start = 0;
    for (int i = 0; i < first && i < m_lines.size(); ++i)
        start += static_cast<int>(m_lines.at(i).size()) + 2;
    int end = start;
    for (int i = first; i <= last && i < m_lines.size(); ++i)
        end += static_cast<int>(m_lines.at(i).size()) + 2;
    Select(start, end - start);
}
