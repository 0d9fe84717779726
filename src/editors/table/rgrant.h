#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QTreeWidgetItem;
class QWidget;
class TfrmObject;
class TqzCheckListBox;
class TqzListView;
class TqzQuery;

// The privileges page of the object editors: the users and roles of the database with the
// object privileges each holds on the edited object. The user changes the marks of one or
// several grantees at once with the check list, and GetSource gives the GRANT and REVOKE
// statements for exactly the marks that changed since the last ShowData.
//
// It works only on an editor window (a TqzForm): the editor's object type chooses the
// privilege columns, its connection window runs the queries, and a change marks the editor
// modified.
class TfraGrant : public QFrame
{
    Q_OBJECT

public:
    explicit TfraGrant(QWidget* parent = nullptr);
    ~TfraGrant() override;

    // (Re)loads the grantees and their marks for Schema.ObjName. Database errors pass to the
    // caller after the list is tidied up and the previous selection restored.
    void ShowData(const QString& Schema, const QString& ObjName);
    // Appends one statement and a line "/" per changed mark, in list and column order.
    void GetSource(QStringList& S) const;

    // 0: only grantees holding a listed privilege; 1: every user, PUBLIC and (for a DBA)
    // every role.
    int ShowMode() const;

    // What the user's actions run.
    void rdoShowModeClick();
    void lstGrantSelectItem(QTreeWidgetItem* Item, bool Selected);
    void chkGrantClick();

    QButtonGroup* rdoShowModeButtons() const { return m_showModeButtons; }
    TqzCheckListBox* chkGrant() const { return m_chkGrant; }
    TqzListView* lstGrant() const { return m_lstGrant; }
    TqzQuery* qryGrant() const { return m_qryGrant; }

    // The item data: the image index (column 0, role kImageRole), whether the loaded grants
    // gave the grantee a mark (column 0, role kStateRole), and the loaded mark of privilege
    // k (column k + 1, role kLoadedMarkRole); the shown text of column k + 1 is its current
    // mark.
    static constexpr int kImageRole = Qt::UserRole;
    static constexpr int kStateRole = Qt::UserRole + 1;
    static constexpr int kLoadedMarkRole = Qt::UserRole + 2;

private:
    void CreateControls();
    // Columns and check-list items for the host's object type, built once.
    void PrepareColumns(int objectType);
    void FillGrantees();
    // Binds the query to the connection and gives its text by the connection's DBA mode.
    QString PrepareGrantQuery();
    void ReadGrants(const QString& sql);
    int PrivilegeCount() const;

    QPointer<TfrmObject> FOwnerForm;
    int FObjType = 0;
    QString FSchema;
    QString FObjName;

    QButtonGroup* m_showModeButtons = nullptr;
    TqzCheckListBox* m_chkGrant = nullptr;
    TqzListView* m_lstGrant = nullptr;
    TqzQuery* m_qryGrant = nullptr;
};
