#pragma once
// Change notification and persistence bases of the editor's settings objects.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Root of the editor's settings objects, so that a notification can name its sender.
class TEditorObject
{
public:
    virtual ~TEditorObject() = default;
};

using TNotifyEvent = std::function<void(TEditorObject* Sender)>;

class TNotifyPersistent : public TEditorObject
{
public:
    TNotifyEvent OnChange;

    virtual void Changed();
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // Wire this to the OnChange of owned objects.
    virtual void ChangedProc(TEditorObject* Sender);
    int UpdateCount() const { return FUpdateCount; }

protected:
    // Stores a changed value and reports the change; an equal value changes nothing.
    template <class T> void SetField(T& Field, const std::type_identity_t<T>& Value)
    {
        if (Field != Value) {
            Field = Value;
            Changed();
        }
    }

    int FUpdateCount = 0;
};

// A method bound to an object, comparable by object and member function so that it can be
// removed again.
struct TNotifyMethod
{
    const void* Data = nullptr;
    std::array<unsigned char, 16> Code{};
    TNotifyEvent Invoke;

    bool SameAs(const TNotifyMethod& other) const { return Data == other.Data && Code == other.Code; }
};

template <class T> TNotifyMethod NotifyMethod(T* object, void (T::*method)(TEditorObject*))
{
    static_assert(sizeof(method) <= 16);
    TNotifyMethod m;
    m.Data = object;
    std::memcpy(m.Code.data(), &method, sizeof(method));
    m.Invoke = [object, method](TEditorObject* sender) { (object->*method)(sender); };
    return m;
}

class TMethodList
{
public:
    void Add(const TNotifyMethod& Method) { FItems.push_back(Method); }
    // Removes the last entry equal to Method; nothing when none is.
    void Remove(const TNotifyMethod& Method);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TNotifyMethod& operator[](int i) const { return FItems[size_t(i)]; }

private:
    std::vector<TNotifyMethod> FItems;
};

// Fans one change out to every registered handler, with the owner as the sender.
class TNotifyEventList : public TNotifyPersistent
{
public:
    explicit TNotifyEventList(TEditorObject* AOwner)
        : FOwner(AOwner)
    {
    }

    void Changed() override;
    virtual void Add(const TNotifyMethod& Event) { FList.Add(Event); }
    virtual void Remove(const TNotifyMethod& Event) { FList.Remove(Event); }
    int Count() const { return FList.Count(); }

private:
    TMethodList FList;
    TEditorObject* FOwner;
};

class TNotifyCollection;

class TCollectionItem : public TEditorObject
{
public:
    explicit TCollectionItem(TNotifyCollection* Collection)
        : FCollection(Collection)
    {
    }
    TNotifyCollection* Collection() const { return FCollection; }
    virtual void Assign(const TCollectionItem& Source) = 0;

protected:
    void Changed();

private:
    TNotifyCollection* FCollection;
};

// A collection whose every change (item added, removed or changed) fires OnChange once,
// or once at the end of a BeginUpdate/EndUpdate batch.
class TNotifyCollection : public TEditorObject
{
public:
    explicit TNotifyCollection(TEditorObject* Owner = nullptr)
        : FOwner(Owner)
    {
    }

    TNotifyEvent OnChange;
    TEditorObject* Owner() const { return FOwner; }

    int Count() const { return int(FItems.size()); }
    TCollectionItem* Item(int Index) const { return FItems.at(size_t(Index)).get(); }
    void Delete(int Index);
    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();
    virtual void Update(TCollectionItem* Item);
    virtual void ChangedProc(TEditorObject* Sender);

protected:
    TCollectionItem* AddItem(std::unique_ptr<TCollectionItem> item);

private:
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
    TEditorObject* FOwner;
    int FUpdateCount = 0;
};

// A component that saves its published properties to an ini file or the registry.
class TStoreComponent : public TEditorObject
{
public:
    void ReadIni(const QString& IniFileName, const QString& Section, const QString& Ident);
    void WriteIni(const QString& IniFileName, const QString& Section, const QString& Ident) const;
    void ReadReg(const QString& Root, const QString& Section, const QString& Ident);
    void WriteReg(const QString& Root, const QString& Section, const QString& Ident) const;

    // The property stream: every published property by name.
    QByteArray SaveToStream() const;
    void LoadFromStream(const QByteArray& Stream);

protected:
    virtual void WriteProperties(QVariantMap& Properties) const = 0;
    virtual void ReadProperties(const QVariantMap& Properties) = 0;
};

class TFileExtComponent : public TStoreComponent
{
public:
    TFileExtComponent();

    // Sorted, duplicates ignored, compared without regard to case.
    static QStringList CreateFileExtList() { return {}; }
    const QStringList& FileExtList() const { return FFileExtList; }
    virtual void SetFileExtList(const QStringList& Value);
    virtual bool HasExt(const QString& FileExt) const;

protected:
    void WriteProperties(QVariantMap& Properties) const override;
    void ReadProperties(const QVariantMap& Properties) override;

private:
    QStringList FFileExtList;
};

// Sorts without regard to case, keeping the order of entries that differ only in case.
void SortCaseInsensitive(QStringList& List);
// Sorts and removes duplicates the way the lists above keep their entries.
QStringList SortedCaseInsensitive(const QStringList& List);
bool SortedContains(const QStringList& SortedList, const QString& Value);

void StreamToHexStrings(const QByteArray& Stream, QStringList& Lines);
QByteArray HexStringsToStream(const QStringList& Lines);
void WriteStreamToIni(const QByteArray& Stream, const QString& FileName, const QString& Section,
                      const QString& Ident);
QByteArray ReadStreamFromIni(const QString& FileName, const QString& Section, const QString& Ident);
// Root is a key path under the current user's settings; Key a subkey, Name the value.
void WriteStreamToReg(const QByteArray& Stream, const QString& Root, const QString& Key, const QString& Name);
QByteArray ReadStreamFromReg(const QString& Root, const QString& Key, const QString& Name);
