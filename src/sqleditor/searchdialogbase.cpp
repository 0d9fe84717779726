#include "sqleditor/searchdialogbase.h"

#include "common/qzreg.h"
#include "common/qzsubdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kSearchItems = QStringLiteral("SearchItems");
const QString kText = QStringLiteral("Text");

} // namespace

QString SearchProductKey(const QString& programFileName)
{
    const QString name = QFileInfo(programFileName).fileName();
    return name.contains(QLatin1String("13")) && name.toUpper().contains(QLatin1Char('R'))
               ? QStringLiteral("QZ13R")
               : QStringLiteral("QZ13");
}

QString SearchSettingsKey(const QString& dialog)
{
    return QStringLiteral("\\Software\\Harrowgate\\") +
           SearchProductKey(QCoreApplication::applicationFilePath()) + QStringLiteral("\\EDITOR\\") + dialog;
}

TqzSearchSettings::TqzSearchSettings(QString keyPath)
    : m_keyPath(std::move(keyPath))
{
}

QString TqzSearchSettings::Path(const QString& section) const
{
    return section.isEmpty() ? m_keyPath : m_keyPath + QLatin1Char('\\') + section;
}

QString TqzSearchSettings::ReadString(const QString& section, const QString& name) const
{
    TqzRegistry reg;
    if (!reg.OpenKeyReadOnly(Path(section)))
        return {};
    return reg.GetString(name, QString());
}

int TqzSearchSettings::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    bool ok = false;
    const int value = ReadString(section, name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool TqzSearchSettings::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TqzSearchSettings::WriteString(const QString& section, const QString& name, const QString& value) const
{
    try {
        TqzRegistry reg;
        if (reg.OpenKey(Path(section), true))
            reg.WriteString(name, value);
    } catch (const std::exception&) {
        // The dialogs go on with what they hold.
    }
}

void TqzSearchSettings::WriteInteger(const QString& section, const QString& name, int value) const
{
    WriteString(section, name, QString::number(value));
}

void TqzSearchSettings::WriteBool(const QString& section, const QString& name, bool value) const
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList PushSearchHistory(QStringList history, const QString& text)
{
    const qsizetype at = history.indexOf(text);
    if (at >= 0)
        history.removeAt(at);
    history.prepend(text);
    while (history.size() > kSearchHistoryMax)
        history.removeLast();
    return history;
}

QPoint SearchDialogPosition(const QPoint& stored, const QSize& size, const QSize& desktop)
{
    QPoint p = stored;
    if (p.isNull())
        p = QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2);
    if (p.x() > desktop.width())
        p.setX(desktop.width() - size.width() - 32);
    if (p.y() > desktop.height())
        p.setY(desktop.height() - size.height() - 32);
    return p;
}

