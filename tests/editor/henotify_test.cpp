#include "editor/editorfountain.h"
#include "editor/henotify.h"

#include "platform/settings/settingsstore.h"
#include "support/testenv.h"

#include <QSettings>

#include <algorithm>

namespace {

struct Listener
{
    int calls = 0;
    TEditorObject* lastSender = nullptr;
    void OnChanged(TEditorObject* sender)
    {
        ++calls;
        lastSender = sender;
    }
};

class Owner : public TEditorObject
{
};

TEST(NotifyPersistent, BatchesChangesAndIgnoresItsOwnSender)
{
    TNotifyPersistent p;
    int calls = 0;
    p.OnChange = [&](TEditorObject* s) {
        EXPECT_EQ(s, &p);
        ++calls;
    };
    p.Changed();
    EXPECT_EQ(calls, 1);
    p.BeginUpdate();
    p.Changed();
    p.Changed();
    EXPECT_EQ(calls, 1);
    p.EndUpdate();
    EXPECT_EQ(calls, 2);
    p.ChangedProc(&p);
    EXPECT_EQ(calls, 2);
    TNotifyPersistent other;
    p.ChangedProc(&other);
    EXPECT_EQ(calls, 3);
    // An unpaired EndUpdate silences the object until it is balanced again.
    p.EndUpdate();
    EXPECT_EQ(calls, 3);
    p.Changed();
    EXPECT_EQ(calls, 3);
}

TEST(NotifyEventList, CallsEveryListenerOncePerBatchWithTheOwnerAsSender)
{
    Owner owner;
    TNotifyEventList list(&owner);
    Listener a, b;
    list.Add(NotifyMethod(&a, &Listener::OnChanged));
    list.Add(NotifyMethod(&b, &Listener::OnChanged));
    TNotifyPersistent source1, source2;
    source1.OnChange = [&](TEditorObject* s) { list.ChangedProc(s); };
    source2.OnChange = [&](TEditorObject* s) { list.ChangedProc(s); };

    list.BeginUpdate();
    source1.Changed();
    source2.Changed();
    source1.Changed();
    list.EndUpdate();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(a.lastSender, &owner);
}

TEST(NotifyEventList, DuplicateHandlersAreCalledTwiceAndRemovedOneAtATime)
{
    Owner owner;
    TNotifyEventList list(&owner);
    Listener a;
    list.Add(NotifyMethod(&a, &Listener::OnChanged));
    list.Add(NotifyMethod(&a, &Listener::OnChanged));
    list.Changed();
    EXPECT_EQ(a.calls, 2);
    list.Remove(NotifyMethod(&a, &Listener::OnChanged));
    EXPECT_EQ(list.Count(), 1);
    list.Changed();
    EXPECT_EQ(a.calls, 3);
    Listener other;
    list.Remove(NotifyMethod(&other, &Listener::OnChanged)); // not registered: nothing
    EXPECT_EQ(list.Count(), 1);
}

TEST(FileExtComponent, FindsExtensionsInAnyCase)
{
    struct Component : TFileExtComponent
    {
    } c;
    c.SetFileExtList({QStringLiteral(".sql"), QStringLiteral(".PKB"), QStringLiteral(".Sql")});
    EXPECT_EQ(c.FileExtList().size(), 2);
    EXPECT_TRUE(c.HasExt(QStringLiteral(".SQL")));
    EXPECT_TRUE(c.HasExt(QStringLiteral(".pkb")));
    EXPECT_FALSE(c.HasExt(QStringLiteral(".txt")));
}

// Whatever path the sort takes (nothing to move, a few entries moved back, a full sort), the
// result is the stable case-insensitive order.
TEST(SortCaseInsensitive, GivesTheStableCaseInsensitiveOrder)
{
    QStringList many;
    for (int i = 40; i > 0; --i)
        many << QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0'));
    const struct
    {
        const char* Name;
        QStringList Words;
    } cases[] = {
        {"empty", {}},
        {"one", {QStringLiteral("x")}},
        {"in order", {QStringLiteral("ABS"), QStringLiteral("add_months"), QStringLiteral("ADMIN")}},
        {"one pair out of place",
         {QStringLiteral("UNION"), QStringLiteral("URL"), QStringLiteral("UPPER"), QStringLiteral("USER")}},
        {"last word first",
         {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("A")}},
        {"underscore between letters",
         {QStringLiteral("ABCD"), QStringLiteral("ABC_D"), QStringLiteral("ABCE")}},
        {"equal but for case keep their order",
         {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("A"),
          QStringLiteral("b")}},
        {"reversed, more than a few out of place", many},
    };
    const auto before = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    for (const auto& c : cases) {
        QStringList expected = c.Words;
        std::stable_sort(expected.begin(), expected.end(), before);
        QStringList sorted = c.Words;
        SortCaseInsensitive(sorted);
        EXPECT_EQ(sorted, expected) << c.Name;
    }
}

TEST(SortedCaseInsensitive, KeepsTheFirstOfWordsEqualButForCase)
{
    EXPECT_EQ(SortedCaseInsensitive({QStringLiteral("sum"), QStringLiteral("Abs"), QStringLiteral("SUM"),
                                     QStringLiteral("ABS"), QStringLiteral("avg")}),
              (QStringList{QStringLiteral("Abs"), QStringLiteral("avg"), QStringLiteral("sum")}));
}

TEST(HexStrings, SplitsIntoLinesOf64DigitsAndReadsMalformedPairsAsZero)
{
    QByteArray bytes;
    for (int i = 0; i < 33; ++i)
        bytes.append(char(i * 7));
    QStringList lines;
    StreamToHexStrings(bytes, lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 64);
    EXPECT_EQ(lines[1], QStringLiteral("E0"));
    EXPECT_EQ(HexStringsToStream(lines), bytes);
    EXPECT_EQ(HexStringsToStream({QStringLiteral("0AZZ1")}), QByteArray("\x0a\x00\x01", 3));
}

class StreamStorage : public TempFoldersTest
{
};

TEST_F(StreamStorage, IniKeepsCountAndDeletesStaleLines)
{
    const QString ini = folders.root() + QStringLiteral("/store.ini");
    WriteStreamToIni(QByteArray(33, 'x'), ini, QStringLiteral("S"), QStringLiteral("I"));
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value(QStringLiteral("S/I_c")).toString(), QStringLiteral("2"));
        EXPECT_TRUE(s.contains(QStringLiteral("S/I_d1")));
    }
    WriteStreamToIni(QByteArray(1, 'y'), ini, QStringLiteral("S"), QStringLiteral("I"));
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value(QStringLiteral("S/I_c")).toString(), QStringLiteral("1"));
        EXPECT_FALSE(s.contains(QStringLiteral("S/I_d1")));
    }
    EXPECT_EQ(ReadStreamFromIni(ini, QStringLiteral("S"), QStringLiteral("I")), QByteArray(1, 'y'));
    WriteStreamToIni(QByteArray(), ini, QStringLiteral("S"), QStringLiteral("I"));
    QSettings s(ini, QSettings::IniFormat);
    EXPECT_FALSE(s.contains(QStringLiteral("S/I_c")));
    EXPECT_FALSE(s.contains(QStringLiteral("S/I_d0")));
}

