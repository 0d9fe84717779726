/*
 * Climbs the parent widgets from a frame to the nearest editor window, and goes from that window's
 * owner to the connection window; null passes through.
 */
#include "editors/table/framehost.h"

#include "browser/fobject.h"
#include "shell/qzforms.h"

TqzForm* FrameHostForm(const QWidget* frame)
{
    for (QWidget* w = frame ? frame->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TqzForm*>(w))
            return form;
    return nullptr;
}

TfrmObject* FrameObjectWindow(const TqzForm* host)
{
    IObjectWindow* owner = host ? host->OwnerForm() : nullptr;
    return owner ? dynamic_cast<TfrmObject*>(owner->Window()) : nullptr;
}
