#include "admin/fprofile.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kProfileQuery =
    QStringLiteral("SELECT RESOURCE_NAME,LIMIT FROM DBA_PROFILES WHERE PROFILE = :NAME");
const QString kDefault = QStringLiteral("DEFAULT");
const QString kPrivateSga = QStringLiteral("PRIVATE_SGA");
const QString kVerifyFunction = QStringLiteral("PASSWORD_VERIFY_FUNCTION");

enum Group { PerUser, PerSession, PerCall, Password };

struct LimitDef
{
    const char* Box;
    Group InGroup;
    const char* Label;
    const char* Resource;
};

// Statement order; the password limits (from version 8.0.0) come last.
constexpr LimitDef kLimits[TfrmProfile::kLimitCount] = {
    {"cmbSessionsPerUser", PerUser, "セッション数", "SESSIONS_PER_USER"},
    {"cmbCPUPerSession", PerSession, "CPU時間(秒)", "CPU_PER_SESSION"},
    {"cmbConnectTime", PerSession, "接続時間(分)", "CONNECT_TIME"},
    {"cmbIdleTime", PerSession, "待機時間(分)", "IDLE_TIME"},
    {"cmbLogicalReadsPerSession", PerSession, "読込ブロック数", "LOGICAL_READS_PER_SESSION"},
    {"cmbPrivateSGA", PerSession, "占有SGAサイズ(KB)", "PRIVATE_SGA"},
    {"cmbCompositeLimit", PerSession, "総リソースコスト", "COMPOSITE_LIMIT"},
    {"cmbCPUPerCall", PerCall, "ＣＰＵ時間(秒)", "CPU_PER_CALL"},
    {"cmbLogicalReadsPerCall", PerCall, "読込ブロック数", "LOGICAL_READS_PER_CALL"},
    {"cmbFailedLoginAttempts", Password, "LOGIN失敗可能数", "FAILED_LOGIN_ATTEMPTS"},
    {"cmbPasswordLockTime", Password, "アカウントロック期間(日)", "PASSWORD_LOCK_TIME"},
    {"cmbPasswordLifeTime", Password, "使用可能期間(日)", "PASSWORD_LIFE_TIME"},
    {"cmbPasswordReuseTime", Password, "再使用可能期間(日)", "PASSWORD_REUSE_TIME"},
    {"cmbPasswordReuseMax", Password, "変更回数", "PASSWORD_REUSE_MAX"},
    {"cmbPasswordGraceTime", Password, "変更猶予期間(日)", "PASSWORD_GRACE_TIME"},
    {"cmbPasswordVerifyFunction", Password, "認証用関数", "PASSWORD_VERIFY_FUNCTION"},
};

constexpr int kPasswordVersion = 80000;
constexpr int kResourceLimitCount = 9; // the limits before the password group
constexpr int kLabelWidth = 120;

// A text that reads as a whole number of at least `min`.
bool WholeNumber(const QString& text, qint64 min, qint64* value = nullptr)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (value)
        *value = n;
    return ok && n >= min;
}

} // namespace

QString ProfileSgaText(const QString& bytes, bool* inBytes)
{
    *inBytes = false;
    qint64 n = 0;
    if (!WholeNumber(bytes, 1, &n))
        return bytes;
    if (n % 1024 != 0) {
        *inBytes = true;
        return bytes.trimmed();
    }
    return QString::number(n / 1024);
}

QString ProfileSgaValue(const QString& text, bool inBytes)
{
    return !inBytes && WholeNumber(text, 1) ? text + QLatin1Char('K') : text;
}

const TqzEditorKind& TfrmProfile::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("PROFILE"), otProfile, QStringLiteral("PROFILE"), 40300,
                                    QSize(720, 480),           false};
    return kind;
}

TfrmProfile* TfrmProfile::Create(TfrmObject& owner, const QString& name, TOpenMode mode)
{
    return Open<TfrmProfile>(EditorKind(), owner, QString(), name, mode);
}

void TfrmProfile::GetScript(TfrmObject& owner, const QString& name, QIODevice& stream)
{
    WriteScript(new TfrmProfile(owner), QString(), name, stream);
}

TfrmProfile::TfrmProfile(TfrmObject& owner)
    : TqzAdminEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmProfile"));
    BuildDefinePage();
}

