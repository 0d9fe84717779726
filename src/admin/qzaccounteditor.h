#pragma once

// The base of the USER and ROLE editors: a define page split into the account's own fields
// above and the grantee panel (its roles and system privileges) below, a row of
// authentication buttons, and the loading flag that keeps the panel's fills from counting as
// changes.

#include "admin/qzadmineditor.h"

class QBoxLayout;
class TfraGrantee;
class TqzRadioButton;

class TqzAccountEditor : public TqzAdminEditor
{
    Q_OBJECT

public:
    TfraGrantee* fraGrantee() const { return m_fraGrantee; }
    // Enables the fields of the chosen authentication.
    virtual void rdoPassClick() = 0;

protected:
    TqzAccountEditor(TfrmObject& owner, const TqzEditorKind& kind);

    // The upper panel of the split define page, named `name`; the grantee panel goes below it
    // with AddGranteePanel once the fields are built.
    QWidget* BuildAccountPanel(const QString& name);
    void AddGranteePanel(QWidget* accountPanel);
    // An authentication button added to the row: a click enables the fields and marks a change.
    TqzRadioButton* AuthButton(QWidget* parent, QBoxLayout* row, const char* name, const QString& caption);

    TfraGrantee* m_fraGrantee = nullptr;
    bool m_loading = false;
};
