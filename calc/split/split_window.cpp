#include "calc/split/split_window.h"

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
#include <QSizePolicy>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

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

void showText(QLineEdit* field, const std::string& text, const QLineEdit* edited)
{
    const bool changed = fieldText(field) != text;
    setFieldText(field, text);
    if (changed && field == edited)
        field->setCursorPosition(static_cast<int>(field->text().size()));
}

} // namespace

AVISplitWindow::AVISplitWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("AVISplit"));
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : AVI Splitting Calc"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

void AVISplitWindow::buildControls()
{
    Frame2 = new QGroupBox(QStringLiteral("DVD/Codec Settings"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Label20 = makeLabel(Frame2, QStringLiteral("Label20"), QStringLiteral("System:"));
    System[0] = makeOption(Frame2, indexedName("System", 0), QStringLiteral("PAL"), QStringLiteral("European PAL - 25 fps"));
    System[1] = makeOption(Frame2, indexedName("System", 1), QStringLiteral("NTSC 23.976"),
                           QStringLiteral("American NTSC DVD 23.976 fps"));
    System[2] = makeOption(Frame2, indexedName("System", 2), QStringLiteral("NTSC 29.97"),
                           QStringLiteral("American NTSC TV-DVD 29.97 fps"));
    Label21 = makeLabel(Frame2, QStringLiteral("Label21"), QStringLiteral("Keyframe every:"));
    KeyFs = makeField(Frame2, "KeyFs", QStringLiteral("10"), QStringLiteral("DivX 3 codec setting"),
                      kIntervalCharacters);
    Label22 = makeLabel(Frame2, QStringLiteral("Label22"), QStringLiteral("sec"));
    Label23 = makeLabel(Frame2, QStringLiteral("Label23"), QStringLiteral("For DivX 3 without scene detection"));
    Label11[1] = makeLabel(Frame2, indexedName("Label11", 1), QStringLiteral("Keyframes:"));
    KeyFr = makeLabel(Frame2, QStringLiteral("KeyFr"), QStringLiteral("600"));
    Label11[0] = makeLabel(Frame2, indexedName("Label11", 0), QStringLiteral("Duration:"));
    Time1 = makeLabel(Frame2, QStringLiteral("Time1"), QStringLiteral("1"));
    Time2 = makeLabel(Frame2, QStringLiteral("Time2"), QStringLiteral("40"));
    Time3 = makeLabel(Frame2, QStringLiteral("Time3"), QStringLiteral("00.00"));
    Label17[0] = makeLabel(Frame2, indexedName("Label17", 0), QStringLiteral("h"));
    Label17[1] = makeLabel(Frame2, indexedName("Label17", 1), QStringLiteral("m"));
    Label17[2] = makeLabel(Frame2, indexedName("Label17", 2), QStringLiteral("s"));

    Frame1 = new QGroupBox(QStringLiteral("General Settings"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label12 = makeLabel(Frame1, QStringLiteral("Label12"), QStringLiteral("AVI Size (MB):"));
    AVIsize = makeField(Frame1, "AVIsize", QString(), QStringLiteral("The size of the big AVI file that needs to be split"),
                        kSizeCharacters);
    Label13 = makeLabel(Frame1, QStringLiteral("Label13"), QStringLiteral("Total Frames:"));
    Frames = makeField(Frame1, "Frames", QString(), QStringLiteral("Total number of frames"), kSizeCharacters);
    Label14 = makeLabel(Frame1, QStringLiteral("Label14"), QStringLiteral("No. of Segments:"));
    Segs[0] = makeOption(Frame1, indexedName("Segs", 0), QStringLiteral("2"), QStringLiteral("Cut the AVI to two segments"));
    Segs[1] = makeOption(Frame1, indexedName("Segs", 1), QStringLiteral("3"), QStringLiteral("Cut the AVI to three segments"));
    Label15 = makeLabel(Frame1, QStringLiteral("Label15"), QStringLiteral("Segment No:"));
    Label19 = makeLabel(Frame1, QStringLiteral("Label19"), QStringLiteral("#1"));
    Label18 = makeLabel(Frame1, QStringLiteral("Label18"), QStringLiteral("#2"));
    SegNo3Lab = makeLabel(Frame1, QStringLiteral("SegNo3Lab"), QStringLiteral("#3"));
    Label16 = makeLabel(Frame1, QStringLiteral("Label16"), QStringLiteral("Size (MB):"));
    Size1 = makeField(Frame1, "Size1", QStringLiteral("650"), QStringLiteral("Size of the first segment in Megabytes"),
                      kSizeCharacters);
    Size2 = makeField(Frame1, "Size2", QStringLiteral("650"), QStringLiteral("Size of the second segment in Megabytes"),
                      kSizeCharacters);
    Size3 = makeField(Frame1, "Size3", QString(), QStringLiteral("Size of the third segment in Megabytes"),
                      kSizeCharacters);
    Size3->setReadOnly(true);

    Label7 = makeLabel(this, QStringLiteral("Label7"), QStringLiteral("Select and DELETE indicated frame ranges:"));
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Segment"));
    Label6 = makeLabel(this, QStringLiteral("Label6"), QStringLiteral("No:"));
    Label9 = makeLabel(this, QStringLiteral("Label9"), QStringLiteral("#1"));
    Label10 = makeLabel(this, QStringLiteral("Label10"), QStringLiteral("#2"));
    SegNo3Lab2 = makeLabel(this, QStringLiteral("SegNo3Lab2"), QStringLiteral("#3"));
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Selection Start"));
    Label3 = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Selection End"));
    Label4 = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("Selection Start"));
    Label5 = makeLabel(this, QStringLiteral("Label5"), QStringLiteral("Selection End"));
    for (int i = 0; i < static_cast<int>(SetF.size()); ++i) {
        const QByteArray name = indexedName("SetF", i).toLatin1();
        QLineEdit* cell = makeField(this, name.constData(), QStringLiteral("Text1"), QString());
        cell->setReadOnly(true);
        SetF[static_cast<std::size_t>(i)] = cell;
    }
}

void AVISplitWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    // Room for the eight typed characters and a little more; the interval field for its three.
    const int fieldWidth = digit * 11 + 12;
    const int intervalWidth = digit * 5 + 12;
    // A range cell holds up to ten digits; it is at least as wide as its column heading.
    const int cellWidth = std::max(digit * 12 + 12, metrics.horizontalAdvance(Label2->text()) + 8);

    // Video system and key frames.
    auto* codec = new QGridLayout(Frame2);
    codec->setHorizontalSpacing(8);
    codec->addWidget(Label20, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* systems = new QHBoxLayout;
    for (QRadioButton* option : System)
        systems->addWidget(option);
    systems->addStretch(1);
    codec->addLayout(systems, 0, 1);

    codec->addWidget(Label21, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* interval = new QHBoxLayout;
    KeyFs->setFixedWidth(intervalWidth);
    KeyFs->setAlignment(Qt::AlignRight);
    Label21->setBuddy(KeyFs);
    interval->setSpacing(4);
    interval->addWidget(KeyFs);
    interval->addWidget(Label22);
    interval->addSpacing(8);
    QFont noteFont = Label23->font();
    noteFont.setItalic(true);
    Label23->setFont(noteFont);
    interval->addWidget(Label23);
    interval->addStretch(1);
    codec->addLayout(interval, 1, 1);

    codec->addWidget(Label11[1], 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Room for a six-digit count, so that the label does not shift as it changes.
    KeyFr->setMinimumWidth(digit * 7);
    codec->addWidget(KeyFr, 2, 1);
    codec->addWidget(Label11[0], 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* duration = new QHBoxLayout;
    duration->setSpacing(2);
    const std::pair<QLabel*, QLabel*> parts[] = {{Time1, Label17[0]}, {Time2, Label17[1]}, {Time3, Label17[2]}};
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
    auto* general = new QGridLayout(Frame1);
    general->setHorizontalSpacing(8);
    general->addWidget(Label12, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(AVIsize, 0, 1);
    general->addWidget(Label13, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(Frames, 1, 1);
    Label12->setBuddy(AVIsize);
    Label13->setBuddy(Frames);
    general->addWidget(Label14, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* segments = new QHBoxLayout;
    segments->addWidget(Segs[0]);
    segments->addWidget(Segs[1]);
    segments->addStretch(1);
    general->addLayout(segments, 2, 1, 1, 3);
    general->addWidget(Label15, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(Label19, 3, 1, Qt::AlignCenter);
    general->addWidget(Label18, 3, 2, Qt::AlignCenter);
    general->addWidget(SegNo3Lab, 3, 3, Qt::AlignCenter);
    general->addWidget(Label16, 4, 0, Qt::AlignRight | Qt::AlignVCenter);
    general->addWidget(Size1, 4, 1);
    general->addWidget(Size2, 4, 2);
    general->addWidget(Size3, 4, 3);
    for (QLineEdit* field : {AVIsize, Frames, Size1, Size2, Size3}) {
        field->setFixedWidth(fieldWidth);
        field->setAlignment(Qt::AlignRight);
    }
    general->setColumnStretch(4, 1);
    // The third part's column keeps its room while hidden, so the window keeps its width.
    for (QWidget* control : {static_cast<QWidget*>(SegNo3Lab), static_cast<QWidget*>(Size3)}) {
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
    heading->addWidget(Label1, 0, Qt::AlignCenter);
    heading->addWidget(Label6, 0, Qt::AlignCenter);
    grid->addLayout(heading, 0, kPartColumn);
    QLabel* const headings[] = {Label2, Label3, Label4, Label5};
    const int headingColumns[] = {kStart1, kEnd1, kStart2, kEnd2};
    for (int i = 0; i < 4; ++i) {
        makeBold(headings[i]);
        grid->addWidget(headings[i], 0, headingColumns[i], Qt::AlignCenter);
    }
    grid->addWidget(makeLine(table, QFrame::HLine), 1, 0, 1, kEnd2 + 1);
    grid->addWidget(makeLine(table, QFrame::VLine), 0, kFirstLine, 5, 1);
    grid->addWidget(makeLine(table, QFrame::VLine), 0, kSecondLine, 5, 1);
    QLabel* const rowLabels[] = {Label9, Label10, SegNo3Lab2};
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
        QLineEdit* cell = SetF[static_cast<std::size_t>(c.cell)];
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
    inputs->addWidget(Frame1, 1);
    inputs->addWidget(Frame2, 1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(inputs);
    main->addSpacing(4);
    main->addWidget(Label7);
    main->addWidget(table);
    // The window fits its contents: it grows by the third row when three parts are chosen.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Tab follows the screen: the file and part inputs on the left, the video system and key frames on
    // the right, then the table.
    QWidget* const order[] = {AVIsize,   Frames,    Segs[0], Segs[1], Size1,   Size2,   Size3,
                              System[0], System[1], System[2], KeyFs,  SetF[0], SetF[1], SetF[2],
                              SetF[3],   SetF[4],   SetF[5],   SetF[6], SetF[7]};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void AVISplitWindow::bindEvents()
{
    for (int i = 0; i < static_cast<int>(System.size()); ++i)
        bindOption(System[static_cast<std::size_t>(i)], [this, i] { System_Click(i); });

    FieldHandlers keyFs;
    keyFs.keyPress = [this](int) { KeyFs_KeyPress(); };
    keyFs.keyUp = [this] { KeyFs_KeyUp(); };
    keyFs.mouseDown = [this] { KeyFs_MouseDown(); };
    keyFs.gotFocus = [this] { KeyFs_GotFocus(); };
    bindField(KeyFs, std::move(keyFs));

    FieldHandlers aviSize;
    aviSize.keyUp = [this] { AVIsize_KeyUp(); };
    aviSize.mouseDown = [this] { AVIsize_MouseDown(); };
    aviSize.gotFocus = [this] { AVIsize_GotFocus(); };
    bindField(AVIsize, std::move(aviSize));

    FieldHandlers frames;
    frames.keyPress = [this](int) { Frames_KeyPress(); };
    frames.keyUp = [this] { Frames_KeyUp(); };
    frames.mouseDown = [this] { Frames_MouseDown(); };
    frames.mouseUp = [this] { Frames_MouseUp(); };
    frames.gotFocus = [this] { Frames_GotFocus(); };
    bindField(Frames, std::move(frames));

    for (int i = 0; i < static_cast<int>(Segs.size()); ++i)
        bindOption(Segs[static_cast<std::size_t>(i)], [this, i] { Segs_Click(i); });

    FieldHandlers size1;
    size1.keyUp = [this] { Size1_KeyUp(); };
    size1.mouseDown = [this] { Size1_MouseDown(); };
    size1.gotFocus = [this] { Size1_GotFocus(); };
    bindField(Size1, std::move(size1));

    FieldHandlers size2;
    size2.keyUp = [this] { Size2_KeyUp(); };
    size2.mouseDown = [this] { Size2_MouseDown(); };
    size2.gotFocus = [this] { Size2_GotFocus(); };
    bindField(Size2, std::move(size2));

    FieldHandlers size3;
    size3.gotFocus = [this] { Size3_GotFocus(); };
    bindField(Size3, std::move(size3));
}

void AVISplitWindow::load()
{
    Settings& settings = m_context.settings;
    settings.MovieLength = SplitOpeningLength(settings.MovieLength);
    // Choosing the system runs its click, which sets FrameRate; the next steps rewrite what it shows.
    chooseOption(System[static_cast<std::size_t>(SplitSystemIndex(settings.TvSystem))]);
    runRule(nullptr, [&] { LoadSplitFields(m_state, settings, m_context.format); });
    // The click of the parts option fills, lays out and computes.
    chooseOption(Segs[SplitOpeningThreeParts(settings.SplitSegments) ? 1 : 0]);
    runRule(nullptr, [&] { EmptyNegativeSizes(m_state, m_context.format); });
}

template <typename Rule>
void AVISplitWindow::runRule(QLineEdit* edited, Rule rule)
{
    readFields();
    rule();
    showFields(edited);
}

void AVISplitWindow::readFields()
{
    SplitFields& f = m_state.fields;
    f.AVIsize = fieldText(AVIsize);
    f.Frames = fieldText(Frames);
    f.Size1 = fieldText(Size1);
    f.Size2 = fieldText(Size2);
    f.Size3 = fieldText(Size3);
    f.KeyFs = fieldText(KeyFs);
    f.KeyFr = toStd(KeyFr->text());
    f.Time1 = toStd(Time1->text());
    f.Time2 = toStd(Time2->text());
    f.Time3 = toStd(Time3->text());
    for (std::size_t i = 0; i < SetF.size(); ++i)
        f.SetF[i] = fieldText(SetF[i]);
}

void AVISplitWindow::showFields(QLineEdit* edited)
{
    const SplitFields& f = m_state.fields;
    showText(AVIsize, f.AVIsize, edited);
    showText(Frames, f.Frames, edited);
    showText(Size1, f.Size1, edited);
    showText(Size2, f.Size2, edited);
    showText(Size3, f.Size3, edited);
    showText(KeyFs, f.KeyFs, edited);
    setLabelText(KeyFr, f.KeyFr);
    setLabelText(Time1, f.Time1);
    setLabelText(Time2, f.Time2);
    setLabelText(Time3, f.Time3);
    for (std::size_t i = 0; i < SetF.size(); ++i)
        showText(SetF[i], f.SetF[i], edited);
}

void AVISplitWindow::System_Click(int index)
{
    runRule(nullptr, [&] { SystemClick(m_state, m_context.settings, static_cast<short>(index), m_context.format); });
}

void AVISplitWindow::KeyFs_KeyPress()
{
    runRule(KeyFs, [&] { KeyFramePreRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::KeyFs_KeyUp()
{
    runRule(KeyFs, [&] { KeyFrameRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::KeyFs_MouseDown()
{
    runRule(KeyFs, [&] { KeyFrameRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::KeyFs_GotFocus()
{
    focusSelect(KeyFs);
}

void AVISplitWindow::AVIsize_KeyUp()
{
    runRule(AVIsize, [&] { SizeRule(m_state, m_context.settings, kAVIsizeCode, m_context.format); });
}

void AVISplitWindow::AVIsize_MouseDown()
{
    runRule(AVIsize, [&] { SizeRule(m_state, m_context.settings, kAVIsizeCode, m_context.format); });
}

void AVISplitWindow::AVIsize_GotFocus()
{
    focusSelect(AVIsize);
}

void AVISplitWindow::Frames_KeyPress()
{
    runRule(Frames, [&] { FramePreRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::Frames_KeyUp()
{
    runRule(Frames, [&] { FrameRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::Frames_MouseDown()
{
    runRule(Frames, [&] { FrameRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::Frames_MouseUp()
{
    runRule(Frames, [&] { FramePreRule(m_state, m_context.settings, m_context.format); });
}

void AVISplitWindow::Frames_GotFocus()
{
    focusSelect(Frames);
}

void AVISplitWindow::Segs_Click(int index)
{
    const bool threeParts = index == 1;
    if (threeParts)
        ShowThreeSegments();
    else
        ShowTwoSegments();
    runRule(nullptr, [&] { SegsClick(m_state, m_context.settings, threeParts, m_context.format); });
}

void AVISplitWindow::Size1_KeyUp()
{
    runRule(Size1, [&] { SizeRule(m_state, m_context.settings, kSize1Code, m_context.format); });
}

void AVISplitWindow::Size1_MouseDown()
{
    runRule(Size1, [&] { SizeRule(m_state, m_context.settings, kSize1Code, m_context.format); });
}

void AVISplitWindow::Size1_GotFocus()
{
    focusSelect(Size1);
}

void AVISplitWindow::Size2_KeyUp()
{
    runRule(Size2, [&] { SizeRule(m_state, m_context.settings, kSize2Code, m_context.format); });
}

void AVISplitWindow::Size2_MouseDown()
{
    runRule(Size2, [&] { SizeRule(m_state, m_context.settings, kSize2Code, m_context.format); });
}

void AVISplitWindow::Size2_GotFocus()
{
    focusSelect(Size2);
}

void AVISplitWindow::Size3_GotFocus()
{
    focusSelect(Size3);
}

void AVISplitWindow::ShowTwoSegments()
{
    for (QWidget* control : {static_cast<QWidget*>(SegNo3Lab), static_cast<QWidget*>(SegNo3Lab2),
                             static_cast<QWidget*>(Size3)})
        control->hide();
    for (std::size_t i = 4; i < SetF.size(); ++i)
        SetF[i]->hide();
    Size2->setEnabled(false);
}

void AVISplitWindow::ShowThreeSegments()
{
    for (QWidget* control : {static_cast<QWidget*>(SegNo3Lab), static_cast<QWidget*>(SegNo3Lab2),
                             static_cast<QWidget*>(Size3)})
        control->show();
    for (std::size_t i = 4; i < SetF.size(); ++i)
        SetF[i]->show();
    Size2->setEnabled(true);
}
