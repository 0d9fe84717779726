#pragma once

// The " 同時に…するオブジェクト " group of the exp/imp windows: grants, indexes, rows and
// constraints, each carried to and from the window's saved options and the tool's parameters
// (any record with Grants, Indexes, Rows and Constraints).

#include <QCheckBox>
#include <QGroupBox>

class TqzTransferObjectsBox : public QGroupBox
{
    Q_OBJECT

public:
    TqzTransferObjectsBox(const QString& caption, QWidget* parent);

    template <typename Record> void Show(const Record& r)
    {
        m_grants->setChecked(r.Grants);
        m_indexes->setChecked(r.Indexes);
        m_rows->setChecked(r.Rows);
        m_constraints->setChecked(r.Constraints);
    }

    template <typename Record> void Take(Record& r) const
    {
        r.Grants = m_grants->isChecked();
        r.Indexes = m_indexes->isChecked();
        r.Rows = m_rows->isChecked();
        r.Constraints = m_constraints->isChecked();
    }

private:
    QCheckBox* m_grants = nullptr;
    QCheckBox* m_indexes = nullptr;
    QCheckBox* m_rows = nullptr;
    QCheckBox* m_constraints = nullptr;
};
