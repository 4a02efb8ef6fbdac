#include "shell/disabler_ui.h"

#include "core/disabler.h"
#include "toolkit/messages.h"

#include <QString>

void AdremoveClicked(QWidget* parent, RunRegistry& registry)
{
    if (!AskYesNo(parent, QString::fromLatin1(kGainQuestion)))
        return;
    const bool deleted = registry.DeleteRunValue(kGainHive, kGainRunKey, kGainValueName);
    ShowStyle6(parent, QString::fromStdString(DisableResultText(deleted)));
}
