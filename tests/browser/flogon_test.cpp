// The logon dialog driven through its prompter: the saved logon list in the settings, the
// passwords in the secret store, and the loop that offers the dialog again after a failure.

#include "browser/flogon.h"
#include "browser/fobjectlogon.h"
#include "browser/qzobjectsession.h"
#include "browser/savedlogons.h"

#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzlogonahead.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"
#include "shell/eabort.h"
#include "shell/qzwinreg.h"

#include "logonsettings.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace LogonSettings;

// Answers message boxes with OK (recording their texts) and each logon dialog with the next
// scripted step; a logon dialog beyond the script fails the test.
class DialogScript
{
public:
    using Step = std::function<void(TfrmLogon&)>;

    DialogScript()
    {
        m_previous = SetPrompter([this](QDialog& dialog) { return Answer(dialog); });
    }
    ~DialogScript() { SetPrompter(std::move(m_previous)); }

    DialogScript& Then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    bool Finished() const { return m_steps.empty(); }

    QStringList messages;
    int logonDialogs = 0;

private:
    int Answer(QDialog& dialog)
    {
        if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
            messages << box->text();
            return IDOK;
        }
        auto* logon = qobject_cast<TfrmLogon*>(&dialog);
        if (!logon) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        ++logonDialogs;
        if (m_steps.empty()) {
            ADD_FAILURE() << "logon dialog beyond the script";
            return QDialog::Rejected;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        logon->setResult(QDialog::Rejected);
        step(*logon);
        return logon->result();
    }

    TqzPrompter m_previous;
    std::deque<Step> m_steps;
};

struct Saved
{
    Saved(QString key_, QString user_, QString database_, QString comment_ = {}, int mode_ = 0,
          QString os_ = QStringLiteral("0"), QString charSet_ = {}, int accessPoint_ = 0,
          TColor background_ = clBtnFace, QString password_ = {})
        : key(std::move(key_))
        , user(std::move(user_))
        , database(std::move(database_))
        , comment(std::move(comment_))
        , mode(mode_)
        , os(std::move(os_))
        , charSet(std::move(charSet_))
        , accessPoint(accessPoint_)
        , background(background_)
        , password(std::move(password_))
    {
    }

    QString key;
    QString user;
    QString database;
    QString comment;
    int mode;
    QString os;
    QString charSet;
    int accessPoint;
    TColor background;
    QString password; // written to the secret store
};

int RowCount(const TfrmLogon& dialog)
{
    return dialog.lstUserID->model()->rowCount();
}

// Selects a row of the saved logon list as a click does.
void SelectRow(TfrmLogon& dialog, int row)
{
    dialog.lstUserID->setCurrentIndex(dialog.lstUserID->model()->index(row, 0));
}

QStringList RowCaptions(const TfrmLogon& dialog)
{
    QStringList out;
    const SavedLogonList& list = dialog.SavedLogons();
    for (int i = 0; i < RowCount(dialog); ++i) {
        const SavedLogon& row = list.At(i);
        // What the list shows: the user ID and the database.
        const QAbstractItemModel* model = dialog.lstUserID->model();
        EXPECT_EQ(model->index(i, 0).data().toString(), row.UserID);
        EXPECT_EQ(model->index(i, 1).data().toString(), row.Database);
        out << row.KeyName + QLatin1Char(':') + row.UserID + QLatin1Char('@') + row.Database;
    }
    return out;
}

void Fill(TfrmLogon& dialog, const QString& user, const QString& password, const QString& database)
{
    dialog.txtUserID->setText(user);
    dialog.txtPassword->setText(password);
    dialog.cmbDatabase->setEditText(database);
}

void PressOk(TfrmLogon& dialog)
{
    ASSERT_TRUE(dialog.btnOk->isEnabled());
    dialog.btnOk->click();
}

void PressCancel(TfrmLogon& dialog)
{
    dialog.btnCancel->click();
}

class LogonDialogTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        auto store = std::make_unique<MemorySecretStore>();
        secrets = store.get();
        SecretStore::setInstance(std::move(store));
        ResetPasswordStoreNotice();
        InitializeCommonServices();
        SetPasswordStoreNoticeHandler([this](const QString& text) { notices << text; });
        SetNetServiceNamesSource([this](QStringList& names) { names = netServiceNames; });
        SetLogonPerformer([this](const TqzObjectLogon& logon) {
            logons.push_back(logon);
            if (failures > 0) {
                --failures;
                throw EDatabaseError::ora(1017, QStringLiteral("invalid username/password; logon denied"));
            }
        });
    }

    void TearDown() override
    {
        SetLogonPerformer(nullptr);
        SetNetServiceNamesSource(nullptr);
        SetColorPicker(nullptr);
        SetLogonImporter(nullptr);
        SetPasswordStoreNoticeHandler(nullptr);
        TqzWindowRegistry::instance().Clear();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    void Save(const Saved& saved)
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabaseKey + QLatin1Char('\\') + saved.key, true));
        reg.WriteString(QStringLiteral("UserID"), saved.user);
        reg.WriteString(QStringLiteral("Database"), saved.database);
        reg.WriteString(QStringLiteral("Comment"), saved.comment);
        reg.WriteString(QStringLiteral("Password"), QString());
        reg.WriteInteger(QStringLiteral("Mode"), saved.mode);
        reg.WriteString(QStringLiteral("OS"), saved.os);
        if (!saved.charSet.isEmpty())
            reg.WriteString(QStringLiteral("CharSet"), saved.charSet);
        reg.WriteInteger(QStringLiteral("AccessPoint"), saved.accessPoint);
        reg.WriteInteger(QStringLiteral("BackgroundColor"), static_cast<int>(saved.background));
        reg.CloseKey();
        if (!saved.password.isEmpty())
            secrets->write(TfrmLogon::SecretKey(saved.user, saved.database, saved.mode), saved.password);
    }

    void WriteLast(const QString& name, const QString& value)
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabaseKey, true));
        reg.WriteString(name, value);
        reg.CloseKey();
    }

    QStringList SavedKeys()
    {
        TqzRegistry reg;
        if (!reg.OpenKeyReadOnly(kDatabaseKey))
            return {};
        return reg.GetKeyNames();
    }

    // The command line's logon: a user with a password, no dialog.
    static TqzLogonRequest CommandLine(const QString& user, const QString& password, const QString& database)
    {
        TqzLogonRequest request;
        request.UserID = user;
        request.Password = password;
        request.DBName = database;
        request.AutoPass = true;
        return request;
    }

    bool Logon(const TqzLogonRequest& r = {})
    {
        return TfrmLogon::ShowWindow(r.DBName, r.UserID, r.Password, r.Mode, r.CharSet, r.OS, r.AutoPass,
                                     r.AcsPoint);
    }

    MemorySecretStore* secrets = nullptr;
    QStringList netServiceNames{QStringLiteral("ORCL"), QStringLiteral("PROD.EXAMPLE")};
    std::vector<TqzObjectLogon> logons;
    int failures = 0;
    QStringList notices;
};

