#include "sqleditor/ftemplate.h"

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "shell/fmain.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "shell/sqleditorcommands.h"
#include "sqleditor/feoption.h"
#include "sqleditor/qzmemo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kCategoryImage = 72;
constexpr int kTemplateImage = 93;
constexpr int kWindowImage = 157;
const QString kWindowKey = QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\TEMPLATE");

QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const TqzTemplateNode& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.Caption);
    item->setIcon(0, TqzImageList::instance().Icon(node.IsCategory ? kCategoryImage : kTemplateImage));
    return item;
}

QTreeWidgetItem* FirstCaptionMatch(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0).contains(text))
            return *it;
    }
    return nullptr;
}

} // namespace

TfrmTemplate::TfrmTemplate(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_txtSQL(new TqzMemo(this))
    , m_txtFind(new TqzStrEdit(this))
    , m_cmbVersion(new TqzComboBox(this))
    , m_lstTemplate(new QTreeWidget(this))
    , m_spl1(new QSplitter(Qt::Horizontal, this))
    , m_changeDelay(new QTimer(this))
{
    setObjectName(QStringLiteral("frmTemplate"));
    setProperty("helpContext", 30400);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SQL テンプレート"));
    setWindowIcon(TqzImageList::instance().Icon(kWindowImage));
    resize(632, 498);

    m_txtSQL->setObjectName(QStringLiteral("txtSQL"));
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtFind->SetAutoSave(true);
    m_cmbVersion->setObjectName(QStringLiteral("cmbVersion"));
    m_cmbVersion->setMaxVisibleItems(20);
    m_lstTemplate->setObjectName(QStringLiteral("lstTemplate"));
    m_lstTemplate->setHeaderHidden(true);
    m_lstTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstTemplate->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_spl1->setObjectName(QStringLiteral("spl1"));

    auto* pnlLeft = new QWidget(m_spl1);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(30);
    auto* pnlTop = new QWidget(pnlLeft);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QGridLayout(pnlTop);
    top->setContentsMargins(2, 2, 2, 2);
    auto* lblVersion = new QLabel(QStringLiteral("Ver."), pnlTop);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* lblFind = new QLabel(QStringLiteral("検索"), pnlTop);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    top->addWidget(lblVersion, 0, 0);
    top->addWidget(m_cmbVersion, 0, 1);
    top->addWidget(lblFind, 1, 0);
    top->addWidget(m_txtFind, 1, 1);
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(pnlTop);
    left->addWidget(m_lstTemplate, 1);
    m_spl1->addWidget(pnlLeft);
    m_spl1->addWidget(m_txtSQL);
    m_spl1->setSizes({249, 383});
    m_spl1->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spl1);

    m_changeDelay->setSingleShot(true);
    m_changeDelay->setInterval(50);
    connect(m_changeDelay, &QTimer::timeout, this, &TfrmTemplate::lstTemplateChange);
    connect(m_lstTemplate, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_changeAttached)
            m_changeDelay->start();
    });
    connect(m_txtFind, &QLineEdit::editingFinished, this, &TfrmTemplate::txtFindExit);
    connect(m_cmbVersion, &QComboBox::activated, this, &TfrmTemplate::cmbVersionChange);
}

TfrmTemplate::~TfrmTemplate()
{
    // The controls go after this part of the window: what they signal then reaches nothing.
    m_txtFind->disconnect(this);
    m_lstTemplate->disconnect(this);
    m_cmbVersion->disconnect(this);
    m_changeDelay->stop();
}

TfrmTemplate* TfrmTemplate::ShowWindow(const QString& SelectWord, QWidget* owner)
{
    auto* window = new TfrmTemplate(owner);
    auto cleanup = qScopeGuard([window] { delete window; });
    ApplyDisplayOptions(window->m_txtSQL);
    window->m_txtSQL->SetReadOnly(true);
    if (TFountainBracketItem* pair = window->m_txtSQL->View()->Brackets()->Count() > 0
                                         ? window->m_txtSQL->View()->Brackets()->BracketItems(0)
                                         : window->m_txtSQL->View()->Brackets()->Add()) {
        pair->SetLeftBracket(QStringLiteral("{ "));
        pair->SetRightBracket(QStringLiteral(" }"));
    }
    window->FillVersions();
    window->m_txtFind->setText(SelectWord.trimmed().toUpper());
    window->LoadTemplateFile();
    cleanup.dismiss();
    window->m_txtFind->setFocus();
    window->LoadWindowSize();
    window->show();
    return window;
}

void TfrmTemplate::FillVersions()
{
    const QFileInfoList files = QDir(ProgramDir).entryInfoList({QStringLiteral("*.tpl")}, QDir::Files);
    QList<std::pair<QString, QString>> versions;
    for (const QFileInfo& file : files)
        versions.append({file.completeBaseName().toUpper(), file.completeBaseName()});
    std::sort(versions.begin(), versions.end());
    m_cmbVersion->clear();
    // The entry shows upper case; the file keeps its own spelling.
    for (const auto& [shown, name] : versions)
        m_cmbVersion->addItem(shown, name);
    m_cmbVersion->setCurrentIndex(m_cmbVersion->count() - 1);
}

