/*
 * Asks which attribute to change on which steps of a chain, then runs the change. The checked
 * attribute's index decides which value controls are shown and which names the object list offers.
 * The caller has to set owner, chain or job name and SQL type before ShowData, which reads them to
 * choose the message, the attributes on offer and the step query. ChangeChainStepAttribute drives
 * the chain case from start to end: it opens the dialog, builds one statement from the answers and
 * executes it after the dialog is gone.
 */
#include "scheduler/windows/fjobchangeattr.h"

#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "scheduler/windows/steppicker.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kChangeAttrHelpContext = 52700;
// Position of FAILED in the state box, not an attribute index like the constants below.
constexpr int kFailedIndex = 2;
// This and the next two are positions in kAttributeItems, which are also the button ids. Indexes 0
// to 4 are the flags that take TRUE or FALSE.
constexpr int kCredentialIndex = 5;
constexpr int kDestinationIndex = 6;
constexpr int kStateIndex = 7;

const char* const kAttributeItems[] = {"スキップ (SKIP)",
                                       "一時停止 (PAUSE)",
                                       "一時停止:開始前 (PAUSE_BEFIRE)",
                                       "リカバリ時に再起動 (RESTART_ON_RECOVERY)",
                                       "失敗時に再起動 (RESTART_ON_FAILURE)",
                                       "資格情報 (CREDENTIAL_NAME)",
                                       "宛先 (DESTINATION_NAME)",
                                       "状態 (STATE)"};

QString Query(const QStringList& pieces)
{
    // Each piece gets a space in front, so clauses cannot run together: "SELECT STEP_NAME" and
    // "FROM X" become " SELECT STEP_NAME FROM X".
    QString sql;
    for (const QString& piece : pieces)
        sql += QLatin1Char(' ') + piece;
    return sql;
}

// A whole number, a sign only in front.
bool IsWholeNumber(const QString& text)
{
    // toInt refuses empty text and values beyond the int range, but accepts a plus sign and
    // surrounding spaces, which the return line rules out. So "-20001" passes, while "+5", " 5"
    // and "3000000000" do not.
    bool ok = false;
    text.toInt(&ok);
    return ok && !text.contains(u'+') && !text.contains(u' ');
}

} // namespace

