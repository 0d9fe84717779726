#include "tools/fxlssetup.h"

#include "browser/reportdefinition.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzdocfile.h"
#include "shell/qzgrid.h"
#include "shell/qzusermenu.h"
#include "shell/qzwinreg.h"
#include "tools/xlssetupitems.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kXLSSetupHelpContext = 50500;
constexpr int kSetupButtonWidth = 78;
constexpr int kItemCol = 2;

const TqzReportPart kParts[3] = {TqzReportPart::Header, TqzReportPart::Body1, TqzReportPart::Body2};
// The captions of the edits and of the three grids, which the input messages name.
const char* const kBodyTopCaption = "明細開始位置";
const char* const kBodyCountCaption = "明細行数";
const char* const kPartCaptions[3] = {"見出部", "明細部1", "明細部2"};

// An input message naming the field it is about.
QString FieldMessage(const char* field, const char* message)
{
    return QStringLiteral("「%1」の%2").arg(QString::fromUtf8(field), QString::fromUtf8(message));
}

// A cell's or edit's integer; false for anything else than an integer.
bool ToInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// An edit's integer value, an empty or non-numeric edit counting as 0.
int IntValue(const QString& text)
{
    int value = 0;
    return ToInt(text, value) ? value : 0;
}

const QString kLayoutKey = QStringLiteral("XLSSETUP");

// "HEADER0" ... "BODY22": a grid's prefix and the column.
QString GridValueName(int part, int col)
{
    static const char* const prefixes[3] = {"HEADER", "BODY1", "BODY2"};
    return QLatin1String(prefixes[part]) + QString::number(col);
}

QString DefinitionFolder()
{
    return DataDir + QStringLiteral("xlsdef");
}

} // namespace

