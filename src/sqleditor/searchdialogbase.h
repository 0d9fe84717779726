#pragma once
// What the search and the replace dialog share: their settings kept in the registry's
// INI manner under the product key, the search history, the five option boxes, the
// placement from the stored position and the commit of the input.

#include "editor/htsearch.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// "QZ13R" when the program file's name holds "13" and, upper-cased, "R"; otherwise "QZ13".
QString SearchProductKey(const QString& programFileName);
// \Software\Harrowgate\<product>\EDITOR\<dialog> of the running program.
QString SearchSettingsKey(const QString& dialog);

// Values of one key read and written as an INI file would be: a section is a subkey (empty
// for the key itself), integers are decimal strings and Booleans "1" or "0". A missing or
// unreadable value reads as the default; write failures are not reported.
class TqzSearchSettings
{
public:
    explicit TqzSearchSettings(QString keyPath);
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;
    QString ReadString(const QString& section, const QString& name) const;
    void WriteInteger(const QString& section, const QString& name, int value) const;
    void WriteBool(const QString& section, const QString& name, bool value) const;
    void WriteString(const QString& section, const QString& name, const QString& value) const;

private:
    QString Path(const QString& section) const;
    QString m_keyPath;
};

inline constexpr int kSearchHistoryMax = 32;
// The history after `text` was used: newest first, no duplicates (case-sensitive), at most
// 32 entries.
QStringList PushSearchHistory(QStringList history, const QString& text);

// Where a dialog of `size` goes for a stored top-left point on a desktop of `desktop`: a
// point beyond the desktop's width or height is moved 32 pixels inside that edge; (0, 0)
// means none was stored and gives the desktop's centre first.
QPoint SearchDialogPosition(const QPoint& stored, const QSize& size, const QSize& desktop);

class TqzSearchDialogBase : public QDialog
{
    Q_OBJECT

public:
    QComboBox* cmbSearch() const { return m_cmbSearch; }
    QCheckBox* chkMatchCase() const { return m_chkMatchCase; }
    QCheckBox* chkWholeWord() const { return m_chkWholeWord; }
    QCheckBox* chkIncludeCRLF() const { return m_chkIncludeCRLF; }
    QCheckBox* chkNotFindMsg() const { return m_chkNotFindMsg; }
    QCheckBox* chkResearch() const { return m_chkResearch; }

    QString SearchText() const { return L_sSearchText; }
    // The dialog's options with the three search boxes applied.
    TSearchOptions SearchOptions() const;
    bool NotFindMsg() const { return L_bNotFindMsg; }
    bool Research() const { return L_bResearch; }

protected:
    TqzSearchDialogBase(const QString& ownKey, QWidget* parent);

    // Lays out the search label and box, the extra rows, the options group and the buttons.
    void BuildLayout(const QList<QWidget*>& extraRows, const QList<QPushButton*>& buttons);
    // Settings into the boxes; incoming texts shown when not empty.
    virtual void LoadSettings();
    // The input into the fields and the settings (history, boxes, flags).
    virtual void CommitInput();
    void Place();
    // Places the dialog, fills it from the settings and runs it: true on OK with a search
    // text.
    bool Run();
    void CloseWithOk(TSearchOptions setFlags, TSearchOptions clearFlags);
    void done(int result) override;

    TqzSearchSettings m_search; // EDITOR\SEARCH
    TqzSearchSettings m_own;    // the dialog's own key
    QString L_sSearchText;
    TSearchOptions L_wSearchOptions = 0;
    bool L_bNotFindMsg = false;
    bool L_bResearch = false;

private:
    QComboBox* m_cmbSearch;
    QGroupBox* m_grpOption;
    QCheckBox* m_chkMatchCase;
    QCheckBox* m_chkWholeWord;
    QCheckBox* m_chkIncludeCRLF;
    QCheckBox* m_chkNotFindMsg;
    QCheckBox* m_chkResearch;
};

// Fills an editable history box (16 rows when open) without selecting a row.
void FillHistoryBox(QComboBox* box, const QStringList& history, const QString& shown);
