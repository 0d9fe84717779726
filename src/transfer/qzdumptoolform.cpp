#include "transfer/qzdumptoolform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

TqzDumpToolForm::TqzDumpToolForm(const QString& title, IObjectWindow* owner, const QString& sizeKey)
    : TqzTransferForm(title, owner, sizeKey)
{
}

QString TqzDumpToolForm::NlsLangValue() const
{
    return m_txtNLSLANG->text().trimmed();
}

QToolButton* TqzDumpToolForm::NewToolBox(QWidget* page, const char* name, const char* browseName)
{
    m_txtTool = Named(new QLineEdit(page), name);
    QToolButton* browse = BrowseButton(page, browseName);
    connect(browse, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtTool, QStringLiteral("使用ツールの選択"), QStringLiteral("実行ファイル(*.exe)|*.exe"),
                   false);
    });
    return browse;
}

QLineEdit* TqzDumpToolForm::NewNlsLangBox(QWidget* page)
{
    m_txtNLSLANG = Named(new QLineEdit(page), "txtNLSLANG");
    return m_txtNLSLANG;
}

QCheckBox* TqzDumpToolForm::NewLogCheck(QWidget* page, const char* caption)
{
    m_chkLog = NewCheck(page, "chkLog", caption);
    connect(m_chkLog, &QCheckBox::clicked, this, [this] { chkLogClick(); });
    m_txtLogFile = Named(new QLineEdit(page), "txtLogFile");
    return m_chkLog;
}

void TqzDumpToolForm::chkLogClick()
{
    m_txtLogFile->setEnabled(m_chkLog->isChecked());
    if (!m_chkLog->isChecked())
        m_txtLogFile->clear();
}
