#include "scheduler/windows/answerbuttons.h"

#include "common/qzsubdialogs.h"
#include "shell/eabort.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

TqzAnswerButtons::TqzAnswerButtons(QDialog* dialog, std::function<void()> yes)
    : QWidget(dialog)
{
    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_btnYes = button(QStringLiteral("はい"), "btnYes");
    m_btnNo = button(QStringLiteral("いいえ"), "btnNo");
    m_btnCancel = button(QStringLiteral("キャンセル"), "btnCancel");
    connect(m_btnYes, &QPushButton::clicked, dialog,
            [dialog, yes = std::move(yes)] { RunCommand(dialog, yes); });
    connect(m_btnNo, &QPushButton::clicked, dialog, [dialog] { dialog->done(IDNO); });
    connect(m_btnCancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(IDCANCEL); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    for (QPushButton* b : {m_btnYes, m_btnNo, m_btnCancel})
        row->addWidget(b);
    row->addStretch(1);
}
