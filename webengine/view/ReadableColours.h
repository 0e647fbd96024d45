#pragma once

#include "webengine/rules/FailurePage.h"

#include <QColor>

class QPalette;

// Colours that can be read on a background: contrast as the Web Content
// Accessibility Guidelines measure it (4.5:1 at least for body text), and
// the reader's own page drawn in the desktop's palette, light or dark.
namespace ReadableColours {

inline constexpr qreal bodyTextContrast = 4.5;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
qreal contrast(const QColor &first, const QColor &second);

// `colour` itself if it reads on `background`, else the least change of it
// towards black or white (whichever reads better there) that does.
QColor readableOn(const QColor &colour, const QColor &background, qreal ratio = bodyTextContrast);

// The failure page in the palette's window colours, its text and links
// readable on its background.
FailurePage::Colours failurePageColours(const QPalette &palette);

} // namespace ReadableColours
