// Qt's own dialogs speak Japanese, as the program does.

#include "shell/qttranslations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(QtTranslations, TheFileDialogsButtonsAndLabelsAreJapanese)
{
    ASSERT_TRUE(InstallQtTranslations(*qApp)) << "Qt's Japanese catalogue (qt6-translations-l10n) is missing";
    QFileDialog dialog(nullptr, QStringLiteral("開く"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    const QString open = buttons->button(QDialogButtonBox::Open)->text();
    EXPECT_TRUE(cancel.contains(QStringLiteral("キャンセル"))) << cancel.toStdString();
    EXPECT_TRUE(open.contains(QStringLiteral("開く"))) << open.toStdString();
    EXPECT_EQ(dialog.labelText(QFileDialog::FileType).contains(QStringLiteral("File")), false)
        << dialog.labelText(QFileDialog::FileType).toStdString();

    for (QTranslator* translator : qApp->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
}

TEST(QtTranslations, TheDropDownCalendarsNameMonthsAndDaysInJapanese)
{
    InstallQtTranslations(*qApp);
    QDateEdit edit(QDate(2026, 12, 1));
    edit.setCalendarPopup(true);
    QCalendarWidget* calendar = edit.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("12月"));
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int column = 0; column < days->model()->columnCount(); ++column)
        header << days->model()->index(0, column).data().toString();
    header.removeAll(QString());
    EXPECT_EQ(header, (QStringList{"日", "月", "火", "水", "木", "金", "土"}))
        << header.join(',').toStdString();

    for (QTranslator* translator : qApp->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
}