TEST_F(LogonDialogTest, FirstStartOffersEmptyBoxesAndTheNetServiceNamesThenTheSampleDatabase)
{
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "ログオン");
        EXPECT_EQ(RowCount(dialog), 0);
        EXPECT_EQ(dialog.txtUserID->text(), "");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "");
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "UTF8");
        EXPECT_EQ(dialog.cmbCharacterSet->count(), 30);
        EXPECT_EQ(dialog.cbxPersonalColor->Selected(), clBtnFace);
        EXPECT_EQ(dialog.cbxPersonalColor->count(), 11);
        EXPECT_FALSE(dialog.chkSave->isChecked());
        QStringList items;
        for (int i = 0; i < dialog.cmbDatabase->count(); ++i)
            items << dialog.cmbDatabase->itemText(i);
        EXPECT_EQ(items, QStringList({"ORCL", "PROD.EXAMPLE", "sample:"}));
        // Nothing to log on with yet.
        EXPECT_FALSE(dialog.btnOk->isEnabled());
        // With the list empty, what is typed goes into the user box.
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (const char c : {'s', 'c', 'o', 't', 't'})
            QTest::keyClick(dialog.windowHandle(), c);
        EXPECT_EQ(dialog.txtUserID->text(), "scott");
        PressCancel(dialog);
    });
    EXPECT_FALSE(Logon());
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(logons.empty());
    EXPECT_TRUE(SavedKeys().isEmpty());
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "<no key>");
}

TEST_F(LogonDialogTest, SavedOrderDropsUnknownNamesAndAppendsKeysItDoesNotName)
{
    for (const char* key : {"DB000", "DB001", "DB002", "DB003"})
        Save({key, QStringLiteral("U_") + key, QStringLiteral("ORCL")});
    // DB009 has no key; DB002 stands twice and keeps its last place; "db003" names DB003.
    WriteLast("Sort", "DB002\r\nDB009\r\ndb003\r\nDB000\r\nDB002\r\n");

    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(RowCaptions(dialog), QStringList({"DB003:U_DB003@ORCL", "DB000:U_DB000@ORCL",
                                                    "DB002:U_DB002@ORCL", "DB001:U_DB001@ORCL"}));
        PressCancel(dialog);
    });
    Logon();
    EXPECT_TRUE(script.Finished());
}

TEST_F(LogonDialogTest, WithoutSortTheKeysComeInTheirOwnOrder)
{
    Save({"DB001", "B", "ORCL"});
    Save({"DB000", "A", "ORCL"});
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(RowCaptions(dialog), QStringList({"DB000:A@ORCL", "DB001:B@ORCL"}));
        PressCancel(dialog);
    });
    Logon();
}

TEST_F(LogonDialogTest, LoadingMatchesTheUserWithoutCaseAndTheLastMatchWins)
{
    Save({"DB000", "scott", "ORCL", "first", 0, "0", "JA16SJIS", 0, 14474460, "pw-lower"});
    Save({"DB001", "SCOTT", "orcl", "second", 2, "0", "WE8MSWIN1252", 1, 14524637, "pw-upper"});
    Save({"DB002", "SCOTT", "OTHER", "elsewhere", 1, "0", "ZHS16GBK", 0, 9498256, "pw-other"});
    WriteLast("UserID", "Scott");
    WriteLast("Database", "Orcl");
    WriteLast("CharSet", "UTF8");

    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "Scott");
        EXPECT_EQ(dialog.txtComment->text(), "second");
        EXPECT_EQ(dialog.txtPassword->text(), "pw-upper");
        EXPECT_EQ(dialog.cmbMode->currentIndex(), 2);
        EXPECT_EQ(dialog.cmbAccessPoint->currentIndex(), 1);
        EXPECT_EQ(dialog.cbxPersonalColor->Selected(), 14524637u);
        // The last values' character set is an item and wins over the saved logon's.
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "UTF8");
        PressCancel(dialog);
    });
    Logon();
    EXPECT_TRUE(script.Finished());
}

TEST_F(LogonDialogTest, SavingMatchesTheUserWithCase)
{
    struct Case
    {
        const char* typedUser;
        const char* updatedKey; // nullptr: a new entry
    };
    const Case cases[] = {{"SCOTT", "DB001"}, {"scott", "DB000"}, {"Scott", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedUser);
        TqzRegistry reg;
        reg.DeleteKey(kDatabaseKey);
        Save({"DB000", "scott", "ORCL", "lower"});
        Save({"DB001", "SCOTT", "ORCL", "upper"});

        DialogScript script;
        script.Then([&](TfrmLogon& dialog) {
            Fill(dialog, c.typedUser, "tiger", "orcl");
            dialog.txtComment->setText("changed");
            dialog.chkSave->setChecked(true);
            PressOk(dialog);
        });
        ASSERT_TRUE(Logon());
        if (c.updatedKey) {
            EXPECT_EQ(SavedKeys().size(), 2);
            EXPECT_EQ(ReadString(kDatabaseKey + "\\" + c.updatedKey, "Comment"), "changed");
            // The entry keeps its own user and database.
            EXPECT_EQ(ReadString(kDatabaseKey + "\\" + c.updatedKey, "Database"), "ORCL");
        } else {
            EXPECT_EQ(SavedKeys(), QStringList({"DB000", "DB001", "DB002"}));
            EXPECT_EQ(ReadString(kDatabaseKey + "\\DB002", "UserID"), "Scott");
            EXPECT_EQ(ReadString(kDatabaseKey + "\\DB002", "Database"), "orcl");
            EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "Comment"), "lower");
            EXPECT_EQ(ReadString(kDatabaseKey + "\\DB001", "Comment"), "upper");
        }
    }
}

