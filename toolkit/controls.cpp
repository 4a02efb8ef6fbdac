#include "toolkit/controls.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Room around the caption's line height in a minus or plus button, in logical pixels.
constexpr int kSpinButtonFrame = 8;
// Room beside a field's text for its frame and inner margins, in logical pixels.
constexpr int kFieldFrame = 12;

template <typename Control>
Control* named(Control* control, QAnyStringView name, const QString& toolTip)
{
    control->setObjectName(name.toString());
    if (!toolTip.isEmpty())
        control->setToolTip(toolTip);
    return control;
}

} // namespace

QString suiteWindowTitle(const char* name)
{
    return QStringLiteral("Morvane's VLR 2 : ") + QString::fromLatin1(name);
}

QLabel* makeLabel(QWidget* parent, QAnyStringView name, const QString& text, const QString& toolTip)
{
    return named(new QLabel(text, parent), name, toolTip);
}

QPushButton* makeButton(QWidget* parent, QAnyStringView name, const QString& caption, const QString& toolTip)
{
    return named(new QPushButton(caption, parent), name, toolTip);
}

QRadioButton* makeOption(QWidget* parent, QAnyStringView name, const QString& caption, const QString& toolTip)
{
    return named(new QRadioButton(caption, parent), name, toolTip);
}

QCheckBox* makeCheck(QWidget* parent, QAnyStringView name, const QString& caption, const QString& toolTip)
{
    return named(new QCheckBox(caption, parent), name, toolTip);
}

std::array<QRadioButton*, kTvSystems.size()> makeTvSystemOptions(QWidget* parent)
{
    std::array<QRadioButton*, kTvSystems.size()> options{};
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i] =
            makeOption(parent, indexedName("System", static_cast<int>(i)), QString::fromLatin1(kTvSystems[i].caption),
                       QString::fromLatin1(kTvSystems[i].description));
    return options;
}

int fieldWidthForDigits(const QWidget* field, int digits)
{
    return QFontMetrics(field->font()).horizontalAdvance(QLatin1Char('0')) * digits + kFieldFrame;
}

int fieldWidthForText(const QWidget* field, const QString& text)
{
    return QFontMetrics(field->font()).horizontalAdvance(text) + kFieldFrame;
}

QPushButton* makeSpinButton(QWidget* parent, QAnyStringView name, const QString& caption)
{
    QPushButton* button = makeButton(parent, name, caption);
    button->setAutoDefault(false);
    const int side = QFontMetrics(button->font()).height() + kSpinButtonFrame;
    button->setFixedSize(side, side);
    return button;
}

void makeBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

QString indexedName(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}
