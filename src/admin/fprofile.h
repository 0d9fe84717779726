#pragma once

// The PROFILE editor: the sixteen resource and password limits of a profile, each a number,
// DEFAULT or UNLIMITED; creates, alters, drops, or re-runs the profile's DDL from the source
// page.

#include "admin/qzadmineditor.h"

#include <array>

class QGroupBox;
class QIODevice;
class TqzComboBox;

class TfrmProfile : public TqzAdminEditor
{
    Q_OBJECT

public:
    static constexpr int kLimitCount = 16;
    static const TqzEditorKind& EditorKind();
    // The editor of a profile (empty name: a new one); an open window of that profile comes
    // to the front instead and the call ends with the quiet stop.
    static TfrmProfile* Create(TfrmObject& owner, const QString& name, TOpenMode mode);
    // Writes the profile's CREATE PROFILE script; nothing for a profile that does not exist.
    static void GetScript(TfrmObject& owner, const QString& name, QIODevice& stream);

    // The limit boxes in statement order, and the box of a resource name.
    const std::array<TqzComboBox*, kLimitCount>& Limits() const { return m_limits; }
    TqzComboBox* Limit(const QString& resource) const;
    QGroupBox* grpPassword() const { return m_grpPassword; }

protected:
    void PrepareQueries() override;
    bool LoadDefine() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    QStringList DropLines() const override;
    QString ExistenceQuery() const override;
    QStringList DeleteOptions() const override;
    QString DeleteStatement(const QList<bool>& options) const override;

private:
    friend class TqzObjEditor;
    explicit TfrmProfile(TfrmObject& owner);
    void BuildDefinePage();
    // The limit lines of the boxes that pass the filter, in statement order.
    QStringList LimitLines(bool changedOnly) const;
    bool HasPasswordLimits() const;

    std::array<TqzComboBox*, kLimitCount> m_limits{};
    QGroupBox* m_grpPassword = nullptr;
    // The loaded PRIVATE_SGA was a byte count that no whole number of kilobytes gives: while
    // the box keeps it, it stands and is written in bytes.
    bool m_sgaInBytes = false;
};

// The PRIVATE_SGA limit as the box shows it, from the dictionary's byte count: kilobytes, or
// the bytes unchanged when they are not a whole number of kilobytes (then `inBytes`).
QString ProfileSgaText(const QString& bytes, bool* inBytes);
// The statement word of a PRIVATE_SGA box text: "K" after a whole number of kilobytes.
QString ProfileSgaValue(const QString& text, bool inBytes);