TEST_F(LogonDialogTest, ANewEntryTakesTheFirstFreeNumber)
{
    struct Case
    {
        QStringList existing;
        QString expected;
    };
    QStringList thousand;
    for (int i = 0; i < 1000; ++i)
        thousand << QString::asprintf("DB%.3d", i);
    const Case cases[] = {{{}, "DB000"}, {{"DB000", "DB001", "DB003"}, "DB002"}, {thousand, "DB1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        {
            TqzRegistry reg;
            reg.DeleteKey(kDatabaseKey);
            // Straight into the store: a flush per key would make a thousand keys slow.
            SettingsStore& store = SettingsStore::currentUser();
            for (const QString& key : c.existing) {
                store.setValue(kDatabaseKey + "\\" + key, "UserID", SettingsValue::fromString("OTHER"));
                store.setValue(kDatabaseKey + "\\" + key, "Database", SettingsValue::fromString("X"));
            }
        }
        DialogScript script;
        script.Then([](TfrmLogon& dialog) {
            Fill(dialog, "SCOTT", "tiger", "ORCL");
            dialog.chkSave->setChecked(true);
            PressOk(dialog);
        });
        ASSERT_TRUE(Logon());
        EXPECT_EQ(ReadString(kDatabaseKey + "\\" + c.expected, "UserID"), "SCOTT");
        // The new entry is listed after the saved order.
        DialogScript next;
        next.Then([&](TfrmLogon& dialog) {
            const int last = RowCount(dialog) - 1;
            EXPECT_EQ(dialog.SavedLogons().At(last).KeyName, c.expected);
            PressCancel(dialog);
        });
        Logon();
    }
}

TEST_F(LogonDialogTest, MissingUserOrDatabaseIsToldAndTheDialogStaysOpen)
{
    DialogScript script;
    script.Then([&](TfrmLogon& dialog) {
        Fill(dialog, " \t", "tiger", "ORCL");
        dialog.actOkExecute();
        EXPECT_EQ(script.messages, QStringList({"ユーザー名を入力して下さい。"}));
        EXPECT_NE(dialog.result(), QDialog::Accepted);

        Fill(dialog, "  scott\t", " tiger ", "\t");
        dialog.actOkExecute();
        EXPECT_EQ(script.messages.value(1), "データベースを入力して下さい。");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.txtUserID->text(), "scott"); // trimmed in place

        // OS authentication needs no user.
        dialog.chkOS->setChecked(true);
        EXPECT_FALSE(dialog.txtUserID->isEnabled());
        EXPECT_EQ(dialog.txtUserID->text(), "");
        dialog.cmbDatabase->setEditText("ORCL");
        dialog.actOkExecute();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(Logon());
    EXPECT_EQ(script.messages.size(), 2);
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].UserID, "");
    EXPECT_EQ(logons[0].Database, "ORCL");
}

TEST_F(LogonDialogTest, AFailedLogonShowsTheErrorAndOffersTheValuesAgain)
{
    failures = 2;
    DialogScript script;
    script
        .Then([](TfrmLogon& dialog) {
            Fill(dialog, "scott", "wrong", "ORCL");
            dialog.cmbMode->setCurrentIndex(2);
            dialog.cmbCharacterSet->setCurrentText("JA16SJIS");
            dialog.cmbAccessPoint->setCurrentIndex(1);
            dialog.txtComment->setText("not handed on");
            dialog.cbxPersonalColor->SetSelected(15780518);
            PressOk(dialog);
        })
        .Then([](TfrmLogon& dialog) {
            EXPECT_EQ(dialog.txtUserID->text(), "scott");
            EXPECT_EQ(dialog.txtPassword->text(), "wrong");
            EXPECT_EQ(dialog.cmbDatabase->currentText(), "ORCL");
            EXPECT_EQ(dialog.cmbMode->currentIndex(), 2);
            EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "JA16SJIS");
            EXPECT_EQ(dialog.cmbAccessPoint->currentIndex(), 1);
            EXPECT_EQ(dialog.txtComment->text(), "");
            EXPECT_EQ(dialog.cbxPersonalColor->Selected(), clBtnFace);
            dialog.txtPassword->setText("still wrong");
            PressOk(dialog);
        })
        .Then([](TfrmLogon& dialog) {
            EXPECT_EQ(dialog.txtPassword->text(), "still wrong");
            dialog.txtPassword->setText("tiger");
            PressOk(dialog);
        });
    EXPECT_TRUE(Logon());
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.messages, QStringList({"ORA-01017: invalid username/password; logon denied",
                                            "ORA-01017: invalid username/password; logon denied"}));
    ASSERT_EQ(logons.size(), 3u);
    EXPECT_EQ(logons[2].Password, "tiger");
    EXPECT_EQ(logons[2].Mode, 2);
    EXPECT_EQ(logons[2].CharSet, "JA16SJIS");
    // Only the successful logon becomes the last values.
    EXPECT_EQ(ReadString(kDatabaseKey, "UserID"), "scott");
    EXPECT_EQ(ReadString(kDatabaseKey, "CharSet"), "JA16SJIS");
}

