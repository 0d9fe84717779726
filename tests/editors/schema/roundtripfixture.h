#pragma once

// Statements an editor writes, run on the sample database as a user's script runs them, for
// tests that read the result back through the editor's own loader.

#include "editorfixture.h"

#include "platform/db/qzdberror.h"

class RoundTripFixture : public SchemaEditorFixture
{
protected:
    // Runs the blocks of `lines` (separated by "/") as `user`; the first error fails the test
    // with the block's text and Oracle's message.
    ::testing::AssertionResult Run(const QString& user, const QStringList& lines)
    {
        auto session = Open(user);
        QStringList block;
        const auto run = [&]() -> ::testing::AssertionResult {
            const QString text = block.join(QLatin1Char('\n'));
            block.clear();
            if (text.trimmed().isEmpty())
                return ::testing::AssertionSuccess();
            try {
                session->ExecuteSQL(text);
            } catch (const EDatabaseError& e) {
                return ::testing::AssertionFailure() << text.toStdString() << "\n"
                                                     << e.message().toStdString();
            }
            return ::testing::AssertionSuccess();
        };
        for (const QString& line : lines) {
            if (line.trimmed() != QLatin1String("/")) {
                block << line;
                continue;
            }
            if (auto result = run(); !result)
                return result;
        }
        return run();
    }
    // Statements that prepare a case: whatever fails (an object that is not there to drop) is
    // of no interest.
    void Prepare(const QString& user, const QStringList& statements)
    {
        auto session = Open(user);
        for (const QString& statement : statements) {
            try {
                session->ExecuteSQL(statement);
            } catch (const EDatabaseError&) {
            }
        }
    }
};
