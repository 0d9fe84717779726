#include "sqleditor/qzmacrofile.h"
#include "sqleditorfixture.h"

#include <QAction>
#include <QFile>
#include <QInputMethodEvent>

namespace {

using MacroTest = SqlEditorTest;

TEST_F(MacroTest, StateMachine)
{
    EXPECT_EQ(macro.Status(), msNone);
    memo->ExecMacro(); // nothing to play
    EXPECT_EQ(macro.Status(), msNone);
    memo->BeginMacroRec();
    EXPECT_EQ(macro.Status(), msRecording);
    memo->EndMacroRec();
    EXPECT_EQ(macro.Status(), msWaiting);
    memo->ExecMacro(); // an empty macro does not play
    EXPECT_EQ(macro.Status(), msWaiting);
    memo->CancelMacroRec(); // not recording: nothing
    EXPECT_EQ(macro.Status(), msWaiting);
    memo->BeginMacroRec();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    memo->CancelMacroRec();
    EXPECT_EQ(macro.Status(), msNone);
    EXPECT_EQ(macro.Count(), 0);
}

TEST_F(MacroTest, ARecordedEditReplaysIntoAnotherEditor)
{
    SetText(QString());
    memo->BeginMacroRec();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c;"));
    QTest::keyClick(memo, Qt::Key_Left);
    QTest::keyClick(memo, Qt::Key_Backspace);
    memo->EndMacroRec();
    const QString recorded = memo->Text();
    EXPECT_EQ(recorded, QStringLiteral("ab\r\n;"));

    auto* other = new TqzMemo(host.get());
    other->SetMacroList(&macro);
    other->ExecMacro();
    EXPECT_EQ(other->Text(), recorded);
    EXPECT_EQ(macro.Status(), msWaiting);
    // The events played are not recorded again.
    const int events = macro.Count();
    other->ExecMacro();
    EXPECT_EQ(macro.Count(), events);
}

TEST_F(MacroTest, ReplayUsesTheRecordedShiftState)
{
    SetText(QStringLiteral("hello"));
    memo->SetRowCol(0, 5);
    memo->BeginMacroRec();
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(memo, QStringLiteral("X"));
    memo->EndMacroRec();
    EXPECT_EQ(memo->Text(), QStringLiteral("helX"));

    // No key is held while the macro plays; the selection still grows.
    auto* other = new TqzMemo(host.get());
    other->SetMacroList(&macro);
    other->Lines()->SetText(QStringLiteral("world"));
    other->SetRowCol(0, 5);
    other->ExecMacro();
    EXPECT_EQ(other->Text(), QStringLiteral("worX"));
    EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
}

TEST_F(MacroTest, ARecordedShortcutRunsItsActionAgain)
{
    int copies = 0;
    auto* copy = new QAction(host.get());
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    host->addAction(copy);
    QObject::connect(copy, &QAction::triggered, [&copies] { ++copies; });
    SetText(QStringLiteral("abc"));
    memo->BeginMacroRec();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    memo->EndMacroRec();
    ASSERT_EQ(copies, 1);
    // The key is recorded although the shortcut took it.
    const auto& events = macro.Events();
    const auto c = std::find_if(events.begin(), events.end(), [](const TKeyMacroData& e) {
        return e.Msg == kMacroKeyDown && e.CharCode == 'C';
    });
    ASSERT_NE(c, events.end());
    EXPECT_EQ(c->Ctrl, 0x80);

    memo->ExecMacro();
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(memo->Text(), QStringLiteral("abc")); // no "c" typed
}

TEST_F(MacroTest, AnInputMethodCharacterIsRecordedAndPlayedOnce)
{
    SetText(QString());
    memo->BeginMacroRec();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(memo, &commit);
    QTest::keyClicks(memo, QStringLiteral("x"));
    memo->EndMacroRec();
    EXPECT_EQ(memo->Text(), QStringLiteral("日本x"));
    int imeChars = 0;
    for (const TKeyMacroData& e : macro.Events())
        imeChars += e.Msg == kMacroImeChar;
    EXPECT_EQ(imeChars, 2);

    auto* other = new TqzMemo(host.get());
    other->SetMacroList(&macro);
    other->ExecMacro();
    EXPECT_EQ(other->Text(), QStringLiteral("日本x"));
}

TEST_F(MacroTest, SaveThenLoadGivesTheSameMacro)
{
    macro.Add({kMacroKeyDown, 0x25, 0x014B0001, 0x80, 0, 0});
    macro.Add({kMacroChar, 'a', -1073479679, 0, 0x80, 0x01});
    macro.Add({kMacroImeChar, 0x65E5, 1, 0, 0, 0});
    macro.SetStatus(msWaiting);
    const std::vector<TKeyMacroData> saved = macro.Events();
    const QString path = folders.root() + QStringLiteral("/QZマクロ.qzmcr");
    memo->SaveMacroFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\"48384\",\"37\",\"21692417\",\"128\",\"0\",\"0\"\r\n"
                                         "\"48386\",\"97\",\"-1073479679\",\"0\",\"128\",\"1\"\r\n"
                                         "\"646\",\"26085\",\"1\",\"0\",\"0\",\"0\"\r\n"));

    macro.Clear();
    macro.SetStatus(msNone);
    EXPECT_TRUE(memo->LoadMacroFile(path));
    EXPECT_EQ(macro.Status(), msWaiting);
    EXPECT_EQ(macro.Events(), saved);
}

