#pragma once

#include <QString>

class QUrl;

// What the page runs in the application's own script world, apart from the
// chapter's scripts, and the document that warms the render process up.
namespace PageScripts {

// What the check at the end of a load finds in the page.
enum EndCheck {
    NothingWrong = 0,
    EarlierDocument = 1,
    EmptyDocument = 2,
};

// Marks the document in the page as the one before load `mark`: any other
// document answering later came with that load or a later one.
QString markEarlierDocument(quint64 mark);

// Asked while load `mark` has shown nothing yet: [0] from the earlier
// document, else [1, whether something readable shows, the document's size].
QString loadProbe(quint64 mark);

// What the guard asks the page while nothing waits on the load's document.
QString livenessProbe();

// At the end of load `mark`, one of EndCheck: still the earlier document,
// or an empty one.
QString endCheck(quint64 mark);

// How much the document shows: 0 for an empty body.
QString bodyContent();

// A document of the chapters' own site that shows nothing, with a heading
// and a line of Russian text laid out at once by its script (a page in a
// hidden view is otherwise never laid out), so that the fonts a chapter
// needs are loaded. Nothing in it shows or is read out.
QString warmUpDocument();
// Where it is given: the site's root, so that the engine keeps its render
// process for the first chapter.
QUrl warmUpBase(const QUrl &site);

} // namespace PageScripts
