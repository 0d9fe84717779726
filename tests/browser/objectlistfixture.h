#pragma once

// An object window of TEASHOP with the list's own commands registered, the sample
// database's statement log on, and lookups of list items and of the statements that
// changed something.

#include "objectwindowfixture.h"

#include "browser/fobjectlistactions.h"
#include "platform/db/qzquery.h"

class ObjectListFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        RegisterObjectListActions();
        sample::Knobs knobs = database->knobs();
        knobs.statementLog = true;
        database->setKnobs(knobs);
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        list = w->lstObject();
    }
    void TearDown() override
    {
        UnregisterObjectListActions();
        AppOption.UseLowerName = false;
        AppOption.DelErr = false;
        ObjectWindowFixture::TearDown();
    }

    QTreeWidgetItem* Item(const QString& name) const
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Makes the item the only selected and current one, with the focus in the list.
    QTreeWidgetItem* Pick(const QString& name)
    {
        QTreeWidgetItem* item = Item(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        if (!item)
            return nullptr;
        list->clearSelection();
        list->setCurrentItem(item);
        item->setSelected(true);
        list->setFocus();
        return item;
    }
    void SelectItems(const QStringList& names)
    {
        list->clearSelection();
        for (const QString& name : names) {
            QTreeWidgetItem* item = Item(name);
            EXPECT_NE(item, nullptr) << name.toStdString();
            if (item)
                item->setSelected(true);
        }
    }
    QStringList SelectedNames() const
    {
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->isSelected())
                names << list->topLevelItem(i)->text(0);
        return names;
    }
    // The statements sent since the log began that change objects, in order.
    QStringList Changes() const
    {
        QStringList changes;
        for (const QString& line : database->statementLog()) {
            const QString sql = line.mid(line.indexOf(QLatin1String(": ")) + 2);
            for (const char* head :
                 {"RENAME ", "DROP ", "ALTER TABLE ", "ALTER INDEX ", "BEGIN SYS.DBMS_REFRESH"})
                if (sql.startsWith(QLatin1String(head)))
                    changes << sql;
        }
        return changes;
    }
    // Whether TEASHOP owns an object of that name, asked on a session of its own.
    bool Exists(const QString& name)
    {
        auto check = Open(QStringLiteral("TEASHOP"));
        TqzQuery* q = check->OpenSQLWithParams(
            QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = :N"), {name});
        const bool found = q->fields(0).asInteger() > 0;
        q->close();
        return found;
    }

    TfrmObject* w = nullptr;
    TqzListView* list = nullptr;
};
