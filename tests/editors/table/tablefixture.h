#pragma once

// An object window on the sample database with the table editor registered, a runner that
// notes each step and the script and then runs it for real, and registered stand-ins for the
// editors that write a table's dependent objects.

#include "browser/objectwindowfixture.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "editors/table/ftable.h"
#include "editors/table/tableeditors.h"
#include "platform/db/qzquery.h"
#include "shell/qzgrid.h"

#include <QBuffer>
#include <QMdiSubWindow>
#include <QTest>

#include <map>
#include <memory>

// Notes the script and each step; runs it through the real windows unless told to stop.
class NotingRunner : public TqzDDLRunner
{
public:
    struct Log
    {
        QStringList calls;
        QStringList script;
    };
    NotingRunner(TfrmObject& owner, std::shared_ptr<Log> log, bool run = true)
        : m_real(owner)
        , m_log(std::move(log))
        , m_run(run)
    {
    }
    bool Preview(const QStringList& script, const TqzScriptTarget&) override
    {
        m_log->calls << QStringLiteral("preview");
        m_log->script = script;
        return m_run;
    }
    void SaveBefore(const TqzScriptTarget& target) override
    {
        m_log->calls << QStringLiteral("before");
        m_real.SaveBefore(target);
    }
    TqzDDLOutcome Execute(QStringList& script) override
    {
        m_log->calls << QStringLiteral("execute");
        return m_real.Execute(script);
    }
    void SaveAfter(const TqzScriptTarget& target) override
    {
        m_log->calls << QStringLiteral("after");
        m_real.SaveAfter(target);
    }

private:
    TqzWindowDDLRunner m_real;
    std::shared_ptr<Log> m_log;
    bool m_run;
};

class TableEditorFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        RegisterTableEditors();
        ShowMainWindow();
        AppOption.ShowDDL = false;
        AppOption.CloseDDL = true;
        AppOption.SaveBeforeSrc = false;
        AppOption.SaveAfterSrc = false;
        AppOption.BackupData = true;
        AppOption.PurgeTable = false;
        AppOption.DefaultAutoQuote = false;
        AppOption.ShowStorageSource = false;
        ScriptOption = TScriptOption{};
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        for (int type : m_standIns)
            TqzObjectEditors::Unregister(type);
        UnregisterTableEditors();
        ScriptOption = TScriptOption{};
        ObjectWindowFixture::TearDown();
    }

    TfrmTable* OpenTable(const QString& name, TOpenMode mode = omDefine, const QString& schema = "TEASHOP")
    {
        return qobject_cast<TfrmTable*>(w->OpenObject(otTable, schema, name, mode));
    }

    QList<TfrmTable*> Editors() const
    {
        QList<TfrmTable*> editors;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* editor = qobject_cast<TfrmTable*>(sub->widget()))
                editors << editor;
        return editors;
    }

    std::shared_ptr<NotingRunner::Log> Note(TqzObjEditor* editor, bool run = true)
    {
        auto log = std::make_shared<NotingRunner::Log>();
        editor->SetDDLRunner(std::make_unique<NotingRunner>(*w, log, run));
        return log;
    }

    // A registered script writer for a type that writes the given text for each name.
    void StandIn(int type, std::map<QString, QString> scripts)
    {
        TqzObjectEditor editor;
        editor.Script = [scripts](TfrmObject&, const TqzScriptRequest& request, QIODevice& stream) {
            const auto found = scripts.find(request.ObjectName);
            if (found != scripts.end())
                WriteScriptText(stream, found->second);
        };
        TqzObjectEditors::Register(type, std::move(editor));
        m_standIns << type;
    }

    // The rows of a query, each row's values joined by "|".
    QStringList Rows(const QString& sql)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        TqzQuery* query = session->OpenSQL(sql);
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList values;
            for (int i = 0; i < query->fieldCount(); ++i)
                values << query->fields(i).asString();
            rows << values.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }
    // Runs a statement on a session of its own and commits it.
    void Execute(const QString& sql)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        session->ExecuteSQL(sql);
        session->ExecuteSQL(QStringLiteral("COMMIT"));
    }

    // The script that script output writes for a table, read back from UTF-16LE.
    QStringList Script(const QString& schema, const QString& name, const QString& newSchema = QString(),
                       const QString& newName = QString())
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputScript(otTable, schema, name, buffer, newSchema, newName);
        const QByteArray bytes = buffer.data();
        QStringList lines =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                .split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Types a text into a cell of the grid through its cell editor, as a user does.
    static void TypeIntoCell(TqzStringGrid* grid, int col, int row, const QString& text)
    {
        grid->setFocus();
        grid->SetCurrentCell(col, row);
        QApplication::processEvents();
        // As a click into the cell does, also when another page was shown last.
        if (!grid->InplaceEditor())
            grid->SetEditorMode(true);
        QWidget* target = grid->InplaceEditor() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid;
        QTest::keyClicks(target, text);
        QTest::keyClick(target, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The grid's rows, each row's cells joined by "|" with the loaded position first.
    static QStringList GridRows(TfrmTable* editor)
    {
        QStringList rows;
        for (const TTableColumnRow& row : editor->ColumnRows(true))
            rows << QString::number(row.loadedPos) + "|" + row.cells.join(QLatin1Char('|'));
        return rows;
    }
    // The constraint panel: each node's text and sub-items, children indented.
    static QStringList ConstNodes(TfrmTable* editor)
    {
        QStringList nodes;
        for (int i = 0; i < editor->lstConst()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = editor->lstConst()->topLevelItem(i);
            nodes << root->text(0);
            for (int j = 0; j < root->childCount(); ++j) {
                auto* node = static_cast<TqzTreeNode*>(root->child(j));
                nodes << "  " + node->text(0) + " [" + QString::number(node->data(0, Qt::UserRole).toInt()) +
                             "] " + node->SubItems().join(QLatin1Char('|'));
            }
        }
        return nodes;
    }

    TfrmObject* w = nullptr;

private:
    QList<int> m_standIns;
};
