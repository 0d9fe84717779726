#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setOrganizationName(QStringLiteral("Harrowgate"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillstone for Oracle"));
    auto* label = new QLabel(QStringLiteral("Quillstone for Oracle へようこそ"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();

    const QString warning = SettingsStore::currentUser().takeLoadWarning();
    if (!warning.isEmpty())
        QMessageBox::warning(&window, QApplication::applicationName(), warning);

    const int rc = QApplication::exec();
    SettingsStore::currentUser().flush();
    return rc;
}
