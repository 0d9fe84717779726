#include "transfer/datagenrulepages.h"

#include "shell/qzstdctl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

double NumberOfEdit(const QLineEdit* edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? value : 0;
}

QLineEdit* NamedLineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QComboBox* NamedComboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

QLineEdit* DataGenNumberEdit(QWidget* parent, const char* name, int maxLength, bool digitsOnly)
{
    QLineEdit* edit = NamedLineEdit(parent, name);
    edit->setMaxLength(maxLength);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(digitsOnly ? QStringLiteral("-?[0-9]*") : QStringLiteral("-?[0-9]*\\.?[0-9]*")),
        edit));
    return edit;
}

TDataGenRulePage::TDataGenRulePage(const char* name, const QList<int>& rules)
    : m_rules(rules)
{
    setObjectName(QString::fromLatin1(name));
}

void TDataGenRulePage::Load(const TDataGenColumn&)
{
}

void TDataGenRulePage::Store(TDataGenColumn&)
{
}

void TDataGenRulePage::Select(int)
{
}

void TDataGenRulePage::Follow(bool)
{
}

TDataGenNumberPage::TDataGenNumberPage()
    : TDataGenRulePage("tabNumber", {dgSequence, dgRandomNumber})
{
    auto* number = new QGridLayout(this);
    m_txtNumFrom = DataGenNumberEdit(this, "txtNumFrom", 18, false);
    m_txtNumTo = DataGenNumberEdit(this, "txtNumTo", 18, false);
    m_txtMarume = DataGenNumberEdit(this, "txtMarume", 18, false);
    m_lblMarume = new QLabel(QStringLiteral("丸め単位"), this);
    m_chkZeros = new QCheckBox(QStringLiteral("全桁埋める ( 前ゼロを追加 )"), this);
    m_chkZeros->setObjectName(QStringLiteral("chkZeros"));
    m_chkPrefix = new QCheckBox(QStringLiteral("接頭句をつける"), this);
    m_chkPrefix->setObjectName(QStringLiteral("chkPrefix"));
    m_txtPrefix = NamedLineEdit(this, "txtPrefix");
    number->addWidget(new QLabel(QStringLiteral("値範囲"), this), 0, 0);
    number->addWidget(m_txtNumFrom, 0, 1);
    number->addWidget(new QLabel(QStringLiteral("～"), this), 0, 2);
    number->addWidget(m_txtNumTo, 0, 3);
    number->addWidget(m_lblMarume, 1, 0);
    number->addWidget(m_txtMarume, 1, 1);
    number->addWidget(m_chkZeros, 2, 0, 1, 4);
    number->addWidget(m_chkPrefix, 3, 0, 1, 2);
    number->addWidget(m_txtPrefix, 3, 2, 1, 2);
    number->setRowStretch(4, 1);
    for (QLineEdit* edit : {m_txtNumFrom, m_txtNumTo, m_txtMarume, m_txtPrefix})
        connect(edit, &QLineEdit::textChanged, this, &TDataGenRulePage::Edited);
    for (QCheckBox* check : {m_chkZeros, m_chkPrefix})
        connect(check, &QCheckBox::toggled, this, &TDataGenRulePage::Edited);
}

void TDataGenNumberPage::Clear()
{
    m_txtNumFrom->clear();
    m_txtNumTo->clear();
    m_txtMarume->clear();
    m_chkZeros->setChecked(false);
    m_chkPrefix->setChecked(false);
    m_txtPrefix->clear();
}

void TDataGenNumberPage::Load(const TDataGenColumn& c)
{
    m_txtNumFrom->setText(DataGenNumberText(c.NumFrom));
    m_txtNumTo->setText(DataGenNumberText(c.NumTo));
    m_txtMarume->setText(DataGenNumberText(c.Marume));
    m_chkPrefix->setChecked(c.FlgPrefix);
    if (c.FlgPrefix)
        m_txtPrefix->setText(c.StrPrefix);
    m_chkZeros->setChecked(c.StrFull);
    m_chkZeros->setEnabled(!c.IsNumberType());
}

