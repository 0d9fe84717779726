#include "admin/fanalyze.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "grid/qzdbgrid.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

constexpr int kAnalyzeHelpContext = 20900;
constexpr int kAnalyzeNameColumn = 0;
constexpr int kAnalyzeOwnerColumn = 1;

// A name inside a string argument of DBMS_STATS: the identifier as SQL writes it, in quotes.
QString NameArgument(const QString& name)
{
    return QuoteLiteral(QuoteIdentifier(name));
}

} // namespace

QString AnalyzeStatement(int objectType, TqzAnalyzeOption option, const QString& schema, const QString& name,
                         const QString& sample, bool cascade)
{
    const QString owner = QStringLiteral("OWNNAME => ") + NameArgument(schema);
    switch (objectType) {
    case otTable:
        if (option == TqzAnalyzeOption::Delete)
            return QStringLiteral("BEGIN DBMS_STATS.DELETE_TABLE_STATS(") + owner +
                   QStringLiteral(", TABNAME => ") + NameArgument(name) + QStringLiteral("); END;");
        if (option != TqzAnalyzeOption::Compute && option != TqzAnalyzeOption::Estimate)
            return QString();
        return QStringLiteral("BEGIN DBMS_STATS.GATHER_TABLE_STATS(") + owner +
               QStringLiteral(", TABNAME => ") + NameArgument(name) +
               (option == TqzAnalyzeOption::Estimate ? QStringLiteral(", ESTIMATE_PERCENT => ") + sample
                                                     : QString()) +
               QStringLiteral(", METHOD_OPT => 'FOR ALL INDEXED', CASCADE => FALSE); END;");
    case otIndex: {
        if (option == TqzAnalyzeOption::Structure || option == TqzAnalyzeOption::Chain)
            return QString();
        const QString call = option == TqzAnalyzeOption::Delete ? QStringLiteral("DELETE_INDEX_STATS")
                                                                : QStringLiteral("GATHER_INDEX_STATS");
        return QStringLiteral("BEGIN DBMS_STATS.") + call + QLatin1Char('(') + owner +
               QStringLiteral(", INDNAME => ") + NameArgument(name) +
               (option == TqzAnalyzeOption::Estimate ? QStringLiteral(", ESTIMATE_PERCENT => ") + sample
                                                     : QString()) +
               QStringLiteral("); END;");
    }
    case otCluster: {
        const QString cluster = QStringLiteral("ANALYZE CLUSTER ") + QuoteIdentifier(schema) +
                                QLatin1Char('.') + QuoteIdentifier(name);
        switch (option) {
        case TqzAnalyzeOption::Compute:
            return cluster + QStringLiteral(" COMPUTE STATISTICS ");
        case TqzAnalyzeOption::Estimate:
            return cluster + QStringLiteral(" ESTIMATE STATISTICS SAMPLE ") + sample +
                   QStringLiteral(" PERCENT");
        case TqzAnalyzeOption::Delete:
            return cluster + QStringLiteral(" DELETE STATISTICS ");
        case TqzAnalyzeOption::Structure:
            return cluster + QStringLiteral(" VALIDATE STRUCTURE ") +
                   (cascade ? QStringLiteral("CASCADE ") : QString());
        case TqzAnalyzeOption::Chain:
            return cluster + QStringLiteral(" LIST CHAINED ROWS ");
        }
        return QString();
    }
    default:
        return QString();
    }
}

