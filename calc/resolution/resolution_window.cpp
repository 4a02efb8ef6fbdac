#include "calc/resolution/resolution_window.h"

#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "calc/resolution/resolution.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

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

AspectRaWindow::AspectRaWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("AspectRa"));
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : Resolution / Aspect Ratio Calc"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

void AspectRaWindow::buildControls()
{
    Frame2 = new QGroupBox(QStringLiteral("Movie Aspect Ratio"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    const char* const optionCaptions[] = {"Free", "Standard:", "Custom:"};
    const char* const optionTips[] = {"No AR set. Unlocks the resolution sliders.", kStandardTip, kCustomTip};
    for (int i = 0; i < static_cast<int>(AspectR.size()); ++i) {
        AspectR[static_cast<std::size_t>(i)] = makeOption(Frame2, indexedName("AspectR", i),
                                                          QString::fromLatin1(optionCaptions[i]),
                                                          QString::fromLatin1(optionTips[i]));
    }

    AR1 = makeCombo(Frame2, "AR1", true, QString::fromLatin1(kStandardTip));
    for (int i = 0; i < static_cast<int>(kStandardAspects.size()); ++i)
        AR1->addItem(QString::fromLatin1(kStandardAspects[static_cast<std::size_t>(i)].text), i);
    // No item is chosen in the design, so that choosing any item, the first one too, shows its text.
    AR1->setCurrentIndex(-1);
    AR1->setEditText(QStringLiteral("16:9 (1.778:1)"));

    // The design ratio is written in the user's format, so that it reads back as 1.778.
    AR2 = makeField(Frame2, "AR2", toQt(PlainText(1.778, m_context.format)), QString::fromLatin1(kCustomTip),
                    kCustomTypedCharacters);
    Label3 = makeLabel(Frame2, QStringLiteral("Label3"), QStringLiteral(":1"));

    Frame1 = new QGroupBox(QStringLiteral("Output Video Settings"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    incrementCaption = makeLabel(Frame1, QStringLiteral("IncrementCaption"), QStringLiteral("Resolution Increment:"));
    MODUL = makeCombo(Frame1, "MODUL", false, {});
    for (int increment : kIncrements)
        MODUL->addItem(QString::number(increment), increment);

    widthCaption = makeLabel(Frame1, QStringLiteral("WidthCaption"), QStringLiteral("Horizontal Resolution:"));
    HRES = makeSlider(Frame1, "HRES", QStringLiteral("Slide to select the vertical horizontal resolution."));
    HRESL = makeLabel(Frame1, QStringLiteral("HRESL"), QStringLiteral("720"));
    Label5 = makeLabel(Frame1, QStringLiteral("Label5"), QStringLiteral("px"));
    heightCaption = makeLabel(Frame1, QStringLiteral("HeightCaption"), QStringLiteral("Vertical Resolution:"));
    VRES = makeSlider(Frame1, "VRES", QStringLiteral("Slide to select the vertical vertical resolution."));
    VRESL = makeLabel(Frame1, QStringLiteral("VRESL"), QStringLiteral("576"));
    Label6 = makeLabel(Frame1, QStringLiteral("Label6"), QStringLiteral("px"));

    Shape1 = new QFrame(Frame1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::StyledPanel);
    Shape1->setFrameShadow(QFrame::Sunken);
    const QString pixelTip = QString::fromLatin1(kPixelTip);
    const QString macroblockTip = QString::fromLatin1(kMacroblockTip);
    const QString ratioTip = QString::fromLatin1(kRatioTip);
    const QString errorTip = QString::fromLatin1(kErrorTip);
    pixelCaption = makeLabel(Shape1, QStringLiteral("PixelCaption"), QStringLiteral("Pixel Count:"), pixelTip);
    Stats[0] = makeLabel(Shape1, indexedName("Stats", 0), QStringLiteral("414720"), pixelTip);
    macroblockCaption = makeLabel(Shape1, QStringLiteral("MacroblockCaption"), QStringLiteral("Macroblocks:"),
                                  macroblockTip);
    Stats[1] = makeLabel(Shape1, indexedName("Stats", 1), QStringLiteral("1620"), macroblockTip);
    ratioCaption = makeLabel(Shape1, QStringLiteral("RatioCaption"), QStringLiteral("Aspect ratio:"), ratioTip);
    Stats[4] = makeLabel(Shape1, indexedName("Stats", 4), QStringLiteral("1.778"), ratioTip);
    Label11 = makeLabel(Shape1, QStringLiteral("Label11"), QStringLiteral(":1"), ratioTip);
    errorCaption = makeLabel(Shape1, QStringLiteral("ErrorCaption"), QStringLiteral("Aspect error:"), errorTip);
    Stats[5] = makeLabel(Shape1, indexedName("Stats", 5), QStringLiteral("0"), errorTip);
    for (QLabel* figure : {Stats[0], Stats[1], Stats[4], Stats[5], HRESL, VRESL})
        makeBold(figure);
}

void AspectRaWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QStringLiteral("0"));

    auto* ratios = new QGridLayout(Frame2);
    ratios->setHorizontalSpacing(8);
    ratios->addWidget(AspectR[0], 0, 0);
    ratios->addWidget(AspectR[1], 1, 0);
    ratios->addWidget(AR1, 1, 1, 1, 2);
    ratios->addWidget(AspectR[2], 2, 0);
    // Room for the six typed characters and a little margin.
    AR2->setFixedWidth(digit * 9 + 12);
    ratios->addWidget(AR2, 2, 1);
    ratios->addWidget(Label3, 2, 2);
    ratios->setColumnStretch(3, 1);

    auto* output = new QGridLayout(Frame1);
    output->setHorizontalSpacing(8);
    output->addWidget(incrementCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    output->addWidget(MODUL, 0, 1, Qt::AlignLeft);
    incrementCaption->setBuddy(MODUL);

    QFont bold = HRESL->font();
    const int valueWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("0000"));
    const struct {
        QLabel* caption;
        QSlider* slider;
        QLabel* value;
        QLabel* unit;
    } rows[] = {{widthCaption, HRES, HRESL, Label5}, {heightCaption, VRES, VRESL, Label6}};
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

    auto* figures = new QGridLayout(Shape1);
    figures->setHorizontalSpacing(8);
    const int figureWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("-99.99%"));
    for (QLabel* figure : {Stats[0], Stats[1], Stats[4], Stats[5]})
        figure->setMinimumWidth(figureWidth);
    figures->addWidget(pixelCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(Stats[0], 0, 1);
    figures->addWidget(macroblockCaption, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(Stats[1], 1, 1);
    figures->setColumnMinimumWidth(2, digit * 2);
    figures->addWidget(ratioCaption, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    auto* ratioRow = new QHBoxLayout;
    ratioRow->setSpacing(0);
    ratioRow->addWidget(Stats[4]);
    ratioRow->addWidget(Label11);
    ratioRow->addStretch(1);
    Stats[4]->setMinimumWidth(0);
    figures->addLayout(ratioRow, 0, 4);
    figures->addWidget(errorCaption, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(Stats[5], 1, 4);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(4, 1);
    output->addWidget(Shape1, row, 0, 1, 4);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Frame2);
    main->addWidget(Frame1);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void AspectRaWindow::bindEvents()
{
    for (int i = 0; i < static_cast<int>(AspectR.size()); ++i)
        bindOption(AspectR[static_cast<std::size_t>(i)], [this, i] { AspectR_Click(i); });
    // Typing into AR1's text part runs nothing; only choosing an item does.
    bindField(AR1, {.click = [this] { AR1_Click(); }});
    bindField(AR2, {.change = [this] { AR2_Change(); }});
    bindField(MODUL, {.click = [this] { MODUL_Click(); }});
    connect(HRES, &QSlider::valueChanged, this, [this] {
        if (!m_settingSlider)
            HRES_Change();
    });
    connect(VRES, &QSlider::valueChanged, this, [this] {
        if (!m_settingSlider)
            VRES_Change();
    });
}

void AspectRaWindow::load()
{
    Settings& s = m_context.settings;
    // A hand-edited file may hold a mode or a list index that has no option or item.
    s.AspectMode = ValidAspectMode(s.AspectMode);
    s.StdAspect = ValidStdAspect(s.StdAspect);

    m_ResIncrement = kDefaultIncrement;
    m_TargetAspect = 0;
    {
        const bool wasSetting = std::exchange(m_settingSlider, true);
        // The ranges are set in this order so that they are right whatever a slider held before.
        HRES->setMinimum(0);
        HRES->setMaximum(kWidthRange.maximum);
        HRES->setMinimum(kWidthRange.minimum);
        VRES->setMinimum(0);
        VRES->setMaximum(kHeightRange.maximum);
        VRES->setMinimum(kHeightRange.minimum);
        m_settingSlider = wasSetting;
    }
    setSliderSteps(HRES, m_ResIncrement);
    setSliderSteps(VRES, m_ResIncrement);
    setSlider(HRES, s.HorzRes);
    setSlider(VRES, s.VertRes);
    showHeight();
    showWidth();
    MODUL->setCurrentIndex(MODUL->findData(kDefaultIncrement));

    chooseItem(AR1, s.StdAspect);
    AR1->setEnabled(false);
    AR2->setEnabled(false);
    setFieldText(AR2, AspectText(s.CustomAspect, m_context.format));
    ApplyAspect();
    UpdateStats();
    // With "Custom:" the custom ratio field has the focus, also when its text did not change above.
    if (AR2->isEnabled())
        AR2->setFocus();
}

void AspectRaWindow::AspectR_Click(int)
{
    for (int i = 0; i < static_cast<int>(AspectR.size()); ++i) {
        if (AspectR[static_cast<std::size_t>(i)]->isChecked())
            m_context.settings.AspectMode = static_cast<short>(i);
    }
    ApplyAspect();
}

void AspectRaWindow::AR1_Click()
{
    const int index = AR1->currentIndex();
    if (index < 0)
        return;
    m_context.settings.StdAspect = static_cast<short>(index);
    // Whatever was typed into the text part, the chosen item's text is shown.
    setFieldText(AR1, kStandardAspects[static_cast<std::size_t>(index)].text);
    ApplyAspect();
    if (AR1->isEnabled())
        AR1->setFocus();
}

void AspectRaWindow::AR2_Change()
{
    // The cleaning's own rewrite of the text is part of this run, not a new one.
    if (m_cleaningAR2)
        return;
    m_cleaningAR2 = true;
    setFieldText(AR2, CleanCustomAspect(fieldText(AR2), m_context.format));
    m_cleaningAR2 = false;
    m_context.settings.CustomAspect = CustomAspectValue(fieldText(AR2), m_context.format);
    ApplyAspect();
    if (AR2->isEnabled())
        AR2->setFocus();
}

void AspectRaWindow::MODUL_Click()
{
    const int increment = MODUL->currentData().toInt();
    if (increment <= 0)
        return;
    m_ResIncrement = static_cast<short>(increment);
    setSliderSteps(HRES, m_ResIncrement);
    setSliderSteps(VRES, m_ResIncrement);
    if (HRES->value() % m_ResIncrement != 0) {
        setSlider(HRES, SnapToIncrement(HRES->value(), m_ResIncrement, kWidthRange));
        showWidth();
    }
    if (VRES->value() % m_ResIncrement != 0) {
        setSlider(VRES, SnapToIncrement(VRES->value(), m_ResIncrement, kHeightRange));
        showHeight();
    }
    ApplyAspect();
}

void AspectRaWindow::HRES_Change()
{
    setSlider(HRES, SnapToIncrement(HRES->value(), m_ResIncrement, kWidthRange));
    if (const auto height = HeightFromWidth(HRES->value(), m_TargetAspect, m_ResIncrement)) {
        setSlider(VRES, *height);
        showHeight();
    }
    showWidth();
    UpdateStats();
}

void AspectRaWindow::VRES_Change()
{
    setSlider(VRES, SnapToIncrement(VRES->value(), m_ResIncrement, kHeightRange));
    if (const auto width = WidthFromHeight(VRES->value(), m_TargetAspect, m_ResIncrement)) {
        setSlider(HRES, *width);
        showWidth();
    }
    showHeight();
    UpdateStats();
}

void AspectRaWindow::ApplyAspect()
{
    Settings& s = m_context.settings;
    const short mode = ValidAspectMode(s.AspectMode);
    // Each ratio control is enabled only in its own mode. They are set once rather than disabled
    // and enabled again, so that a custom ratio being typed does not lose the focus on every key.
    AR1->setEnabled(mode == kAspectStandard);
    AR2->setEnabled(mode == kAspectCustom);
    // Choosing an option that was not chosen runs its handler, which stores the mode and comes here.
    chooseOption(AspectR[static_cast<std::size_t>(mode)]);
    switch (mode) {
    case kAspectFree:
        m_TargetAspect = 0;
        break;
    case kAspectStandard:
        m_TargetAspect = StandardAspectValue(s.StdAspect, m_TargetAspect);
        break;
    case kAspectCustom:
        m_TargetAspect = CustomAspectValue(fieldText(AR2), m_context.format);
        break;
    default:
        break;
    }
    // The width is never moved here.
    if (const auto height = HeightFromWidth(HRES->value(), m_TargetAspect, m_ResIncrement)) {
        setSlider(VRES, *height);
        showHeight();
    }
    UpdateStats();
}

void AspectRaWindow::UpdateStats()
{
    const ResolutionStats stats = ::UpdateStats(HRES->value(), VRES->value(), m_TargetAspect, m_context.format);
    setLabelText(Stats[0], stats.pixels);
    setLabelText(Stats[1], stats.macroblocks);
    setLabelText(Stats[4], stats.ratio);
    setLabelText(Stats[5], stats.error);
    // The chosen size is kept, so that the window reopens at it.
    m_context.settings.HorzRes = static_cast<short>(HRES->value());
    m_context.settings.VertRes = static_cast<short>(VRES->value());
}

void AspectRaWindow::setSlider(QSlider* slider, int value)
{
    const bool wasSetting = std::exchange(m_settingSlider, true);
    slider->setValue(value); // a value outside the range lands at its nearest end
    m_settingSlider = wasSetting;
}

void AspectRaWindow::setSliderSteps(QSlider* slider, int step)
{
    slider->setSingleStep(step);
    slider->setPageStep(step);
    slider->setTickInterval(step);
}

void AspectRaWindow::showWidth()
{
    setLabelText(HRESL, PlainText(HRES->value(), m_context.format));
}

void AspectRaWindow::showHeight()
{
    setLabelText(VRESL, PlainText(VRES->value(), m_context.format));
}
