#include "sqleditor/shortcuttree.h"

#include "common/qzsubdialogs.h"
#include "shell/editorsettings.h"
#include "shell/usercommandfile.h"

#include <QAction>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

struct ShortCutCategory
{
    const char* caption;
    std::vector<const char*> actions;
};

// The commands whose shortcuts the user may change, by menu.
const std::vector<ShortCutCategory>& ShortCutCategories()
{
    static const std::vector<ShortCutCategory> categories = {
        {"ファイルメニュー", {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "actFileExit"}},
        {"編集メニュー",
         {"actEditUndo",      "actEditRedo",      "actEditCut",        "actEditCopy",      "actEditPaste",
          "actEditDelete",    "actEditSelectAll", "actEditSelectMode", "actEditFind",      "actEditFindNext",
          "actEditFindPrev",  "actEditFindClear", "actEditReplace",    "actEditJump",      "actEditUpperCase",
          "actEditLowerCase", "actEditHanToZen",  "actEditZenToHan",   "actEditIndentF",   "actEditIndentR",
          "actEditComment",   "actEditFormat",    "actEditMacroRec",   "actEditMacroExec", "actEditMacroSave",
          "actEditMacroLoad", "actEditJumpDefine"}},
        {"オブジェクトリストメニュー",
         {"actNew",         "actOpen",   "actRename",   "actOpenDefine", "actOpenSource", "actOpenData",
          "actOpenDataTop", "actExec",   "actCompile",  "actScript",     "actPrint",      "actSynonym",
          "actCross",       "actMatrix", "actGrant",    "actAnalyze",    "actComment",    "actDelete",
          "actGrep",        "actExport", "actExportdp", "actLoad"}},
        {"表示メニュー", {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate"}},
        {"管理メニュー",
         {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase",
          "actAdminCDB", "actAdminInMemory", "actAdminPerform", "actAdminDustBox", "actAdminExport",
          "actAdminExportdp", "actAdminImport", "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"}},
        {"ツールメニュー",
         {"actToolCommandSetup", "actToolReportSetup", "actViewComp", "actToolIndexAdviser",
          "actViewSQLCatch", "actViewSQLCRUD", "actToolDBTest", "actToolOption", "actToolEditorOption",
          "actToolScriptOption"}},
    };
    return categories;
}

// Punctuation keys of the keyboard (what the page accepts besides letters, digits and F1 to
// F10).
bool IsPunctuationKey(int key)
{
    static const int keys[] = {Qt::Key_Semicolon,  Qt::Key_Colon,      Qt::Key_Equal,    Qt::Key_Plus,
                               Qt::Key_Comma,      Qt::Key_Less,       Qt::Key_Minus,    Qt::Key_Underscore,
                               Qt::Key_Period,     Qt::Key_Greater,    Qt::Key_Slash,    Qt::Key_Question,
                               Qt::Key_QuoteLeft,  Qt::Key_AsciiTilde, Qt::Key_At,       Qt::Key_BracketLeft,
                               Qt::Key_BraceLeft,  Qt::Key_Backslash,  Qt::Key_Bar,      Qt::Key_BracketRight,
                               Qt::Key_BraceRight, Qt::Key_Apostrophe, Qt::Key_QuoteDbl, Qt::Key_AsciiCircum,
                               Qt::Key_yen};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

} // namespace

TqzShortCutTree::TqzShortCutTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("lstShortCut"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("機能"), QStringLiteral("ショートカット")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(19);
    setFrameShape(QFrame::NoFrame);
    // The function column takes what the shortcut column leaves.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Interactive);
    header()->resizeSection(1, 180);
    // The selected row stays marked, white on the highlight, while the keys are typed.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    setPalette(colours);
}

QStringList ShortCutCommandNames()
{
    QStringList names;
    for (const ShortCutCategory& category : ShortCutCategories())
        for (const char* name : category.actions)
            names << QString::fromLatin1(name);
    return names;
}

void TqzShortCutTree::Build(const ActionLookup& actions)
{
    // The user commands' keys live in their own files, beside the settings.
    m_userCommands = ReadUserCommandEntries(UserCommandFolder());
    clear();
    for (const ShortCutCategory& category : ShortCutCategories()) {
        auto* parent = new QTreeWidgetItem(this, {QString::fromUtf8(category.caption)});
        for (const char* name : category.actions) {
            QAction* action = actions ? actions(QString::fromLatin1(name)) : nullptr;
            if (!action)
                continue;
            auto* row = new QTreeWidgetItem(parent, {action->text(), ShortCutToText(action->shortcut())});
            row->setData(0, ActionRole, QString::fromLatin1(name));
        }
    }
    expandAll();
    if (topLevelItemCount() > 0)
        scrollToItem(topLevelItem(0));
    MarkClashes();
}

void TqzShortCutTree::Apply(const ActionLookup& actions) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            const QTreeWidgetItem* row = category->child(j);
            if (QAction* action = actions(row->data(0, ActionRole).toString()))
                action->setShortcut(TextToShortCut(row->text(1)));
        }
    }
}

