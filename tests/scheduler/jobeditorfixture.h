#pragma once

// The job information window opened on the sample database, with the commands that open its
// editors and apply them, for the scheduler editors' tests.

#include "jobwindowfixture.h"

#include "scheduler/windows/qzjobeditor.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

class JobEditorTest : public JobWindowFixture
{
protected:
    void SetUp() override
    {
        JobWindowFixture::SetUp();
        // The execution window waits at its end, so its log can be read.
        AppOption.CloseDDL = false;
        WorkExecutionWindow(true);
        list = OpenJobList();
        ASSERT_NE(list, nullptr);
    }
    // The editor a command of the list opened: the one window of its class.
    template <class T> T* Editor()
    {
        const QList<T*> found = Windows<T>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    template <class T> T* NewEditor(int type)
    {
        ShowTab(list, type);
        ClickTool(list, "actNew");
        return Editor<T>();
    }
    template <class T> T* OpenEditor(int type, const QString& name)
    {
        ShowTab(list, type);
        Select(list->List(type), {name});
        ClickTool(list, "actOpen");
        return Editor<T>();
    }
    static void Apply(TqzObjEditor* editor) { ClickTool(editor, "actCompile"); }
    static void Tick(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    QString Log() const { return executionLog.join(QLatin1Char('\n')); }
    // An empty file of the name in the folder, and its path.
    static QString EmptyFile(const QTemporaryDir& folder, const char* name)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        return path;
    }
    // Clicks the action's file chooser, which takes `chosen` or, when that is empty, is
    // cancelled.
    static void ChooseFile(QWidget* editor, const QString& chosen)
    {
        auto* button = editor->findChild<QPushButton*>(QStringLiteral("btnFile"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        ScriptedPrompter prompter([&chosen](QDialog& dialog) {
            auto* open = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(open, nullptr);
            if (!open || chosen.isEmpty())
                return static_cast<int>(QDialog::Rejected);
            open->selectFile(chosen);
            static_cast<QDialog*>(open)->accept();
            return open->result();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(prompter.count(), 1);
    }

    TfrmJobList* list = nullptr;
};
