/*
 * Gathers a support report about the program, the operating system, the Oracle client, the PATH
 * and the connected databases, and shows it in a read-only dialog. ShowWindow collects the open
 * object windows and BuildReport turns them into a list of lines before the dialog is made. The
 * dialog keeps that list, and saving, copying and printing all work from it, so they match what is
 * on screen even if a connection changes meanwhile. Details that cannot be found out are mostly
 * reported as unknown, so that one failing query does not cost the user the whole report.
 */
#include "shell/fsupport.h"

#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsysinfo.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/fprint.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kUnknown = QStringLiteral("Unknown");
const QString kTitle = QStringLiteral("サポート情報");

// Only the test trims: a value of blanks becomes kUnknown, while any other value is returned with
// its spaces.
QString OrUnknown(const QString& value)
{
    return value.trimmed().isEmpty() ? kUnknown : value;
}

// The first column of every row of a query on the connection; empty on any error.
QStringList QueryColumn(TqzConnection* connection, const QString& sql, const QString& name = QString(),
                        const QString& value = QString())
{
    QStringList rows;
    try {
        TqzQuery query;
        query.setConnection(connection);
        query.setSQL(sql);
        // The name is optional, as most of the queries here have no parameter to bind.
        if (!name.isEmpty())
            query.paramByName(name).setAsString(value);
        query.open();
        while (!query.eof()) {
            rows << query.fields(0).asString();
            query.next();
        }
    } catch (...) {
        // Rows read before the error are dropped too, so a partial result is not reported as a
        // complete one. Everything is caught because a user may lack the right to read one of
        // these views, and the rest of the report should still appear.
        rows.clear();
    }
    return rows;
}

// A query error, a missing parameter and a blank value all come out as kUnknown. The parameter
// name is bound, not pasted into the SQL.
QString NlsParameter(TqzConnection* connection, const QString& parameter)
{
    const QStringList rows = QueryColumn(
        connection, QStringLiteral("SELECT VALUE FROM NLS_DATABASE_PARAMETERS WHERE PARAMETER = :NAME"),
        QStringLiteral("NAME"), parameter);
    return rows.isEmpty() ? kUnknown : OrUnknown(rows.first());
}

// Expects a window with an open connection; BuildReport checks that before calling. The queries
// run on the window's own connection, so they show the rights and settings of the user logged in
// there. The labels are padded to one width so that the colons line up in the dialog's monospaced
// font.
void AddConnectionBlock(QStringList& report, int number, IObjectWindow* w)
{
    TqzConnection* connection = w->dbsMain();
    report << QString() << QStringLiteral("【接続情報") + QString::number(number) + QStringLiteral("】");
    report << QStringLiteral("ユーザー名         ：") +
                  OrUnknown(connection->param(QStringLiteral("User_Name")));
    report << QStringLiteral("OS認証接続         ：") +
                  OrUnknown(connection->param(QStringLiteral("OSAuthent")));
    report << QStringLiteral("接続時モード       ：") +
                  OrUnknown(connection->param(QStringLiteral("AuthMode")));
    // The count is a single row: 1 when the role is granted to the user, 0 when it is not.
    const QStringList dba = QueryColumn(
        connection, QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
    report << QStringLiteral("ユーザー権限       ：") + (!dba.isEmpty() && dba.first().toInt() >= 1
                                                             ? QStringLiteral("DBA以上")
                                                             : QStringLiteral("DBA未満"));
    report << QStringLiteral("接続文字コード     ：") +
                  OrUnknown(connection->param(QStringLiteral("CharacterSet")));
    const int access = w->G_nAcsPoint();
    report << QStringLiteral("接続先             ：") + (access == 0   ? QStringLiteral("通常接続")
                                                         : access == 1 ? QStringLiteral("Amazon RDS接続")
                                                                       : kUnknown);
    const int type = w->G_wDBType();
    report << QStringLiteral("DB種別             ：") + (type == dbtNomal ? QStringLiteral("通常")
                                                         : type == dbtPDB ? QStringLiteral("プラガブルDB")
                                                         : type == dbtCDB ? QStringLiteral("コンテナDB")
                                                                          : kUnknown);
    report << QStringLiteral("サーバー文字コード ：NLS_CHARACTERSET = ") +
                  NlsParameter(connection, QStringLiteral("NLS_CHARACTERSET")) +
                  QStringLiteral(" / NLS_NCHAR_CHARACTERSET = ") +
                  NlsParameter(connection, QStringLiteral("NLS_NCHAR_CHARACTERSET"));
    // Only a heading: the version view returns several rows, which follow as indented lines of
    // their own.
    report << QStringLiteral("Oracleバージョン   ：");
    const QStringList banner = QueryColumn(connection, QStringLiteral("SELECT * FROM V$VERSION"));
    // An empty result is replaced by a list with one unknown entry, so the heading is not left
    // with nothing below it.
    for (const QString& line : banner.isEmpty() ? QStringList{kUnknown} : banner)
        report << QStringLiteral("    ") + line;
}

} // namespace