TEST_F(StreamStorage, ComponentsSaveAndLoadTheirProperties)
{
    const QString ini = folders.root() + QStringLiteral("/fountain.ini");
    TEditorFountain saved;
    saved.Commenter = QStringLiteral("--");
    saved.Colors()->Comment()->SetColor(Qt::darkGreen);
    saved.WriteIni(ini, QStringLiteral("Fountain"), QStringLiteral("Sql"));
    saved.WriteReg(QStringLiteral("\\Software\\Test"), QStringLiteral("Fountain"), QStringLiteral("Sql"));

    TEditorFountain fromIni;
    fromIni.ReadIni(ini, QStringLiteral("Fountain"), QStringLiteral("Sql"));
    EXPECT_EQ(fromIni.Commenter, QStringLiteral("--"));
    EXPECT_EQ(fromIni.Colors()->Comment()->Color(), QColor(Qt::darkGreen));
    TEditorFountain fromReg;
    fromReg.ReadReg(QStringLiteral("\\Software\\Test"), QStringLiteral("Fountain"), QStringLiteral("Sql"));
    EXPECT_EQ(fromReg.Commenter, QStringLiteral("--"));

    // A missing entry leaves the component as it was.
    TEditorFountain untouched;
    untouched.Commenter = QStringLiteral("#");
    untouched.ReadIni(ini, QStringLiteral("Fountain"), QStringLiteral("None"));
    untouched.ReadReg(QStringLiteral("\\Software\\Test"), QStringLiteral("Fountain"), QStringLiteral("None"));
    EXPECT_EQ(untouched.Commenter, QStringLiteral("#"));
}

TEST_F(StreamStorage, RegistryHoldsOneBinaryValue)
{
    const QByteArray bytes("\x00\x01\xff", 3);
    WriteStreamToReg(bytes, QStringLiteral("\\Software\\Test"), QStringLiteral("Editor"),
                     QStringLiteral("Stream"));
    const auto v = SettingsStore::currentUser().value(QStringLiteral("\\Software\\Test\\Editor"),
                                                      QStringLiteral("Stream"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->kind, SettingsValueKind::Binary);
    EXPECT_EQ(ReadStreamFromReg(QStringLiteral("\\Software\\Test"), QStringLiteral("Editor"),
                                QStringLiteral("Stream")),
              bytes);
    EXPECT_TRUE(ReadStreamFromReg(QStringLiteral("\\Software\\Test"), QStringLiteral("Editor"),
                                  QStringLiteral("None"))
                    .isEmpty());
}

} // namespace
