#pragma once
// Driving an editor the way a user does: a focused window, key clicks, and mouse events
// aimed at grid cells of its viewport.

#include "editor/heditor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

class EditorInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed.resize(640, 360);
        ed.show();
        ed.activateWindow();
        ed.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(ed.hasFocus());
    }

    void Load(const QString& Text, int Row = 0, int Col = 0)
    {
        ed.CleanSelection();
        ed.Lines()->SetText(Text);
        ed.SetRowCol(Row, Col);
    }
    QString Text() const { return ed.Lines()->Text(); }
    QPoint Caret() const { return QPoint(ed.Col(), ed.Row()); }

    // A point just right of the left edge of a cell: both the cell under it and the nearer
    // cell boundary are that cell.
    QPoint Cell(int Row, int Col) const
    {
        return QPoint(ed.LeftMargin() + (Col - ed.TopCol()) * ed.ColWidth() + 1,
                      ed.TopMargin() + (Row - ed.TopRow()) * ed.RowHeight() + ed.FontHeight() / 2);
    }
    // The same height in the margin left of the text.
    QPoint LeftBar(int Row) const { return QPoint(ed.LeftMargin() / 2, Cell(Row, 0).y()); }

    void Mouse(QEvent::Type Type, const QPoint& Pos, Qt::MouseButtons Buttons,
               Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(Type, Pos, ed.viewport()->mapToGlobal(Pos), button, Buttons, Modifiers);
        QApplication::sendEvent(ed.viewport(), &e);
    }
    void Press(const QPoint& Pos, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, Pos, Qt::LeftButton, Modifiers);
    }
    void DragTo(const QPoint& Pos, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseMove, Pos, Qt::LeftButton, Modifiers);
    }
    void Release(const QPoint& Pos, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonRelease, Pos, Qt::NoButton, Modifiers);
    }
    void Hover(const QPoint& Pos) { Mouse(QEvent::MouseMove, Pos, Qt::NoButton); }
    // Press, move in two steps (past the start threshold, then to the end) and release.
    void Drag(const QPoint& From, const QPoint& To, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Press(From);
        DragTo(From + QPoint(ed.ColWidth(), 0), Modifiers);
        DragTo(To, Modifiers);
        Release(To, Modifiers);
    }

    void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&ed, Qt::Key(Key), Modifiers);
    }
    void Type(const QString& S) { QTest::keyClicks(&ed, S); }

    TEditor ed;
};