// Puts the sections together in a fixed order and returns plain lines without touching any widget.
// The caller need not filter the windows, as null and unconnected ones are skipped here.
QStringList TfrmSupport::BuildReport(const QList<IObjectWindow*>& objectWindows)
{
    QStringList report;
    // The running executable itself; its version, bitness and path are all taken from this one
    // name.
    const QString program = QCoreApplication::applicationFilePath();
    report << QStringLiteral("【Quillstone情報】");
    // kUnknown is passed in as the fallback, and OrUnknown also covers a value that comes back
    // blank.
    report << QStringLiteral("QZの製品名      ：") +
                  OrUnknown(GetVersionInfoValue(program, viProductName, kUnknown));
    report << QStringLiteral("QZバージョン    ：") +
                  OrUnknown(GetVersionInfoValue(program, viFileVersion, kUnknown));
    report << QStringLiteral("QZのビット数    ：") + OrUnknown(GetExeBitness(program));
    // Paths keep their case: on this file system it is part of the name.
    report << QStringLiteral("QZのパス        ：") + OrUnknown(program);

    report << QString() << QStringLiteral("【OS情報】");
    report << QStringLiteral("OS名            ：") + OrUnknown(GetOSName(kUnknown));
    report << QStringLiteral("OSのビット数    ：") + OrUnknown(GetOSInfoItem(0, kUnknown));
    report << QStringLiteral("OSバージョン    ：") + OrUnknown(GetOSInfoItem(9, kUnknown));
    report << QStringLiteral("OSサービスパック：") + OrUnknown(GetOSInfoItem(6, kUnknown));
    report << QStringLiteral("OSユーザー権限  ：") + OrUnknown(GetUserGroupName(kUnknown));
    report << QStringLiteral("UAC             ：") + OrUnknown(GetUACStateText());
    // Zero or less counts as not known. Fractions are cut off, so 16023.7 is shown as 16023 MB.
    const double memory = GetTotalMemoryMB();
    report << QStringLiteral("メモリ          ：") +
                  (memory > 0 ? QString::number(qint64(memory)) + QStringLiteral(" MB") : kUnknown);

    report << QString() << QStringLiteral("【Oracle Client情報】");
    // A bare library name means no client file was found.
    const bool ociFound = !OracleOCIPath.isEmpty() && QFileInfo(OracleOCIPath).fileName() != OracleOCIPath;
    report << QStringLiteral("Oracleホーム         ：") + OrUnknown(OracleHomePath);
    // The three lines on this library hang on ociFound. A path of just "oci.dll" equals its own
    // file name, so they read unknown; "/opt/client/oci.dll" differs from "oci.dll", so the file
    // is examined.
    report << QStringLiteral("OCI.dllのパス        ：") + (ociFound ? OracleOCIPath : kUnknown);
    report << QStringLiteral("OCI.dllのビット数    ：") +
                  (ociFound ? OrUnknown(GetDllBitness(OracleOCIPath)) : kUnknown);
    report << QStringLiteral("OCI.dllのバージョン  ：") +
                  (ociFound ? OrUnknown(GetVersionInfoValue(OracleOCIPath, viFileVersion, kUnknown))
                            : kUnknown);
    report << QStringLiteral("tnsnames.oraのパス   ：") + OrUnknown(TnsNamesPath);

    report << QString() << QStringLiteral("【PATH環境変数】");
    // Written one folder per line, split at the platform's separator: a semicolon on Windows, a
    // colon elsewhere. Empty entries in the variable stay visible as blank lines.
    const QString path = qEnvironmentVariable("PATH");
    if (path.isEmpty())
        report << kUnknown;
    else
        report << path.split(QDir::listSeparator());

    // Counts reported connections, not windows: if only the first and third windows are connected,
    // they become 1 and 2.
    int number = 0;
    for (IObjectWindow* w : objectWindows) {
        // The order of the tests matters, as each one makes the next call possible.
        if (!w || !w->dbsMain() || !w->dbsMain()->connected())
            continue;
        AddConnectionBlock(report, ++number, w);
    }
    // With no connection the section still appears, together with a request to connect as the user
    // who met the error and show the report again.
    if (number == 0) {
        report << QString() << QStringLiteral("【接続情報】")
               << QStringLiteral("現在データベースに接続していません。") << QString()
               << QStringLiteral("※QZサポートに当情報をお送りの際はエラーが発生したユーザーで接続し、")
               << QStringLiteral("　接続情報を表示していただければ幸いです。");
    }
    return report;
}

// The report is built once, before the dialog opens, so a later connection shows up only when the
// window is opened again. Without a main window the list stays empty and the report carries the
// notice that nothing is connected.
int TfrmSupport::ShowWindow()
{
    QList<IObjectWindow*> windows;
    if (frmMain) {
        // Creation order keeps the numbering of the connections the same whichever window is
        // active.
        for (QMdiSubWindow* sub : frmMain->MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
            // Windows that do not implement the interface give null from the cast and are left
            // out, as does a subwindow without a widget.
            if (auto* w = dynamic_cast<IObjectWindow*>(sub->widget()))
                windows << w;
        }
    }
    TfrmSupport support(frmMain, BuildReport(windows));
    return RunModalDialog(support);
}

