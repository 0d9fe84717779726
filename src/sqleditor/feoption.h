#pragma once

#include "sqleditor/shortcuttree.h"
#include "sqltext/qzformat.h"

#include <QDialog>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TEditorProp;
class TqzMemo;

// The editor options dialog ("エディタオプション"). It edits a copy: a sample editor takes the
// given settings and shows every change; only OK writes the settings back into the property
// set, the EDITOR and FORMAT options, the reserved words and the commands' shortcuts.
class TfrmEditorOption : public QDialog
{
    Q_OBJECT

public:
    // The command of a name ("actEditFind"), or null.
    using ActionLookup = std::function<QAction*(const QString& name)>;

    // Shows the dialog modally over the main window; true after OK, when everything was applied.
    // `sender` is the source frame whose command opened the dialog: its font size box follows
    // the new settings.
    static bool ShowWindow(TEditorProp& io_wEditorProp, QObject* sender = nullptr);

    TfrmEditorOption(TEditorProp& editorProp, ActionLookup actions, QWidget* parent = nullptr);
    ~TfrmEditorOption() override;

    QTabWidget* pagEditor() const { return m_pagEditor; }
    TqzMemo* txtSample() const { return m_txtSample; }
    TqzMemo* txtFormat() const { return m_txtFormat; }
    QComboBox* lstFontName() const { return m_lstFontName; }
    QSpinBox* spnFontSize() const { return m_spnFontSize; }
    QSpinBox* spnTabSize() const { return m_spnTabSize; }
    QCheckBox* chkLeftBarVisible() const { return m_chkLeftBarVisible; }
    QCheckBox* chkRulerVisible() const { return m_chkRulerVisible; }
    QListWidget* lstColors() const { return m_lstColors; }
    QGroupBox* grpColor() const { return m_grpColor; }
    QPushButton* pnlForeColor() const { return m_pnlForeColor; }
    QPushButton* pnlBackColor() const { return m_pnlBackColor; }
    QCheckBox* chkSameColorFC() const { return m_chkSameColorFC; }
    QCheckBox* chkSameColorBC() const { return m_chkSameColorBC; }
    QCheckBox* chkBold() const { return m_chkBold; }
    QCheckBox* chkUL() const { return m_chkUL; }
    QCheckBox* chkColorEnable() const { return m_chkColorEnable; }
    // The colour a panel shows (invalid for none).
    static QColor PanelColor(const QPushButton* panel);
    // What the colour dialog would set on a panel, then the update it triggers.
    void SetPanelColor(QPushButton* panel, const QColor& color);
    QSpinBox* spnCodeAssistDelayTime() const { return m_spnCodeAssistDelayTime; }
    QCheckBox* chkCodeAssistCallOfDot() const { return m_chkCodeAssistCallOfDot; }
    QPlainTextEdit* txtReserve() const { return m_txtReserve; }
    QPushButton* btnInitReserveword() const { return m_btnInitReserveword; }
    QButtonGroup* rdoItemReturn() const { return m_rdoItemReturn; }
    QButtonGroup* rdoCommaPos() const { return m_rdoCommaPos; }
    QButtonGroup* rdoAndPos() const { return m_rdoAndPos; }
    QButtonGroup* rdoReserveTran() const { return m_rdoReserveTran; }
    TqzShortCutTree* lstShortCut() const { return m_lstShortCut; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // The formatter options the page "SQL整形" shows.
    TqzFormatOption DialogFormatOption() const;

private:
    QWidget* BuildBasicPage();
    QWidget* BuildColorPage();
    QWidget* BuildGeneralPage();
    QWidget* BuildReservePage();
    QWidget* BuildFormatPage();
    QWidget* BuildKeyPage();
    void FillFontNames();
    void ReadControls();
    void DoOptionChange();
    void pagEditorChange(int index);
    // Shows the selected colour entry's values in the group.
    void lstColorsClick();
    void pnlColorClick(QPushButton* panel);
    // The selected colour entry takes the group's values.
    void ApplyColorEntry();
    void DoFormatChange();
    void btnInitReservewordClick();
    void btnOkClick();
    // The checks of OK, with the dialog still open: false after a warning.
    bool ValidateInput();
    void ApplySettings();

    TEditorProp& L_wEditorProp;
    ActionLookup m_actions;
    bool L_wEnableEvent = false;

    QTabWidget* m_pagEditor;
    TqzMemo* m_txtSample;
    TqzMemo* m_txtFormat;
    QComboBox* m_lstFontName;
    QSpinBox* m_spnFontSize;
    QSpinBox* m_spnTabSize;
    QCheckBox* m_chkLeftBarVisible;
    QCheckBox* m_chkZeroBase;
    QCheckBox* m_chkZeroLead;
    QCheckBox* m_chkRulerVisible;
    QButtonGroup* m_rdoRulerRange;
    QSpinBox* m_spnMarginChar;
    QSpinBox* m_spnMarginLine;
    QSpinBox* m_spnMarginTop;
    QSpinBox* m_spnMarginLeft;
    QListWidget* m_lstColors;
    QGroupBox* m_grpColor;
    QPushButton* m_pnlForeColor;
    QPushButton* m_pnlBackColor;
    QCheckBox* m_chkSameColorFC;
    QCheckBox* m_chkSameColorBC;
    QCheckBox* m_chkBold;
    QCheckBox* m_chkUL;
    QCheckBox* m_chkColorEnable;
    QWidget* m_styleBox;
    QWidget* m_backBox;
    QCheckBox* m_chkFreeCaret;
    QCheckBox* m_chkAutoIndent;
    QCheckBox* m_chkBackSpaceUnIndent;
    QCheckBox* m_chkInTab;
    QCheckBox* m_chkNextLine;
    QCheckBox* m_chkTabIndent;
    QCheckBox* m_chkSoftTab;
    QCheckBox* m_chkSelMove;
    QCheckBox* m_chkCodeAssistCallOfDot;
    QCheckBox* m_chkCodeAssistDelayShow;
    QSpinBox* m_spnCodeAssistDelayTime;
    QCheckBox* m_chkShowToolPalette;
    QPlainTextEdit* m_txtReserve;
    QPushButton* m_btnInitReserveword;
    QLineEdit* m_txtIndent;
    QButtonGroup* m_rdoItemReturn;
    QButtonGroup* m_rdoCommaPos;
    QButtonGroup* m_rdoAndPos;
    QButtonGroup* m_rdoReserveTran;
    QButtonGroup* m_rdoItemTran;
    QButtonGroup* m_rdoReservePos;
    TqzShortCutTree* m_lstShortCut;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
