#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TqzComboBox;
class TqzNumEdit;
class TqzPrintdata;

// Which pages of a document are printed: all, or From..To (page numbers from 1; 0 leaves
// that end open).
struct TqzPrintRange
{
    bool All = true;
    int From = 0;
    int To = 0;
};

// The stored pages in the order they go to the printer, one entry per printed sheet. A
// printer that collates makes its copies itself; otherwise collated copies repeat the whole
// document, and uncollated copies on a printer without copies repeat each page.
QList<int> PrintPageOrder(int pageCount, int copies, bool collate, bool supportCollate, bool supportCopies,
                          const TqzPrintRange& range);

// The print dialog, and the routines with which a screen lays its text out into the pages
// of the process's page store before they are printed or previewed.
class TfrmPrint : public QDialog
{
    Q_OBJECT

public:
    using TPrintProc = std::function<void()>;

    // Runs the dialog; on print or preview it runs `printProc` (which calls BeginPrint,
    // PrintSource and EndPrint), then prints or previews the pages. Exceptions of the print
    // procedure and of the printer pass on once the dialog is gone.
    static void ShowWindow(const QString& title, const TPrintProc& printProc);

    static void BeginPrint();
    // Lays the lines out on pages, each call starting on a new page: Title centred above each
    // page body, the page number centred below it. A page may end inside a long line; the
    // rest of that line starts the next page.
    static void PrintSource(const QString& title, const QStringList& source, bool resetPageNumber);
    static void EndPrint();

    // The pages laid out last; they stay until the next BeginPrint.
    static TqzPrintdata& prtData();
    // Tab stops are this many average character widths apart (the editor's setting).
    static void SetTabSpaceCount(int count);

    // The caption of the printer list's entry that writes a PDF file.
    static QString PdfPrinterName();

    explicit TfrmPrint(QWidget* owner, const QString& title);

    // Makes the printer chosen in the list current and limits the copies to what it allows.
    void SelectPrinter();
    void LoadPrintOptions();
    void SavePrintOptions();
    void ApplyPrinterSettings();
    // Sends the stored pages to the current printer.
    void PrintPages();

    TqzComboBox* cmbPrinterName() const { return m_cmbPrinterName; }
    QLineEdit* txtOutputFile() const { return m_txtOutputFile; }
    QSpinBox* txtCopies() const { return m_txtCopies; }
    QCheckBox* chkCollate() const { return m_chkCollate; }
    QRadioButton* rdoPortrait() const { return m_rdoPortrait; }
    QRadioButton* rdoLandscape() const { return m_rdoLandscape; }
    QSpinBox* txtMargin(int side) const { return m_txtMargins[side]; } // top, bottom, left, right
    QRadioButton* rdoRangeAll() const { return m_rdoRangeAll; }
    QRadioButton* rdoRangeSelect() const { return m_rdoRangeSelect; }
    TqzNumEdit* txtRangeFrom() const { return m_txtRangeFrom; }
    TqzNumEdit* txtRangeTo() const { return m_txtRangeTo; }
    QListWidget* lstFontName() const { return m_lstFontName; }
    TqzNumEdit* txtFontSize() const { return m_txtFontSize; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnPreview() const { return m_btnPreview; }
    QPushButton* btnCancel() const { return m_btnCancel; }

private:
    void CreateControls();
    void btnOkClick();
    void btnPropertyClick();
    void UpdateRangeAndCollate();
    bool IsPdf() const;

    QString FTitle;
    TqzComboBox* m_cmbPrinterName = nullptr;
    QLineEdit* m_txtOutputFile = nullptr;
    QSpinBox* m_txtCopies = nullptr;
    QCheckBox* m_chkCollate = nullptr;
    QRadioButton* m_rdoPortrait = nullptr;
    QRadioButton* m_rdoLandscape = nullptr;
    QSpinBox* m_txtMargins[4] = {};
    QRadioButton* m_rdoRangeAll = nullptr;
    QRadioButton* m_rdoRangeSelect = nullptr;
    TqzNumEdit* m_txtRangeFrom = nullptr;
    TqzNumEdit* m_txtRangeTo = nullptr;
    QListWidget* m_lstFontName = nullptr;
    TqzNumEdit* m_txtFontSize = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnPreview = nullptr;
};
