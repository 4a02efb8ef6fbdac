#include "calc/quick/quick_window.h"

#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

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
    bindField(m_hours, {.keyPress = [this](int key) { Time1_KeyPress(key); },
                        .keyUp = [this] { Time1_KeyUp(); },
                        .mouseDown = [this] { Time1_MouseDown(); },
                        .gotFocus = [this] { Time1_GotFocus(); },
                        .lostFocus = [this] { Time1_LostFocus(); }});
    bindField(m_minutes, {.keyPress = [this](int key) { Time2_KeyPress(key); },
                          .keyUp = [this] { Time2_KeyUp(); },
                          .mouseDown = [this] { Time2_MouseDown(); },
                          .gotFocus = [this] { Time2_GotFocus(); },
                          .lostFocus = [this] { Time2_LostFocus(); }});
    bindField(m_seconds, {.keyPress = [this](int key) { Time3_KeyPress(key); },
                          .keyUp = [this] { Time3_KeyUp(); },
                          .mouseDown = [this] { Time3_MouseDown(); },
                          .mouseUp = [this] { Time3_MouseUp(); },
                          .gotFocus = [this] { Time3_GotFocus(); },
                          .lostFocus = [this] { Time3_LostFocus(); }});
    bindField(m_lengthMinutes, {.keyPress = [this](int key) { Min_KeyPress(key); },
                                .keyUp = [this] { Min_KeyUp(); },
                                .mouseDown = [this] { Min_MouseDown(); },
                                .mouseUp = [this] { Min_MouseUp(); },
                                .gotFocus = [this] { Min_GotFocus(); },
                                .lostFocus = [this] { Min_LostFocus(); }});
    bindField(m_frames, {.keyPress = [this](int key) { Frames_KeyPress(key); },
                         .keyUp = [this] { Frames_KeyUp(); },
                         .mouseDown = [this] { Frames_MouseDown(); },
                         .mouseUp = [this] { Frames_MouseUp(); },
                         .gotFocus = [this] { Frames_GotFocus(); },
                         .lostFocus = [this] { Frames_LostFocus(); }});
    bindField(m_gigabytes, {.keyPress = [this](int key) { GB_KeyPress(key); },
                            .keyUp = [this] { GB_KeyUp(); },
                            .mouseDown = [this] { GB_MouseDown(); },
                            .mouseUp = [this] { GB_MouseUp(); },
                            .gotFocus = [this] { GB_GotFocus(); },
                            .lostFocus = [this] { GB_LostFocus(); }});
    bindField(m_megabytes, {.keyPress = [this](int key) { MB_KeyPress(key); },
                            .keyUp = [this] { MB_KeyUp(); },
                            .mouseDown = [this] { MB_MouseDown(); },
                            .mouseUp = [this] { MB_MouseUp(); },
                            .gotFocus = [this] { MB_GotFocus(); },
                            .lostFocus = [this] { MB_LostFocus(); }});
    bindField(m_kilobytes, {.keyPress = [this](int key) { KB_KeyPress(key); },
                            .keyUp = [this] { KB_KeyUp(); },
                            .mouseDown = [this] { KB_MouseDown(); },
                            .mouseUp = [this] { KB_MouseUp(); },
                            .gotFocus = [this] { KB_GotFocus(); },
                            .lostFocus = [this] { KB_LostFocus(); }});
    bindField(m_bytes, {.keyPress = [this](int key) { B_KeyPress(key); },
                        .keyUp = [this] { B_KeyUp(); },
                        .mouseDown = [this] { B_MouseDown(); },
                        .mouseUp = [this] { B_MouseUp(); },
                        .gotFocus = [this] { B_GotFocus(); },
                        .lostFocus = [this] { B_LostFocus(); }});
}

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
    return QuickTimeState{{fieldText(m_hours), fieldText(m_minutes), fieldText(m_seconds), fieldText(m_lengthMinutes),
                           fieldText(m_frames)},
                          m_context.settings.MovieLength,
                          m_frameRate};
}

void QuickWindow::showTime(const QuickTimeState& state)
{
    setFieldText(m_hours, state.fields.Time1);
    setFieldText(m_minutes, state.fields.Time2);
    setFieldText(m_seconds, state.fields.Time3);
    setFieldText(m_lengthMinutes, state.fields.Min);
    setFieldText(m_frames, state.fields.Frames);
    m_context.settings.MovieLength = state.MovieLength;
    m_frameRate = state.frameRate;
}

QuickSizeFields QuickWindow::sizeFields() const
{
    return QuickSizeFields{fieldText(m_bytes), fieldText(m_kilobytes), fieldText(m_megabytes), fieldText(m_gigabytes)};
}

