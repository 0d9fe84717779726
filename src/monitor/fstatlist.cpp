#include "monitor/fstatlist.h"

#include "common/qzsubdialogs.h"
#include "shell/qzimages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

bool TfrmStatList::ShowWindow(QWidget* owner, const QStringList& names,
                              const std::function<QString(const QString&)>& toDate, std::vector<bool>& marks)
{
    TfrmStatList dialog(owner);
    for (const QString& name : names) {
        auto* line = new QListWidgetItem(toDate ? toDate(name) : name, dialog.m_lstLog);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Unchecked);
    }
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    marks.resize(static_cast<size_t>(names.size()), false);
    for (int i = 0; i < names.size() && i < dialog.m_lstLog->count(); ++i)
        if (dialog.m_lstLog->item(i)->checkState() == Qt::Checked)
            marks[static_cast<size_t>(i)] = true;
    return true;
}

TfrmStatList::TfrmStatList(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmStatList"));
    setWindowTitle(QStringLiteral("システム統計履歴の削除"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowIcon(TqzImageList::instance().Icon(86));
    resize(360, 400);
    auto* layout = new QVBoxLayout(this);
    m_lstLog = new QListWidget(this);
    m_lstLog->setObjectName(QStringLiteral("lstLog"));
    layout->addWidget(m_lstLog, 1);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto* comment =
        new QLabel(QStringLiteral("削除したい履歴にチェックを入れ、削除ボタンを押してください。"), bottom);
    comment->setObjectName(QStringLiteral("lblComment"));
    comment->setWordWrap(true);
    auto* btnDelete = new QPushButton(TqzImageList::instance().Icon(41), QStringLiteral("削除(&D)"), bottom);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setFlat(true);
    auto* btnExit = new QPushButton(TqzImageList::instance().Icon(42), QStringLiteral("閉じる(&X)"), bottom);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setFlat(true);
    connect(btnDelete, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(comment, 1);
    row->addWidget(btnDelete);
    row->addWidget(btnExit);
    layout->addWidget(bottom);
}
