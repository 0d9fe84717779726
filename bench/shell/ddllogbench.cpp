// Runs scripts of 1,000 and 10,000 blocks through the execution window on an object window
// that runs nothing, so that the time is that of the log and its painting; next to it the same
// lines appended block by block to a QPlainTextEdit (appendPlainText, events processed after
// each block). Then the appending alone, without painting: the log's editor as the window
// appends to it, next to QPlainTextEdit::appendPlainText.
// Usage: ddllogbench   (QT_QPA_PLATFORM=offscreen without a display)
#include "common/qzoption.h"
#include "editor/heditor.h"
#include "editor/helines.h"
#include "shell/fddlexec.h"
#include "shell/objectwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include <cstdio>

namespace {

// An object window whose statements all succeed at once.
class IdleObjectWindow : public QWidget, public IObjectWindow
{
public:
    QWidget* Window() override { return this; }
    int MYSID() const override { return 1; }
    int ConnectionNo() const override { return 1; }
    int WindowKey() const override { return 1; }
    int DBVer() const override { return 190000; }
    int DBVerEx() const override { return 19030000; }
    TDBType G_wDBType() const override { return dbtNomal; }
    int G_nAcsPoint() const override { return 0; }
    TqzConnection* dbsMain() override { return nullptr; }
    QString UserName() const override { return QStringLiteral("SCOTT"); }
    QString DatabaseName() const override { return QStringLiteral("ORCL"); }
    int ObjectCount() const override { return 0; }
    int SelectedObjectCount() const override { return 0; }
    void SetObjectListStyle(int) override {}
    void ExecuteSQL(const QString&) override {}
    void actNewExecute(int) override {}
    bool HasObjectEditor(int) const override { return false; }
    void FormActivate() override {}
    void SetShortCut() override {}
    bool chkDirObjGrant() override { return true; }
};

QString BlockLine(int i)
{
    return QStringLiteral("CREATE TABLE T%1 (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30))").arg(i);
}

QStringList Script(int blocks)
{
    QStringList sql;
    for (int i = 0; i < blocks; ++i) {
        sql << BlockLine(i) << QStringLiteral("/");
    }
    return sql;
}

double RunWindow(int blocks)
{
    IdleObjectWindow owner;
    QStringList sql = Script(blocks);
    QElapsedTimer timer;
    timer.start();
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(&owner, sql);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (outcome.Blocks != blocks)
        std::fprintf(stderr, "ran %d blocks of %d\n", outcome.Blocks, blocks);
    return ms;
}

double RunPlainTextEdit(int blocks)
{
    QPlainTextEdit log;
    log.setReadOnly(true);
    log.setLineWrapMode(QPlainTextEdit::NoWrap);
    log.resize(592, 366);
    log.show();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < blocks; ++i) {
        log.appendPlainText(BlockLine(i));
        log.appendPlainText(QStringLiteral("《正常終了》\n"));
        QCoreApplication::processEvents();
    }
    log.appendPlainText(QStringLiteral("スクリプト実行が完了しました。\nエラー: 0 件"));
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The log's editor alone: each block's lines added at its end, as the window adds them.
double AppendOnly(int blocks)
{
    TEditor log;
    log.SetReadOnly(true);
    log.SetWordWrap(false);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < blocks; ++i) {
        log.SetReadOnly(false);
        log.Lines()->Add(QStringList{BlockLine(i)}.join(QStringLiteral("\r\n")));
        log.Lines()->Add(QStringList{QStringLiteral("《正常終了》"), QString()}.join(QStringLiteral("\r\n")));
        log.SetReadOnly(true);
        log.SetRowCol(log.ListCount() - 1, 0);
        log.ScrollCaretIntoView();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double AppendOnlyPlainTextEdit(int blocks)
{
    QPlainTextEdit log;
    log.setReadOnly(true);
    log.setLineWrapMode(QPlainTextEdit::NoWrap);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < blocks; ++i) {
        log.appendPlainText(BlockLine(i));
        log.appendPlainText(QStringLiteral("《正常終了》\n"));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AppOption.CloseDDL = true;
    for (const int blocks : {1000, 10000}) {
        const double ours = RunWindow(blocks);
        const double peer = RunPlainTextEdit(blocks);
        std::printf("%6d blocks: execution window %8.1f ms, QPlainTextEdit %8.1f ms, ratio %.2f\n", blocks,
                    ours, peer, ours / peer);
    }
    for (const int blocks : {1000, 10000}) {
        const double ours = AppendOnly(blocks);
        const double peer = AppendOnlyPlainTextEdit(blocks);
        std::printf("%6d blocks, appending alone: log editor %8.1f ms, QPlainTextEdit %8.1f ms, ratio %.2f\n",
                    blocks, ours, peer, ours / peer);
    }
    return 0;
}
