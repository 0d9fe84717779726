#pragma once

#include "sqleditor/templatefile.h"

#include <QWidget>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;
class TqzComboBox;
class TqzMemo;
class TqzStrEdit;

// The SQL template window ("SQL テンプレート"): the templates of a template file of the
// program folder as a tree of categories, narrowed by a find box, with the chosen template
// and those it refers to shown read-only.
class TfrmTemplate : public QWidget
{
    Q_OBJECT

public:
    // Opens another window, owned by `owner` and kept above it, with the selected word in
    // the find box. A template file that cannot be read raises ETextFileError and shows no
    // window.
    static TfrmTemplate* ShowWindow(const QString& SelectWord, QWidget* owner = nullptr);
    ~TfrmTemplate() override;

    TqzMemo* txtSQL() const { return m_txtSQL; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    TqzComboBox* cmbVersion() const { return m_cmbVersion; }
    QTreeWidget* lstTemplate() const { return m_lstTemplate; }
    const TqzTemplateFile& TemplateFile() const { return FTplData; }

    // The text of a template node (none for a root-level node).
    void GetTemplateText(QTreeWidgetItem* Node, QStringList& Lines) const;
    void BuildTemplateTree();
    void LoadTemplateFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmTemplate(QWidget* owner);
    void txtFindExit();
    void lstTemplateChange();
    void cmbVersionChange();
    void LoadWindowSize();
    void SaveWindowSize();
    // The template files of the program folder, sorted, the last one chosen.
    void FillVersions();

    TqzMemo* m_txtSQL;
    TqzStrEdit* m_txtFind;
    TqzComboBox* m_cmbVersion;
    QTreeWidget* m_lstTemplate;
    QSplitter* m_spl1;
    QTimer* m_changeDelay;
    TqzTemplateFile FTplData;
    bool m_changeAttached = true;
};

// Makes the SQL editor the editor of the shell's own SQL panes and registers the main
// window's "SQLテンプレート" command with the window registry.
void RegisterSqlEditorWindows();
