// The memory page of the database information window: the memory targets and pool sizes
// with their free space, changed with ALTER SYSTEM in one of three scopes.

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "monitor/dbstatements.h"
#include "monitor/fdb.h"
#include "monitor/fmemadvice.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString FreeText(qint64 bytes)
{
    return QStringLiteral("%1").arg(static_cast<double>(bytes) / static_cast<double>(SizeMB), 10, 'f', 2) +
           QStringLiteral(" MB");
}

} // namespace

QWidget* TfrmDB::BuildMemoryPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const auto sizeRow = [](QWidget* parent, QGridLayout* grid, int row, const char* caption,
                            const char* edit, const char* unit, SizeRow& out) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, 0);
        out.Edit = new TqzNumEdit(parent);
        out.Edit->setObjectName(QString::fromLatin1(edit));
        out.Edit->SetNumbersOnly(true);
        out.Edit->setAlignment(Qt::AlignRight);
        out.Edit->setMaximumWidth(110);
        out.Unit = new TqzComboBox(parent);
        out.Unit->setObjectName(QString::fromLatin1(unit));
        out.Unit->addItems(
            {QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
        out.Unit->setCurrentIndex(-1);
        auto* cell = new QHBoxLayout;
        cell->addWidget(out.Edit);
        cell->addWidget(out.Unit);
        grid->addLayout(cell, row, 1);
    };
    const auto button = [this](QWidget* parent, const char* name, std::function<void()> click) {
        auto* b = new QPushButton(QStringLiteral("詳細"), parent);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, click] { RunCommand(this, click); });
        return b;
    };
    const auto freePanel = [](QWidget* parent, const char* name) {
        auto* p = new QLabel(parent);
        p->setObjectName(QString::fromLatin1(name));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->setMinimumWidth(120);
        return p;
    };

    auto* sga = new QGroupBox(QStringLiteral(" SGA "), page);
    auto* g = new QGridLayout(sga);
    g->addWidget(new QLabel(QStringLiteral("設定値"), sga), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("空き状態"), sga), 0, 2);
    sizeRow(sga, g, 1, "共有プールサイズ", "txtSharedPoolSize", "cmbSharedPoolSize", m_sharedPool);
    m_pnlSharedPoolSize3 = freePanel(sga, "pnlSharedPoolSize3");
    g->addWidget(m_pnlSharedPoolSize3, 1, 2);
    m_btnSharedPoolSize = button(sga, "btnSharedPoolSize", [this] { OpenAdvice(0); });
    g->addWidget(m_btnSharedPoolSize, 1, 3);
    sizeRow(sga, g, 2, "バッファキャッシュサイズ", "txtBufferCacheSize", "cmbBufferCacheSize", m_bufferCache);
    m_btnBufferCacheSize = button(sga, "btnBufferCacheSize", [this] { OpenAdvice(1); });
    g->addWidget(m_btnBufferCacheSize, 2, 3);
    sizeRow(sga, g, 3, "ラージプールサイズ", "txtLargePoolSize", "cmbLargePoolSize", m_largePool);
    m_pnlLargePoolSize3 = freePanel(sga, "pnlLargePoolSize3");
    g->addWidget(m_pnlLargePoolSize3, 3, 2);
    sizeRow(sga, g, 4, "JAVAプールサイズ", "txtJavaPoolSize", "cmbJavaPoolSize", m_javaPool);
    m_pnlJavaPoolSize3 = freePanel(sga, "pnlJavaPoolSize3");
    g->addWidget(m_pnlJavaPoolSize3, 4, 2);
    sizeRow(sga, g, 5, "SGAサイズ", "txtSGASize2", "cmbSGASize2", m_sgaSize);
    m_sgaSize.Unit->setEnabled(false);
    m_btnSGASize = button(sga, "btnSGASize", [this] { btnSGASizeClick(); });
    g->addWidget(m_btnSGASize, 5, 3);
    sizeRow(sga, g, 6, "IM列ストアサイズ", "txtIMSize", "cmbIMSize", m_imSize);
    g->addWidget(new QLabel(QStringLiteral("SGA使用量"), sga), 7, 0);
    m_pnlSGAUsed2 = freePanel(sga, "pnlSGAUsed2");
    g->addWidget(m_pnlSGAUsed2, 7, 1);
    g->setColumnStretch(4, 1);
    layout->addWidget(sga);

    auto* pga = new QGroupBox(QStringLiteral(" PGA "), page);
    auto* pg = new QGridLayout(pga);
    sizeRow(pga, pg, 0, "集計PGAターゲット", "txtPGAAggregateTarget", "cmbPGAAggregateTarget", m_pga);
    m_btnPGAAggregateTarget = button(pga, "btnPGAAggregateTarget", [this] { OpenAdvice(2); });
    pg->addWidget(m_btnPGAAggregateTarget, 0, 3);
    pg->setColumnStretch(4, 1);
    layout->addWidget(pga);

    auto* all = new QGroupBox(QStringLiteral(" 全体 "), page);
    auto* ag = new QGridLayout(all);
    sizeRow(all, ag, 0, "メモリサイズ", "txtMemorySize", "cmbMemorySize", m_memory);
    sizeRow(all, ag, 1, "最大値", "txtMemoryMaxSize", "cmbMemoryMaxSize", m_memoryMax);
    ag->setColumnStretch(4, 1);
    layout->addWidget(all);

    auto* bottom = new QHBoxLayout;
    auto* kind = new QGroupBox(QStringLiteral("変更範囲"), page);
    kind->setObjectName(QStringLiteral("rdoKind"));
    auto* kindLayout = new QHBoxLayout(kind);
    m_rdoKind = new QButtonGroup(kind);
    int id = 0;
    for (const char* caption : {"全体", "SGA/PGA", "個別"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), kind);
        radio->setObjectName(QStringLiteral("rdoKind%1").arg(id));
        m_rdoKind->addButton(radio, id++);
        kindLayout->addWidget(radio);
    }
    connect(m_rdoKind, &QButtonGroup::idClicked, this, [this] { rdoKindClick(); });
    bottom->addWidget(kind);
    m_btnCommit = new QPushButton(QStringLiteral("設定値の変更"), page);
    m_btnCommit->setObjectName(QStringLiteral("btnCommit"));
    connect(m_btnCommit, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnCommitClick(); }); });
    bottom->addStretch(1);
    bottom->addWidget(m_btnCommit);
    layout->addLayout(bottom);
    layout->addStretch(1);
    return page;
}

