#pragma once

// Qt's own texts (the tab bar's scroll buttons, a text field's menu, the
// page's context menu, standard dialog buttons) in Russian, as is all the
// reader shows. Loads Qt's Russian translations from where Qt installed
// them; any that are missing are skipped quietly and those texts stay as
// Qt has them.
namespace QtTranslations {

void installRussian();

} // namespace QtTranslations
