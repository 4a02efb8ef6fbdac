#pragma once
// Files worked on in parallel by the command line: up to N worker threads, each taking the next
// file and running its passes (the engine's scan and normalization, each with its own buffers)
// through a PassControl of its own. The calling thread reports each file as it ends, draws the
// progress bar on a terminal (files done, bytes, rate, time left) and turns an interruption into the
// abort flag of every running pass, which then ends at its next check point. Files not started by
// then are not started.

#include "cli/subcommand.h"
#include "wav/pass_progress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cli {

// One file's passes as a worker runs them.
class FileRun {
public:
    // The control for the file's next pass, whose bytes the bar counts up to the file's length; the
    // passes before it count as done.
    const PassControl& nextPass();
    // The user has interrupted: the work stops before its next pass.
    bool interrupted() const;

private:
    friend class WavBatch;
    struct Slot;
    explicit FileRun(Slot& slot) : m_slot(slot) { }
    Slot& m_slot;
};

// The figures of the progress bar.
struct BatchProgress {
    std::size_t filesDone = 0;
    std::size_t files = 0;
    double bytesDone = 0; // of the files' bytes: a file at the second of its two passes is half done
    double bytes = 0;     // the files' bytes
    double seconds = 0;   // since the batch started
};
// The bar as one line of at most `width` characters: "[#####.....] 12/50 files  340.2/600.0 MB
// 120.5 MB/s  0:03 left" (megabytes of 1,048,576 bytes; no time left before anything is done).
// The figures when every file runs `passes` passes and `passBytesDone` of `passBytes` counts each
// pass of a file by the file's length: the bar counts the files' bytes, which all passes advance.
BatchProgress passProgress(std::size_t filesDone, std::size_t files, double passBytesDone, double passBytes, int passes,
                           double seconds);
std::string progressBarText(const BatchProgress& progress, std::size_t width);

class WavBatch {
public:
    // `fileBytes`: each file's length (0 for one that cannot be read); `passes`: how many passes
    // each file's work runs (for the bar).
    WavBatch(Session& session, std::vector<std::uint64_t> fileBytes, int passes, int workers);
    ~WavBatch();

    using Work = std::function<void(std::size_t file, FileRun& run)>;
    using Ended = std::function<void(std::size_t file)>;
    // Runs `work` for every file (on the workers) and `ended` for each as it ends (on this thread,
    // where the lines are written). A file that was never started because of an interruption is
    // neither worked on nor ended. Returns false when the user interrupted.
    bool run(const Work& work, const Ended& ended);

    // The seconds the last run took.
    double seconds() const { return m_seconds; }

    // The bar is drawn on `err` when it is a terminal; before a line is written on `out` the bar
    // is taken away, and it is drawn again after.
    void writeLine(const std::string& line);

private:
    struct State;
    Session& m_session;
    std::unique_ptr<State> m_state;
    double m_seconds = 0;
};

// Workers for -j when none is given: the processor's threads.
int defaultWorkers();

} // namespace cli