void TfrmDB::ReloadMemory()
{
    TfrmObject* owner = Owner();
    SizeRow* rows[] = {&m_sharedPool, &m_bufferCache, &m_largePool, &m_javaPool, &m_sgaSize,
                       &m_imSize,     &m_pga,         &m_memory,    &m_memoryMax};
    for (SizeRow* row : rows)
        row->Edit->clear();
    m_pnlSharedPoolSize3->clear();
    m_pnlLargePoolSize3->clear();
    m_pnlJavaPoolSize3->clear();
    m_btnCommit->setEnabled(true);
    m_btnPGAAggregateTarget->setEnabled(owner->DBVer() >= 90000);

    bool failed = false;
    const auto step = [&](const QString& sql, const std::function<void(TqzQuery&)>& row) {
        TqzQuery* query = nullptr;
        try {
            query = owner->OpenSQL(sql);
            for (; !query->eof(); query->next())
                row(*query);
            query->close();
            return true;
        } catch (const EDatabaseError& e) {
            if (query)
                query->close();
            if (!e.isNative())
                throw;
            failed = true;
            return false;
        }
    };
    const auto fill = [](SizeRow& row, const QString& value) { SetSizeEdit(value, row.Edit, row.Unit); };
    const bool parameters = step(
        QStringLiteral("SELECT P.NAME, P.VALUE, P.ISSYS_MODIFIABLE, SP.VALUE FROM V$PARAMETER P LEFT JOIN "
                       "V$SPPARAMETER SP ON P.NAME = SP.NAME"),
        [&](TqzQuery& q) {
            const QString name = q.fields(0).asString();
            const QString value = q.fields(1).asString();
            if (name == QLatin1String("shared_pool_size")) {
                fill(m_sharedPool, value);
                m_btnSharedPoolSize->setEnabled(true);
            } else if (name == QLatin1String("db_cache_size")) {
                fill(m_bufferCache, value);
                m_btnBufferCacheSize->setEnabled(true);
            } else if (name == QLatin1String("large_pool_size")) {
                fill(m_largePool, value);
            } else if (name == QLatin1String("java_pool_size")) {
                fill(m_javaPool, value);
            } else if (name == QLatin1String("inmemory_size")) {
                fill(m_imSize, q.fields(3).asString());
            } else if (name == QLatin1String("pga_aggregate_target")) {
                fill(m_pga, value);
                if (m_rdoKind->checkedId() == 1)
                    m_btnPGAAggregateTarget->setEnabled(true);
            } else if (name == QLatin1String("sga_target")) {
                fill(m_sgaSize, value);
            }
        });
    if (!parameters) {
        m_btnSharedPoolSize->setEnabled(false);
        m_btnBufferCacheSize->setEnabled(false);
        m_btnPGAAggregateTarget->setEnabled(false);
    }
    if (m_bufferCache.Edit->text().isEmpty())
        step(QStringLiteral("SELECT SUM(VALUE) FROM V$SGA WHERE NAME = 'Database Buffers'"),
             [&](TqzQuery& q) { fill(m_bufferCache, q.fields(0).asString()); });
    m_btnSGASize->setEnabled(step(QStringLiteral("SELECT SUM(VALUE) FROM V$SGA"), [&](TqzQuery& q) {
        m_pnlSGAUsed2->setText(
            FormatTwoDecimals(static_cast<double>(q.fields(0).asLargeInt()) / static_cast<double>(SizeMB)) +
            QStringLiteral(" MB"));
    }));
    if (owner->DBVer() < 80000) {
        step(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT"), [&](TqzQuery& q) {
            if (q.fields(0).asString() == QLatin1String("free memory"))
                m_pnlSharedPoolSize3->setText(FreeText(q.fields(1).asLargeInt()));
        });
    } else {
        step(QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT"), [&](TqzQuery& q) {
            if (q.fields(1).asString() != QLatin1String("free memory"))
                return;
            const QString pool = q.fields(0).asString();
            QLabel* target = pool == QLatin1String("shared pool")  ? m_pnlSharedPoolSize3
                             : pool == QLatin1String("large pool") ? m_pnlLargePoolSize3
                             : pool == QLatin1String("java pool")  ? m_pnlJavaPoolSize3
                                                                   : nullptr;
            if (target)
                target->setText(FreeText(q.fields(2).asLargeInt()));
        });
    }
    if (owner->DBVer() >= 110000)
        step(QStringLiteral("SELECT NAME, VALUE FROM V$SPPARAMETER WHERE NAME IN ('memory_max_target', "
                            "'memory_target')"),
             [&](TqzQuery& q) {
                 const QString name = q.fields(0).asString();
                 if (name == QLatin1String("memory_target"))
                     fill(m_memory, q.fields(1).asString());
                 else if (name == QLatin1String("memory_max_target"))
                     fill(m_memoryMax, q.fields(1).asString());
             });
    for (SizeRow* row : rows) {
        row->Edit->Save();
        row->Unit->Save();
    }
    if (failed) {
        m_btnCommit->setEnabled(false);
        ShowPrivilegeWarning(kPrivilegeSomeValues);
    }
    rdoKindClick();
}

