#pragma once

#include <QString>

#include <functional>

// The QtKeychain half of KeychainSecretStore: a library of its own (keychain/keychainjob.cpp),
// loaded when the secret store is first asked, so that QtKeychain stays out of the program's
// start. A plain function with a C name, found by name.

struct KeychainAnswer
{
    enum class Code { Ok, NotFound, Failed };
    Code code = Code::Ok;
    QString errorString;
    QString text; // what a read found
};

using KeychainAnswered = std::function<void(const KeychainAnswer&)>;

enum class KeychainJobKind { Read, Write, Remove };

// Starts one job on the secret service `service` for `key` (`secret` is written by a Write);
// `answered` is called exactly once on this thread, with the service's answer or, when none
// came within `timeoutMs`, with a failure. A late answer is dropped.
using KeychainStartFunction = void (*)(KeychainJobKind kind, const QString* service, const QString* key,
                                       const QString* secret, int timeoutMs, KeychainAnswered* answered);
inline constexpr char KeychainStartName[] = "qsKeychainStart";
