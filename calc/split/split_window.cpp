#include "calc/split/split_window.h"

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
#include <QSizePolicy>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace split;

namespace {

constexpr int kSizeCharacters = 8;     // the sizes and the frame count take at most 8 typed characters
constexpr int kIntervalCharacters = 3; // the key frame interval at most 3

QFrame* makeLine(QWidget* parent, QFrame::Shape shape)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Every field and output label. The split rules read and write the whole SplitFields, and each
// field's events go to the rule of its own (bindEvents), so the table only mirrors. The labels are
// not read back: the state keeps what the rules last wrote there.
std::vector<FieldRow<SplitFields>> fieldRows()
{
    const FieldRule own{.bound = false};
    const FieldRule shown{.bound = false, .readBack = false};
    std::vector<FieldRow<SplitFields>> rows{
        {"AVIsize", member(&SplitFields::AVIsize), own}, {"Frames", member(&SplitFields::Frames), own},
        {"Size1", member(&SplitFields::Size1), own},     {"Size2", member(&SplitFields::Size2), own},
        {"Size3", member(&SplitFields::Size3), own},     {"KeyFs", member(&SplitFields::KeyFs), own},
        {"KeyFr", member(&SplitFields::KeyFr), shown},   {"Time1", member(&SplitFields::Time1), shown},
        {"Time2", member(&SplitFields::Time2), shown},   {"Time3", member(&SplitFields::Time3), shown},
    };
    for (int i = 0; i < static_cast<int>(std::tuple_size_v<decltype(SplitFields::SetF)>); ++i)
        rows.push_back({indexedName("SetF", i), member(&SplitFields::SetF, i), own});
    return rows;
}

} // namespace

