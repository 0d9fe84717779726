#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

// Message boxes and the small dialogs built at run time. Flags and results keep the values of
// the Windows message box, because callers compare them (IDYES, MB_YESNO | MB_ICONQUESTION).

inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_CANCELTRYCONTINUE = 0x6;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONHAND = MB_ICONERROR;
inline constexpr int MB_ICONSTOP = MB_ICONERROR;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr int MB_DEFBUTTON1 = 0x000;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;
inline constexpr int MB_DEFBUTTON4 = 0x300;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// The caption of every box and run-time dialog.
QString AppTitle();

// One check box of a dialog: its caption and the caller's Boolean behind it, which gives the
// initial state and receives the final one. Not owned.
struct TqzCheckItem
{
    QString Caption;
    bool* Value = nullptr;
};
using TqzCheckList = std::vector<TqzCheckItem>;

// Every dialog that blocks runs through one prompter. The default runs the dialog modally;
// a test installs its own, which can read and operate the fully built dialog and returns the
// dialog's result code instead of blocking.
using TqzPrompter = std::function<int(QDialog& dialog)>;

// Installs a prompter and returns the one it replaces; an empty function restores the default.
TqzPrompter SetPrompter(TqzPrompter prompter);
int RunModalDialog(QDialog& dialog);

// "Name(*.x)|*.x|..." as a file dialog's filter list: the captions, whose parenthesised
// patterns the dialog reads.
QStringList DialogFilters(const QString& filter);

// "名前を付けて保存" for an Excel workbook in `folder`, proposing `stem` + ".xlsx" made unique
// there. Returns the chosen path (".xlsx" added when it has no known extension), or empty when
// the user cancelled or gave a blank name (then told).
QString AskExcelSaveFile(QWidget* parent, const QString& folder, const QString& stem);

// A message box: icon, text, a row of buttons whose results are Windows button ids, and
// optional check boxes under the text. Pressing a button ends the dialog with its id.
class TqzMessageDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Icon { None, Information, Question, Warning, Error };

    // buttonIds in the order shown; escapeId is what Esc or the close box returns (0: they
    // are refused, as for a Yes/No box).
    TqzMessageDialog(const QString& text, Icon icon, const std::vector<int>& buttonIds, int defaultId,
                     int escapeId, const QStringList& checkCaptions, QWidget* parent = nullptr);

    QString text() const;
    Icon iconKind() const { return m_icon; }
    const std::vector<int>& buttonIds() const { return m_ids; }
    int defaultButtonId() const { return m_defaultId; }
    int escapeButtonId() const { return m_escapeId; }
    QPushButton* button(int id) const;
    QList<QCheckBox*> checkBoxes() const { return m_checks; }

    static QString buttonCaption(int id);

protected:
    void reject() override;
    // A button's underlined letter answers without Alt too, as in a system message box.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_label = nullptr;
    Icon m_icon;
    std::vector<int> m_ids;
    QList<QPushButton*> m_buttons;
    QList<QCheckBox*> m_checks;
    int m_defaultId;
    int m_escapeId;
};

// Shows Text in a box captioned with the application title, after the pending events have been
// handled; returns the id of the button pressed.
int ShowMessageBox(const QString& text, int flags = MB_OK);

// Formats in the classic Pascal style (%s %d %u %x %f %e %g %n %m %p with index, width and
// precision), then ShowMessageBox.
int ShowMessageBoxFmt(const QString& format, const QVariantList& args, int flags = MB_OK);
QString FormatText(const QString& format, const QVariantList& args);

// A message dialog with one check box per line of checks; the states are written back whatever
// button closes it. Returns IDOK (1) to IDNO (7), else 8.
int ShowCheckMessageBox(const QString& text, int flags, const TqzCheckList& checks);

// A one-line input with optional check boxes; a numeric input takes digits and one point.
// On OK the value and the check states are written back and the result is True.
bool InputQueryChecks(const QString& caption, const QString& prompt, QString& value,
                      const TqzCheckList& checks, bool numeric);

// A choice from a drop-down list; the chosen index, or -1 when cancelled.
int InputQueryList(const QString& caption, const QString& prompt, int defaultIndex, const QStringList& items);

// Average character width over A-Z and a-z, and the text height, of a font.
QSize GetAverageCharSize(const QFont& font);
