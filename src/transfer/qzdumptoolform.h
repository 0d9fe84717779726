#pragma once

// The base of the export and import windows (exp, imp, expdp, impdp): the select and option
// pages, the logon and object groups and the option boxes all four have: background run, log
// file, tool and NLS_LANG.

#include "transfer/qztransferform.h"

class QCheckBox;
class QLineEdit;
class QToolButton;
class TqzToolLogonBox;
class TqzTransferObjectsBox;

class TqzDumpToolForm : public TqzTransferForm
{
    Q_OBJECT

protected:
    TqzDumpToolForm(const QString& title, IObjectWindow* owner, const QString& sizeKey);

    QString NlsLangValue() const override;

    // The option page's boxes: the tool's path (returns its browse button), NLS_LANG, and the
    // log check with its file box.
    QToolButton* NewToolBox(QWidget* page, const char* name, const char* browseName);
    QLineEdit* NewNlsLangBox(QWidget* page);
    QCheckBox* NewLogCheck(QWidget* page, const char* caption);

    // The log file box enabled with the check, emptied when it goes off.
    virtual void chkLogClick();

    QWidget* m_tabSelect = nullptr;
    QWidget* m_tabOption = nullptr;
    TqzToolLogonBox* m_logon = nullptr;
    TqzTransferObjectsBox* m_objects = nullptr;
    QCheckBox* m_chkBackground = nullptr;
    QCheckBox* m_chkLog = nullptr;
    QLineEdit* m_txtLogFile = nullptr;
    QLineEdit* m_txtTool = nullptr;
    QLineEdit* m_txtNLSLANG = nullptr;
};
