#pragma once

// An object window on the sample database with the source editor installed, and the steps a
// user takes in it.

#include "../browser/objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "platform/db/qzquery.h"
#include "plsql/fsource.h"
#include "plsql/plsqleditors.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QBuffer>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

class SourceEditorFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        RegisterPlsqlEditors();
        ShowMainWindow();
        AppOption.SaveBeforeSrc = false;
        AppOption.SaveAfterSrc = false;
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        UnregisterPlsqlEditors();
        ObjectWindowFixture::TearDown();
    }

    QList<TfrmSource*> Editors() const
    {
        QList<TfrmSource*> editors;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* editor = qobject_cast<TfrmSource*>(sub->widget()))
                editors << editor;
        return editors;
    }
    TfrmSource* ActiveEditor() const
    {
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<TfrmSource*>(sub->widget()) : nullptr;
    }

    // Types over the control's text as a user does.
    static void Retype(QWidget* control, const QString& text)
    {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }
    // Opens the object of that name in the object list's folder by a double click.
    void DoubleClickObject(const QStringList& folder, const QString& name)
    {
        Select(w, folder);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->text(0) == name)
                item = w->lstObject()->topLevelItem(i);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QRect rect = w->lstObject()->visualItemRect(item);
        QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static QStringList Text(TfrmSource* editor)
    {
        const TEditorStrings* text = editor->fraMemo()->txtSQL()->Lines();
        QStringList lines;
        for (int i = 0; i < text->Count(); ++i)
            lines << text->Get(i);
        return lines;
    }
    // Replaces the editor's text as typing would (a change the editor notices).
    static void SetText(TfrmSource* editor, const QStringList& lines)
    {
        TqzMemo* memo = editor->fraMemo()->txtSQL();
        memo->setFocus();
        memo->SetLines(lines);
        editor->OnChange();
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    static ScriptedPrompter::Answer PressOK()
    {
        return [](QDialog& d) { return ScriptedPrompter::press(d, IDOK); };
    }
    static ScriptedPrompter::Answer PressYes()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }
    // The DDL script output writes for an object, read back from UTF-16LE.
    QString Script(int type, const QString& schema, const QString& name)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputScript(type, schema, name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // One value of the first row of a query on the window's session, "<none>" without a row.
    QString Value(const QString& sql, const QStringList& params = {})
    {
        TqzQuery* q = w->OpenSQLWithParams(sql, params);
        const QString value = q->eof() ? QStringLiteral("<none>") : q->fields(0).asString();
        q->close();
        return value;
    }
    QString Status(const QString& name, const QString& type)
    {
        return Value(
            QStringLiteral("SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME = :N "
                           "AND OBJECT_TYPE = :T"),
            {name, type});
    }

    TfrmObject* w = nullptr;
};
