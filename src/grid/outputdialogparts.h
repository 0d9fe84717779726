#pragma once

// Pieces the two output dialogs share: a captioned group of radio buttons numbered from 0,
// and the file-name checks of their OK buttons.

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

// A group box with one radio button per caption; the group's ids are the positions.
QGroupBox* NewRadioGroup(QWidget* parent, const QString& caption, const QStringList& items,
                         QButtonGroup*& group);
void SetRadioIndex(QButtonGroup* group, int index);

// The name without folder and extension is blank.
bool IsBlankFileName(const QString& fileName);
// The path without a trailing folder separator (a name typed as a folder).
QString WithoutTrailingSeparator(const QString& path);
// Asks whether to overwrite an existing file; true when it does not exist or the answer is
// Yes.
bool MayOverwrite(const QString& fileName, int icon);
