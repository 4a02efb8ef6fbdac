#include "shell/disabler_ui.h"

#include "core/disabler.h"
#include "toolkit/messages.h"

#include <QString>

void disableAdvertisingComponent(QWidget* parent, RunRegistry& registry)
{
    if (!askYesNo(parent, QString::fromLatin1(kGainQuestion)))
        return;
    const bool deleted = registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName);
    showCancelRetryContinue(parent, QString::fromStdString(disableResultText(deleted)));
}
