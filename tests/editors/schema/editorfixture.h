#pragma once

// An object window on the sample database with the schema editors installed, and a runner
// that stands for the preview, backups and execution window when a test asks for one.

#include "browser/objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "editors/schema/schemaeditors.h"
#include "editors/table/qzobjeditor.h"

#include <QBuffer>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

// Notes each step of a compile and answers as told; the script is kept, not run.
class RecordingRunner : public TqzDDLRunner
{
public:
    struct Log
    {
        QStringList calls;
        QStringList script;
    };
    explicit RecordingRunner(std::shared_ptr<Log> log, bool previewAnswer = true,
                             TqzDDLOutcome outcome = {1, 0, false, {}})
        : m_log(std::move(log))
        , m_previewAnswer(previewAnswer)
        , m_outcome(outcome)
    {
    }
    bool Preview(const QStringList& script, const TqzScriptTarget&) override
    {
        m_log->calls << QStringLiteral("preview");
        m_log->script = script;
        return m_previewAnswer;
    }
    void SaveBefore(const TqzScriptTarget&) override { m_log->calls << QStringLiteral("before"); }
    TqzDDLOutcome Execute(QStringList& script) override
    {
        m_log->calls << QStringLiteral("execute");
        script.clear();
        return m_outcome;
    }
    void SaveAfter(const TqzScriptTarget&) override { m_log->calls << QStringLiteral("after"); }

private:
    std::shared_ptr<Log> m_log;
    bool m_previewAnswer;
    TqzDDLOutcome m_outcome;
};

class SchemaEditorFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        RegisterSchemaEditors();
        ShowMainWindow();
        AppOption.ShowDDL = false;
        AppOption.CloseDDL = true;
        AppOption.SaveBeforeSrc = false;
        AppOption.SaveAfterSrc = false;
    }
    void TearDown() override
    {
        UnregisterSchemaEditors();
        ObjectWindowFixture::TearDown();
    }

    template <class T> QList<T*> Editors() const
    {
        QList<T*> editors;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* editor = qobject_cast<T*>(sub->widget()))
                editors << editor;
        return editors;
    }

    // Types over the control's text as a user does.
    static void Retype(QWidget* control, const QString& text)
    {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }

    // Clicks the page's tab.
    static void ShowPage(TqzObjEditor* editor, QWidget* page)
    {
        QTabWidget* tabs = editor->pagObject();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
    }
    // Opens the object of that name in the object list's folder by a double click.
    static void DoubleClickObject(TfrmObject* w, const QStringList& folder, const QString& name)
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
    // Answers every message with OK.
    static ScriptedPrompter::Answer PressOK()
    {
        return [](QDialog& d) { return ScriptedPrompter::press(d, IDOK); };
    }
    // Answers a question with Yes, a message with OK.
    static ScriptedPrompter::Answer PressYes()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }

    std::shared_ptr<RecordingRunner::Log> Record(TqzObjEditor* editor, bool previewAnswer = true,
                                                 TqzDDLOutcome outcome = {1, 0, false, {}})
    {
        auto log = std::make_shared<RecordingRunner::Log>();
        editor->SetDDLRunner(std::make_unique<RecordingRunner>(log, previewAnswer, outcome));
        return log;
    }

    // A picture of an editor in its designed size, written when QS_EDITOR_SHOTS names a folder
    // (for a look at the windows).
    static void Shot(TqzObjEditor* editor, const char* name)
    {
        const QString folder = qEnvironmentVariable("QS_EDITOR_SHOTS");
        if (folder.isEmpty())
            return;
        editor->parentWidget()->resize(editor->Kind().DesignedSize + QSize(8, 30));
        QTest::qWait(100);
        TestEnv::grab(editor).save(folder + QLatin1Char('/') + QString::fromLatin1(name) + ".png");
    }

    // The DDL that script output writes for an object, read back from UTF-16LE.
    static QString Script(TfrmObject* w, int type, const QString& schema, const QString& name)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputScript(type, schema, name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
};
