#include "shell/window_catalog.h"

#include "calc/audio/audio_window.h"
#include "calc/budget/budget_window.h"
#include "calc/disk/disk_window.h"
#include "calc/quick/quick_window.h"
#include "calc/resolution/resolution_window.h"
#include "calc/split/split_window.h"
#ifdef QUORVEL_MEDIA
#include "calc/splitplan/split_plan_window.h"
#endif
#include "calc/video/video_window.h"
#include "toolkit/app_context.h"
#include "wav/wav_window.h"

namespace {

template <class Window>
QWidget* make(AppContext& context)
{
    return new Window(context);
}

} // namespace

const std::vector<WindowEntry>& windowCatalog()
{
    using enum LauncherFrame;
    static const std::vector<WindowEntry> entries{
        {"BitrateCalc", "VideoBC", Calculators, "video",
         "Calculate the DivX bitrate based on movie length and target size.", "", "Video bitrate calculator", false,
         make<VideoWindow>},
        {"HDCalc", "HDC", Calculators, "disk", "Calculate the space for the AVI and WAV, AC3 or MP3 files.", "",
         "Disk space calculator", false, make<DiskWindow>},
        {"AudioCalc", "AudioBC", Calculators, "audio",
         "Calculate the optimal MP3/WMA bitrate after encoding the video.", "", "Audio bitrate calculator", false,
         make<AudioWindow>},
        {"AspectRa", "RAR", Calculators, "resolution",
         "Calculate a suitable resolution for video based on the Aspect Ratio.", "",
         "Resolution and aspect ratio calculator", true, make<ResolutionWindow>},
        {"AVISplit", "AVISplitC", Calculators, "split",
         "Calculate which frames to delete for spliting the AVI to 2 or 3 parts.", "", "AVI splitting calculator",
         false, make<SplitWindow>},
        {"SizeBudget", "SizeBudgetC", Calculators, "budget",
         "Calculate the video bitrate that fills a disc or a size limit in MKV, MP4, TS or AVI.", "",
         "Size budget calculator", false, make<BudgetWindow>},
#ifdef QUORVEL_MEDIA
        {"SplitPlan", "SplitPlanC", Calculators, "splitplan",
         "Plan where to cut a movie at its key frames so that every part fits a size cap.", "", "Split planner", false,
         make<SplitPlanWindow>},
#endif
        {"QuickC", "QuickCon", Calculators, nullptr, "Quick Converter", "", "", false, make<QuickWindow>},
        {"WavNorm", "Normalize", Tools, "normalize", "", "Easily normalize any 16bit PCM WAV file", "WAV normalizer",
         true, make<WavWindow>},
    };
    return entries;
}
