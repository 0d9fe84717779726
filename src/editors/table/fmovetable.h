#pragma once

// The question before a table is moved to new segments: whether to move it online and what
// to do with its indexes, which a move leaves unusable unless they are rebuilt.

#include "editors/table/tableactions.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;

class TfrmMoveTable : public QDialog
{
    Q_OBJECT

public:
    // onlineAllowed: false for an index-organized table, whose move has no online choice here.
    explicit TfrmMoveTable(bool onlineAllowed, QWidget* parent = nullptr);

    // The choices on OK; none on Cancel.
    static std::optional<TMoveChoice> ShowWindow(bool onlineAllowed, QWidget* parent = nullptr);

    TMoveChoice Choice() const;

    QLabel* lblText() const { return m_lblText; }
    QCheckBox* chkMoveOnline() const { return m_chkMoveOnline; }
    QLabel* lblIndexMove() const { return m_lblIndexMove; }
    // CmbIndexMove0 rebuild, 1 rebuild online, 2 keep (shown from the bottom up).
    QRadioButton* CmbIndexMove(int index) const { return m_cmbIndexMove.at(index); }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }

private:
    QLabel* m_lblText = nullptr;
    QCheckBox* m_chkMoveOnline = nullptr;
    QLabel* m_lblIndexMove = nullptr;
    std::array<QRadioButton*, 3> m_cmbIndexMove{};
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
