#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class PageMenu;
class QAction;
class QPrintDialog;
class QPrinter;
class QWebEngineView;

// Printing the chapter: Ctrl+P, or the page menu's item, opens the system's
// print dialog over the window; the engine lays the page out for paper and
// prints it, or writes it to the PDF file chosen there. One print at a
// time: the action is off from the dialog's opening to the print's end.
// The dialog belongs to the window and goes with it. A page's own
// window.print() opens nothing (nothing answers the engine's request).
class ChapterPrint : public QObject
{
    Q_OBJECT

public:
    ChapterPrint(QWebEngineView *view, PageMenu &menu);
    ~ChapterPrint() override;

    void start();

private:
    enum class State {
        Idle,
        Choosing,
        Printing,
    };

    void print();
    void finish();
    void setState(State state);

    QWebEngineView *m_view;
    QAction *m_action;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintDialog> m_dialog;
    State m_state = State::Idle;
};
