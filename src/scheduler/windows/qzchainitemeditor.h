#pragma once

// The base of the editors of a chain's rules and steps: the item is named by the chain's
// owner, the chain and its own name. The chain owner and the chain name come from the chain
// editor and are never edited; the caption and the load name all three.

#include "scheduler/windows/qzjobeditor.h"

class TqzStrEdit;

class TqzChainItemEditor : public TqzJobEditor
{
    Q_OBJECT

public:
    TqzStrEdit* txtChainName() const { return m_txtChainName; }
    QString ChainName() const;
    void ChangedIsNew() override;

    // Opens the editor of class T (a rule or step editor) for the item of the chain (empty
    // name: a new one); an open window of that item comes to the front instead and the call
    // ends with the quiet stop.
    template <class T>
    static T* OpenItemEditor(TfrmObject& owner, const QString& chainSchema, const QString& chain,
                             const QString& name, TOpenMode mode)
    {
        AbortWhenOpen(T::staticMetaObject, T::Kind().Editor, owner, chainSchema,
                      name.isEmpty() ? QString() : chain + QLatin1Char('.') + name);
        auto* editor = new T(owner, chain);
        Launch(editor, chainSchema, name, mode);
        return editor;
    }

protected:
    TqzChainItemEditor(TfrmObject& owner, const TqzJobEditorKind& kind, const QString& chain);

    // A record of the kind for the library, filled with the chain's owner, the chain and the name.
    template <class Inf> Inf ItemRecord() const
    {
        auto inf = NamedRecord<Inf>();
        inf.sChainSchema = Schema();
        inf.sChainObject = ChainName();
        return inf;
    }
    // The scripts come whole from BuildScript; the source page is never shown.
    QString CreateText() override;
    QString AlterText() override;

    // Chain owner, chain name and item name.
    QStringList LoadParams() const override;
    // "owner.chain.name", as the caption and the messages name the item.
    QString ItemPath() const;
    // A script's lines as the execution window takes them: cut at CR LF, no empty last line.
    static QStringList ScriptLines(const QString& script);

private:
    TqzStrEdit* m_txtChainName = nullptr;
};