void TDataGenNumberPage::Store(TDataGenColumn& c)
{
    c.NumFrom = NumberOfEdit(m_txtNumFrom);
    c.NumTo = NumberOfEdit(m_txtNumTo);
    c.Marume = NumberOfEdit(m_txtMarume);
    c.StrFull = m_chkZeros->isChecked();
    c.FlgPrefix = m_chkPrefix->isChecked();
    c.StrPrefix = m_txtPrefix->text();
    m_chkZeros->setEnabled(!c.IsNumberType());
}

void TDataGenNumberPage::Select(int rule)
{
    m_txtNumTo->setEnabled(rule == dgRandomNumber);
    m_lblMarume->setText(rule == dgSequence ? QStringLiteral("増分値") : QStringLiteral("丸め単位"));
}

void TDataGenNumberPage::Follow(bool settle)
{
    m_txtPrefix->setEnabled(m_chkPrefix->isChecked());
    if (settle && !m_txtPrefix->isEnabled())
        m_txtPrefix->clear();
}

TDataGenDatePage::TDataGenDatePage()
    : TDataGenRulePage("tabDate", {dgDateSequence, dgRandomDate})
{
    auto* date = new QGridLayout(this);
    m_dtpDateFrom = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_dtpDateFrom->setObjectName(QStringLiteral("dtpDateFrom"));
    m_dtpDateTo = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_dtpDateTo->setObjectName(QStringLiteral("dtpDateTo"));
    for (QDateTimeEdit* d : {m_dtpDateFrom, m_dtpDateTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        connect(d, &QDateTimeEdit::dateTimeChanged, this, &TDataGenRulePage::Edited);
    }
    m_cmbDateType = NamedComboBox(this, "cmbDateType");
    m_cmbDateType->addItems(DataGenDateKinds());
    date->addWidget(new QLabel(QStringLiteral("値範囲"), this), 0, 0);
    date->addWidget(m_dtpDateFrom, 0, 1);
    date->addWidget(new QLabel(QStringLiteral("～"), this), 0, 2);
    date->addWidget(m_dtpDateTo, 0, 3);
    date->addWidget(new QLabel(QStringLiteral("設定内容"), this), 1, 0);
    date->addWidget(m_cmbDateType, 1, 1, 1, 3);
    date->setRowStretch(2, 1);
    connect(m_cmbDateType, &QComboBox::activated, this, &TDataGenRulePage::ValueChanged);
}

void TDataGenDatePage::Clear()
{
    m_cmbDateType->setCurrentIndex(0);
    m_dtpDateFrom->setDate(QDate::currentDate());
    m_dtpDateTo->setDate(QDate::currentDate());
}

void TDataGenDatePage::Load(const TDataGenColumn& c)
{
    m_cmbDateType->setCurrentIndex(c.SetType == dgDateSequence ? 1 : c.DateType);
    if (c.DateFrom.isValid())
        m_dtpDateFrom->setDateTime(c.DateFrom);
    if (c.DateTo.isValid())
        m_dtpDateTo->setDateTime(c.DateTo);
}

void TDataGenDatePage::Store(TDataGenColumn& c)
{
    c.DateType = m_cmbDateType->currentIndex();
    c.DateFrom = m_dtpDateFrom->dateTime();
    c.DateTo = m_dtpDateTo->dateTime();
}

void TDataGenDatePage::Select(int rule)
{
    // A sequence of dates steps by days from the first date.
    const bool sequence = rule == dgDateSequence;
    if (sequence)
        m_cmbDateType->setCurrentIndex(1);
    m_cmbDateType->setEnabled(!sequence);
    m_dtpDateTo->setVisible(!sequence);
}

TDataGenStringPage::TDataGenStringPage()
    : TDataGenRulePage("tabStr", {dgRandomString})
{
    auto* str = new QGridLayout(this);
    m_cmbStrType = NamedComboBox(this, "cmbStrType");
    m_cmbStrType->addItems(DataGenStringKinds());
    m_chkStrFull = new QCheckBox(QStringLiteral("全桁埋める"), this);
    m_chkStrFull->setObjectName(QStringLiteral("chkStrFull"));
    m_lblStrDigit = new QLabel(QStringLiteral("最大桁数"), this);
    m_txtStrDigit = DataGenNumberEdit(this, "txtStrDigit", 9, true);
    str->addWidget(new QLabel(QStringLiteral("設定内容"), this), 0, 0);
    str->addWidget(m_cmbStrType, 0, 1);
    str->addWidget(m_chkStrFull, 1, 1);
    str->addWidget(m_lblStrDigit, 2, 0);
    str->addWidget(m_txtStrDigit, 2, 1);
    str->setRowStretch(3, 1);
    connect(m_cmbStrType, &QComboBox::currentIndexChanged, this, &TDataGenRulePage::Edited);
    connect(m_chkStrFull, &QCheckBox::toggled, this, &TDataGenRulePage::Edited);
    connect(m_txtStrDigit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // No string is 0 long: a 0 typed goes away.
        if (text == QLatin1String("0")) {
            m_txtStrDigit->clear();
            return;
        }
        emit ValueChanged();
    });
}

