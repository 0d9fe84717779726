// The PROFILE editor on the sample database as QSADMIN: the sixteen limits of a new profile,
// a profile loaded, altered and read back, the PRIVATE_SGA kilobytes and bytes, no change
// found, a failed create that keeps the window new, the source page's drop and create, delete
// with CASCADE, the script output, the users list's New, and hostile names.

#include "accounteditorfixture.h"

#include "admin/fprofile.h"
#include "admin/fusrlist.h"
#include "common/qzsub.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QBuffer>
#include <QGroupBox>

namespace {

class ProfileEditorTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
        WorkExecutionWindow(true);
    }
    TfrmProfile* OpenProfile(const QString& name)
    {
        return qobject_cast<TfrmProfile*>(w->OpenObject(otProfile, QString(), name, omDefine));
    }
    QString LimitOf(const QString& profile, const QString& resource)
    {
        const QStringList rows =
            Rows("QSADMIN", "SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = " + QuoteLiteral(profile) +
                                " AND RESOURCE_NAME = " + QuoteLiteral(resource));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }
    static void Choose(TqzComboBox* box, const QString& text)
    {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }
    static ScriptedPrompter::Answer Yes()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }

    TfrmObject* w = nullptr;
};

TEST(ProfileSga, KilobytesShownForWholeKilobytesAndBytesOtherwise)
{
    struct Case
    {
        const char* Bytes;
        const char* Shown;
        bool InBytes;
        const char* Written;
    } cases[] = {
        {"10240", "10", false, "10K"},
        {"1000", "1000", true, "1000"},
        {"1024", "1", false, "1K"},
        {"DEFAULT", "DEFAULT", false, "DEFAULT"},
        {"UNLIMITED", "UNLIMITED", false, "UNLIMITED"},
        {"0", "0", false, "0"},
    };
    for (const Case& c : cases) {
        bool inBytes = true;
        const QString shown = ProfileSgaText(c.Bytes, &inBytes);
        EXPECT_EQ(shown, c.Shown) << c.Bytes;
        EXPECT_EQ(inBytes, c.InBytes) << c.Bytes;
        EXPECT_EQ(ProfileSgaValue(shown, inBytes), c.Written) << c.Bytes;
    }
    // Typed by the user: kilobytes, a fraction without a suffix.
    EXPECT_EQ(ProfileSgaValue("0.5", false), "0.5");
    EXPECT_EQ(ProfileSgaValue("12", false), "12K");
}

TEST_F(ProfileEditorTest, ANewProfileWritesEveryLimitAndIsCreatedAndReadBack)
{
    TfrmProfile* editor = OpenProfile(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "PROFILE - 新規");
    Retype(editor->txtName(), "new_prof");
    QStringList expected{"CREATE PROFILE NEW_PROF LIMIT"};
    for (const char* resource :
         {"SESSIONS_PER_USER", "CPU_PER_SESSION", "CONNECT_TIME", "IDLE_TIME", "LOGICAL_READS_PER_SESSION",
          "PRIVATE_SGA", "COMPOSITE_LIMIT", "CPU_PER_CALL", "LOGICAL_READS_PER_CALL", "FAILED_LOGIN_ATTEMPTS",
          "PASSWORD_LOCK_TIME", "PASSWORD_LIFE_TIME", "PASSWORD_REUSE_TIME", "PASSWORD_REUSE_MAX",
          "PASSWORD_GRACE_TIME", "PASSWORD_VERIFY_FUNCTION"})
        expected << QString::fromLatin1(resource) + " DEFAULT";
    expected << "/";
    EXPECT_EQ(editor->BuildScript(), expected);

    Choose(editor->Limit("SESSIONS_PER_USER"), "4");
    Choose(editor->Limit("PRIVATE_SGA"), "10");
    Choose(editor->Limit("IDLE_TIME"), "UNLIMITED");
    Choose(editor->Limit("PASSWORD_VERIFY_FUNCTION"), "NULL");
    expected[1] = "SESSIONS_PER_USER 4";
    expected[4] = "IDLE_TIME UNLIMITED";
    expected[6] = "PRIVATE_SGA 10K";
    expected[16] = "PASSWORD_VERIFY_FUNCTION NULL";
    EXPECT_EQ(editor->BuildScript(), expected);
    editor->actCompile()->trigger();
    EXPECT_EQ(LimitOf("NEW_PROF", "SESSIONS_PER_USER"), "4") << executionLog.join('\n').toStdString();
    EXPECT_EQ(LimitOf("NEW_PROF", "PRIVATE_SGA"), "10240");
    EXPECT_EQ(LimitOf("NEW_PROF", "IDLE_TIME"), "UNLIMITED");
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "PROFILE - NEW_PROF @ " + w->DatabaseName());
    // Read back: 10240 bytes stand as 10 kilobytes.
    EXPECT_EQ(editor->Limit("PRIVATE_SGA")->currentText(), "10");
    EXPECT_EQ(editor->Limit("SESSIONS_PER_USER")->currentText(), "4");
    EXPECT_EQ(editor->Limit("CPU_PER_SESSION")->currentText(), "DEFAULT");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(ProfileEditorTest, BelowVersionEightThePasswordLimitsAreNeitherShownNorWritten)
{
    w = OpenWindow(QStringLiteral("QSADMIN"), QStringLiteral("7.3.4.0.0"));
    ASSERT_NE(w, nullptr);
    TfrmProfile* editor = OpenProfile(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->grpPassword()->isHidden());
    Retype(editor->txtName(), "OLD_PROF");
    const QStringList script = editor->BuildScript();
    EXPECT_EQ(script.size(), 11) << script.join('\n').toStdString();
    EXPECT_EQ(script.at(9), "LOGICAL_READS_PER_CALL DEFAULT");
}

