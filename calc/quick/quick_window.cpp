#include "calc/quick/quick_window.h"

#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace quick;

namespace {

// The converter selects more of a field on focus than the other windows, for its long byte counts.
constexpr int kFocusSelection = 20;

constexpr int kHoursTyped = 2;
constexpr int kMinutesTyped = 2;
constexpr int kSecondsTyped = 5;
constexpr int kMinTyped = 8;

// The key press steps run for keys that put a character into the text, Backspace included; keys
// that only move the caret or the focus, or change modifiers, run nothing.
bool producesCharacter(int key)
{
    return key < Qt::Key_Escape || key == Qt::Key_Backspace;
}

} // namespace

QuickWindow::QuickWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("QuickC"));
    setWindowTitle(suiteWindowTitle("Quick Convert"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

void QuickWindow::buildControls()
{
    m_timeFrame = new QGroupBox(QStringLiteral("Time / Frames"), this);
    m_timeFrame->setObjectName(QStringLiteral("Frame2"));
    m_tvSystem = makeTvSystemOptions(m_timeFrame);
    m_timeCaption = makeLabel(m_timeFrame, "Label1", QStringLiteral("Hr:Min:Sec"));
    m_hours = makeField(m_timeFrame, "Time1", QStringLiteral("1"), QStringLiteral("Hours"), kHoursTyped);
    m_hoursSeparator = makeLabel(m_timeFrame, "Label10", QStringLiteral(":"));
    m_minutes = makeField(m_timeFrame, "Time2", QStringLiteral("40"), QStringLiteral("Minutes"), kMinutesTyped);
    m_minutesSeparator = makeLabel(m_timeFrame, "Label11", QStringLiteral(":"));
    // The opening seconds in the user's decimal separator: they stay until the first edit when the
    // stored length is 0, and must read back as a number.
    m_seconds = makeField(m_timeFrame, "Time3", toQt(patternText(0, "00.00", m_context.format)),
                          QStringLiteral("Seconds"), kSecondsTyped);
    for (QLineEdit* field : {m_hours, m_minutes, m_seconds})
        field->setAlignment(Qt::AlignCenter);
    m_lengthMinutes = makeField(m_timeFrame, "Min", QStringLiteral("100"), QStringLiteral("Minutes"), kMinTyped);
    m_minutesUnit = makeLabel(m_timeFrame, "Label12", QStringLiteral("min"));
    m_frames = makeField(m_timeFrame, "Frames", QStringLiteral("150000"), QStringLiteral("Number of video frames"));
    m_framesUnit = makeLabel(m_timeFrame, "Label13", QStringLiteral("Frames"));
    m_lengthMinutes->setAlignment(Qt::AlignRight);
    m_frames->setAlignment(Qt::AlignRight);

    m_sizeFrame = new QGroupBox(QStringLiteral("Bytes / KB's / MB's / GB's"), this);
    m_sizeFrame->setObjectName(QStringLiteral("Frame1"));
    m_gigabytes = makeField(m_sizeFrame, "GB", QString(), QStringLiteral("Gigabytes"));
    m_megabytes = makeField(m_sizeFrame, "MB", QString(), QStringLiteral("Megabytes"));
    m_kilobytes = makeField(m_sizeFrame, "KB", QString(), QStringLiteral("Kilobytes"));
    m_bytes = makeField(m_sizeFrame, "B", QString(), QStringLiteral("Bytes"));
    for (QLineEdit* field : {m_gigabytes, m_megabytes, m_kilobytes, m_bytes})
        field->setAlignment(Qt::AlignRight);
    m_gigabytesUnit = makeLabel(m_sizeFrame, "Label6", QStringLiteral("GB"));
    m_megabytesUnit = makeLabel(m_sizeFrame, "Label7", QStringLiteral("MB"));
    m_kilobytesUnit = makeLabel(m_sizeFrame, "Label8", QStringLiteral("KB"));
    m_bytesUnit = makeLabel(m_sizeFrame, "Label9", QStringLiteral("B"));

    // A rule between the video systems and the time fields.
    m_timeRule = new QFrame(m_timeFrame);
    m_timeRule->setObjectName(QStringLiteral("Shape1"));
    m_timeRule->setFrameShape(QFrame::HLine);
    m_timeRule->setFrameShadow(QFrame::Sunken);
}

void QuickWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    m_hours->setFixedWidth(fieldWidthForDigits(m_hours, 4));
    m_minutes->setFixedWidth(fieldWidthForDigits(m_minutes, 4));
    m_seconds->setFixedWidth(fieldWidthForDigits(m_seconds, 6));
    m_lengthMinutes->setFixedWidth(fieldWidthForDigits(m_lengthMinutes, 10));
    m_frames->setFixedWidth(fieldWidthForDigits(m_frames, 10));
    // Room for the longest texts the sizes take, such as 1.23456789012346E+19, and two digits more.
    const int sizeWidth = fieldWidthForText(m_bytes, QStringLiteral("1.23456789012346E+1900"));
    for (QLineEdit* field : {m_gigabytes, m_megabytes, m_kilobytes, m_bytes})
        field->setFixedWidth(sizeWidth);

    auto* systems = new QHBoxLayout;
    for (QRadioButton* button : m_tvSystem)
        systems->addWidget(button);
    systems->addStretch(1);

    auto* time = new QGridLayout;
    time->setHorizontalSpacing(4);
    time->addWidget(m_timeCaption, 0, 0, 1, 5, Qt::AlignHCenter);
    time->addWidget(m_hours, 1, 0);
    time->addWidget(m_hoursSeparator, 1, 1, Qt::AlignCenter);
    time->addWidget(m_minutes, 1, 2);
    time->addWidget(m_minutesSeparator, 1, 3, Qt::AlignCenter);
    time->addWidget(m_seconds, 1, 4);
    time->setRowStretch(2, 1);

    auto* counts = new QGridLayout;
    counts->setHorizontalSpacing(6);
    counts->addWidget(m_lengthMinutes, 0, 0);
    counts->addWidget(m_minutesUnit, 0, 1);
    counts->addWidget(m_frames, 1, 0);
    counts->addWidget(m_framesUnit, 1, 1);

    auto* fields = new QHBoxLayout;
    fields->addLayout(time);
    fields->addSpacing(digit * 3);
    fields->addLayout(counts);
    fields->addStretch(1);

    auto* upper = new QVBoxLayout(m_timeFrame);
    upper->addLayout(systems);
    upper->addWidget(m_timeRule);
    upper->addLayout(fields);

    auto* lower = new QGridLayout(m_sizeFrame);
    lower->setHorizontalSpacing(6);
    lower->addWidget(m_gigabytes, 0, 0);
    lower->addWidget(m_gigabytesUnit, 0, 1);
    lower->addWidget(m_megabytes, 1, 0);
    lower->addWidget(m_megabytesUnit, 1, 1);
    lower->addWidget(m_kilobytes, 2, 0);
    lower->addWidget(m_kilobytesUnit, 2, 1);
    lower->addWidget(m_bytes, 3, 0);
    lower->addWidget(m_bytesUnit, 3, 1);
    lower->setColumnStretch(2, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(m_timeFrame);
    main->addWidget(m_sizeFrame);
    main->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* order[] = {m_gigabytes, m_megabytes,     m_kilobytes, m_bytes,       m_hours,       m_minutes,
                        m_seconds,   m_lengthMinutes, m_frames,    m_tvSystem[0], m_tvSystem[1], m_tvSystem[2]};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void QuickWindow::bindEvents()
{
    for (QRadioButton* button : m_tvSystem)
        bindOption(button, [this] { System_Click(); });

    // Every field hands its events to the conversion steps, naming itself; the steps say what each
    // event does. The tables only mirror the texts.
    const FieldRule mirrored{.bound = false};
    m_timeFields = std::make_unique<FieldTable<QuickTimeFields>>(
        this,
        std::vector<FieldRow<QuickTimeFields>>{{"Time1", member(&QuickTimeFields::Time1), mirrored},
                                               {"Time2", member(&QuickTimeFields::Time2), mirrored},
                                               {"Time3", member(&QuickTimeFields::Time3), mirrored},
                                               {"Min", member(&QuickTimeFields::Min), mirrored},
                                               {"Frames", member(&QuickTimeFields::Frames), mirrored}},
        [] {});
    m_sizeFields = std::make_unique<FieldTable<QuickSizeFields>>(
        this,
        std::vector<FieldRow<QuickSizeFields>>{{"B", member(&QuickSizeFields::B), mirrored},
                                               {"KB", member(&QuickSizeFields::KB), mirrored},
                                               {"MB", member(&QuickSizeFields::MB), mirrored},
                                               {"GB", member(&QuickSizeFields::GB), mirrored}},
        [] {});

    const std::pair<QLineEdit*, QuickTimeField> timeFields[] = {{m_hours, QuickTimeField::Time1},
                                                                {m_minutes, QuickTimeField::Time2},
                                                                {m_seconds, QuickTimeField::Time3},
                                                                {m_lengthMinutes, QuickTimeField::Min},
                                                                {m_frames, QuickTimeField::Frames}};
    for (const auto& [field, id] : timeFields) {
        bindField(field, {.keyPress = [this, id](int key) { timeKeyPress(key, id); },
                          .keyUp = [this, id] { timeKeyUp(id); },
                          .mouseDown = [this, id] { timeMouseDown(id); },
                          .mouseUp = [this, id] { timeMouseUp(id); },
                          .gotFocus = [field] { focusSelect(field, kFocusSelection); },
                          .lostFocus = [this, id] { timeLostFocus(id); }});
    }
    const std::pair<QLineEdit*, SizeUnit> sizeFields[] = {
        {m_gigabytes, SizeUnit::GB}, {m_megabytes, SizeUnit::MB}, {m_kilobytes, SizeUnit::KB}, {m_bytes, SizeUnit::B}};
    for (const auto& [field, unit] : sizeFields) {
        bindField(field, {.keyPress = [this, unit](int key) { sizeKeyPress(key, unit); },
                          .keyUp = [this, unit] { sizeConvert(unit); },
                          .mouseDown = [this, unit] { sizeMouseDown(unit); },
                          .mouseUp = [this, unit] { sizeConvert(unit); },
                          .gotFocus = [field] { focusSelect(field, kFocusSelection); },
                          .lostFocus = [this, unit] { sizeLostFocus(unit); }});
    }
}

QuickWindow::~QuickWindow() = default;

void QuickWindow::load()
{
    Settings& s = m_context.settings;
    showSizes(sizesFromQuickSize(s.QuickSize, m_context.format));
    // The rate, Min, and the frames and time that follow from the stored length.
    QuickTimeState state = timeState();
    openTime(state, s.TvSystem, m_context.format);
    showTime(state);
    // Choosing the button runs System_Click, which stores the system and recomputes the frames. A
    // stored code that no button has opens at PAL.
    chooseOption(m_tvSystem[static_cast<std::size_t>(knownTvSystem(s.TvSystem))]);
}

QuickTimeState QuickWindow::timeState() const
{
    QuickTimeState state{{}, m_context.settings.MovieLength, m_frameRate};
    m_timeFields->read(state.fields);
    return state;
}

void QuickWindow::showTime(const QuickTimeState& state)
{
    m_timeFields->write(state.fields);
    m_context.settings.MovieLength = state.MovieLength;
    m_frameRate = state.frameRate;
}

QuickSizeFields QuickWindow::sizeFields() const
{
    QuickSizeFields fields;
    m_sizeFields->read(fields);
    return fields;
}

void QuickWindow::showSizes(const QuickSizeFields& fields)
{
    m_sizeFields->write(fields);
}

void QuickWindow::timeKeyPress(int key, QuickTimeField field)
{
    if (!producesCharacter(key))
        return;
    QuickTimeState state = timeState();
    applyTimeKeyPress(state, field, m_context.format);
    showTime(state);
}

void QuickWindow::timeKeyUp(QuickTimeField field)
{
    QuickTimeState state = timeState();
    applyTimeKeyRelease(state, field, m_context.format);
    showTime(state);
}

void QuickWindow::timeMouseDown(QuickTimeField field)
{
    QuickTimeState state = timeState();
    QuickSizeFields sizes = sizeFields();
    applyTimeMouseDown(state, sizes, field, m_context.format);
    showSizes(sizes);
    showTime(state);
}

void QuickWindow::timeMouseUp(QuickTimeField field)
{
    QuickTimeState state = timeState();
    applyTimeMouseUp(state, field, m_context.format);
    showTime(state);
}

void QuickWindow::timeLostFocus(QuickTimeField field)
{
    QuickTimeState state = timeState();
    QuickSizeFields sizes = sizeFields();
    applyTimeLostFocus(state, sizes, field, m_context.format);
    showSizes(sizes);
    showTime(state);
}

void QuickWindow::sizeConvert(SizeUnit field)
{
    QuickSizeFields sizes = sizeFields();
    m_context.settings.QuickSize = convertFrom(sizes, field, m_context.format);
    showSizes(sizes);
}

void QuickWindow::sizeKeyPress(int key, SizeUnit field)
{
    if (producesCharacter(key))
        sizeConvert(field);
}

void QuickWindow::sizeMouseDown(SizeUnit field)
{
    QuickSizeFields sizes = sizeFields();
    QuickTimeState state = timeState();
    m_context.settings.QuickSize = applySizeMouseDown(sizes, state.fields, field, m_context.format);
    showTime(state);
    showSizes(sizes);
}

void QuickWindow::sizeLostFocus(SizeUnit field)
{
    QuickSizeFields sizes = sizeFields();
    QuickTimeState state = timeState();
    m_context.settings.QuickSize =
        applySizeLostFocus(sizes, state.fields, field, m_context.settings.QuickSize, m_context.format);
    showTime(state);
    showSizes(sizes);
}

void QuickWindow::System_Click()
{
    // The buttons are looked at in index order; the chosen one names the system.
    int chosen = -1;
    for (std::size_t i = 0; i < m_tvSystem.size(); ++i) {
        if (m_tvSystem[i]->isChecked())
            chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        return;
    m_context.settings.TvSystem = static_cast<short>(chosen);
    QuickTimeState state = timeState();
    systemChosen(state, chosen, m_context.format);
    showTime(state);
}