TfrmXLSSetup::TfrmXLSSetup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmXLSSetup"));
    setProperty("helpContext", kXLSSetupHelpContext);
    setWindowTitle(QStringLiteral("レポート定義"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    CreateControls();
    resize(760, 560);
}

void TfrmXLSSetup::CreateControls()
{
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    const auto action = [&](QAction*& target, const char* name, const char* caption, const char* hint) {
        target = new QAction(QString::fromUtf8(caption), this);
        target->setObjectName(QString::fromLatin1(name));
        target->setToolTip(QString::fromUtf8(hint));
        target->setStatusTip(QString::fromUtf8(hint));
        tolCmd->addAction(target);
        if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(target))) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setFixedWidth(kSetupButtonWidth);
        }
    };
    action(m_actOk, "actOk", "登録(&C)", "レポート定義を登録します。");
    action(m_actAdd, "actAdd", "追加(&A)", "レポートを追加します。");
    action(m_actDelete, "actDelete", "削除(&D)", "選択中のレポートを削除します。");
    action(m_actRefresh, "actRefresh", "戻す(&R)", "編集前の状態に戻します。");
    tolCmd->addSeparator();
    action(m_actExit, "actExit", "終了(&X)", "編集を中断し画面を閉じます。");

    m_tabReport = new QTabBar(this);
    m_tabReport->setObjectName(QStringLiteral("tabReport"));
    m_tabReport->setExpanding(false);

    auto* pnlInput = new QWidget(this);
    auto* input = new QGridLayout(pnlInput);
    input->setContentsMargins(6, 4, 6, 2);
    const auto label = [&](const char* text, QWidget* buddy, int row, int col) {
        auto* l = new QLabel(QString::fromUtf8(text), pnlInput);
        l->setBuddy(buddy);
        input->addWidget(l, row, col);
    };
    m_cmbDataType = new QComboBox(pnlInput);
    m_cmbDataType->setObjectName(QStringLiteral("cmbDataType"));
    m_cmbDataType->setMaxVisibleItems(20);
    for (TqzRepData type : ReportDefinitionTypes())
        m_cmbDataType->addItem(RepDataCaptions(type, 0));
    m_txtName = new QLineEdit(pnlInput);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtXlsFile = new QLineEdit(pnlInput);
    m_txtXlsFile->setObjectName(QStringLiteral("txtXlsFile"));
    m_btnXLSFile = new QToolButton(pnlInput);
    m_btnXLSFile->setObjectName(QStringLiteral("btnXLSFile"));
    m_btnXLSFile->setText(QStringLiteral("..."));
    m_txtBodyTop = new QLineEdit(QStringLiteral("1"), pnlInput);
    m_txtBodyTop->setObjectName(QStringLiteral("txtBodyTop"));
    m_txtBodyCount = new QLineEdit(QStringLiteral("1"), pnlInput);
    m_txtBodyCount->setObjectName(QStringLiteral("txtBodyCount"));
    for (QLineEdit* number : {m_txtBodyTop, m_txtBodyCount})
        number->setMaximumWidth(80);
    m_grpOutput = new QGroupBox(QStringLiteral(" 複数データ出力時 "), pnlInput);
    m_grpOutput->setObjectName(QStringLiteral("rdoOutputType"));
    auto* outputs = new QHBoxLayout(m_grpOutput);
    m_rdoOutput[0] = new QRadioButton(QStringLiteral("別ファイル"), m_grpOutput);
    m_rdoOutput[1] = new QRadioButton(QStringLiteral("別シート"), m_grpOutput);
    for (QRadioButton* radio : m_rdoOutput)
        outputs->addWidget(radio);
    m_rdoOutput[0]->setChecked(true);

    label("定義タイプ", m_cmbDataType, 0, 0);
    input->addWidget(m_cmbDataType, 0, 1);
    label("Excel定義名", m_txtName, 0, 2);
    input->addWidget(m_txtName, 0, 3, 1, 2);
    label("フォームファイル", m_txtXlsFile, 1, 0);
    input->addWidget(m_txtXlsFile, 1, 1, 1, 3);
    input->addWidget(m_btnXLSFile, 1, 4);
    label(kBodyTopCaption, m_txtBodyTop, 2, 0);
    input->addWidget(m_txtBodyTop, 2, 1, Qt::AlignLeft);
    label(kBodyCountCaption, m_txtBodyCount, 2, 2);
    input->addWidget(m_txtBodyCount, 2, 3, Qt::AlignLeft);
    input->addWidget(m_grpOutput, 3, 0, 1, 5);
    input->setColumnStretch(3, 1);

    auto* pnlBody = new QSplitter(Qt::Vertical, this);
    pnlBody->addWidget(
        NewGridGroup(1, QLatin1Char(' ') + QString::fromUtf8(kPartCaptions[1]) + QLatin1Char(' ')));
    pnlBody->addWidget(
        NewGridGroup(2, QLatin1Char(' ') + QString::fromUtf8(kPartCaptions[2]) + QLatin1Char(' ')));
    auto* grids = new QSplitter(Qt::Horizontal, this);
    grids->addWidget(
        NewGridGroup(0, QLatin1Char(' ') + QString::fromUtf8(kPartCaptions[0]) + QLatin1Char(' ')));
    grids->addWidget(pnlBody);
    grids->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(m_tabReport);
    layout->addWidget(pnlInput);
    layout->addWidget(grids, 1);

    connect(m_actOk, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            SaveDefinition();
            LoadDefinitionList();
        });
    });
    connect(m_actAdd, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            m_filling = true;
            const int tab = m_tabReport->addTab(QString());
            m_tabReport->setCurrentIndex(tab);
            m_filling = false;
            LoadDefinition();
            FChanged = true;
            UpdateActions();
        });
    });
    connect(m_actDelete, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            if (ShowMessageBox(QStringLiteral("このExcel定義を削除しますか？"),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return;
            QFile::remove(ReportDefinitionPath(m_tabReport->tabText(m_tabReport->currentIndex())));
            LoadDefinitionList();
        });
    });
    connect(m_actRefresh, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            if (ShowMessageBox(QStringLiteral("全ての変更を取り消しますか？"), MB_YESNO | MB_ICONQUESTION) ==
                IDYES)
                LoadDefinitionList();
        });
    });
    connect(m_actExit, &QAction::triggered, this, [this] { reject(); });
    connect(m_tabReport, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_filling)
            RunCommand(this, [this, index] { tabReportChanged(index); });
    });
    connect(m_cmbDataType, &QComboBox::activated, this, [this] { cmbDataTypeSelect(); });
    for (QLineEdit* edit : {m_txtName, m_txtXlsFile, m_txtBodyTop, m_txtBodyCount})
        connect(edit, &QLineEdit::textEdited, this, &TfrmXLSSetup::OnChange);
    for (QRadioButton* radio : m_rdoOutput)
        connect(radio, &QRadioButton::clicked, this, &TfrmXLSSetup::OnChange);
    connect(m_btnXLSFile, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("フォームファイルの選択"), DefinitionFolder());
        PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        // The Excel files of the chosen extension option, as every Excel file dialog.
        dialog.setNameFilters(DialogFilters(
            (ExcelFilter.isEmpty() ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx") : ExcelFilter) +
            QStringLiteral("|すべてのファイル(*.*)|*.*")));
        dialog.selectFile(QFileInfo(m_txtXlsFile->text()).fileName());
        if (RunModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            m_txtXlsFile->setText(dialog.selectedFiles().first());
            OnChange();
        }
    });
    UpdateActions();
}

