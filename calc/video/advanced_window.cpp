#include "calc/video/advanced_window.h"

#include "calc/video/advanced_opener.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "calc/video/overheads.h"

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

constexpr short kVideoOpener = 1;
constexpr short kAudioOpener = 2;

const char* const kPeriodTip = "Choose the same setting you are using when creating your AVIs";

} // namespace

AdvancedWindow::AdvancedWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Advanced"));
    setWindowTitle(QStringLiteral("Advanced"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    // The controls take their state from Settings before their click handling is bound, so that
    // opening the window changes no overhead; OK recomputes them in any case.
    load();
    bindEvents();
}

void AdvancedWindow::buildControls()
{
    Frame2 = new QGroupBox(QStringLiteral("AVI Interleaving Settings"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    VOver = makeCheck(Frame2, "VOver", QStringLiteral("Calc. video frame overhead"),
                      QStringLiteral("Enable this if you are encoding to AVI format"));
    AOver = makeCheck(Frame2, "AOver", QStringLiteral("Calc. A/V interleaving overhead"),
                      QStringLiteral("Enable this if you are encoding to AVI format with audio"));
    const char* const captions[5] = {nullptr, "Time (ms)", "PAL 25 fps", "NTSC 23.976 fps", "NTSC 29.97 fps"};
    for (int i = 1; i <= 4; ++i) {
        InterlOpt[i] = makeOption(Frame2, indexedName("InterlOpt", i), QString::fromLatin1(captions[i]),
                                  QString::fromLatin1(kPeriodTip));
    }
    Itime = makeField(Frame2, "Itime", QStringLiteral("400"), QString::fromLatin1(kPeriodTip));
    Iframe1 = makeField(Frame2, "Iframe1", QStringLiteral("1"), QString::fromLatin1(kPeriodTip));
    Iframe2 = makeField(Frame2, "Iframe2", QStringLiteral("1"), QString::fromLatin1(kPeriodTip));
    Iframe3 = makeField(Frame2, "Iframe3", QStringLiteral("1"), QString::fromLatin1(kPeriodTip));
    const int width = QFontMetrics(Itime->font()).horizontalAdvance(QStringLiteral("0000000")) + 14;
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setFixedWidth(width);
    Command1 = makeButton(this, "Command1", QStringLiteral("OK"));
    Command1->setAutoDefault(false);

    setTabOrder(VOver, AOver);
    setTabOrder(AOver, InterlOpt[1]);
    setTabOrder(InterlOpt[1], Itime);
    setTabOrder(Itime, InterlOpt[2]);
    setTabOrder(InterlOpt[2], Iframe1);
    setTabOrder(Iframe1, InterlOpt[3]);
    setTabOrder(InterlOpt[3], Iframe2);
    setTabOrder(Iframe2, InterlOpt[4]);
    setTabOrder(InterlOpt[4], Iframe3);
    setTabOrder(Iframe3, Command1);
}

void AdvancedWindow::layOut()
{
    auto* frame = new QVBoxLayout(Frame2);
    frame->addWidget(VOver);
    frame->addWidget(AOver);
    frame->addSpacing(4);
    frame->addWidget(new QLabel(QStringLiteral("Interleave audio every:"), Frame2));
    auto* periods = new QGridLayout;
    periods->setContentsMargins(16, 0, 0, 0);
    for (int i = 1; i <= 4; ++i) {
        periods->addWidget(InterlOpt[i], i - 1, 0);
        periods->addWidget(periodField(i), i - 1, 1);
    }
    periods->addWidget(new QLabel(QStringLiteral("(frames)"), Frame2), 1, 2, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    periods->setColumnStretch(3, 1);
    frame->addLayout(periods);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);

    auto* window = new QVBoxLayout(this);
    window->addWidget(Frame2);
    window->addLayout(buttons);
    window->setSizeConstraint(QLayout::SetFixedSize);
}

void AdvancedWindow::load()
{
    Settings& s = m_context.settings;
    s.InterlMode = OpeningInterlMode(s.InterlMode, s.TvSystem);
    VOver->setChecked(s.VOverOn == 1);
    AOver->setChecked(s.AOverOn == 1);
    InterlOpt[s.InterlMode]->setChecked(true);
    setFieldText(Itime, PlainText(s.InterlTime, m_context.format));
    setFieldText(Iframe1, PlainText(s.InterlFrames1, m_context.format));
    setFieldText(Iframe2, PlainText(s.InterlFrames2, m_context.format));
    setFieldText(Iframe3, PlainText(s.InterlFrames3, m_context.format));
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setEnabled(false);
    if (s.AOverOn == 1)
        EnableInterleave();
    else
        DisableInterleave();
}

void AdvancedWindow::bindEvents()
{
    bindCheck(VOver, [this] { VOver_Click(); });
    bindCheck(AOver, [this] { AOver_Click(); });
    for (int i = 1; i <= 4; ++i)
        bindOption(InterlOpt[i], [this] { InterlOpt_Click(); });
    bindField(Itime, {.gotFocus = [this] { Itime_GotFocus(); }});
    for (QLineEdit* field : {Iframe1, Iframe2, Iframe3})
        bindField(field, {.gotFocus = [this, field] { Iframe_GotFocus(field); }});
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

QLineEdit* AdvancedWindow::periodField(int option) const
{
    switch (option) {
    case kInterlByTime:
        return Itime;
    case kInterlPal:
        return Iframe1;
    case kInterlNtscFilm:
        return Iframe2;
    case kInterlNtscVideo:
        return Iframe3;
    default:
        return nullptr;
    }
}

int AdvancedWindow::chosenOption() const
{
    for (int i = 1; i <= 4; ++i) {
        if (InterlOpt[i]->isChecked())
            return i;
    }
    return 0;
}

void AdvancedWindow::cleanUpPeriods()
{
    const NumberFormat& format = m_context.format;
    setFieldText(Itime, CleanInterlTime(fieldText(Itime), format));
    for (QLineEdit* field : {Iframe1, Iframe2, Iframe3})
        setFieldText(field, CleanInterlFrames(fieldText(field), format));
}

void AdvancedWindow::ComputeOverheads(bool testInterleaveBox)
{
    // The periods are cleaned up first, so that an empty field or a period of 0 divides nothing by 0.
    cleanUpPeriods();
    const NumberFormat& format = m_context.format;
    OverheadControls controls;
    controls.VOver = VOver->isChecked();
    controls.AOver = AOver->isChecked();
    controls.option = static_cast<short>(chosenOption());
    controls.Itime = FieldNumber(fieldText(Itime), format);
    controls.Iframe1 = FieldNumber(fieldText(Iframe1), format);
    controls.Iframe2 = FieldNumber(fieldText(Iframe2), format);
    controls.Iframe3 = FieldNumber(fieldText(Iframe3), format);
    ::ComputeOverheads(m_context.settings, controls, testInterleaveBox);
    if ((!testInterleaveBox || controls.AOver) && periodField(controls.option))
        periodField(controls.option)->setEnabled(true);
}

void AdvancedWindow::DisableInterleave()
{
    for (int i = 1; i <= 4; ++i) {
        InterlOpt[i]->setEnabled(false);
        periodField(i)->setEnabled(false);
    }
}

void AdvancedWindow::EnableInterleave()
{
    for (int i = 1; i <= 4; ++i)
        InterlOpt[i]->setEnabled(true);
    if (QLineEdit* field = periodField(m_context.settings.InterlMode))
        field->setEnabled(true);
}

void AdvancedWindow::VOver_Click()
{
    m_context.settings.VOverOn = VOver->isChecked() ? 1 : 0;
    ComputeOverheads();
}

void AdvancedWindow::AOver_Click()
{
    if (AOver->isChecked()) {
        m_context.settings.AOverOn = 1;
        EnableInterleave();
    } else {
        m_context.settings.AOverOn = 0;
        DisableInterleave();
    }
    ComputeOverheads();
}

void AdvancedWindow::InterlOpt_Click()
{
    for (int i = 1; i <= 4; ++i)
        periodField(i)->setEnabled(false);
    // Options can only be clicked while the interleaving box is ticked.
    ComputeOverheads(false);
}

void AdvancedWindow::Itime_GotFocus()
{
    focusSelect(Itime);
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
    s.InterlTime = FieldNumber(fieldText(Itime), format);
    s.InterlFrames1 = FieldNumber(fieldText(Iframe1), format);
    s.InterlFrames2 = FieldNumber(fieldText(Iframe2), format);
    s.InterlFrames3 = FieldNumber(fieldText(Iframe3), format);
    ComputeOverheads();

    // Only an open opener is refreshed: a closed one reads the new overheads from Settings when it
    // is opened again.
    QString opener;
    if (m_context.advancedOpener == kVideoOpener)
        opener = QStringLiteral("BitrateCalc");
    else if (m_context.advancedOpener == kAudioOpener)
        opener = QStringLiteral("AudioCalc");
    if (!opener.isEmpty()) {
        if (auto* window = dynamic_cast<AdvancedOpener*>(m_context.windows.find(opener))) {
            window->TempresC();
            window->setInterleavingIndicator(QString::fromStdString(IndicatorText(s.VideoOverhead, s.InterleaveOverhead)));
        }
    }
    close();
}
