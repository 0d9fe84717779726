// Opening objects in the editors their subsystems register, and having them write scripts:
// which editor serves which type code, with which name and row limit, what the object window
// absorbs, and how script text is encoded.

#include "objectwindowfixture.h"

#include "browser/objecteditors.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "platform/db/qzdberror.h"
#include "shell/eabort.h"

#include <QBuffer>

#include <map>
#include <memory>

namespace {

// Editors that note what they were asked for; an editor is unique per object as the real
// ones are: opening an open object brings it forward and ends with the quiet stop.
class FakeEditors
{
public:
    explicit FakeEditors(std::initializer_list<int> types)
    {
        for (int type : types) {
            TqzObjectEditor editor;
            editor.Open = [this, type](TfrmObject&, const TqzOpenRequest& request) -> QWidget* {
                const QString key =
                    QStringLiteral("%1 %2.%3").arg(type).arg(request.Schema, request.ObjectName);
                opened << QStringLiteral("%1 mode %2 top %3")
                              .arg(key)
                              .arg(request.OpenMode)
                              .arg(request.DefTopRecord);
                if (!request.ObjectName.isEmpty() && windows.count(key)) {
                    ++broughtForward;
                    Abort();
                }
                auto window = std::make_unique<QWidget>();
                window->setObjectName(key);
                QWidget* created = window.get();
                if (!request.ObjectName.isEmpty())
                    windows[key] = std::move(window);
                else
                    unnamed.push_back(std::move(window));
                return created;
            };
            editor.Script = [type](TfrmObject&, const TqzScriptRequest& r, QIODevice& stream) {
                WriteScriptText(stream, QStringLiteral("%1 %2.%3 new %4.%5 index %6;")
                                            .arg(type)
                                            .arg(r.Schema, r.ObjectName, r.NewSchema, r.NewObjectName)
                                            .arg(r.Index ? 1 : 0));
            };
            TqzObjectEditors::Register(type, editor);
            registered.push_back(type);
        }
    }
    ~FakeEditors()
    {
        for (int type : registered)
            TqzObjectEditors::Unregister(type);
    }

    QStringList opened;
    int broughtForward = 0;
    std::map<QString, std::unique_ptr<QWidget>> windows;
    std::vector<std::unique_ptr<QWidget>> unnamed;
    std::vector<int> registered;
};

class ObjectEditorsTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        window = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(window, nullptr);
    }

    QString Script(int type, const QString& newSchema = QString(), const QString& newName = QString())
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        window->OutputScript(type, QStringLiteral("TEASHOP"), QStringLiteral("OBJ.P1"), buffer, newSchema,
                             newName);
        return TqzTextEncoding(TextEncodingKind::Utf16LE).decode(buffer.data());
    }

    TfrmObject* window = nullptr;
};

} // namespace

