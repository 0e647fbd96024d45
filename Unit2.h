#pragma once

#include "ui_Unit2.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <bitset>

// The main window: the contents tab with one button per chapter, and the
// content tab with the web view. Its controls and their layout come from
// Unit2.ui; the code adds only what a click on a chapter does.
class TForm2 : public QWidget, public Ui::TForm2
{
    Q_OBJECT

public:
    // A form for the book site fixed at build time.
    explicit TForm2(QWidget *parent = nullptr);
    // A form for another book site root (tests point this at their own server).
    explicit TForm2(const QString &bookSiteRoot, QWidget *parent = nullptr);

    // Button1 .. Button11, in list order.
    QList<TButton *> chapterButtons() const;

public Q_SLOTS:
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Button3Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void Button5Click(QObject *Sender);
    void Button6Click(QObject *Sender);
    void Button7Click(QObject *Sender);
    void Button8Click(QObject *Sender);
    void Button9Click(QObject *Sender);
    void Button10Click(QObject *Sender);
    void Button11Click(QObject *Sender);

private:
    void openChapter(int row);

    const QString m_bookSiteRoot;
    // Rows whose chapter has been opened. A second click on the same button
    // during the slide (a double click) would load the page a second time.
    std::bitset<11> m_openedRows;
};

// The program's one form; set by the program block while the form lives.
extern TForm2 *Form2;
