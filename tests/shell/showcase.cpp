// Shows every common control and the run-time dialogs on one form and saves pictures of them,
// so their look can be checked by eye (under Xvfb: QT_QPA_PLATFORM=xcb). Not a test.
//   shell_showcase OUTPUT_FOLDER

#include "common/qzsubdialogs.h"
#include "shell/qttranslations.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "shell/qzstsbar.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

QWidget* fields(QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("入力欄"), parent);
    auto* form = new QFormLayout(box);
    auto* name = new TqzStrEdit(box);
    name->setText(QStringLiteral("SCOTT"));
    form->addRow(QStringLiteral("ユーザー名:"), name);
    auto* size = new TqzNumEdit(box);
    size->setText(QStringLiteral("1024"));
    form->addRow(QStringLiteral("サイズ:"), size);
    auto* readOnly = new TqzStrEdit(box);
    readOnly->setText(QStringLiteral("読み取り専用の値"));
    readOnly->setEnabled(false);
    form->addRow(QStringLiteral("作成日:"), readOnly);
    auto* type = new TqzComboBox(box);
    type->addItems({QStringLiteral("VARCHAR2"), QStringLiteral("NUMBER"), QStringLiteral("DATE")});
    form->addRow(QStringLiteral("データ型:"), type);
    auto* disabledType = new TqzComboBox(box);
    disabledType->SetEditable(true);
    disabledType->setEditText(QStringLiteral("表領域 USERS"));
    disabledType->setEnabled(false);
    form->addRow(QStringLiteral("表領域:"), disabledType);
    auto* notNull = new TqzCheckBox(QStringLiteral("NOT NULL 制約"), box);
    notNull->setChecked(true);
    auto* greyed = new TqzCheckBox(QStringLiteral("一部のみ"), box);
    greyed->setTristate(true);
    greyed->setCheckState(Qt::PartiallyChecked);
    auto* disabledCheck = new TqzCheckBox(QStringLiteral("使用不可"), box);
    disabledCheck->setChecked(true);
    disabledCheck->setEnabled(false);
    auto* checks = new QHBoxLayout;
    checks->addWidget(notNull);
    checks->addWidget(greyed);
    checks->addWidget(disabledCheck);
    form->addRow(QStringLiteral("制約:"), checks);
    auto* on = new TqzRadioButton(QStringLiteral("有効"), box);
    on->setChecked(true);
    auto* off = new TqzRadioButton(QStringLiteral("無効"), box);
    auto* radios = new QHBoxLayout;
    radios->addWidget(on);
    radios->addWidget(off);
    radios->addStretch();
    form->addRow(QStringLiteral("状態:"), radios);
    auto* list = new TqzListBox(box);
    list->addItems({QStringLiteral("SYSTEM"), QStringLiteral("SYSAUX"), QStringLiteral("USERS"),
                    QStringLiteral("一時表領域")});
    list->setCurrentRow(2);
    list->setMaximumHeight(80);
    form->addRow(QStringLiteral("表領域一覧:"), list);
    return box;
}

TqzStringGrid* grid(QWidget* parent)
{
    auto* g = new TqzStringGrid(parent);
    g->SetOptions(goEditing);
    g->OnGetPickListitems = [](int, int, QStringList& items) {
        items << QStringLiteral("VARCHAR2(10)") << QStringLiteral("NUMBER(7,2)") << QStringLiteral("DATE")
              << QStringLiteral("TIMESTAMP");
    };
    g->SetColCount(6);
    g->SetRowCount(5);
    g->SetHeader({QStringLiteral("列名"), QStringLiteral("データ型"), QStringLiteral("NULL可"),
                  QStringLiteral("主キー"), QStringLiteral("デフォルト"), QStringLiteral("コメント")});
    g->SetEditStyles(1, TqzGridEditStyle::gePickList);
    g->SetEditStyles(2, TqzGridEditStyle::geCheckBox);
    g->SetEditStyles(3, TqzGridEditStyle::geViewCheckBox);
    g->SetEditStyles(5, TqzGridEditStyle::geEllipsis);
    const char* rows[][6] = {{"EMPNO", "NUMBER(4)", "", "1", "", "社員番号"},
                             {"ENAME", "VARCHAR2(10)", "1", "", "", "氏名"},
                             {"HIREDATE", "DATE", "2", "", "SYSDATE", "入社日"},
                             {"SAL", "NUMBER(7,2)", "1", "", "0", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            g->SetCells(c, r + 1, QString::fromUtf8(rows[r][c]));
    g->resizeColumnsToContents();
    g->SetCurrentCell(0, 1);
    return g;
}

QWidget* checkList(QWidget* parent)
{
    auto* list = new TqzCheckListBox(parent);
    list->addItems({QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                    QStringLiteral("DELETE"), QStringLiteral("ALTER（変更不可）"),
                    QStringLiteral("参照 REFERENCES")});
    list->SetCheckedL(0, true);
    list->SetCheckedR(0, true);
    list->SetCheckedL(1, true);
    list->SetStateL(2, Qt::PartiallyChecked);
    list->SetItemEnabledL(4, false);
    list->SetItemEnabledR(4, false);
    list->SetCheckedL(4, true);
    list->SetItemEnabledR(5, false);
    list->setCurrentRow(1);
    return list;
}

QWidget* listView(QWidget* parent)
{
    auto* view = new TqzListView(parent);
    view->setHeaderLabels(
        {QStringLiteral("セグメント名"), QStringLiteral("種類"), QStringLiteral("サイズ(KB)")});
    view->SetColumnAlignment(2, Qt::AlignRight);
    view->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("EMP"), QStringLiteral("表"), QStringLiteral("1,200")}));
    view->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("DEPT"), QStringLiteral("表"), QStringLiteral("950")}));
    view->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("PK_EMP"), QStringLiteral("索引"), QStringLiteral("64")}));
    view->SetSortID(3);
    view->Sort();
    view->header()->resizeSection(0, 140);
    view->setCurrentItem(view->topLevelItem(1));
    return view;
}