TEST_F(LogonDialogTest, CancelAfterAFailureEndsWithoutLogon)
{
    failures = 1;
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        Fill(dialog, "scott", "wrong", "ORCL");
        PressOk(dialog);
    });
    script.Then([](TfrmLogon& dialog) { PressCancel(dialog); });
    EXPECT_FALSE(Logon());
    EXPECT_EQ(logons.size(), 1u);
    EXPECT_EQ(ReadString(kDatabaseKey, "UserID"), "<no key>");
}

TEST_F(LogonDialogTest, AFailedOSLogonComesBackWithTheLastSuccessfulValues)
{
    WriteLast("UserID", "LASTUSER");
    WriteLast("Database", "LASTDB");
    failures = 1;
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        dialog.chkOS->setChecked(true);
        dialog.cmbDatabase->setEditText("TYPED");
        dialog.actOkExecute();
    });
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "LASTUSER");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "LASTDB");
        PressCancel(dialog);
    });
    EXPECT_FALSE(Logon());
    EXPECT_TRUE(script.Finished());
}

TEST_F(LogonDialogTest, AQuietStopEndsTheLogonWithoutMessage)
{
    SetLogonPerformer([](const TqzObjectLogon&) { Abort(); });
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        Fill(dialog, "scott", "tiger", "ORCL");
        PressOk(dialog);
    });
    EXPECT_FALSE(Logon());
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(LogonDialogTest, TheSavedPasswordGoesToTheSecretStoreAndNotIntoTheSettings)
{
    const QString password = QStringLiteral("Tiger#Secret42");
    DialogScript script;
    script.Then([&](TfrmLogon& dialog) {
        Fill(dialog, "SCOTT", password, "ORCL");
        dialog.cmbMode->setCurrentIndex(1);
        dialog.chkSave->setChecked(true);
        PressOk(dialog);
    });
    ASSERT_TRUE(Logon());
    EXPECT_EQ(secrets->entries().at("SCOTT@ORCL#1"), password);
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "Password"), "");
    const QByteArray file = SettingsFile();
    EXPECT_TRUE(file.contains("SCOTT"));
    EXPECT_FALSE(file.contains(password.toUtf8()));
    EXPECT_FALSE(file.contains("Tiger"));

    // The next dialog gets it back from the store.
    DialogScript next;
    next.Then([&](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
        EXPECT_EQ(dialog.txtPassword->text(), password);
        dialog.lstUserID->clearSelection();
        dialog.txtPassword->clear();
        SelectRow(dialog, 0);
        EXPECT_EQ(dialog.txtPassword->text(), password);
        PressCancel(dialog);
    });
    Logon();
}

TEST_F(LogonDialogTest, ChangingTheModeOfASavedLogonMovesItsPassword)
{
    Save({"DB000", "SCOTT", "ORCL", "", 0, "0", "", 0, clBtnFace, "tiger"});
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        SelectRow(dialog, 0);
        dialog.cmbMode->setCurrentIndex(2);
        dialog.chkSave->setChecked(true);
        PressOk(dialog);
    });
    ASSERT_TRUE(Logon());
    EXPECT_EQ(secrets->entries().count("SCOTT@ORCL#0"), 0u);
    EXPECT_EQ(secrets->entries().at("SCOTT@ORCL#2"), "tiger");
}

TEST_F(LogonDialogTest, AScrambledPasswordOfAnEarlierVersionMovesToTheSecretStoreOnce)
{
    Save({"DB000", "SCOTT", "ORCL"});
    const QString scrambled = ScramblePasswordText(QStringLiteral("tiger"));
    {
        TqzRegistry reg;
        reg.OpenKey(kDatabaseKey + "\\DB000", false);
        reg.WriteString("Password", scrambled);
        reg.CloseKey();
    }
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        SelectRow(dialog, 0);
        EXPECT_EQ(dialog.txtPassword->text(), "tiger");
        PressCancel(dialog);
    });
    Logon();
    EXPECT_EQ(secrets->entries().at("SCOTT@ORCL#0"), "tiger");
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "Password"), "");
    EXPECT_FALSE(SettingsFile().contains(scrambled.toLatin1()));
}

TEST_F(LogonDialogTest, WithoutASecretStoreTheLogonIsSavedWithoutItsPasswordAndToldOnce)
{
    secrets->setAvailable(false);
    for (const char* user : {"SCOTT", "ADAMS"}) {
        DialogScript script;
        script.Then([&](TfrmLogon& dialog) {
            Fill(dialog, user, "tiger", "ORCL");
            dialog.txtComment->setText("kept");
            dialog.chkSave->setChecked(true);
            PressOk(dialog);
        });
        ASSERT_TRUE(Logon());
    }
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(SavedKeys(), QStringList({"DB000", "DB001"}));
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB001", "Comment"), "kept");
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB001", "Password"), "");
    EXPECT_FALSE(SettingsFile().contains("tiger"));

    DialogScript next;
    next.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "ADAMS");
        EXPECT_EQ(dialog.txtComment->text(), "kept");
        EXPECT_EQ(dialog.txtPassword->text(), "");
        PressCancel(dialog);
    });
    Logon();
}

TEST_F(LogonDialogTest, TheCommandLineLogsOnWithoutTheDialog)
{
    // A saved logon of the same user and database without a password: the command line's
    // password is used as given.
    Save({"DB000", "SCOTT", "ORCL", "from list", 1, "0", "JA16SJIS", 1, 12180223});
    DialogScript script; // no dialog expected
    TqzLogonRequest request = CommandLine(" SCOTT ", "cmdpw", "ORCL");
    EXPECT_TRUE(Logon(request));
    EXPECT_EQ(script.logonDialogs, 0);
    ASSERT_EQ(logons.size(), 1u);
    const TqzObjectLogon& logon = logons[0];
    EXPECT_EQ(logon.UserID, "SCOTT");
    EXPECT_EQ(logon.Comment, "from list");
    EXPECT_EQ(logon.Password, "cmdpw");
    EXPECT_EQ(logon.CharSet, "JA16SJIS");
    EXPECT_EQ(logon.BackgroundColor, 12180223u);
    // Mode and access point stay as the command line asked.
    EXPECT_EQ(logon.Mode, 0);
    EXPECT_EQ(logon.AcsPoint, 0);

    // A character set of the list given on the command line wins.
    request.CharSet = "ZHS16GBK";
    EXPECT_TRUE(Logon(request));
    EXPECT_EQ(logons.back().CharSet, "ZHS16GBK");

    // A saved password does not replace the one given either, and the store is not asked.
    secrets->write(TfrmLogon::SecretKey("SCOTT", "ORCL", 1), "listpw");
    secrets->setAvailable(false);
    EXPECT_TRUE(Logon(request));
    EXPECT_EQ(logons.back().Password, "cmdpw");
    EXPECT_TRUE(notices.isEmpty());
}

