/*
 * Takes the buttons, the launcher and the context and leaves all three untouched.
 */
#include "app/window_catalog.h"

#include "app/app_context.h"

void registerCalculatorWindows(const QuorvelWindowButtons& buttons, const EnableLauncher& enable, AppContext& context)
{
    (void)buttons;
    (void)enable;
    (void)context;
}
