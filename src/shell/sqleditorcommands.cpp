#include "shell/sqleditorcommands.h"

#include "editor/heditor.h"

namespace {

TqzSqlEditorFactory& Factory()
{
    static TqzSqlEditorFactory factory;
    return factory;
}

} // namespace

void SetSqlEditorFactory(TqzSqlEditorFactory factory)
{
    Factory() = std::move(factory);
}

TEditor* NewSqlEditor(QWidget* parent)
{
    return Factory() ? Factory()(parent) : new TEditor(parent);
}