// The command line's logon goes on without the dialog, but keeps in the settings what the
// dialog keeps: its size and column widths, the order and the last values.
TEST_F(LogonDialogTest, TheCommandLineLogonKeepsWhatTheDialogKeeps)
{
    Save({"DB000", "SCOTT", "ORCL", "from list", 0, "0", "JA16SJIS", 0, 12180223, "listpw"});
    const QString layoutKey = QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\LOGON");
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(layoutKey, true));
        reg.WriteInteger(QStringLiteral("Width"), 500);
        reg.WriteInteger(QStringLiteral("Height"), 300); // below the dialog's least height
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKey(layoutKey + QStringLiteral("\\LISTCOLWIDTH"), true));
        reg.WriteInteger(QStringLiteral("UserID"), 70);
        reg.CloseKey();
    }
    const auto readInteger = [](const QString& key, const QString& name) {
        TqzRegistry reg;
        return reg.OpenKeyReadOnly(key) ? reg.GetInteger(name, -1) : -2;
    };
    // Not shown, the dialog is not even built.
    int dialogsBuilt = -1;
    SetLogonPerformer([&](const TqzObjectLogon&) {
        const QWidgetList widgets = QApplication::allWidgets();
        dialogsBuilt = static_cast<int>(std::count_if(
            widgets.begin(), widgets.end(), [](QWidget* w) { return qobject_cast<TfrmLogon*>(w); }));
    });
    DialogScript script; // no dialog expected
    TqzLogonRequest request = CommandLine("SCOTT", "cmdpw", "ORCL");
    request.Mode = 1;
    request.AcsPoint = 1;
    ASSERT_TRUE(Logon(request));
    EXPECT_EQ(script.logonDialogs, 0);
    EXPECT_EQ(dialogsBuilt, 0);
    EXPECT_EQ(readInteger(layoutKey, "Width"), 500);
    EXPECT_EQ(readInteger(layoutKey, "Height"), 420);
    EXPECT_EQ(readInteger(layoutKey + "\\LISTCOLWIDTH", "UserID"), 70);
    EXPECT_EQ(readInteger(layoutKey + "\\LISTCOLWIDTH", "Database"), 100);
    EXPECT_EQ(readInteger(layoutKey + "\\LISTCOLWIDTH", "Mode"), 90);
    EXPECT_EQ(ReadString(kDatabaseKey, "UserID"), "SCOTT");
    EXPECT_EQ(ReadString(kDatabaseKey, "Database"), "ORCL");
    EXPECT_EQ(ReadString(kDatabaseKey, "CharSet"), "JA16SJIS");
    EXPECT_EQ(ReadString(kDatabaseKey, "OS"), "0");
    EXPECT_EQ(readInteger(kDatabaseKey, "AccessPoint"), 1);
    EXPECT_EQ(readInteger(kDatabaseKey, "BackgroundColor"), 12180223);
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "DB000\r\n");
    // The saved logon itself is not rewritten from the command line.
    EXPECT_EQ(readInteger(kDatabaseKey + "\\DB000", "Mode"), 0);
    EXPECT_EQ(secrets->entries().at("SCOTT@ORCL#0"), "listpw");
}

TEST_F(LogonDialogTest, AFailedCommandLineLogonOffersTheDialogWithItsValues)
{
    Save({"DB000", "SCOTT", "ORCL", "from list", 1, "0", "", 0, 12180223, "listpw"});
    failures = 1;
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
        EXPECT_EQ(dialog.txtPassword->text(), "listpw");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "ORCL");
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "ZHS16GBK");
        // As for any user and database typed into the dialog, the saved logon supplies the
        // mode, access point, comment and colour.
        EXPECT_EQ(dialog.cmbMode->currentIndex(), 1);
        EXPECT_EQ(dialog.cmbAccessPoint->currentIndex(), 0);
        EXPECT_EQ(dialog.txtComment->text(), "from list");
        EXPECT_EQ(dialog.cbxPersonalColor->Selected(), 12180223u);
        PressOk(dialog);
    });
    TqzLogonRequest request = CommandLine("  SCOTT", "cmdpw", "ORCL ");
    request.Mode = 2;
    request.CharSet = "ZHS16GBK";
    request.AcsPoint = 1;
    EXPECT_TRUE(Logon(request));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.messages, QStringList({"ORA-01017: invalid username/password; logon denied"}));
    ASSERT_EQ(logons.size(), 2u);
    const TqzObjectLogon& first = logons[0];
    EXPECT_EQ(first.UserID, "SCOTT");
    EXPECT_EQ(first.Password, "cmdpw");
    EXPECT_EQ(first.Database, "ORCL");
    EXPECT_EQ(first.Mode, 2);
    EXPECT_EQ(first.CharSet, "ZHS16GBK");
    EXPECT_EQ(first.AcsPoint, 1);
    EXPECT_EQ(first.Comment, "from list");
    EXPECT_EQ(first.BackgroundColor, 12180223u);
    EXPECT_EQ(logons[1].Mode, 1);
    EXPECT_EQ(ReadString(kDatabaseKey, "UserID"), "SCOTT");
}