TEST_F(ProfileEditorTest, AnExistingProfileIsAlteredByItsChangedLimitsOnly)
{
    TfrmProfile* editor = OpenProfile("TEA_STAFF");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Limit("FAILED_LOGIN_ATTEMPTS")->currentText(), "5");
    EXPECT_EQ(editor->Limit("IDLE_TIME")->currentText(), "30");
    EXPECT_EQ(editor->Limit("PRIVATE_SGA")->currentText(), "DEFAULT");
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        // Nothing changed: the apply is not even offered.
        EXPECT_TRUE(warn.texts().isEmpty());
    }
    Choose(editor->Limit("IDLE_TIME"), "45");
    Choose(editor->Limit("PRIVATE_SGA"), "20");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER PROFILE TEA_STAFF LIMIT", "IDLE_TIME 45", "PRIVATE_SGA 20K", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(LimitOf("TEA_STAFF", "IDLE_TIME"), "45") << executionLog.join('\n').toStdString();
    EXPECT_EQ(LimitOf("TEA_STAFF", "PRIVATE_SGA"), "20480");
    EXPECT_EQ(LimitOf("TEA_STAFF", "FAILED_LOGIN_ATTEMPTS"), "5");

    // Typed back to what was loaded: no change found.
    Choose(editor->Limit("IDLE_TIME"), "46");
    Choose(editor->Limit("IDLE_TIME"), "45");
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    }
}

TEST_F(ProfileEditorTest, AnEmptiedLimitBoxWritesNoValueLessLimit)
{
    // A new profile: the empty box is left out of the CREATE.
    TfrmProfile* created = OpenProfile(QString());
    ASSERT_NE(created, nullptr);
    Retype(created->txtName(), "EMPTY_PROF");
    Choose(created->Limit("CONNECT_TIME"), "");
    Choose(created->Limit("IDLE_TIME"), "12");
    const QStringList create = created->BuildScript();
    EXPECT_EQ(create.filter("CONNECT_TIME"), QStringList()) << create.join('\n').toStdString();
    created->actCompile()->trigger();
    EXPECT_EQ(LimitOf("EMPTY_PROF", "IDLE_TIME"), "12") << executionLog.join('\n').toStdString();
    EXPECT_EQ(LimitOf("EMPTY_PROF", "CONNECT_TIME"), "DEFAULT");

    // An existing limit emptied: the ALTER puts it back to DEFAULT.
    TfrmProfile* editor = OpenProfile("TEA_STAFF");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Limit("IDLE_TIME")->currentText(), "30");
    Choose(editor->Limit("IDLE_TIME"), "");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER PROFILE TEA_STAFF LIMIT", "IDLE_TIME DEFAULT", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(LimitOf("TEA_STAFF", "IDLE_TIME"), "DEFAULT") << executionLog.join('\n').toStdString();
    EXPECT_EQ(LimitOf("TEA_STAFF", "FAILED_LOGIN_ATTEMPTS"), "5");
}