void TDataGenStringPage::Clear()
{
    m_chkStrFull->setChecked(false);
    m_txtStrDigit->clear();
    m_cmbStrType->setCurrentIndex(0);
}

void TDataGenStringPage::Load(const TDataGenColumn& c)
{
    m_cmbStrType->setCurrentIndex(c.StrType);
    m_chkStrFull->setChecked(c.StrFull);
    m_txtStrDigit->setText(c.StrDigit);
}

void TDataGenStringPage::Store(TDataGenColumn& c)
{
    c.StrType = m_cmbStrType->currentIndex();
    c.StrFull = m_chkStrFull->isChecked();
    c.StrDigit = m_txtStrDigit->text();
}

void TDataGenStringPage::Select(int)
{
    if (m_cmbStrType->currentIndex() < 0)
        m_cmbStrType->setCurrentIndex(0);
}

void TDataGenStringPage::Follow(bool settle)
{
    const bool full = m_chkStrFull->isChecked();
    if (full && !settle)
        m_txtStrDigit->clear();
    m_lblStrDigit->setEnabled(!full);
    m_txtStrDigit->setEnabled(!full);
    if (!settle)
        return;
    // Only the kinds up to the fullwidth ones take a length.
    const bool kindWithDigits = m_cmbStrType->currentIndex() >= 0 && m_cmbStrType->currentIndex() <= 3;
    m_lblStrDigit->setVisible(kindWithDigits);
    m_txtStrDigit->setVisible(kindWithDigits);
    if (!m_txtStrDigit->isEnabled())
        m_txtStrDigit->clear();
}

TDataGenChoicePage::TDataGenChoicePage()
    : TDataGenRulePage("tabIn", {dgChoice})
{
    auto* in = new QVBoxLayout(this);
    in->addWidget(new QLabel(QStringLiteral("項目にセットする値の一覧を作成して下さい。"), this));
    m_grdIn = new QTableWidget(1, 1, this);
    m_grdIn->setObjectName(QStringLiteral("grdIn"));
    m_grdIn->horizontalHeader()->hide();
    m_grdIn->horizontalHeader()->setStretchLastSection(true);
    m_grdIn->verticalHeader()->setDefaultSectionSize(18);
    in->addWidget(m_grdIn, 1);
    connect(m_grdIn, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() == m_grdIn->rowCount() - 1 && !item->text().isEmpty())
            m_grdIn->setRowCount(m_grdIn->rowCount() + 1);
        emit ValueChanged();
    });
}

void TDataGenChoicePage::Clear()
{
    const QSignalBlocker block(m_grdIn);
    m_grdIn->clearContents();
    m_grdIn->setRowCount(1);
}

