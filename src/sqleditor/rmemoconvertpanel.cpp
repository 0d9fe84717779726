#include "sqleditor/rmemoconvertpanel.h"

#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "editor/heditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* NewEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QToolButton* NewToolButton(QToolBar* bar, const QString& name, const QString& caption)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(caption);
    bar->addWidget(button);
    return button;
}

} // namespace

TqzSourceConvertPanel::TqzSourceConvertPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scbConvert"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(body);

    auto* bar = new QToolBar;
    m_btnRuleAdd = NewToolButton(bar, QStringLiteral("btnRuleAdd"), QStringLiteral("ルールの追加"));
    m_btnRuleDel = NewToolButton(bar, QStringLiteral("btnRuleDel"), QStringLiteral("ルールの削除"));
    m_btnRuleUpd = NewToolButton(bar, QStringLiteral("btnRuleUpd"), QStringLiteral("ルールの更新"));
    layout->addWidget(bar);

    auto* ruleRow = new QFormLayout;
    m_cmbRule = new QComboBox;
    m_cmbRule->setObjectName(QStringLiteral("cmbRule"));
    ruleRow->addRow(QStringLiteral("ルール"), m_cmbRule);
    layout->addLayout(ruleRow);

    auto* grpRule = new QGroupBox(QStringLiteral("ルール指定"));
    auto* form = new QFormLayout(grpRule);
    m_txtRowSt = NewEdit(QStringLiteral("txtRowSt"));
    m_txtRowEd = NewEdit(QStringLiteral("txtRowEd"));
    m_txtStrChar = NewEdit(QStringLiteral("txtStrChar"));
    form->addRow(QStringLiteral("行頭テキスト"), m_txtRowSt);
    form->addRow(QStringLiteral("行末テキスト"), m_txtRowEd);
    form->addRow(QStringLiteral("文字列記号"), m_txtStrChar);
    m_chkHdSpaceOn = new QCheckBox(QStringLiteral("ソース出力時に先頭空白を付加する"));
    m_chkHdSpaceOn->setObjectName(QStringLiteral("chkHdSpaceOn"));
    form->addRow(m_chkHdSpaceOn);
    auto* grpEscape = new QGroupBox(QStringLiteral("文字列のエスケープ"));
    auto* grid = new QGridLayout(grpEscape);
    for (int i = 0; i < 3; ++i) {
        m_txtBefore[i] = NewEdit(QStringLiteral("txtBefore%1").arg(i + 1));
        m_txtAfter[i] = NewEdit(QStringLiteral("txtAfter%1").arg(i + 1));
        grid->addWidget(new QLabel(QStringLiteral("変換前")), i, 0);
        grid->addWidget(m_txtBefore[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("→ 変換後")), i, 2);
        grid->addWidget(m_txtAfter[i], i, 3);
    }
    form->addRow(grpEscape);
    layout->addWidget(grpRule);

    auto* buttons = new QHBoxLayout;
    auto* btnSource = new QPushButton(QStringLiteral("ソースの出力"));
    btnSource->setObjectName(QStringLiteral("btnSource"));
    auto* btnSQL = new QPushButton(QStringLiteral("SQLに戻す"));
    btnSQL->setObjectName(QStringLiteral("btnSQL"));
    buttons->addWidget(btnSource);
    buttons->addWidget(btnSQL);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_cmbRule, &QComboBox::activated, this, [this] { cmbRuleChange(); });
    connect(btnSource, &QPushButton::clicked, this, [this, btnSource] { btnClick(btnSource); });
    connect(btnSQL, &QPushButton::clicked, this, [this, btnSQL] { btnClick(btnSQL); });
    connect(m_btnRuleAdd, &QToolButton::clicked, this, [this] { btnRuleAddClick(); });
    connect(m_btnRuleDel, &QToolButton::clicked, this, [this] { btnRuleDelClick(); });
    connect(m_btnRuleUpd, &QToolButton::clicked, this, [this] { btnRuleUpdClick(); });
}