TEST_F(LogonDialogTest, AQuietStopOfTheCommandLineLogonEndsIt)
{
    SetLogonPerformer([](const TqzObjectLogon&) { Abort(); });
    DialogScript script;
    EXPECT_FALSE(Logon(CommandLine("SCOTT", "tiger", "ORCL")));
    EXPECT_EQ(script.logonDialogs, 0);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_EQ(ReadString(kDatabaseKey, "UserID"), "<no key>");
}

TEST_F(LogonDialogTest, ARowStoredWithOSAuthenticationEmptiesUserAndPassword)
{
    Save({"DB000", "OPS$ME", "ORCL", "", 0, "-1"});
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        SelectRow(dialog, 0);
        EXPECT_TRUE(dialog.chkOS->isChecked());
        EXPECT_EQ(dialog.txtUserID->text(), "");
        EXPECT_FALSE(dialog.txtPassword->isEnabled());
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "ORCL");
        // A saved logon without a character set picks UTF8.
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "UTF8");
        EXPECT_TRUE(dialog.btnOk->isEnabled());
        PressCancel(dialog);
    });
    Logon();
}

TEST_F(LogonDialogTest, MovedRowsAreSavedOnlyWithALogonAndDeleteIsAtOnce)
{
    Save({"DB000", "A", "ORCL", "", 0, "0", "", 0, clBtnFace, "pa"});
    Save({"DB001", "B", "ORCL"});
    Save({"DB002", "C", "ORCL"});
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        SelectRow(dialog, 2);
        EXPECT_FALSE(dialog.actDown->isEnabled());
        dialog.actUp->trigger();
        dialog.actUp->trigger();
        EXPECT_FALSE(dialog.actUp->isEnabled());
        EXPECT_EQ(RowCaptions(dialog), QStringList({"DB002:C@ORCL", "DB000:A@ORCL", "DB001:B@ORCL"}));
        PressCancel(dialog);
    });
    Logon();
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "<no value>");

    DialogScript again;
    again.Then([](TfrmLogon& dialog) {
        SelectRow(dialog, 0);
        dialog.actDown->trigger();
        dialog.actDel->trigger(); // A, now second
        EXPECT_EQ(RowCaptions(dialog), QStringList({"DB001:B@ORCL", "DB002:C@ORCL"}));
        PressCancel(dialog);
    });
    Logon();
    EXPECT_EQ(SavedKeys(), QStringList({"DB001", "DB002"}));
    EXPECT_EQ(secrets->entries().count("A@ORCL#0"), 0u);

    DialogScript third;
    third.Then([](TfrmLogon& dialog) {
        SelectRow(dialog, 1);
        dialog.actUp->trigger();
        dialog.txtPassword->setText("pc");
        PressOk(dialog);
    });
    ASSERT_TRUE(Logon());
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "DB002\r\nDB001\r\n");
}

TEST_F(LogonDialogTest, TheDatabaseBoxTakesUpperCaseButKeepsASampleFilePath)
{
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        QLineEdit* edit = dialog.cmbDatabase->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, "orcl.world");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "ORCL.WORLD");
        edit->clear();
        QTest::keyClicks(edit, "Sample:/tmp/My.db");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "sample:/tmp/My.db");
        PressCancel(dialog);
    });
    Logon();
}

TEST_F(LogonDialogTest, TheCustomColourEntryAsksForAColour)
{
    QColor offered;
    bool confirm = false;
    SetColorPicker([&](QWidget*, QColor& color) {
        offered = color;
        if (confirm)
            color = QColor(10, 20, 30);
        return confirm;
    });
    TfrmLogon dialog;
    TColorBoxEx& box = *dialog.cbxPersonalColor;
    for (int i = 0; i < 2; ++i)
        box.AddColor(QString::number(i), 14474460 + i);
    box.SetSelected(14474460);
    EXPECT_FALSE(box.PickCustomColor());
    EXPECT_EQ(offered, QColor(220, 220, 220));
    EXPECT_EQ(box.Selected(), 14474460u);
    EXPECT_EQ(box.currentIndex(), 1);

    confirm = true;
    EXPECT_TRUE(box.PickCustomColor());
    EXPECT_EQ(box.Selected(), 0x1E140Au); // red in the low byte
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.itemText(0), TColorBoxEx::CustomCaption());
}

TEST_F(LogonDialogTest, TheShellsLogonCommandOpensTheDialog)
{
    RegisterLogonDialog();
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "PROD.EXAMPLE");
        dialog.txtPassword->setText("tiger");
        PressOk(dialog);
    });
    TqzLogonRequest request;
    request.UserID = "SCOTT";
    request.DBName = "PROD.EXAMPLE";
    EXPECT_TRUE(TqzWindowRegistry::instance().Logon(request));
    EXPECT_EQ(logons.size(), 1u);
}

// The net service names come from the client's tnsnames.ora (TNS_ADMIN points at it).
class TnsNamesLogonTest : public LogonDialogTest
{
protected:
    void SetUp() override
    {
        LogonDialogTest::SetUp();
        SetNetServiceNamesSource(nullptr);
        m_savedAdmin = qgetenv("TNS_ADMIN");
        qputenv("TNS_ADMIN", folders.root().toLocal8Bit());
        ResetOracleClientDiscovery();
    }

    void TearDown() override
    {
        if (m_savedAdmin.isNull())
            qunsetenv("TNS_ADMIN");
        else
            qputenv("TNS_ADMIN", m_savedAdmin);
        ResetOracleClientDiscovery();
        LogonDialogTest::TearDown();
    }

    void WriteTnsNames(const QByteArray& text) { TestEnv::writeFile(folders.root() + "/tnsnames.ora", text); }

    QStringList OfferedDatabases()
    {
        QStringList items;
        DialogScript script;
        script.Then([&](TfrmLogon& dialog) {
            for (int i = 0; i < dialog.cmbDatabase->count(); ++i)
                items << dialog.cmbDatabase->itemText(i);
            PressCancel(dialog);
        });
        Logon();
        EXPECT_TRUE(script.messages.isEmpty());
        return items;
    }

private:
    QByteArray m_savedAdmin;
};

