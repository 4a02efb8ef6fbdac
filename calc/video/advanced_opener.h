#pragma once
// The windows that open the overhead window ("Advanced"): its OK recomputes the opener through its
// public recompute and sets the opener's "ON"/"OFF" interleaving indicator. The video bitrate window
// is opener 1, the audio bitrate window opener 2 (AppContext::advancedOpener).

#include <QString>

class AdvancedOpener {
public:
    virtual ~AdvancedOpener() = default;
    virtual void recompute() = 0;
    virtual void setInterleavingIndicator(const QString& text) = 0; // the opener's Interl label
};
