#pragma once

#include "common/qzreg.h"

#include <QString>

#include <vector>

// One row per stored option: where it is kept, how, its default and the field it fills.
// LoadOptions and SaveOptions walk these rows; nothing else names the stored values.
struct TqzOptionItem
{
    enum class Kind {
        Integer,
        Byte, // a one-byte enumeration stored as an Integer
        Bool,
        String,        // an empty stored text reads as the default
        Lines,         // a string list kept as one text, each line followed by CR LF
        DateTime,      // 8 bytes of binary data
        Password,      // a TqzToolPassword; an old value in the settings is scrambled
        PlainPassword, // a TqzToolPassword; an old value in the settings is plain
    };

    QString name;
    Kind kind = Kind::Integer;
    void* target = nullptr; // the field; its type follows from the kind
    int intDefault = 0;     // Integer, Byte and Bool
    QString stringDefault;  // String
    TDateTime dateDefault = 0;
    bool loadOnly = false; // read, never written
};

struct TqzOptionGroup
{
    QString subKey; // empty for the root itself
    std::vector<TqzOptionItem> items;
};

// Every stored option of the records and globals, group by group in loading order, with the
// defaults composed from the current folders.
std::vector<TqzOptionGroup> OptionGroups();

// The secret store key of a password option.
QString OptionSecretKey(const QString& subKey, const QString& name);
