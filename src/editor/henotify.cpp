#include "editor/henotify.h"

#include "platform/settings/settingsstore.h"

#include <QDataStream>
#include <QIODevice>
#include <QSettings>

#include <algorithm>

void TNotifyPersistent::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TNotifyPersistent::BeginUpdate()
{
    ++FUpdateCount;
}

void TNotifyPersistent::EndUpdate()
{
    --FUpdateCount;
    Changed();
}

void TNotifyPersistent::ChangedProc(TEditorObject* Sender)
{
    if (Sender != this)
        Changed();
}

void TMethodList::Remove(const TNotifyMethod& Method)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (FItems[size_t(i)].SameAs(Method)) {
            FItems.erase(FItems.begin() + i);
            return;
        }
    }
}

void TNotifyEventList::Changed()
{
    if (FUpdateCount != 0)
        return;
    // A handler may remove itself; walk a copy.
    std::vector<TNotifyEvent> handlers;
    for (int i = 0; i < FList.Count(); ++i)
        handlers.push_back(FList[i].Invoke);
    for (const auto& h : handlers)
        h(FOwner);
}

void TCollectionItem::Changed()
{
    if (FCollection)
        FCollection->Update(this);
}

void TNotifyCollection::Delete(int Index)
{
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TNotifyCollection::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

void TNotifyCollection::EndUpdate()
{
    if (--FUpdateCount == 0)
        Update(nullptr);
}

void TNotifyCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TNotifyCollection::Update(TCollectionItem*)
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TNotifyCollection::ChangedProc(TEditorObject* Sender)
{
    if (Sender != this)
        Changed();
}

TCollectionItem* TNotifyCollection::AddItem(std::unique_ptr<TCollectionItem> item)
{
    FItems.push_back(std::move(item));
    Changed();
    return FItems.back().get();
}

// --- property streams ---

QByteArray TStoreComponent::SaveToStream() const
{
    QVariantMap props;
    WriteProperties(props);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << props;
    return bytes;
}

void TStoreComponent::LoadFromStream(const QByteArray& Stream)
{
    QDataStream in(Stream);
    in.setVersion(QDataStream::Qt_6_4);
    QVariantMap props;
    in >> props;
    if (in.status() != QDataStream::Ok)
        return; // a damaged stream leaves the component as it was
    ReadProperties(props);
}

void TStoreComponent::ReadIni(const QString& IniFileName, const QString& Section, const QString& Ident)
{
    const QByteArray stream = ReadStreamFromIni(IniFileName, Section, Ident);
    if (!stream.isEmpty())
        LoadFromStream(stream);
}

void TStoreComponent::WriteIni(const QString& IniFileName, const QString& Section, const QString& Ident) const
{
    WriteStreamToIni(SaveToStream(), IniFileName, Section, Ident);
}

void TStoreComponent::ReadReg(const QString& Root, const QString& Section, const QString& Ident)
{
    const QByteArray stream = ReadStreamFromReg(Root, Section, Ident);
    if (!stream.isEmpty())
        LoadFromStream(stream);
}

void TStoreComponent::WriteReg(const QString& Root, const QString& Section, const QString& Ident) const
{
    WriteStreamToReg(SaveToStream(), Root, Section, Ident);
}

namespace {

bool BeforeCaseInsensitive(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

void SortCaseInsensitive(QStringList& List)
{
    // Lists come in order or nearly so (stored lists are saved sorted; the built-in reserved
    // words have one pair out of place), and the reserved words are sorted at every start: the
    // few entries out of place are moved back one by one, each to after its equals, so that
    // such a list costs one comparison per entry. A list with more out of place is sorted.
    constexpr int kMovesBeforeSorting = 16;
    int moves = 0;
    for (auto it = List.begin(); it != List.end(); ++it) {
        if (it == List.begin() || !BeforeCaseInsensitive(*it, *(it - 1)))
            continue;
        if (++moves > kMovesBeforeSorting) {
            std::stable_sort(List.begin(), List.end(), BeforeCaseInsensitive);
            return;
        }
        const auto place = std::upper_bound(List.begin(), it, *it, BeforeCaseInsensitive);
        std::rotate(place, it, it + 1);
    }
}

QStringList SortedCaseInsensitive(const QStringList& List)
{
    QStringList result = List;
    SortCaseInsensitive(result);
    auto last = std::unique(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    });
    result.erase(last, result.end());
    return result;
}

bool SortedContains(const QStringList& SortedList, const QString& Value)
{
    auto it =
        std::lower_bound(SortedList.begin(), SortedList.end(), Value, [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    return it != SortedList.end() && it->compare(Value, Qt::CaseInsensitive) == 0;
}

TFileExtComponent::TFileExtComponent()
    : FFileExtList(CreateFileExtList())
{
}

void TFileExtComponent::SetFileExtList(const QStringList& Value)
{
    FFileExtList = SortedCaseInsensitive(Value);
}

bool TFileExtComponent::HasExt(const QString& FileExt) const
{
    return SortedContains(FFileExtList, FileExt);
}

void TFileExtComponent::WriteProperties(QVariantMap& Properties) const
{
    Properties.insert(QStringLiteral("FileExtList"), FFileExtList);
}

void TFileExtComponent::ReadProperties(const QVariantMap& Properties)
{
    if (Properties.contains(QStringLiteral("FileExtList")))
        SetFileExtList(Properties.value(QStringLiteral("FileExtList")).toStringList());
}

// --- hex lines in ini files, binary values in the registry ---

void StreamToHexStrings(const QByteArray& Stream, QStringList& Lines)
{
    Lines.clear();
    const QByteArray hex = Stream.toHex().toUpper();
    for (qsizetype i = 0; i < hex.size(); i += 64)
        Lines.append(QString::fromLatin1(hex.mid(i, 64)));
}

static int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QByteArray HexStringsToStream(const QStringList& Lines)
{
    QByteArray out;
    for (const QString& line : Lines) {
        // Pairs from the start; a last single digit stands alone; a malformed pair is 0.
        for (qsizetype i = 0; i < line.size(); i += 2) {
            int value = 0;
            for (qsizetype k = i; k < std::min(i + 2, line.size()); ++k) {
                const int d = HexValue(line.at(k));
                if (d < 0) {
                    value = 0;
                    break;
                }
                value = value * 16 + d;
            }
            out.append(char(value));
        }
    }
    return out;
}

void WriteStreamToIni(const QByteArray& Stream, const QString& FileName, const QString& Section,
                      const QString& Ident)
{
    QStringList lines;
    StreamToHexStrings(Stream, lines);
    QSettings ini(FileName, QSettings::IniFormat);
    ini.beginGroup(Section);
    bool ok = false;
    int oldCount = ini.value(Ident + QStringLiteral("_c"), QStringLiteral("0")).toString().toInt(&ok);
    if (!ok)
        oldCount = 0;
    const int newCount = int(lines.size());
    if (newCount < oldCount) {
        for (int n = oldCount - 1; n >= newCount; --n)
            ini.remove(Ident + QStringLiteral("_d") + QString::number(n));
        if (newCount == 0)
            ini.remove(Ident + QStringLiteral("_c"));
    }
    if (newCount > 0) {
        ini.setValue(Ident + QStringLiteral("_c"), QString::number(newCount));
        for (int n = 0; n < newCount; ++n)
            ini.setValue(Ident + QStringLiteral("_d") + QString::number(n), lines[n]);
    }
    ini.endGroup();
    ini.sync();
}

QByteArray ReadStreamFromIni(const QString& FileName, const QString& Section, const QString& Ident)
{
    QSettings ini(FileName, QSettings::IniFormat);
    ini.beginGroup(Section);
    bool ok = false;
    const int count = ini.value(Ident + QStringLiteral("_c"), QStringLiteral("0")).toString().toInt(&ok);
    if (!ok || count < 1)
        return {};
    QStringList lines;
    for (int n = 0; n < count; ++n)
        lines.append(ini.value(Ident + QStringLiteral("_d") + QString::number(n)).toString());
    return HexStringsToStream(lines);
}

static QString JoinKey(const QString& Root, const QString& Key)
{
    return Root + QLatin1Char('\\') + Key;
}

void WriteStreamToReg(const QByteArray& Stream, const QString& Root, const QString& Key, const QString& Name)
{
    SettingsStore& store = SettingsStore::currentUser();
    if (!store.createKey(JoinKey(Root, Key)))
        return;
    store.setValue(JoinKey(Root, Key), Name, SettingsValue::fromBinary(Stream));
}

QByteArray ReadStreamFromReg(const QString& Root, const QString& Key, const QString& Name)
{
    const SettingsStore& store = SettingsStore::currentUser();
    const auto value = store.value(JoinKey(Root, Key), Name);
    if (!value || value->kind != SettingsValueKind::Binary)
        return {};
    return value->binary;
}
