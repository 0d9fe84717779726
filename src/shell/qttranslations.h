#pragma once

class QCoreApplication;

// Qt's own texts (the buttons and labels of the file, colour, font and print dialogs, the
// context menu of a text box) in Japanese, as the rest of the program, and Japanese as the
// default locale (the month and day names of the drop-down calendars). Installed on the
// application; false when Qt's Japanese catalogue is not installed (the texts stay English).
bool InstallQtTranslations(QCoreApplication& app);
