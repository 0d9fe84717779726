#include "grid/flob.h"

#include "common/qzfiledialog.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editor/heditor.h"
#include "grid/qzlobstream.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzquery.h"
#include "platform/folders/wholefilesave.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzhhelp.h"
#include "shell/qzimages.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kSizeKey = QStringLiteral("MEMO");
constexpr int kHelpContext = 50900;
constexpr int kDesignWidth = 560;
constexpr int kDesignHeight = 420;
// Servers older than version 10 have DBVer numbers below this.
constexpr int kVersion10 = 100000;

// The file kinds a value usually has, offered by the file dialogs of the "その他" page.
const QString kFileFilter = QStringLiteral("BMPファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|"
                                           "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");

bool IsTextLobType(TFieldType type)
{
    return type == TFieldType::ftOraClob || type == TFieldType::ftWideMemo;
}

// Sets an editor's text whatever its read-only state.
void SetEditorText(TEditor* editor, const QString& text)
{
    const bool readOnly = editor->ReadOnly();
    editor->SetReadOnly(false);
    editor->SetText(text);
    editor->SetReadOnly(readOnly);
}

QLabel* PictureView(QWidget* page, QVBoxLayout* layout)
{
    auto* scroller = new QScrollArea(page);
    auto* view = new QLabel(scroller);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroller->setWidget(view);
    scroller->setWidgetResizable(true);
    layout->addWidget(scroller, 1);
    return view;
}

} // namespace

TLobPage ChooseLobPage(TFieldType type, const QByteArray& value)
{
    if (value.startsWith("BM"))
        return TLobPage::Bmp;
    if (value.startsWith("\xFF\xD8"))
        return TLobPage::Jpeg;
    if (IsTextLobType(type))
        return TLobPage::Text;
    return value.isEmpty() ? TLobPage::Text : TLobPage::Binary;
}

bool LobOtherPageVisible(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftOraBlob;
}

QStringList LobHexDump(const QByteArray& value)
{
    QStringList lines;
    for (qsizetype start = 0;; start += 16) {
        const QByteArray piece = value.mid(start, 16);
        lines << QString::fromLatin1(piece.toHex(' ').toUpper());
        if (piece.size() < 16)
            break;
    }
    return lines;
}

