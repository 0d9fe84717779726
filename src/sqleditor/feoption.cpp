#include "sqleditor/feoption.h"

#include "common/qzcolordlg.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editor/editorfountain.h"
#include "editor/hedtprop.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzhhelp.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/shortcuttree.h"
#include "sqltext/qzreserve.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSampleText =
    QStringLiteral("文字列\n検索一致文字\n\t/* 表示サンプル */\n\tSELECT COL01, 'ABC' FROM SAMPLE01\n"
                   "\t\tORDER BY 1; -- COL01\u3000でソート");

const QString kFormatText = QStringLiteral(
    "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 "
    "WHERE S01.COL01 = S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 "
    "IS NOT NULL ORDER BY COL1, COL2 DESC; END;");

QSpinBox* NewSpin(int minimum, int maximum, int step = 1)
{
    auto* spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

// A row of radio buttons in a titled box; each button's id is its position.
QButtonGroup* NewRadioGroup(const QString& title, const QStringList& items, QWidget* owner, QLayout* into)
{
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        group->addButton(button, i);
        row->addWidget(button);
    }
    row->addStretch();
    into->addWidget(box);
    return group;
}

void CheckId(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

const int kHelpContext = 50200;
const int kBasicPage = 0;
const int kColorPage = 1;
const int kGeneralPage = 2;
const int kReservePage = 3;

// The entries of the colour list, in its order.
enum ColorEntry {
    ceBasic,
    ceComment,
    ceHit,
    ceInt,
    ceReserve,
    ceSelect,
    ceStr,
    ceSymbol,
    ceEof,
    ceRet,
    ceSemiSpace,
    ceSpace,
    ceTab,
    ceUnderline,
    ceRuler,
    ceRulerMark
};
const char* const kColorEntries[] = {
    "基本色",      "コメント",         "検索一致文字",     "数値",
    "予約語",      "選択色",           "文字列",           "記号",
    "EOF記号",     "改行記号",         "半角スペース記号", "全角スペース記号",
    "TAB文字記号", "カーソル行の下線", "ルーラー",         "ルーラーマーカー"};

// The token colour an entry edits, or null.
TFountainColor* TokenColor(const TEditor& editor, int entry)
{
    TEditorColors* colors = editor.View()->Colors();
    switch (entry) {
    case ceComment:
        return colors->Comment();
    case ceHit:
        return colors->Hit();
    case ceInt:
        return colors->Int();
    case ceReserve:
        return colors->Reserve();
    case ceSelect:
        return colors->Select();
    case ceStr:
        return colors->Str();
    case ceSymbol:
        return colors->Symbol();
    default:
        return nullptr;
    }
}

// The mark an entry edits, or null.
TEditorMark* MarkOf(const TEditor& editor, int entry)
{
    TEditorMarks* marks = editor.Marks();
    switch (entry) {
    case ceEof:
        return marks->EofMark();
    case ceRet:
        return marks->RetMark();
    case ceSemiSpace:
        return marks->SemiSpaceMark();
    case ceSpace:
        return marks->SpaceMark();
    case ceTab:
        return marks->TabMark();
    case ceUnderline:
        return marks->Underline();
    default:
        return nullptr;
    }
}

bool HasStyle(int entry)
{
    return entry == ceComment || entry == ceInt || entry == ceReserve || entry == ceStr || entry == ceSymbol;
}

bool HasBackColor(int entry)
{
    return entry < ceEof || entry == ceRuler;
}

const char* const kPanelColor = "qzColor";

} // namespace

