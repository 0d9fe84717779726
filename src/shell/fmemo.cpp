#include "shell/fmemo.h"

#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editor/heditor.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzhhelp.h"
#include "shell/qzimages.h"
#include "shell/sqleditorcommands.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSizeKey = QStringLiteral("COMMENT");

} // namespace

TfrmMemo::TfrmMemo(QWidget* parent)
    : QDialog(parent)
    , m_txtComment(NewSqlEditor(this))
    , m_btnOk(new QPushButton(QStringLiteral("OK"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(QStringLiteral("文字列の編集"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(TqzImageList::instance().Icon(93));
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    m_txtComment->SetScrollBars(ssVertical);
    m_txtComment->SetWordWrap(false);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->addWidget(m_txtComment, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_btnOk, m_btnCancel}) {
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->setContentsMargins(0, 0, 8, 0);
    column->addLayout(buttons);
    resize(392, 266);

    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmMemo::ShowWindow(QString& comment, bool readOnly)
{
    TfrmMemo dialog(frmMain);
    // The window of the cell being edited owns the dialog as far as help goes.
    if (const int context = HelpContextOf(QApplication::focusWidget()); context > 0)
        dialog.setProperty("helpContext", context);
    if (frmMain)
        dialog.move(frmMain->geometry().center() - dialog.rect().center());
    GuiSettings::LoadBounds(kSizeKey, dialog);
    ApplyDisplayOptions(dialog.m_txtComment);
    // The window's own design wins over the user's settings: a vertical scroll bar, no wrap.
    dialog.m_txtComment->SetScrollBars(ssVertical);
    dialog.m_txtComment->SetWordWrap(false);
    dialog.m_txtComment->SetText(comment);
    if (readOnly) {
        dialog.m_btnOk->setEnabled(false);
        dialog.m_txtComment->SetReadOnly(true);
    }
    const int result = RunModalDialog(dialog);
    // A read-only dialog cannot be confirmed.
    if (result == QDialog::Accepted && !readOnly)
        comment = dialog.m_txtComment->Lines()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    GuiSettings::SaveBounds(kSizeKey, dialog);
    return result;
}

bool TfrmMemo::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // The caret goes to the end of the text.
        const int last = std::max(m_txtComment->ListCount() - 1, 0);
        m_txtComment->SetRowCol(last, m_txtComment->RowWidth(last));
    }
    return handled;
}
