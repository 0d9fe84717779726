#include "monitor/ftrace.h"

#include "browser/fobject.h"
#include "browser/qztoolform.h"
#include "browser/sourcebackup.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/monitortext.h"
#include "monitor/tracefolder.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzstandintool.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStringConverter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTraceHelpContext = 41000;
constexpr int kTraceWindowIcon = 5;

const QString kNoTraceFile =
    QStringLiteral("指定したトレースファイルが見つかりません。\r\nトレースファイル名を入力して下さい。");

void SetFolderOf(QStringList& list, const QString& database, const QString& folder)
{
    for (QString& entry : list) {
        if (entry.section(QLatin1Char('='), 0, 0) == database && entry.contains(QLatin1Char('='))) {
            entry = database + QLatin1Char('=') + folder;
            return;
        }
    }
    list << database + QLatin1Char('=') + folder;
}

QStringList SortLinesOf(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!QString(line).remove(QLatin1Char('\r')).trimmed().isEmpty())
            lines << QString(line).remove(QLatin1Char('\r'));
    return lines;
}

QPlainTextEdit* NewTextPage(QWidget* parent, const char* name)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    edit->setFont(font);
    edit->setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    return edit;
}

// Replaces every zero byte of the file by a blank, in place; failures are left alone.
void BlankZeroBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray data = file.readAll();
    if (!data.contains('\0'))
        return;
    data.replace('\0', ' ');
    if (file.seek(0))
        file.write(data);
}

} // namespace

TfrmTrace* TfrmTrace::ShowWindow(TfrmObject* owner, int sid, int serial)
{
    if (!owner)
        return nullptr;
    const QString session = QString::number(sid) + QLatin1Char('.') + QString::number(serial);
    return Open(owner,
                QStringLiteral("トレース - ") + session + QStringLiteral(" @ ") + owner->DatabaseName(),
                session + QStringLiteral(" @ ") + owner->DatabaseName(), [owner, sid, serial] {
                    const QString file = owner->GetTraceFileName(sid, serial);
                    // No folder recorded for the database: its own trace folder.
                    if (!RecordedTraceFolder(owner->DatabaseName()).isEmpty())
                        return file;
                    const QString folder = ServerTraceFolder(*owner);
                    return folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
                });
}

TfrmTrace* TfrmTrace::ShowWindow(TfrmObject* owner, const QString& fileName)
{
    if (!owner)
        return nullptr;
    return Open(owner, QStringLiteral("トレース - ") + fileName, owner->ConnectionText(),
                [fileName] { return fileName; });
}

TfrmTrace* TfrmTrace::Open(TfrmObject* owner, const QString& caption, const QString& taskCaption,
                           const std::function<QString()>& traceFile)
{
    if (auto* open = static_cast<TfrmTrace*>(FindOpenWindow(staticMetaObject, caption)))
        return open;
    auto* window = new TfrmTrace(owner, caption, taskCaption);
    window->CreateTaskButton();
    window->SetIconIndex(kTraceWindowIcon);
    window->SetTaskCaption(taskCaption);
    window->LoadOptions();
    window->m_txtTraceFile->setText(traceFile());
    window->FindTKProf();
    if (!window->m_txtTraceFile->IsNull())
        window->LoadText(window->m_txtLog, window->m_txtTraceFile->text().trimmed());
    window->ShowChild();
    window->SizeFirstOpening(QSize(800, 600));
    return window;
}

TfrmTrace::TfrmTrace(TfrmObject* owner, const QString& caption, const QString& /*taskCaption*/)
    : TqzForm(owner, QStringLiteral("TRACE"))
{
    setObjectName(QStringLiteral("frmTrace"));
    setProperty("helpContext", kTraceHelpContext);
    setWindowTitle(caption);
    BuildControls();
    TqzForm::LoadWindowSize();
}