TfrmEditorOption::TfrmEditorOption(TEditorProp& editorProp, ActionLookup actions, QWidget* parent)
    : QDialog(parent)
    , L_wEditorProp(editorProp)
    , m_actions(std::move(actions))
{
    setWindowTitle(QStringLiteral("エディタオプション"));
    setObjectName(QStringLiteral("frmEditorOption"));
    setProperty("helpContext", kHelpContext);
    resize(534, 452);

    m_pagEditor = new QTabWidget;
    m_pagEditor->addTab(BuildBasicPage(), QStringLiteral("表示"));
    m_pagEditor->addTab(BuildColorPage(), QStringLiteral("フォントスタイル"));
    m_pagEditor->addTab(BuildGeneralPage(), QStringLiteral("編集動作"));
    m_pagEditor->addTab(BuildReservePage(), QStringLiteral("予約語"));
    m_pagEditor->addTab(BuildFormatPage(), QStringLiteral("SQL整形"));
    m_pagEditor->addTab(BuildKeyPage(), QStringLiteral("キー操作"));

    m_btnOk = new QPushButton(QStringLiteral("OK"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"));
    auto* btnHelp = new QPushButton(QStringLiteral("ヘルプ"));
    connect(btnHelp, &QPushButton::clicked, this, [] {
        if (frmMain) {
            bool callHelp = true;
            frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kHelpContext, callHelp);
        }
    });
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmEditorOption::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(btnHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pagEditor);
    layout->addLayout(buttons);

    // The sample works on a copy of the settings; nothing reaches the set before OK.
    L_wEditorProp.AssignTo(*m_txtSample);
    m_txtSample->SetText(kSampleText);
    FillFontNames();
    m_lstShortCut->Build(m_actions);
    ReadControls();
    m_lstColors->setCurrentRow(ceBasic);
    lstColorsClick();
    L_wEnableEvent = true;
    DoOptionChange();
    DoFormatChange();
    connect(m_pagEditor, &QTabWidget::currentChanged, this, &TfrmEditorOption::pagEditorChange);
}

TfrmEditorOption::~TfrmEditorOption() = default;

QWidget* TfrmEditorOption::BuildBasicPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    m_lstFontName = new QComboBox;
    m_spnFontSize = NewSpin(6, 50);
    m_spnTabSize = NewSpin(2, 8, 2);
    // Stepped by its arrows only.
    m_spnTabSize->findChild<QLineEdit*>()->setReadOnly(true);
    form->addRow(QStringLiteral("フォント"), m_lstFontName);
    form->addRow(QStringLiteral("サイズ"), m_spnFontSize);
    form->addRow(QStringLiteral("タブ文字幅"), m_spnTabSize);

    m_chkLeftBarVisible = new QCheckBox(QStringLiteral("行番号を表示する"));
    m_chkZeroBase = new QCheckBox(QStringLiteral("0番を表示する"));
    m_chkZeroLead = new QCheckBox(QStringLiteral("0埋めで表示"));
    m_chkRulerVisible = new QCheckBox(QStringLiteral("ルーラーを表示する"));
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : {m_chkLeftBarVisible, m_chkZeroBase, m_chkZeroLead, m_chkRulerVisible})
        checks->addWidget(box);
    m_rdoRulerRange = NewRadioGroup(QStringLiteral(" ルーラー区切り "),
                                    {QStringLiteral("10"), QStringLiteral("8")}, this, checks);

    auto* margins = new QGroupBox(QStringLiteral("レイアウト"));
    auto* marginForm = new QFormLayout(margins);
    m_spnMarginChar = NewSpin(0, 20);
    m_spnMarginLine = NewSpin(0, 20);
    m_spnMarginTop = NewSpin(0, 20);
    m_spnMarginLeft = NewSpin(0, 20);
    marginForm->addRow(QStringLiteral("文字の間隔"), m_spnMarginChar);
    marginForm->addRow(QStringLiteral("行の間隔"), m_spnMarginLine);
    marginForm->addRow(QStringLiteral("開始位置(縦)"), m_spnMarginTop);
    marginForm->addRow(QStringLiteral("開始位置(横)"), m_spnMarginLeft);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(checks);
    top->addLayout(left);
    top->addWidget(margins, 0, Qt::AlignTop);

    m_txtSample = new TqzMemo;
    m_txtSample->setEnabled(false);
    m_txtSample->setObjectName(QStringLiteral("txtSample"));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_txtSample, 1);

    connect(m_lstFontName, &QComboBox::currentIndexChanged, this, &TfrmEditorOption::DoOptionChange);
    for (QSpinBox* spin :
         {m_spnFontSize, m_spnTabSize, m_spnMarginChar, m_spnMarginLine, m_spnMarginTop, m_spnMarginLeft})
        connect(spin, &QSpinBox::valueChanged, this, &TfrmEditorOption::DoOptionChange);
    for (QCheckBox* box : {m_chkLeftBarVisible, m_chkZeroBase, m_chkZeroLead, m_chkRulerVisible})
        connect(box, &QCheckBox::toggled, this, &TfrmEditorOption::DoOptionChange);
    connect(m_rdoRulerRange, &QButtonGroup::idToggled, this, &TfrmEditorOption::DoOptionChange);
    return page;
}

