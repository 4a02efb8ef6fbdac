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

struct SystemButton {
    const char* caption;
    const char* toolTip;
};
constexpr SystemButton kSystems[] = {
    {"PAL", "European PAL - 25 fps"},
    {"NTSC 23.976", "American NTSC DVD 23.976 fps"},
    {"NTSC 29.97", "American NTSC TV-DVD 29.97 fps"},
};

// The key press steps run for keys that put a character into the text, Backspace included; keys
// that only move the caret or the focus, or change modifiers, run nothing.
bool producesCharacter(int key)
{
    return key < Qt::Key_Escape || key == Qt::Key_Backspace;
}

} // namespace

QuickCWindow::QuickCWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("QuickC"));
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : Quick Convert"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

void QuickCWindow::buildControls()
{
    Frame2 = new QGroupBox(QStringLiteral("Time / Frames"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    for (int i = 0; i < 3; ++i) {
        System[i] = makeOption(Frame2, indexedName("System", i), QString::fromLatin1(kSystems[i].caption),
                               QString::fromLatin1(kSystems[i].toolTip));
    }
    Label1 = makeLabel(Frame2, "Label1", QStringLiteral("Hr:Min:Sec"));
    Time1 = makeField(Frame2, "Time1", QStringLiteral("1"), QStringLiteral("Hours"), kHoursTyped);
    Label10 = makeLabel(Frame2, "Label10", QStringLiteral(":"));
    Time2 = makeField(Frame2, "Time2", QStringLiteral("40"), QStringLiteral("Minutes"), kMinutesTyped);
    Label11 = makeLabel(Frame2, "Label11", QStringLiteral(":"));
    // The opening seconds in the user's decimal separator: they stay until the first edit when the
    // stored length is 0, and must read back as a number.
    Time3 = makeField(Frame2, "Time3", toQt(PatternText(0, "00.00", m_context.format)), QStringLiteral("Seconds"),
                      kSecondsTyped);
    for (QLineEdit* field : {Time1, Time2, Time3})
        field->setAlignment(Qt::AlignCenter);
    Min = makeField(Frame2, "Min", QStringLiteral("100"), QStringLiteral("Minutes"), kMinTyped);
    Label12 = makeLabel(Frame2, "Label12", QStringLiteral("min"));
    Frames = makeField(Frame2, "Frames", QStringLiteral("150000"), QStringLiteral("Number of video frames"));
    Label13 = makeLabel(Frame2, "Label13", QStringLiteral("Frames"));
    Min->setAlignment(Qt::AlignRight);
    Frames->setAlignment(Qt::AlignRight);

    Frame1 = new QGroupBox(QStringLiteral("Bytes / KB's / MB's / GB's"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    GB = makeField(Frame1, "GB", QString(), QStringLiteral("Gigabytes"));
    MB = makeField(Frame1, "MB", QString(), QStringLiteral("Megabytes"));
    KB = makeField(Frame1, "KB", QString(), QStringLiteral("Kilobytes"));
    B = makeField(Frame1, "B", QString(), QStringLiteral("Bytes"));
    for (QLineEdit* field : {GB, MB, KB, B})
        field->setAlignment(Qt::AlignRight);
    Label6 = makeLabel(Frame1, "Label6", QStringLiteral("GB"));
    Label7 = makeLabel(Frame1, "Label7", QStringLiteral("MB"));
    Label8 = makeLabel(Frame1, "Label8", QStringLiteral("KB"));
    Label9 = makeLabel(Frame1, "Label9", QStringLiteral("B"));

    // A rule between the video systems and the time fields.
    Shape1 = new QFrame(Frame2);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setFrameShadow(QFrame::Sunken);
}

void QuickCWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int margin = 14; // the field's frame and inner margins
    Time1->setFixedWidth(digit * 4 + margin);
    Time2->setFixedWidth(digit * 4 + margin);
    Time3->setFixedWidth(digit * 6 + margin);
    Min->setFixedWidth(digit * 10 + margin);
    Frames->setFixedWidth(digit * 10 + margin);
    // Room for the longest texts the sizes take, such as 1.23456789012346E+19.
    const int sizeWidth = metrics.horizontalAdvance(QStringLiteral("1.23456789012346E+19")) + digit * 2 + margin;
    for (QLineEdit* field : {GB, MB, KB, B})
        field->setFixedWidth(sizeWidth);

    auto* systems = new QHBoxLayout;
    for (QRadioButton* button : System)
        systems->addWidget(button);
    systems->addStretch(1);

    auto* time = new QGridLayout;
    time->setHorizontalSpacing(4);
    time->addWidget(Label1, 0, 0, 1, 5, Qt::AlignHCenter);
    time->addWidget(Time1, 1, 0);
    time->addWidget(Label10, 1, 1, Qt::AlignCenter);
    time->addWidget(Time2, 1, 2);
    time->addWidget(Label11, 1, 3, Qt::AlignCenter);
    time->addWidget(Time3, 1, 4);
    time->setRowStretch(2, 1);

    auto* counts = new QGridLayout;
    counts->setHorizontalSpacing(6);
    counts->addWidget(Min, 0, 0);
    counts->addWidget(Label12, 0, 1);
    counts->addWidget(Frames, 1, 0);
    counts->addWidget(Label13, 1, 1);

    auto* fields = new QHBoxLayout;
    fields->addLayout(time);
    fields->addSpacing(digit * 3);
    fields->addLayout(counts);
    fields->addStretch(1);

    auto* upper = new QVBoxLayout(Frame2);
    upper->addLayout(systems);
    upper->addWidget(Shape1);
    upper->addLayout(fields);

    auto* lower = new QGridLayout(Frame1);
    lower->setHorizontalSpacing(6);
    lower->addWidget(GB, 0, 0);
    lower->addWidget(Label6, 0, 1);
    lower->addWidget(MB, 1, 0);
    lower->addWidget(Label7, 1, 1);
    lower->addWidget(KB, 2, 0);
    lower->addWidget(Label8, 2, 1);
    lower->addWidget(B, 3, 0);
    lower->addWidget(Label9, 3, 1);
    lower->setColumnStretch(2, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Frame2);
    main->addWidget(Frame1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* order[] = {GB, MB, KB, B, Time1, Time2, Time3, Min, Frames, System[0], System[1], System[2]};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void QuickCWindow::bindEvents()
{
    for (QRadioButton* button : System)
        bindOption(button, [this] { System_Click(); });
    bindField(Time1, {.keyPress = [this](int key) { Time1_KeyPress(key); },
                      .keyUp = [this] { Time1_KeyUp(); },
                      .mouseDown = [this] { Time1_MouseDown(); },
                      .gotFocus = [this] { Time1_GotFocus(); },
                      .lostFocus = [this] { Time1_LostFocus(); }});
    bindField(Time2, {.keyPress = [this](int key) { Time2_KeyPress(key); },
                      .keyUp = [this] { Time2_KeyUp(); },
                      .mouseDown = [this] { Time2_MouseDown(); },
                      .gotFocus = [this] { Time2_GotFocus(); },
                      .lostFocus = [this] { Time2_LostFocus(); }});
    bindField(Time3, {.keyPress = [this](int key) { Time3_KeyPress(key); },
                      .keyUp = [this] { Time3_KeyUp(); },
                      .mouseDown = [this] { Time3_MouseDown(); },
                      .mouseUp = [this] { Time3_MouseUp(); },
                      .gotFocus = [this] { Time3_GotFocus(); },
                      .lostFocus = [this] { Time3_LostFocus(); }});
    bindField(Min, {.keyPress = [this](int key) { Min_KeyPress(key); },
                    .keyUp = [this] { Min_KeyUp(); },
                    .mouseDown = [this] { Min_MouseDown(); },
                    .mouseUp = [this] { Min_MouseUp(); },
                    .gotFocus = [this] { Min_GotFocus(); },
                    .lostFocus = [this] { Min_LostFocus(); }});
    bindField(Frames, {.keyPress = [this](int key) { Frames_KeyPress(key); },
                       .keyUp = [this] { Frames_KeyUp(); },
                       .mouseDown = [this] { Frames_MouseDown(); },
                       .mouseUp = [this] { Frames_MouseUp(); },
                       .gotFocus = [this] { Frames_GotFocus(); },
                       .lostFocus = [this] { Frames_LostFocus(); }});
    bindField(GB, {.keyPress = [this](int key) { GB_KeyPress(key); },
                   .keyUp = [this] { GB_KeyUp(); },
                   .mouseDown = [this] { GB_MouseDown(); },
                   .mouseUp = [this] { GB_MouseUp(); },
                   .gotFocus = [this] { GB_GotFocus(); },
                   .lostFocus = [this] { GB_LostFocus(); }});
    bindField(MB, {.keyPress = [this](int key) { MB_KeyPress(key); },
                   .keyUp = [this] { MB_KeyUp(); },
                   .mouseDown = [this] { MB_MouseDown(); },
                   .mouseUp = [this] { MB_MouseUp(); },
                   .gotFocus = [this] { MB_GotFocus(); },
                   .lostFocus = [this] { MB_LostFocus(); }});
    bindField(KB, {.keyPress = [this](int key) { KB_KeyPress(key); },
                   .keyUp = [this] { KB_KeyUp(); },
                   .mouseDown = [this] { KB_MouseDown(); },
                   .mouseUp = [this] { KB_MouseUp(); },
                   .gotFocus = [this] { KB_GotFocus(); },
                   .lostFocus = [this] { KB_LostFocus(); }});
    bindField(B, {.keyPress = [this](int key) { B_KeyPress(key); },
                  .keyUp = [this] { B_KeyUp(); },
                  .mouseDown = [this] { B_MouseDown(); },
                  .mouseUp = [this] { B_MouseUp(); },
                  .gotFocus = [this] { B_GotFocus(); },
                  .lostFocus = [this] { B_LostFocus(); }});
}

void QuickCWindow::load()
{
    Settings& s = m_context.settings;
    showSizes(SizesFromQuickSize(s.QuickSize, m_context.format));
    // The rate, Min, and the frames and time that follow from the stored length.
    QuickTimeState state = timeState();
    OpenTime(state, s.TvSystem, m_context.format);
    showTime(state);
    // Choosing the button runs System_Click, which stores the system and recomputes the frames. A
    // stored code that no button has opens at PAL.
    chooseOption(System[static_cast<std::size_t>(OpeningSystem(s.TvSystem))]);
}

QuickTimeState QuickCWindow::timeState() const
{
    return QuickTimeState{{fieldText(Time1), fieldText(Time2), fieldText(Time3), fieldText(Min), fieldText(Frames)},
                     m_context.settings.MovieLength,
                     FrameRate};
}

void QuickCWindow::showTime(const QuickTimeState& state)
{
    setFieldText(Time1, state.fields.Time1);
    setFieldText(Time2, state.fields.Time2);
    setFieldText(Time3, state.fields.Time3);
    setFieldText(Min, state.fields.Min);
    setFieldText(Frames, state.fields.Frames);
    m_context.settings.MovieLength = state.MovieLength;
    FrameRate = state.FrameRate;
}

QuickSizeFields QuickCWindow::sizeFields() const
{
    return QuickSizeFields{fieldText(B), fieldText(KB), fieldText(MB), fieldText(GB)};
}

void QuickCWindow::showSizes(const QuickSizeFields& fields)
{
    setFieldText(B, fields.B);
    setFieldText(KB, fields.KB);
    setFieldText(MB, fields.MB);
    setFieldText(GB, fields.GB);
}

void QuickCWindow::timeKeyPress(int key, QuickTimeField field)
{
    if (!producesCharacter(key))
        return;
    QuickTimeState state = timeState();
    TimeKeyPress(state, field, m_context.format);
    showTime(state);
}

void QuickCWindow::timeKeyUp(QuickTimeField field)
{
    QuickTimeState state = timeState();
    TimeKeyRelease(state, field, m_context.format);
    showTime(state);
}

void QuickCWindow::timeMouseDown(QuickTimeField field)
{
    QuickTimeState state = timeState();
    QuickSizeFields sizes = sizeFields();
    TimeMouseDown(state, sizes, field, m_context.format);
    showSizes(sizes);
    showTime(state);
}

void QuickCWindow::timeMouseUp(QuickTimeField field)
{
    QuickTimeState state = timeState();
    TimeMouseUp(state, field, m_context.format);
    showTime(state);
}

void QuickCWindow::timeLostFocus(QuickTimeField field)
{
    QuickTimeState state = timeState();
    QuickSizeFields sizes = sizeFields();
    TimeLostFocus(state, sizes, field, m_context.format);
    showSizes(sizes);
    showTime(state);
}

void QuickCWindow::sizeConvert(SizeUnit field)
{
    QuickSizeFields sizes = sizeFields();
    m_context.settings.QuickSize = ConvertFrom(sizes, field, m_context.format);
    showSizes(sizes);
}

void QuickCWindow::sizeKeyPress(int key, SizeUnit field)
{
    if (producesCharacter(key))
        sizeConvert(field);
}

void QuickCWindow::sizeMouseDown(SizeUnit field)
{
    QuickSizeFields sizes = sizeFields();
    QuickTimeState state = timeState();
    m_context.settings.QuickSize = SizeMouseDown(sizes, state.fields, field, m_context.format);
    showTime(state);
    showSizes(sizes);
}

void QuickCWindow::sizeLostFocus(SizeUnit field)
{
    QuickSizeFields sizes = sizeFields();
    QuickTimeState state = timeState();
    m_context.settings.QuickSize =
        SizeLostFocus(sizes, state.fields, field, m_context.settings.QuickSize, m_context.format);
    showTime(state);
    showSizes(sizes);
}

void QuickCWindow::System_Click()
{
    // The buttons are looked at in index order; the chosen one names the system.
    int chosen = -1;
    for (std::size_t i = 0; i < System.size(); ++i) {
        if (System[i]->isChecked())
            chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        return;
    m_context.settings.TvSystem = static_cast<short>(chosen);
    QuickTimeState state = timeState();
    SystemChosen(state, chosen, m_context.format);
    showTime(state);
}

void QuickCWindow::Time1_GotFocus() { focusSelect(Time1, kFocusSelection); }
void QuickCWindow::Time1_KeyPress(int key) { timeKeyPress(key, QuickTimeField::Time1); }
void QuickCWindow::Time1_KeyUp() { timeKeyUp(QuickTimeField::Time1); }
void QuickCWindow::Time1_MouseDown() { timeMouseDown(QuickTimeField::Time1); }
void QuickCWindow::Time1_LostFocus() { timeLostFocus(QuickTimeField::Time1); }

void QuickCWindow::Time2_GotFocus() { focusSelect(Time2, kFocusSelection); }
void QuickCWindow::Time2_KeyPress(int key) { timeKeyPress(key, QuickTimeField::Time2); }
void QuickCWindow::Time2_KeyUp() { timeKeyUp(QuickTimeField::Time2); }
void QuickCWindow::Time2_MouseDown() { timeMouseDown(QuickTimeField::Time2); }
void QuickCWindow::Time2_LostFocus() { timeLostFocus(QuickTimeField::Time2); }

void QuickCWindow::Time3_GotFocus() { focusSelect(Time3, kFocusSelection); }
void QuickCWindow::Time3_KeyPress(int key) { timeKeyPress(key, QuickTimeField::Time3); }
void QuickCWindow::Time3_KeyUp() { timeKeyUp(QuickTimeField::Time3); }
void QuickCWindow::Time3_MouseDown() { timeMouseDown(QuickTimeField::Time3); }
void QuickCWindow::Time3_MouseUp() { timeMouseUp(QuickTimeField::Time3); }
void QuickCWindow::Time3_LostFocus() { timeLostFocus(QuickTimeField::Time3); }

void QuickCWindow::Min_GotFocus() { focusSelect(Min, kFocusSelection); }
void QuickCWindow::Min_KeyPress(int key) { timeKeyPress(key, QuickTimeField::Min); }
void QuickCWindow::Min_KeyUp() { timeKeyUp(QuickTimeField::Min); }
void QuickCWindow::Min_MouseDown() { timeMouseDown(QuickTimeField::Min); }
void QuickCWindow::Min_MouseUp() { timeMouseUp(QuickTimeField::Min); }
void QuickCWindow::Min_LostFocus() { timeLostFocus(QuickTimeField::Min); }

void QuickCWindow::Frames_GotFocus() { focusSelect(Frames, kFocusSelection); }
void QuickCWindow::Frames_KeyPress(int key) { timeKeyPress(key, QuickTimeField::Frames); }
void QuickCWindow::Frames_KeyUp() { timeKeyUp(QuickTimeField::Frames); }
void QuickCWindow::Frames_MouseDown() { timeMouseDown(QuickTimeField::Frames); }
void QuickCWindow::Frames_MouseUp() { timeMouseUp(QuickTimeField::Frames); }
void QuickCWindow::Frames_LostFocus() { timeLostFocus(QuickTimeField::Frames); }

void QuickCWindow::GB_GotFocus() { focusSelect(GB, kFocusSelection); }
void QuickCWindow::GB_KeyPress(int key) { sizeKeyPress(key, SizeUnit::GB); }
void QuickCWindow::GB_KeyUp() { sizeConvert(SizeUnit::GB); }
void QuickCWindow::GB_MouseDown() { sizeMouseDown(SizeUnit::GB); }
void QuickCWindow::GB_MouseUp() { sizeConvert(SizeUnit::GB); }
void QuickCWindow::GB_LostFocus() { sizeLostFocus(SizeUnit::GB); }

void QuickCWindow::MB_GotFocus() { focusSelect(MB, kFocusSelection); }
void QuickCWindow::MB_KeyPress(int key) { sizeKeyPress(key, SizeUnit::MB); }
void QuickCWindow::MB_KeyUp() { sizeConvert(SizeUnit::MB); }
void QuickCWindow::MB_MouseDown() { sizeMouseDown(SizeUnit::MB); }
void QuickCWindow::MB_MouseUp() { sizeConvert(SizeUnit::MB); }
void QuickCWindow::MB_LostFocus() { sizeLostFocus(SizeUnit::MB); }

void QuickCWindow::KB_GotFocus() { focusSelect(KB, kFocusSelection); }
void QuickCWindow::KB_KeyPress(int key) { sizeKeyPress(key, SizeUnit::KB); }
void QuickCWindow::KB_KeyUp() { sizeConvert(SizeUnit::KB); }
void QuickCWindow::KB_MouseDown() { sizeMouseDown(SizeUnit::KB); }
void QuickCWindow::KB_MouseUp() { sizeConvert(SizeUnit::KB); }
void QuickCWindow::KB_LostFocus() { sizeLostFocus(SizeUnit::KB); }

void QuickCWindow::B_GotFocus() { focusSelect(B, kFocusSelection); }
void QuickCWindow::B_KeyPress(int key) { sizeKeyPress(key, SizeUnit::B); }
void QuickCWindow::B_KeyUp() { sizeConvert(SizeUnit::B); }
void QuickCWindow::B_MouseDown() { sizeMouseDown(SizeUnit::B); }
void QuickCWindow::B_MouseUp() { sizeConvert(SizeUnit::B); }
void QuickCWindow::B_LostFocus() { sizeLostFocus(SizeUnit::B); }
