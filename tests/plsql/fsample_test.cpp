// The sample viewer of the source editor: one viewer per editor, reused with the file read
// again, a missing file, and the viewer going with its editor.

#include "sourcefixture.h"

#include "common/qzoption.h"
#include "plsql/fsample.h"
#include "shell/guisettings.h"

#include <QAction>
#include <QDir>
#include <QToolButton>

namespace {

class SampleViewerTest : public SourceEditorFixture
{
protected:
    void WriteSample(const QString& file, const QByteArray& text)
    {
        QDir().mkpath(DataDir + "sample");
        TestEnv::writeFile(DataDir + "sample/" + file, text);
    }
    static QStringList SampleText(TfrmSample* viewer)
    {
        const TEditorStrings* text = viewer->txtSample()->Lines();
        QStringList lines;
        for (int i = 0; i < text->Count(); ++i)
            lines << text->Get(i);
        return lines;
    }
};

TEST_F(SampleViewerTest, OneViewerPerEditorReadsTheFileAgain)
{
    WriteSample("procedure.sql", "-- 一\r\nBEGIN NULL; END;\r\n");
    w->actNewExecute(otProcedure);
    TfrmSource* editor = ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->actSample()->trigger();
    TfrmSample* viewer = editor->SampleWindow;
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "PROCEDURE - サンプル");
    EXPECT_TRUE(viewer->txtSample()->ReadOnly());
    EXPECT_EQ(SampleText(viewer), (QStringList{"-- 一", "BEGIN NULL; END;"}));

    WriteSample("procedure.sql", "-- 二\r\n");
    editor->actSample()->trigger();
    EXPECT_EQ(editor->SampleWindow, viewer);
    EXPECT_EQ(SampleText(viewer), QStringList{"-- 二"});

    // Closed by its button and asked again: a new viewer.
    QPointer<TfrmSample> first = viewer;
    QTest::mouseClick(viewer->btnExit(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(editor->SampleWindow, nullptr);
    EXPECT_GT(GuiSettings::ReadInt("SAMPLE", "Width", -1), 0);
    editor->actSample()->trigger();
    ASSERT_NE(editor->SampleWindow, nullptr);
    QPointer<TfrmSample> second = editor->SampleWindow.data();

    // The viewer goes with its editor.
    editor->SetModified(false);
    editor->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

TEST_F(SampleViewerTest, AMissingFileWarnsAndLeavesNoViewer)
{
    QFile::remove(DataDir + "sample/function.sql");
    ASSERT_FALSE(QFileInfo::exists(TfrmSample::SamplePath(otFunction)));
    w->actNewExecute(otFunction);
    TfrmSource* editor = ActiveEditor();
    ASSERT_NE(editor, nullptr);
    const ScriptedPrompter ok(PressOK());
    editor->actSample()->trigger();
    EXPECT_EQ(ok.texts(), QStringList{"ファイルが見つかりません。"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor->SampleWindow, nullptr);
}

} // namespace
