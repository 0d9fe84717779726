// The text search over object definitions on the seed's views and stored programs, with
// script writers that write them from the dictionary: the dialog's starting values and its
// refusal of an empty word, the four sets of objects searched, the case rule, Java classes
// found by their name, and Escape keeping the hits found so far.

#include "escapeafterpumps.h"
#include "objectlistfixture.h"

#include "browser/fgrep.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

namespace {

const QString kDone = QStringLiteral("検索を完了しました。");

class ObjectGrepTest : public ObjectListFixture
{
protected:
    void SetUp() override
    {
        ObjectListFixture::SetUp();
        ScriptOption.Insert = true;
        // Views as their text stands in the dictionary, programs from their source lines.
        TqzObjectEditor view;
        view.Script = [this](TfrmObject& owner, const TqzScriptRequest& r, QIODevice& stream) {
            insertWhileWriting << ScriptOption.Insert;
            TqzQuery* q = owner.OpenSQLWithParams(
                QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :O AND VIEW_NAME = :N"),
                {r.Schema, r.ObjectName});
            const QString text = q->eof() ? QString() : q->fields(0).asString();
            q->close();
            WriteScriptText(stream, QStringLiteral("CREATE OR REPLACE VIEW %1.%2 AS\r\n%3\r\n/\r\n")
                                        .arg(r.Schema, r.ObjectName, text));
        };
        TqzObjectEditors::Register(otView, view);
        for (int type : {otProcedure, otFunction, otPackage, otPackageBody}) {
            TqzObjectEditor source;
            source.Script = [type](TfrmObject& owner, const TqzScriptRequest& r, QIODevice& stream) {
                TqzQuery* q = owner.OpenSQLWithParams(
                    QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :O AND NAME = :N AND TYPE = :T "
                                   "ORDER BY LINE"),
                    {r.Schema, r.ObjectName, GetObjectTypeName(type)});
                QString text = QStringLiteral("CREATE OR REPLACE ");
                for (; !q->eof(); q->next())
                    text += q->fields(0).asString();
                q->close();
                WriteScriptText(stream, text + QStringLiteral("\r\n/\r\n"));
            };
            TqzObjectEditors::Register(type, source);
        }
    }
    void TearDown() override
    {
        for (int type : {otView, otProcedure, otFunction, otPackage, otPackageBody})
            TqzObjectEditors::Unregister(type);
        ScriptOption = TScriptOption{};
        ObjectListFixture::TearDown();
    }

    // Searches for the word in the mode; notes what the dialog offered and the messages.
    void Grep(const QString& word, int mode, bool charCase = false, QObject* during = nullptr)
    {
        messages.clear();
        ScriptedPrompter prompter([&](QDialog& dialog) -> int {
            if (auto* grep = qobject_cast<TfrmGrep*>(&dialog)) {
                offeredWord = grep->txtGrepWord()->text();
                offeredMode = grep->Mode();
                EXPECT_FALSE(grep->chkCharCase()->isChecked());
                grep->txtGrepWord()->setText(word);
                grep->rdoObjectItem(mode)->setChecked(true);
                grep->chkCharCase()->setChecked(charCase);
                grep->btnOk()->click();
                return dialog.result();
            }
            messages << static_cast<TqzMessageDialog&>(dialog).text();
            return ScriptedPrompter::press(dialog, IDOK);
        });
        w->Action("actGrep")->trigger();
        delete during;
    }
    QStringList Hits() const
    {
        QStringList hits;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            hits << list->topLevelItem(i)->text(2) + QLatin1Char(' ') + list->topLevelItem(i)->text(0);
        return hits;
    }

    QString offeredWord;
    int offeredMode = -1;
    QStringList messages;
    QList<bool> insertWhileWriting;
};

TEST_F(ObjectGrepTest, TheListedViewsAreSearchedWithAndWithoutCase)
{
    Select(w, {"TEASHOP", "VIEW"});
    w->cmbFind()->setEditText(QString());
    Grep(QStringLiteral("tea_category"), TfrmGrep::gmListed);
    EXPECT_EQ(offeredMode, TfrmGrep::gmListed) << "nothing was selected";
    EXPECT_EQ(Hits(), QStringList{"VIEW TEA_PRODUCT_V"});
    EXPECT_EQ(messages, QStringList{kDone});
    // The status line counts the hits; the scripts carried no rows and the option came back.
    EXPECT_EQ(main->MessageText(), QStringLiteral("1個のオブジェクトがあります。"));
    EXPECT_FALSE(insertWhileWriting.isEmpty());
    EXPECT_FALSE(insertWhileWriting.contains(true));
    EXPECT_TRUE(ScriptOption.Insert);

    Select(w, {"TEASHOP", "VIEW"});
    Grep(QStringLiteral("tea_category"), TfrmGrep::gmListed, true);
    EXPECT_TRUE(Hits().isEmpty()) << "the dictionary writes the name in upper case";
    EXPECT_EQ(messages, QStringList{kDone});

    Select(w, {"TEASHOP", "VIEW"});
    Grep(QStringLiteral("SHOP_CODE"), TfrmGrep::gmListed, true);
    EXPECT_EQ(Hits(), (QStringList{"VIEW TEA_SALES_SUMMARY_V", "VIEW TEA_SHOP_LIST_V"}));
}

