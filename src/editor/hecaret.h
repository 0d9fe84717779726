#pragma once
// The editor's own caret: a solid block that inverts what lies under it, blinking at the
// platform's cursor flash time. It knows nothing of rows and columns; the editor gives it
// a size and a pixel position and paints it last in every paint.

#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>

class QPainter;

class TEditorSystemCaret : public QObject
{
public:
    // Repaint is asked to repaint a rectangle whenever the caret appears or disappears there.
    explicit TEditorSystemCaret(std::function<void(const QRect&)> Repaint);

    // Creating replaces any earlier caret; a new caret starts hidden.
    void Create(int Width, int Height);
    void Destroy();
    bool Exists() const { return FExists; }
    void SetPos(int X, int Y);
    void Show();
    void Hide();
    bool Showing() const { return FExists && FShowing; }
    QRect Rect() const { return QRect(FX, FY, FWidth, FHeight); }
    // Whether the blink phase currently has the caret drawn.
    bool Lit() const { return Showing() && FLit; }
    void Paint(QPainter& P) const;

private:
    void Blink();
    void Restart();

    std::function<void(const QRect&)> FRepaint;
    QTimer FTimer;
    bool FExists = false;
    bool FShowing = false;
    bool FLit = true;
    int FX = 0;
    int FY = 0;
    int FWidth = 2;
    int FHeight = 12;
};
