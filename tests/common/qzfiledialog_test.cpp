// Where Qt keeps the file dialogs' own state.

#include "testprompter.h"

#include "common/qzfiledialog.h"
#include "common/qzoption.h"

#include "support/testenv.h"

#include <QDialog>
#include <QFileInfo>

// The folders a dialog visited are kept with the program's settings, not in a file of Qt's
// own beside other programs' settings.
TEST_F(TempFoldersTest, FileDialogHistoryIsKeptInTheProgramsSettingsFolder)
{
    InitializeCommonServices();
    {
        ScriptedPrompter prompter([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
        AskFolderName(nullptr, QStringLiteral("folder"), folders.documentsDir());
        EXPECT_EQ(prompter.count(), 1);
    }
    FinalizeCommonServices();
    EXPECT_TRUE(QFileInfo::exists(folders.configDir() + QStringLiteral("/QtProject.conf")));
}
