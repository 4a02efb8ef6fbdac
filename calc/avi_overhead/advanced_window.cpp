#include "calc/avi_overhead/advanced_window.h"

#include "calc/avi_overhead/advanced_opener.h"
#include "calc/avi_overhead/overheads.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/window_keys.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const kPeriodTip = "Choose the same setting you are using when creating your AVIs";

} // namespace

AdvancedWindow* AdvancedWindow::openFor(AppContext& context, AdvancedOpener& opener)
{
    auto* window = qobject_cast<AdvancedWindow*>(
        context.windows.show(QStringLiteral("Advanced"), [&context] { return new AdvancedWindow(context); }));
    window->m_openerKind = opener.objectName();
    return window;
}

AdvancedWindow::AdvancedWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Advanced"));
    setWindowTitle(QStringLiteral("Advanced"));
    buildControls();
    layOut();
    // The controls take their state from Settings before their click handling is bound, so that
    // opening the window changes no overhead; OK recomputes them in any case.
    load();
    bindEvents();
}

void AdvancedWindow::buildControls()
{
    m_interleavingFrame = new QGroupBox(QStringLiteral("AVI Interleaving Settings"), this);
    m_interleavingFrame->setObjectName(QStringLiteral("Frame2"));
    m_frameOverhead = makeCheck(m_interleavingFrame, "VOver", QStringLiteral("Calc. video frame overhead"),
                                QStringLiteral("Enable this if you are encoding to AVI format"));
    m_interleaveOverhead = makeCheck(m_interleavingFrame, "AOver", QStringLiteral("Calc. A/V interleaving overhead"),
                                     QStringLiteral("Enable this if you are encoding to AVI format with audio"));
    const char* const captions[5] = {nullptr, "Time (ms)", "PAL 25 fps", "NTSC 23.976 fps", "NTSC 29.97 fps"};
    for (int i = 1; i <= 4; ++i) {
        m_periodOptions[i] = makeOption(m_interleavingFrame, indexedName("InterlOpt", i),
                                        QString::fromLatin1(captions[i]), QString::fromLatin1(kPeriodTip));
    }
    m_periodTime = makeField(m_interleavingFrame, "Itime", QStringLiteral("400"), QString::fromLatin1(kPeriodTip));
    m_periodPalFrames = makeField(m_interleavingFrame, "Iframe1", QStringLiteral("1"), QString::fromLatin1(kPeriodTip));
    m_periodFilmFrames =
        makeField(m_interleavingFrame, "Iframe2", QStringLiteral("1"), QString::fromLatin1(kPeriodTip));
    m_periodNtscFrames =
        makeField(m_interleavingFrame, "Iframe3", QStringLiteral("1"), QString::fromLatin1(kPeriodTip));
    const int width = fieldWidthForDigits(m_periodTime, 7);
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setFixedWidth(width);
    m_okButton = makeButton(this, "Command1", QStringLiteral("OK"));
    m_okButton->setAutoDefault(false);

    setTabOrder(m_frameOverhead, m_interleaveOverhead);
    setTabOrder(m_interleaveOverhead, m_periodOptions[1]);
    setTabOrder(m_periodOptions[1], m_periodTime);
    setTabOrder(m_periodTime, m_periodOptions[2]);
    setTabOrder(m_periodOptions[2], m_periodPalFrames);
    setTabOrder(m_periodPalFrames, m_periodOptions[3]);
    setTabOrder(m_periodOptions[3], m_periodFilmFrames);
    setTabOrder(m_periodFilmFrames, m_periodOptions[4]);
    setTabOrder(m_periodOptions[4], m_periodNtscFrames);
    setTabOrder(m_periodNtscFrames, m_okButton);
}

void AdvancedWindow::layOut()
{
    auto* frame = new QVBoxLayout(m_interleavingFrame);
    frame->addWidget(m_frameOverhead);
    frame->addWidget(m_interleaveOverhead);
    frame->addSpacing(4);
    frame->addWidget(new QLabel(QStringLiteral("Interleave audio every:"), m_interleavingFrame));
    auto* periods = new QGridLayout;
    periods->setContentsMargins(16, 0, 0, 0);
    for (int i = 1; i <= 4; ++i) {
        periods->addWidget(m_periodOptions[i], i - 1, 0);
        periods->addWidget(periodField(i), i - 1, 1);
    }
    periods->addWidget(new QLabel(QStringLiteral("(frames)"), m_interleavingFrame), 1, 2, 3, 1,
                       Qt::AlignLeft | Qt::AlignVCenter);
    periods->setColumnStretch(3, 1);
    frame->addLayout(periods);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);

    auto* window = new QVBoxLayout(this);
    window->addWidget(m_interleavingFrame);
    window->addLayout(buttons);
    window->setSizeConstraint(QLayout::SetFixedSize);
}

void AdvancedWindow::load()
{
    Settings& s = m_context.settings;
    s.InterlMode = openingInterlMode(s.InterlMode, s.TvSystem);
    m_frameOverhead->setChecked(s.VOverOn == 1);
    m_interleaveOverhead->setChecked(s.AOverOn == 1);
    m_periodOptions[s.InterlMode]->setChecked(true);
    setFieldText(m_periodTime, plainText(s.InterlTime, m_context.format));
    setFieldText(m_periodPalFrames, plainText(s.InterlFrames1, m_context.format));
    setFieldText(m_periodFilmFrames, plainText(s.InterlFrames2, m_context.format));
    setFieldText(m_periodNtscFrames, plainText(s.InterlFrames3, m_context.format));
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setEnabled(false);
    if (s.AOverOn == 1)
        enableInterleave();
    else
        disableInterleave();
}

