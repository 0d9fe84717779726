#include "browser/objectreportwriters.h"

#include <map>

namespace {

std::map<int, TqzObjectReportWriter>& Writers()
{
    static std::map<int, TqzObjectReportWriter> writers;
    return writers;
}

} // namespace

void TqzObjectReportWriters::Register(int objectType, TqzObjectReportWriter writer)
{
    Writers()[objectType] = std::move(writer);
}

void TqzObjectReportWriters::Unregister(int objectType)
{
    Writers().erase(objectType);
}

const TqzObjectReportWriter* TqzObjectReportWriters::Find(int objectType)
{
    const auto it = Writers().find(objectType);
    return it == Writers().end() ? nullptr : &it->second;
}