void FillHistoryBox(QComboBox* box, const QStringList& history, const QString& shown)
{
    box->clear();
    box->addItems(history);
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

TqzSearchDialogBase::TqzSearchDialogBase(const QString& ownKey, QWidget* parent)
    : QDialog(parent)
    , m_search(SearchSettingsKey(QStringLiteral("SEARCH")))
    , m_own(SearchSettingsKey(ownKey))
    , m_cmbSearch(new QComboBox(this))
    , m_grpOption(new QGroupBox(QStringLiteral("オプション"), this))
    , m_chkMatchCase(new QCheckBox(QStringLiteral("大/小文字の区別(&C)"), m_grpOption))
    , m_chkWholeWord(new QCheckBox(QStringLiteral("単語単位で探す(&W)"), m_grpOption))
    , m_chkIncludeCRLF(new QCheckBox(QStringLiteral("改行・スペースを無視(&L)"), m_grpOption))
    , m_chkNotFindMsg(new QCheckBox(QStringLiteral("見つからない時にメッセージを表示する"), m_grpOption))
    , m_chkResearch(new QCheckBox(QStringLiteral("先頭（末尾）から再検索する"), m_grpOption))
{
    m_cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    m_cmbSearch->setEditable(true);
    m_cmbSearch->setInsertPolicy(QComboBox::NoInsert);
    m_cmbSearch->setMaxVisibleItems(16);
    m_cmbSearch->setMinimumWidth(260);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TqzSearchDialogBase::BuildLayout(const QList<QWidget*>& extraRows, const QList<QPushButton*>& buttons)
{
    auto* options = new QVBoxLayout(m_grpOption);
    for (QCheckBox* box : {m_chkMatchCase, m_chkWholeWord, m_chkIncludeCRLF, m_chkNotFindMsg, m_chkResearch})
        options->addWidget(box);

    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("検索する文字列(&T):"), this);
    label->setObjectName(QStringLiteral("lblSearch"));
    label->setBuddy(m_cmbSearch);
    left->addWidget(label);
    left->addWidget(m_cmbSearch);
    for (QWidget* row : extraRows)
        left->addWidget(row);
    left->addWidget(m_grpOption);
    left->addStretch();

    auto* right = new QVBoxLayout;
    for (QPushButton* button : buttons)
        right->addWidget(button);
    right->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    setFixedSize(sizeHint());
}

TSearchOptions TqzSearchDialogBase::SearchOptions() const
{
    TSearchOptions options =
        L_wSearchOptions & ~(sfrWholeWord | sfrMatchCase | sfrIncludeCRLF | sfrIncludeSpace);
    if (m_chkWholeWord->isChecked())
        options |= sfrWholeWord;
    if (m_chkMatchCase->isChecked())
        options |= sfrMatchCase;
    if (m_chkIncludeCRLF->isChecked())
        options |= sfrIncludeCRLF | sfrIncludeSpace;
    return options;
}

void TqzSearchDialogBase::LoadSettings()
{
    m_chkMatchCase->setChecked(m_own.ReadBool(kOptions, QStringLiteral("MatchCase"), false));
    m_chkWholeWord->setChecked(m_own.ReadBool(kOptions, QStringLiteral("WholeWord"), false));
    m_chkIncludeCRLF->setChecked(m_own.ReadBool(kOptions, QStringLiteral("IncludeCRLF"), false));
    // The stored boxes win over the flags the editor passed in.
    m_chkNotFindMsg->setChecked(m_search.ReadBool(kOptions, QStringLiteral("NotFindMsg"), false));
    m_chkResearch->setChecked(m_search.ReadBool(kOptions, QStringLiteral("Research"), false));
    FillHistoryBox(m_cmbSearch, TqzRegistry::SplitLines(m_search.ReadString(kSearchItems, kText)),
                   L_sSearchText);
    m_cmbSearch->setFocus();
}

void TqzSearchDialogBase::CommitInput()
{
    const QString text = m_cmbSearch->currentText();
    QStringList history;
    for (int i = 0; i < m_cmbSearch->count(); ++i)
        history << m_cmbSearch->itemText(i);
    if (!text.isEmpty()) {
        L_sSearchText = text;
        history = PushSearchHistory(history, text);
        FillHistoryBox(m_cmbSearch, history, text);
    }
    L_bNotFindMsg = m_chkNotFindMsg->isChecked();
    L_bResearch = m_chkResearch->isChecked();
    m_own.WriteBool(kOptions, QStringLiteral("MatchCase"), m_chkMatchCase->isChecked());
    m_own.WriteBool(kOptions, QStringLiteral("WholeWord"), m_chkWholeWord->isChecked());
    m_own.WriteBool(kOptions, QStringLiteral("IncludeCRLF"), m_chkIncludeCRLF->isChecked());
    m_search.WriteBool(kOptions, QStringLiteral("NotFindMsg"), L_bNotFindMsg);
    m_search.WriteBool(kOptions, QStringLiteral("Research"), L_bResearch);
    m_search.WriteString(kSearchItems, kText, TqzRegistry::JoinLines(history));
}

void TqzSearchDialogBase::Place()
{
    const QPoint stored(m_own.ReadInteger(QString(), QStringLiteral("Left"), 0),
                        m_own.ReadInteger(QString(), QStringLiteral("Top"), 0));
    QSize desktop(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->virtualSize();
    move(SearchDialogPosition(stored, size(), desktop));
}

bool TqzSearchDialogBase::Run()
{
    Place();
    LoadSettings();
    return RunModalDialog(*this) == QDialog::Accepted && !L_sSearchText.isEmpty();
}

void TqzSearchDialogBase::CloseWithOk(TSearchOptions setFlags, TSearchOptions clearFlags)
{
    CommitInput();
    L_wSearchOptions = TSearchOptions((L_wSearchOptions | setFlags) & ~clearFlags);
    accept();
}

void TqzSearchDialogBase::done(int result)
{
    // The place is kept whatever closes the dialog.
    m_own.WriteInteger(QString(), QStringLiteral("Top"), y());
    m_own.WriteInteger(QString(), QStringLiteral("Left"), x());
    QDialog::done(result);
}