void TfrmTrace::BuildControls()
{
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* refresh = tolCmd->addAction(TqzImageList::instance().Icon(16), QStringLiteral("最新(&R)"));
    refresh->setObjectName(QStringLiteral("btnRollback"));
    QAction* exit = tolCmd->addAction(TqzImageList::instance().Icon(42), QStringLiteral("終了(&X)"));
    exit->setObjectName(QStringLiteral("btnExit"));
    for (QAction* action : {refresh, exit})
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(78);
    connect(refresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(exit, &QAction::triggered, this, [this] { CloseWindow(); });

    QWidget* pnlPersonalColor = NewPersonalColorPanel(this, OwnerForm());
    pnlPersonalColor->setFixedWidth(12);

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(4, 0, 4, 0);
    top->addWidget(new QLabel(QStringLiteral("ファイル名"), pnlTop));
    m_txtTraceFile = new TqzStrEdit(pnlTop);
    m_txtTraceFile->setObjectName(QStringLiteral("txtTraceFile"));
    top->addWidget(m_txtTraceFile, 1);
    auto* btnTraceFile = new QToolButton(pnlTop);
    btnTraceFile->setObjectName(QStringLiteral("btnTraceFile"));
    btnTraceFile->setText(QStringLiteral("..."));
    top->addWidget(btnTraceFile);
    connect(btnTraceFile, &QToolButton::clicked, this, [this] {
        const QString chosen =
            AskOpenFileName(this, QStringLiteral("トレースファイルの選択"),
                            QStringLiteral("トレースファイル(*.TRC *.trc)|*.TRC *.trc|すべてのファイル(*)|*"),
                            m_txtTraceFile->text());
        if (chosen.isEmpty())
            return;
        m_txtTraceFile->setText(chosen);
        RunCommand(this, [this] { pagTraceChange(); });
    });

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(pnlPersonalColor);
    header->addWidget(tolCmd);
    header->addWidget(pnlTop, 1);

    m_pagTrace = new QTabWidget(this);
    m_pagTrace->setObjectName(QStringLiteral("pagTrace"));
    m_txtLog = NewTextPage(m_pagTrace, "txtLog");
    m_txtTKPROF = NewTextPage(m_pagTrace, "txtTKPROF");
    m_pagTrace->addTab(m_txtLog, QStringLiteral("トレース結果"));
    m_pagTrace->addTab(m_txtTKPROF, QStringLiteral("整形出力"));

    auto* options = new QWidget(m_pagTrace);
    options->setObjectName(QStringLiteral("tabOption"));
    auto* grid = new QGridLayout(options);
    auto* lblTracePgm = new QLabel(QStringLiteral("使用ツール"), options);
    m_txtTracePgm = new TqzStrEdit(options);
    m_txtTracePgm->setObjectName(QStringLiteral("txtTracePgm"));
    auto* btnTracePgm = new QToolButton(options);
    btnTracePgm->setObjectName(QStringLiteral("btnTracePgm"));
    btnTracePgm->setText(QStringLiteral("..."));
    connect(btnTracePgm, &QToolButton::clicked, this, [this] {
        const QString chosen =
            AskOpenFileName(this, QStringLiteral("使用ツールの選択"), QStringLiteral("すべてのファイル(*)|*"),
                            m_txtTracePgm->text());
        if (!chosen.isEmpty())
            m_txtTracePgm->setText(chosen);
    });
    auto* tool = new QHBoxLayout;
    tool->addWidget(lblTracePgm);
    tool->addWidget(m_txtTracePgm, 1);
    tool->addWidget(btnTracePgm);
    grid->addLayout(tool, 0, 0, 1, 2);
    m_chkTKPROF = new QCheckBox(QStringLiteral("TKPROF を使用する"), options);
    m_chkTKPROF->setObjectName(QStringLiteral("chkTKPROF"));
    grid->addWidget(m_chkTKPROF, 1, 0, 1, 2);

    auto* grpPlan = new QGroupBox(options);
    grpPlan->setObjectName(QStringLiteral("grpPlan"));
    auto* plan = new QGridLayout(grpPlan);
    m_chkPlan = new QCheckBox(QStringLiteral("実行計画を表示する"), grpPlan);
    m_chkPlan->setObjectName(QStringLiteral("chkPlan"));
    m_rdoCurrentUser = new QRadioButton(QStringLiteral("現行ユーザーIDを使用"), grpPlan);
    m_rdoCurrentUser->setObjectName(QStringLiteral("rdoCurrentUser"));
    m_rdoCurrentUser->setChecked(true);
    m_rdoSelectUser = new QRadioButton(QStringLiteral("ユーザーIDを指定"), grpPlan);
    m_rdoSelectUser->setObjectName(QStringLiteral("rdoSelectUser"));
    auto* lblUserID = new QLabel(QStringLiteral("(ユーザーID)"), grpPlan);
    auto* lblPass = new QLabel(QStringLiteral("(パスワード)"), grpPlan);
    m_txtUserID = new TqzStrEdit(grpPlan);
    m_txtUserID->setObjectName(QStringLiteral("txtUserID"));
    m_txtPass = new TqzStrEdit(grpPlan);
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    m_txtPass->setEchoMode(QLineEdit::Password);
    auto* lblPlanTable = new QLabel(QStringLiteral("実行計画用テーブル名(要スキーマ名)"), grpPlan);
    m_txtPlanTable = new TqzStrEdit(grpPlan);
    m_txtPlanTable->setObjectName(QStringLiteral("txtPlanTable"));
    m_txtPlanTable->SetCharCase(TEditCharCase::ecUpperCase);
    plan->addWidget(m_chkPlan, 0, 0, 1, 2);
    plan->addWidget(m_rdoCurrentUser, 1, 0, 1, 2);
    plan->addWidget(m_rdoSelectUser, 2, 0, 1, 2);
    plan->addWidget(lblUserID, 3, 0);
    plan->addWidget(lblPass, 3, 1);
    plan->addWidget(m_txtUserID, 4, 0);
    plan->addWidget(m_txtPass, 4, 1);
    plan->addWidget(lblPlanTable, 5, 0, 1, 2);
    plan->addWidget(m_txtPlanTable, 6, 0, 1, 2);
    grid->addWidget(grpPlan, 2, 0, 1, 2);

    m_chkAggregate = new QCheckBox(QStringLiteral("同一ＳＱＬ文の結果をまとめる"), options);
    m_chkAggregate->setObjectName(QStringLiteral("chkAggregate"));
    m_chkSys =
        new QCheckBox(QStringLiteral("再帰的ＳＱＬ(システム内部で発生するＳＱＬ)の結果を含める"), options);
    m_chkSys->setObjectName(QStringLiteral("chkSys"));
    grid->addWidget(m_chkAggregate, 3, 0, 1, 2);
    grid->addWidget(m_chkSys, 4, 0, 1, 2);

    auto* grpSort = new QGroupBox(QStringLiteral(" ソート順序 ( 指定項目の降順 ) "), options);
    grpSort->setObjectName(QStringLiteral("grpSort"));
    auto* sort = new QGridLayout(grpSort);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_lstAll = new QListWidget(grpSort);
    m_lstAll->setObjectName(QStringLiteral("lstAll"));
    m_lstSelect = new QListWidget(grpSort);
    m_lstSelect->setObjectName(QStringLiteral("lstSelect"));
    for (QListWidget* list : {m_lstAll, m_lstSelect}) {
        list->setFont(fixed);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->installEventFilter(this);
    }
    m_lstSelect->setSortingEnabled(true);
    for (const TkprofSortKey& key : TkprofSortKeys())
        m_lstAll->addItem(TkprofSortLine(key));
    connect(m_lstAll, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(m_lstSelect, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    auto* btnIns = new QPushButton(QStringLiteral("追加"), grpSort);
    btnIns->setObjectName(QStringLiteral("btnIns"));
    auto* btnDel = new QPushButton(QStringLiteral("削除"), grpSort);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    connect(btnIns, &QPushButton::clicked, this, &TfrmTrace::btnInsClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmTrace::btnDelClick);
    auto* tolInsDel = new QVBoxLayout;
    tolInsDel->addStretch(1);
    tolInsDel->addWidget(btnIns);
    tolInsDel->addWidget(btnDel);
    tolInsDel->addStretch(1);
    auto* lblPrint = new QLabel(QStringLiteral("結果をソート後、上位"), grpSort);
    m_txtPrint = new TqzNumEdit(grpSort);
    m_txtPrint->setObjectName(QStringLiteral("txtPrint"));
    m_txtPrint->SetNumbersOnly(true);
    m_txtPrint->setMaximumWidth(80);
    auto* lblPrint2 = new QLabel(QStringLiteral("件を出力"), grpSort);
    auto* print = new QHBoxLayout;
    print->addWidget(lblPrint);
    print->addWidget(m_txtPrint);
    print->addWidget(lblPrint2);
    print->addStretch(1);
    sort->addWidget(m_lstAll, 0, 0);
    sort->addLayout(tolInsDel, 0, 1);
    sort->addWidget(m_lstSelect, 0, 2);
    sort->addLayout(print, 1, 0, 1, 3);
    grid->addWidget(grpSort, 5, 0, 1, 2);
    grid->setRowStretch(5, 1);
    m_pagTrace->addTab(options, QStringLiteral("オプション"));
    m_pagTrace->setCurrentIndex(tabOption);
    connect(m_pagTrace, &QTabWidget::currentChanged, this,
            [this] { RunCommand(this, [this] { pagTraceChange(); }); });

    m_withTK = {m_chkPlan, m_chkAggregate, m_chkSys,   m_lstAll,  m_lstSelect, btnIns,
                btnDel,    lblPrint,       m_txtPrint, lblPrint2, lblTracePgm, m_txtTracePgm};
    m_withPlan = {m_rdoCurrentUser, m_rdoSelectUser, lblUserID, lblPass, lblPlanTable, m_txtPlanTable};
    for (QAbstractButton* box :
         std::initializer_list<QAbstractButton*>{m_chkTKPROF, m_chkPlan, m_rdoSelectUser})
        connect(box, &QAbstractButton::toggled, this, &TfrmTrace::UpdateEnabled);
    connect(m_rdoCurrentUser, &QRadioButton::clicked, this, [this] {
        m_txtUserID->clear();
        m_txtPass->clear();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_pagTrace, 1);
    UpdateEnabled();
}

void TfrmTrace::UpdateEnabled()
{
    const bool tk = m_chkTKPROF->isChecked();
    const bool plan = tk && m_chkPlan->isChecked();
    const bool select = plan && m_rdoSelectUser->isChecked();
    m_pagTrace->setTabVisible(tabTKPROF, tk);
    for (QWidget* widget : m_withTK)
        widget->setEnabled(tk);
    for (QWidget* widget : m_withPlan)
        widget->setEnabled(plan);
    m_txtUserID->setEnabled(select);
    m_txtPass->setEnabled(select);
}

bool TfrmTrace::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;
        }
        if (watched == m_lstSelect && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return TqzForm::eventFilter(watched, event);
}

void TfrmTrace::btnInsClick()
{
    for (int i = m_lstAll->count() - 1; i >= 0; --i)
        if (m_lstAll->item(i)->isSelected())
            m_lstSelect->addItem(m_lstAll->takeItem(i));
}

void TfrmTrace::btnDelClick()
{
    for (int i = m_lstSelect->count() - 1; i >= 0; --i)
        if (m_lstSelect->item(i)->isSelected())
            m_lstAll->addItem(m_lstSelect->takeItem(i));
}

void TfrmTrace::LoadOptions()
{
    m_chkTKPROF->setChecked(TrcOption.TKProf);
    m_chkPlan->setChecked(TrcOption.ExplainPlan);
    m_chkAggregate->setChecked(TrcOption.Aggregate);
    m_chkSys->setChecked(TrcOption.Sys);
    if (!TrcOption.PlanUserID.trimmed().isEmpty()) {
        m_rdoSelectUser->setChecked(true);
        // Asked of the secret store only when a plan user is set.
        TrcOption.PlanPass.Request(this, [this](const QString& password) {
            if (m_txtPass->text().isEmpty())
                m_txtPass->setText(password);
        });
    }
    m_txtUserID->setText(TrcOption.PlanUserID);
    m_txtPlanTable->setText(TrcOption.PlanTable);
    m_txtPrint->setText(TrcOption.Print);
    m_txtTracePgm->setText(TrcOption.TrcPgm);
    for (const QString& line : SortLinesOf(TrcOption.Sort)) {
        m_lstSelect->addItem(line);
        const QList<QListWidgetItem*> same = m_lstAll->findItems(line, Qt::MatchExactly);
        if (!same.isEmpty())
            delete same.first();
    }
    UpdateEnabled();
}

void TfrmTrace::SaveOptions()
{
    TfrmObject* owner = dynamic_cast<TfrmObject*>(OwnerForm());
    if (owner && !m_txtTraceFile->IsNull()) {
        const QString folder = QFileInfo(m_txtTraceFile->text().trimmed()).path() + QLatin1Char('/');
        SetFolderOf(TrcOption.Path, owner->DatabaseName(), folder);
    }
    TrcOption.TKProf = m_chkTKPROF->isChecked();
    TrcOption.ExplainPlan = m_chkPlan->isChecked();
    TrcOption.PlanUserID = m_txtUserID->text();
    if (m_txtPass->text() != TrcOption.PlanPass.Value())
        TrcOption.PlanPass.Set(m_txtPass->text());
    TrcOption.PlanTable = m_txtPlanTable->text();
    TrcOption.Aggregate = m_chkAggregate->isChecked();
    TrcOption.Sys = m_chkSys->isChecked();
    QStringList lines;
    for (int i = 0; i < m_lstSelect->count(); ++i)
        lines << m_lstSelect->item(i)->text();
    TrcOption.Sort = lines.join(QLatin1Char('\n'));
    TrcOption.Print = m_txtPrint->text();
    TrcOption.TrcPgm = m_txtTracePgm->text();
}

void TfrmTrace::FindTKProf()
{
    if (QFileInfo(m_txtTracePgm->text()).isFile())
        return;
    // A sample database's trace files are formatted by its stand-in.
    const TfrmObject* owner = dynamic_cast<TfrmObject*>(OwnerForm());
    if (owner && owner->DatabaseName().trimmed().startsWith(QLatin1String("sample:"), Qt::CaseInsensitive)) {
        if (const QString standIn = SampleStandInTool(QStringLiteral("tkprof")); !standIn.isEmpty()) {
            m_txtTracePgm->setText(standIn);
            return;
        }
    }
    for (const char* name : {"/bin/tkprof", "/bin/tkprof80", "/bin/tkprof73"}) {
        const QString path = OracleHomePath + QString::fromLatin1(name);
        if (!OracleHomePath.isEmpty() && QFileInfo(path).isFile()) {
            m_txtTracePgm->setText(path);
            return;
        }
    }
}

bool TfrmTrace::LoadText(QPlainTextEdit* edit, const QString& fileName)
{
    if (const QString refusal = qzdb::databaseFileRefusal(fileName); !refusal.isEmpty()) {
        edit->setPlainText(refusal);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto decode = QStringDecoder(QStringConverter::Utf8);
    edit->setPlainText(decode(file.readAll()));
    return true;
}

QString TfrmTrace::OutputFileName() const
{
    QString folder = AppOption.TempDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QFileInfo(m_txtTraceFile->text().trimmed()).completeBaseName() + QStringLiteral(".prf");
}

void TfrmTrace::Warn(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    if (focus)
        focus->setFocus();
}

void TfrmTrace::Reload(QObject* /*sender*/)
{
    if (m_txtTraceFile->IsNull()) {
        Warn(QStringLiteral("トレースファイル名を入力して下さい。"), m_txtTraceFile);
        return;
    }
    pagTraceChange();
}

void TfrmTrace::pagTraceChange()
{
    SaveOptions();
    const QString traceFile = m_txtTraceFile->text().trimmed();
    switch (m_pagTrace->currentIndex()) {
    case tabLog:
        if (!QFileInfo(traceFile).isFile())
            Warn(kNoTraceFile, m_txtTraceFile);
        else
            LoadText(m_txtLog, traceFile);
        break;
    case tabTKPROF: {
        const TqzSqlWaitCursor wait(TqzSqlWaitCursor::Shown::Always);
        struct DefaultMessage
        {
            ~DefaultMessage()
            {
                if (frmMain)
                    frmMain->SetDefMessage();
            }
        } defaultMessage;
        if (!QFileInfo(traceFile).isFile()) {
            Warn(kNoTraceFile, m_txtTraceFile);
        } else if (!QFileInfo(m_txtTracePgm->text()).isFile()) {
            Warn(QStringLiteral("整形ツール(TKPROF)が見つかりません。\r\nファイル名を入力して下さい。"),
                 nullptr);
            m_pagTrace->setCurrentIndex(tabOption);
            m_txtTracePgm->setFocus();
        } else {
            Format();
        }
        break;
    }
    default:
        break;
    }
}

void TfrmTrace::Format()
{
    TfrmObject* owner = dynamic_cast<TfrmObject*>(OwnerForm());
    if (!owner)
        return;
    TkprofRequest request;
    request.TraceFile = m_txtTraceFile->text().trimmed();
    request.OutputFile = OutputFileName();
    request.Plan = m_chkPlan->isChecked();
    if (request.Plan) {
        if (m_txtUserID->IsNull()) {
            request.Logon = owner->Session().ConnectString();
            const QString mode = owner->dbsMain()->param(QStringLiteral("AuthMode"));
            if (!mode.isEmpty() && mode.compare(QLatin1String("Normal"), Qt::CaseInsensitive) != 0)
                request.Logon += QStringLiteral(" AS ") + mode;
        } else {
            request.Logon = m_txtUserID->text().trimmed() + QLatin1Char('/') + m_txtPass->text().trimmed() +
                            QLatin1Char('@') + owner->DatabaseName();
        }
        request.PlanTable = m_txtPlanTable->text().trimmed();
        // Only a table name goes to the tool, as typed.
        if (!request.PlanTable.isEmpty() && !IsTableNameText(request.PlanTable)) {
            m_pagTrace->setCurrentIndex(tabOption);
            Warn(QStringLiteral("実行計画用テーブル名が正しくありません。"), m_txtPlanTable);
            return;
        }
    }
    request.Print = m_txtPrint->ValueInt();
    request.Aggregate = m_chkAggregate->isChecked();
    request.Sys = m_chkSys->isChecked();
    for (int i = 0; i < m_lstSelect->count(); ++i)
        request.SortLines << m_lstSelect->item(i)->text();

    // The sample database's stand-in cannot explain: said before it runs, which it then does
    // without a plan.
    if (request.Plan && !SampleStandInTool(QStringLiteral("tkprof")).isEmpty() &&
        QFileInfo(m_txtTracePgm->text()) == QFileInfo(SampleStandInTool(QStringLiteral("tkprof")))) {
        Warn(QStringLiteral("サンプルデータベースの TKPROF は実行計画を出力できません。\r\n"
                            "実行計画なしで整形します。"),
             nullptr);
        request.Plan = false;
    }

    // A result of an earlier run must not pass for this one's.
    QFile::remove(request.OutputFile);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(m_txtTracePgm->text(), TkprofArguments(request));
    const QString failed = QStringLiteral("TKPROF の実行に失敗しました。");
    if (!process.waitForStarted(-1)) {
        Warn(failed + QStringLiteral("\r\n") + process.errorString(), nullptr);
        return;
    }
    while (!process.waitForFinished(200)) {
        if (frmMain)
            frmMain->SetLoopMessage(0, 0);
        if (IsEscapePressed()) {
            process.kill();
            process.waitForFinished(-1);
            Warn(QStringLiteral("処理を中断します。"), nullptr);
            return;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        Warn(ToolFailureWarning(failed, said.split(QLatin1Char('\n')),
                                process.exitStatus() != QProcess::NormalExit
                                    ? QStringLiteral("(異常終了)")
                                    : QStringLiteral("終了コード: %1").arg(process.exitCode())),
             nullptr);
        return;
    }
    if (!QFileInfo(request.OutputFile).isFile()) {
        Warn(failed + QStringLiteral("\r\n") + request.OutputFile, nullptr);
        return;
    }
    BlankZeroBytes(request.OutputFile);
    LoadText(m_txtTKPROF, request.OutputFile);
}