TEST_F(ObjectGrepTest, TheSelectedObjectsOrTheNodeWithoutTheFindBoxFilter)
{
    Select(w, {"TEASHOP", "VIEW"});
    SelectItems({"TEA_PRODUCT_V", "TEA_SHOP_LIST_V"});
    w->cmbFind()->setEditText(QStringLiteral("JOIN"));
    Grep(QStringLiteral("JOIN"), TfrmGrep::gmSelected);
    EXPECT_EQ(offeredWord, "JOIN") << "the find box's text";
    EXPECT_EQ(offeredMode, TfrmGrep::gmSelected);
    EXPECT_EQ(Hits(), QStringList{"VIEW TEA_PRODUCT_V"});

    // The find box narrows the list to one view; mode 2 lists the node again without it.
    w->cmbFind()->setEditText(QStringLiteral("TEA_SHOP"));
    w->ShowObject(false);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    Grep(QStringLiteral("shop_code"), TfrmGrep::gmNodeObjects);
    EXPECT_EQ(Hits(), (QStringList{"VIEW TEA_SALES_SUMMARY_V", "VIEW TEA_SHOP_LIST_V"}));
    EXPECT_EQ(w->lstTree()->Selected()->text(0), "VIEW") << "the tree keeps its node";
}

TEST_F(ObjectGrepTest, AllObjectsOfTheDatabaseAndJavaClassesByName)
{
    Select(w, {"TEASHOP", "VIEW"});
    Grep(QStringLiteral("g_last_order_id"), TfrmGrep::gmAllObjects);
    EXPECT_EQ(Hits(), (QStringList{"PACKAGE TEA_ORDER_PKG", "PACKAGE BODY TEA_ORDER_PKG"}));
    EXPECT_EQ(w->lstTree()->Selected(), w->lstTree()->topLevelItem(0)) << "the database node";
    // Tables have no script writer here: they were not searched, and the message says so.
    // Program units without one (types) are read from their source and not named.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages.front().startsWith(kDone + QStringLiteral("\r\n定義を読み込めなかったオブジェクト: ")))
        << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains(QStringLiteral("TEASHOP.CHAINED_ROWS")));
    EXPECT_TRUE(messages.front().contains(QRegularExpression(QStringLiteral("、ほか \\d+ 件$"))));
    EXPECT_FALSE(messages.front().contains(QStringLiteral("TEA_FLAVOR_T")));

    // A Java class writes no script: its name is searched.
    Select(w, {"TEASHOP", "VIEW"});
    auto* java = new QTreeWidgetItem(list, QStringList{"TeaJavaHelper", "TEASHOP", "JAVA CLASS"});
    java->setData(0, Qt::UserRole, otJavaClass);
    Grep(QStringLiteral("javahelper"), TfrmGrep::gmListed);
    EXPECT_EQ(Hits(), QStringList{"JAVA CLASS TeaJavaHelper"});

    // Without objects at the database node there is nothing to search, and nothing is said.
    AppOption.ShowLevel0 = false;
    Grep(QStringLiteral("g_last_order_id"), TfrmGrep::gmAllObjects);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(Hits().isEmpty());
    AppOption.ShowLevel0 = true;
}

TEST_F(ObjectGrepTest, EscapeKeepsTheHitsFoundSoFarWithoutTheMessage)
{
    Select(w, {"TEASHOP", "VIEW"});
    // The views in list order: TEA_OLD_PRICE_V, TEA_PRODUCT_V, TEA_SALES_SUMMARY_V, TEA_SHOP_LIST_V.
    Grep(QStringLiteral("SELECT"), TfrmGrep::gmListed, false, new EscapeAfterPumps(list, 3));
    EXPECT_TRUE(messages.isEmpty());
    // Stopped before the last view.
    EXPECT_EQ(Hits(),
              (QStringList{"VIEW TEA_OLD_PRICE_V", "VIEW TEA_PRODUCT_V", "VIEW TEA_SALES_SUMMARY_V"}));
    EXPECT_TRUE(ScriptOption.Insert);
}

TEST_F(ObjectGrepTest, AnEmptyWordIsRefusedAndTheDialogStays)
{
    TfrmGrep dialog;
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    dialog.btnOkClick();
    EXPECT_EQ(prompter.texts(), QStringList{"検索する文字列を指定して下さい。"});
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(dialog.result(), 0);

    // Without case the word comes back upper-cased; cancel changes nothing.
    QString word = QStringLiteral("tea");
    int mode = 1;
    bool charCase = true;
    ScriptedPrompter answer([](QDialog& d) {
        static_cast<TfrmGrep&>(d).btnOk()->click();
        return d.result();
    });
    ASSERT_TRUE(TfrmGrep::ShowWindow(word, mode, charCase));
    EXPECT_EQ(word, "TEA");
    EXPECT_FALSE(charCase);
}

TEST_F(ObjectGrepTest, TheButtonRightOfTheFindBoxStartsTheSearch)
{
    auto* button = w->findChild<QToolButton*>(QStringLiteral("btnGrep"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), w->pnlFind());
    EXPECT_GT(button->x(), w->cmbFind()->x());
    int dialogs = 0;
    ScriptedPrompter prompter([&dialogs](QDialog& dialog) {
        dialogs += qobject_cast<TfrmGrep*>(&dialog) ? 1 : 0;
        return static_cast<int>(QDialog::Rejected);
    });
    button->click();
    EXPECT_EQ(dialogs, 1);
}

} // namespace