QWidget* TfrmXLSSetup::NewGridGroup(int part, const QString& title)
{
    auto* group = new QGroupBox(title, this);
    auto* tools = new QToolBar(group);
    const char* names[3] = {"Header", "Body1", "Body2"};
    const char* captions[4] = {"追加", "削除", "上に移動", "下に移動"};
    const char* suffixes[4] = {"Add", "Delete", "Up", "Down"};
    for (int which = 0; which < 4; ++which) {
        auto* act = new QAction(QString::fromUtf8(captions[which]), group);
        act->setObjectName(
            QStringLiteral("act%1%2").arg(QLatin1String(names[part]), QLatin1String(suffixes[which])));
        act->setToolTip(act->text());
        tools->addAction(act);
        connect(act, &QAction::triggered, this, [this, part, which] { RowAction(part, which); });
        m_rowActions[part][which] = act;
    }
    auto* grid = new TqzStringGrid(group);
    const char* gridNames[3] = {"grdHeaderCol", "grdBodyCol1", "grdBodyCol2"};
    grid->setObjectName(QString::fromLatin1(gridNames[part]));
    grid->SetColCount(3);
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    grid->SetHeader({QStringLiteral("行"), QStringLiteral("桁"), QStringLiteral("表示項目")});
    grid->SetOptions(goEditing | goAlwaysShowEditor);
    grid->SetGridMode(TqzGridEditorMode::geAccess);
    grid->SetEditStyles(kItemCol, TqzGridEditStyle::geDropList);
    grid->SetColWidths(0, 50);
    grid->SetColWidths(1, 50);
    grid->SetColWidths(2, part == 0 ? 156 : 153);
    grid->OnGetPickListitems = [this, part](int, int, QStringList& items) {
        items.clear();
        for (TqzRepData item : OfferedReportItems(ChosenType(), kParts[part]))
            items << RepDataCaptions(item, 0);
    };
    grid->OnSetEditText = [this](TqzStringGrid* g, int, int row, const QString& value) {
        if (m_filling)
            return;
        if (!value.isEmpty() && row == g->RowCount() - 1)
            g->SetRowCount(g->RowCount() + 1);
        OnChange();
    };
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    m_grids[part] = grid;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(grid, 1);
    return group;
}

TqzRepData TfrmXLSSetup::ChosenType() const
{
    const QList<TqzRepData> types = ReportDefinitionTypes();
    return m_typeIndex >= 0 && m_typeIndex < types.size() ? types.at(m_typeIndex) : rtIndex;
}

void TfrmXLSSetup::ClearGrid(int part)
{
    TqzStringGrid* grid = m_grids[part];
    grid->SetRowCount(2);
    for (int col = 0; col < 3; ++col)
        grid->SetCells(col, 1, QString());
}