TfrmLob::TfrmLob(TqzField* field, QByteArray& stream, bool readOnly, int dbVer, bool isLong, QWidget* parent)
    : QDialog(parent)
    , m_field(field)
    , m_stream(stream)
    , m_isLong(dbVer < kVersion10 && isLong)
    , m_pagData(new QTabWidget(this))
    , m_txtData(new TEditor(this))
    , m_txtBinary(new TEditor(this))
    , m_btnEditCopy(new QToolButton(this))
    , m_btnEditPaste(new QToolButton(this))
    , m_btnSaveToFile(new QPushButton(QStringLiteral("内容をファイルに保存"), this))
    , m_btnLoadFromFile(new QPushButton(QStringLiteral("ファイルの内容をセット"), this))
    , m_lblComment(
          new QLabel(QStringLiteral("CLOB 項目の値は、OK ボタン押下時に即時 COMMIT されます。"), this))
    , m_btnOk(new QPushButton(QStringLiteral("OK"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
    , m_btnHelp(new QPushButton(QStringLiteral("ヘルプ"), this))
{
    setObjectName(QStringLiteral("frmLob"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("値の入力"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    const TqzImageList& images = TqzImageList::instance();
    setWindowIcon(images.Icon(86));
    m_pagData->setObjectName(QStringLiteral("pagData"));
    m_txtData->setObjectName(QStringLiteral("txtData"));
    m_txtBinary->setObjectName(QStringLiteral("txtBinary"));

    const auto addPage = [this](TLobPage which, const QString& name, const QString& caption) {
        auto* page = new QWidget(m_pagData);
        page->setObjectName(name);
        m_pagData->addTab(page, caption);
        m_pages[static_cast<int>(which)] = page;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        return layout;
    };
    addPage(TLobPage::Text, QStringLiteral("tabText"), QStringLiteral("文字列"))->addWidget(m_txtData);
    addPage(TLobPage::Binary, QStringLiteral("tabBinary"), QStringLiteral("バイナリ値"))
        ->addWidget(m_txtBinary);
    {
        QVBoxLayout* layout =
            addPage(TLobPage::Bmp, QStringLiteral("tabBMPImage"), QStringLiteral("BMPイメージ"));
        auto* tools = new QHBoxLayout;
        auto* caption = new QLabel(QStringLiteral("編集"), this);
        tools->addWidget(caption);
        m_btnEditCopy->setObjectName(QStringLiteral("btnEditCopy"));
        m_btnEditCopy->setToolTip(QStringLiteral("コピー"));
        m_btnEditCopy->setIcon(images.Icon(21));
        m_btnEditPaste->setObjectName(QStringLiteral("btnEditPaste"));
        m_btnEditPaste->setToolTip(QStringLiteral("貼り付け"));
        m_btnEditPaste->setIcon(images.Icon(22));
        tools->addWidget(m_btnEditCopy);
        tools->addWidget(m_btnEditPaste);
        tools->addStretch(1);
        layout->addLayout(tools);
        m_imgBmp = PictureView(m_pages[static_cast<int>(TLobPage::Bmp)], layout);
        m_imgBmp->setObjectName(QStringLiteral("imgBmp"));
    }
    {
        QVBoxLayout* layout =
            addPage(TLobPage::Jpeg, QStringLiteral("tabJpegImage"), QStringLiteral("JPEGイメージ"));
        m_imgJpeg = PictureView(m_pages[static_cast<int>(TLobPage::Jpeg)], layout);
        m_imgJpeg->setObjectName(QStringLiteral("imgJpeg"));
    }
    {
        QVBoxLayout* layout = addPage(TLobPage::Other, QStringLiteral("tabOther"), QStringLiteral("その他"));
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(
            new QLabel(QStringLiteral("特殊な形式のデータにつきましては、ファイルを中継し、"), this));
        layout->addWidget(
            new QLabel(QStringLiteral("他のアプリケーションにて内容の確認・修正を行ってください。"), this));
        auto* buttons = new QHBoxLayout;
        m_btnSaveToFile->setObjectName(QStringLiteral("btnSaveToFile"));
        m_btnLoadFromFile->setObjectName(QStringLiteral("btnLoadFromFile"));
        buttons->addWidget(m_btnSaveToFile);
        buttons->addWidget(m_btnLoadFromFile);
        buttons->addStretch(1);
        layout->addSpacing(12);
        layout->addLayout(buttons);
        layout->addStretch(1);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 6);
    column->addWidget(m_pagData, 1);
    auto* bottom = new QHBoxLayout;
    m_lblComment->setObjectName(QStringLiteral("lblComment"));
    bottom->addWidget(m_lblComment);
    bottom->addStretch(1);
    for (QPushButton* b : {m_btnOk, m_btnCancel, m_btnHelp}) {
        b->setMinimumWidth(88);
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnHelp->setObjectName(QStringLiteral("btnHelp"));
    column->addLayout(bottom);
    resize(kDesignWidth, kDesignHeight);

    m_txtBinary->SetReadOnly(true);
    m_lblComment->setVisible(dbVer < kVersion10);
    if (readOnly || (field && field->readOnly())) {
        m_btnOk->setEnabled(false);
        m_txtData->SetReadOnly(true);
        m_btnLoadFromFile->setEnabled(false);
    }

    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHelp, &QPushButton::clicked, this, [] {
        if (frmMain) {
            bool callHelp = true;
            frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kHelpContext, callHelp);
        }
    });
    connect(m_btnSaveToFile, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnSaveToFileClick(); }); });
    connect(m_btnLoadFromFile, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnLoadFromFileClick(); }); });
    connect(m_btnEditCopy, &QToolButton::clicked, this, [this] { btnEditCopyClick(); });
    connect(m_btnEditPaste, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnEditPasteClick(); }); });
}

QWidget* TfrmLob::page(TLobPage which) const
{
    return m_pages[static_cast<int>(which)];
}

bool TfrmLob::ShowWindow(TqzField* field, QByteArray& stream, bool readOnly, int dbVer, bool isLong)
{
    TfrmLob dialog(field, stream, readOnly, dbVer, isLong, frmMain);
    if (frmMain)
        dialog.move(frmMain->geometry().center() - dialog.rect().center());
    dialog.LoadWindowSize();
    ApplyDisplayOptions(dialog.m_txtData);
    ApplyDisplayOptions(dialog.m_txtBinary);
    try {
        stream = field ? ReadLobStream(*field, dialog.m_isLong) : QByteArray();
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("LOB情報を取得出来ませんでした。\nデータを再取得して下さい。"),
                       MB_OK | MB_ICONWARNING);
        Abort();
    }
    dialog.ShowValue();
    const bool accepted = RunModalDialog(dialog) == QDialog::Accepted && dialog.m_btnOk->isEnabled();
    if (accepted)
        dialog.TakeResult();
    dialog.SaveWindowSize();
    return accepted;
}

