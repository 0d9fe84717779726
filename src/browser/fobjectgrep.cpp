// The text search over object definitions: the DDL each candidate's script writer produces
// is searched for the word, and the list keeps the objects whose definition holds it.

#include "browser/fobject.h"

#include "browser/fgrep.h"
#include "browser/fobjectlistwork.h"
#include "browser/objectscripttext.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;

// Types whose definition is their source text in ALL_SOURCE.
bool IsSourceType(int type)
{
    switch (type) {
    case otProcedure:
    case otFunction:
    case otPackage:
    case otPackageBody:
    case otType:
    case otTypeBody:
    case otTrigger:
    case otJavaSource:
        return true;
    default:
        return false;
    }
}

// Whether the text holds the word; without case the word comes upper-cased already.
bool HoldsWord(const QString& text, const QString& word, bool charCase)
{
    return charCase ? text.contains(word) : QLocale().toUpper(text).contains(word);
}

} // namespace

bool TfrmObject::GrepText(int type, const QString& owner, const QString& name, QString& text)
{
    // A type with a script writer is searched in the script the output would write.
    if (HasScriptWriter(type)) {
        bool written = false;
        text = OutputScriptText(*this, type, owner, name, QString(), QString(), &written);
        return written;
    }
    if (!IsSourceType(type))
        return false;
    // A program unit is searched in its source.
    text.clear();
    try {
        TqzQuery* query = OpenSQLWithParams(
            QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = "
                           ":TYPE ORDER BY LINE"),
            {owner, name, GetObjectTypeName(type)});
        bool found = false;
        for (; !query->eof(); query->next()) {
            text += query->fields(0).asString();
            found = true;
        }
        query->close();
        return found;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmObject::actGrepExecute()
{
    if (frmMain) {
        const QMdiSubWindow* active = frmMain->MdiArea()->activeSubWindow();
        if (!active || active->widget() != this)
            return;
    }
    if (ListInUse())
        return;
    QString word = m_cmbFind->currentText();
    int mode = SelectedObjectCount() > 0 ? TfrmGrep::gmSelected : TfrmGrep::gmListed;
    bool charCase = false;
    if (!TfrmGrep::ShowWindow(word, mode, charCase) || word.isEmpty())
        return;

    // Table scripts carry no rows while they are searched; everything comes back at the end.
    struct EndSteps
    {
        TfrmObject* w;
        bool insert;
        explicit EndSteps(TfrmObject* window)
            : w(window)
            , insert(ScriptOption.Insert)
        {
            ScriptOption.Insert = false;
        }
        ~EndSteps()
        {
            ScriptOption.Insert = insert;
            if (frmMain)
                frmMain->SetDefMessage();
            w->m_listChangeAttached = true;
            w->m_treeChangeAttached = true;
        }
    } end(this);
    const TqzSqlWaitCursor wait;

    if (mode == TfrmGrep::gmAllObjects && m_lstTree->topLevelItemCount() > 0) {
        // The database node, selected without the rebuild a tree change starts.
        m_treeChangeAttached = false;
        m_lstTree->setCurrentItem(m_lstTree->topLevelItem(0));
        m_treeChangeDelay->stop();
        m_treeChangeAttached = true;
    }
    if (mode == TfrmGrep::gmNodeObjects || mode == TfrmGrep::gmAllObjects)
        ShowObject(true);

    std::vector<std::unique_ptr<QTreeWidgetItem>> candidates;
    for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstObject->topLevelItem(i);
        if (mode != TfrmGrep::gmSelected || item->isSelected())
            candidates.emplace_back(item->clone());
    }
    if (candidates.empty())
        return;

    m_listChangeAttached = false;
    m_treeChangeAttached = false;
    m_lstObject->clear();
    const TqzListWork work(*this);
    m_stopListWork = false;
    const int total = static_cast<int>(candidates.size());
    int n = 0;
    QStringList unread;
    for (const auto& candidate : candidates) {
        ProcessLoopEvents();
        // Escape (or a rebuild or close asked for) keeps the hits found so far.
        if (m_stopListWork || IsEscapePressed()) {
            m_stopListWork = false;
            return;
        }
        ++n;
        if (frmMain)
            frmMain->SetLoopMessage(n, total);
        const int type = candidate->data(kNameColumn, Qt::UserRole).toInt();
        const QString owner = candidate->text(kOwnerColumn);
        const QString name = candidate->text(kNameColumn);
        bool hit = false;
        if (type == otJavaClass || type == otJavaResource) {
            // Java classes and resources have no script: their name is searched.
            hit = HoldsWord(name, word, charCase);
        } else if (type == otTablePartition || type == otIndexPartition || type == otTableSubpartition) {
            // A partition has no definition apart from its table's or index's.
        } else {
            QString text;
            if (GrepText(type, owner, name, text))
                hit = HoldsWord(text, word, charCase);
            else
                unread << owner + QLatin1Char('.') + name;
        }
        if (hit)
            m_lstObject->addTopLevelItem(candidate->clone());
    }
    const QString done = QStringLiteral("検索を完了しました。");
    if (unread.isEmpty()) {
        ShowMessageBox(done, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A definition that could not be read was not searched: the user is told which.
    constexpr qsizetype kNamed = 20;
    QString names = unread.mid(0, kNamed).join(QStringLiteral("、"));
    if (unread.size() > kNamed)
        names += QStringLiteral("、ほか %1 件").arg(unread.size() - kNamed);
    ShowMessageBox(done + QStringLiteral("\r\n定義を読み込めなかったオブジェクト: ") + names,
                   MB_OK | MB_ICONWARNING);
}
