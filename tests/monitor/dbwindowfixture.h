#pragma once

// The main window with an object window on the sample database and the database information
// window registered; the window is opened through the main window's 管理 menu.

#include "../browser/objectwindowfixture.h"

#include "common/testprompter.h"
#include "monitor/fdb.h"
#include "platform/db/qzquery.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

class DbWindowFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        RegisterDatabaseWindow();
        ShowMainWindow();
    }
    void TearDown() override
    {
        AppOption = savedOption;
        ObjectWindowFixture::TearDown();
    }

    QList<TfrmDB*> Windows() const
    {
        QList<TfrmDB*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmDB*>(sub->widget()))
                found << w;
        return found;
    }

    // 管理 → データベース情報.
    TfrmDB* OpenFromMenu()
    {
        QMenuBar* bar = main->menuBar();
        QMenu* admin = main->Menu(QStringLiteral("mnuAdmin"));
        if (!admin)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(admin->menuAction()).center());
        if (!QTest::qWaitFor([admin] { return admin->isVisible(); }))
            return nullptr;
        QAction* entry = main->Action(QStringLiteral("actAdminDatabase"));
        if (!entry || !entry->isEnabled())
            return nullptr;
        QTest::mouseClick(admin, Qt::LeftButton, {}, admin->actionGeometry(entry).center());
        QApplication::processEvents();
        const QList<TfrmDB*> found = Windows();
        return found.size() == 1 ? found.first() : nullptr;
    }

    // Clicks the page's tab.
    static void ShowPage(TfrmDB* w, const QString& caption)
    {
        QTabBar* tabs = w->pagDB()->tabBar();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no page " << caption.toStdString();
    }
    static QString Text(QWidget* w, const char* name)
    {
        auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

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

    // Answers an input box with the text.
    static int Type(QDialog& d, const QString& text)
    {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText(text);
        return QDialog::Accepted;
    }

    TqzOption savedOption;
};
