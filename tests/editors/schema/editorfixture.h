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