void AdvancedWindow::bindEvents()
{
    bindCheck(m_frameOverhead, [this] { VOver_Click(); });
    bindCheck(m_interleaveOverhead, [this] { AOver_Click(); });
    for (int i = 1; i <= 4; ++i)
        bindOption(m_periodOptions[i], [this] { InterlOpt_Click(); });
    bindField(m_periodTime, {.gotFocus = [this] { Itime_GotFocus(); }});
    for (QLineEdit* field : {m_periodPalFrames, m_periodFilmFrames, m_periodNtscFrames})
        bindField(field, {.gotFocus = [this, field] { Iframe_GotFocus(field); }});
    connect(m_okButton, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Escape closes the window as its close box does, without applying; Enter presses OK.
    bindWindowKeys(this, {}, m_okButton);
}

QLineEdit* AdvancedWindow::periodField(int option) const
{
    switch (option) {
    case kInterlByTime: return m_periodTime;
    case kInterlPal: return m_periodPalFrames;
    case kInterlNtscFilm: return m_periodFilmFrames;
    case kInterlNtscVideo: return m_periodNtscFrames;
    default: return nullptr;
    }
}

int AdvancedWindow::chosenOption() const
{
    for (int i = 1; i <= 4; ++i) {
        if (m_periodOptions[i]->isChecked())
            return i;
    }
    return 0;
}

void AdvancedWindow::cleanUpPeriods()
{
    const NumberFormat& format = m_context.format;
    setFieldText(m_periodTime, cleanInterlTime(fieldText(m_periodTime), format));
    for (QLineEdit* field : {m_periodPalFrames, m_periodFilmFrames, m_periodNtscFrames})
        setFieldText(field, cleanInterlFrames(fieldText(field), format));
}

void AdvancedWindow::computeOverheads(bool testInterleaveBox)
{
    // The periods are cleaned up first, so that an empty field or a period of 0 divides nothing by 0.
    cleanUpPeriods();
    const NumberFormat& format = m_context.format;
    OverheadControls controls;
    controls.VOver = m_frameOverhead->isChecked();
    controls.AOver = m_interleaveOverhead->isChecked();
    controls.option = static_cast<short>(chosenOption());
    controls.Itime = fieldNumber(fieldText(m_periodTime), format);
    controls.Iframe1 = fieldNumber(fieldText(m_periodPalFrames), format);
    controls.Iframe2 = fieldNumber(fieldText(m_periodFilmFrames), format);
    controls.Iframe3 = fieldNumber(fieldText(m_periodNtscFrames), format);
    ::computeOverheads(m_context.settings, controls, testInterleaveBox);
    if ((!testInterleaveBox || controls.AOver) && periodField(controls.option))
        periodField(controls.option)->setEnabled(true);
}

void AdvancedWindow::disableInterleave()
{
    for (int i = 1; i <= 4; ++i) {
        m_periodOptions[i]->setEnabled(false);
        periodField(i)->setEnabled(false);
    }
}

void AdvancedWindow::enableInterleave()
{
    for (int i = 1; i <= 4; ++i)
        m_periodOptions[i]->setEnabled(true);
    if (QLineEdit* field = periodField(m_context.settings.InterlMode))
        field->setEnabled(true);
}

void AdvancedWindow::VOver_Click()
{
    m_context.settings.VOverOn = m_frameOverhead->isChecked() ? 1 : 0;
    computeOverheads();
}

void AdvancedWindow::AOver_Click()
{
    if (m_interleaveOverhead->isChecked()) {
        m_context.settings.AOverOn = 1;
        enableInterleave();
    } else {
        m_context.settings.AOverOn = 0;
        disableInterleave();
    }
    computeOverheads();
}

void AdvancedWindow::InterlOpt_Click()
{
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setEnabled(false);
    // Options can only be clicked while the interleaving box is ticked.
    computeOverheads(false);
}

void AdvancedWindow::Itime_GotFocus()
{
    focusSelect(m_periodTime);
}

void AdvancedWindow::Iframe_GotFocus(QLineEdit* field)
{
    focusSelect(field);
}

void AdvancedWindow::Command1_Click()
{
    Settings& s = m_context.settings;
    const NumberFormat& format = m_context.format;
    cleanUpPeriods();
    s.InterlTime = fieldNumber(fieldText(m_periodTime), format);
    s.InterlFrames1 = fieldNumber(fieldText(m_periodPalFrames), format);
    s.InterlFrames2 = fieldNumber(fieldText(m_periodFilmFrames), format);
    s.InterlFrames3 = fieldNumber(fieldText(m_periodNtscFrames), format);
    computeOverheads();

    // Only an open opener is refreshed: a closed one reads the new overheads from Settings when it
    // is opened again.
    if (auto* opener = qobject_cast<AdvancedOpener*>(m_context.windows.find(m_openerKind))) {
        opener->recompute();
        opener->setInterleavingIndicator(QString::fromStdString(indicatorText(s.VideoOverhead, s.InterleaveOverhead)));
    }
    close();
}
