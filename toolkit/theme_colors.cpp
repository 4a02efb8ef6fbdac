#include "toolkit/theme_colors.h"

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {

constexpr double kTextContrast = 4.5;   // the least contrast at which body text reads easily
constexpr double kMutedShare = 1.0 / 3; // how far secondary text moves towards the background

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double mix(double from, double to, double share)
{
    return from + (to - from) * share;
}

class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply)) { }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool newPalette =
            event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
        if (newPalette && !m_applying) {
            // What apply sets may change the palette again; that change needs no second pass.
            m_applying = true;
            m_apply();
            m_applying = false;
        }
        return false;
    }

private:
    std::function<void()> m_apply;
    bool m_applying = false;
};

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableAccent(const QColor& accent, const QColor& background, const QColor& text)
{
    return contrastRatio(accent, background) >= kTextContrast ? accent : text;
}

QColor mutedTextColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText).toRgb();
    const QColor background = palette.color(QPalette::Window).toRgb();
    return QColor::fromRgbF(static_cast<float>(mix(text.redF(), background.redF(), kMutedShare)),
                            static_cast<float>(mix(text.greenF(), background.greenF(), kMutedShare)),
                            static_cast<float>(mix(text.blueF(), background.blueF(), kMutedShare)));
}

void followPalette(QWidget* widget, std::function<void()> apply)
{
    apply();
    widget->installEventFilter(new PaletteFollower(widget, std::move(apply)));
}

void showAsSecondaryText(QLabel* label)
{
    QWidget* window = label->window();
    const QPointer<QLabel> target(label);
    followPalette(window, [window, target] {
        if (!target)
            return;
        QPalette colours = target->palette();
        colours.setColor(QPalette::WindowText, mutedTextColor(window->palette()));
        target->setPalette(colours);
    });
}

void showAsLink(QLabel* label)
{
    label->setCursor(Qt::PointingHandCursor);
    label->setForegroundRole(QPalette::Link);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}
