#pragma once
// The running time typed as hours, minutes and seconds (the fields Time1, Time2, Time3) and their
// events, written once for every window that has them (the video bitrate window, the size budget
// window). Each edit tidies the three fields by the rules of core/time_fields.h; an edit that leaves
// its field filled sets the shared MovieLength to the running time (and the minutes field, where the
// window shows one) and recomputes the window.
//
// The window keeps its own fill-empty step for its other fields (run before the time is read) and
// its recompute, which asks secondsTyping() whether to leave the seconds as typed.

#include <QObject>

#include <functional>

class QLineEdit;
struct AppContext;
struct TimeFields;

class RunningTimeFields : public QObject {
    Q_OBJECT
public:
    // length: the window's field of the length in minutes (MLength), or nullptr where the length is
    // only the shared MovieLength. fillOtherFields: the window's fill-empty step for its other fields.
    RunningTimeFields(AppContext& context, QLineEdit* hours, QLineEdit* minutes, QLineEdit* seconds, QLineEdit* length,
                      std::function<void()> fillOtherFields, std::function<void()> recompute, QObject* parent);

    // True only while a key release in the seconds field is handled: the recompute then leaves the
    // seconds as typed.
    bool secondsTyping() const { return m_secondsTyping; }

    // For a window that keeps a running time of its own (any length, zero included while the
    // fields are typed): each edit hands the length in minutes to `store` instead of rewriting a
    // time of zero, and the shared MovieLength takes only a length of at least `shortestShared`.
    void keepOwnLength(std::function<void(double minutes)> store, double shortestShared);

private:
    TimeFields readTime() const;
    void writeTime(const TimeFields& time);
    void lengthFromTime();
    void completeTimeFields(int exempt);
    void chainIfFilled(const QLineEdit* field); // lengthFromTime when the field is not empty

    // Event handlers, in the order of the fields.
    void Time1_KeyPress();
    void Time1_KeyUp();
    void Time1_MouseDown();
    void Time1_GotFocus();
    void Time1_LostFocus();
    void Time2_KeyPress();
    void Time2_KeyUp();
    void Time2_MouseDown();
    void Time2_GotFocus();
    void Time2_LostFocus();
    void Time3_KeyPress();
    void Time3_KeyUp();
    void Time3_MouseDown();
    void Time3_MouseUp();
    void Time3_GotFocus();
    void Time3_LostFocus();

    AppContext& m_context;
    QLineEdit* m_hours;   // Time1
    QLineEdit* m_minutes; // Time2
    QLineEdit* m_seconds; // Time3
    QLineEdit* m_length;  // MLength, or nullptr
    std::function<void()> m_fillOtherFields;
    std::function<void()> m_recompute;
    std::function<void(double)> m_storeOwnLength; // empty: the length is MovieLength
    double m_shortestShared = 0;
    bool m_secondsTyping = false;
};
