#include "calc/resolution/resolution_window.h"

#include "calc/resolution/resolution.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

using namespace resolution;

namespace {

constexpr int kCustomTypedCharacters = 6;

// The statistics and their captions share a tool tip.
const char* const kPixelTip = "Total number of pixels in output video frame.";
const char* const kMacroblockTip = "Total number of macroblocks in output video frame. Applies to MPEG 4.";
const char* const kRatioTip = "Aspect ratio of the displayed resolution.";
const char* const kErrorTip = "An AR error of up to about 2% is considered negligible.";

const char* const kStandardTip = "Choose a standard film AR.";
const char* const kCustomTip = "Set a custom aspect ratio.";

QSlider* makeSlider(QWidget* parent, const char* name, const QString& toolTip)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setToolTip(toolTip);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

} // namespace

ResolutionWindow::ResolutionWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("AspectRa"));
    setWindowTitle(suiteWindowTitle("Resolution / Aspect Ratio Calc"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

void ResolutionWindow::buildControls()
{
    m_ratioFrame = new QGroupBox(QStringLiteral("Movie Aspect Ratio"), this);
    m_ratioFrame->setObjectName(QStringLiteral("Frame2"));
    const char* const optionCaptions[] = {"Free", "Standard:", "Custom:"};
    const char* const optionTips[] = {"No AR set. Unlocks the resolution sliders.", kStandardTip, kCustomTip};
    for (int i = 0; i < static_cast<int>(m_ratioMode.size()); ++i) {
        m_ratioMode[static_cast<std::size_t>(i)] =
            makeOption(m_ratioFrame, indexedName("AspectR", i), QString::fromLatin1(optionCaptions[i]),
                       QString::fromLatin1(optionTips[i]));
    }

    m_standardRatio = makeCombo(m_ratioFrame, "AR1", true, QString::fromLatin1(kStandardTip));
    for (int i = 0; i < static_cast<int>(kStandardAspects.size()); ++i)
        m_standardRatio->addItem(QString::fromLatin1(kStandardAspects[static_cast<std::size_t>(i)].text), i);
    // No item is chosen in the design, so that choosing any item, the first one too, shows its text.
    m_standardRatio->setCurrentIndex(-1);
    m_standardRatio->setEditText(QStringLiteral("16:9 (1.778:1)"));

    // The design ratio is written in the user's format, so that it reads back as 1.778.
    m_customRatio = makeField(m_ratioFrame, "AR2", toQt(plainText(1.778, m_context.format)),
                              QString::fromLatin1(kCustomTip), kCustomTypedCharacters);
    m_customRatioUnit = makeLabel(m_ratioFrame, QStringLiteral("Label3"), QStringLiteral(":1"));

    m_outputFrame = new QGroupBox(QStringLiteral("Output Video Settings"), this);
    m_outputFrame->setObjectName(QStringLiteral("Frame1"));
    m_stepCaption =
        makeLabel(m_outputFrame, QStringLiteral("IncrementCaption"), QStringLiteral("Resolution Increment:"));
    m_pixelStep = makeCombo(m_outputFrame, "MODUL", false, {});
    for (int increment : kIncrements)
        m_pixelStep->addItem(QString::number(increment), increment);

    m_widthCaption = makeLabel(m_outputFrame, QStringLiteral("WidthCaption"), QStringLiteral("Horizontal Resolution:"));
    m_widthSlider =
        makeSlider(m_outputFrame, "HRES", QStringLiteral("Slide to select the vertical horizontal resolution."));
    m_widthValue = makeLabel(m_outputFrame, QStringLiteral("HRESL"), QStringLiteral("720"));
    m_widthUnit = makeLabel(m_outputFrame, QStringLiteral("Label5"), QStringLiteral("px"));
    m_heightCaption = makeLabel(m_outputFrame, QStringLiteral("HeightCaption"), QStringLiteral("Vertical Resolution:"));
    m_heightSlider =
        makeSlider(m_outputFrame, "VRES", QStringLiteral("Slide to select the vertical vertical resolution."));
    m_heightValue = makeLabel(m_outputFrame, QStringLiteral("VRESL"), QStringLiteral("576"));
    m_heightUnit = makeLabel(m_outputFrame, QStringLiteral("Label6"), QStringLiteral("px"));

    m_statsPanel = new QFrame(m_outputFrame);
    m_statsPanel->setObjectName(QStringLiteral("Shape1"));
    m_statsPanel->setFrameShape(QFrame::StyledPanel);
    m_statsPanel->setFrameShadow(QFrame::Sunken);
    const QString pixelTip = QString::fromLatin1(kPixelTip);
    const QString macroblockTip = QString::fromLatin1(kMacroblockTip);
    const QString ratioTip = QString::fromLatin1(kRatioTip);
    const QString errorTip = QString::fromLatin1(kErrorTip);
    m_pixelCaption = makeLabel(m_statsPanel, QStringLiteral("PixelCaption"), QStringLiteral("Pixel Count:"), pixelTip);
    m_stats[0] = makeLabel(m_statsPanel, indexedName("Stats", 0), QStringLiteral("414720"), pixelTip);
    m_macroblockCaption =
        makeLabel(m_statsPanel, QStringLiteral("MacroblockCaption"), QStringLiteral("Macroblocks:"), macroblockTip);
    m_stats[1] = makeLabel(m_statsPanel, indexedName("Stats", 1), QStringLiteral("1620"), macroblockTip);
    m_ratioCaption = makeLabel(m_statsPanel, QStringLiteral("RatioCaption"), QStringLiteral("Aspect ratio:"), ratioTip);
    m_stats[4] = makeLabel(m_statsPanel, indexedName("Stats", 4), QStringLiteral("1.778"), ratioTip);
    m_ratioUnit = makeLabel(m_statsPanel, QStringLiteral("Label11"), QStringLiteral(":1"), ratioTip);
    m_errorCaption = makeLabel(m_statsPanel, QStringLiteral("ErrorCaption"), QStringLiteral("Aspect error:"), errorTip);
    m_stats[5] = makeLabel(m_statsPanel, indexedName("Stats", 5), QStringLiteral("0"), errorTip);
    for (QLabel* figure : {m_stats[0], m_stats[1], m_stats[4], m_stats[5], m_widthValue, m_heightValue})
        makeBold(figure);
}

void ResolutionWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QStringLiteral("0"));

    auto* ratios = new QGridLayout(m_ratioFrame);
    ratios->setHorizontalSpacing(8);
    ratios->addWidget(m_ratioMode[0], 0, 0);
    ratios->addWidget(m_ratioMode[1], 1, 0);
    ratios->addWidget(m_standardRatio, 1, 1, 1, 2);
    ratios->addWidget(m_ratioMode[2], 2, 0);
    // Room for the six typed characters and a little margin.
    m_customRatio->setFixedWidth(digit * 9 + 12);
    ratios->addWidget(m_customRatio, 2, 1);
    ratios->addWidget(m_customRatioUnit, 2, 2);
    ratios->setColumnStretch(3, 1);

    auto* output = new QGridLayout(m_outputFrame);
    output->setHorizontalSpacing(8);
    output->addWidget(m_stepCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    output->addWidget(m_pixelStep, 0, 1, Qt::AlignLeft);
    m_stepCaption->setBuddy(m_pixelStep);

    QFont bold = m_widthValue->font();
    const int valueWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("0000"));
    const struct {
        QLabel* caption;
        QSlider* slider;
        QLabel* value;
        QLabel* unit;
    } rows[] = {{m_widthCaption, m_widthSlider, m_widthValue, m_widthUnit},
                {m_heightCaption, m_heightSlider, m_heightValue, m_heightUnit}};
    int row = 1;
    for (const auto& r : rows) {
        r.caption->setBuddy(r.slider);
        r.slider->setMinimumWidth(digit * 36);
        r.value->setFixedWidth(valueWidth);
        r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        output->addWidget(r.caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        output->addWidget(r.slider, row, 1);
        output->addWidget(r.value, row, 2);
        output->addWidget(r.unit, row, 3);
        ++row;
    }
    output->setColumnStretch(1, 1);

    auto* figures = new QGridLayout(m_statsPanel);
    figures->setHorizontalSpacing(8);
    const int figureWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("-99.99%"));
    for (QLabel* figure : {m_stats[0], m_stats[1], m_stats[4], m_stats[5]})
        figure->setMinimumWidth(figureWidth);
    figures->addWidget(m_pixelCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(m_stats[0], 0, 1);
    figures->addWidget(m_macroblockCaption, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(m_stats[1], 1, 1);
    figures->setColumnMinimumWidth(2, digit * 2);
    figures->addWidget(m_ratioCaption, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    auto* ratioRow = new QHBoxLayout;
    ratioRow->setSpacing(0);
    ratioRow->addWidget(m_stats[4]);
    ratioRow->addWidget(m_ratioUnit);
    ratioRow->addStretch(1);
    m_stats[4]->setMinimumWidth(0);
    figures->addLayout(ratioRow, 0, 4);
    figures->addWidget(m_errorCaption, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(m_stats[5], 1, 4);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(4, 1);
    output->addWidget(m_statsPanel, row, 0, 1, 4);

    auto* main = new QVBoxLayout(this);
    main->addWidget(m_ratioFrame);
    main->addWidget(m_outputFrame);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void ResolutionWindow::bindEvents()
{
    for (int i = 0; i < static_cast<int>(m_ratioMode.size()); ++i)
        bindOption(m_ratioMode[static_cast<std::size_t>(i)], [this, i] { AspectR_Click(i); });
    // Typing into AR1's text part runs nothing; only choosing an item does.
    bindField(m_standardRatio, {.click = [this] { AR1_Click(); }});
    bindField(m_customRatio, {.change = [this] { AR2_Change(); }});
    bindField(m_pixelStep, {.click = [this] { MODUL_Click(); }});
    connect(m_widthSlider, &QSlider::valueChanged, this, [this] {
        if (!m_settingSlider)
            HRES_Change();
    });
    connect(m_heightSlider, &QSlider::valueChanged, this, [this] {
        if (!m_settingSlider)
            VRES_Change();
    });
}

void ResolutionWindow::load()
{
    Settings& s = m_context.settings;
    // A hand-edited file may hold a mode or a list index that has no option or item.
    s.AspectMode = validAspectMode(s.AspectMode);
    s.StdAspect = validStdAspect(s.StdAspect);

    m_sliderStep = kDefaultIncrement;
    m_targetAspect = 0;
    {
        const bool wasSetting = std::exchange(m_settingSlider, true);
        // The ranges are set in this order so that they are right whatever a slider held before.
        m_widthSlider->setMinimum(0);
        m_widthSlider->setMaximum(kWidthRange.maximum);
        m_widthSlider->setMinimum(kWidthRange.minimum);
        m_heightSlider->setMinimum(0);
        m_heightSlider->setMaximum(kHeightRange.maximum);
        m_heightSlider->setMinimum(kHeightRange.minimum);
        m_settingSlider = wasSetting;
    }
    setSliderSteps(m_widthSlider, m_sliderStep);
    setSliderSteps(m_heightSlider, m_sliderStep);
    setSlider(m_widthSlider, s.HorzRes);
    setSlider(m_heightSlider, s.VertRes);
    showHeight();
    showWidth();
    m_pixelStep->setCurrentIndex(m_pixelStep->findData(kDefaultIncrement));

    chooseItem(m_standardRatio, s.StdAspect);
    m_standardRatio->setEnabled(false);
    m_customRatio->setEnabled(false);
    setFieldText(m_customRatio, aspectText(s.CustomAspect, m_context.format));
    applyAspect();
    updateStats();
    // With "Custom:" the custom ratio field has the focus, also when its text did not change above.
    if (m_customRatio->isEnabled())
        m_customRatio->setFocus();
}

void ResolutionWindow::AspectR_Click(int)
{
    for (int i = 0; i < static_cast<int>(m_ratioMode.size()); ++i) {
        if (m_ratioMode[static_cast<std::size_t>(i)]->isChecked())
            m_context.settings.AspectMode = static_cast<short>(i);
    }
    applyAspect();
}

void ResolutionWindow::AR1_Click()
{
    const int index = m_standardRatio->currentIndex();
    if (index < 0)
        return;
    m_context.settings.StdAspect = static_cast<short>(index);
    // Whatever was typed into the text part, the chosen item's text is shown.
    setFieldText(m_standardRatio, kStandardAspects[static_cast<std::size_t>(index)].text);
    applyAspect();
    if (m_standardRatio->isEnabled())
        m_standardRatio->setFocus();
}

void ResolutionWindow::AR2_Change()
{
    // The cleaning's own rewrite of the text is part of this run, not a new one.
    if (m_cleaningAR2)
        return;
    m_cleaningAR2 = true;
    setFieldText(m_customRatio, cleanCustomAspect(fieldText(m_customRatio), m_context.format));
    m_cleaningAR2 = false;
    m_context.settings.CustomAspect = customAspectValue(fieldText(m_customRatio), m_context.format);
    applyAspect();
    if (m_customRatio->isEnabled())
        m_customRatio->setFocus();
}

void ResolutionWindow::MODUL_Click()
{
    const int increment = m_pixelStep->currentData().toInt();
    if (increment <= 0)
        return;
    m_sliderStep = static_cast<short>(increment);
    setSliderSteps(m_widthSlider, m_sliderStep);
    setSliderSteps(m_heightSlider, m_sliderStep);
    if (m_widthSlider->value() % m_sliderStep != 0) {
        setSlider(m_widthSlider, snapToIncrement(m_widthSlider->value(), m_sliderStep, kWidthRange));
        showWidth();
    }
    if (m_heightSlider->value() % m_sliderStep != 0) {
        setSlider(m_heightSlider, snapToIncrement(m_heightSlider->value(), m_sliderStep, kHeightRange));
        showHeight();
    }
    applyAspect();
}

void ResolutionWindow::HRES_Change()
{
    setSlider(m_widthSlider, snapToIncrement(m_widthSlider->value(), m_sliderStep, kWidthRange));
    if (const auto height = heightFromWidth(m_widthSlider->value(), m_targetAspect, m_sliderStep)) {
        setSlider(m_heightSlider, *height);
        showHeight();
    }
    showWidth();
    updateStats();
}

void ResolutionWindow::VRES_Change()
{
    setSlider(m_heightSlider, snapToIncrement(m_heightSlider->value(), m_sliderStep, kHeightRange));
    if (const auto width = widthFromHeight(m_heightSlider->value(), m_targetAspect, m_sliderStep)) {
        setSlider(m_widthSlider, *width);
        showWidth();
    }
    showHeight();
    updateStats();
}

void ResolutionWindow::applyAspect()
{
    Settings& s = m_context.settings;
    const short mode = validAspectMode(s.AspectMode);
    // Each ratio control is enabled only in its own mode. They are set once rather than disabled
    // and enabled again, so that a custom ratio being typed does not lose the focus on every key.
    m_standardRatio->setEnabled(mode == kAspectStandard);
    m_customRatio->setEnabled(mode == kAspectCustom);
    // Choosing an option that was not chosen runs its handler, which stores the mode and comes here.
    chooseOption(m_ratioMode[static_cast<std::size_t>(mode)]);
    switch (mode) {
    case kAspectFree: m_targetAspect = 0; break;
    case kAspectStandard: m_targetAspect = standardAspectValue(s.StdAspect, m_targetAspect); break;
    case kAspectCustom: m_targetAspect = customAspectValue(fieldText(m_customRatio), m_context.format); break;
    default: break;
    }
    // The width is never moved here.
    if (const auto height = heightFromWidth(m_widthSlider->value(), m_targetAspect, m_sliderStep)) {
        setSlider(m_heightSlider, *height);
        showHeight();
    }
    updateStats();
}

void ResolutionWindow::updateStats()
{
    const ResolutionStats stats =
        ::updateStats(m_widthSlider->value(), m_heightSlider->value(), m_targetAspect, m_context.format);
    setLabelText(m_stats[0], stats.pixels);
    setLabelText(m_stats[1], stats.macroblocks);
    setLabelText(m_stats[4], stats.ratio);
    setLabelText(m_stats[5], stats.error);
    // The chosen size is kept, so that the window reopens at it.
    m_context.settings.HorzRes = static_cast<short>(m_widthSlider->value());
    m_context.settings.VertRes = static_cast<short>(m_heightSlider->value());
}

void ResolutionWindow::setSlider(QSlider* slider, int value)
{
    const bool wasSetting = std::exchange(m_settingSlider, true);
    slider->setValue(value); // a value outside the range lands at its nearest end
    m_settingSlider = wasSetting;
}

void ResolutionWindow::setSliderSteps(QSlider* slider, int step)
{
    slider->setSingleStep(step);
    slider->setPageStep(step);
    slider->setTickInterval(step);
}

void ResolutionWindow::showWidth()
{
    setLabelText(m_widthValue, plainText(m_widthSlider->value(), m_context.format));
}

void ResolutionWindow::showHeight()
{
    setLabelText(m_heightValue, plainText(m_heightSlider->value(), m_context.format));
}
