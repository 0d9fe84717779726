#pragma once

// An object window in a main window, logged on to the sample database, with the tree and
// list options of a first start, and text dumps of the tree and the list.

#include "browserfixture.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "shell/fddlexec.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"
#include "shell/qzwinreg.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>

#include <memory>

class ObjectWindowFixture : public SampleLogonTest
{
protected:
    void SetUp() override
    {
        SampleLogonTest::SetUp();
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        // The options of a first start, spelt out (the loaded defaults).
        AppOption.TreeSort = 0;
        AppOption.ShowLevel0 = true;
        AppOption.ShowLevel1 = true;
        for (bool* flag :
             {&AppOption.ShowTable,   &AppOption.ShowIndex,    &AppOption.ShowView,    &AppOption.ShowJavaS,
              &AppOption.ShowJavaC,   &AppOption.ShowJavaR,    &AppOption.ShowProc,    &AppOption.ShowFunc,
              &AppOption.ShowPack,    &AppOption.ShowPackB,    &AppOption.ShowType,    &AppOption.ShowTypeB,
              &AppOption.ShowTrigger, &AppOption.ShowSeq,      &AppOption.ShowCluster, &AppOption.ShowSynonym,
              &AppOption.ShowMView,   &AppOption.ShowMViewlog, &AppOption.ShowRefresh, &AppOption.ShowDBLink,
              &AppOption.ShowLibrary, &AppOption.ShowConst})
            *flag = true;
        AppOption.Find = true;
        AppOption.FindAuto = true;
        AppOption.Progress = true;
        AppOption.TreeData = false;
        AppOption.UserFirst = false;
        AppOption.RowSelect = false;
    }
    void TearDown() override
    {
        TfrmObject::ShowSchemaDialog = nullptr;
        main.reset();
        TqzWindowRegistry::instance().Clear();
        SampleLogonTest::TearDown();
    }

    // The main window on the screen and active, as a user has it: keys, clicks and Escape
    // reach its windows.
    void ShowMainWindow()
    {
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // Maximises a child window by a double click on its title bar, as a user does.
    void MaximiseByTitle(QWidget* child) const
    {
        QMdiSubWindow* sub = main->SubWindowOf(child);
        ASSERT_NE(sub, nullptr);
        // The pointer comes over the title bar first: the frame learns what is under it.
        const QPoint title(sub->width() / 2, 4);
        QMouseEvent move(QEvent::MouseMove, title, sub->mapToGlobal(title), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(sub, &move);
        QTest::mouseDClick(sub, Qt::LeftButton, {}, title);
        QApplication::processEvents();
        ASSERT_TRUE(sub->isMaximized());
    }
    // The child window opened maximised over the area, its contents laid out to fill it.
    void ExpectFillsTheArea(QWidget* child) const
    {
        QApplication::processEvents();
        QMdiSubWindow* sub = main->SubWindowOf(child);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_TRUE(child->isVisible());
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), sub);
        const QRect area = main->MdiArea()->viewport()->rect();
        EXPECT_EQ(sub->geometry(), area);
        const QRect placed(child->mapTo(main->MdiArea()->viewport(), QPoint(0, 0)), child->size());
        EXPECT_LE(placed.left(), area.left() + 8);
        EXPECT_GE(placed.right(), area.right() - 8) << placed.width() << " of " << area.width();
        EXPECT_GE(placed.bottom(), area.bottom() - 8) << placed.height() << " of " << area.height();
    }

    TfrmObject* OpenWindow(const QString& user, const QString& version = QStringLiteral("19.0.0.0.0"))
    {
        database->setVersion(version);
        return CreateObjectWindow(Logon(user));
    }

