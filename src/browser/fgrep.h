#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TqzStrEdit;

// The dialog of the text search over object definitions: the word, the objects searched and
// whether case counts.
class TfrmGrep : public QDialog
{
    Q_OBJECT

public:
    // The searched objects, in the order of the choices.
    enum TqzGrepMode { gmSelected = 0, gmListed = 1, gmNodeObjects = 2, gmAllObjects = 3 };

    // Asks with these values. On OK they take the choices; a word searched without regard to
    // case comes back in upper case. Cancel changes nothing.
    static bool ShowWindow(QString& grepWord, int& mode, bool& charCase);

    explicit TfrmGrep(QWidget* parent = nullptr);

    TqzStrEdit* txtGrepWord() const { return m_txtGrepWord; }
    QRadioButton* rdoObjectItem(int mode) const { return m_items[mode]; }
    int Mode() const;
    QCheckBox* chkCharCase() const { return m_chkCharCase; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    void btnOkClick();

private:
    QLabel* m_lblGrepWord;
    TqzStrEdit* m_txtGrepWord;
    QButtonGroup* m_rdoObject;
    QRadioButton* m_items[4] = {};
    QCheckBox* m_chkCharCase;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