TEST_F(MacroTest, SavingAnEmptyMacroWritesNoFile)
{
    const QString path = folders.root() + QStringLiteral("/empty.qzmcr");
    memo->SaveMacroFile(path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(MacroTest, AMalformedLineLeavesAnEmptyWaitingMacroAndNamesTheLine)
{
    const char* good = "\"48386\",\"97\",\"1\",\"0\",\"0\",\"0\"\r\n";
    struct Case
    {
        const char* second;
    } cases[] = {
        {"\"48386\",\"97\",\"1\",\"0\",\"0\"\r\n"},             // five fields
        {"\"48386\",\"\",\"1\",\"0\",\"0\",\"0\"\r\n"},         // an empty field
        {"\"48386\",\"x\",\"1\",\"0\",\"0\",\"0\"\r\n"},        // not a number
        {"\"48386\",\"97\",\"1\",\"0\",\"0\",\"0\",\"0\"\r\n"}, // seven fields
    };
    for (const Case& c : cases) {
        const QString path = folders.root() + QStringLiteral("/bad.qzmcr");
        TestEnv::writeFile(path, QByteArray(good) + c.second + good);
        macro.Clear();
        macro.Add({kMacroChar, 'z', 1, 0, 0, 0});
        macro.SetStatus(msWaiting);
        int line = 0;
        EXPECT_FALSE(memo->LoadMacroFile(path, &line)) << c.second;
        EXPECT_EQ(line, 2) << c.second;
        EXPECT_EQ(macro.Count(), 0) << c.second;
        EXPECT_EQ(macro.Status(), msWaiting) << c.second;
    }
    // One valid line loads and plays.
    const QString path = folders.root() + QStringLiteral("/one.qzmcr");
    TestEnv::writeFile(path, QByteArray(good));
    EXPECT_TRUE(memo->LoadMacroFile(path));
    SetText(QString());
    memo->ExecMacro();
    EXPECT_EQ(memo->Text(), QStringLiteral("a"));
}

TEST_F(MacroTest, LoadingWhileRecordingAppendsAndEndsTheRecording)
{
    const QString path = folders.root() + QStringLiteral("/b.qzmcr");
    TestEnv::writeFile(path, "\"48386\",\"98\",\"1\",\"0\",\"0\",\"0\"\r\n");
    SetText(QString());
    memo->BeginMacroRec();
    QTest::keyClicks(memo, QStringLiteral("a"));
    EXPECT_TRUE(memo->LoadMacroFile(path));
    EXPECT_EQ(macro.Status(), msWaiting);
    SetText(QString());
    memo->ExecMacro();
    EXPECT_EQ(memo->Text(), QStringLiteral("ab"));
}

TEST_F(MacroTest, DestroyingAnEditorEndsTheRecording)
{
    memo->BeginMacroRec();
    delete memo;
    memo = nullptr;
    EXPECT_EQ(macro.Status(), msWaiting);
}

TEST(MacroFile, FieldsMayBeUnquotedOrSeparatedByBlanks)
{
    std::vector<TKeyMacroData> events;
    int line = 0;
    ASSERT_TRUE(ParseMacroFile("48386, 97 1 0,0,\"0\"\n", events, line));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (TKeyMacroData{kMacroChar, 97, 1, 0, 0, 0}));
    // Values are cut to the field widths.
    ASSERT_TRUE(ParseMacroFile("\"48386\",\"65601\",\"1\",\"384\",\"0\",\"0\"\r\n", events, line));
    EXPECT_EQ(events[0].CharCode, 65);
    EXPECT_EQ(events[0].Shift, 128);
}

TEST(MacroFile, VirtualKeysRoundTrip)
{
    for (const int key : {Qt::Key_A, Qt::Key_Z, Qt::Key_5, Qt::Key_Left, Qt::Key_Delete, Qt::Key_F6,
                          Qt::Key_Return, Qt::Key_Period, Qt::Key_Space, Qt::Key_Escape})
        EXPECT_EQ(QtKeyOfVirtualKey(VirtualKeyOfQtKey(key)), key) << key;
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Delete), 0x2E);
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Period), 0xBE); // not the Delete key's number
}

} // namespace