void TfrmLob::ShowValue()
{
    const TFieldType type = m_field ? m_field->dataType() : TFieldType::ftOraBlob;
    {
        // The page switch below shows the value once.
        const QSignalBlocker blocker(m_pagData);
        m_pagData->setTabVisible(m_pagData->indexOf(page(TLobPage::Bmp)), false);
        m_pagData->setTabVisible(m_pagData->indexOf(page(TLobPage::Jpeg)), false);
        m_pagData->setTabVisible(m_pagData->indexOf(page(TLobPage::Other)), LobOtherPageVisible(type));
        const TLobPage chosen = ChooseLobPage(type, m_stream);
        m_pagData->setTabVisible(m_pagData->indexOf(page(chosen)), true);
        m_pagData->setCurrentWidget(page(chosen));
    }
    pagDataChange();
    connect(m_pagData, &QTabWidget::currentChanged, this, &TfrmLob::pagDataChange, Qt::UniqueConnection);
}

void TfrmLob::pagDataChange()
{
    for (int i = 0; i < 5; ++i)
        if (m_pagData->currentWidget() == m_pages[i]) {
            showPage(static_cast<TLobPage>(i));
            return;
        }
}

void TfrmLob::showPage(TLobPage which)
{
    switch (which) {
    case TLobPage::Text: {
        // Unsaved edits of the text give way to the value: the text page always shows it.
        const QString text = DecodeUtf16(m_stream, m_isLong);
        m_textHadCrLf = text.contains(QStringLiteral("\r\n"));
        SetEditorText(m_txtData, text);
        break;
    }
    case TLobPage::Binary:
        if (m_stream.size() >= LobDumpPromptSize &&
            ShowMessageBox(QStringLiteral("5000バイト以上ありますが表示しますか？"),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        SetEditorText(m_txtBinary, LobHexDump(m_stream).join(QStringLiteral("\r\n")));
        break;
    case TLobPage::Bmp:
        loadPicture(m_bmp, m_imgBmp, "BMP");
        break;
    case TLobPage::Jpeg:
        loadPicture(m_jpg, m_imgJpeg, "JPG");
        break;
    case TLobPage::Other:
        break;
    }
}

bool TfrmLob::loadPicture(QImage& picture, QLabel* view, const char* format)
{
    if (!m_stream.isEmpty()) {
        // A value that does not decode leaves the picture as it was.
        QImage decoded;
        if (decoded.loadFromData(m_stream, format))
            picture = decoded;
    }
    view->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    return !picture.isNull();
}

void TfrmLob::TakeResult()
{
    if (m_pagData->currentWidget() != page(TLobPage::Text))
        return;
    // The editor ends its lines with CR LF; a value written with LF alone keeps LF.
    QString text = m_txtData->Text();
    if (!m_textHadCrLf)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_stream = EncodeUtf16(text, m_isLong);
}

void TfrmLob::btnSaveToFileClick()
{
    const QString fileName = AskSaveFileName(
        this, {.Filter = kFileFilter,
               .Extensions = {QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".txt")}});
    if (fileName.isEmpty())
        return;
    if (const QString refusal = qzdb::databaseFileWriteRefusal(fileName); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    // The file is replaced whole or not at all.
    QString error;
    if (!SaveWholeFile(fileName, m_stream, SavedFileAccess::Keep, &error))
        throw std::runtime_error(error.toStdString());
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmLob::btnLoadFromFileClick()
{
    const QString fileName = AskOpenFileName(this, QStringLiteral("ファイルを開く"), kFileFilter, QString());
    if (fileName.isEmpty())
        return;
    if (const QString refusal = qzdb::databaseFileRefusal(fileName); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    m_stream = content;
    ShowMessageBox(QStringLiteral("ファイルからデータを読込みました。"), MB_OK | MB_ICONINFORMATION);
    accept();
}

void TfrmLob::btnEditCopyClick()
{
    QApplication::clipboard()->setImage(m_bmp);
}

void TfrmLob::btnEditPasteClick()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        throw std::runtime_error("クリップボードにビットマップがありません。");
    m_bmp = image;
    m_imgBmp->setPixmap(QPixmap::fromImage(m_bmp));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_bmp.save(&buffer, "BMP");
    m_stream = bytes;
}

void TfrmLob::LoadWindowSize()
{
    resize(GuiSettings::ReadInt(kSizeKey, QStringLiteral("Width"), width()),
           GuiSettings::ReadInt(kSizeKey, QStringLiteral("Height"), height()));
}

void TfrmLob::SaveWindowSize()
{
    if (windowState() != Qt::WindowNoState)
        return;
    GuiSettings::WriteInt(kSizeKey, QStringLiteral("Width"), width());
    GuiSettings::WriteInt(kSizeKey, QStringLiteral("Height"), height());
}
