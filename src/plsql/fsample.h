#pragma once

// The sample viewer of a source editor: a small read-only window, kept above the others, that
// shows the sample text shipped for the unit type being edited. Each editor has at most one;
// a later request reuses it with the file read again.

#include "shell/qzforms.h"

class QToolBar;
class QToolButton;
class TfrmSource;
class TqzMemo;

class TfrmSample : public TqzForm
{
    Q_OBJECT

public:
    // Opens or reuses the editor's viewer with the sample of objType. A missing file warns
    // "ファイルが見つかりません。" and closes the viewer.
    static void ShowWindow(TfrmSource& owner, int objType);
    // Where the sample of a type is read: the data folder's sample folder, else the one
    // shipped beside the program; empty for a type without a sample.
    static QString SamplePath(int objType);

    ~TfrmSample() override;

    TqzMemo* txtSample() const { return m_txtSample; }
    QToolButton* btnExit() const { return m_btnExit; }

private:
    explicit TfrmSample(TfrmSource& owner);
    void RestoreLayout();

    TfrmSource& m_owner;
    QToolBar* m_tolCmd = nullptr;
    QToolButton* m_btnExit = nullptr;
    TqzMemo* m_txtSample = nullptr;
};