SplitWindow::SplitWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("AVISplit"));
    // What the output labels show until load() computes them.
    SplitFields& shown = m_state.fields;
    shown.KeyFr = "600";
    shown.Time1 = "1";
    shown.Time2 = "40";
    shown.Time3 = "00.00";
    setWindowTitle(suiteWindowTitle("AVI Splitting Calc"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

SplitWindow::~SplitWindow() = default;

void SplitWindow::buildControls()
{
    m_codecFrame = new QGroupBox(QStringLiteral("DVD/Codec Settings"), this);
    m_codecFrame->setObjectName(QStringLiteral("Frame2"));
    m_systemCaption = makeLabel(m_codecFrame, QStringLiteral("Label20"), QStringLiteral("System:"));
    m_tvSystem = makeTvSystemOptions(m_codecFrame);
    m_keyframeCaption = makeLabel(m_codecFrame, QStringLiteral("Label21"), QStringLiteral("Keyframe every:"));
    m_keyframeInterval = makeField(m_codecFrame, "KeyFs", QStringLiteral("10"), QStringLiteral("DivX 3 codec setting"),
                                   kIntervalCharacters);
    m_keyframeUnit = makeLabel(m_codecFrame, QStringLiteral("Label22"), QStringLiteral("sec"));
    m_keyframeNote =
        makeLabel(m_codecFrame, QStringLiteral("Label23"), QStringLiteral("For DivX 3 without scene detection"));
    m_durationCaptions[1] = makeLabel(m_codecFrame, indexedName("Label11", 1), QStringLiteral("Keyframes:"));
    m_keyframeCount = makeLabel(m_codecFrame, QStringLiteral("KeyFr"), QString::fromStdString(m_state.fields.KeyFr));
    m_durationCaptions[0] = makeLabel(m_codecFrame, indexedName("Label11", 0), QStringLiteral("Duration:"));
    m_hours = makeLabel(m_codecFrame, QStringLiteral("Time1"), QString::fromStdString(m_state.fields.Time1));
    m_minutes = makeLabel(m_codecFrame, QStringLiteral("Time2"), QString::fromStdString(m_state.fields.Time2));
    m_seconds = makeLabel(m_codecFrame, QStringLiteral("Time3"), QString::fromStdString(m_state.fields.Time3));
    m_timeUnits[0] = makeLabel(m_codecFrame, indexedName("Label17", 0), QStringLiteral("h"));
    m_timeUnits[1] = makeLabel(m_codecFrame, indexedName("Label17", 1), QStringLiteral("m"));
    m_timeUnits[2] = makeLabel(m_codecFrame, indexedName("Label17", 2), QStringLiteral("s"));

    m_generalFrame = new QGroupBox(QStringLiteral("General Settings"), this);
    m_generalFrame->setObjectName(QStringLiteral("Frame1"));
    m_aviSizeCaption = makeLabel(m_generalFrame, QStringLiteral("Label12"), QStringLiteral("AVI Size (MB):"));
    m_aviSize = makeField(m_generalFrame, "AVIsize", QString(),
                          QStringLiteral("The size of the big AVI file that needs to be split"), kSizeCharacters);
    m_framesCaption = makeLabel(m_generalFrame, QStringLiteral("Label13"), QStringLiteral("Total Frames:"));
    m_frames =
        makeField(m_generalFrame, "Frames", QString(), QStringLiteral("Total number of frames"), kSizeCharacters);
    m_partCountCaption = makeLabel(m_generalFrame, QStringLiteral("Label14"), QStringLiteral("No. of Segments:"));
    m_partCount[0] = makeOption(m_generalFrame, indexedName("Segs", 0), QStringLiteral("2"),
                                QStringLiteral("Cut the AVI to two segments"));
    m_partCount[1] = makeOption(m_generalFrame, indexedName("Segs", 1), QStringLiteral("3"),
                                QStringLiteral("Cut the AVI to three segments"));
    m_partNumberCaption = makeLabel(m_generalFrame, QStringLiteral("Label15"), QStringLiteral("Segment No:"));
    m_partOneNumber = makeLabel(m_generalFrame, QStringLiteral("Label19"), QStringLiteral("#1"));
    m_partTwoNumber = makeLabel(m_generalFrame, QStringLiteral("Label18"), QStringLiteral("#2"));
    m_partThreeNumber = makeLabel(m_generalFrame, QStringLiteral("SegNo3Lab"), QStringLiteral("#3"));
    m_partSizeCaption = makeLabel(m_generalFrame, QStringLiteral("Label16"), QStringLiteral("Size (MB):"));
    m_partOneSize = makeField(m_generalFrame, "Size1", QStringLiteral("650"),
                              QStringLiteral("Size of the first segment in Megabytes"), kSizeCharacters);
    m_partTwoSize = makeField(m_generalFrame, "Size2", QStringLiteral("650"),
                              QStringLiteral("Size of the second segment in Megabytes"), kSizeCharacters);
    m_partThreeSize = makeField(m_generalFrame, "Size3", QString(),
                                QStringLiteral("Size of the third segment in Megabytes"), kSizeCharacters);
    m_partThreeSize->setReadOnly(true);

    m_rangesCaption =
        makeLabel(this, QStringLiteral("Label7"), QStringLiteral("Select and DELETE indicated frame ranges:"));
    m_rangePartCaption = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Segment"));
    m_rangeNumberCaption = makeLabel(this, QStringLiteral("Label6"), QStringLiteral("No:"));
    m_rangeOneNumber = makeLabel(this, QStringLiteral("Label9"), QStringLiteral("#1"));
    m_rangeTwoNumber = makeLabel(this, QStringLiteral("Label10"), QStringLiteral("#2"));
    m_rangeThreeNumber = makeLabel(this, QStringLiteral("SegNo3Lab2"), QStringLiteral("#3"));
    m_firstStartCaption = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Selection Start"));
    m_firstEndCaption = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Selection End"));
    m_secondStartCaption = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("Selection Start"));
    m_secondEndCaption = makeLabel(this, QStringLiteral("Label5"), QStringLiteral("Selection End"));
    for (int i = 0; i < static_cast<int>(m_ranges.size()); ++i) {
        const QByteArray name = indexedName("SetF", i).toLatin1();
        QLineEdit* cell = makeField(this, name.constData(), QStringLiteral("Text1"), QString());
        cell->setReadOnly(true);
        m_ranges[static_cast<std::size_t>(i)] = cell;
    }
}

void SplitWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    // Room for the eight typed characters and a little more; the interval field for its three.
    const int fieldWidth = fieldWidthForDigits(m_aviSize, 11);
    const int intervalWidth = fieldWidthForDigits(m_keyframeInterval, 5);
    // A range cell holds up to ten digits; it is at least as wide as its column heading.
    const int cellWidth =
        std::max(fieldWidthForDigits(m_ranges[0], 12), metrics.horizontalAdvance(m_firstStartCaption->text()) + 8);

    // Video system and key frames.
    auto* codec = new QGridLayout(m_codecFrame);
    codec->setHorizontalSpacing(8);
    codec->addWidget(m_systemCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* systems = new QHBoxLayout;
    for (QRadioButton* option : m_tvSystem)
        systems->addWidget(option);
    systems->addStretch(1);
    codec->addLayout(systems, 0, 1);

    codec->addWidget(m_keyframeCaption, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* interval = new QHBoxLayout;
    m_keyframeInterval->setFixedWidth(intervalWidth);
    m_keyframeInterval->setAlignment(Qt::AlignRight);
    m_keyframeCaption->setBuddy(m_keyframeInterval);
    interval->setSpacing(4);
    interval->addWidget(m_keyframeInterval);
    interval->addWidget(m_keyframeUnit);
    interval->addSpacing(8);
    QFont noteFont = m_keyframeNote->font();
    noteFont.setItalic(true);
    m_keyframeNote->setFont(noteFont);
    interval->addWidget(m_keyframeNote);
    interval->addStretch(1);
    codec->addLayout(interval, 1, 1);

    codec->addWidget(m_durationCaptions[1], 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Room for a six-digit count, so that the label does not shift as it changes.
    m_keyframeCount->setMinimumWidth(digit * 7);
    codec->addWidget(m_keyframeCount, 2, 1);
    codec->addWidget(m_durationCaptions[0], 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* duration = new QHBoxLayout;
    duration->setSpacing(2);
    const std::pair<QLabel*, QLabel*> parts[] = {
        {m_hours, m_timeUnits[0]}, {m_minutes, m_timeUnits[1]}, {m_seconds, m_timeUnits[2]}};
    for (const auto& [value, unit] : parts) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        duration->addWidget(value);
        duration->addWidget(unit);
        duration->addSpacing(6);
    }
    duration->addStretch(1);
    codec->addLayout(duration, 3, 1);
    codec->setColumnStretch(1, 1);

    // The file, the number of parts and the part sizes, one column per part.
    auto* general = new QGridLayout(m_generalFrame);
    general->setHorizontalSpacing(8);
    general->addWidget(m_aviSizeCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(m_aviSize, 0, 1);
    general->addWidget(m_framesCaption, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(m_frames, 1, 1);
    m_aviSizeCaption->setBuddy(m_aviSize);
    m_framesCaption->setBuddy(m_frames);
    general->addWidget(m_partCountCaption, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* segments = new QHBoxLayout;
    segments->addWidget(m_partCount[0]);
    segments->addWidget(m_partCount[1]);
    segments->addStretch(1);
    general->addLayout(segments, 2, 1, 1, 3);
    general->addWidget(m_partNumberCaption, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(m_partOneNumber, 3, 1, Qt::AlignCenter);
    general->addWidget(m_partTwoNumber, 3, 2, Qt::AlignCenter);
    general->addWidget(m_partThreeNumber, 3, 3, Qt::AlignCenter);
    general->addWidget(m_partSizeCaption, 4, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(m_partOneSize, 4, 1);
    general->addWidget(m_partTwoSize, 4, 2);
    general->addWidget(m_partThreeSize, 4, 3);
    for (QLineEdit* field : {m_aviSize, m_frames, m_partOneSize, m_partTwoSize, m_partThreeSize}) {
        field->setFixedWidth(fieldWidth);
        field->setAlignment(Qt::AlignRight);
    }
    general->setColumnStretch(4, 1);
    // The third part's column keeps its room while hidden, so the window keeps its width.
    for (QWidget* control : {static_cast<QWidget*>(m_partThreeNumber), static_cast<QWidget*>(m_partThreeSize)}) {
        QSizePolicy policy = control->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        control->setSizePolicy(policy);
    }

    // The table of ranges: parts as rows, then the first and the second range to delete, each as its
    // selection start and end.
    auto* table = new QFrame(this);
    table->setObjectName(QStringLiteral("RangeTable"));
    table->setFrameShape(QFrame::StyledPanel);
    table->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    enum { kPartColumn = 0, kFirstLine = 1, kStart1 = 2, kEnd1 = 3, kSecondLine = 4, kStart2 = 5, kEnd2 = 6 };
    auto* heading = new QVBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(m_rangePartCaption, 0, Qt::AlignCenter);
    heading->addWidget(m_rangeNumberCaption, 0, Qt::AlignCenter);
    grid->addLayout(heading, 0, kPartColumn);
    QLabel* const headings[] = {m_firstStartCaption, m_firstEndCaption, m_secondStartCaption, m_secondEndCaption};
    const int headingColumns[] = {kStart1, kEnd1, kStart2, kEnd2};
    for (int i = 0; i < 4; ++i) {
        makeBold(headings[i]);
        grid->addWidget(headings[i], 0, headingColumns[i], Qt::AlignCenter);
    }
    grid->addWidget(makeLine(table, QFrame::HLine), 1, 0, 1, kEnd2 + 1);
    grid->addWidget(makeLine(table, QFrame::VLine), 0, kFirstLine, 5, 1);
    grid->addWidget(makeLine(table, QFrame::VLine), 0, kSecondLine, 5, 1);
    QLabel* const rowLabels[] = {m_rangeOneNumber, m_rangeTwoNumber, m_rangeThreeNumber};
    for (int row = 0; row < 3; ++row) {
        makeBold(rowLabels[row]);
        grid->addWidget(rowLabels[row], row + 2, kPartColumn, Qt::AlignCenter);
    }
    const struct {
        int cell;
        int row;
        int column;
    } cells[] = {{0, 2, kStart2}, {1, 2, kEnd2}, {2, 3, kStart1}, {3, 3, kEnd1},
                 {4, 3, kStart2}, {5, 3, kEnd2}, {6, 4, kStart1}, {7, 4, kEnd1}};
    for (const auto& c : cells) {
        QLineEdit* cell = m_ranges[static_cast<std::size_t>(c.cell)];
        cell->setMinimumWidth(cellWidth);
        cell->setAlignment(Qt::AlignRight);
        grid->addWidget(cell, c.row, c.column);
    }
    // The four range columns share the width alike; part 1 has no first range, so its row leaves
    // those two cells blank.
    for (int column : {kStart1, kEnd1, kStart2, kEnd2}) {
        grid->setColumnMinimumWidth(column, cellWidth);
        grid->setColumnStretch(column, 1);
    }

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(m_generalFrame, 1);
    inputs->addWidget(m_codecFrame, 1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(inputs);
    main->addSpacing(4);
    main->addWidget(m_rangesCaption);
    main->addWidget(table);
    // The window fits its contents: it grows by the third row when three parts are chosen.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Tab follows the screen: the file and part inputs on the left, the video system and key frames on
    // the right, then the table.
    QWidget* const order[] = {m_aviSize,          m_frames,        m_partCount[0], m_partCount[1], m_partOneSize,
                              m_partTwoSize,      m_partThreeSize, m_tvSystem[0],  m_tvSystem[1],  m_tvSystem[2],
                              m_keyframeInterval, m_ranges[0],     m_ranges[1],    m_ranges[2],    m_ranges[3],
                              m_ranges[4],        m_ranges[5],     m_ranges[6],    m_ranges[7]};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void SplitWindow::bindEvents()
{
    m_fields = std::make_unique<FieldTable<SplitFields>>(this, fieldRows(), [] {});
    for (int i = 0; i < static_cast<int>(m_tvSystem.size()); ++i)
        bindOption(m_tvSystem[static_cast<std::size_t>(i)], [this, i] { System_Click(i); });
    for (int i = 0; i < static_cast<int>(m_partCount.size()); ++i)
        bindOption(m_partCount[static_cast<std::size_t>(i)], [this, i] { Segs_Click(i); });

    // The key frame interval and the frames also run a rule before the typed character enters.
    bindField(m_keyframeInterval, {.keyPress = [this](int) { KeyFs_KeyPress(); },
                                   .keyUp = [this] { KeyFs_KeyUp(); },
                                   .mouseDown = [this] { KeyFs_KeyUp(); }, // the key release's rule
                                   .gotFocus = [this] { focusSelect(m_keyframeInterval); }});
    bindField(m_frames, {.keyPress = [this](int) { Frames_KeyPress(); },
                         .keyUp = [this] { Frames_KeyUp(); },
                         .mouseDown = [this] { Frames_KeyUp(); },
                         .mouseUp = [this] { Frames_KeyPress(); }, // the key press's rule
                         .gotFocus = [this] { focusSelect(m_frames); }});

    // The sizes: a key release or a mouse press runs the size rule, which the field's code names.
    const std::pair<QLineEdit*, int> sizes[] = {
        {m_aviSize, kAVIsizeCode}, {m_partOneSize, kSize1Code}, {m_partTwoSize, kSize2Code}};
    for (const auto& [field, code] : sizes) {
        const auto rule = [this, field, code] {
            runRule(field, [&] { sizeRule(m_state, m_context.settings, code, m_context.format); });
        };
        bindField(field, {.keyUp = rule, .mouseDown = rule, .gotFocus = [field] { focusSelect(field); }});
    }
    bindField(m_partThreeSize, {.gotFocus = [this] { focusSelect(m_partThreeSize); }});
}

void SplitWindow::load()
{
    Settings& settings = m_context.settings;
    settings.MovieLength = openingMovieLength(settings.MovieLength);
    // Choosing the system runs its click, which sets FrameRate; the next steps rewrite what it shows.
    chooseOption(m_tvSystem[static_cast<std::size_t>(knownTvSystem(settings.TvSystem))]);
    runRule(nullptr, [&] { loadSplitFields(m_state, settings, m_context.format); });
    // The click of the parts option fills, lays out and computes.
    chooseOption(m_partCount[splitOpeningThreeParts(settings.SplitSegments) ? 1 : 0]);
    runRule(nullptr, [&] { emptyNegativeSizes(m_state, m_context.format); });
}

template <typename Rule>
void SplitWindow::runRule(QLineEdit* edited, Rule rule)
{
    m_fields->read(m_state.fields);
    rule();
    // The edited field keeps its caret at the end of a rewritten text, also after a mouse press.
    m_fields->write(m_state.fields, edited);
}

void SplitWindow::System_Click(int index)
{
    runRule(nullptr, [&] { systemClick(m_state, m_context.settings, static_cast<short>(index), m_context.format); });
}

void SplitWindow::KeyFs_KeyPress()
{
    runRule(m_keyframeInterval, [&] { keyFramePreRule(m_state, m_context.settings, m_context.format); });
}

void SplitWindow::KeyFs_KeyUp()
{
    runRule(m_keyframeInterval, [&] { keyFrameRule(m_state, m_context.settings, m_context.format); });
}

void SplitWindow::Frames_KeyPress()
{
    runRule(m_frames, [&] { framePreRule(m_state, m_context.settings, m_context.format); });
}

void SplitWindow::Frames_KeyUp()
{
    runRule(m_frames, [&] { frameRule(m_state, m_context.settings, m_context.format); });
}

void SplitWindow::Segs_Click(int index)
{
    const bool threeParts = index == 1;
    if (threeParts)
        showThreeParts();
    else
        showTwoParts();
    runRule(nullptr, [&] { segsClick(m_state, m_context.settings, threeParts, m_context.format); });
}

void SplitWindow::showTwoParts()
{
    for (QWidget* control : {static_cast<QWidget*>(m_partThreeNumber), static_cast<QWidget*>(m_rangeThreeNumber),
                             static_cast<QWidget*>(m_partThreeSize)})
        control->hide();
    for (std::size_t i = 4; i < m_ranges.size(); ++i)
        m_ranges[i]->hide();
    m_partTwoSize->setEnabled(false);
}

void SplitWindow::showThreeParts()
{
    for (QWidget* control : {static_cast<QWidget*>(m_partThreeNumber), static_cast<QWidget*>(m_rangeThreeNumber),
                             static_cast<QWidget*>(m_partThreeSize)})
        control->show();
    for (std::size_t i = 4; i < m_ranges.size(); ++i)
        m_ranges[i]->show();
    m_partTwoSize->setEnabled(true);
}