TEST_F(TnsNamesLogonTest, TheNamesOfTheFileComeBeforeTheSampleDatabase)
{
    WriteTnsNames("# comment\nORCL = (DESCRIPTION = (ADDRESS = (HOST = db1)))\n"
                  "SALES.EXAMPLE =\n  (DESCRIPTION = (ADDRESS = (HOST = db2)))\n");
    EXPECT_EQ(OfferedDatabases(), QStringList({"ORCL", "SALES.EXAMPLE", "sample:"}));
}

TEST_F(TnsNamesLogonTest, AMissingOrUnreadableFileQuietlyOffersOnlyTheSampleDatabase)
{
    EXPECT_EQ(OfferedDatabases(), QStringList({"sample:"}));
}

// Opening a FIFO would wait for a writer forever; a huge file is no tnsnames.ora either.
TEST_F(TnsNamesLogonTest, OnlyARegularFileOfASaneSizeIsRead)
{
    const QByteArray path = QFile::encodeName(folders.root() + "/tnsnames.ora");
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    EXPECT_EQ(OfferedDatabases(), QStringList({"sample:"}));
    ASSERT_TRUE(QFile::remove(folders.root() + "/tnsnames.ora"));

    QDir(folders.root()).mkdir("tnsnames.ora");
    EXPECT_EQ(OfferedDatabases(), QStringList({"sample:"}));
    QDir(folders.root()).rmdir("tnsnames.ora");

    QByteArray big = "ORCL = (DESCRIPTION = (HOST = db1))\n";
    big += QByteArray(9 * 1024 * 1024, ' ');
    WriteTnsNames(big);
    EXPECT_EQ(OfferedDatabases(), QStringList({"sample:"}));
}

TEST_F(TnsNamesLogonTest, AParenthesisThatClosesNothingIsToldAndNoDialogOpens)
{
    WriteTnsNames("ORCL = (DESCRIPTION = (HOST = db1)))\n");
    DialogScript script; // no logon dialog expected
    EXPECT_FALSE(Logon());
    EXPECT_EQ(script.logonDialogs, 0);
    EXPECT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(logons.empty());
}

// Logons that really reach the sample database.
class SampleLogonTest : public LogonDialogTest
{
protected:
    void SetUp() override
    {
        LogonDialogTest::SetUp();
        database = sample::SampleDatabase::open(identifier);
        database->createUser(QStringLiteral("CLERK"), QStringLiteral("counter"));
        sample::UserOptions admin;
        admin.dba = true;
        admin.sysdba = true;
        database->createUser(QStringLiteral("BOSS"), QStringLiteral("office"), admin);
        SetLogonPerformer([this](const TqzObjectLogon& logon) {
            auto connection = std::make_unique<TqzConnection>();
            connection->setParam(QStringLiteral("User_Name"), logon.UserID);
            connection->setParam(QStringLiteral("Password"), logon.Password);
            connection->setParam(QStringLiteral("Database"), logon.Database);
            connection->open();
            connections.push_back(std::move(connection));
        });
    }

    void TearDown() override
    {
        connections.clear();
        database.reset();
        LogonDialogTest::TearDown();
    }

    const QString identifier = QStringLiteral("sample:memory:logondialog");
    std::shared_ptr<sample::SampleDatabase> database;
    std::vector<std::unique_ptr<TqzConnection>> connections;
};

TEST_F(SampleLogonTest, AWrongPasswordIsRefusedByTheDatabaseAndTheRightOneLogsOn)
{
    DialogScript script;
    script
        .Then([&](TfrmLogon& dialog) {
            Fill(dialog, "clerk", "wrong", identifier);
            PressOk(dialog);
        })
        .Then([&](TfrmLogon& dialog) {
            EXPECT_EQ(dialog.cmbDatabase->currentText(), identifier);
            dialog.txtPassword->setText("counter");
            PressOk(dialog);
        });
    EXPECT_TRUE(Logon());
    EXPECT_EQ(script.messages, QStringList({"ORA-01017: invalid username/password; logon denied"}));
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0]->connected());
}

// A saved entry whose password is not kept (no secret store) sends no logon on a double click
// or Enter: the cursor waits in the password box. With one failed attempt allowed, a logon
// sent without the password would have locked the account.
TEST_F(SampleLogonTest, ASavedEntryWithoutItsPasswordSendsNoLogonOnADoubleClickOrEnter)
{
    TqzConnection admin;
    admin.setParam(QStringLiteral("User_Name"), QStringLiteral("BOSS"));
    admin.setParam(QStringLiteral("Password"), QStringLiteral("office"));
    admin.setParam(QStringLiteral("Database"), identifier);
    admin.open();
    auto run = [&](const QString& sql) {
        TqzQuery statement;
        statement.setConnection(&admin);
        statement.setSQL(sql);
        statement.execSQL();
    };
    run(QStringLiteral("CREATE PROFILE QS_ONE_TRY LIMIT FAILED_LOGIN_ATTEMPTS 1"));
    run(QStringLiteral("ALTER USER CLERK PROFILE QS_ONE_TRY"));
    secrets->setAvailable(false);
    Save(Saved(QStringLiteral("DB000"), QStringLiteral("CLERK"), identifier));

    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "double click");
        DialogScript script;
        script.Then([&](TfrmLogon& dialog) {
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            dialog.activateWindow();
            QTreeView* list = dialog.lstUserID;
            const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
            EXPECT_EQ(dialog.txtUserID->text(), "CLERK");
            EXPECT_EQ(dialog.txtPassword->text(), "");
            if (byKey) {
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
            }
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), dialog.txtPassword);
            EXPECT_TRUE(connections.empty());
            QTest::keyClicks(dialog.txtPassword, "counter");
            PressOk(dialog);
        });
        EXPECT_TRUE(Logon());
        EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(' ').toStdString();
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_TRUE(connections.front()->connected());
        connections.clear();
    }
    TqzQuery status;
    status.setConnection(&admin);
    status.setSQL(QStringLiteral("SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'CLERK'"));
    status.open();
    EXPECT_EQ(status.fields(0).asString(), "OPEN");
}

