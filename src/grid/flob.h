#pragma once

// The modal editor of one large value (LOB, LONG or RAW) of a data set's current record:
// as text, as a hexadecimal dump, as a BMP or JPEG picture, or through a file. It never
// writes to the database: it fills the caller's buffer with the value, lets the user change
// it, and on OK leaves the new value there.

#include "platform/db/qzfieldtype.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QStringList>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TEditor;
class TqzField;

// The pages of the editor, in their order.
enum class TLobPage { Text, Binary, Bmp, Jpeg, Other };

// The page a value opens on: a BMP or JPEG signature chooses its picture page; otherwise a
// text field opens as text, any other field as the dump, or as text while it is empty.
TLobPage ChooseLobPage(TFieldType type, const QByteArray& value);
// Whether the "その他" page (through a file) is offered: only for binary LOBs.
bool LobOtherPageVisible(TFieldType type);
// The hexadecimal dump: one line per 16 bytes, upper-case digits separated by a blank, and
// the line of the last short read (0 to 15 bytes) too, so a multiple of 16 ends in an empty
// line.
QStringList LobHexDump(const QByteArray& value);
// From this size on the dump is shown only when the user agrees.
inline constexpr int LobDumpPromptSize = 5000;

class TfrmLob : public QDialog
{
    Q_OBJECT

public:
    // Runs the editor for the field of the data set's current record. `stream` must be empty;
    // it receives the value and, when the result is true (OK), the edited value. The version
    // is the connection's DBVer; isLong tells a LONG column, whose text a server older than
    // version 10 sends as UTF-16 big-endian. A read-only editor always returns false. When
    // the value cannot be read the user is told and the quiet stop (EAbort) is thrown.
    static bool ShowWindow(TqzField* field, QByteArray& stream, bool readOnly, int dbVer, bool isLong);

    TfrmLob(TqzField* field, QByteArray& stream, bool readOnly, int dbVer, bool isLong, QWidget* parent);

    QTabWidget* pagData() const { return m_pagData; }
    QWidget* page(TLobPage page) const;
    TEditor* txtData() const { return m_txtData; }
    TEditor* txtBinary() const { return m_txtBinary; }
    QLabel* imgBmp() const { return m_imgBmp; }
    QLabel* imgJpeg() const { return m_imgJpeg; }
    QLabel* lblComment() const { return m_lblComment; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QPushButton* btnSaveToFile() const { return m_btnSaveToFile; }
    QPushButton* btnLoadFromFile() const { return m_btnLoadFromFile; }
    QToolButton* btnEditCopy() const { return m_btnEditCopy; }
    QToolButton* btnEditPaste() const { return m_btnEditPaste; }
    const QImage& bitmap() const { return m_bmp; }
    const QImage& jpeg() const { return m_jpg; }
    bool isLong() const { return m_isLong; }

    // Chooses the pages for the value in the buffer and shows it on the active one.
    void ShowValue();
    // The value written back on OK: the text page's text, or the buffer as it stands.
    void TakeResult();

    void btnSaveToFileClick();
    void btnLoadFromFileClick();
    void btnEditCopyClick();
    void btnEditPasteClick();
    void LoadWindowSize();
    void SaveWindowSize();

private:
    void pagDataChange();
    void showPage(TLobPage page);
    bool loadPicture(QImage& picture, QLabel* view, const char* format);

    TqzField* m_field;    // not owned: the caller's field
    QByteArray& m_stream; // the caller's buffer
    bool m_isLong;        // LONG text of a server older than version 10: UTF-16 big-endian
    bool m_textHadCrLf = false;
    QImage m_bmp;
    QImage m_jpg;
    QTabWidget* m_pagData;
    TEditor* m_txtData;
    TEditor* m_txtBinary;
    QLabel* m_imgBmp;
    QLabel* m_imgJpeg;
    QToolButton* m_btnEditCopy;
    QToolButton* m_btnEditPaste;
    QPushButton* m_btnSaveToFile;
    QPushButton* m_btnLoadFromFile;
    QLabel* m_lblComment;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    QPushButton* m_btnHelp;
    QWidget* m_pages[5] = {};
};
