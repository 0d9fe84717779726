#pragma once

// The container database window: the container database of the connection with its
// pluggable databases as a tree, beside it the list of all PDBs, the properties of one or
// the data files; opening, closing, dropping, unplugging a PDB, changing its open mode, and
// the creation of a new one in the pluggable database editor.

#include "browser/qztoolform.h"
#include "multitenant/pdbsql.h"

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TqzListView;
class TqzQuery;

class TfrmContainer : public TqzToolForm
{
    Q_OBJECT

public:
    struct TPdbOpenOption
    {
        QString sOpenMode; // READ WRITE, READ ONLY or UPGRADE
        bool bRestricted = false;
    };
    struct TUnPlugOption
    {
        QString sOutPutXML;
        bool bDropPdb = false;
    };
    // The window of the connection, brought to the front when it is open already.
    static TfrmContainer* ShowWindow(IObjectWindow* owner);

    void Reload(QObject* sender) override;
    // A PDB made or dropped elsewhere (the pluggable database editor) shows at once.
    bool ListsObjects(int objType) const override;

    QTreeWidget* lstDbTree() const { return m_lstDbTree; }
    QTabWidget* pagContainer() const { return m_pagContainer; }
    TqzListView* lstDbInfo() const { return m_lstDbInfo; }
    TqzListView* lstDataFile() const { return m_lstDataFile; }
    QComboBox* cmbSize() const { return m_cmbSize; }
    QMenu* popDbTree() const { return m_popDbTree; }

    // The image of the selection (-1: none) and the PDB name it stands for: a row chosen in the
    // list of all PDBs before the tree's node.
    int SelImageIndex() const;
    QString SelPdbName() const;
    // The node whose data the right-hand page shows.
    QString LastShownNode() const { return L_sLastSelPdb; }

    void actOpenPdbExecute();
    void actChangePdbModeExecute();
    void actClosePdbExecute();
    void actDeletePdbExecute();
    void actUnPlugPdbExecute();
    void OpenPdbEditor(TPdbProcMode mode);

private:
    friend class TqzToolForm;
    explicit TfrmContainer(IObjectWindow* owner);
    void BuildControls();
    void UpdateActions();
    void ShowDbTree();
    void ShowDetail();
    void ShowPdbList();
    void ShowPdbInfo();
    void ShowDataFile(bool root);
    void PopupMenu(QWidget* from, const QPoint& at);
    // Runs the statements, shows the message and reloads; after a failure part way, says
    // which statements ran.
    void RunStatements(const QStringList& statements, const QString& message);
    int ShowOpenDialog(const QString& name, TPdbOpenOption& option);
    int ShowUnPlugDialog(const QString& name, TUnPlugOption& option);
    QString NodeText(const QTreeWidgetItem* node) const;

    QTreeWidget* m_lstDbTree = nullptr;
    QTimer* m_treeChange = nullptr;
    QTabWidget* m_pagContainer = nullptr;
    TqzListView* m_lstDbInfo = nullptr;
    TqzListView* m_lstDataFile = nullptr;
    QComboBox* m_cmbSize = nullptr;
    QMenu* m_popDbTree = nullptr;
    TqzQuery* m_qryContainer = nullptr;
    TqzQuery* m_qrySub = nullptr;
    QString L_sLastSelPdb;
    QAction* m_actChangePdbMode = nullptr;
    QAction* m_actOpenPdb = nullptr;
    QAction* m_actClosePdb = nullptr;
    QAction* m_actUnPlugPdb = nullptr;
    QAction* m_actDeletePdb = nullptr;
    QAction* m_actCreateProxyPdb = nullptr;
};