    QString TreeKey() const
    {
        return QStringLiteral("\\Software\\Harrowgate\\DO14V\\OBJECTTREE\\") + identifier;
    }
    void WriteTreeKey(const QString& name, const QVariant& value)
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TreeKey(), true));
        if (value.typeId() == QMetaType::Int)
            reg.WriteInteger(name, value.toInt());
        else
            reg.WriteString(name, value.toString());
        reg.CloseKey();
    }
    static QString LayoutKey() { return QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\OBJECT"); }
    static int LayoutValue(const QString& name, int defaultValue = -1)
    {
        TqzRegistry reg;
        if (!reg.OpenKey(LayoutKey(), false))
            return defaultValue;
        const int value = reg.GetInteger(name, defaultValue);
        reg.CloseKey();
        return value;
    }

    // One line per node: indentation by level, text, image index; expanded children only
    // when `all` is false.
    static QString Dump(const QTreeWidgetItem* node, int depth, bool all)
    {
        QString text = QString(depth * 2, QLatin1Char(' ')) + node->text(0) +
                       QStringLiteral(" [%1]").arg(node->data(0, Qt::UserRole).toInt()) + QLatin1Char('\n');
        if (all || node->isExpanded())
            for (int i = 0; i < node->childCount(); ++i)
                text += Dump(node->child(i), depth + 1, all);
        return text;
    }
    static QString TreeDump(TfrmObject* w, bool all = false)
    {
        QString text;
        for (int i = 0; i < w->lstTree()->topLevelItemCount(); ++i)
            text += Dump(w->lstTree()->topLevelItem(i), 0, all);
        return text;
    }
    // The texts of the root's children.
    static QStringList FirstLevel(TfrmObject* w)
    {
        QStringList texts;
        const QTreeWidgetItem* root = w->lstTree()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }
    static QStringList Children(const QTreeWidgetItem* node)
    {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }

    // The node at a path of texts below the root (the root itself for an empty path).
    static TqzTreeNode* Node(TfrmObject* w, const QStringList& path)
    {
        QTreeWidgetItem* node = w->lstTree()->topLevelItem(0);
        for (const QString& text : path) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; node && i < node->childCount() && !next; ++i)
                if (node->child(i)->text(0) == text)
                    next = node->child(i);
            node = next;
        }
        return static_cast<TqzTreeNode*>(node);
    }

    // Selects a node and builds its list at once (the tree's own handler waits 50 ms).
    static void Select(TfrmObject* w, const QStringList& path)
    {
        TqzTreeNode* node = Node(w, path);
        ASSERT_NE(node, nullptr) << path.join('/').toStdString();
        {
            const QSignalBlocker block(w->lstTree());
            w->lstTree()->setCurrentItem(node);
        }
        w->ShowObject(false);
    }

    static QStringList Captions(TfrmObject* w)
    {
        QStringList captions;
        for (int i = 0; i < w->lstObject()->columnCount(); ++i)
            captions << w->lstObject()->headerItem()->text(i);
        return captions;
    }
    // Column `column` of every item, in list order.
    static QStringList Column(TfrmObject* w, int column)
    {
        QStringList texts;
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            texts << w->lstObject()->topLevelItem(i)->text(column);
        return texts;
    }
    static QStringList Distinct(QStringList texts)
    {
        texts.removeDuplicates();
        texts.sort();
        return texts;
    }

    // Works the execution window as a user would: goes on after each stop at an error, and
    // closes it once everything has run, keeping its log; with everyWindow every later one too.
    void WorkExecutionWindow(bool everyWindow = false)
    {
        auto* timer = new QTimer(main.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, everyWindow] {
            TfrmDDLExec* exec = TfrmDDLExec::Current();
            if (!exec || !exec->isVisible())
                return;
            if (exec->btnOK()->isEnabled()) {
                // Stopped at an error: goes on, or ends the run (its question answered by the test).
                (stopAtError ? exec->btnCancel() : exec->btnOK())->click();
            } else if (exec->btnCancel()->text() == QStringLiteral("終了(&X)")) {
                executionLog = everyWindow ? executionLog + exec->LogLines() : exec->LogLines();
                exec->btnCancel()->click();
                if (!everyWindow)
                    timer->deleteLater();
            }
        });
        timer->start();
    }

    // Selects the list's items of these captions, and only them.
    static void SelectItems(TfrmObject* w, const QStringList& names)
    {
        w->lstObject()->clearSelection();
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (names.contains(w->lstObject()->topLevelItem(i)->text(0)))
                w->lstObject()->topLevelItem(i)->setSelected(true);
    }
    // The captions of the selected items, sorted.
    static QStringList SelectedNames(TfrmObject* w)
    {
        QStringList names;
        for (QTreeWidgetItem* item : w->lstObject()->selectedItems())
            names << item->text(0);
        names.sort();
        return names;
    }

    int ObjectWindowCount() const
    {
        int count = 0;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            count += qobject_cast<TfrmObject*>(sub->widget()) ? 1 : 0;
        return count;
    }

    std::unique_ptr<TfrmMain> main;
    QStringList executionLog; // of the execution window WorkExecutionWindow closed
    bool stopAtError = false; // WorkExecutionWindow ends a run at its first error
};