void TqzSourceConvertPanel::Setup()
{
    L_wRuleInf = TRuleInf();
    TqzRegistry reg;
    L_prcLoadRuleIndex(reg, L_wRuleInf);
    L_prcLoadUserRules(reg, L_wRuleInf);
    m_cmbRule->clear();
    m_cmbRule->addItems(RuleBoxItems(L_wRuleInf));
    // A stored entry the box does not hold leaves it without a selection.
    m_cmbRule->setCurrentIndex(L_wRuleInf.iItemIndex < m_cmbRule->count() ? L_wRuleInf.iItemIndex : -1);
    cmbRuleChange();
}

void TqzSourceConvertPanel::cmbRuleChange()
{
    const int index = m_cmbRule->currentIndex();
    if (index >= 0 && index < kBuiltInRuleCount) {
        ShowRule(BuiltInRule(static_cast<TRuleType>(index)));
    } else if (index >= kBuiltInRuleCount) {
        const int slot = FindUserRule(L_wRuleInf, m_cmbRule->currentText());
        if (slot >= 0)
            ShowRule(L_wRuleInf.wRuleDtl[slot]);
    }
    UpdateRuleButtons();
    L_wRuleInf.iItemIndex = index;
    SaveIndex();
}

void TqzSourceConvertPanel::SaveIndex()
{
    TqzRegistry reg;
    L_prcSaveRuleIndex(reg, L_wRuleInf);
}

void TqzSourceConvertPanel::UpdateRuleButtons()
{
    const bool userRule = m_cmbRule->currentIndex() >= kBuiltInRuleCount;
    m_btnRuleUpd->setEnabled(userRule);
    m_btnRuleDel->setEnabled(userRule);
}

void TqzSourceConvertPanel::ShowRule(const TRuleDetails& rule)
{
    m_txtRowSt->setText(rule.sRowSt);
    m_txtRowEd->setText(rule.sRowEd);
    m_txtStrChar->setText(rule.sStrChar);
    m_chkHdSpaceOn->setChecked(rule.bHdSpaceOn);
    const QString* before[3] = {&rule.sBefore1, &rule.sBefore2, &rule.sBefore3};
    const QString* after[3] = {&rule.sAfter1, &rule.sAfter2, &rule.sAfter3};
    for (int i = 0; i < 3; ++i) {
        m_txtBefore[i]->setText(*before[i]);
        m_txtAfter[i]->setText(*after[i]);
    }
}

TRuleDetails TqzSourceConvertPanel::WorkingRule() const
{
    TRuleDetails rule;
    rule.sRowSt = m_txtRowSt->text();
    rule.sRowEd = m_txtRowEd->text();
    rule.sStrChar = m_txtStrChar->text();
    rule.bHdSpaceOn = m_chkHdSpaceOn->isChecked();
    rule.sBefore1 = m_txtBefore[0]->text();
    rule.sAfter1 = m_txtAfter[0]->text();
    rule.sBefore2 = m_txtBefore[1]->text();
    rule.sAfter2 = m_txtAfter[1]->text();
    rule.sBefore3 = m_txtBefore[2]->text();
    rule.sAfter3 = m_txtAfter[2]->text();
    return rule;
}

QStringList TqzSourceConvertPanel::ConvertLines(bool& finalLineBreak) const
{
    const QString text = m_editor->Text();
    if (m_editor->SelLength() == 0) {
        finalLineBreak = EndsWithLineBreak(text);
        return TextLines(text);
    }
    const TTextRange range = WidenToWholeLines(text, {m_editor->SelStart(), m_editor->SelLength()});
    m_editor->SetSel(range.start, range.start + range.length);
    const QString selected = text.mid(range.start, range.length);
    finalLineBreak = EndsWithLineBreak(selected);
    return TextLines(selected);
}

void TqzSourceConvertPanel::btnClick(QObject* sender)
{
    if (!m_editor)
        return;
    if (sender->objectName() == QStringLiteral("btnSource"))
        ToSource();
    else
        ToSql();
}