QWidget* treeView(QWidget* parent)
{
    auto* tree = new TqzTreeView(parent);
    tree->setHeaderLabels(
        {QStringLiteral("実行計画"), QStringLiteral("オブジェクト"), QStringLiteral("コスト")});
    tree->SetColumnAlignment(2, Qt::AlignRight);
    TqzTreeNode* root = tree->AddChild(nullptr, QStringLiteral("SELECT STATEMENT"));
    root->SetSubItems({QString(), QStringLiteral("5")});
    TqzTreeNode* join = tree->AddChild(root, QStringLiteral("HASH JOIN"));
    join->SetSubItems({QString(), QStringLiteral("5")});
    tree->AddChild(join, QStringLiteral("TABLE ACCESS FULL"))
        ->SetSubItems({QStringLiteral("DEPT"), QStringLiteral("2")});
    tree->AddChild(join, QStringLiteral("TABLE ACCESS FULL"))
        ->SetSubItems({QStringLiteral("EMP 社員"), QStringLiteral("3")});
    tree->expandAll();
    tree->header()->resizeSection(0, 200);
    return tree;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    QMainWindow window;
    window.setWindowTitle(AppTitle());
    auto* central = new QWidget(&window);
    auto* layout = new QGridLayout(central);
    layout->addWidget(fields(central), 0, 0, 2, 1);
    TqzStringGrid* columns = grid(central);
    layout->addWidget(columns, 0, 1, 1, 2);
    layout->addWidget(checkList(central), 1, 1);
    layout->addWidget(listView(central), 1, 2);
    layout->addWidget(treeView(central), 2, 0, 1, 3);
    window.setCentralWidget(central);
    auto* status = new TqzStatusBar(&window);
    window.setStatusBar(status);
    status->showMessage(QStringLiteral("SCOTT@ORCL に接続しました"));
    window.resize(1180, 700);
    window.move(0, 0);
    window.show();

    // The dialogs are shown without blocking and pictured one after the other.
    int shot = 0;
    SetPrompter([&](QDialog& dialog) {
        dialog.move(40, 40);
        dialog.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        dialog.grab().save(out + QStringLiteral("/showcase-dialog%1.png").arg(++shot));
        return int(QDialog::Rejected);
    });
    QTimer::singleShot(300, [&] {
        // An open pick-list editor with its list dropped down.
        columns->setFocus();
        columns->SetCurrentCell(1, 2);
        columns->SetEditorMode(true);
        if (TqzInplaceEditor* editor = columns->InplaceEditor())
            editor->DropDown();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        window.grab().save(out + QStringLiteral("/showcase-form.png"));
        if (qEnvironmentVariableIsSet("QS_SHOWCASE_WAIT"))
            return; // left on screen, list dropped down, for a root-window picture
        bool cascade = true, purge = false;
        ShowCheckMessageBox(QStringLiteral("表 SCOTT.EMP を削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                            {{QStringLiteral("CASCADE CONSTRAINTS（参照制約も削除）"), &cascade},
                             {QStringLiteral("PURGE"), &purge}});
        ShowMessageBox(QStringLiteral("検索対象が見つかりませんでした。"), MB_ICONWARNING);
        ShowMessageBox(
            QStringLiteral("ORA-00942: 表またはビューが存在しません。\n\n") +
                QStringLiteral("SELECT EMPNO, ENAME, JOB, MGR, HIREDATE, SAL FROM SCOTT.EMPLOYEES E ")
                    .repeated(3),
            MB_OKCANCEL | MB_ICONERROR);
        QString value = QStringLiteral("EMP_BACKUP");
        bool compile = true;
        InputQueryChecks(QStringLiteral("名前の変更"), QStringLiteral("新しい表名を入力してください:"), value,
                         {{QStringLiteral("依存オブジェクトを再コンパイル"), &compile}}, false);
        InputQueryList(QStringLiteral("オブジェクトの種類"), QStringLiteral("種類を選択してください:"), 1,
                       {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("INDEX")});
        // Qt's own file dialog, in Japanese as the program loads it.
        InstallQtTranslations(app);
        QFileDialog files(&window, QStringLiteral("開く"), QDir::homePath(),
                          QStringLiteral("SQL ファイル (*.sql);;すべてのファイル (*)"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.move(40, 40);
        files.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        files.grab().save(out + QStringLiteral("/showcase-filedialog.png"));
        app.quit();
    });
    return app.exec();
}