TfrmJobAttributeMsg::TfrmJobAttributeMsg(TfrmObject& connection, QWidget* parent)
    : QDialog(parent)
    , m_connection(connection)
{
    setObjectName(QStringLiteral("frmJobAttributeMsg"));
    setWindowTitle(AppTitle());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setProperty("helpContext", kChangeAttrHelpContext);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    m_lblMsg = new QLabel(this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(m_lblMsg, 1);

    auto* attributes = new QGroupBox(QStringLiteral("変更する属性"), this);
    attributes->setObjectName(QStringLiteral("rdoChangeAttr"));
    auto* attributeColumn = new QVBoxLayout(attributes);
    m_rdoChangeAttr = new QButtonGroup(this);
    // The loop index becomes the button id and so ties each radio button to its entry in
    // kAttributeItems; the bound has to match the length of that array.
    for (int i = 0; i < 8; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kAttributeItems[i]), attributes);
        radio->setObjectName(QStringLiteral("rdoChangeAttr%1").arg(i));
        m_rdoChangeAttr->addButton(radio, i);
        attributeColumn->addWidget(radio);
    }
    attributeColumn->addStretch(1);
    connect(m_rdoChangeAttr, &QButtonGroup::idClicked, this, [this] { rdoChangeAttrClick(); });

    m_picker = new TqzStepPicker(this);
    m_picker->setObjectName(QStringLiteral("pnlSteps"));
    m_answers = new TqzAnswerButtons(this, [this] { btnYesClick(); });

    auto* choices = new QHBoxLayout;
    choices->addWidget(attributes, 1);
    choices->addWidget(BuildValues(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(choices);
    layout->addWidget(m_picker, 1);
    layout->addWidget(m_answers);
    setFixedSize(684, 485);

    // Index 0 and the items of the connection's version.
    const int version = m_connection.DBVerEx();
    // Checking a button from code does not send idClicked, so rdoChangeAttrClick is called by hand
    // at the end. It touches the controls made by BuildValues and therefore has to come after that
    // call.
    rdoChangeAttr(0)->setChecked(true);
    // Shown from 11020002 on: 11020001 still hides it.
    rdoChangeAttr(2)->setVisible(version > 11020001);
    // Shown from 11020000 on. For the credential and destination, ShowData decides again once it
    // knows whether a running job is meant.
    for (int i : {4, 5, 6})
        rdoChangeAttr(i)->setVisible(version > 11019999);
    rdoChangeAttrClick();
}

QWidget* TfrmJobAttributeMsg::BuildValues()
{
    auto* box = new QGroupBox(QStringLiteral("属性に設定する値"), this);
    auto* grid = new QGridLayout(box);
    m_cmbAttrValue = new QComboBox(box);
    m_cmbAttrValue->setObjectName(QStringLiteral("cmbAttrValue"));
    m_cmbAttrValue->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    grid->addWidget(m_cmbAttrValue, 0, 0, 1, 2);

    const auto names = [box](const char* name) {
        // Editable, so a name can be typed without opening the list, and kept in upper case.
        auto* combo = new TqzDropDownComboBox(box);
        combo->setObjectName(QString::fromLatin1(name));
        combo->SetEditable(true);
        combo->SetCharCase(TEditCharCase::ecUpperCase);
        combo->setMaxVisibleItems(20);
        return combo;
    };
    m_lblAttrSchema = new QLabel(QStringLiteral("スキーマ"), box);
    m_cmbAttrSchema = names("cmbAttrSchema");
    m_cmbAttrSchema->OnDropDown = [this] { RunCommand(this, [this] { cmbAttrSchemaDropDown(); }); };
    m_lblAttrObject = new QLabel(QStringLiteral("オブジェクト"), box);
    m_cmbAttrObject = names("cmbAttrObject");
    m_cmbAttrObject->OnDropDown = [this] { RunCommand(this, [this] { cmbAttrObjectDropDown(); }); };
    grid->addWidget(m_lblAttrSchema, 1, 0);
    grid->addWidget(m_cmbAttrSchema, 1, 1);
    grid->addWidget(m_lblAttrObject, 2, 0);
    grid->addWidget(m_cmbAttrObject, 2, 1);

    m_lblAttrStateValue = new QLabel(QStringLiteral("状態"), box);
    m_cmbAttrStateValue = new QComboBox(box);
    m_cmbAttrStateValue->setObjectName(QStringLiteral("cmbAttrStateValue"));
    m_cmbAttrStateValue->addItems(
        {QStringLiteral("NOT_STARTED"), QStringLiteral("SUCCEEDED"), QStringLiteral("FAILED")});
    // Connected after the items are added, since the handler uses the error code label and box,
    // which are created only below.
    connect(m_cmbAttrStateValue, &QComboBox::currentIndexChanged, this,
            [this] { cmbAttrStateValueChange(); });
    m_lblErrorCode = new QLabel(QStringLiteral("エラーコード"), box);
    m_txtErrorCode = new QLineEdit(box);
    m_txtErrorCode->setObjectName(QStringLiteral("txtErrorCode"));
    // Enter here searches as in the find box, and so never closes the dialog.
    m_txtErrorCode->installEventFilter(this);
    grid->addWidget(m_lblAttrStateValue, 3, 0);
    grid->addWidget(m_cmbAttrStateValue, 3, 1);
    grid->addWidget(m_lblErrorCode, 4, 0);
    grid->addWidget(m_txtErrorCode, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    // The state box starts at NOT_STARTED, so the error code is hidden until
    // cmbAttrStateValueChange sees FAILED.
    for (QWidget* w : {static_cast<QWidget*>(m_lblErrorCode), static_cast<QWidget*>(m_txtErrorCode)})
        w->setVisible(false);
    return box;
}

QRadioButton* TfrmJobAttributeMsg::rdoChangeAttr(int index) const
{
    // Gives null when no button has this id.
    return qobject_cast<QRadioButton*>(m_rdoChangeAttr->button(index));
}

int TfrmJobAttributeMsg::AttributeIndex() const
{
    // checkedId is -1 when no button is checked; that counts as the first attribute.
    return std::max(0, m_rdoChangeAttr->checkedId());
}

bool TfrmJobAttributeMsg::Value() const
{
    return m_cmbAttrValue->currentText() == QLatin1String("TRUE");
}

QString TfrmJobAttributeMsg::StateValue() const
{
    // The code is appended to the word: FAILED with the code -20001 gives "FAILED -20001". The
    // other states go out as they are shown.
    if (m_cmbAttrStateValue->currentIndex() == kFailedIndex)
        return QStringLiteral("FAILED ") + m_txtErrorCode->text();
    return m_cmbAttrStateValue->currentText();
}

QStringList TfrmJobAttributeMsg::Targets() const
{
    return m_picker->Selected();
}

void TfrmJobAttributeMsg::rdoChangeAttrClick()
{
    const int index = AttributeIndex();
    // Index 4 is the last TRUE/FALSE attribute. With index 5, for example, this box is hidden and
    // the owner and object boxes appear instead.
    m_cmbAttrValue->setVisible(index <= 4);
    const bool names = index == kCredentialIndex || index == kDestinationIndex;
    for (QWidget* w : {static_cast<QWidget*>(m_lblAttrSchema), static_cast<QWidget*>(m_cmbAttrSchema),
                       static_cast<QWidget*>(m_lblAttrObject), static_cast<QWidget*>(m_cmbAttrObject)})
        w->setVisible(names);
    m_lblAttrStateValue->setVisible(index == kStateIndex);
    m_cmbAttrStateValue->setVisible(index == kStateIndex);
}

void TfrmJobAttributeMsg::cmbAttrStateValueChange()
{
    const bool failed = m_cmbAttrStateValue->currentIndex() == kFailedIndex;
    m_lblErrorCode->setVisible(failed);
    m_txtErrorCode->setVisible(failed);
}

void TfrmJobAttributeMsg::ShowData(const QString& selectStepList)
{
    // One flag separates the two uses: steps of a running job, or steps in the definition of a
    // chain. Message, buttons, attributes and query all follow it.
    const bool running = m_sqlType == sqlAlterRunChainStep;
    const int version = m_connection.DBVerEx();
    if (running) {
        m_lblMsg->setText(QStringLiteral("ジョブ「") + m_jobName +
                          QStringLiteral("」の指定ステップの属性を変更しますか？"));
    } else {
        m_lblMsg->setText(QStringLiteral("チェーン「") + m_chainName +
                          QStringLiteral("」の指定ステップの属性を変更しますか？"));
    }
    m_answers->btnCancel()->setVisible(running);
    // The state can be set only on the steps of a running job, while the credential and
    // destination are offered only for a chain definition.
    rdoChangeAttr(kStateIndex)->setVisible(running);
    for (int i : {kCredentialIndex, kDestinationIndex})
        rdoChangeAttr(i)->setVisible(!running && version > 11019999);

    const QString sql =
        running
            ? Query({QStringLiteral("SELECT STEP_NAME"),
                     QStringLiteral("FROM   ALL_SCHEDULER_RUNNING_CHAINS"),
                     QStringLiteral("WHERE  OWNER       = :OWNER"),
                     QStringLiteral("AND    JOB_NAME    = :NAME"), QStringLiteral("ORDER"),
                     QStringLiteral("BY     STEP_NAME")})
            : Query({QStringLiteral("SELECT STEP_NAME"), QStringLiteral("FROM   ALL_SCHEDULER_CHAIN_STEPS"),
                     QStringLiteral("WHERE  OWNER       = :OWNER"),
                     QStringLiteral("AND    CHAIN_NAME  = :NAME"), QStringLiteral("ORDER"),
                     QStringLiteral("BY     STEP_NAME")});
    const TqzSqlWaitCursor wait;
    // Stops repainting while the lists are filled and turns it on again on every way out, so an
    // exception cannot leave the picker frozen.
    struct Updates
    {
        TqzStepPicker* picker;
        explicit Updates(TqzStepPicker* p)
            : picker(p)
        {
            picker->setUpdatesEnabled(false);
        }
        ~Updates() { picker->setUpdatesEnabled(true); }
    } updates(m_picker);
    m_picker->Clear();
    // The second value fills :NAME, which is compared with JOB_NAME or CHAIN_NAME depending on the
    // query chosen above.
    TqzQuery* query = m_connection.OpenSQLWithParams(sql, {m_ownerName, running ? m_jobName : m_chainName});
    {
        // The inner block closes the query as soon as the rows are read, before the preselected
        // steps are moved.
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{query};
        for (; !query->eof(); query->next())
            m_picker->AddAvailable(query->fields(0).asString());
    }
    // The list is one text with a line break after each name; "A\r\nB\r\n" gives A and B, and the
    // empty piece at the end is skipped. Each step is added to one list and taken from the other,
    // so it does not show up in both.
    for (const QString& step : selectStepList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        m_picker->AddSelected(step);
        m_picker->TakeAvailable(step);
    }
}

void TfrmJobAttributeMsg::cmbAttrSchemaDropDown()
{
    // clear() would lose what the user has typed, so the text is kept and put back once the list
    // is filled.
    const QString text = m_cmbAttrSchema->currentText();
    m_cmbAttrSchema->clear();
    m_cmbAttrSchema->addItems(SchedulerUserNames(m_connection) << QStringLiteral("PUBLIC"));
    m_cmbAttrSchema->setCurrentText(text);
}

void TfrmJobAttributeMsg::cmbAttrObjectDropDown()
{
    const int index = AttributeIndex();
    QString sql;
    if (index == kCredentialIndex)
        sql = QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER LIKE :OWNER "
                             "ORDER BY CREDENTIAL_NAME");
    else if (index == kDestinationIndex)
        sql = QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_DB_DESTS WHERE OWNER LIKE :OWNER "
                             "ORDER BY DESTINATION_NAME");
    else
        return;
    const QString text = m_cmbAttrObject->currentText();
    m_cmbAttrObject->clear();
    const TqzSqlWaitCursor wait;
    TqzQuery* query = m_connection.OpenSQLWithParams(sql, {m_cmbAttrSchema->currentText()});
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    QStringList names;
    for (; !query->eof(); query->next())
        names << query->fields(0).asString();
    m_cmbAttrObject->addItems(names);
    m_cmbAttrObject->setCurrentText(text);
}

