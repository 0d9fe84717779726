/*
 * Builds a small modal question with an online check box and three radio buttons, and turns their
 * state into a TMoveChoice. The static ShowWindow creates the dialog on the stack, runs it and
 * reads the choice only after it was accepted; any other ending gives nullopt. The position of a
 * radio button in its array is also its TIndexMove value, which ties the captions, the object
 * names and the result together.
 */
#include "editors/table/fmovetable.h"

#include "common/qzsubdialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmMoveTable::TfrmMoveTable(bool onlineAllowed, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(AppTitle());
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    m_lblText = new QLabel(QStringLiteral("移動オプションを選択してください"), this);
    top->addWidget(m_lblText, 1);
    layout->addLayout(top);

    m_chkMoveOnline = new QCheckBox(QStringLiteral("オンラインで移動する"), this);
    m_chkMoveOnline->setObjectName(QStringLiteral("chkMoveOnline"));
    m_chkMoveOnline->setVisible(onlineAllowed);
    layout->addWidget(m_chkMoveOnline);

    m_lblIndexMove = new QLabel(QStringLiteral("インデックスの再構築"), this);
    m_lblIndexMove->setObjectName(QStringLiteral("lblIndexMove"));
    layout->addWidget(m_lblIndexMove);
    const QStringList captions{QStringLiteral("移動する(非オンライン)"),
                               QStringLiteral("移動する(オンライン)"), QStringLiteral("移動しない")};
    for (int i = 0; i < 3; ++i) {
        // All three share the dialog as parent, so Qt makes them mutually exclusive without a
        // button group.
        m_cmbIndexMove[i] = new QRadioButton(captions.at(i), this);
        m_cmbIndexMove[i]->setObjectName(QStringLiteral("CmbIndexMove%1").arg(i));
    }
    // Laid out in reverse, so button 2 is on top and button 0 at the bottom; the array indexes
    // stay unchanged.
    for (int i = 2; i >= 0; --i) {
        auto* row = new QHBoxLayout;
        row->addSpacing(16);
        row->addWidget(m_cmbIndexMove[i]);
        layout->addLayout(row);
    }
    m_cmbIndexMove[2]->setChecked(true);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOK = new QPushButton(TqzMessageDialog::buttonCaption(IDOK), this);
    m_btnCancel = new QPushButton(TqzMessageDialog::buttonCaption(IDCANCEL), this);
    m_btnOK->setDefault(true);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The size is fixed before centring, since rect().center() below depends on it.
    resize(qMax(sizeHint().width(), 320), 230);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TMoveChoice TfrmMoveTable::Choice() const
{
    TMoveChoice choice;
    // The dialog is already hidden when ShowWindow calls this, so isVisible() would be false;
    // isVisibleTo(this) tells only whether the box itself was hidden for onlineAllowed = false.
    choice.Online = m_chkMoveOnline->isVisibleTo(this) && m_chkMoveOnline->isChecked();
    // The index is cast straight to TIndexMove, so the button order must match that enum.
    for (int i = 0; i < 3; ++i)
        if (m_cmbIndexMove[i]->isChecked())
            choice.Indexes = static_cast<TIndexMove>(i);
    return choice;
}

std::optional<TMoveChoice> TfrmMoveTable::ShowWindow(bool onlineAllowed, QWidget* parent)
{
    TfrmMoveTable dialog(onlineAllowed, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}