TEST_F(SampleLogonTest, TheCommandLinesWrongPasswordIsToldAndTheDialogOffersItsValues)
{
    DialogScript script;
    script.Then([&](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "clerk");
        EXPECT_EQ(dialog.txtPassword->text(), "wrong");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), identifier);
        dialog.txtPassword->setText("counter");
        PressOk(dialog);
    });
    EXPECT_TRUE(Logon(CommandLine("clerk", "wrong", identifier)));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.messages, QStringList({"ORA-01017: invalid username/password; logon denied"}));
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0]->connected());
}

// The command line's logon made ahead and ended leaves nothing to wait for: the new window's
// work sets no wait cursor (loading the cursor theme costs the start-up). Without it the
// logon shows the wait cursor as before.
TEST_F(SampleLogonTest, TheCommandLineLogonMadeAheadAndEndedSetsNoWaitCursor)
{
    std::vector<bool> cursorShown;
    SetLogonPerformer([&](const TqzObjectLogon& logon) {
        {
            const TqzSqlWaitCursor wait;
            cursorShown.push_back(QApplication::overrideCursor() != nullptr);
        }
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), logon.UserID);
        connection->setParam(QStringLiteral("Password"), logon.Password);
        connection->setParam(QStringLiteral("Database"), logon.Database);
        connection->open();
        connections.push_back(std::move(connection));
    });

    TqzConnection ahead;
    ahead.setParam(QStringLiteral("User_Name"), QStringLiteral("CLERK"));
    ahead.setParam(QStringLiteral("Password"), QStringLiteral("counter"));
    ahead.setParam(QStringLiteral("Database"), identifier);
    ahead.openAhead();
    // Waits for the worker's logon to end; a logon that never ends fails the test below.
    for (int i = 0; i < 3000 && !LogonAheadEnded(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(LogonAheadEnded());
    EXPECT_TRUE(Logon(CommandLine("CLERK", "counter", identifier)));
    // The window's connection took the logon over.
    EXPECT_FALSE(LogonAheadEnded());

    EXPECT_TRUE(Logon(CommandLine("CLERK", "counter", identifier)));
    EXPECT_EQ(cursorShown, (std::vector<bool>{false, true}));
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0]->connected());
    EXPECT_TRUE(connections[1]->connected());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SampleLogonTest, AnOracleIdentifierWithoutClientGivesTheClientLibraryMessage)
{
    DialogScript script;
    script
        .Then([](TfrmLogon& dialog) {
            Fill(dialog, "clerk", "counter", "ORCL");
            PressOk(dialog);
        })
        .Then([](TfrmLogon& dialog) { PressCancel(dialog); });
    EXPECT_FALSE(Logon());
    EXPECT_EQ(script.messages, QStringList({ClientLibraryMessage()}));
}

TEST_F(SampleLogonTest, TheSysDBALogonUsesTheConnectionAndKeepsTheModeFixed)
{
    Save({"DB000", "BOSS", identifier, "", 0, "0", "", 0, clBtnFace, "office"});
    TqzConnection session;
    session.setParam(QStringLiteral("User_Name"), QStringLiteral("BOSS"));
    session.setParam(QStringLiteral("Password"), QString());
    session.setParam(QStringLiteral("Database"), identifier);

    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.cmbMode->currentText(), "SYSDBA");
        EXPECT_FALSE(dialog.cmbMode->isEnabled());
        // Taken over from the matching saved logon; the mode stays.
        EXPECT_EQ(dialog.txtPassword->text(), "office");
        SelectRow(dialog, 0);
        EXPECT_EQ(dialog.cmbMode->currentIndex(), 1);
        PressOk(dialog);
    });
    EXPECT_TRUE(TfrmLogon::ShowWindowSysDBA(session, false, 0));
    EXPECT_TRUE(session.connected());
    EXPECT_EQ(session.param(QStringLiteral("AuthMode")), "SysDBA");
}

TEST_F(SampleLogonTest, TheAutomaticSysDBALogonAsksOnlyAfterAFailure)
{
    TqzConnection session;
    session.setParam(QStringLiteral("User_Name"), QStringLiteral("CLERK"));
    session.setParam(QStringLiteral("Password"), QStringLiteral("counter"));
    session.setParam(QStringLiteral("Database"), identifier);
    DialogScript script;
    script.Then([](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "CLERK");
        Fill(dialog, "BOSS", "office", dialog.cmbDatabase->currentText());
        PressOk(dialog);
    });
    EXPECT_TRUE(TfrmLogon::ShowWindowSysDBA(session, true, 0));
    EXPECT_EQ(script.messages, QStringList({"ORA-01031: insufficient privileges"}));
    EXPECT_EQ(session.param(QStringLiteral("User_Name")), "BOSS");
    EXPECT_TRUE(session.connected());
}

TEST_F(SampleLogonTest, AnObjectWindowsSysDBASessionAsksForAnotherUserWhenItsOwnIsRefused)
{
    TqzObjectLogon logon;
    logon.UserID = QStringLiteral("CLERK");
    logon.Password = QStringLiteral("counter");
    logon.Database = identifier;
    TqzObjectSession session;
    session.Logon(logon);
    RegisterLogonDialog();

    DialogScript script;
    script.Then([&](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "CLERK");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), identifier);
        // The session's own password never reaches a window.
        EXPECT_EQ(dialog.txtPassword->text(), "");
        EXPECT_FALSE(dialog.cmbMode->isEnabled());
        Fill(dialog, "BOSS", "office", identifier);
        PressOk(dialog);
    });
    EXPECT_TRUE(RequestSysDBALogon(session, true));
    EXPECT_EQ(script.messages, QStringList({"ORA-01031: insufficient privileges"}));
    EXPECT_TRUE(session.dbsTrace->connected());
    EXPECT_EQ(session.dbsTrace->param(QStringLiteral("User_Name")), "BOSS");
    session.CloseSessions();
}

} // namespace