TEST_F(ObjectEditorsTest, EachTypeCodeOpensItsEditorWithTheRightNameAndRowLimit)
{
    FakeEditors editors{otUser, otTable, otIndex, otView, otMaterializedView, otSequence};
    struct Case
    {
        int Type;
        const char* Name;
        const char* Opened; // what the editor was asked for; empty: nothing opens
    };
    const Case cases[] = {
        {otTable, "TEA_SHOP", "45 TEASHOP.TEA_SHOP mode 2 top 500"},
        {otView, "TEA_PRODUCT_V", "47 TEASHOP.TEA_PRODUCT_V mode 2 top 500"},
        {otMaterializedView, "TEA_MV", "61 TEASHOP.TEA_MV mode 2 top 500"},
        // Only tables, views and materialized views take the row limit.
        {otIndex, "TEA_SHOP_PK", "46 TEASHOP.TEA_SHOP_PK mode 2 top 0"},
        {otSequence, "TEA_ORDER_SEQ", "58 TEASHOP.TEA_ORDER_SEQ mode 2 top 0"},
        // A partition opens its table or index, named by the part before the first ".".
        {otTablePartition, "TEA_SALES.P2024.X", "45 TEASHOP.TEA_SALES mode 2 top 0"},
        {otIndexPartition, "TEA_SALES_IX.P1", "46 TEASHOP.TEA_SALES_IX mode 2 top 0"},
        // Without a "." the table editor opens for a new table.
        {otTablePartition, "P2024", "45 TEASHOP. mode 2 top 0"},
        // The login user opens as a user.
        {otLoginUser, "TEASHOP", "2 TEASHOP.TEASHOP mode 2 top 0"},
        // No editor registered (a procedure here), or none for the type at all (a job).
        {otProcedure, "TEA_RECALC_POINTS", ""},
        {otJob, "TEA_RECALC_JOB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        editors.opened.clear();
        QWidget* result = window->OpenObject(c.Type, "TEASHOP", c.Name, omData, false, 500);
        if (*c.Opened) {
            EXPECT_EQ(editors.opened, QStringList{c.Opened});
            EXPECT_NE(result, nullptr);
        } else {
            EXPECT_TRUE(editors.opened.isEmpty());
            EXPECT_EQ(result, nullptr);
        }
    }
}

TEST_F(ObjectEditorsTest, AnOpenEditorComesForwardAndNoSecondOneIsMade)
{
    FakeEditors editors{otTable};
    const ScriptedPrompter noDialogs; // neither case shows a message of its own
    QWidget* first = window->OpenObject(otTable, "TEASHOP", "TEA_SHOP", omDefine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window->OpenObject(otTable, "TEASHOP", "TEA_SHOP", omDefine), nullptr);
    EXPECT_EQ(editors.broughtForward, 1);
    EXPECT_EQ(editors.windows.size(), 1u);
    // New objects are not unique: each call makes an editor.
    EXPECT_NE(window->OpenObject(otTable, "TEASHOP", "", omDefine), nullptr);
    EXPECT_NE(window->OpenObject(otTable, "TEASHOP", "", omDefine), nullptr);
    EXPECT_EQ(editors.unnamed.size(), 2u);
}

TEST_F(ObjectEditorsTest, FailuresAreAbsorbedAndAnEditorMadeBeforeOneIsReturned)
{
    const ScriptedPrompter noDialogs;
    QWidget synonymEditor;
    int targets = 0;
    TqzObjectEditor synonyms;
    synonyms.Open = [&](TfrmObject&, const TqzOpenRequest&) { return &synonymEditor; };
    // The target cannot be opened (over a link, say): the synonym's editor stays the result.
    synonyms.OpenReferenced = [&](QWidget& editor) {
        EXPECT_EQ(&editor, &synonymEditor);
        ++targets;
        throw EDatabaseError::ora(942, QStringLiteral("table or view does not exist"));
    };
    TqzObjectEditors::Register(otSynonym, synonyms);
    TqzObjectEditor failing;
    failing.Open = [](TfrmObject&, const TqzOpenRequest&) -> QWidget* {
        throw EDatabaseError::ora(942, QStringLiteral("table or view does not exist"));
    };
    TqzObjectEditors::Register(otView, failing);

    EXPECT_EQ(window->OpenObject(otSynonym, "PUBLIC", "TEA_CATEGORY", omDefine, true), &synonymEditor);
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(window->OpenObject(otSynonym, "PUBLIC", "TEA_CATEGORY", omDefine, false), &synonymEditor);
    EXPECT_EQ(targets, 1) << "the target opens only when asked";
    EXPECT_EQ(window->OpenObject(otView, "TEASHOP", "TEA_PRODUCT_V", omDefine), nullptr);

    TqzObjectEditors::Unregister(otSynonym);
    TqzObjectEditors::Unregister(otView);
}

TEST_F(ObjectEditorsTest, ScriptsPassNewNamesOnlyForTablesAndViews)
{
    FakeEditors editors{otTable, otIndex, otView, otJavaClass, otJavaResource, otUser};
    ScriptOption.Index = true;
    EXPECT_EQ(Script(otTable, "COPY", "NEW_T"), "45 TEASHOP.OBJ.P1 new COPY.NEW_T index 1;");
    EXPECT_EQ(Script(otView, "COPY", "NEW_V"), "47 TEASHOP.OBJ.P1 new COPY.NEW_V index 0;");
    EXPECT_EQ(Script(otIndex, "COPY", "NEW_I"), "46 TEASHOP.OBJ.P1 new . index 0;")
        << "an index is scripted as the index copied";
    EXPECT_EQ(Script(otLoginUser), "2 TEASHOP.OBJ.P1 new . index 0;");
    ScriptOption.Index = false;
    EXPECT_EQ(Script(otTable), "45 TEASHOP.OBJ.P1 new . index 0;");
    // Java classes and resources, partitions and types without an editor write nothing,
    // even where an editor is registered for the code.
    for (int type : {otJavaClass, otJavaResource, otTablePartition, otIndexPartition, otJob, otProcedure})
        EXPECT_EQ(Script(type), "") << type;
}

TEST_F(ObjectEditorsTest, AFailingScriptLeavesWhatItWroteAndRaisesNothing)
{
    TqzObjectEditor failing;
    failing.Script = [](TfrmObject&, const TqzScriptRequest&, QIODevice& stream) {
        WriteScriptText(stream, QStringLiteral("CREATE"));
        Abort();
    };
    TqzObjectEditors::Register(otSequence, failing);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    window->OutputScript(otSequence, "TEASHOP", "TEA_ORDER_SEQ", buffer);
    EXPECT_EQ(TqzTextEncoding(TextEncodingKind::Utf16LE).decode(buffer.data()), "CREATE");
    TqzObjectEditors::Unregister(otSequence);
}

TEST_F(ObjectEditorsTest, ScriptTextIsUtf16InMemoryAndTheFileEncodingOtherwiseWithoutMark)
{
    const QString text = QStringLiteral("-- 日本語\r\n");
    for (int option : {0, 2, 3, 4}) {
        SCOPED_TRACE(option);
        AppOption.Encoding = option;
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        WriteScriptText(memory, text);
        EXPECT_EQ(memory.data(), TqzTextEncoding(TextEncodingKind::Utf16LE).encode(text));
        TqzFileBytes file;
        WriteScriptText(file, text);
        EXPECT_EQ(file.Bytes(), TqzTextEncoding::fromOption(option).encode(text));
        // Grants take the file encoding whatever the stream.
        QBuffer grants;
        grants.open(QIODevice::WriteOnly);
        WriteFileText(grants, text);
        EXPECT_EQ(grants.data(), TqzTextEncoding::fromOption(option).encode(text));
    }
    AppOption.Encoding = 0;
    TqzFileBytes ansi;
    WriteScriptText(ansi, QStringLiteral("日本語"));
    EXPECT_EQ(ansi.Bytes(), QByteArray("\x93\xfa\x96\x7b\x8c\xea"));
}
