#pragma once

#include "shell/qzusermenu.h"

#include <QTreeWidget>

#include <functional>

class QAction;

// The shortcut page's tree of the main window's commands whose keys the user may change: one
// row per menu, the commands below it with their caption and shortcut text. The keys typed on
// a command row assign or clear its shortcut in the tree; Apply hands the texts to the commands.
class TqzShortCutTree : public QTreeWidget
{
    Q_OBJECT

public:
    // The command of a name ("actEditFind"), or null.
    using ActionLookup = std::function<QAction*(const QString& name)>;
    // The row data holding the command's name.
    static constexpr int ActionRole = Qt::UserRole;

    explicit TqzShortCutTree(QWidget* parent = nullptr);

    // Fills the tree from the commands' current shortcuts, fully expanded, the top in view.
    // The user commands' keys, read from their files, are not the tree's to give: typed on a
    // row, they are refused.
    void Build(const ActionLookup& actions);
    // Every command row's text becomes its command's shortcut (empty text: none).
    void Apply(const ActionLookup& actions) const;
    // The row of a command, or null.
    QTreeWidgetItem* Row(const QString& actionName) const;

    // A key typed with the modifiers held, as on the selected row: Space clears; letters and
    // digits with Shift, Ctrl or Alt, F1 to F10 and the punctuation keys assign, unless another
    // row or a user command holds the same key (a warning naming it). True when the key was taken.
    bool TypeKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Who else holds the shortcut text: another command row's caption or a user command's
    // name; empty when nobody does.
    QString HolderOf(const QString& text, const QTreeWidgetItem* row) const;
    // A key two commands hold, as the settings may bring it, works for neither: such rows show
    // their key in red, the other holder named in the tip.
    void MarkClashes();

    QList<TqzUserCommandEntry> m_userCommands;
};

// The names of the main window's commands whose keys the shortcut page shows.
QStringList ShortCutCommandNames();

// The page "キー操作": its instruction above the tree.
QWidget* NewShortCutPage(TqzShortCutTree* tree);
