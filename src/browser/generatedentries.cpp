/*
 * Mirrors the main window's generated menu entries in an object window and routes clicks on either
 * kind to that window's handlers. CopyGeneratedEntries keeps the plain caption in a property,
 * because the visible one may have shortcut text appended; GeneratedEntryName reads it back and
 * uses the caption when the property is absent. InstallObjectWindowEntries sets the callbacks for
 * the main window's own entries.
 */
#include "browser/generatedentries.h"

#include "browser/fobject.h"
#include "shell/eabort.h"
#include "shell/fmain.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr char kEntryName[] = "entryName";

} // namespace

void CopyGeneratedEntries(QMenu& target, const char* mainMenuName, QObject& owner,
                          const std::function<void(QAction& entry)>& click)
{
    // The copies are children of owner, not of the menu, so clear() only takes them out and
    // qDeleteAll has to free them. The list is fetched first because clear() empties it.
    const QList<QAction*> old = target.actions();
    target.clear();
    qDeleteAll(old);
    QMenu* source = frmMain ? frmMain->Menu(QString::fromLatin1(mainMenuName)) : nullptr;
    if (!source)
        return;
    for (const QAction* entry : source->actions()) {
        if (entry->isSeparator())
            break;
        QString caption = entry->text();
        if (!entry->shortcut().isEmpty())
            caption += QLatin1Char('\t') + entry->shortcut().toString(QKeySequence::NativeText);
        auto* copy = new QAction(caption, &owner);
        copy->setProperty(kEntryName, entry->text());
        copy->setData(entry->data());
        QObject::connect(copy, &QAction::triggered, &owner, [copy, click] { click(*copy); });
        target.addAction(copy);
    }
}

QString GeneratedEntryName(const QAction& entry)
{
    const QVariant name = entry.property(kEntryName);
    return name.isValid() ? name.toString() : entry.text();
}

void InstallObjectWindowEntries(TfrmMain& main)
{
    main.OnUserCommandClick = [](IObjectWindow& owner, QAction& entry) {
        // For an owner that is not a TfrmObject the cast gives null and the click does nothing.
        if (auto* window = dynamic_cast<TfrmObject*>(&owner))
            RunCommand(window, [window, &entry] { window->UserCommandClick(entry); });
    };
    main.OnReportClick = [](IObjectWindow& owner, QAction& entry) {
        if (auto* window = dynamic_cast<TfrmObject*>(&owner))
            RunCommand(window, [window, &entry] { window->ReportClick(entry); });
    };
}