void QuickWindow::showSizes(const QuickSizeFields& fields)
{
    setFieldText(m_bytes, fields.B);
    setFieldText(m_kilobytes, fields.KB);
    setFieldText(m_megabytes, fields.MB);
    setFieldText(m_gigabytes, fields.GB);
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

void QuickWindow::Time1_GotFocus()
{
    focusSelect(m_hours, kFocusSelection);
}
void QuickWindow::Time1_KeyPress(int key)
{
    timeKeyPress(key, QuickTimeField::Time1);
}
void QuickWindow::Time1_KeyUp()
{
    timeKeyUp(QuickTimeField::Time1);
}
void QuickWindow::Time1_MouseDown()
{
    timeMouseDown(QuickTimeField::Time1);
}
void QuickWindow::Time1_LostFocus()
{
    timeLostFocus(QuickTimeField::Time1);
}

void QuickWindow::Time2_GotFocus()
{
    focusSelect(m_minutes, kFocusSelection);
}
void QuickWindow::Time2_KeyPress(int key)
{
    timeKeyPress(key, QuickTimeField::Time2);
}
void QuickWindow::Time2_KeyUp()
{
    timeKeyUp(QuickTimeField::Time2);
}
void QuickWindow::Time2_MouseDown()
{
    timeMouseDown(QuickTimeField::Time2);
}
void QuickWindow::Time2_LostFocus()
{
    timeLostFocus(QuickTimeField::Time2);
}

void QuickWindow::Time3_GotFocus()
{
    focusSelect(m_seconds, kFocusSelection);
}
void QuickWindow::Time3_KeyPress(int key)
{
    timeKeyPress(key, QuickTimeField::Time3);
}
void QuickWindow::Time3_KeyUp()
{
    timeKeyUp(QuickTimeField::Time3);
}
void QuickWindow::Time3_MouseDown()
{
    timeMouseDown(QuickTimeField::Time3);
}
void QuickWindow::Time3_MouseUp()
{
    timeMouseUp(QuickTimeField::Time3);
}
void QuickWindow::Time3_LostFocus()
{
    timeLostFocus(QuickTimeField::Time3);
}

void QuickWindow::Min_GotFocus()
{
    focusSelect(m_lengthMinutes, kFocusSelection);
}
void QuickWindow::Min_KeyPress(int key)
{
    timeKeyPress(key, QuickTimeField::Min);
}
void QuickWindow::Min_KeyUp()
{
    timeKeyUp(QuickTimeField::Min);
}
void QuickWindow::Min_MouseDown()
{
    timeMouseDown(QuickTimeField::Min);
}
void QuickWindow::Min_MouseUp()
{
    timeMouseUp(QuickTimeField::Min);
}
void QuickWindow::Min_LostFocus()
{
    timeLostFocus(QuickTimeField::Min);
}

void QuickWindow::Frames_GotFocus()
{
    focusSelect(m_frames, kFocusSelection);
}
void QuickWindow::Frames_KeyPress(int key)
{
    timeKeyPress(key, QuickTimeField::Frames);
}
void QuickWindow::Frames_KeyUp()
{
    timeKeyUp(QuickTimeField::Frames);
}
void QuickWindow::Frames_MouseDown()
{
    timeMouseDown(QuickTimeField::Frames);
}
void QuickWindow::Frames_MouseUp()
{
    timeMouseUp(QuickTimeField::Frames);
}
void QuickWindow::Frames_LostFocus()
{
    timeLostFocus(QuickTimeField::Frames);
}

void QuickWindow::GB_GotFocus()
{
    focusSelect(m_gigabytes, kFocusSelection);
}
void QuickWindow::GB_KeyPress(int key)
{
    sizeKeyPress(key, SizeUnit::GB);
}
void QuickWindow::GB_KeyUp()
{
    sizeConvert(SizeUnit::GB);
}
void QuickWindow::GB_MouseDown()
{
    sizeMouseDown(SizeUnit::GB);
}
void QuickWindow::GB_MouseUp()
{
    sizeConvert(SizeUnit::GB);
}
void QuickWindow::GB_LostFocus()
{
    sizeLostFocus(SizeUnit::GB);
}

void QuickWindow::MB_GotFocus()
{
    focusSelect(m_megabytes, kFocusSelection);
}
void QuickWindow::MB_KeyPress(int key)
{
    sizeKeyPress(key, SizeUnit::MB);
}
void QuickWindow::MB_KeyUp()
{
    sizeConvert(SizeUnit::MB);
}
void QuickWindow::MB_MouseDown()
{
    sizeMouseDown(SizeUnit::MB);
}
void QuickWindow::MB_MouseUp()
{
    sizeConvert(SizeUnit::MB);
}
void QuickWindow::MB_LostFocus()
{
    sizeLostFocus(SizeUnit::MB);
}

void QuickWindow::KB_GotFocus()
{
    focusSelect(m_kilobytes, kFocusSelection);
}
void QuickWindow::KB_KeyPress(int key)
{
    sizeKeyPress(key, SizeUnit::KB);
}
void QuickWindow::KB_KeyUp()
{
    sizeConvert(SizeUnit::KB);
}
void QuickWindow::KB_MouseDown()
{
    sizeMouseDown(SizeUnit::KB);
}
void QuickWindow::KB_MouseUp()
{
    sizeConvert(SizeUnit::KB);
}
void QuickWindow::KB_LostFocus()
{
    sizeLostFocus(SizeUnit::KB);
}

void QuickWindow::B_GotFocus()
{
    focusSelect(m_bytes, kFocusSelection);
}
void QuickWindow::B_KeyPress(int key)
{
    sizeKeyPress(key, SizeUnit::B);
}
void QuickWindow::B_KeyUp()
{
    sizeConvert(SizeUnit::B);
}
void QuickWindow::B_MouseDown()
{
    sizeMouseDown(SizeUnit::B);
}
void QuickWindow::B_MouseUp()
{
    sizeConvert(SizeUnit::B);
}
void QuickWindow::B_LostFocus()
{
    sizeLostFocus(SizeUnit::B);
}
