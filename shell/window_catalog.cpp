#include "shell/window_catalog.h"

#include "calc/audio/audio_window.h"
#include "calc/budget/budget_window.h"
#include "calc/disk/disk_window.h"
#include "calc/quick/quick_window.h"
#include "calc/resolution/resolution_window.h"
#include "calc/split/split_window.h"
#include "calc/video/video_window.h"
#include "toolkit/app_context.h"
#include "wav/wav_window.h"

void registerCalculatorWindows(const QuorvelWindowButtons& buttons, const EnableLauncher& enable, AppContext& context)
{
    AppContext* ctx = &context;
    enable(
        buttons.video, QStringLiteral("BitrateCalc"), [ctx] { return new VideoWindow(*ctx); }, false);
    enable(
        buttons.disk, QStringLiteral("HDCalc"), [ctx] { return new DiskWindow(*ctx); }, false);
    enable(
        buttons.audio, QStringLiteral("AudioCalc"), [ctx] { return new AudioWindow(*ctx); }, false);
    enable(
        buttons.split, QStringLiteral("AVISplit"), [ctx] { return new SplitWindow(*ctx); }, false);
    enable(
        buttons.budget, QStringLiteral("SizeBudget"), [ctx] { return new BudgetWindow(*ctx); }, false);
    enable(
        buttons.quick, QStringLiteral("QuickC"), [ctx] { return new QuickWindow(*ctx); }, false);
    // The resolution window and the normalizer use optional platform parts: guarded opening.
    enable(
        buttons.resolution, QStringLiteral("AspectRa"), [ctx] { return new ResolutionWindow(*ctx); }, true);
    enable(
        buttons.normalizer, QStringLiteral("WavNorm"), [ctx] { return new WavWindow(*ctx); }, true);
}
