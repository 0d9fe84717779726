#include "sqleditor/qzcodeassist.h"
#include "sqleditorfixture.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace {

// A fixed list of candidates.
class ListSource : public TqzCodeAssistSource
{
public:
    explicit ListSource(QList<TqzCodeAssistItem> items)
        : m_items(std::move(items))
    {
    }
    int Count() const override { return static_cast<int>(m_items.size()); }
    TqzCodeAssistItem Item(int index) const override { return m_items.at(index); }

private:
    QList<TqzCodeAssistItem> m_items;
};

ListSource Numbered(int count)
{
    QList<TqzCodeAssistItem> items;
    for (int i = 0; i < count; ++i)
        items.append(
            {QStringLiteral("TABLE_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("TABLE"), 45});
    return ListSource(items);
}

class CodeAssistTest : public SqlEditorTest
{
protected:
    TqzCodeAssist* Open(const TqzCodeAssistSource& source, const QString& prefix = {},
                        bool useLowerName = false)
    {
        const QPoint caret(memo->LeftMargin() + memo->Col() * memo->ColWidth(), memo->TopMargin());
        return OpenCodeAssist(*memo, host.get(), caret, source, prefix, &reserved, useLowerName, nullptr);
    }
    // A key typed while the popup has the focus.
    void Key(TqzCodeAssist* popup, int key, const QString& text = {},
             Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(popup, &press);
    }
    QStringList reserved{QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("Dual")};
};

// Keys that type nothing pressed and released on their own while the popup has the focus (the
// bare modifiers, a key nothing handles): none of them goes round between the popup and its
// buffer, and the popup and the text stay as they were. Then upper-case letters, typed as a
// user does with Shift held, go through the popup into the editor.
TEST_F(CodeAssistTest, BareModifiersAndIgnoredKeysNeitherLoopNorChangeAnything)
{
    SetText(QStringLiteral("SELECT * FROM "));
    memo->SetRowCol(0, 14);
    TqzCodeAssist* popup = Open(ListSource({{QStringLiteral("EMP"), {}, 45},
                                            {QStringLiteral("emp_hist"), {}, 45},
                                            {QStringLiteral("DEPT"), {}, 45}}));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->hasFocus());
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers held; // while it is down
    } keys[] = {
        {Qt::Key_Shift, Qt::ShiftModifier}, {Qt::Key_Control, Qt::ControlModifier},
        {Qt::Key_Alt, Qt::AltModifier},     {Qt::Key_Meta, Qt::MetaModifier},
        {Qt::Key_AltGr, Qt::NoModifier},    {Qt::Key_CapsLock, Qt::NoModifier},
        {Qt::Key_F13, Qt::NoModifier},      {Qt::Key_unknown, Qt::NoModifier},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        QTest::simulateEvent(popup, true, k.key, k.held, QString(), false);
        QTest::simulateEvent(popup, false, k.key, Qt::NoModifier, QString(), false);
        EXPECT_EQ(memo->CodeAssist, popup);
        EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM "));
        EXPECT_EQ(popup->topLevelItemCount(), 3);
    }
    // Ctrl with a letter the buffer does not take goes nowhere either.
    QTest::simulateEvent(popup, true, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    QTest::simulateEvent(popup, true, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"), false);
    QTest::simulateEvent(popup, false, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"), false);
    QTest::simulateEvent(popup, false, Qt::Key_Control, Qt::NoModifier, QString(), false);
    EXPECT_EQ(memo->CodeAssist, popup);

    QTest::simulateEvent(popup, true, Qt::Key_Shift, Qt::ShiftModifier, QString(), false);
    for (const auto& [key, text] : {std::pair{Qt::Key_E, "E"}, std::pair{Qt::Key_M, "M"}}) {
        QTest::simulateEvent(popup, true, key, Qt::ShiftModifier, QString::fromLatin1(text), false);
        QTest::simulateEvent(popup, false, key, Qt::ShiftModifier, QString::fromLatin1(text), false);
    }
    QTest::simulateEvent(popup, false, Qt::Key_Shift, Qt::NoModifier, QString(), false);
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM EM"));
    EXPECT_EQ(popup->Buffer(), QStringLiteral("EM"));
    EXPECT_EQ(popup->topLevelItemCount(), 2);
    EXPECT_EQ(memo->CodeAssist, popup);
}

TEST_F(CodeAssistTest, PagesHundredRowsThenEightThenAll)
{
    TqzCodeAssist* popup = Open(Numbered(250));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(memo->CodeAssist, popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->topLevelItemCount(), 100);
    EXPECT_EQ(popup->CaptionListW.size(), 250);
    Key(popup, Qt::Key_PageDown);
    EXPECT_EQ(popup->topLevelItemCount(), 108);
    Key(popup, Qt::Key_Down);
    EXPECT_EQ(popup->topLevelItemCount(), 109);
    Key(popup, Qt::Key_End);
    EXPECT_EQ(popup->topLevelItemCount(), 250);
    EXPECT_EQ(popup->currentItem(), popup->topLevelItem(249));
}

TEST_F(CodeAssistTest, TypingFiltersByPrefixAndBackspaceBringsThemBack)
{
    SetText(QStringLiteral("SELECT * FROM "));
    memo->SetRowCol(0, 14);
    TqzCodeAssist* popup = Open(ListSource({{QStringLiteral("EMP"), {}, 45},
                                            {QStringLiteral("emp_hist"), {}, 45},
                                            {QStringLiteral("DEPT"), {}, 45}}));
    ASSERT_NE(popup, nullptr);
    Key(popup, Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(popup->topLevelItemCount(), 2); // case does not matter
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM e"));
    Key(popup, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(popup->topLevelItemCount(), 0);
    EXPECT_EQ(memo->CodeAssist, popup); // an empty list keeps the popup open
    Key(popup, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(popup->topLevelItemCount(), 2);
    EXPECT_EQ(popup->Buffer(), QStringLiteral("e"));
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM e"));
}

TEST_F(CodeAssistTest, CommaReplacesThePartlyTypedWordAndFollowsIt)
{
    SetText(QStringLiteral("SELECT em FROM x"));
    memo->SetRowCol(0, 9);
    TqzCodeAssist* popup =
        Open(ListSource({{QStringLiteral("EMPNO"), {}, 138}, {QStringLiteral("EMP_HIST"), {}, 138}}),
             QStringLiteral("em"));
    ASSERT_NE(popup, nullptr);
    Key(popup, Qt::Key_Comma, QStringLiteral(","));
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT EMPNO, FROM x"));
    EXPECT_EQ(memo->CodeAssist, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CodeAssistTest, EnterInsertsWithoutALineBreak)
{
    SetText(QStringLiteral("SELECT * FROM d"));
    memo->SetRowCol(0, 15);
    TqzCodeAssist* popup =
        Open(ListSource({{QStringLiteral("DEPT"), {}, 45}, {QStringLiteral("DUAL"), {}, 45}}),
             QStringLiteral("d"));
    ASSERT_NE(popup, nullptr);
    Key(popup, Qt::Key_Down);
    Key(popup, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM DUAL"));
    EXPECT_EQ(memo->ListCount(), 1);
}

TEST_F(CodeAssistTest, AcceptingOnAReadOnlyEditorLeavesItsText)
{
    SetText(QStringLiteral("SELECT * FROM d"));
    memo->SetRowCol(0, 15);
    memo->SetReadOnly(true);
    TqzCodeAssist* popup =
        Open(ListSource({{QStringLiteral("DEPT"), {}, 45}, {QStringLiteral("DUAL"), {}, 45}}));
    ASSERT_NE(popup, nullptr);
    Key(popup, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM d"));
    EXPECT_EQ(memo->CodeAssist, nullptr);
}

TEST_F(CodeAssistTest, OneCandidateIsAcceptedAtOnce)
{
    SetText(QStringLiteral("SELECT * FROM de"));
    memo->SetRowCol(0, 16);
    EXPECT_EQ(Open(ListSource({{QStringLiteral("DEPT"), {}, 45}, {QStringLiteral("EMP"), {}, 45}}),
                   QStringLiteral("de")),
              nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT * FROM DEPT"));
}

TEST_F(CodeAssistTest, QuotingFollowsUseLowerNameButNeverQuotesReservedWords)
{
    struct Case
    {
        const char* caption;
        bool useLowerName;
        const char* inserted;
    } cases[] = {
        {"MixedCase", true, "\"MixedCase\""},
        {"MixedCase", false, "MixedCase"},
        {"UPPER", true, "UPPER"},
        {"A-B", true, "\"A-B\""},
        {"A B", true, "\"A B\""},
        {"A=B", true, "\"A=B\""},
        {"a\"b", true, "\"a\"\"b\""},
        {"Dual", true, "Dual"}, // a reserved word
    };
    for (const Case& c : cases) {
        SetText(QStringLiteral("x "));
        memo->SetRowCol(0, 2);
        const QString caption = QString::fromUtf8(c.caption);
        TqzCodeAssist* popup =
            Open(ListSource({{caption, {}, 45}, {QStringLiteral("zz"), {}, 45}}), QString(), c.useLowerName);
        ASSERT_NE(popup, nullptr) << c.caption;
        Key(popup, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(memo->Text(), QStringLiteral("x ") + QString::fromUtf8(c.inserted) + QStringLiteral(" "))
            << c.caption;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CodeAssistTest, LeftAtThePrefixStartClosesAndMovesTheCaret)
{
    SetText(QStringLiteral("SELECT e"));
    memo->SetRowCol(0, 8);
    TqzCodeAssist* popup =
        Open(ListSource({{QStringLiteral("EMP"), {}, 45}, {QStringLiteral("ENAME"), {}, 45}}),
             QStringLiteral("e"));
    ASSERT_NE(popup, nullptr);
    Key(popup, Qt::Key_Left);
    EXPECT_EQ(memo->CodeAssist, popup); // the buffer's caret moved first
    EXPECT_EQ(memo->Col(), 7);
    Key(popup, Qt::Key_Left);
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->Col(), 6);
}

TEST_F(CodeAssistTest, EscapeClosesAndKeepsTheSizeForTheNextPopup)
{
    TqzCodeAssist* popup = Open(Numbered(5));
    ASSERT_NE(popup, nullptr);
    popup->resize(320, 180);
    popup->setColumnWidth(0, 111);
    Key(popup, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->CASize.Width, 320);
    EXPECT_EQ(memo->CASize.Height, 180);
    EXPECT_EQ(memo->CASize.ColumnWidth.value(0), 111);
    TqzCodeAssist* next = Open(Numbered(5));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size(), QSize(320, 180));
    EXPECT_EQ(next->columnWidth(0), 111);
}

TEST_F(CodeAssistTest, ColumnHeadingsShowWhenTheSourceGivesThem)
{
    class Titled : public ListSource
    {
    public:
        using ListSource::ListSource;
        QString CaptionTitle() const override { return QStringLiteral("列名"); }
        QString SubItemTitle() const override { return QStringLiteral("データ型"); }
    };
    TqzCodeAssist* plain = Open(Numbered(3));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isHeaderHidden());
    TqzCodeAssist* titled = Open(Titled({{QStringLiteral("A"), {}, 138}, {QStringLiteral("B"), {}, 138}}));
    ASSERT_NE(titled, nullptr);
    EXPECT_FALSE(titled->isHeaderHidden());
    EXPECT_EQ(titled->headerItem()->text(1), QStringLiteral("データ型"));
}

TEST_F(CodeAssistTest, NearTheRightEdgeOfANarrowEditorItMovesLeftAndShrinks)
{
    host->resize(300, 300);
    QApplication::processEvents();
    auto* popup = new TqzCodeAssist(memo, host.get(), 250, 20);
    EXPECT_EQ(popup->width(), memo->width());
    EXPECT_EQ(popup->height(), 150);
    EXPECT_EQ(popup->x(), 250 - (250 + memo->width() - memo->width() + 30));
    delete popup;
}

TEST_F(CodeAssistTest, ClickingTheEditorClosesThePopup)
{
    SetText(QStringLiteral("SELECT"));
    TqzCodeAssist* popup = Open(Numbered(5));
    ASSERT_NE(popup, nullptr);
    const QPoint p(memo->LeftMargin() + 2, memo->TopMargin() + 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, memo->viewport()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    EXPECT_EQ(memo->CodeAssist, nullptr);
}

} // namespace
