#pragma once

// A user's click on an entry of an object list of the transfer windows.

#include <QString>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace pickerclicks {

// The list's one entry whose first column is `name`, scrolled into view and clicked alone.
inline void ClickEntry(QTreeWidget* list, const QString& name)
{
    const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->clearSelection();
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    ASSERT_TRUE(found.first()->isSelected()) << name.toStdString();
}

} // namespace pickerclicks