void TfrmDB::rdoKindClick()
{
    TfrmObject* owner = Owner();
    const int scope = m_rdoKind->checkedId();
    const auto enable = [](SizeRow& row, bool number, bool unit) {
        row.Edit->setEnabled(number);
        row.Unit->setEnabled(unit);
    };
    const bool on = m_btnCommit->isEnabled();
    const bool inMemory =
        on && scope == 2 && owner && owner->DBVerEx() > 12010001 && owner->G_wDBType() != dbtPDB;
    enable(m_memory, on && scope == 0, on && scope == 0);
    enable(m_memoryMax, on && scope == 0, on && scope == 0);
    enable(m_sgaSize, on && scope == 1, false);
    enable(m_pga, on && (scope == 1 || scope == 2), on && (scope == 1 || scope == 2));
    for (SizeRow* row : {&m_sharedPool, &m_bufferCache, &m_largePool, &m_javaPool})
        enable(*row, on && scope == 2, on && scope == 2);
    enable(m_imSize, inMemory, inMemory);
}

void TfrmDB::btnCommitClick()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const auto row = [](const SizeRow& r) {
        TqzMemoryRow out;
        out.Changed = r.Edit->IsChanged() || r.Unit->IsChanged();
        out.Value = r.Edit->text() + UnitLetter(r.Unit->currentText());
        return out;
    };
    TqzMemoryChange change;
    change.Scope = m_rdoKind->checkedId();
    change.MemoryMax = row(m_memoryMax);
    change.Memory = row(m_memory);
    change.Sga = row(m_sgaSize);
    change.Pga = row(m_pga);
    change.SharedPool = row(m_sharedPool);
    change.BufferCache = row(m_bufferCache);
    change.LargePool = row(m_largePool);
    change.JavaPool = row(m_javaPool);
    change.InMemory = row(m_imSize);
    change.InMemoryAllowed = owner->DBVerEx() > 12010001;
    const QStringList statements = MemoryStatements(change);
    try {
        for (const QString& sql : statements)
            owner->ExecuteSQL(sql);
    } catch (...) {
        // The page shows what the database holds now; then the error is reported.
        Reload(this);
        throw;
    }
    if (!statements.isEmpty())
        ShowMessageBox(
            change.Scope == 0
                ? QStringLiteral(
                      "設定値を変更しました。\r\n変更した内容はインスタンス再起動後に有効になります。")
                : QStringLiteral("設定値を変更しました。"),
            MB_OK | MB_ICONINFORMATION);
    Reload(this);
}