QWidget* TfrmEditorOption::BuildColorPage()
{
    auto* page = new QWidget;
    m_lstColors = new QListWidget;
    for (const char* entry : kColorEntries)
        m_lstColors->addItem(QString::fromUtf8(entry));
    m_lstColors->setMaximumWidth(160);

    m_grpColor = new QGroupBox;
    auto* group = new QVBoxLayout(m_grpColor);
    auto newPanel = [] {
        auto* panel = new QPushButton;
        panel->setFixedSize(60, 22);
        return panel;
    };
    m_pnlForeColor = newPanel();
    m_pnlBackColor = newPanel();
    m_chkSameColorFC = new QCheckBox(QStringLiteral("未指定"));
    m_chkSameColorBC = new QCheckBox(QStringLiteral("未指定"));
    auto* fore = new QHBoxLayout;
    fore->addWidget(new QLabel(QStringLiteral("文字色")));
    fore->addWidget(m_pnlForeColor);
    fore->addWidget(m_chkSameColorFC);
    fore->addStretch();
    group->addLayout(fore);
    m_backBox = new QWidget;
    auto* back = new QHBoxLayout(m_backBox);
    back->setContentsMargins(0, 0, 0, 0);
    back->addWidget(new QLabel(QStringLiteral("文字の背景色")));
    back->addWidget(m_pnlBackColor);
    back->addWidget(m_chkSameColorBC);
    back->addStretch();
    group->addWidget(m_backBox);
    auto* style = new QGroupBox(QStringLiteral("文字のスタイル"));
    m_styleBox = style;
    auto* styleRow = new QHBoxLayout(style);
    m_chkBold = new QCheckBox(QStringLiteral("太字"));
    m_chkUL = new QCheckBox(QStringLiteral("下線"));
    styleRow->addWidget(m_chkBold);
    styleRow->addWidget(m_chkUL);
    styleRow->addStretch();
    group->addWidget(style);
    m_chkColorEnable = new QCheckBox(QStringLiteral("表示する"));
    group->addWidget(m_chkColorEnable);
    group->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(m_lstColors);
    top->addWidget(m_grpColor, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);

    connect(m_lstColors, &QListWidget::currentRowChanged, this, &TfrmEditorOption::lstColorsClick);
    for (QPushButton* panel : {m_pnlForeColor, m_pnlBackColor})
        connect(panel, &QPushButton::clicked, this, [this, panel] { pnlColorClick(panel); });
    for (QCheckBox* box : {m_chkSameColorFC, m_chkSameColorBC, m_chkBold, m_chkUL, m_chkColorEnable})
        connect(box, &QCheckBox::toggled, this, &TfrmEditorOption::DoOptionChange);
    return page;
}

void TfrmEditorOption::pagEditorChange(int index)
{
    // One sample serves both pages that show it.
    if (index != kBasicPage && index != kColorPage)
        return;
    auto* layout = qobject_cast<QBoxLayout*>(m_pagEditor->widget(index)->layout());
    if (layout && m_txtSample->parentWidget() != m_pagEditor->widget(index))
        layout->addWidget(m_txtSample, 1);
}

QColor TfrmEditorOption::PanelColor(const QPushButton* panel)
{
    return panel->property(kPanelColor).value<QColor>();
}

void TfrmEditorOption::SetPanelColor(QPushButton* panel, const QColor& color)
{
    panel->setProperty(kPanelColor, color);
    const QColor shown = color.isValid() ? color : panel->palette().color(QPalette::Button);
    panel->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid gray; }").arg(shown.name()));
    (panel == m_pnlForeColor ? m_chkSameColorFC : m_chkSameColorBC)->setChecked(!color.isValid());
    DoOptionChange();
}

void TfrmEditorOption::pnlColorClick(QPushButton* panel)
{
    QColor color = PanelColor(panel);
    if (ExecuteColorDialog(this, color))
        SetPanelColor(panel, color);
}

