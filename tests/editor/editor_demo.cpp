// Shows an editor holding a Japanese/ASCII SQL script with colours, a selection, row marks,
// line numbers and the ruler, for looking at the rendering by eye. Not run by CTest.
//   editor_demo [out.png]   writes the window's image to out.png and quits
//   editor_demo --box out.png   the same with a box selection and a search hit
//   editor_demo --scroll out.png   scrolls the shown window before taking its image

#include "editor/heditor.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool box = args.contains(QStringLiteral("--box"));
    const bool scroll = args.contains(QStringLiteral("--scroll"));
    args.removeAll(QStringLiteral("--box"));
    args.removeAll(QStringLiteral("--scroll"));
    const QString out = args.value(0);

    TEditor ed;
    ed.resize(900, 560);
    ed.setWindowTitle(QStringLiteral("TEditor"));
    TEditorFountain* f = ed.View()->EditorFountain();
    f->Commenter = QStringLiteral("--");
    f->Quotation = QStringLiteral("'");
    f->DoubleQuotation = QStringLiteral("\"");
    TFountainBracketItem* b = f->Brackets()->Add();
    b->SetLeftBracket(QStringLiteral("/*"));
    b->SetRightBracket(QStringLiteral("*/"));
    b->ItemColor()->SetColor(QColor(0, 128, 0));
    TEditorColors* c = ed.View()->Colors();
    c->Reserve()->SetColor(QColor(0, 0, 255));
    c->Reserve()->SetStyle(fsBold);
    c->Comment()->SetColor(QColor(0, 128, 0));
    c->Str()->SetColor(QColor(128, 0, 0));
    c->Int()->SetColor(QColor(255, 0, 255));
    c->Hit()->SetBkColor(QColor(255, 200, 0));
    c->Hit()->SetColor(QColor(0, 0, 0));
    ed.SetReserveWordList({QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                           QStringLiteral("AND"), QStringLiteral("ORDER"), QStringLiteral("BY"),
                           QStringLiteral("UPDATE"), QStringLiteral("SET"), QStringLiteral("AS"),
                           QStringLiteral("COMMIT")});
    ed.Leftbar()->SetVisible(true);
    ed.Ruler()->SetVisible(true);
    ed.Marks()->RetMark()->SetVisible(true);
    ed.Marks()->EofMark()->SetVisible(true);
    ed.Marks()->TabMark()->SetVisible(true);
    ed.Marks()->SpaceMark()->SetVisible(true);
    ed.Marks()->Underline()->SetVisible(true);
    ed.SetScrollBars(ssBoth);

    ed.Lines()->SetText(QStringLiteral("-- 売上集計スクリプト（月次）\r\n"
                                       "/* 顧客別の売上合計を求める\r\n"
                                       "   作成者: 山田 */\r\n"
                                       "SELECT c.customer_id AS 顧客ID,\r\n"
                                       "\tc.name AS 氏名, SUM(o.amount) AS 合計金額\r\n"
                                       "FROM customers c, orders o\r\n"
                                       "WHERE c.customer_id = o.customer_id\r\n"
                                       "  AND o.status = '出荷済み'\r\n"
                                       "  AND o.order_date >= DATE '2026-01-01'\r\n"
                                       "ORDER BY 合計金額 DESC;\r\n"
                                       "\r\n"
                                       "UPDATE orders SET status = '完了'　WHERE amount > 10000;\r\n"
                                       "COMMIT;\r\n"
                                       "-- ｶﾀｶﾅ半角とＡＢＣ全角、混在 mixed width 漢字かなカナ\r\n"));
    ed.SetListRowMarks(5, RowMarkBit(rm1));
    ed.SetListRowMarks(7, RowMarkBit(rm2) | RowMarkBit(rm3));
    ed.SetListRowMarks(11, RowMarkBit(rm12));

    ed.show();
    ed.setFocus();
    if (box) {
        ed.SetRowCol(3, 7);
        ed.KeyDownAltKey = true;
        ed.StartSelection();
        ed.SetRowCol(6, 22);
        ed.ExtendSelection();
        ed.SetHitText(QStringLiteral("customer_id"));
    } else {
        ed.SetRowCol(3, 9);
        ed.StartSelection();
        ed.SetRowCol(4, 16);
        ed.ExtendSelection();
        ed.SetHitText(QStringLiteral("amount"));
    }
    ed.SetRowCol(9, 12);

    if (scroll) {
        // Scrolled in steps after the first paint, so that the window's pixels are moved.
        QTimer::singleShot(300, &app, [&] { ed.SetTopRow(2); });
        QTimer::singleShot(400, &app, [&] { ed.SetTopCol(3); });
        QTimer::singleShot(500, &app, [&] { ed.SetTopRow(1); });
    }
    if (!out.isEmpty()) {
        QTimer::singleShot(900, &app, [&] {
            QImage img;
            if (QScreen* s = ed.screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
                img = s->grabWindow(ed.winId()).toImage();
            if (img.isNull())
                img = ed.grab().toImage();
            if (!img.save(out))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            app.quit();
        });
    }
    return app.exec();
}