QTreeWidgetItem* TqzShortCutTree::Row(const QString& actionName) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j)
            if (category->child(j)->data(0, ActionRole).toString() == actionName)
                return category->child(j);
    }
    return nullptr;
}

bool TqzShortCutTree::TypeKey(int key, Qt::KeyboardModifiers modifiers)
{
    QTreeWidgetItem* row = currentItem();
    if (!row || !row->parent())
        return false;
    if (key == Qt::Key_Space) {
        row->setText(1, QString());
        MarkClashes();
        return true;
    }
    const Qt::KeyboardModifiers chord =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool letterOrDigit =
        (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    const bool accepted = (letterOrDigit && chord != Qt::NoModifier) ||
                          (key >= Qt::Key_F1 && key <= Qt::Key_F10) || IsPunctuationKey(key);
    if (!accepted)
        return false;
    const QKeySequence sequence(QKeyCombination(chord, Qt::Key(key)));
    const QString text = ShortCutToText(sequence);
    const QString holder = HolderOf(text, row);
    if (!holder.isEmpty()) {
        ShowMessageBox(ShortCutTakenText(holder), MB_OK | MB_ICONWARNING);
        return true;
    }
    row->setText(1, text);
    MarkClashes();
    return true;
}

QString TqzShortCutTree::HolderOf(const QString& text, const QTreeWidgetItem* row) const
{
    if (text.isEmpty())
        return {};
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            const QTreeWidgetItem* other = category->child(j);
            if (other != row && other->text(1) == text)
                return other->text(0);
        }
    }
    for (const TqzUserCommandEntry& command : m_userCommands)
        if (!command.ShortCut.isEmpty() && ShortCutToText(command.ShortCut) == text)
            return command.Name;
    return {};
}

void TqzShortCutTree::MarkClashes()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* row = category->child(j);
            const QString holder = HolderOf(row->text(1), row);
            row->setToolTip(1, holder.isEmpty() ? QString() : ShortCutTakenText(holder));
            row->setData(1, Qt::ForegroundRole, holder.isEmpty() ? QVariant() : QVariant(QColor(Qt::red)));
        }
    }
}

bool TqzShortCutTree::event(QEvent* e)
{
    // While a command row is selected its keys come here before any shortcut, F1 included, so
    // that they can be assigned.
    if (e->type() == QEvent::ShortcutOverride) {
        const QTreeWidgetItem* row = currentItem();
        if (row && row->parent()) {
            e->accept();
            return true;
        }
    }
    return QTreeWidget::event(e);
}

void TqzShortCutTree::keyPressEvent(QKeyEvent* e)
{
    if (TypeKey(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

QWidget* NewShortCutPage(TqzShortCutTree* tree)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral(
        "項目を選択し、割り当てたいショートカットキーを入力して下さい。(削除したい場合はSPACEキー)")));
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->addWidget(tree);
    layout->addWidget(panel);
    return page;
}