void TfrmEditorOption::lstColorsClick()
{
    const int entry = m_lstColors->currentRow();
    if (entry < 0)
        return;
    const bool wasEnabled = L_wEnableEvent;
    L_wEnableEvent = false;
    const TEditor& sample = *m_txtSample;
    m_grpColor->setTitle(m_lstColors->currentItem()->text());
    QColor fore, back;
    if (entry == ceBasic) {
        fore = sample.FontColor();
        back = sample.Color();
    } else if (TFountainColor* token = TokenColor(sample, entry)) {
        fore = token->Color();
        back = token->BkColor();
        m_chkBold->setChecked(token->Style() & fsBold);
        m_chkUL->setChecked(token->Style() & fsUnderline);
    } else if (TEditorMark* mark = MarkOf(sample, entry)) {
        fore = mark->Color();
        m_chkColorEnable->setChecked(mark->Visible());
    } else if (entry == ceRuler) {
        fore = sample.Ruler()->Color();
        back = sample.Ruler()->BkColor();
    } else {
        fore = sample.Ruler()->MarkColor();
    }
    SetPanelColor(m_pnlForeColor, fore);
    SetPanelColor(m_pnlBackColor, back);
    m_chkSameColorFC->setVisible(entry != ceBasic);
    m_chkSameColorBC->setVisible(entry != ceBasic);
    m_backBox->setVisible(HasBackColor(entry));
    m_styleBox->setVisible(HasStyle(entry));
    m_chkColorEnable->setVisible(MarkOf(sample, entry) != nullptr);
    L_wEnableEvent = wasEnabled;
}

void TfrmEditorOption::ApplyColorEntry()
{
    const int entry = m_lstColors->currentRow();
    if (entry < 0)
        return;
    TEditor& sample = *m_txtSample;
    const bool hit = entry == ceHit;
    const QColor fore = m_chkSameColorFC->isChecked() && entry != ceBasic
                            ? (hit ? QColor(Qt::black) : QColor())
                            : PanelColor(m_pnlForeColor);
    const QColor back = m_chkSameColorBC->isChecked() && entry != ceBasic
                            ? (hit ? QColor(Qt::yellow) : QColor())
                            : PanelColor(m_pnlBackColor);
    if (entry == ceBasic) {
        sample.SetFontColor(fore);
        sample.SetColor(back);
        QFont font = sample.EditorFont();
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        sample.SetEditorFont(font);
    } else if (TFountainColor* token = TokenColor(sample, entry)) {
        token->SetColor(fore);
        token->SetBkColor(back);
        if (HasStyle(entry))
            token->SetStyle((m_chkBold->isChecked() ? fsBold : 0) | (m_chkUL->isChecked() ? fsUnderline : 0));
    } else if (TEditorMark* mark = MarkOf(sample, entry)) {
        mark->SetColor(fore);
        mark->SetVisible(m_chkColorEnable->isChecked());
    } else if (entry == ceRuler) {
        // The line numbers share the ruler's colours.
        sample.Ruler()->SetColor(fore);
        sample.Ruler()->SetBkColor(back);
        sample.Leftbar()->SetColor(fore);
        sample.Leftbar()->SetBkColor(back);
    } else {
        sample.Ruler()->SetMarkColor(fore);
    }
    // The comment bracket is drawn in the comment colour.
    TEditorBracketCollection* brackets = sample.View()->Brackets();
    if (brackets->Count() > 0)
        brackets->BracketItems(0)->ItemColor()->Assign(*sample.View()->Colors()->Comment());
}

QWidget* TfrmEditorOption::BuildGeneralPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("編集時の動作"));
    auto* layout = new QVBoxLayout(group);
    m_chkFreeCaret =
        new QCheckBox(QStringLiteral("フリーカーソル ( 改行コードを超えてカーソルを移動できる )"));
    m_chkAutoIndent = new QCheckBox(QStringLiteral("オートインデント"));
    m_chkBackSpaceUnIndent = new QCheckBox(QStringLiteral("バックスペース アンインデント"));
    m_chkInTab = new QCheckBox(QStringLiteral("タブ文字上を移動可能にする"));
    m_chkNextLine = new QCheckBox(QStringLiteral("行末から次行の先頭にカーソルを移動する"));
    m_chkTabIndent = new QCheckBox(QStringLiteral("タブ文字を使ってインデントする"));
    m_chkSoftTab = new QCheckBox(QStringLiteral("タブ文字を空白に置き換える"));
    m_chkSelMove = new QCheckBox(QStringLiteral("選択領域のマウス・ドラッグを許可"));
    m_chkCodeAssistCallOfDot = new QCheckBox(QStringLiteral("ドットを入力した際にコード補完機能を呼び出す"));
    m_chkCodeAssistDelayShow =
        new QCheckBox(QStringLiteral("ドットを入力した際にコード補完の遅延表示を行う"));
    // Typed values outside the range are allowed here so that OK can name them.
    m_spnCodeAssistDelayTime = NewSpin(0, 99999, 200);
    m_chkShowToolPalette =
        new QCheckBox(QStringLiteral("新しい画面を開いた際はツールパレットを開いた状態にする"));
    for (QCheckBox* box :
         {m_chkFreeCaret, m_chkAutoIndent, m_chkBackSpaceUnIndent, m_chkInTab, m_chkNextLine, m_chkTabIndent,
          m_chkSoftTab, m_chkSelMove, m_chkCodeAssistCallOfDot, m_chkCodeAssistDelayShow}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TfrmEditorOption::DoOptionChange);
    }
    auto* delay = new QHBoxLayout;
    delay->addSpacing(20);
    delay->addWidget(m_spnCodeAssistDelayTime);
    delay->addWidget(new QLabel(QStringLiteral("ミリ秒")));
    delay->addStretch();
    layout->addLayout(delay);
    layout->addWidget(m_chkShowToolPalette);
    auto* outer = new QVBoxLayout(page);
    outer->addWidget(group);
    outer->addStretch();
    return page;
}