void TDataGenChoicePage::Load(const TDataGenColumn& c)
{
    const QSignalBlocker block(m_grdIn);
    m_grdIn->setRowCount(static_cast<int>(c.Variable.size()) + 1);
    for (int i = 0; i < c.Variable.size(); ++i)
        m_grdIn->setItem(i, 0, new QTableWidgetItem(c.Variable.at(i)));
}

void TDataGenChoicePage::Store(TDataGenColumn& c)
{
    QStringList values;
    for (int r = 0; r < m_grdIn->rowCount(); ++r)
        values << (m_grdIn->item(r, 0) ? m_grdIn->item(r, 0)->text() : QString());
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    c.Variable = values;
}

TDataGenFixedPage::TDataGenFixedPage()
    : TDataGenRulePage("tabVariable", {dgFixed})
{
    auto* variable = new QVBoxLayout(this);
    variable->addWidget(new QLabel(QStringLiteral("固定値・SELECT文・FUNCTION名を入力して下さい。"), this));
    variable->addWidget(new QLabel(
        QStringLiteral(
            "※１ 文字型の固定値を指定する場合は、値をシングルクォーテーション(')で囲む必要があります"),
        this));
    variable->addWidget(
        new QLabel(QStringLiteral("※２ SELECT 文を指定する場合は、文を ( ) で囲む必要があります。"), this));
    m_txtVariable = new QPlainTextEdit(this);
    m_txtVariable->setObjectName(QStringLiteral("txtVariable"));
    variable->addWidget(m_txtVariable, 1);
    connect(m_txtVariable, &QPlainTextEdit::textChanged, this, &TDataGenRulePage::Edited);
}

void TDataGenFixedPage::Clear()
{
    m_txtVariable->clear();
}

void TDataGenFixedPage::Load(const TDataGenColumn& c)
{
    m_txtVariable->setPlainText(c.Variable.join(QLatin1Char('\n')));
}

