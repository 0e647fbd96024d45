#pragma once

#include "webengine/view/ViewInputFilter.h"

// Tells when the reader presses a key or a mouse button in a view (the
// widget the engine puts inside it included), so that what a page does by
// itself can be told from what the reader asked for.
class ReaderInputWatch : public ViewInputFilter
{
    Q_OBJECT

public:
    explicit ReaderInputWatch(QWidget *view);

Q_SIGNALS:
    void readerActed();

protected:
    bool filterInput(QObject *watched, QEvent *event) override;
};