QWidget* TfrmEditorOption::BuildReservePage()
{
    auto* page = new QWidget;
    m_txtReserve = new QPlainTextEdit;
    m_txtReserve->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_btnInitReserveword = new QPushButton(QStringLiteral("初期値"));
    connect(m_btnInitReserveword, &QPushButton::clicked, this, &TfrmEditorOption::btnInitReservewordClick);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_txtReserve);
    layout->addWidget(m_btnInitReserveword, 0, Qt::AlignRight);
    return page;
}

QWidget* TfrmEditorOption::BuildFormatPage()
{
    auto* page = new QWidget;
    auto* options = new QVBoxLayout;
    m_txtIndent = new QLineEdit;
    m_txtIndent->setMaxLength(2);
    m_txtIndent->setValidator(new QIntValidator(0, 99, m_txtIndent));
    m_txtIndent->setMaximumWidth(40);
    auto* indent = new QHBoxLayout;
    indent->addWidget(new QLabel(QStringLiteral("インデント")));
    indent->addWidget(m_txtIndent);
    indent->addStretch();
    options->addLayout(indent);
    const QString upper = QStringLiteral("大文字"), lower = QStringLiteral("小文字"),
                  keep = QStringLiteral("変更しない");
    m_rdoItemReturn = NewRadioGroup(QStringLiteral("項目の改行"),
                                    {QStringLiteral("1行ずつ"), QStringLiteral("なし")}, this, options);
    m_rdoCommaPos = NewRadioGroup(QStringLiteral("カンマの位置"),
                                  {QStringLiteral("行頭"), QStringLiteral("行末")}, this, options);
    m_rdoAndPos = NewRadioGroup(QStringLiteral("AND(OR)の位置"),
                                {QStringLiteral("行頭"), QStringLiteral("行末")}, this, options);
    m_rdoReserveTran = NewRadioGroup(QStringLiteral("予約語の変換"), {upper, lower, keep}, this, options);
    m_rdoItemTran = NewRadioGroup(QStringLiteral("項目の変換"), {upper, lower, keep}, this, options);
    m_rdoReservePos = NewRadioGroup(QStringLiteral("予約語の位置"),
                                    {QStringLiteral("右揃え"), QStringLiteral("左揃え")}, this, options);
    options->addStretch();

    m_txtFormat = new TqzMemo;
    m_txtFormat->SetReadOnly(true);
    m_txtFormat->setEnabled(false);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(options);
    layout->addWidget(m_txtFormat, 1);

    for (QButtonGroup* group :
         {m_rdoItemReturn, m_rdoCommaPos, m_rdoAndPos, m_rdoReserveTran, m_rdoItemTran, m_rdoReservePos})
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked)
                DoFormatChange();
        });
    connect(m_txtIndent, &QLineEdit::textEdited, this, &TfrmEditorOption::DoFormatChange);
    return page;
}

QWidget* TfrmEditorOption::BuildKeyPage()
{
    m_lstShortCut = new TqzShortCutTree;
    return NewShortCutPage(m_lstShortCut);
}

void TfrmEditorOption::FillFontNames()
{
    QStringList names;
    for (const QString& family : QFontDatabase::families())
        if (!family.startsWith(QLatin1Char('@')) && QFontDatabase::isFixedPitch(family))
            names << family;
    names << QStringLiteral("MS UI Gothic");
    m_lstFontName->addItems(names);
}

