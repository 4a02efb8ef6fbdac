#include "shell/window_catalog.h"

#include "toolkit/app_context.h"
#include "calc/audio/audio_window.h"
#include "calc/disk/disk_window.h"
#include "calc/quick/quick_window.h"
#include "calc/resolution/resolution_window.h"
#include "calc/split/split_window.h"
#include "calc/video/video_window.h"
#include "wav/wav_window.h"

void registerCalculatorWindows(const QuorvelWindowButtons& buttons, const EnableLauncher& enable, AppContext& context)
{
    AppContext* ctx = &context;
    enable(buttons.VideoBC, QStringLiteral("BitrateCalc"), [ctx] { return new BitrateCalcWindow(*ctx); }, false);
    enable(buttons.HDC, QStringLiteral("HDCalc"), [ctx] { return new HDCalcWindow(*ctx); }, false);
    enable(buttons.AudioBC, QStringLiteral("AudioCalc"), [ctx] { return new AudioCalcWindow(*ctx); }, false);
    enable(buttons.AVISplitC, QStringLiteral("AVISplit"), [ctx] { return new AVISplitWindow(*ctx); }, false);
    enable(buttons.QuickCon, QStringLiteral("QuickC"), [ctx] { return new QuickCWindow(*ctx); }, false);
    // The resolution window and the normalizer use optional platform parts: guarded opening.
    enable(buttons.RAR, QStringLiteral("AspectRa"), [ctx] { return new AspectRaWindow(*ctx); }, true);
    enable(buttons.Normalize, QStringLiteral("WavNorm"), [ctx] { return new WavNormWindow(*ctx); }, true);
}