void TqzSourceConvertPanel::ToSource()
{
    bool finalLineBreak = false;
    const QStringList lines = ConvertLines(finalLineBreak);
    QApplication::clipboard()->setText(ConvertToSource(lines, WorkingRule(), finalLineBreak));
    ShowMessageBox(QStringLiteral("エディタの文字列をソース化してクリップボードへ転送しました。"),
                   MB_ICONINFORMATION);
}

void TqzSourceConvertPanel::ToSql()
{
    const bool hadSelection = m_editor->SelLength() > 0;
    bool finalLineBreak = false;
    const QStringList lines = ConvertLines(finalLineBreak);
    const QString sql = ConvertToSql(lines, WorkingRule(), finalLineBreak);
    if (!hadSelection)
        m_editor->SelectAll();
    const int start = m_editor->SelStart();
    m_editor->SetSelTextBuf(sql);
    if (!hadSelection)
        m_editor->SetSel(start, start + int(sql.size()));
}

void TqzSourceConvertPanel::btnRuleAddClick()
{
    if (CheckRuleCount(L_wRuleInf) == TRuleAddRefusal::full) {
        ShowMessageBox(QStringLiteral("ルールの追加は最大30件です。"), MB_ICONWARNING);
        return;
    }
    QString name;
    if (!InputQueryChecks(QStringLiteral("ルール名の入力"), QStringLiteral("ルール名を入力して下さい。"),
                          name, {}, false))
        return;
    switch (CheckRuleName(L_wRuleInf, name)) {
    case TRuleAddRefusal::blankName:
        ShowMessageBox(QStringLiteral("ルール名の空白は指定できません。"), MB_ICONWARNING);
        return;
    case TRuleAddRefusal::duplicateName:
        ShowMessageBox(QStringLiteral("ルール名【") + name + QStringLiteral("】は既に登録されています。"),
                       MB_ICONWARNING);
        return;
    default:
        break;
    }
    TRuleDetails rule = WorkingRule();
    rule.sRuleNm = name;
    L_wRuleInf.wRuleDtl[FirstFreeUserRule(L_wRuleInf)] = rule;
    m_cmbRule->addItem(name);
    TqzRegistry reg;
    L_prcSaveUserRules(reg, L_wRuleInf);
    m_cmbRule->setCurrentIndex(m_cmbRule->count() - 1);
    cmbRuleChange();
    ShowMessageBox(QStringLiteral("ルールを追加しました。"), MB_ICONINFORMATION);
}

void TqzSourceConvertPanel::btnRuleDelClick()
{
    const QString name = m_cmbRule->currentText();
    if (ShowMessageBox(QStringLiteral("ルール【") + name + QStringLiteral("】を削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int slot = FindUserRule(L_wRuleInf, name);
    if (slot >= 0)
        L_wRuleInf.wRuleDtl[slot] = TRuleDetails();
    TqzRegistry reg;
    L_prcSaveUserRules(reg, L_wRuleInf);
    m_cmbRule->removeItem(m_cmbRule->currentIndex());
    m_cmbRule->setCurrentIndex(-1);
    L_wRuleInf.iItemIndex = 0;
    SaveIndex();
    ShowMessageBox(QStringLiteral("ルールを削除しました。"), MB_ICONINFORMATION);
    m_cmbRule->setCurrentIndex(0);
    cmbRuleChange();
}

void TqzSourceConvertPanel::btnRuleUpdClick()
{
    const QString name = m_cmbRule->currentText();
    if (ShowMessageBox(QStringLiteral("ルール【") + name + QStringLiteral("】を更新しますか？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int slot = FindUserRule(L_wRuleInf, name);
    if (slot >= 0) {
        TRuleDetails rule = WorkingRule();
        rule.sRuleNm = name;
        L_wRuleInf.wRuleDtl[slot] = rule;
    }
    TqzRegistry reg;
    L_prcSaveUserRules(reg, L_wRuleInf);
    ShowMessageBox(QStringLiteral("ルールを更新しました。"), MB_ICONINFORMATION);
}
