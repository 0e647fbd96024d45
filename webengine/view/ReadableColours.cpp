#include "webengine/view/ReadableColours.h"

#include <QPalette>

#include <cmath>

namespace ReadableColours {

namespace {

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(qreal(rgb.redF())) + 0.7152 * linear(qreal(rgb.greenF()))
        + 0.0722 * linear(qreal(rgb.blueF()));
}

QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [share](float x, float y) {
        return float(qreal(x) + qreal(y - x) * share);
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()));
}

} // namespace

qreal contrast(const QColor &first, const QColor &second)
{
    const qreal a = luminance(first);
    const qreal b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor readableOn(const QColor &colour, const QColor &background, qreal ratio)
{
    const QColor opaque = QColor(colour.toRgb().rgb());
    if (contrast(opaque, background) >= ratio)
        return opaque;
    const QColor end = contrast(Qt::white, background) >= contrast(Qt::black, background)
        ? QColor(Qt::white)
        : QColor(Qt::black);
    // The contrast grows steadily towards the end colour: halve the way.
    qreal low = 0.0;
    qreal high = 1.0;
    for (int step = 0; step < 20; ++step) {
        const qreal share = (low + high) / 2;
        if (contrast(mixed(opaque, end, share), background) >= ratio)
            high = share;
        else
            low = share;
    }
    // Named colours are rounded to 8 bits; make sure the rounding kept it.
    QColor result = mixed(opaque, end, high);
    for (int nudge = 1; contrast(QColor(result.name()), background) < ratio && nudge <= 8; ++nudge)
        result = mixed(opaque, end, qMin(1.0, high + nudge * 0.01));
    return QColor(result.name());
}

FailurePage::Colours failurePageColours(const QPalette &palette)
{
    const QColor background = QColor(palette.color(QPalette::Window).toRgb().rgb());
    FailurePage::Colours colours;
    colours.background = background.name();
    colours.text = readableOn(palette.color(QPalette::WindowText), background).name();
    colours.link = readableOn(palette.color(QPalette::Link), background).name();
    return colours;
}

} // namespace ReadableColours
