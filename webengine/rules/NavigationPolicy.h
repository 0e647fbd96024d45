#pragma once

class QUrl;

// Which addresses a chapter page may lead the view to. Chapter pages come
// from a site the program does not control, so a link, a script or a
// redirect decides nothing by itself:
// - web pages (http, https) are followed by the view itself;
// - the engine's own addresses (about:, data:, blob:, javascript:) are left
//   to the engine, which keeps pages from misusing them, inside a page's
//   frames and for the reader's own documents (the failure page, the
//   warm-up); a page never leads the whole view to one of them but
//   javascript:, which leaves the view where it is: a document the page
//   made there would blank the chapter with no word of why;
// - local and engine-internal addresses (file:, qrc:, chrome:, view-source:,
//   ...) are never shown;
// - anything else (mailto:, tel:, custom schemes) belongs to another program.
//   Only mailto: may be offered to it, and only for a link the reader
//   clicked, if it is the address of the link under the reader's pointer;
//   the reader is told when such a click leads to any other scheme.
namespace NavigationPolicy {

enum class Decision {
    Follow,
    Refuse,
    OfferHandOver,
    // Refused, and the reader is told: a clicked link to another program
    // that the reader does not hand addresses to.
    RefuseOtherProgram,
};

// Who leads the view to the address, and where.
enum class Source {
    // The reader's own load of the whole view: a chapter, the failure page,
    // the warm-up.
    Reader,
    // The page leads the whole view: a link, a script, a form, a redirect,
    // a history step.
    Page,
    // The page leads one of its own frames.
    PageFrame,
};

// clickedLink: the engine reports the navigation as a clicked link.
// linkUnderPointer: the link the page last reported under the pointer.
Decision decide(const QUrl &url, Source source, bool clickedLink, const QUrl &linkUnderPointer);

bool isWebAddress(const QUrl &url);

} // namespace NavigationPolicy
