#pragma once

// The head of the PROGRAM editor's argument page: the action's target as the definition page
// holds it, read only. A stored procedure shows its schema, package (of a package procedure)
// and object, a remote procedure its name, an executable its file.

#include <QObject>

class QLabel;
class QWidget;
class TqzJobActionPanel;
class TqzJobArgumentPage;
class TqzStrEdit;

class TqzJobActionView : public QObject
{
public:
    // The procedure fields go above the page's head row, the name and the file into it.
    explicit TqzJobActionView(TqzJobArgumentPage& page);

    // Shows the target of the panel's action for a stored procedure or an executable; any other
    // type shows the procedure fields empty.
    void Show(const TqzJobActionPanel& action, bool storedProcedure, bool executable);

private:
    QWidget* m_pnlArgProcedure = nullptr;
    QWidget* m_pnlArgRemoto = nullptr;
    QWidget* m_pnlArgExecutable = nullptr;
    TqzStrEdit* m_txtArgObjSchema = nullptr;
    QLabel* m_lblArgObjPackage = nullptr;
    TqzStrEdit* m_txtArgObjPackage = nullptr;
    TqzStrEdit* m_txtArgObjObject = nullptr;
    TqzStrEdit* m_txtArgRemote = nullptr;
    TqzStrEdit* m_txtArgFile = nullptr;
};
