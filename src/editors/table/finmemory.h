#pragma once

#include "common/qzimptinf.h"
#include "editors/table/rinmemoryhost.h"
#include "shell/qzforms.h"

#include <QPointer>

class QPushButton;
class TfraInMemory;

// The modal dialog in which the storage frame of a table or materialized view editor sets the
// In-Memory settings of one partition or subpartition. It reads nothing from the database
// about the partition: it shows the record it is given and returns the choices with their
// clause text. The frame reads the editor's schema and name through the dialog, which passes
// them on from the editor that opened it.
class TfrmInmemory : public TqzForm, public IInMemoryHost
{
    Q_OBJECT

public:
    // True when the user pressed OK; IMInf then holds the choices and the clause text.
    static bool ShowWindow(QWidget* AOwner, int CallObjType, const QString& Schema, const QString& ObjName,
                           const QString& PTName, const QString& SubPTName, bool NewObj, GTIMPTInf& IMInf);

    explicit TfrmInmemory(QWidget* owner);
    ~TfrmInmemory() override;

    // The editor that opened the dialog.
    QPointer<TqzForm> FOwnerForm;

    TfraInMemory* fraInMemory() const { return m_fraInMemory; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    void btnOkClick();
    void btnCancelClick();

    void LoadWindowSize() override;

    QString InMemorySchema() const override;
    QString InMemoryObjectName() const override;
    QList<QStringList> InMemoryColumnDefinitions() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IInMemoryHost* EditorHost() const;
    // Shows the dialog and waits until it closes; true for OK.
    bool ShowModal();

    TfraInMemory* m_fraInMemory;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    bool m_ok = false;
};
