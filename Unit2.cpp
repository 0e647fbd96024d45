#include "Unit2.h"

#include "VarnelikConfig.h"

#include <QPointer>
#include <QUrl>
#include <iterator>

TForm2 *Form2 = nullptr;

namespace {

// The chapter table: row N is the chapter behind ButtonN, opened by
// ButtonNClick, at the book site root followed by its page path. The
// captions live with the buttons in Unit2.ui.
struct ChapterRow
{
    TButton *Ui::TForm2::*button;
    void (TForm2::*handler)(QObject *);
    const char16_t *pagePath;
};

const ChapterRow chapterTable[] = {
    {&Ui::TForm2::Button1, &TForm2::Button1Click, u"/Delphi1.html"},
    {&Ui::TForm2::Button2, &TForm2::Button2Click, u"/Delphi2.html"},
    {&Ui::TForm2::Button3, &TForm2::Button3Click, u"/Delphi3.html"},
    {&Ui::TForm2::Button4, &TForm2::Button4Click, u"/Delphi4.html"},
    {&Ui::TForm2::Button5, &TForm2::Button5Click, u"/Delphi5.html"},
    {&Ui::TForm2::Button6, &TForm2::Button6Click, u"/Delphi6.html"},
    {&Ui::TForm2::Button7, &TForm2::Button7Click, u"/Delphi7.html"},
    {&Ui::TForm2::Button8, &TForm2::Button8Click, u"/Delphi8.html"},
    {&Ui::TForm2::Button9, &TForm2::Button9Click, u"/Delphi9.html"},
    {&Ui::TForm2::Button10, &TForm2::Button10Click, u"/Delphi10.html"},
    {&Ui::TForm2::Button11, &TForm2::Button11Click, u"/Delphi11.html"},
};

} // namespace

TForm2::TForm2(QWidget *parent)
    : TForm2(QString::fromUtf16(VARNELIK_BOOK_SITE_ROOT), parent)
{
}

TForm2::TForm2(const QString &bookSiteRoot, QWidget *parent)
    : QWidget(parent)
    , m_bookSiteRoot(bookSiteRoot)
{
    setupUi(this);
    WebBrowser1->setWarmUpSite(QUrl(m_bookSiteRoot));
    for (const ChapterRow &row : chapterTable) {
        TButton *button = this->*row.button;
        connect(button, &QPushButton::clicked, this,
                [this, button, handler = row.handler] { (this->*handler)(button); });
    }
}

QList<TButton *> TForm2::chapterButtons() const
{
    QList<TButton *> buttons;
    for (const ChapterRow &row : chapterTable)
        buttons.append(this->*row.button);
    return buttons;
}

// The three steps of opening a chapter, in this order: load its page, slide
// over to the content tab, take its button off the contents list.
void TForm2::openChapter(int row)
{
    const auto index = static_cast<std::size_t>(row - 1);
    if (m_openedRows.test(index))
        return;
    m_openedRows.set(index);
    const ChapterRow &chapter = chapterTable[index];
    WebBrowser1->setURL(m_bookSiteRoot + QString::fromUtf16(chapter.pagePath));

    // The slide runs the event loop: another chapter may be opened, or the
    // window closed, before it returns.
    const QPointer<TForm2> alive(this);
    TabControl1->Next(TTabTransition::Slide, TTabTransitionDirection::Normal);
    if (alive)
        (this->*chapter.button)->setVisible(false);
}

// One line each: the handlers differ only in their row.
// clang-format off
void TForm2::Button1Click(QObject *) { openChapter(1); }
void TForm2::Button2Click(QObject *) { openChapter(2); }
void TForm2::Button3Click(QObject *) { openChapter(3); }
void TForm2::Button4Click(QObject *) { openChapter(4); }
void TForm2::Button5Click(QObject *) { openChapter(5); }
void TForm2::Button6Click(QObject *) { openChapter(6); }
void TForm2::Button7Click(QObject *) { openChapter(7); }
void TForm2::Button8Click(QObject *) { openChapter(8); }
void TForm2::Button9Click(QObject *) { openChapter(9); }
void TForm2::Button10Click(QObject *) { openChapter(10); }
void TForm2::Button11Click(QObject *) { openChapter(11); }
// clang-format on

static_assert(std::size(chapterTable) == 11, "one row per chapter button");
