// Qt's own dialogs speak Japanese, as the program does.

#include "shell/qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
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
