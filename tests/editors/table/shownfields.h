#pragma once

// Chooses the columns a data page shows through its column picker, as a user does: the
// picker's button, every chosen column moved back, the wanted ones picked in order, OK.

#include "common/testprompter.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/rwhere.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

inline void ChooseShownColumns(TfraWhere* where, const QStringList& names)
{
    ScriptedPrompter prompter([&names](QDialog& dialog) {
        auto* picker = qobject_cast<TfrmFieldList*>(&dialog);
        EXPECT_NE(picker, nullptr) << dialog.windowTitle().toStdString();
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
        QTest::mouseClick(picker->btnDelAll(), Qt::LeftButton);
        for (const QString& name : names) {
            const QList<QListWidgetItem*> found = picker->lstAll()->findItems(name, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << name.toStdString();
            if (found.size() != 1)
                continue;
            QListWidget* list = picker->lstAll();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            QTest::mouseClick(picker->btnIns(), Qt::LeftButton);
        }
        QTest::mouseClick(picker->btnSelect(), Qt::LeftButton);
        picker->hide();
        return picker->result();
    });
    QTest::mouseClick(where->btnField(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(prompter.count(), 1);
}