void TfrmEditorOption::ReadControls()
{
    const QFont font = EditorFont(L_wEditorProp);
    int fontIndex = m_lstFontName->findText(font.family());
    m_lstFontName->setCurrentIndex(fontIndex < 0 ? 0 : fontIndex);
    m_spnFontSize->setValue(font.pointSize());
    m_spnTabSize->setValue(L_wEditorProp.Caret()->TabSpaceCount());
    m_chkLeftBarVisible->setChecked(L_wEditorProp.Leftbar()->Visible());
    m_chkZeroBase->setChecked(L_wEditorProp.Leftbar()->ZeroBase());
    m_chkZeroLead->setChecked(L_wEditorProp.Leftbar()->ZeroLead());
    m_chkRulerVisible->setChecked(L_wEditorProp.Ruler()->Visible());
    CheckId(m_rdoRulerRange, L_wEditorProp.Ruler()->GaugeRange() == 8 ? 1 : 0);
    m_spnMarginChar->setValue(L_wEditorProp.Margin()->Character());
    m_spnMarginLine->setValue(L_wEditorProp.Margin()->Line());
    m_spnMarginTop->setValue(L_wEditorProp.Margin()->Top());
    m_spnMarginLeft->setValue(L_wEditorProp.Margin()->Left());

    const TEditorCaret& caret = *L_wEditorProp.Caret();
    m_chkFreeCaret->setChecked(caret.FreeCaret);
    m_chkAutoIndent->setChecked(caret.AutoIndent);
    m_chkBackSpaceUnIndent->setChecked(caret.BackSpaceUnIndent);
    m_chkInTab->setChecked(caret.InTab);
    m_chkNextLine->setChecked(caret.NextLine);
    m_chkTabIndent->setChecked(caret.TabIndent);
    m_chkSoftTab->setChecked(caret.SoftTab);
    m_chkSelMove->setChecked(caret.SelMove);
    m_chkCodeAssistCallOfDot->setChecked(CodeAssistCallOfDot);
    m_chkCodeAssistDelayShow->setChecked(CodeAssistDelayShow);
    m_spnCodeAssistDelayTime->setValue(CodeAssistDelayTime);
    m_chkShowToolPalette->setChecked(ShowToolPalette);

    m_txtReserve->setPlainText(L_wEditorProp.ReserveWordList().join(QLatin1Char('\n')));

    m_txtIndent->setText(QString::number(FormatOption.Indent));
    CheckId(m_rdoItemReturn, FormatOption.ItemReturn);
    CheckId(m_rdoCommaPos, FormatOption.CommaPos);
    CheckId(m_rdoAndPos, FormatOption.AndPos);
    CheckId(m_rdoReserveTran, FormatOption.ReserveTrans);
    CheckId(m_rdoItemTran, FormatOption.ItemTrans);
    CheckId(m_rdoReservePos, FormatOption.ReservePos);
}

void TfrmEditorOption::DoOptionChange()
{
    if (!L_wEnableEvent)
        return;
    TEditor& sample = *m_txtSample;
    QFont font = sample.EditorFont();
    font.setFamily(m_lstFontName->currentText());
    font.setPointSize(m_spnFontSize->value());
    sample.SetEditorFont(font);
    sample.Caret()->SetTabSpaceCount(m_spnTabSize->value());
    sample.Ruler()->SetVisible(m_chkRulerVisible->isChecked());
    sample.Ruler()->SetGaugeRange(m_rdoRulerRange->checkedId() == 1 ? 8 : 10);
    sample.Leftbar()->SetVisible(m_chkLeftBarVisible->isChecked());
    sample.Leftbar()->SetZeroBase(m_chkZeroBase->isChecked());
    sample.Leftbar()->SetZeroLead(m_chkZeroLead->isChecked());
    sample.Margin()->SetCharacter(m_spnMarginChar->value());
    sample.Margin()->SetLine(m_spnMarginLine->value());
    sample.Margin()->SetTop(m_spnMarginTop->value());
    sample.Margin()->SetLeft(m_spnMarginLeft->value());

    ApplyColorEntry();

    TEditorCaret& caret = *sample.Caret();
    caret.FreeCaret = m_chkFreeCaret->isChecked();
    caret.AutoIndent = m_chkAutoIndent->isChecked();
    caret.BackSpaceUnIndent = m_chkBackSpaceUnIndent->isChecked();
    caret.InTab = m_chkInTab->isChecked();
    caret.NextLine = m_chkNextLine->isChecked();
    caret.TabIndent = m_chkTabIndent->isChecked();
    caret.SoftTab = m_chkSoftTab->isChecked();
    caret.SelMove = m_chkSelMove->isChecked();
    sample.DefaultCaretFreeCaret = caret.FreeCaret;

    sample.SetSelStart(0);
    sample.SetSelLength(3);
    sample.SetHitText(QStringLiteral("検索一致文字"));
    sample.viewport()->update();
}