void TfrmDB::OpenAdvice(int which)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const SizeRow& row = which == 0 ? m_sharedPool : which == 1 ? m_bufferCache : m_pga;
    const qint64 bytes = static_cast<qint64>(row.Edit->ValueInt()) *
                         (row.Unit->currentIndex() < 0 ? 1 : UnitMultiplier(row.Unit->currentText()));
    if (which == 0)
        TfrmSharedAdvice::ShowWindow(owner, bytes);
    else if (which == 1)
        TfrmCacheAdvice::ShowWindow(owner, bytes);
    else
        TfrmPGAAdvice::ShowWindow(owner, bytes);
}

void TfrmDB::btnSGASizeClick()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    QList<TqzHintLine> lines;
    const auto read = [&](const QString& heading, const QString& sql) {
        lines.append({heading, QString(), false});
        TqzQuery* query = owner->OpenSQL(sql);
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{query};
        for (; !query->eof(); query->next())
            lines.append({query->fields(0).asString(), query->fields(1).asString(), true});
    };
    read(QStringLiteral("V$SGA値"), QStringLiteral("SELECT NAME, VALUE FROM V$SGA"));
    read(QStringLiteral("V$SGASTAT値"),
         QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool' ORDER BY NAME"));
    TfrmPerformHint::ShowWindow(this, lines);
}
