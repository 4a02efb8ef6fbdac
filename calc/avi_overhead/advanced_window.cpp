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

#include <vector>

namespace {

const char* const kPeriodTip = "Choose the same setting you are using when creating your AVIs";

// Per video system, in the order of kTvSystems: where its period is kept and where the overhead
// computation reads it.
constexpr std::array<double Settings::*, kTvSystems.size()> kStoredFrames{
    &Settings::InterlFrames1, &Settings::InterlFrames2, &Settings::InterlFrames3};
constexpr std::array<double OverheadControls::*, kTvSystems.size()> kControlFrames{
    &OverheadControls::Iframe1, &OverheadControls::Iframe2, &OverheadControls::Iframe3};

// The interleave option of a video system's frame period.
int frameOption(std::size_t system)
{
    return kInterlPal + static_cast<int>(system);
}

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
    const QString tip = QString::fromLatin1(kPeriodTip);
    m_periodOptions[kInterlByTime] =
        makeOption(m_interleavingFrame, indexedName("InterlOpt", kInterlByTime), QStringLiteral("Time (ms)"), tip);
    m_periodTime = makeField(m_interleavingFrame, "Itime", QStringLiteral("400"), tip);
    for (std::size_t system = 0; system < kTvSystems.size(); ++system) {
        const int option = frameOption(system);
        m_periodOptions[option] = makeOption(m_interleavingFrame, indexedName("InterlOpt", option),
                                             QString::fromLatin1(kTvSystems[system].rateCaption), tip);
        const QByteArray name = QByteArrayLiteral("Iframe") + QByteArray::number(static_cast<int>(system) + 1);
        m_periodFrames[system] = makeField(m_interleavingFrame, name.constData(), QStringLiteral("1"), tip);
    }
    const int width = fieldWidthForDigits(m_periodTime, 7);
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setFixedWidth(width);
    m_okButton = makeButton(this, "Command1", QStringLiteral("OK"));
    m_okButton->setAutoDefault(false);

    // Tab order: the boxes, each option followed by its field, OK.
    std::vector<QWidget*> order{m_frameOverhead, m_interleaveOverhead};
    for (int option = kInterlByTime; option <= kInterlNtscVideo; ++option)
        order.insert(order.end(), {m_periodOptions[option], periodField(option)});
    order.push_back(m_okButton);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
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
    for (std::size_t system = 0; system < kTvSystems.size(); ++system)
        setFieldText(m_periodFrames[system], plainText(s.*kStoredFrames[system], m_context.format));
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
    for (int option = kInterlByTime; option <= kInterlNtscVideo; ++option) {
        QLineEdit* field = periodField(option);
        bindField(field, {.gotFocus = [field] { focusSelect(field); }});
    }
    connect(m_okButton, &QPushButton::clicked, this, [this] { applyAndClose(); });
    // Escape closes the window as its close box does, without applying; Enter presses OK.
    bindWindowKeys(this, {}, m_okButton);
}

QLineEdit* AdvancedWindow::periodField(int option) const
{
    if (option == kInterlByTime)
        return m_periodTime;
    if (option >= kInterlPal && option <= kInterlNtscVideo)
        return m_periodFrames[static_cast<std::size_t>(tvSystemOfMode(static_cast<short>(option)))];
    return nullptr;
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
    for (QLineEdit* field : m_periodFrames)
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
    for (std::size_t system = 0; system < kTvSystems.size(); ++system)
        controls.*kControlFrames[system] = fieldNumber(fieldText(m_periodFrames[system]), format);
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

void AdvancedWindow::applyAndClose()
{
    Settings& s = m_context.settings;
    const NumberFormat& format = m_context.format;
    cleanUpPeriods();
    s.InterlTime = fieldNumber(fieldText(m_periodTime), format);
    for (std::size_t system = 0; system < kTvSystems.size(); ++system)
        s.*kStoredFrames[system] = fieldNumber(fieldText(m_periodFrames[system]), format);
    computeOverheads();

    // Only an open opener is refreshed: a closed one reads the new overheads from Settings when it
    // is opened again.
    if (auto* opener = qobject_cast<AdvancedOpener*>(m_context.windows.find(m_openerKind))) {
        opener->recompute();
        opener->setInterleavingIndicator(QString::fromStdString(indicatorText(s.VideoOverhead, s.InterleaveOverhead)));
    }
    close();
}