TEST_F(ProfileEditorTest, APrivateSgaInBytesStaysInBytesThroughTheSourcePage)
{
    Execute("QSADMIN", {"CREATE PROFILE BYTE_PROF LIMIT PRIVATE_SGA 10K",
                        "ALTER PROFILE BYTE_PROF LIMIT CPU_PER_CALL 7"});
    // A byte count no whole number of kilobytes gives (as another tool may have set it).
    Execute("QSADMIN", {"CREATE PROFILE ODD_PROF LIMIT PRIVATE_SGA 1000"});
    TfrmProfile* editor =
        qobject_cast<TfrmProfile*>(w->OpenObject(otProfile, QString(), "ODD_PROF", omSource));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Limit("PRIVATE_SGA")->currentText(), "1000");
    const QStringList source = MemoLines(editor);
    EXPECT_TRUE(source.contains("PRIVATE_SGA 1000")) << source.join('\n').toStdString();
    // Applied from the source page: dropped and created again with the same bytes.
    const QStringList script = editor->BuildScript();
    ASSERT_GE(script.size(), 4);
    EXPECT_EQ(script.mid(0, 3), (QStringList{"DROP PROFILE ODD_PROF", "/", "CREATE PROFILE ODD_PROF LIMIT"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(LimitOf("ODD_PROF", "PRIVATE_SGA"), "1000") << executionLog.join('\n').toStdString();

    TfrmProfile* kb = OpenProfile("BYTE_PROF");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->Limit("PRIVATE_SGA")->currentText(), "10");
    EXPECT_EQ(kb->Limit("CPU_PER_CALL")->currentText(), "7");
}

TEST_F(ProfileEditorTest, AFailedCreateKeepsTheWindowNewWithItsValues)
{
    TfrmProfile* editor = OpenProfile(QString());
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "TEA_STAFF"); // exists already: ORA-02379
    Choose(editor->Limit("CONNECT_TIME"), "99");
    editor->actCompile()->trigger();
    EXPECT_TRUE(executionLog.join('\n').contains("ORA-02379")) << executionLog.join('\n').toStdString();
    EXPECT_TRUE(editor->IsNew());
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->Limit("CONNECT_TIME")->currentText(), "99");
    EXPECT_EQ(LimitOf("TEA_STAFF", "CONNECT_TIME"), "DEFAULT");
}

TEST_F(ProfileEditorTest, DeleteAsksForCascadeAndAProfileInUseNeedsIt)
{
    Execute("QSADMIN", {"CREATE PROFILE USED_PROF LIMIT IDLE_TIME 5",
                        "CREATE USER PROF_USER IDENTIFIED BY \"pw\" PROFILE USED_PROF"});
    TfrmProfile* editor = OpenProfile("USED_PROF");
    ASSERT_NE(editor, nullptr);
    {
        const ScriptedPrompter answers(Yes());
        editor->actDelete()->trigger();
        ASSERT_EQ(answers.count(), 2) << answers.texts().join('|').toStdString();
        EXPECT_TRUE(answers.texts().at(1).contains("ORA-02382"));
    }
    EXPECT_EQ(LimitOf("USED_PROF", "IDLE_TIME"), "5");
    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            const QList<QCheckBox*> checks = box.findChildren<QCheckBox*>();
            for (QCheckBox* check : checks) {
                EXPECT_EQ(check->text(), "CASCADE オプション");
                check->setChecked(true);
            }
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(LimitOf("USED_PROF", "IDLE_TIME"), "<none>");
    EXPECT_EQ(Rows("QSADMIN", "SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'PROF_USER'"),
              QStringList{"DEFAULT"});
}

TEST_F(ProfileEditorTest, ScriptOutputWritesTheCreateStatementAndNothingForAMissingProfile)
{
    const auto script = [this](const QString& name) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputScript(otProfile, QString(), name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    };
    const QString text = script("TEA_STAFF");
    EXPECT_TRUE(text.startsWith("CREATE PROFILE TEA_STAFF LIMIT\r\nSESSIONS_PER_USER 3\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("FAILED_LOGIN_ATTEMPTS 5\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("/\r\n")) << text.toStdString();
    EXPECT_TRUE(script("NO_SUCH_PROFILE").isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(Editors<TfrmProfile>().isEmpty());
}

TEST_F(ProfileEditorTest, TheUsersListOpensTheProfileEditorFromItsProfilePage)
{
    auto* list = OpenFromMenu<TfrmUserList>("actAdminUser");
    ASSERT_NE(list, nullptr);
    QTabBar* tabs = list->pagUsrList()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->Action("actNew")->isEnabled(); }));
    list->Action("actNew")->trigger();
    QApplication::processEvents();
    const QList<TfrmProfile*> editors = Editors<TfrmProfile>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(editors.first()->IsNew());
}

TEST_F(ProfileEditorTest, HostileNamesAreCreatedAlteredAndDroppedByTheirQuotedNames)
{
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        const QString name = h.name();
        TfrmProfile* editor = OpenProfile(QString());
        ASSERT_NE(editor, nullptr);
        editor->txtName()->SetTextAsIs(name);
        Choose(editor->Limit("IDLE_TIME"), "11");
        EXPECT_EQ(editor->BuildScript().first(), "CREATE PROFILE " + h.quoted() + " LIMIT");
        editor->actCompile()->trigger();
        EXPECT_EQ(LimitOf(name, "IDLE_TIME"), "11") << executionLog.join('\n').toStdString();
        Choose(editor->Limit("IDLE_TIME"), "12");
        editor->actCompile()->trigger();
        EXPECT_EQ(LimitOf(name, "IDLE_TIME"), "12");
        const ScriptedPrompter yes(Yes());
        editor->actDelete()->trigger();
        EXPECT_EQ(LimitOf(name, "IDLE_TIME"), "<none>");
        QApplication::processEvents();
    }
}

} // namespace
