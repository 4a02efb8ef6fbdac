#pragma once
// The main window's Adremove button: asks before touching anything, then deletes the advertising
// component's Run value and shows the outcome (style 6, titled "Quorvel"). Answering No opens no
// registry key at all.

class QWidget;
class RunRegistry;

void disableAdvertisingComponent(QWidget* parent, RunRegistry& registry);
