// An editor window whose editing commands are bound to keys, for trying them by hand or with
// xdotool under Xvfb. Not run by CTest.
//   Ctrl+T / Ctrl+Shift+T  indent / unindent by one tab unit (rows 4-6 start selected)
//   Ctrl+B / Ctrl+Shift+B  indent / unindent by one blank
//   Ctrl+K                 toggle "--" comments
//   F3 / Shift+F3          search "customer_id" forward / backward (matches may span lines)
//   Ctrl+W                 select the word at the caret
//   Ctrl+1 / Ctrl+G        put bookmark 1 on the caret row / go to it
//   Ctrl+P                 apply a property bundle (word wrap at 40, grey background)
//   Ctrl+Z / Ctrl+Y        undo / redo

#include "editor/hedtprop.h"

#include <QApplication>
#include <QShortcut>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TEditor ed;
    ed.resize(900, 560);
    ed.setWindowTitle(QStringLiteral("TEditor commands"));
    TEditorFountain* f = ed.View()->EditorFountain();
    f->Commenter = QStringLiteral("--");
    f->Quotation = QStringLiteral("'");
    TEditorColors* c = ed.View()->Colors();
    c->Reserve()->SetColor(QColor(0, 0, 255));
    c->Comment()->SetColor(QColor(0, 128, 0));
    c->Str()->SetColor(QColor(128, 0, 0));
    ed.SetReserveWordList({QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                           QStringLiteral("AND"), QStringLiteral("ORDER"), QStringLiteral("BY")});
    ed.Leftbar()->SetVisible(true);
    ed.Ruler()->SetVisible(true);
    ed.Marks()->RetMark()->SetVisible(true);
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    ed.SetScrollBars(ssBoth);
    ed.Lines()->SetText(QStringLiteral("-- 顧客別の売上合計\r\n"
                                       "SELECT c.customer_id AS 顧客ID,\r\n"
                                       "       SUM(o.amount) AS 合計金額\r\n"
                                       "FROM customers c, orders o\r\n"
                                       "WHERE c.customer\r\n"
                                       "_id = o.customer_id\r\n"
                                       "  AND o.status = '出荷済み'\r\n"
                                       "ORDER BY 合計金額 DESC;\r\n"));
    ed.show();
    ed.setFocus();
    ed.SetRowCol(3, 0);
    ed.StartSelection();
    ed.SetRowCol(6, 5);
    ed.ExtendSelection();

    TEditorProp prop;
    prop.Assign(ed);
    prop.SetColor(QColor(236, 236, 236));
    prop.SetWordWrap(true);
    prop.WrapOption()->SetWrapByte(40);

    auto bind = [&](const QKeySequence& keys, std::function<void()> action) {
        auto* s = new QShortcut(keys, &ed);
        QObject::connect(s, &QShortcut::activated, &ed, action);
    };
    const QString needle = QStringLiteral("customer_id");
    bind(QKeySequence(QStringLiteral("Ctrl+T")), [&] { ed.SelTabIndent(); });
    bind(QKeySequence(QStringLiteral("Ctrl+Shift+T")), [&] { ed.SelTabUnIndent(); });
    bind(QKeySequence(QStringLiteral("Ctrl+B")), [&] { ed.SelIndent(); });
    bind(QKeySequence(QStringLiteral("Ctrl+Shift+B")), [&] { ed.SelUnIndent(); });
    bind(QKeySequence(QStringLiteral("Ctrl+K")), [&] { ed.SelCommentOut(); });
    bind(QKeySequence(QStringLiteral("F3")), [&] { ed.Search(needle, sfrDown | sfrIncludeCRLF); });
    bind(QKeySequence(QStringLiteral("Shift+F3")), [&] { ed.Search(needle, sfrIncludeCRLF); });
    bind(QKeySequence(QStringLiteral("Ctrl+W")), [&] { ed.SelectWordFromCaret(); });
    bind(QKeySequence(QStringLiteral("Ctrl+1")), [&] { ed.PutRowMark(ed.Row(), rm1); });
    bind(QKeySequence(QStringLiteral("Ctrl+G")), [&] { ed.GotoRowMark(rm1); });
    bind(QKeySequence(QStringLiteral("Ctrl+P")), [&] { ed.Assign(prop); });
    bind(QKeySequence(QStringLiteral("Ctrl+Z")), [&] { ed.Undo(); });
    bind(QKeySequence(QStringLiteral("Ctrl+Y")), [&] { ed.Redo(); });
    return app.exec();
}
