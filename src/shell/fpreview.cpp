#include "shell/fpreview.h"

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "shell/fmain.h"
#include "shell/fprint.h"
#include "shell/qzimages.h"
#include "shell/qzprinter.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kRateStep = 0.25;
constexpr double kMaxRate = 2.0;
constexpr double kMinRate = 0.5;
// The sheet stands at (50, 50) of a picture 150 dots larger, its shadow at (100, 100).
constexpr int kSheetOffset = 50;
constexpr int kShadowOffset = 100;
constexpr int kPictureMargin = 150;

} // namespace

bool TfrmPreview::ShowWindow()
{
    TfrmPreview preview(frmMain);
    preview.DrawPreview();
    if (frmMain) {
        preview.setWindowState(frmMain->windowState());
        preview.setGeometry(frmMain->geometry());
        frmMain->hide();
    }
    struct ShowMainAgain
    {
        ~ShowMainAgain()
        {
            if (frmMain)
                frmMain->show();
        }
    } showMain;
    return RunModalDialog(preview) == QDialog::Accepted;
}

TfrmPreview::TfrmPreview(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPreview"));
    setProperty("helpContext", 20500);
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    const TqzImageList& images = TqzImageList::instance();
    setWindowIcon(images.Icon(99));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QToolBar* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tolPreview"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(toolBar);

    const auto add = [&](const char* name, const char* caption, const char* hint, int image) {
        auto* action = new QAction(images.Icon(image), QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        const QString text = QString::fromUtf8(hint);
        action->setToolTip(text.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(text.section(QLatin1Char('|'), 1));
        toolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setMinimumWidth(78);
        return action;
    };
    m_actPrint = add("actPrint", "印刷(&P)", "印刷|ダイアグラムを印刷します。", 98);
    m_actPrevPage = add("actPrevPage", "前頁(&R)", "前頁|前のページを表示します。", 32);
    m_actNextPage = add("actNextPage", "次頁(&N)", "次頁|次のページを表示します。", 33);
    m_actZoomUp = add("actZoomUp", "拡大(&U)", "拡大|印刷イメージを拡大します。", 100);
    m_actZoomDown = add("actZoomDown", "縮小(&D)", "縮小|印刷イメージを縮小します。", 101);
    m_actExit = add("actExit", "終了(&X)", "終了|プレビュー画面を閉じます。", 42);

    QScrollArea* scrPreview = new QScrollArea(this);
    scrPreview->setObjectName(QStringLiteral("scrPreview"));
    scrPreview->setBackgroundRole(QPalette::Mid);
    scrPreview->setStyleSheet(QStringLiteral("QScrollArea { background: silver; }"));
    m_imgPreview = new QLabel;
    m_imgPreview->setObjectName(QStringLiteral("imgPreview"));
    scrPreview->setWidget(m_imgPreview);
    column->addWidget(scrPreview, 1);

    connect(m_actPrint, &QAction::triggered, this, &QDialog::accept);
    connect(m_actExit, &QAction::triggered, this, &QDialog::reject);
    connect(m_actNextPage, &QAction::triggered, this, [this] {
        if (FPage < TfrmPrint::prtData().PageCount()) {
            ++FPage;
            DrawPreview();
        }
    });
    connect(m_actPrevPage, &QAction::triggered, this, [this] {
        if (FPage > 1) {
            --FPage;
            DrawPreview();
        }
    });
    connect(m_actZoomUp, &QAction::triggered, this, [this] {
        if (FRate < kMaxRate) {
            FRate += kRateStep;
            DrawPreview();
        }
    });
    connect(m_actZoomDown, &QAction::triggered, this, [this] {
        if (FRate > kMinRate) {
            FRate -= kRateStep;
            DrawPreview();
        }
    });
    resize(800, 600);
}

void TfrmPreview::DrawPreview()
{
    TqzPrinter& printer = AppPrinter();
    printer.Refresh();
    const int originX = std::max(printer.MMToDPIX(PrintOption.MMLeftMargin), printer.LeftMargin());
    const int originY = std::max(printer.MMToDPIY(PrintOption.MMTopMargin), printer.TopMargin());
    const QSize sheet = printer.PaperSize();

    // The picture is in printer dots, shown at the screen's size of the sheet times the rate.
    const double scale = printer.PrinterToScreenRate() * FRate;
    const QSize size(int(std::lround((sheet.width() + kPictureMargin) * scale)),
                     int(std::lround((sheet.height() + kPictureMargin) * scale)));
    QPixmap picture(size.expandedTo(QSize(1, 1)));
    picture.fill(QColor(0xC0, 0xC0, 0xC0)); // silver
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        painter.fillRect(QRect(QPoint(kShadowOffset, kShadowOffset), sheet), Qt::gray);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(QPoint(kSheetOffset, kSheetOffset), sheet));
        const TqzPrintdata& store = TfrmPrint::prtData();
        if (FPage >= 1 && FPage <= store.PageCount()) {
            painter.translate(kSheetOffset + originX, kSheetOffset + originY);
            store.GetPage(FPage - 1).Draw(painter);
        }
    }
    m_imgPreview->setPixmap(picture);
    m_imgPreview->resize(picture.size());
    UpdateActions();
}

void TfrmPreview::UpdateActions()
{
    const int count = TfrmPrint::prtData().PageCount();
    m_actNextPage->setEnabled(FPage < count);
    m_actPrevPage->setEnabled(FPage > 1);
    m_actZoomUp->setEnabled(FRate < kMaxRate);
    m_actZoomDown->setEnabled(FRate > kMinRate);
}