void TfrmProfile::BuildDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine());
    page->setContentsMargins(6, 6, 6, 6);
    const auto group = [&](const QString& caption) {
        auto* box = new QGroupBox(caption, tabDefine());
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(2, 1);
        return box;
    };
    QGroupBox* groups[] = {group(QStringLiteral(" １ユーザーあたりの制限 ")),
                           group(QStringLiteral(" １セッションあたりの制限 ")),
                           group(QStringLiteral(" １コール・プログラムあたりの制限 ")),
                           group(QStringLiteral(" 認証に関する制限 "))};
    m_grpPassword = groups[Password];
    m_grpPassword->setObjectName(QStringLiteral("grpPassword"));
    auto* passwordGrid = static_cast<QGridLayout*>(m_grpPassword->layout());
    passwordGrid->addWidget(new QLabel(QStringLiteral("[パスワードに関する制限]"), m_grpPassword), 0, 0, 1,
                            2);

    for (int i = 0; i < kLimitCount; ++i) {
        const LimitDef& def = kLimits[i];
        QGroupBox* box = groups[def.InGroup];
        auto* grid = static_cast<QGridLayout*>(box->layout());
        auto* combo = new TqzComboBox(box);
        combo->setObjectName(QString::fromLatin1(def.Box));
        combo->SetEditable(true);
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(20);
        combo->setFixedWidth(150);
        if (QString::fromLatin1(def.Resource) == kVerifyFunction)
            combo->addItems({QStringLiteral("NULL"), kDefault});
        else
            combo->addItems({QStringLiteral("UNLIMITED"), kDefault});
        combo->setCurrentText(kDefault);
        WatchChanges(combo);
        const int row = grid->rowCount();
        auto* label = new QLabel(QString::fromUtf8(def.Label), box);
        label->setMinimumWidth(kLabelWidth); // the boxes of every group in one column
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        m_limits[static_cast<size_t>(i)] = combo;
    }
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(groups[PerUser]);
    left->addWidget(groups[PerSession]);
    left->addWidget(groups[PerCall]);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(groups[Password]);
    right->addStretch(1);
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    page->addLayout(top);
    page->addStretch(1);
}

TqzComboBox* TfrmProfile::Limit(const QString& resource) const
{
    for (int i = 0; i < kLimitCount; ++i)
        if (resource == QLatin1String(kLimits[i].Resource))
            return m_limits[static_cast<size_t>(i)];
    return nullptr;
}

bool TfrmProfile::HasPasswordLimits() const
{
    return Owner().DBVer() >= kPasswordVersion;
}

void TfrmProfile::PrepareQueries()
{
    m_grpPassword->setVisible(HasPasswordLimits());
}

bool TfrmProfile::LoadDefine()
{
    m_sgaInBytes = false;
    if (!IsNew()) {
        TqzQuery* query = Owner().OpenSQLWithParams(kProfileQuery, {ObjectName()});
        bool found = false;
        try {
            for (; !query->eof(); query->next()) {
                found = true;
                if (TqzComboBox* box = Limit(query->fields(0).asString()))
                    box->setCurrentText(query->fields(1).asString());
            }
        } catch (...) {
            query->close();
            throw;
        }
        query->close();
        if (!found)
            return false;
        TqzComboBox* sga = Limit(kPrivateSga);
        sga->setCurrentText(ProfileSgaText(sga->currentText(), &m_sgaInBytes));
        TqzComboBox* verify = Limit(kVerifyFunction);
        if (verify->currentText() == QLatin1String("UNLIMITED"))
            verify->setCurrentText(QStringLiteral("NULL"));
    }
    for (TqzComboBox* box : m_limits)
        box->Save();
    return true;
}

QStringList TfrmProfile::LimitLines(bool changedOnly) const
{
    QStringList lines;
    const int count = HasPasswordLimits() ? kLimitCount : kResourceLimitCount;
    for (int i = 0; i < count; ++i) {
        const TqzComboBox* box = m_limits[static_cast<size_t>(i)];
        const QString text = box->currentText();
        if (changedOnly ? !box->IsChanged() : text.trimmed().isEmpty())
            continue;
        const QString resource = QString::fromLatin1(kLimits[i].Resource);
        const QString value =
            resource == kPrivateSga ? ProfileSgaValue(text, m_sgaInBytes && !box->IsChanged()) : text;
        lines << resource + QLatin1Char(' ') + value;
    }
    return lines;
}

void TfrmProfile::GetSourceCreate(QStringList& s)
{
    s << QStringLiteral("CREATE PROFILE ") + QuoteIdentifier(ObjectName()) + QStringLiteral(" LIMIT");
    s += LimitLines(false);
    s << QStringLiteral("/");
}

void TfrmProfile::GetSourceAlter(QStringList& s)
{
    const QStringList lines = LimitLines(true);
    if (lines.isEmpty())
        return;
    s << QStringLiteral("ALTER PROFILE ") + QuoteIdentifier(ObjectName()) + QStringLiteral(" LIMIT");
    s += lines;
    s << QStringLiteral("/");
}

QStringList TfrmProfile::DropLines() const
{
    return {QStringLiteral("DROP PROFILE ") + QuoteIdentifier(ObjectName()), QStringLiteral("/")};
}

QString TfrmProfile::ExistenceQuery() const
{
    return kProfileQuery;
}

QStringList TfrmProfile::DeleteOptions() const
{
    return {QStringLiteral("CASCADE オプション")};
}

QString TfrmProfile::DeleteStatement(const QList<bool>& options) const
{
    QString sql = QStringLiteral("DROP PROFILE ") + QuoteIdentifier(ObjectName());
    if (!options.isEmpty() && options.first())
        sql += QStringLiteral(" CASCADE");
    return sql;
}
