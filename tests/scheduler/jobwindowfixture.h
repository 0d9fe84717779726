#pragma once

// The main window with an object window on the sample database at a scheduler version (11.2
// or 12.1.0.2), the job information window and the scheduler editors registered; the window
// is opened through the main window's 管理 menu, as a user opens it.

#include "../browser/objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/testprompter.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/fjoblist.h"
#include "scheduler/windows/jobwindows.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include <QDeadlineTimer>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>

struct SchedulerVersion
{
    const char* Knob;
    int DBVerEx;
};

inline void PrintTo(const SchedulerVersion& v, std::ostream* os)
{
    *os << v.Knob;
}

class JobWindowFixture : public ObjectWindowFixture, public ::testing::WithParamInterface<SchedulerVersion>
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        AppOption.ShowDDL = false;
        AppOption.CloseDDL = true;
        AppOption.SaveBeforeSrc = false;
        AppOption.SaveAfterSrc = false;
        RegisterSchedulerWindows();
        ShowMainWindow();
        window = OpenWindow(QStringLiteral("QSADMIN"), QString::fromLatin1(GetParam().Knob));
    }
    void TearDown() override
    {
        UnregisterSchedulerWindows();
        AppOption = savedOption;
        ObjectWindowFixture::TearDown();
    }
    bool From(int version) const { return GetParam().DBVerEx >= version; }

    // Clicks 管理 on the menu bar and then ジョブ情報; the window is the one of its class.
    TfrmJobList* OpenJobList()
    {
        QMenuBar* bar = main->menuBar();
        QMenu* admin = main->Menu(QStringLiteral("mnuAdmin"));
        EXPECT_NE(admin, nullptr);
        if (!admin)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(admin->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([admin] { return admin->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actAdminJob"));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        QTest::mouseClick(admin, Qt::LeftButton, {}, admin->actionGeometry(entry).center());
        QApplication::processEvents();
        const QList<TfrmJobList*> found = Windows<TfrmJobList>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }

    template <class T> QList<T*> Windows() const
    {
        QList<T*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                found << w;
        return found;
    }

    // Clicks the tab of the object type.
    static void ShowTab(TfrmJobList* w, int type)
    {
        QTabWidget* tabs = w->pagJobList();
        const int index = tabs->indexOf(w->List(type)->parentWidget());
        ASSERT_GE(index, 0);
        ASSERT_TRUE(tabs->isTabVisible(index));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(w->ActiveType(), type);
    }
    // Clicks the tool-bar button of the action.
    static void ClickTool(QWidget* w, const char* action)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        ASSERT_NE(bar, nullptr);
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Opens the window's menu as a pop-up over the list and clicks the entry of the action.
    static void ClickMenu(TfrmJobList* w, const char* action)
    {
        QMenu* menu = w->mnuObject();
        menu->popup(w->mapToGlobal(QPoint(20, 60)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << action;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }

    static QStringList Captions(const QTreeWidget* list)
    {
        QStringList captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }
    static QStringList Headers(const QTreeWidget* list)
    {
        QStringList headers;
        for (int i = 0; i < list->columnCount(); ++i)
            headers << list->headerItem()->text(i);
        return headers;
    }
    static QTreeWidgetItem* Item(const QTreeWidget* list, const QString& caption)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == caption)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Selects the items by clicking the first and Ctrl-clicking the others.
    static void Select(QTreeWidget* list, const QStringList& captions)
    {
        bool first = true;
        for (const QString& caption : captions) {
            QTreeWidgetItem* item = Item(list, caption);
            ASSERT_NE(item, nullptr) << caption.toStdString();
            list->scrollToItem(item);
            const QRect rect = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              QPoint(rect.left() + 30, rect.center().y()));
            first = false;
        }
    }
    static void Retype(QWidget* control, const QString& text)
    {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }

    // The rows of a query on a session of the user, columns joined by "|".
    QStringList Rows(const QString& user, const QString& sql)
    {
        auto session = Open(user);
        TqzQuery* query = session->OpenSQLWithParams(sql, {});
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList values;
            for (int i = 0; i < query->fieldCount(); ++i)
                values << query->fields(i).asString();
            rows << values.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }
    void Execute(const QString& user, const QStringList& statements)
    {
        auto session = Open(user);
        for (const QString& sql : statements)
            session->ExecuteSQL(sql);
    }
    // Waits for the runs that job slaves make (RUN_JOB not in the current session, RUN_CHAIN) to
    // end and for RUN_CHAIN's jobs to drop themselves: the windows do not wait for them.
    void AwaitRuns()
    {
        const QDeadlineTimer limit(std::chrono::minutes(3));
        while (Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS")) !=
               QStringList({"0"})) {
            if (limit.hasExpired()) {
                ADD_FAILURE() << "runs still going after three minutes";
                return;
            }
            QThread::msleep(10);
        }
    }

    // Answers Yes to a question (ticking the check boxes whose captions are given) and OK to
    // a message.
    static ScriptedPrompter::Answer Yes(const QStringList& tick = {})
    {
        return [tick](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            for (QCheckBox* check : box.checkBoxes())
                check->setChecked(tick.contains(check->text()));
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        };
    }

    TqzOption savedOption;
    TfrmObject* window = nullptr;
};

inline const SchedulerVersion kSchedulerVersions[] = {{"11.2.0.1.0", 11020001}, {"12.1.0.2.0", 12010002}};
