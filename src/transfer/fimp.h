#pragma once

// The import window: an export dump imported through Oracle's imp, whole, by users (each
// optionally into another user) or by tables, in the background or with the tool's output in
// the log page. "一覧" lists the users and tables the dump holds for picking.

#include "transfer/qzimportform.h"

#include <QStringList>

class QCheckBox;
class QTabWidget;
class TfrmObject;
class TqzNumEdit;
class TqzStrEdit;

class TfrmImp : public TqzImportForm
{
    Q_OBJECT

public:
    // The window of the owner's connection; an open one of the same user and database is only
    // brought forward. Null without an owner.
    static TfrmImp* ShowWindow(TfrmObject* owner);

    QTabWidget* pagImp() const { return m_pagImp; }
    TqzStrEdit* txtImpFile() const { return m_txtImpFile; }

    // The file name the dump's users and tables came from (empty unless that read went to the
    // end).
    const QString& ImpBack() const { return m_impBack; }
    // Reads the dump named in the file box into the two lists. Escape stops it after a block;
    // the lists then hold what was found so far.
    void ReadData();

    void btnExecClick();
    void btnListClick() override;

protected:
    void ControlsToOptions() override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmImp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSelectPage();
    QWidget* BuildOptionPage();
    void OptionsToControls();
    void ExecImport();

    QTabWidget* m_pagImp = nullptr;
    TqzStrEdit* m_txtImpFile = nullptr;
    TqzNumEdit* m_txtBufSize = nullptr;
    TqzNumEdit* m_txtRecSize = nullptr;
    TqzRadioGroup* m_rdoIncType = nullptr;
    QCheckBox* m_chkCommit = nullptr;
    QString m_impBack;
};
