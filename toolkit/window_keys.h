#pragma once
// The keys of a small window, as a dialog has them: Escape closes it (or does what the window says
// Escape means, such as answering "No"), and Enter presses the push button that has the focus, or
// else the window's default button, which is drawn as the default.

#include <functional>

class QPushButton;
class QWidget;

// escape: what Escape does; empty to close the window as its close box does. defaultButton: the
// button Enter presses when no push button has the focus; none when the window has no default.
void bindWindowKeys(QWidget* window, std::function<void()> escape = {}, QPushButton* defaultButton = nullptr);