void TfrmJobAttributeMsg::btnYesClick()
{
    // Either check returns without calling done, so the dialog stays open and the user's choices
    // are kept.
    if (m_picker->Selected().isEmpty()) {
        ShowMessageBox(QStringLiteral("対象ステップを選択してください。"));
        return;
    }
    // The error number goes into the state as a number: a whole one is required.
    if (m_cmbAttrStateValue->currentIndex() == kFailedIndex && !IsWholeNumber(m_txtErrorCode->text())) {
        ShowMessageBox(QStringLiteral("状態にFAILEDを選択した場合はエラーコードを入力してください。"));
        return;
    }
    done(IDYES);
}

void TfrmJobAttributeMsg::reject()
{
    // Esc and the close button of the window come through here. They end with IDCANCEL instead of
    // Qt's own Rejected, so callers can compare results with the ID constants throughout.
    done(IDCANCEL);
}

bool TfrmJobAttributeMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtErrorCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { m_picker->btnFindClick(); });
            // The key is used up here; passed on, it would reach the dialog and could press its
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ChangeChainStepAttribute(QWidget* parent, TfrmObject& connection, const QString& schema,
                              const QString& chain, const QStringList& selectedSteps)
{
    // Declared outside the block because it has to outlive the dialog, whose controls are read
    // while it still exists. The dialog is then destroyed before the statement runs.
    QString statement;
    {
        TfrmJobAttributeMsg dialog(connection, parent);
        // These three come before ShowData, which reads them. With sqlAlterChainStep the dialog
        // works on the chain definition and hides the state attribute, so no state value is passed
        // on below.
        dialog.SetOwnerName(schema);
        dialog.SetChainName(chain);
        dialog.SetSQLType(sqlAlterChainStep);
        dialog.ShowData(selectedSteps.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        if (RunModalDialog(dialog) != IDYES)
            return false;
        statement = ChainStepsAttributeStatement(schema, chain, dialog.Targets(), dialog.Attribute(),
                                                 dialog.Value(), dialog.cmbAttrSchema()->currentText(),
                                                 dialog.cmbAttrObject()->currentText(), connection.DBVerEx());
    }
    // The dialog offers only what the version carries; an empty block is never sent.
    if (statement.isEmpty())
        return false;
    {
        // The block ends the wait cursor before the message box opens.
        const TqzSqlWaitCursor wait;
        connection.ExecuteSQL(statement);
    }
    ShowMessageBox(QStringLiteral("属性変更を実行しました。"), MB_OK | MB_ICONINFORMATION);
    return true;
}
