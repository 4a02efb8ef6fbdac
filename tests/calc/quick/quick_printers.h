#pragma once
// Readable failure messages for the converter's field records.

#include "calc/quick/size_units.h"
#include "calc/quick/time_frames.h"

#include <ostream>

// Beside the records, where GoogleTest looks for them.
namespace quick {

inline void PrintTo(const QuickTimeFields& f, std::ostream* os)
{
    *os << '"' << f.Time1 << "\" : \"" << f.Time2 << "\" : \"" << f.Time3 << "\" | Min \"" << f.Min << "\" | Frames \""
        << f.Frames << '"';
}

inline void PrintTo(const QuickSizeFields& f, std::ostream* os)
{
    *os << "B \"" << f.B << "\" | KB \"" << f.KB << "\" | MB \"" << f.MB << "\" | GB \"" << f.GB << '"';
}

} // namespace quick