// The list is copied into m_report, which the output commands use; the text box only displays it.
TfrmSupport::TfrmSupport(QWidget* owner, const QStringList& report)
    : QDialog(owner)
    , m_report(report)
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(kTitle);
    const TqzImageList& images = TqzImageList::instance();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(tolCmd);

    // The dialog is the parent of each action and deletes it. Captions are read as UTF-8 because
    // they contain Japanese, while object names are plain ASCII.
    const auto action = [&](const char* name, const char* caption, int image) {
        auto* a = new QAction(images.Icon(image), QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction* actOutput = action("actOutput", "出力(&P)", 36);
    m_actSaveFile = action("actSaveFile", "ファイル保存(&S)", 18);
    m_actCopy = action("actCopy", "クリップボード出力(&C)", 21);
    m_actPrint = action("actPrint", "印刷(&P)", 98);
    m_actExit = action("actExit", "終了(&X)", 42);

    auto* popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    // The menu holds the same action objects that are connected below, so each command is wired
    // only once.
    popOutput->addActions({m_actSaveFile, m_actCopy, m_actPrint});
    m_btnOutput = new QToolButton(tolCmd);
    m_btnOutput->setObjectName(QStringLiteral("btnOutput"));
    // Clicking the button itself triggers actOutput, which only opens the menu; the arrow beside
    // it opens the same menu directly.
    m_btnOutput->setDefaultAction(actOutput);
    m_btnOutput->setMenu(popOutput);
    m_btnOutput->setPopupMode(QToolButton::MenuButtonPopup);
    m_btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addWidget(m_btnOutput);
    tolCmd->addAction(m_actExit);

    m_txtSupport = new QPlainTextEdit(this);
    m_txtSupport->setObjectName(QStringLiteral("txtSupport"));
    m_txtSupport->setReadOnly(true);
    // Long paths stay on one line and scroll sideways, so each line on screen is one line of the
    // report.
    m_txtSupport->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    // Where that font is missing, a monospaced one whose Japanese is two columns wide keeps
    // the labels aligned.
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    m_txtSupport->setFont(font);
    // The same join as in actCopyExecute, so the clipboard gets the displayed text.
    m_txtSupport->setPlainText(report.join(QLatin1Char('\n')));
    column->addWidget(m_txtSupport, 1);

    connect(actOutput, &QAction::triggered, this, [this] { m_btnOutput->showMenu(); });
    connect(m_actSaveFile, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actSaveFileExecute(); }); });
    connect(m_actCopy, &QAction::triggered, this, [this] { RunCommand(this, [this] { actCopyExecute(); }); });
    connect(m_actPrint, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actPrintExecute(); }); });
    // Leaves with Accepted, whereas closing the window by its frame gives Rejected; ShowWindow
    // returns that result to its caller.
    connect(m_actExit, &QAction::triggered, this, &QDialog::accept);

    // The toolbar's height is added on top, so the space for the text does not depend on the
    // style's icon and font sizes.
    resize(747, 503 + tolCmd->sizeHint().height());
    // Comes after the resize, because centring uses the dialog's final size.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

void TfrmSupport::actSaveFileExecute()
{
    const QString fileName =
        AskSaveFileName(this, {.Filter = QStringLiteral("テキストファイル(*.txt)|*.txt|") + SFilterAllFiles,
                               .Folder = AppOption.FileDir,
                               .FileName = QStringLiteral("QZサポート情報.txt"),
                               .Extensions = {QStringLiteral(".txt")}});
    // An empty name means the user cancelled, so nothing is written and no message appears.
    if (fileName.isEmpty())
        return;
    try {
        // Only text file errors are reported here; the return keeps the success message and the
        // new folder from following a failed save. Other exceptions go on to RunCommand.
        SaveLinesToFile(m_report, fileName, TqzTextEncoding(TextEncodingKind::Ansi), false);
    } catch (const ETextFileError& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
    // Remembered only after a successful save; the next save dialog starts in this folder.
    AppOption.FileDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

void TfrmSupport::actCopyExecute()
{
    QGuiApplication::clipboard()->setText(m_report.join(QLatin1Char('\n')));
    ShowMessageBox(QStringLiteral("クリップボードに出力しました。"), MB_OK | MB_ICONINFORMATION);
}

// The procedure handed over may run several times, once for each preview and once more for
// printing, so each run lays the report out from the start. Capturing this is sound because
// ShowWindow returns only when printing or previewing is over.
void TfrmSupport::actPrintExecute()
{
    TfrmPrint::ShowWindow(kTitle, [this] {
        TfrmPrint::BeginPrint();
        // EndPrint has to run on both ways out. The exception is passed on so that ShowWindow does
        // not print or preview a half-finished layout.
        try {
            TfrmPrint::PrintSource(kTitle, m_report, true);
        } catch (...) {
            TfrmPrint::EndPrint();
            throw;
        }
        TfrmPrint::EndPrint();
    });
    // The print dialog belongs to the main window, not to this one, so this dialog asks for the
    // focus again afterwards.
    activateWindow();
}
