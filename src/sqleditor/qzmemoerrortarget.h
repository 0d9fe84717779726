#pragma once

// The error locator's view of an SQL editor: its lines, and offsets in its text with every
// line break counting two characters.

#include "sqltext/qzerrorlocate.h"

class TqzMemo;

class TqzMemoErrorTarget : public TqzErrorLocatorTarget
{
public:
    // The editor's lines as they stand.
    explicit TqzMemoErrorTarget(TqzMemo& editor);
    // The lines the statement was taken from, when they differ from the editor's rows.
    TqzMemoErrorTarget(TqzMemo& editor, QStringList lines);

    QStringList Rows() const override { return m_lines; }
    bool HasSelection() const override;
    void Select(int start, int length) override;
    void SelectRows(int first, int last) override;

private:
    TqzMemo& m_editor;
    QStringList m_lines;
};
