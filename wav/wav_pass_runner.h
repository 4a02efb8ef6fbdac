#pragma once
// The one owner of the normalizer's running pass: the worker thread, the abort flag, the gate that
// holds the pass at its next check point while the abort question is open, and the outcome that
// waits to be collected. The peak scan and the normalization start, report, stop and finish through
// the same path. It knows nothing of windows: its owner gives it two callbacks, which the worker
// calls, and collects the outcome on its own thread when told that the pass has ended.
//
// A pass is running from its start until its outcome is collected (or it is stopped): while it
// runs no other starts. A pass that ends while the gate is held (the abort question is open) keeps
// its outcome until the gate opens again, so that the answer is given before the pass is reported.

#include "wav/loudness.h"
#include "wav/normalize.h"
#include "wav/pass_progress.h"
#include "wav/peak_scan.h"
#include "wav/samples.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class WavPassRunner {
public:
    enum class Pass { None, Scan, Normalize };

    // What a pass ended with: the result of its kind.
    struct Outcome {
        Pass pass = Pass::None;
        ScanResult scan; // when pass is Scan
        // When pass is Scan and the loudness was asked for: measured after a whole, good scan.
        std::optional<LoudnessResult> loudness;
        NormalizeResult normalize; // when pass is Normalize
    };

    struct Listener {
        // At each progress report, on the worker thread; the pass goes on when it returns (and the
        // gate is open).
        std::function<void(const ProgressReport&)> progress;
        // When the pass has ended, on the worker thread: the owner then calls collect() on its own.
        std::function<void()> ended;
    };

    explicit WavPassRunner(Listener listener);
    ~WavPassRunner(); // stops a running pass and waits for it
    WavPassRunner(const WavPassRunner&) = delete;
    WavPassRunner& operator=(const WavPassRunner&) = delete;

    // The clock of the passes started from now on (seconds); empty: the steady clock.
    void setClock(std::function<double()> clock);

    // The pass that runs, or None.
    Pass running() const { return m_pass; }
    bool busy() const { return m_pass != Pass::None; }

    // Start a pass on the worker thread; false (and nothing started) while another one runs.
    // With `loudness`, a scan that read the whole file is followed by the loudness measurement, in
    // the same pass (its progress runs from 0 again).
    bool startScan(const std::string& path, bool loudness = false);
    // The normalization maps the samples by `mapping`, which the runner keeps for the pass.
    bool startNormalize(NormalizeJob job, std::unique_ptr<SampleMapping> mapping);

    // The pass ends at its next check point (Abort during a scan).
    void requestAbort();

    // The abort question: hold() before asking makes the pass wait at its next check point;
    // answer() opens the gate again, and on Yes the pass ends at that check point, unless it has
    // ended meanwhile (then its result stands). Returns true when the pass has ended: collect()
    // now gives its outcome.
    void hold();
    bool answer(bool abort);
    bool held() const;

    // The outcome of a pass that has ended, after which nothing runs; nothing while the pass runs
    // or while the gate is held.
    std::optional<Outcome> collect();

    // Ends a running pass at its next check point (opening the gate), waits for it and returns its
    // outcome; an outcome with Pass::None when nothing ran.
    Outcome stop();

    // Waits until the worker stands at the held gate, at most `seconds`; true when it does. For
    // tests, which must know that the pass stands still while the question is open.
    bool waitUntilHeldAtGate(double seconds);

private:
    bool start(Pass pass, std::function<void(Outcome&, const PassControl&)> work);
    PassControl makeControl();
    void waitAtGate();
    void join();
    // The ended pass's outcome, taken once: after it nothing runs.
    Outcome takeOutcome();

    Listener m_listener;
    std::function<double()> m_clock;
    Pass m_pass = Pass::None; // the owner's thread only
    std::thread m_worker;
    AbortFlag m_abort{0};
    std::unique_ptr<SampleMapping> m_mapping; // the running normalization's

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    bool m_held = false;   // the gate is closed: the pass waits at its next check point
    bool m_atGate = false; // the worker waits at the gate now
    bool m_ended = false;  // the worker has stored the outcome
    Outcome m_outcome;
};
