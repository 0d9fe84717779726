// The SQL editor with the code-assist popup open, the search and replace dialogs and the
// SQL template window and the palette's conversion panel, saved as pictures to look at (under Xvfb:
// QT_QPA_PLATFORM=xcb). Not a test.
//   sqleditor_showcase OUTPUT_FOLDER TEMPLATE_FOLDER

#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubwidgets.h"
#include "editor/hedtprop.h"
#include "shell/editorsettings.h"
#include "shell/qzimages.h"
#include "sqleditor/feditreplace.h"
#include "sqleditor/feditsearch.h"
#include "sqleditor/feoption.h"
#include "sqleditor/ftemplate.h"
#include "sqleditor/qzcodeassist.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/rmemoconvertpanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

class ColumnSource : public TqzCodeAssistSource
{
public:
    int Count() const override { return static_cast<int>(m_items.size()); }
    TqzCodeAssistItem Item(int index) const override { return m_items.at(index); }

private:
    QList<TqzCodeAssistItem> m_items{
        {QStringLiteral("EMPNO"), QStringLiteral("NUMBER(4)"), 138},
        {QStringLiteral("ENAME"), QStringLiteral("VARCHAR2(10)"), 138},
        {QStringLiteral("JOB"), QStringLiteral("VARCHAR2(9)"), 138},
        {QStringLiteral("MGR"), QStringLiteral("NUMBER(4)"), 138},
        {QStringLiteral("HIREDATE"), QStringLiteral("DATE"), 138},
        {QStringLiteral("SAL"), QStringLiteral("NUMBER(7,2)"), 138},
        {QStringLiteral("COMM"), QStringLiteral("NUMBER(7,2)"), 138},
        {QStringLiteral("DEPTNO"), QStringLiteral("NUMBER(2)"), 138},
        {QStringLiteral("Emp Memo"), QStringLiteral("CLOB"), 138},
    };
};

void Save(QWidget* widget, const QString& path)
{
    QApplication::processEvents();
    QTest::qWait(200);
    widget->grab().save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settings;
    for (const char* name : {"QUILLSTONE_CONFIG_DIR", "QUILLSTONE_MACHINE_CONFIG_DIR", "QUILLSTONE_DATA_DIR",
                             "QUILLSTONE_DOCUMENTS_DIR"})
        qputenv(name, settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    InitializeCommonServices();
    if (argc > 2)
        ProgramDir = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');

    // The user's editor settings as a first start has them.
    TEditorPropPtr prop = NewEditorProp();
    TqzRegistry key;
    key.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\EDITOR"), true);
    LoadEditorSettings(key, *prop, LoadReserveWords(key));
    SetEditorDisplayOptionsHandler(
        [&prop](QWidget* control) { return ApplyEditorOptionsTo(control, *prop, nullptr); });

    {
        QWidget form;
        form.setWindowTitle(QStringLiteral("SQL - SCOTT @ sample"));
        form.resize(760, 420);
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* memo = new TqzMemo(&form);
        ApplyEditorOptions(*memo, *prop, nullptr);
        layout->addWidget(memo);
        memo->Lines()->SetText(
            QStringLiteral("-- 部署ごとの社員\r\nSELECT E.EMPNO,\r\n       E.\r\n  FROM SCOTT.EMP E\r\n"
                           " WHERE E.DEPTNO = :DEPTNO\r\n ORDER BY E.EMPNO;\r\n"));
        form.show();
        memo->setFocus();
        memo->SetRowCol(2, 9);
        QApplication::processEvents();
        int x = 0, y = 0;
        memo->CaretPoint(x, y);
        OpenCodeAssist(*memo, &form, QPoint(x, y), ColumnSource(), QString(), &ReserveWordList, true,
                       &TqzImageList::instance());
        Save(&form, out + QStringLiteral("/sqleditor-codeassist.png"));
        memo->CloseCodeAssist();

        TfrmEditSearch search;
        search.cmbSearch()->addItems({QStringLiteral("EMPNO"), QStringLiteral("DEPTNO")});
        search.cmbSearch()->setEditText(QStringLiteral("EMPNO"));
        search.chkNotFindMsg()->setChecked(true);
        search.show();
        Save(&search, out + QStringLiteral("/sqleditor-search.png"));
        search.hide();

        TfrmEditReplace replace;
        replace.cmbSearch()->setEditText(QStringLiteral("SCOTT.EMP"));
        replace.cmbReplace()->setEditText(QStringLiteral("HR.EMPLOYEES"));
        replace.show();
        Save(&replace, out + QStringLiteral("/sqleditor-replace.png"));
        replace.hide();

        TfrmTemplate* templates = TfrmTemplate::ShowWindow(QString(), &form);
        templates->lstTemplate()->setCurrentItem(templates->lstTemplate()->topLevelItem(0)->child(0));
        QTest::qWait(100);
        Save(templates, out + QStringLiteral("/sqleditor-template.png"));
        templates->close();
    }
    {
        // The palette's conversion category beside an editor it has converted back.
        QWidget form;
        form.resize(900, 460);
        auto* layout = new QHBoxLayout(&form);
        auto* memo = new TqzMemo(&form);
        ApplyEditorOptions(*memo, *prop, nullptr);
        layout->addWidget(memo, 1);
        auto* panel = new TqzSourceConvertPanel(&form);
        panel->setFixedWidth(300);
        layout->addWidget(panel);
        panel->SetEditor(memo);
        panel->Setup();
        memo->Lines()->SetText(
            QStringLiteral("sql = sql + \" SELECT ENAME\";\r\nsql = sql + \" FROM EMP\";\r\n"
                           "sql = sql + \" WHERE JOB = \\\"CLERK\\\"\";\r\n"));
        form.show();
        panel->btnClick(panel->findChild<QObject*>(QStringLiteral("btnSQL")));
        Save(&form, out + QStringLiteral("/sqleditor-convert.png"));
    }
    {
        // The editor options, one picture per page.
        QAction find(QStringLiteral("検索(&F)..."));
        find.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        QAction replace(QStringLiteral("置換(&R)..."));
        replace.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        QAction copy(QStringLiteral("コピー(&C)"));
        copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        TfrmEditorOption options(*prop, [&](const QString& name) -> QAction* {
            if (name == QLatin1String("actEditFind"))
                return &find;
            if (name == QLatin1String("actEditReplace"))
                return &replace;
            return name == QLatin1String("actEditCopy") ? &copy : nullptr;
        });
        options.show();
        options.lstColors()->setCurrentRow(1);
        for (int page = 0; page < options.pagEditor()->count(); ++page) {
            options.pagEditor()->setCurrentIndex(page);
            Save(&options, out + QStringLiteral("/sqleditor-options-%1.png").arg(page + 1));
        }
        options.reject();
    }
    FinalizeCommonServices();
    return 0;
}
