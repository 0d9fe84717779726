#pragma once

// An object window on the sample database with the constraint and trigger editors installed
// (and the schema editors, whose fixture this extends).

#include "../schema/editorfixture.h"

#include "editors/table/tableeditors.h"

class TableEditorFixture : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        RegisterTableEditors();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // An execution window that stops at an error is gone through and closed, its log kept.
        WorkExecutionWindow(true);
        m_savedScriptOption = ScriptOption;
        m_savedShowStorage = AppOption.ShowStorageSource;
        AppOption.ShowStorageSource = false;
    }

    QString Log() const { return executionLog.join(QLatin1Char('\n')); }
    void TearDown() override
    {
        ScriptOption = m_savedScriptOption;
        AppOption.ShowStorageSource = m_savedShowStorage;
        UnregisterTableEditors();
        SchemaEditorFixture::TearDown();
    }

    // Double-clicks the list item of that caption under the tree path.
    void DoubleClickListItem(const QStringList& path, const QString& caption)
    {
        Select(w, path);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->text(0) == caption)
                item = w->lstObject()->topLevelItem(i);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        w->lstObject()->scrollToItem(item);
        const QRect rect = w->lstObject()->visualItemRect(item);
        QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Runs the statements in TEASHOP's own session, for a state the editors then read.
    void RunAsTeashop(const QStringList& script)
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQLScript(script, false);
    }

    TfrmObject* w = nullptr;

private:
    TScriptOption m_savedScriptOption;
    bool m_savedShowStorage = false;
};
