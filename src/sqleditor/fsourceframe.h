#pragma once
// The source frame: the SQL and program source pane of the SQL window and of every object
// editor's source page. It puts a header with the file name and the editing tool bar, a tool
// palette and the file, row-mark and option commands around an SQL editor that the host fills
// and reads itself.

#include <QFrame>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class TfrmObject;
class TqzForm;
class TqzMemo;
class TqzMemoCodeAssist;
class TqzToolPalette;

class TfraMemo : public QFrame
{
    Q_OBJECT

public:
    explicit TfraMemo(QWidget* parent);
    ~TfraMemo() override;

    TqzMemo* txtSQL() const { return m_txtSQL; }

    // Binds the frame to its host form's object window and sets the palette up again (its
    // visibility follows the option, the object tree is rebuilt). Nothing happens outside a
    // host form; database errors are shown.
    void ShowData();
    // Rebinds the palette after the host switched its connection.
    void DBChanged();
    void actHidePaletteExecute();
    void actShowPaletteExecute();
    // The width of a text in the editor's columns (a tab is the editor's tab width).
    int StrByteLength(const QString& text);

    void actOpenFileExecute();
    void actSaveFileExecute();
    void actSaveNewFileExecute();

    // Puts palette text at the caret, over the selection when there is one.
    void InsertText(const QString& text);

    // Controls and commands, for hosts and tests.
    TqzToolPalette* pnlToolPalette() const { return m_palette; }
    QLabel* lblFileName() const { return m_lblFileName; }
    QToolBar* tlbHeader() const { return m_tlbHeader; }
    QWidget* splPalette() const { return m_splPalette; }
    QWidget* pnlPaletteOpen() const { return m_pnlPaletteOpen; }
    QAction* Action(const QString& name) const;
    QString OpenFilePath() const { return L_sOpenFilePath; }
    // The palette's width; 0 while it is hidden.
    int PaletteWidth() const;
    void SetPaletteWidth(int width);
    bool PaletteShown() const { return m_paletteShown; }
    TfrmObject* OwnerForm() const;

    // Enables the frame's commands for the editor's state.
    void UpdateActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class PaletteSplitter;
    class PaletteOpenStrip;

    void CreateActions();
    void CreateHeader();
    QAction* NewAction(const QString& name, const QString& caption, const std::function<void()>& run);
    // The nearest host form above the frame, or null.
    TqzForm* HostForm() const;
    // The host form's object window, or null.
    TfrmObject* HostObjectWindow() const;
    void L_prcSetupPalette();
    void FrameResize();
    void SetShownPaletteWidth(int width);
    void ChangeFontSize(int size);
    void WriteLinesTo(const QString& path);
    // The proposed name of a Save As from the host's boxes.
    QString L_fncDefaultFileName() const;
    void DragOver(const QPoint& pos);
    void Drop(const QPoint& pos, const QString& text);

    TqzMemo* m_txtSQL;
    TqzToolPalette* m_palette;
    QWidget* m_pnlHeader = nullptr;
    QLabel* m_lblFileName = nullptr;
    QToolBar* m_tlbHeader = nullptr;
    QWidget* m_splPalette = nullptr;
    QWidget* m_pnlPaletteOpen = nullptr;
    std::map<QString, QAction*> m_actions;
    std::unique_ptr<TqzMemoCodeAssist> m_codeAssist;

    QPointer<QWidget> m_owner; // the object window; not owned
    QString L_sOpenFilePath;
    int L_wPaletteWidth = 0;
    int m_paletteWidth = 320;
    bool m_paletteShown = true;
};
