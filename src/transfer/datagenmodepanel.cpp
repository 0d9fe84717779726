#include "transfer/datagenmodepanel.h"

#include "shell/qzstdctl.h"
#include "transfer/datagenrulepages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

TDataGenModePanel::TDataGenModePanel(QWidget* parent)
    : QGroupBox(QStringLiteral(" データ生成方法 "), parent)
{
    setObjectName(QStringLiteral("grpMode"));
    auto* grid = new QGridLayout(this);
    m_rdoNormal = new QRadioButton(QStringLiteral("通常のデータ生成"), this);
    m_rdoNormal->setObjectName(QStringLiteral("rdoNormal"));
    m_rdoNormal->setChecked(true);
    auto* lblCount = new QLabel(QStringLiteral("作成件数"), this);
    m_txtCount = DataGenNumberEdit(this, "txtCount", 9, true);
    m_rdoMaster = new QRadioButton(QStringLiteral("親テーブルのデータに従属するデータを作成"), this);
    m_rdoMaster->setObjectName(QStringLiteral("rdoMaster"));
    auto* lblMaster = new QLabel(QStringLiteral("親テーブル名"), this);
    m_cmbMasterSchema = new TqzDropDownComboBox(this);
    m_cmbMasterSchema->setObjectName(QStringLiteral("cmbMasterSchema"));
    m_cmbMasterTable = new TqzDropDownComboBox(this);
    m_cmbMasterTable->setObjectName(QStringLiteral("cmbMasterTable"));
    for (TqzDropDownComboBox* box : {m_cmbMasterSchema, m_cmbMasterTable}) {
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMinimumWidth(150);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    auto* lblChildren = new QLabel(QStringLiteral("親テーブル１件あたりの子テーブルの件数"), this);
    m_txtCountFrom = DataGenNumberEdit(this, "txtCountFrom", 9, true);
    m_txtCountTo = DataGenNumberEdit(this, "txtCountTo", 9, true);
    auto* lblTilde = new QLabel(QStringLiteral("～"), this);
    m_rdoUpdate =
        new QRadioButton(QStringLiteral("既存データのUPDATE(※主キーのないテーブルには行えません)"), this);
    m_rdoUpdate->setObjectName(QStringLiteral("rdoUpdate"));
    auto* lblWhere = new QLabel(QStringLiteral("条件指定(WHERE句以降を記述)"), this);
    m_txtWhere = new QPlainTextEdit(this);
    m_txtWhere->setObjectName(QStringLiteral("txtWhere"));
    m_txtWhere->setMaximumHeight(48);
    auto* note1 = new QLabel(
        QStringLiteral("※マスクデータを作成する場合、該当項目の設定値を「固定値」、内容を'*****'などとし、"),
        this);
    auto* note2 = new QLabel(QStringLiteral("　その他の項目の設定値は「未指定」としてください。"), this);
    grid->addWidget(m_rdoNormal, 0, 0, 1, 2);
    grid->addWidget(lblCount, 0, 2);
    grid->addWidget(m_txtCount, 0, 3);
    grid->addWidget(m_rdoMaster, 1, 0, 1, 2);
    grid->addWidget(lblMaster, 1, 2);
    grid->addWidget(m_cmbMasterSchema, 1, 3);
    grid->addWidget(m_cmbMasterTable, 1, 4, 1, 2);
    grid->addWidget(lblChildren, 2, 2, 1, 2, Qt::AlignRight);
    grid->addWidget(m_txtCountFrom, 2, 4);
    auto* toBox = new QHBoxLayout;
    toBox->addWidget(lblTilde);
    toBox->addWidget(m_txtCountTo);
    grid->addLayout(toBox, 2, 5);
    grid->addWidget(m_rdoUpdate, 3, 0, 1, 6);
    grid->addWidget(lblWhere, 4, 0);
    grid->addWidget(m_txtWhere, 4, 1, 1, 5);
    grid->addWidget(note1, 5, 1, 1, 5);
    grid->addWidget(note2, 6, 1, 1, 5);
    m_plainBoxes = {lblCount, m_txtCount};
    m_parentBoxes = {lblMaster,      m_cmbMasterSchema, m_cmbMasterTable, lblChildren,
                     m_txtCountFrom, lblTilde,          m_txtCountTo};

    for (QRadioButton* r : {m_rdoNormal, m_rdoMaster, m_rdoUpdate})
        connect(r, &QRadioButton::clicked, this, &TDataGenModePanel::ModeClicked);
    // The counts take no sign: a minus typed first goes away.
    for (QLineEdit* edit : {m_txtCount, m_txtCountFrom, m_txtCountTo})
        connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
            if (text.startsWith(QLatin1Char('-')))
                edit->setText(text.mid(1));
        });
    for (QComboBox* box : {m_cmbMasterSchema, m_cmbMasterTable})
        connect(box, &QComboBox::activated, this, &TDataGenModePanel::ParentTableChosen);
}

int TDataGenModePanel::ModeIndex() const
{
    return m_rdoMaster->isChecked() ? 1 : m_rdoUpdate->isChecked() ? 2 : 0;
}

void TDataGenModePanel::SetModeIndex(int mode)
{
    (mode == 1 ? m_rdoMaster : mode == 2 ? m_rdoUpdate : m_rdoNormal)->setChecked(true);
}

void TDataGenModePanel::EnableForMode()
{
    for (QWidget* box : m_plainBoxes)
        box->setEnabled(m_rdoNormal->isChecked());
    for (QWidget* box : m_parentBoxes)
        box->setEnabled(m_rdoMaster->isChecked());
    m_txtWhere->setEnabled(m_rdoUpdate->isChecked());
}