TfrmAnalyze::TfrmAnalyze(TfrmObject& owner)
    : TqzForm(&owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmAnalyze"));
    setWindowTitle(QStringLiteral("統計情報"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setProperty("helpContext", kAnalyzeHelpContext);
    m_qryChain = CreateQuery();
    m_qryChain->setObjectName(QStringLiteral("qryChain"));
    m_qryChain->setSQL(QStringLiteral("SELECT * FROM CHAINED_ROWS"));
    BuildControls();
    setFixedSize(560, 400);
}

void TfrmAnalyze::BuildControls()
{
    const auto radio = [this](const char* name, const QString& caption) {
        auto* button = new TqzRadioButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QAbstractButton::clicked, this, &TfrmAnalyze::OnClick);
        return button;
    };
    m_rdoComp = radio("rdoComp", QStringLiteral("正確な統計を収集する"));
    m_rdoEst = radio("rdoEst", QStringLiteral("推定の統計を収集する"));
    m_rdoDel = radio("rdoDel", QStringLiteral("統計情報を削除する"));
    m_rdoCheck = radio("rdoCheck", QStringLiteral("構造のチェックを行う"));
    m_rdoChain = radio("rdoChain", QStringLiteral("移行行・連鎖行を表示する"));
    m_rdoComp->setChecked(true);

    auto* pnlSample = new QWidget(this);
    pnlSample->setObjectName(QStringLiteral("pnlSample"));
    auto* sampleRow = new QHBoxLayout(pnlSample);
    sampleRow->setContentsMargins(24, 0, 0, 0);
    m_txtSample = new TqzNumEdit(pnlSample);
    m_txtSample->setObjectName(QStringLiteral("txtSample"));
    m_txtSample->setText(QStringLiteral("100"));
    m_txtSample->setMaximumWidth(60);
    sampleRow->addWidget(new QLabel(QStringLiteral("割合"), pnlSample));
    sampleRow->addWidget(m_txtSample);
    sampleRow->addWidget(new QLabel(QStringLiteral("％"), pnlSample));
    sampleRow->addStretch(1);

    m_chkCascade = new TqzCheckBox(QStringLiteral("従属オブジェクトも対象にする"), this);
    m_chkCascade->setObjectName(QStringLiteral("chkCascade"));

    m_grdChain = new TqzDBGridV(this);
    m_grdChain->setObjectName(QStringLiteral("grdChain"));
    m_grdChain->setOptions(m_grdChain->options() & ~(dgEditing | dgAlwaysShowEditor));
    auto* dsrChain = new TqzDataSource(this);
    dsrChain->setDataSet(m_qryChain);
    m_grdChain->setDataSource(dsrChain);

    m_btnOk = new QPushButton(QStringLiteral("開始"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnOk, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnOkClick(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this, &TqzForm::CloseWindow);

    auto* options = new QVBoxLayout;
    options->addWidget(m_rdoComp);
    options->addWidget(m_rdoEst);
    options->addWidget(pnlSample);
    options->addWidget(m_rdoDel);
    options->addWidget(m_rdoCheck);
    auto* cascadeRow = new QHBoxLayout;
    cascadeRow->setContentsMargins(24, 0, 0, 0);
    cascadeRow->addWidget(m_chkCascade);
    options->addLayout(cascadeRow);
    options->addWidget(m_rdoChain);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(m_grdChain, 1);
    OnClick();
}

void TfrmAnalyze::ShowWindow(TfrmObject& owner)
{
    TfrmAnalyze dialog(owner);
    dialog.ShowModalWindow();
}

TqzAnalyzeOption TfrmAnalyze::Option() const
{
    if (m_rdoEst->isChecked())
        return TqzAnalyzeOption::Estimate;
    if (m_rdoDel->isChecked())
        return TqzAnalyzeOption::Delete;
    if (m_rdoCheck->isChecked())
        return TqzAnalyzeOption::Structure;
    if (m_rdoChain->isChecked())
        return TqzAnalyzeOption::Chain;
    return TqzAnalyzeOption::Compute;
}

void TfrmAnalyze::OnClick()
{
    m_txtSample->setEnabled(m_rdoEst->isChecked());
    m_chkCascade->setEnabled(m_rdoCheck->isChecked());
}

void TfrmAnalyze::btnOkClick()
{
    const TqzAnalyzeOption option = Option();
    const QString sample = m_txtSample->text().trimmed();
    if (option == TqzAnalyzeOption::Estimate && sample.isEmpty()) {
        ShowMessageBox(QStringLiteral("割合を入力して下さい。"), MB_OK | MB_ICONWARNING);
        m_txtSample->setFocus();
        return;
    }
    m_qryChain->close();
    const bool cascade = m_chkCascade->isChecked();
    bool chained = false;
    bool stopped = false;
    int done = 0;
    // One failure ends the run: the objects after it stay selected, and are counted as left.
    const TfrmObject::TqzLoopCounts counts = m_owner.SelectionLoop(true, [&](QTreeWidgetItem& item) {
        if (stopped)
            return TfrmObject::TqzLoopStep::Pending;
        const int type = item.data(kAnalyzeNameColumn, Qt::UserRole).toInt();
        const QString sql = AnalyzeStatement(type, option, item.text(kAnalyzeOwnerColumn),
                                             item.text(kAnalyzeNameColumn), sample, cascade);
        if (!sql.isEmpty() && !RunCommand(this, [&] { m_owner.ExecuteSQL(sql); })) {
            stopped = true;
            return TfrmObject::TqzLoopStep::Failed;
        }
        if (option == TqzAnalyzeOption::Chain && type == otCluster)
            chained = true;
        ++done;
        return TfrmObject::TqzLoopStep::Done;
    });
    QString message;
    switch (option) {
    case TqzAnalyzeOption::Compute:
    case TqzAnalyzeOption::Estimate:
        message = QStringLiteral("統計情報の収集が完了しました。");
        break;
    case TqzAnalyzeOption::Delete:
        message = QStringLiteral("統計情報を削除しました。");
        break;
    case TqzAnalyzeOption::Structure:
        message = QStringLiteral("構造チェックを完了しました。");
        break;
    case TqzAnalyzeOption::Chain:
        message = QStringLiteral("連鎖行チェックを完了しました。");
        break;
    }
    ShowLoopOutcome(message, done, counts.Failed, counts.Pending + counts.Unprocessed);
    if (chained)
        m_qryChain->open();
}
