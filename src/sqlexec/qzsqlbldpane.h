#pragma once

// The query builder's pane of the SQL window: the design surface with its statement-kind menu
// and table buttons above the column grid with its row buttons. The host window embeds the
// pane above its editor, gives it the editor and the connection's object window, places the
// show-builder button on its option bar and calls the steps below at its own points.

#include "sqltext/qzparse.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class IObjectWindow;
class QAction;
class QActionGroup;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class QSplitter;
class QToolBar;
class TqzMemo;
class TqzSQLBuildConnect;
class TqzSQLDesigner;
class TqzStringGrid;

class TqzSQLBuildPane : public QWidget
{
    Q_OBJECT

public:
    explicit TqzSQLBuildPane(QWidget* parent = nullptr);
    ~TqzSQLBuildPane() override;

    static constexpr int kDefaultHeight = 205;

    // The editor the builder writes to and reads from.
    void BindEditor(TqzMemo* editor);
    // The connection's object window (after creation and after each connection switch): the
    // design's column lists are read on its main session. Null unbinds.
    void SetObjectWindow(IObjectWindow* window);
    // The builder's visibility from the settings, shown or hidden accordingly; the pane's
    // heights as they are then become the ones the height check returns to.
    void LoadState();
    void SaveState();
    // After the host replaced the editor's text (history entry, opened or dropped files).
    void TextReplaced();
    // Whether the result pane has pushed the builder's splitter out of reach: true when
    // resultTop - builderSplitterMin - builderSplitterHeight lies above builderSplitterTop.
    static bool BuilderSqueezed(int resultTop, int builderSplitterMin, int builderSplitterHeight,
                                int builderSplitterTop);
    // The pane's and its design part's heights as restored at start.
    void ResetHeights();

    void ShowBuilder(bool visible);
    // Splits the pane's present height between the design and the column grid, half each;
    // for a host whose layout gave the pane its height after it was shown.
    void FitDesignToHeight();

    TqzSQLDesigner* SQLDesign() const { return m_SQLDesign; }
    TqzStringGrid* grdColumn() const { return m_grdColumn; }
    QToolButton* btnShowDesign() const { return m_btnShowDesign; }
    QToolButton* btnSQLType() const { return m_btnSQLType; }
    QToolButton* btnDelColumn() const { return m_btnDelColumn; }
    QToolButton* btnUpColumn() const { return m_btnUpColumn; }
    QToolButton* btnDownColumn() const { return m_btnDownColumn; }
    QAction* actInsTable() const { return m_actInsTable; }
    QAction* actDelTable() const { return m_actDelTable; }
    QMenu* popSQLType() const { return m_popSQLType; }
    QWidget* pnlDesign() const { return m_pnlDesign; }
    QSplitter* splDesign() const { return m_splDesign; }
    int DefaultBuildHeight() const { return L_nDefaultpnlBuildHeight; }
    int DefaultDesignHeight() const { return L_nDefaultpnlDesignHeight; }

    void actInsTableExecute();
    void actInsTableUpdate();
    void actDelTableExecute();
    void actDelTableUpdate();
    void btnShowDesignClick();
    void btnSQLTypeClick();
    void btnInsColumnClick();
    void btnDelColumnClick();
    void btnUpColumnClick();
    void btnDownColumnClick();
    void mnuSQLSelectClick(TqzSQLType kind);
    void popSQLTypePopup();
    void SQLDesignConnectDblClick(TqzSQLBuildConnect* connect);
    void SQLDesignDragOver(QDragMoveEvent* event, bool& accept);
    void SQLDesignDragDrop(QDropEvent* event);

private:
    void CreateControls();
    // Objects dragged from this connection's object list or from the workspace list.
    bool AcceptsObjects(const QMimeData* data) const;
    void SetUpFonts();
    void SetDesignHeight(int height);
    void SwapRows(int row, int other);

    IObjectWindow* m_objectWindow = nullptr; // not owned
    TqzMemo* m_editor = nullptr;             // not owned: the host's editor
    int L_nDefaultpnlBuildHeight = kDefaultHeight;
    int L_nDefaultpnlDesignHeight = kDefaultHeight / 2;

    QWidget* m_pnlDesign = nullptr;
    QSplitter* m_splDesign = nullptr;
    TqzSQLDesigner* m_SQLDesign = nullptr;
    TqzStringGrid* m_grdColumn = nullptr;
    // Parentless until the host puts it on its option bar, which may delete it first.
    QPointer<QToolButton> m_btnShowDesign;
    QToolButton* m_btnSQLType = nullptr;
    QToolButton* m_btnDelColumn = nullptr;
    QToolButton* m_btnUpColumn = nullptr;
    QToolButton* m_btnDownColumn = nullptr;
    QAction* m_actInsTable = nullptr;
    QAction* m_actDelTable = nullptr;
    QMenu* m_popSQLType = nullptr;
    QActionGroup* m_kindGroup = nullptr;
};
