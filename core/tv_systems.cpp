#include "core/tv_systems.h"

int knownTvSystem(int code)
{
    return (code >= 0 && code < static_cast<int>(kTvSystems.size())) ? code : kPalSystem;
}

double tvSystemFrameRate(int code)
{
    return kTvSystems[static_cast<std::size_t>(knownTvSystem(code))].frameRate;
}
