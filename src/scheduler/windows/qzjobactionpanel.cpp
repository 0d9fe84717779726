#include "scheduler/windows/qzjobactionpanel.h"

#include "common/qzfiledialog.h"
#include "common/qzsubdialogs.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel* LayOutProcedureBoxes(QWidget* panel, QWidget* schema, QWidget* package, QWidget* object)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("スキーマ"), panel), 0, 0);
    grid->addWidget(schema, 0, 1);
    auto* packageCaption = new QLabel(QStringLiteral("パッケージ"), panel);
    grid->addWidget(packageCaption, 1, 0);
    grid->addWidget(package, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("オブジェクト"), panel), 2, 0);
    grid->addWidget(object, 2, 1);
    grid->setColumnStretch(1, 1);
    return packageCaption;
}

TqzJobActionPanel::TqzJobActionPanel(QWidget* parent, QVBoxLayout* layout, bool withProgram, Hooks hooks)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    m_pnlPLSQL = new QWidget(parent);
    m_pnlPLSQL->setObjectName(QStringLiteral("pnlPLSQL"));
    auto* plsql = new QVBoxLayout(m_pnlPLSQL);
    plsql->setContentsMargins(0, 0, 0, 0);
    m_fraPLSQL = new TfraMemo(m_pnlPLSQL);
    m_fraPLSQL->setObjectName(QStringLiteral("fraPLSQL"));
    m_fraPLSQL->txtSQL()->OnChange = [this](TEditor*) {
        if (!m_hooks.Loading())
            m_hooks.Changed();
    };
    plsql->addWidget(m_fraPLSQL);
    layout->addWidget(m_pnlPLSQL, 1);

    m_pnlObject = new QWidget(parent);
    BuildObject(m_pnlObject, withProgram);
    layout->addWidget(m_pnlObject, 1);

    m_pnlFile = new QWidget(parent);
    BuildFile(m_pnlFile);
    layout->addWidget(m_pnlFile);
    layout->addStretch(0);
}

void TqzJobActionPanel::Edited()
{
    if (!m_hooks.Loading())
        m_hooks.Edited();
}

void TqzJobActionPanel::BuildObject(QWidget* pnlObject, bool withProgram)
{
    pnlObject->setObjectName(QStringLiteral("pnlObject"));
    auto* object = new QVBoxLayout(pnlObject);
    object->setContentsMargins(0, 0, 0, 0);
    m_grpOption = new QGroupBox(pnlObject);
    m_grpOption->setObjectName(QStringLiteral("grpOption"));
    auto* options = new QVBoxLayout(m_grpOption);
    const auto radio = [&](const char* name, const QString& caption) {
        auto* r = new TqzRadioButton(caption, m_grpOption);
        r->setObjectName(QString::fromLatin1(name));
        options->addWidget(r);
        connect(r, &QAbstractButton::clicked, this, [this] {
            if (m_hooks.Loading())
                return;
            m_hooks.Changed();
            m_hooks.Edited();
        });
        return r;
    };
    m_rdoProcedure = radio("rdoProcedure", QStringLiteral("ストアド・プロシージャ"));
    m_rdoPackage = radio("rdoPackage", QStringLiteral("ストアド・プロシージャ（パッケージ）"));
    m_rdoRemote = radio("rdoRemote", QStringLiteral("リモート・ストアド・プロシージャ"));
    if (withProgram)
        m_rdoName = radio("rdoName", QStringLiteral("名前付きプログラム"));
    object->addWidget(m_grpOption);

    m_pnlProcedure = new QWidget(pnlObject);
    m_pnlProcedure->setObjectName(QStringLiteral("pnlProcedure"));
    const auto combo = [&](const char* name) {
        auto* c = new TqzDropDownComboBox(m_pnlProcedure);
        m_hooks.Track(c);
        c->setObjectName(QString::fromLatin1(name));
        c->SetEditable(true);
        c->SetCharCase(TEditCharCase::ecUpperCase);
        connect(c, &QComboBox::currentTextChanged, this, &TqzJobActionPanel::Edited);
        return c;
    };
    m_cmbObjSchema = combo("cmbObjSchema");
    m_cmbObjPackage = combo("cmbObjPackage");
    m_cmbObjObject = combo("cmbObjObject");
    m_lblObjPackage = LayOutProcedureBoxes(m_pnlProcedure, m_cmbObjSchema, m_cmbObjPackage, m_cmbObjObject);
    object->addWidget(m_pnlProcedure);

    m_pnlRemoto = new QWidget(pnlObject);
    m_pnlRemoto->setObjectName(QStringLiteral("pnlRemoto"));
    auto* remote = new QHBoxLayout(m_pnlRemoto);
    remote->setContentsMargins(0, 0, 0, 0);
    m_txtRemote = new TqzStrEdit(m_pnlRemoto);
    m_hooks.Track(m_txtRemote);
    m_txtRemote->setObjectName(QStringLiteral("txtRemote"));
    connect(m_txtRemote, &QLineEdit::textChanged, this, &TqzJobActionPanel::Edited);
    remote->addWidget(new QLabel(QStringLiteral("プロシージャ"), m_pnlRemoto));
    remote->addWidget(m_txtRemote, 1);
    object->addWidget(m_pnlRemoto);
    object->addStretch(1);
}

void TqzJobActionPanel::BuildFile(QWidget* pnlFile)
{
    pnlFile->setObjectName(QStringLiteral("pnlFile"));
    auto* file = new QHBoxLayout(pnlFile);
    file->setContentsMargins(0, 0, 0, 0);
    m_txtFile = new TqzStrEdit(pnlFile);
    m_hooks.Track(m_txtFile);
    m_txtFile->setObjectName(QStringLiteral("txtFile"));
    connect(m_txtFile, &QLineEdit::textChanged, this, &TqzJobActionPanel::Edited);
    auto* btnFile = new QPushButton(QStringLiteral("..."), pnlFile);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    connect(btnFile, &QPushButton::clicked, this, [this, pnlFile] {
        QFileDialog open(pnlFile->window(), QStringLiteral("ファイル選択"), m_txtFile->text(),
                         QStringLiteral("すべてのファイル(*.*) (*)"));
        PrepareFileDialog(open);
        open.setFileMode(QFileDialog::ExistingFile);
        if (RunModalDialog(open) != QDialog::Accepted || open.selectedFiles().isEmpty())
            return;
        m_txtFile->setText(open.selectedFiles().constFirst());
        m_hooks.Changed();
    });
    file->addWidget(new QLabel(QStringLiteral("ファイル"), pnlFile));
    file->addWidget(m_txtFile, 1);
    file->addWidget(btnFile);
}

void TqzJobActionPanel::ShowParts(bool script, bool procedure, bool chain, bool executable)
{
    m_pnlPLSQL->setVisible(script);
    m_pnlObject->setVisible(procedure || chain);
    m_pnlFile->setVisible(executable);
    m_grpOption->setVisible(procedure);
    const bool remote = procedure && m_rdoRemote->isChecked();
    m_pnlProcedure->setVisible(!remote);
    m_pnlRemoto->setVisible(remote);
    const bool package = procedure && m_rdoPackage->isChecked();
    m_lblObjPackage->setVisible(package);
    m_cmbObjPackage->setVisible(package);
}
