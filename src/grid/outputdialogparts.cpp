/*
 * Builds numbered radio groups for dialogs and checks the file names typed there, asking before a
 * file is overwritten.
 */
#include "grid/outputdialogparts.h"

#include "common/qzsubdialogs.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox* NewRadioGroup(QWidget* parent, const QString& caption, const QStringList& items,
                         QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

void SetRadioIndex(QButtonGroup* group, int index)
{
    QAbstractButton* button = group->button(index);
    // An index without a button falls back to the first; an empty group stays unchecked.
    if (!button)
        button = group->button(0);
    if (button)
        button->setChecked(true);
}

bool IsBlankFileName(const QString& fileName)
{
    // Only the last extension is cut: "a.b.xls" leaves "a.b", while ".xls" leaves nothing and
    // counts as blank.
    return QFileInfo(fileName).completeBaseName().trimmed().isEmpty();
}

QString WithoutTrailingSeparator(const QString& path)
{
    QString trimmed = path;
    // The length test keeps a lone "/" as it is.
    while (trimmed.size() > 1 && (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\')))
        trimmed.chop(1);
    return trimmed;
}

bool MayOverwrite(const QString& fileName, int icon)
{
    if (!QFileInfo::exists(fileName))
        return true;
    // MB_DEFBUTTON2 makes No the default answer.
    return ShowMessageBox(fileName + QStringLiteral(" はすでに存在します。\r\n上書きしますか？"),
                          MB_YESNO | MB_DEFBUTTON2 | icon) == IDYES;
}
