/*
 * Decides from database and client version whether dictionary queries take names as literals.
 */
#include "editors/table/schemaquery.h"

namespace {

constexpr int kLiteralNamesVersion = 120100;
constexpr int kClientWideStrings = 900000000;

} // namespace

bool NamesAsLiterals(int dbVer, int ociVersion)
{
    return ociVersion >= kClientWideStrings && dbVer >= kLiteralNamesVersion;
}
