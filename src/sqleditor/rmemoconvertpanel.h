#pragma once

#include "sqleditor/rmemoconvert.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TEditor;

// The palette category that turns the editor's SQL into program source on the clipboard and
// source back into SQL. The fields are the working rule: conversion reads them, never the
// stored slots, which change only through add, update and delete.
class TqzSourceConvertPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TqzSourceConvertPanel(QWidget* parent = nullptr);

    // Not owned.
    void SetEditor(TEditor* editor) { m_editor = editor; }

    // Reads the slots and the selected entry, rebuilds the rule box and fills the fields.
    void Setup();

    void cmbRuleChange();
    // "ソースの出力" or "SQLに戻す", told apart by the sender's name.
    void btnClick(QObject* sender);
    void btnRuleAddClick();
    void btnRuleDelClick();
    void btnRuleUpdClick();

    // The rule the fields describe.
    TRuleDetails WorkingRule() const;
    const TRuleInf& RuleInf() const { return L_wRuleInf; }

private:
    void ShowRule(const TRuleDetails& rule);
    void UpdateRuleButtons();
    // The lines to convert: all, or the selection widened to whole lines (shown widened);
    // whether the output ends with a line break.
    QStringList ConvertLines(bool& finalLineBreak) const;
    void ToSource();
    void ToSql();
    void SaveIndex();

    TRuleInf L_wRuleInf;
    TEditor* m_editor = nullptr;
    QComboBox* m_cmbRule = nullptr;
    QLineEdit* m_txtRowSt = nullptr;
    QLineEdit* m_txtRowEd = nullptr;
    QLineEdit* m_txtStrChar = nullptr;
    QCheckBox* m_chkHdSpaceOn = nullptr;
    QLineEdit* m_txtBefore[3] = {};
    QLineEdit* m_txtAfter[3] = {};
    QToolButton* m_btnRuleAdd = nullptr;
    QToolButton* m_btnRuleDel = nullptr;
    QToolButton* m_btnRuleUpd = nullptr;
};
