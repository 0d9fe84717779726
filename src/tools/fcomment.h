#pragma once

// "コメントチェック": the lines holding comments in the stored programs selected in an object
// window, with the comment parts coloured; a row opens its program's source at the line.

#include "browser/qztoolform.h"

#include <QList>

class QAction;
class QMenu;
class QTableWidget;
class TfrmObject;
class TqzQuery;
struct GridTexts;

class TfrmComment : public TqzToolForm
{
    Q_OBJECT

public:
    // A new window over the objects selected in the object window's list; null when nothing is
    // selected. A failing first read shows its error and opens no window.
    static TfrmComment* Create(TfrmObject& owner);

    QTableWidget* grdComment() const { return m_grdComment; }
    QMenu* popComment() const { return m_popComment; }
    QMenu* popOutput() const;

    void Reload(QObject* sender) override;
    // The current row's program in its source editor, at the row's line.
    void mnuSourceClick();
    // The grid with its header row as the outputs write it.
    GridTexts Texts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Program
    {
        QString Owner;
        QString Name;
        QString TypeName;
        int TypeCode = -1;
    };

    explicit TfrmComment(TfrmObject& owner);
    void BuildControls();
    void AddRow(const Program& program, bool first, const QString& line, const QString& text, int startState);
    void FitCommentColumn();

    QList<Program> m_programs;
    QTableWidget* m_grdComment = nullptr;
    QMenu* m_popComment = nullptr;
    TqzQuery* m_qrySource = nullptr;
};

// Registers the object window's "コメントチェック(&O)".
void RegisterCommentWindow();
