#pragma once

// A group box of an owner box and a name box (スキーマ, オブジェクト), both typed in upper case,
// side by side in one row or one under the other. Its user sets what each box offers when
// dropped down.

#include <QGroupBox>

class QLabel;
class TqzDropDownComboBox;

class TqzSchemaObjectGroup : public QGroupBox
{
    Q_OBJECT

public:
    enum class Layout { Row, Column };

    TqzSchemaObjectGroup(const QString& caption, const char* name, const char* schemaName,
                         const char* objectName, Layout layout, QWidget* parent);

    TqzDropDownComboBox* cmbSchema() const { return m_cmbSchema; }
    TqzDropDownComboBox* cmbObject() const { return m_cmbObject; }
    // One more captioned box under the two, in the column layout.
    void AddRow(const QString& caption, QWidget* field);
    // Shows or hides the owner box with its caption.
    void ShowSchema(bool shown);

private:
    QLabel* m_lblSchema = nullptr;
    TqzDropDownComboBox* m_cmbSchema = nullptr;
    TqzDropDownComboBox* m_cmbObject = nullptr;
};
