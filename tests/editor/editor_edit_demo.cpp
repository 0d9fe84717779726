// An editor to type into by hand (or with xdotool under Xvfb), for checking keys, mouse
// selection, dragging, the clipboard and the input method by eye. Not run by CTest.
//   editor_edit_demo [file]   opens the file's text (UTF-8) if given
// The usual shortcuts call the editor's edit-control operations the way the main window's
// edit commands do: Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A; Ctrl+B toggles box
// selection for the next selection.

#include "editor/heditor.h"

#include <QAction>
#include <QApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TEditor ed;
    ed.resize(900, 560);
    ed.setWindowTitle(QStringLiteral("TEditor"));
    ed.Leftbar()->SetVisible(true);
    ed.Ruler()->SetVisible(true);
    ed.Marks()->RetMark()->SetVisible(true);
    ed.Marks()->EofMark()->SetVisible(true);
    ed.Marks()->Underline()->SetVisible(true);
    ed.SetScrollBars(ssBoth);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        QFile f(args.first());
        if (f.open(QIODevice::ReadOnly))
            ed.Lines()->SetText(QString::fromUtf8(f.readAll()));
    }
    auto add = [&ed](const QKeySequence& Keys, auto Run) {
        auto* a = new QAction(&ed);
        a->setShortcut(Keys);
        QObject::connect(a, &QAction::triggered, &ed, Run);
        ed.addAction(a);
    };
    add(QKeySequence::Undo, [&ed] { ed.EditUndo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), [&ed] { ed.EditRedo(); });
    add(QKeySequence::Cut, [&ed] { ed.Cut(); });
    add(QKeySequence::Copy, [&ed] { ed.Copy(); });
    add(QKeySequence::Paste, [&ed] { ed.Paste(); });
    add(QKeySequence::SelectAll, [&ed] { ed.SelectAll(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_B), [&ed] { ed.KeyDownAltKey = !ed.KeyDownAltKey; });
    ed.show();
    ed.setFocus();
    return app.exec();
}
