/*
 * Lets the user choose between user sessions, background sessions or both, and fills a list from
 * V$SESSION to match. The two buttons hold the choice: SessionType reads them and FillSessionList
 * turns its answer into a WHERE clause, so Add has to run before either. The headings and the
 * cells of a new row follow one column order and must be changed together.
 */
#include "monitor/sessionkind.h"

#include "common/qzlistfill.h"
#include "common/qzprivilege.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qztoolparts.h"

#include <QFileInfo>

void TqzSessionKindButtons::Add(QToolBar& bar, const char* userHint, int bgImage, QWidget* window,
                                const std::function<void(QToolButton* clicked)>& changed)
{
    User = AddToggleButton(bar, "btnUser", userHint, 3, true);
    BG = AddToggleButton(bar, "btnBG", "バックグラウンドセッションを表示", bgImage, false);
    // The handler keeps `this`, so the struct must stay in place while the buttons can be clicked.
    // With the window as context, the connection ends when the window is destroyed.
    for (QToolButton* button : {User, BG})
        QObject::connect(button, &QToolButton::clicked, window, [this, button, window, changed] {
            RunCommand(window, [this, button, changed] {
                // The button has already toggled when clicked arrives, so two released buttons
                // mean this click released the last one. setChecked does not emit clicked, so the
                // handler is not entered again.
                if (!User->isChecked() && !BG->isChecked())
                    button->setChecked(true);
                changed(button);
            });
        });
}

QString TqzSessionKindButtons::SessionType() const
{
    if (User->isChecked() && !BG->isChecked())
        return QStringLiteral("USER");
    if (!User->isChecked() && BG->isChecked())
        return QStringLiteral("BACKGROUND");
    return QString();
}

void SetSessionListColumns(TqzListView& list)
{
    list.SetRowSelect(true);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList columns = {QStringLiteral("ｾｯｼｮﾝID"),  QStringLiteral("ユーザー"),
                                 QStringLiteral("スキーマ"), QStringLiteral("OSユーザー"),
                                 QStringLiteral("マシン名"), QStringLiteral("実行プログラム"),
                                 QStringLiteral("ｼﾘｱﾙNo.")};
    list.setHeaderLabels(columns);
    // One width per heading; the loop runs over the headings, so a new column needs an entry here
    // too.
    const int widths[] = {100, 90, 90, 90, 100, 120, 70};
    for (int i = 0; i < columns.size(); ++i)
        list.setColumnWidth(i, widths[i]);
    list.SetColumnAlignment(kSessionSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
}

void FillSessionList(TqzListView& list, const TqzSessionKindButtons& kind, int ownSid,
                     const std::function<TqzQuery*(const QString& sql)>& open,
                     const std::function<void(QTreeWidgetItem& row)>& row, const QString& refusal)
{
    QString sql = QStringLiteral("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, "
                                 "SERIAL#, COMMAND FROM V$SESSION");
    // The type is one of two fixed words, so it needs no escaping.
    if (const QString type = kind.SessionType(); !type.isEmpty())
        sql += QStringLiteral(" WHERE TYPE = '") + type + QLatin1Char('\'');
    // Sorts on every way out, exceptions included. Being declared before `fill`, it is destroyed
    // after it, so the sort comes last.
    struct Sorted
    {
        TqzListView& list;
        ~Sorted() { list.Sort(); }
    } sorted{list};
    TqzListFill fill(&list);
    list.clear();
    try {
        TqzQuery* query = open(sql);
        fill.Close(query);
        for (; !query->eof(); query->next()) {
            // Padding to eight characters makes 12 stand before 100 when compared as text.
            const QString sid = QStringLiteral("%1").arg(query->fields(0).asString().toInt(), 8);
            // Backslashes become slashes so that fileName() also cuts Windows paths on other
            // systems: "C:\app\x.exe" shows as "x.exe".
            auto* item = new QTreeWidgetItem(
                &list, {sid, query->fields(2).asString(), query->fields(3).asString(),
                        query->fields(4).asString(), query->fields(5).asString(),
                        QFileInfo(query->fields(6).asString().replace(QLatin1Char('\\'), QLatin1Char('/')))
                            .fileName(),
                        query->fields(7).asString()});
            row(*item);
            // Runs after the callback, so the blue replaces a text colour set there.
            if (sid.trimmed().toInt() == ownSid)
                for (int column = 0; column < item->columnCount(); ++column)
                    item->setForeground(column, QColor(Qt::blue));
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e, refusal);
    }
}