void TfrmXLSSetup::AddGridRow(int part, int row, int col, const QString& caption)
{
    TqzStringGrid* grid = m_grids[part];
    const int at = grid->RowCount() - 1;
    grid->InsertRow(at);
    grid->SetCells(0, at, QString::number(row));
    grid->SetCells(1, at, QString::number(col));
    grid->SetCells(kItemCol, at, caption);
}

void TfrmXLSSetup::OnChange()
{
    if (m_filling)
        return;
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::UpdateActions()
{
    const bool selected = m_tabReport->currentIndex() >= 0;
    m_actOk->setEnabled(FChanged);
    m_actAdd->setEnabled(selected && !FChanged);
    m_actDelete->setEnabled(selected && !FChanged);
    m_actRefresh->setEnabled(FChanged);
    for (int part = 0; part < 3; ++part) {
        const TqzStringGrid* grid = m_grids[part];
        const int row = grid->Row();
        const int last = grid->RowCount() - 1;
        m_rowActions[part][0]->setEnabled(row >= 1 && row < last);
        m_rowActions[part][1]->setEnabled(row >= 1 && row < last);
        m_rowActions[part][2]->setEnabled(row > 1 && row < last);
        m_rowActions[part][3]->setEnabled(row >= 1 && row < last - 1);
    }
}

void TfrmXLSSetup::RowAction(int part, int which)
{
    TqzStringGrid* grid = m_grids[part];
    const int row = grid->Row();
    switch (which) {
    case 0:
        grid->InsertRow(row);
        grid->SetCurrentCell(grid->Col(), row);
        break;
    case 1:
        grid->DeleteRow(row);
        break;
    case 2:
        grid->MoveRow(row, row - 1);
        grid->SetCurrentCell(grid->Col(), row - 1);
        break;
    case 3:
        grid->MoveRow(row, row + 1);
        grid->SetCurrentCell(grid->Col(), row + 1);
        break;
    }
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::LoadDefinitionList()
{
    m_filling = true;
    {
        const auto done = qScopeGuard([this] { m_filling = false; });
        while (m_tabReport->count() > 0)
            m_tabReport->removeTab(0);
        for (const TqzReportEntry& entry : ReadReportEntries(DefinitionFolder()))
            m_tabReport->addTab(entry.Name);
        if (m_tabReport->count() > 0)
            m_tabReport->setCurrentIndex(0);
    }
    LoadDefinition();
}

void TfrmXLSSetup::LoadDefinition()
{
    m_filling = true;
    m_shownTab = m_tabReport->currentIndex();
    const auto done = qScopeGuard([this] {
        m_grpOutput->setEnabled(m_typeIndex > 0);
        m_rememberedName = m_txtName->text();
        FChanged = false;
        m_filling = false;
        UpdateActions();
    });
    m_txtName->clear();
    m_txtXlsFile->clear();
    m_txtBodyTop->setText(QStringLiteral("0"));
    m_txtBodyCount->setText(QStringLiteral("0"));
    m_rdoOutput[0]->setChecked(true);
    m_cmbDataType->setCurrentIndex(-1);
    m_typeIndex = -1;
    for (int part = 0; part < 3; ++part)
        ClearGrid(part);
    const QString caption = m_shownTab >= 0 ? m_tabReport->tabText(m_shownTab) : QString();
    if (caption.isEmpty())
        return;
    // Every layout element of the file in turn: the fields show the last one's attributes,
    // the grids the items of all of them (a change of type between them empties the grids).
    for (const TqzReportDefinition& definition : ReadReportDefinitions(caption)) {
        m_txtName->setText(caption);
        m_txtXlsFile->setText(definition.XlsFile);
        m_txtBodyTop->setText(QString::number(definition.LayoutComplete ? definition.BodyTop : 0));
        m_txtBodyCount->setText(QString::number(definition.LayoutComplete ? definition.BodyCount : 0));
        m_rdoOutput[definition.OutputType == 1 ? 1 : 0]->setChecked(true);
        const int typeIndex = int(ReportDefinitionTypes().indexOf(definition.Kind()));
        m_cmbDataType->setCurrentIndex(typeIndex);
        TypeRule(typeIndex);
        const QList<TqzReportItem>* lists[3] = {&definition.Header, &definition.Body, &definition.Body2};
        for (int part = 0; part < 3; ++part)
            for (const TqzReportItem& item : *lists[part])
                AddGridRow(part, item.Row, item.Col, RepDataCaptions(item.Kind, 0));
    }
}

void TfrmXLSSetup::cmbDataTypeSelect()
{
    TypeRule(m_cmbDataType->currentIndex());
}

void TfrmXLSSetup::TypeRule(int typeIndex)
{
    if (typeIndex == m_typeIndex)
        return;
    FChanged = true;
    for (int part = 0; part < 3; ++part)
        ClearGrid(part);
    m_typeIndex = typeIndex;
    if (typeIndex >= 0 && m_txtName->text().trimmed().isEmpty()) {
        const QString caption = m_cmbDataType->itemText(typeIndex);
        const auto taken = [this](const QString& name) {
            for (int i = 0; i < m_tabReport->count(); ++i)
                if (m_tabReport->tabText(i).compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        QString proposal = caption;
        for (int n = 1; taken(proposal); ++n)
            proposal = caption + QString::number(n);
        m_txtName->setText(proposal);
    }
    m_grpOutput->setEnabled(typeIndex > 0);
    UpdateActions();
}

void TfrmXLSSetup::Warn(const QString& message, QWidget* focus)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    focus->setFocus();
    Abort();
}

void TfrmXLSSetup::WarnCell(const QString& message, int part, int col, int row)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    m_grids[part]->setFocus();
    m_grids[part]->SetCurrentCell(col, row);
    Abort();
}

void TfrmXLSSetup::CheckInput()
{
    if (m_typeIndex < 0)
        Warn(QStringLiteral("定義タイプを入力して下さい。"), m_cmbDataType);
    const QString name = m_txtName->text().trimmed();
    if (name.isEmpty())
        Warn(QStringLiteral("Excel定義名を入力して下さい。"), m_txtName);
    if (name.contains(QLatin1Char('\\')))
        Warn(QStringLiteral("Excel定義名に「\\」記号は使用できません。"), m_txtName);
    for (int i = 0; i < m_tabReport->count(); ++i)
        if (i != m_tabReport->currentIndex() &&
            m_tabReport->tabText(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            Warn(QStringLiteral("同じExcel定義名が既に存在しています。"), m_txtName);
    if (IntValue(m_txtBodyTop->text()) < 1)
        Warn(FieldMessage(kBodyTopCaption, "行の指定が無効です。"), m_txtBodyTop);
    if (IntValue(m_txtBodyCount->text()) < 1)
        Warn(FieldMessage(kBodyCountCaption, "行の指定が無効です。"), m_txtBodyCount);
    for (int part = 0; part < 3; ++part) {
        const TqzStringGrid* grid = m_grids[part];
        for (int row = 1; row < grid->RowCount(); ++row) {
            if (grid->Cells(kItemCol, row).trimmed().isEmpty())
                continue;
            int value = 0;
            if (!ToInt(grid->Cells(0, row), value) || value < 1)
                WarnCell(FieldMessage(kPartCaptions[part], "行の指定が無効です。"), part, 0, row);
            if (!ToInt(grid->Cells(1, row), value) || value < 1)
                WarnCell(FieldMessage(kPartCaptions[part], "桁の指定が無効です。"), part, 1, row);
        }
    }
}

void TfrmXLSSetup::SaveDefinition()
{
    CheckInput();
    TqzReportDefinition definition;
    definition.XlsFile = m_txtXlsFile->text();
    definition.BodyTop = IntValue(m_txtBodyTop->text());
    definition.BodyCount = IntValue(m_txtBodyCount->text());
    definition.OutputType = m_rdoOutput[1]->isChecked() ? 1 : 0;
    definition.Type = RepDataCaptions(ChosenType(), 1);
    QList<TqzReportItem>* lists[3] = {&definition.Header, &definition.Body, &definition.Body2};
    for (int part = 0; part < 3; ++part) {
        const TqzStringGrid* grid = m_grids[part];
        for (int row = 1; row < grid->RowCount(); ++row) {
            const QString caption = grid->Cells(kItemCol, row);
            if (caption.trimmed().isEmpty())
                continue;
            *lists[part] << TqzReportItem{IntValue(grid->Cells(0, row)), IntValue(grid->Cells(1, row)),
                                          static_cast<TqzRepData>(LookupRepDataCaption(caption, 0))};
        }
    }
    const QString name = m_txtName->text().trimmed();
    SaveReportDefinition(name, definition);
    const QString old = m_rememberedName.trimmed();
    if (!old.isEmpty() && old != name && ReportDefinitionPath(old) != ReportDefinitionPath(name))
        QFile::remove(ReportDefinitionPath(old));
    m_rememberedName = m_txtName->text();
    FChanged = false;
    UpdateActions();
}

void TfrmXLSSetup::tabReportChanged(int index)
{
    if (FChanged) {
        const int answer = ShowMessageBox(QStringLiteral("情報が変更されています。保存しますか？"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDNO) {
            // The edited definition stays selected while it is saved, or for good on Cancel.
            m_filling = true;
            m_tabReport->setCurrentIndex(m_shownTab);
            m_filling = false;
            if (answer == IDYES) {
                SaveDefinition();
                LoadDefinitionList();
            }
            return;
        }
    }
    Q_UNUSED(index);
    LoadDefinition();
}

void TfrmXLSSetup::SelectTab(int index)
{
    if (index < 0 || index >= m_tabReport->count())
        return;
    m_tabReport->setFocus();
    m_tabReport->setCurrentIndex(index);
}

void TfrmXLSSetup::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        SelectTab(m_tabReport->currentIndex() + (event->key() == Qt::Key_PageUp ? -1 : 1));
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmXLSSetup::FormCloseQuery()
{
    if (!FChanged)
        return true;
    const int answer = ShowMessageBox(QStringLiteral("情報が変更されています。保存しますか？"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        if (!RunCommand(this, [this] { SaveDefinition(); }))
            return false;
        QDialog::accept();
        return false;
    }
    return true;
}

void TfrmXLSSetup::reject()
{
    for (TqzStringGrid* grid : m_grids)
        if (TqzInplaceEditor* editor = grid->InplaceEditor())
            editor->InputComplite();
    if (FormCloseQuery())
        QDialog::reject();
}

void TfrmXLSSetup::ShowWindow()
{
    const auto rebuildMenus = qScopeGuard([] {
        if (frmMain)
            frmMain->SetReportList();
    });
    TfrmXLSSetup dialog(frmMain);
    dialog.LoadDefinitionList();
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.LoadLayout();
    RunModalDialog(dialog);
    dialog.SaveLayout();
}

void TfrmXLSSetup::LoadLayout()
{
    if (!GuiSettings::KeyExists(kLayoutKey))
        return;
    GuiSettings::LoadBounds(kLayoutKey, *this);
    for (int part = 0; part < 3; ++part)
        for (int col = 0; col < 3; ++col)
            m_grids[part]->SetColWidths(col, GuiSettings::ReadInt(kLayoutKey, GridValueName(part, col),
                                                                  m_grids[part]->columnWidth(col)));
}

void TfrmXLSSetup::SaveLayout() const
{
    GuiSettings::SaveBounds(kLayoutKey, *this);
    for (int part = 0; part < 3; ++part)
        for (int col = 0; col < 3; ++col)
            GuiSettings::WriteInt(kLayoutKey, GridValueName(part, col), m_grids[part]->columnWidth(col));
}

void RegisterXLSSetupDialog()
{
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmXLSSetup"),
                                                  [](IObjectWindow*) { TfrmXLSSetup::ShowWindow(); });
}

void UnregisterXLSSetupDialog()
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmXLSSetup"));
}