void TDataGenFixedPage::Store(TDataGenColumn& c)
{
    const QString text = m_txtVariable->toPlainText();
    c.Variable = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

TDataGenTemplatePage::TDataGenTemplatePage()
    : TDataGenRulePage("tabTemplate", {dgTemplate})
{
    auto* tmpl = new QGridLayout(this);
    m_cmbTemplate1 = NamedComboBox(this, "cmbTemplate1");
    m_cmbTemplate2 = NamedComboBox(this, "cmbTemplate2");
    m_txtTemplateSep = NamedLineEdit(this, "txtTemplateSep");
    tmpl->addWidget(new QLabel(QStringLiteral("テンプレート1"), this), 0, 0);
    tmpl->addWidget(m_cmbTemplate1, 0, 1);
    tmpl->addWidget(new QLabel(QStringLiteral("テンプレート2"), this), 1, 0);
    tmpl->addWidget(m_cmbTemplate2, 1, 1);
    tmpl->addWidget(new QLabel(QStringLiteral("区切り文字"), this), 2, 0);
    tmpl->addWidget(m_txtTemplateSep, 2, 1);
    tmpl->setRowStretch(3, 1);
    for (QComboBox* box : {m_cmbTemplate1, m_cmbTemplate2})
        connect(box, &QComboBox::currentIndexChanged, this, &TDataGenRulePage::Edited);
    connect(m_txtTemplateSep, &QLineEdit::textChanged, this, &TDataGenRulePage::Edited);
}

void TDataGenTemplatePage::Clear()
{
    m_cmbTemplate1->setCurrentIndex(-1);
    m_cmbTemplate2->setCurrentIndex(-1);
    m_txtTemplateSep->clear();
}

void TDataGenTemplatePage::Load(const TDataGenColumn& c)
{
    m_cmbTemplate1->setCurrentIndex(m_cmbTemplate1->findText(c.Temp1));
    m_cmbTemplate2->setCurrentIndex(m_cmbTemplate2->findText(c.Temp2));
    m_txtTemplateSep->setText(c.TempSep);
}

void TDataGenTemplatePage::Store(TDataGenColumn& c)
{
    c.Temp1 = m_cmbTemplate1->currentText();
    c.Temp2 = m_cmbTemplate2->currentText();
    c.TempSep = m_txtTemplateSep->text();
}

void TDataGenTemplatePage::SetWordLists(const QStringList& lists)
{
    for (QComboBox* box : {m_cmbTemplate1, m_cmbTemplate2}) {
        box->clear();
        box->addItem(QString());
        box->addItems(lists);
    }
}

TDataGenLinkPage::TDataGenLinkPage(const QString& schema)
    : TDataGenRulePage("tabLinkColumn", {dgLinkTable})
    , m_schema(schema)
{
    auto* link = new QGridLayout(this);
    m_cmbLinkOwner = new TqzDropDownComboBox(this);
    m_cmbLinkOwner->setObjectName(QStringLiteral("cmbLinkOwner"));
    m_cmbLinkTable = new TqzDropDownComboBox(this);
    m_cmbLinkTable->setObjectName(QStringLiteral("cmbLinkTable"));
    m_cmbLinkColumn = new TqzDropDownComboBox(this);
    m_cmbLinkColumn->setObjectName(QStringLiteral("cmbLinkColumn"));
    for (TqzDropDownComboBox* box : {m_cmbLinkOwner, m_cmbLinkTable, m_cmbLinkColumn}) {
        box->SetEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(150);
    }
    link->addWidget(new QLabel(QStringLiteral("リンクテーブル名"), this), 0, 0);
    link->addWidget(m_cmbLinkOwner, 0, 1);
    link->addWidget(m_cmbLinkTable, 0, 2);
    link->addWidget(new QLabel(QStringLiteral("項目名"), this), 1, 0);
    link->addWidget(m_cmbLinkColumn, 1, 1);
    link->setRowStretch(2, 1);
    for (QComboBox* box : {m_cmbLinkOwner, m_cmbLinkTable, m_cmbLinkColumn})
        connect(box, &QComboBox::editTextChanged, this, &TDataGenRulePage::Edited);
}

void TDataGenLinkPage::Clear()
{
    m_cmbLinkOwner->setEditText(QString());
    m_cmbLinkTable->setEditText(QString());
    m_cmbLinkColumn->setEditText(QString());
}

void TDataGenLinkPage::Load(const TDataGenColumn& c)
{
    m_cmbLinkOwner->setEditText(c.LinkOwner.isEmpty() ? m_schema : c.LinkOwner);
    m_cmbLinkTable->setEditText(c.LinkTable);
    m_cmbLinkColumn->setEditText(c.LinkColumn);
}

void TDataGenLinkPage::Store(TDataGenColumn& c)
{
    c.LinkOwner = m_cmbLinkOwner->currentText();
    c.LinkTable = m_cmbLinkTable->currentText();
    c.LinkColumn = m_cmbLinkColumn->currentText();
}

void TDataGenLinkPage::Select(int)
{
    if (m_cmbLinkOwner->currentText().isEmpty())
        m_cmbLinkOwner->setEditText(m_schema);
}

TDataGenParentPage::TDataGenParentPage()
    : TDataGenRulePage("tabMasterColumn", {dgParent})
{
    auto* master = new QGridLayout(this);
    m_cmbColumn = NamedComboBox(this, "cmbColumn");
    m_cmbColumn->setMinimumWidth(150);
    master->addWidget(new QLabel(QStringLiteral("項目名"), this), 0, 0);
    master->addWidget(m_cmbColumn, 0, 1);
    master->setRowStretch(1, 1);
    connect(m_cmbColumn, &QComboBox::currentIndexChanged, this, &TDataGenRulePage::Edited);
}

void TDataGenParentPage::Clear()
{
    m_cmbColumn->setCurrentIndex(-1);
}

void TDataGenParentPage::Load(const TDataGenColumn& c)
{
    m_cmbColumn->setCurrentIndex(m_cmbColumn->findText(c.LinkColumn));
}

void TDataGenParentPage::Store(TDataGenColumn& c)
{
    c.LinkColumn = m_cmbColumn->currentText();
}
