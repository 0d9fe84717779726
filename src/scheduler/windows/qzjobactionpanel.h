#pragma once

// The action controls of the JOB and PROGRAM editors: the PL/SQL frame of a block or script,
// the stored-procedure choice with its schema, package and object or its remote name, and the
// executable's file with its chooser. The panels go into the layout given, in that order.

#include <QObject>

#include <functional>

class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;
class TfraMemo;
class TqzDropDownComboBox;
class TqzRadioButton;
class TqzStrEdit;

// Lays out a procedure's schema, package and object boxes under their captions, one a row, in
// the panel; returns the package's caption, which is shown only with the package box.
QLabel* LayOutProcedureBoxes(QWidget* panel, QWidget* schema, QWidget* package, QWidget* object);

class TqzJobActionPanel : public QObject
{
public:
    struct Hooks
    {
        // Makes a name or file control one whose edit marks the editor modified.
        std::function<void(QWidget*)> Track;
        // The editor is filling its controls: no edit is reported.
        std::function<bool()> Loading;
        // Marks the editor modified (the frame's text, a choice, a chosen file).
        std::function<void()> Changed;
        // The choice, a name or the file was edited.
        std::function<void()> Edited;
    };

    // withProgram adds the named-program choice.
    TqzJobActionPanel(QWidget* parent, QVBoxLayout* layout, bool withProgram, Hooks hooks);

    // Shows the parts of an action: a script, a stored procedure (the choice), a chain (schema
    // and object only) or an executable.
    void ShowParts(bool script, bool procedure, bool chain, bool executable);

    TfraMemo* fraPLSQL() const { return m_fraPLSQL; }
    TqzRadioButton* rdoProcedure() const { return m_rdoProcedure; }
    TqzRadioButton* rdoPackage() const { return m_rdoPackage; }
    TqzRadioButton* rdoRemote() const { return m_rdoRemote; }
    TqzRadioButton* rdoName() const { return m_rdoName; }
    TqzDropDownComboBox* cmbObjSchema() const { return m_cmbObjSchema; }
    TqzDropDownComboBox* cmbObjPackage() const { return m_cmbObjPackage; }
    TqzDropDownComboBox* cmbObjObject() const { return m_cmbObjObject; }
    TqzStrEdit* txtRemote() const { return m_txtRemote; }
    TqzStrEdit* txtFile() const { return m_txtFile; }

private:
    void BuildObject(QWidget* parent, bool withProgram);
    void BuildFile(QWidget* parent);
    void Edited();

    Hooks m_hooks;
    QWidget* m_pnlPLSQL = nullptr;
    TfraMemo* m_fraPLSQL = nullptr;
    QWidget* m_pnlObject = nullptr;
    QGroupBox* m_grpOption = nullptr;
    TqzRadioButton* m_rdoProcedure = nullptr;
    TqzRadioButton* m_rdoPackage = nullptr;
    TqzRadioButton* m_rdoRemote = nullptr;
    TqzRadioButton* m_rdoName = nullptr;
    QWidget* m_pnlProcedure = nullptr;
    QLabel* m_lblObjPackage = nullptr;
    TqzDropDownComboBox* m_cmbObjSchema = nullptr;
    TqzDropDownComboBox* m_cmbObjPackage = nullptr;
    TqzDropDownComboBox* m_cmbObjObject = nullptr;
    QWidget* m_pnlRemoto = nullptr;
    TqzStrEdit* m_txtRemote = nullptr;
    QWidget* m_pnlFile = nullptr;
    TqzStrEdit* m_txtFile = nullptr;
};
