#pragma once

// The main window with an object window on the sample database, the administration windows
// and the user and role editors installed.

#include "adminfixture.h"

#include "../editors/schema/editorfixture.h"

#include "admin/fgrantee.h"
#include "admin/frole.h"
#include "admin/fuser.h"
#include "common/qzsub.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/qzchklst.h"
#include "shell/qzgrid.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QTabBar>
#include <QTimer>

class AccountEditorFixture : public AdminWindowFixture
{
protected:
    void SetUp() override
    {
        AdminWindowFixture::SetUp();
        RegisterAdminEditors();
        AppOption.ShowDDL = false;
        AppOption.CloseDDL = true;
        AppOption.SaveBeforeSrc = false;
        AppOption.SaveAfterSrc = false;
    }
    void TearDown() override
    {
        UnregisterAdminEditors();
        AdminWindowFixture::TearDown();
    }

    template <class T> QList<T*> Editors() const { return Windows<T>(); }

    static void Retype(QWidget* control, const QString& text)
    {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }
    static void ShowPage(TqzObjEditor* editor, QWidget* page)
    {
        QTabWidget* tabs = editor->pagObject();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
    }
    // Clicks the left (granted) or right (admin option) box of the line.
    static void ClickBox(TqzCheckListBox* list, const QString& name, bool right)
    {
        QListWidgetItem* item = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name)
                item = list->item(i);
        ASSERT_NE(item, nullptr) << name.toStdString();
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        const int column = list->BoxColumnWidth();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + column / 2 + (right ? column : 0), rect.center().y()));
    }
    static int Line(const QListWidget* list, const QString& name)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name)
                return i;
        return -1;
    }
    // The lines with the left box ticked, "*" after those with the right one.
    static QStringList Ticked(const TqzCheckListBox* list)
    {
        QStringList ticked;
        for (int i = 0; i < list->count(); ++i)
            if (list->GetCheckedL(i))
                ticked << list->item(i)->text() + (list->GetCheckedR(i) ? QStringLiteral("*") : QString());
        return ticked;
    }
    static QStringList MemoLines(TqzObjEditor* editor)
    {
        QStringList lines;
        const TEditorStrings* text = editor->fraMemo()->txtSQL()->Lines();
        for (int i = 0; i < text->Count(); ++i)
            lines << text->Get(i);
        return lines;
    }
    std::shared_ptr<RecordingRunner::Log> Record(TqzObjEditor* editor)
    {
        auto log = std::make_shared<RecordingRunner::Log>();
        editor->SetDDLRunner(std::make_unique<RecordingRunner>(log));
        return log;
    }
    static ScriptedPrompter::Answer PressOK()
    {
        return [](QDialog& d) { return ScriptedPrompter::press(d, IDOK); };
    }
    // The grants of a grantee as "NAME" or "NAME*" (with admin option), sorted.
    QStringList Grants(const QString& view, const QString& column, const QString& grantee)
    {
        QStringList rows = Rows(QStringLiteral("QSADMIN"),
                                QStringLiteral("SELECT ") + column + QStringLiteral(", ADMIN_OPTION FROM ") +
                                    view + QStringLiteral(" WHERE GRANTEE = ") + QuoteLiteral(grantee));
        QStringList grants;
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char('|'));
            grants << parts.at(0) + (parts.at(1) == QLatin1String("YES") ? QStringLiteral("*") : QString());
        }
        grants.sort();
        return grants;
    }
};
