#pragma once

// Pieces that the schema object editors' windows share: the definition panel with its rows of
// labelled controls, and the PUBLIC box that chooses the owner of synonyms and links.

#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;
class TqzCheckBox;

// The panel "pnlDefine" filling the page, with a grid of label and control rows; the grid's
// third column and the row after the last one take the spare room.
QGridLayout* AddDefinePanel(QWidget* page);
// A row of the grid: a label of that object name and caption, then the control; gives the
// label.
QLabel* AddDefineRow(QGridLayout* grid, int row, const char* labelName, const QString& caption,
                     QWidget* control);

// The PUBLIC check box: ticked, the owner is PUBLIC and the schema box is disabled; cleared,
// the owner is the login user.
class TqzPublicOwner
{
public:
    TqzPublicOwner(TqzCheckBox* box, QComboBox* schema)
        : m_box(box)
        , m_schema(schema)
    {
    }
    // The box follows the schema an editor opens with.
    void Preset(const QString& schema);
    // What a click on the box does.
    void Clicked(const QString& loginUser);
    // The owner the box gives.
    QString Owner(const QString& loginUser) const;

private:
    TqzCheckBox* m_box;
    QComboBox* m_schema;
};
