#pragma once

#include <QDialog>

class QListWidget;
class TfrmObject;

// Picks the users an object tree shows when its display choice is the configured list; the
// choice is kept per database in the tree key's "Schema" value, one name a line.
class TfrmProject : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmProject(TfrmObject& owner);

    // True when the user confirmed a new choice, which is then stored. The user query's
    // errors pass on.
    static bool ShowWindow(TfrmObject& owner, const QString& projectName = QString());

    // Checks the rows of the stored names (letter case ignored; names without a row are
    // left out), and stores the checked rows' names in list order.
    void LoadSchemas(const QString& database);
    void SaveSchemas(const QString& database);

    QListWidget* chkUserList() const { return m_chkUserList; }
    void btnOkClick();
    void btnCancelClick();

private:
    QListWidget* m_chkUserList = nullptr;
};