void TfrmTemplate::LoadTemplateFile()
{
    const QString name = m_cmbVersion->currentData().toString();
    const QStringList lines = LoadLinesFromFile(ProgramDir + name + QStringLiteral(".tpl"),
                                                TqzTextEncoding(TextEncodingKind::Ansi));
    FTplData.SetLines(lines);
    BuildTemplateTree();
}

void TfrmTemplate::cmbVersionChange()
{
    try {
        LoadTemplateFile();
    } catch (const std::exception& error) {
        // The lines, the tree and the preview of the file before stay.
        ShowMessageBox(QString::fromUtf8(error.what()), MB_OK | MB_ICONERROR);
    }
}

void TfrmTemplate::BuildTemplateTree()
{
    TqzSqlWaitCursor wait;
    m_lstTemplate->setUpdatesEnabled(false);
    m_changeAttached = false;
    m_changeDelay->stop();
    const auto done = qScopeGuard([this] {
        m_changeAttached = true;
        m_lstTemplate->setUpdatesEnabled(true);
    });
    m_lstTemplate->clear();
    const QString filter = m_txtFind->text().trimmed();
    QTreeWidgetItem* lastCategory = nullptr;
    for (const TqzTemplateNode& node : FTplData.Tree(filter)) {
        QTreeWidgetItem* item = AddNode(m_lstTemplate, nullptr, node);
        for (const TqzTemplateNode& child : node.Children)
            AddNode(m_lstTemplate, item, child);
        if (node.IsCategory) {
            // Each category is opened when the next one starts; the last one at the end.
            if (lastCategory)
                lastCategory->setExpanded(true);
            lastCategory = item;
        }
    }
    if (lastCategory)
        lastCategory->setExpanded(true);
    if (m_lstTemplate->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* first = m_lstTemplate->topLevelItem(0);
    m_lstTemplate->scrollToItem(first, QAbstractItemView::PositionAtTop);
    m_lstTemplate->setCurrentItem(first);
    const QString find = m_txtFind->text();
    if (find.isEmpty())
        return;
    if (QTreeWidgetItem* match = FirstCaptionMatch(m_lstTemplate, find)) {
        m_lstTemplate->setCurrentItem(match);
        lstTemplateChange();
    }
}

void TfrmTemplate::GetTemplateText(QTreeWidgetItem* Node, QStringList& Lines) const
{
    TqzSqlWaitCursor wait;
    Lines.clear();
    if (!Node || !Node->parent())
        return;
    Lines = FTplData.TemplateText(Node->text(0));
}

void TfrmTemplate::lstTemplateChange()
{
    QTreeWidgetItem* node = m_lstTemplate->currentItem();
    if (!node)
        return;
    QStringList lines;
    GetTemplateText(node, lines);
    m_txtSQL->SetReadOnly(false);
    m_txtSQL->Lines()->SetText(lines.join(QStringLiteral("\r\n")));
    m_txtSQL->SetReadOnly(true);
    m_txtSQL->SetRowCol(0, 0);
}

void TfrmTemplate::txtFindExit()
{
    if (!m_txtFind->IsChanged())
        return;
    m_txtFind->Save();
    BuildTemplateTree();
}

void TfrmTemplate::LoadWindowSize()
{
    TqzRegistry reg;
    if (!reg.OpenKey(kWindowKey, true))
        return;
    int state = reg.GetInteger(QStringLiteral("WindowState"), 0);
    if (state == 1)
        state = 0;
    if (state == 0) {
        const QRect g = geometry();
        setGeometry(reg.GetInteger(QStringLiteral("Left"), g.x()),
                    reg.GetInteger(QStringLiteral("Top"), g.y()),
                    reg.GetInteger(QStringLiteral("Width"), g.width()),
                    reg.GetInteger(QStringLiteral("Height"), g.height()));
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

void TfrmTemplate::SaveWindowSize()
{
    TqzRegistry reg;
    if (!reg.OpenKey(kWindowKey, true))
        return;
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    reg.WriteInteger(QStringLiteral("WindowState"), state);
    if (state == 0) {
        const QRect g = geometry();
        reg.WriteInteger(QStringLiteral("Left"), g.x());
        reg.WriteInteger(QStringLiteral("Top"), g.y());
        reg.WriteInteger(QStringLiteral("Width"), g.width());
        reg.WriteInteger(QStringLiteral("Height"), g.height());
    }
}

void TfrmTemplate::closeEvent(QCloseEvent* event)
{
    try {
        SaveWindowSize();
    } catch (const std::exception&) {
        // The window closes whatever the settings say.
    }
    QWidget::closeEvent(event);
}

void RegisterSqlEditorWindows()
{
    SetSqlEditorFactory([](QWidget* parent) { return new TqzMemo(parent); });
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmTemplate"), [](IObjectWindow*) {
        // The selection of the focused SQL editor goes into the find box.
        QString word;
        if (auto* editor = dynamic_cast<TEditor*>(QApplication::focusWidget()))
            word = editor->SelText();
        TfrmTemplate::ShowWindow(word, frmMain);
    });
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmEditorOption"), [](IObjectWindow*) {
        if (frmMain)
            TfrmEditorOption::ShowWindow(*frmMain->prpEditor());
    });
}