TqzFormatOption TfrmEditorOption::DialogFormatOption() const
{
    TqzFormatOption option;
    option.Indent = m_txtIndent->text().toInt();
    option.ItemReturn = std::max(0, m_rdoItemReturn->checkedId());
    option.CommaPos = std::max(0, m_rdoCommaPos->checkedId());
    option.AndPos = std::max(0, m_rdoAndPos->checkedId());
    option.ReserveTrans = std::max(0, m_rdoReserveTran->checkedId());
    option.ItemTrans = std::max(0, m_rdoItemTran->checkedId());
    option.ReservePos = std::max(0, m_rdoReservePos->checkedId());
    return option;
}

void TfrmEditorOption::DoFormatChange()
{
    if (!L_wEnableEvent)
        return;
    // The formatter takes the options as an argument, so the shared FORMAT values stay as
    // they are while the dialog is open.
    const TqzFormatOption option = DialogFormatOption();
    // A read-only editor refuses text; it is read-only only towards the user.
    m_txtFormat->SetReadOnly(false);
    m_txtFormat->SetText(FormatSQL(kFormatText, option));
    m_txtFormat->SetReadOnly(true);
    const bool oneItemPerLine = option.ItemReturn == 0;
    for (QAbstractButton* button : m_rdoCommaPos->buttons() + m_rdoAndPos->buttons())
        button->setEnabled(oneItemPerLine);
}

void TfrmEditorOption::btnInitReservewordClick()
{
    if (ShowMessageBox(QStringLiteral("予約語を初期値に戻しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QStringList words;
    FillReservedWords(words);
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_txtReserve->setPlainText(words.join(QLatin1Char('\n')));
}

bool TfrmEditorOption::ValidateInput()
{
    const int delay = m_spnCodeAssistDelayTime->value();
    if (delay < 200 || delay > 5000) {
        m_pagEditor->setCurrentIndex(kGeneralPage);
        ShowMessageBox(QStringLiteral("コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。"),
                       MB_OK | MB_ICONWARNING);
        m_spnCodeAssistDelayTime->setFocus();
        return false;
    }
    const QStringList lines = m_txtReserve->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString word = line.trimmed();
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); })) {
            m_pagEditor->setCurrentIndex(kReservePage);
            ShowMessageBox(QStringLiteral("予約語に空白が含まれているため登録できません。(") + word +
                           QLatin1Char(')'));
            m_txtReserve->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmEditorOption::btnOkClick()
{
    // Checked while the dialog is open, so that a refused entry can be put right.
    if (!ValidateInput())
        return;
    ApplySettings();
    accept();
}

void TfrmEditorOption::ApplySettings()
{
    CodeAssistCallOfDot = m_chkCodeAssistCallOfDot->isChecked();
    CodeAssistDelayShow = m_chkCodeAssistDelayShow->isChecked();
    CodeAssistDelayTime = m_spnCodeAssistDelayTime->value();
    ShowToolPalette = m_chkShowToolPalette->isChecked();

    // Trimmed words; empty lines at the start go, and a run of empty lines is shortened by one
    // pass over pairs of line breaks.
    QStringList lines = m_txtReserve->toPlainText().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    QStringList words = text.split(QLatin1Char('\n'));
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    m_txtSample->SetReserveWordList(words);
    ReserveWordList = words;

    L_wEditorProp.Assign(*m_txtSample);

    FormatOption = DialogFormatOption();

    m_lstShortCut->Apply(m_actions);
}

bool TfrmEditorOption::ShowWindow(TEditorProp& io_wEditorProp, QObject* sender)
{
    TfrmEditorOption dialog(
        io_wEditorProp, [](const QString& name) { return frmMain ? frmMain->Action(name) : nullptr; },
        frmMain);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    if (frmMain) {
        frmMain->ApplyEditorOptions(sender);
        frmMain->SetShortCut();
    }
    return true;
}
