// The tab control on its own: Next() with and without a slide, its refusals,
// and what header clicks, resizing and destruction do in the middle of a slide.

#include "controls/TTabControl.h"
#include "TestWaits.h"

#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `step` on the event loop every few milliseconds until it returns false.
void repeatWhile(QObject *context, std::function<bool()> step)
{
    auto *timer = new QTimer(context);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (!step())
            timer->deleteLater();
    });
    timer->start();
}

struct Fixture
{
    std::unique_ptr<TTabControl> tabs = std::make_unique<TTabControl>();
    QWidget *first = new QWidget;
    QWidget *second = new QWidget;
    QWidget *third = nullptr;

    explicit Fixture(int pageCount = 2)
    {
        tabs->addTab(first, QStringLiteral("Первая"));
        tabs->addTab(second, QStringLiteral("Вторая"));
        if (pageCount > 2)
            tabs->addTab(third = new QWidget, QStringLiteral("Третья"));
        tabs->resize(364, 480);
        tabs->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabs.get()));
    }

    QRect pageArea() const { return QRect(QPoint(0, 0), first->parentWidget()->size()); }
};

} // namespace

class TabControlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageAreaFillsBelowTheHeaders();
    void nextWithoutSlideSwitchesAtOnce();
    void slideMovesBothPagesAndReturnsAfterIt_data();
    void slideMovesBothPagesAndReturnsAfterIt();
    void nextRefuses_data();
    void nextRefuses();
    void nextSkipsHiddenTabs();
    void headerClickDuringSlideSwitchesAtOnce();
    void resizeDuringSlideEndsAtFullSize();
    void destroyedDuringSlideReturnsSafely();
};

void TabControlTest::pageAreaFillsBelowTheHeaders()
{
    Fixture f;
    QCOMPARE(f.tabs->tabBar()->height(), TTabControl::HeaderHeight);
    const QRect page(f.first->mapTo(f.tabs.get(), QPoint(0, 0)), f.first->size());
    QCOMPARE(page, QRect(0, TTabControl::HeaderHeight, 364, 480 - TTabControl::HeaderHeight));
}

void TabControlTest::nextWithoutSlideSwitchesAtOnce()
{
    Fixture f;
    QVERIFY(f.tabs->Next(TTabTransition::None, TTabTransitionDirection::Normal));
    QCOMPARE(f.tabs->currentIndex(), 1);
    QVERIFY(!f.tabs->isSliding());
    QVERIFY(f.second->isVisible());
    QVERIFY(!f.first->isVisible());
}

void TabControlTest::slideMovesBothPagesAndReturnsAfterIt_data()
{
    QTest::addColumn<TTabTransitionDirection>("direction");
    QTest::addColumn<int>("outgoingSign");
    QTest::newRow("normal: out to the left, in from the right")
        << TTabTransitionDirection::Normal << -1;
    QTest::newRow("reversed: out to the right, in from the left")
        << TTabTransitionDirection::Reversed << 1;
}

void TabControlTest::slideMovesBothPagesAndReturnsAfterIt()
{
    QFETCH(TTabTransitionDirection, direction);
    QFETCH(int, outgoingSign);
    Fixture f;
    const QRect area = f.pageArea();

    int ticks = 0;
    int indexAtFirstTick = -1;
    bool sawBothPagesMoving = false;
    bool pagesTravelledTheRightWay = true;
    repeatWhile(f.tabs.get(), [&] {
        if (!f.tabs->isSliding())
            return false;
        if (++ticks == 1)
            indexAtFirstTick = f.tabs->currentIndex();
        const int outX = f.first->x();
        const int inX = f.second->x();
        if (outX != 0 && f.first->isVisible() && f.second->isVisible()) {
            sawBothPagesMoving = true;
            // Side by side, one page width apart, moving the same way.
            pagesTravelledTheRightWay &=
                (outX * outgoingSign > 0) && (inX - outX == -outgoingSign * area.width());
        }
        return true;
    });

    QVERIFY(f.tabs->Next(TTabTransition::Slide, direction));

    QVERIFY2(ticks > 1, "timers kept firing while Next waited");
    QCOMPARE(indexAtFirstTick, 1);
    QVERIFY(sawBothPagesMoving);
    QVERIFY(pagesTravelledTheRightWay);
    // Next returned after the slide: everything is back in place.
    QVERIFY(!f.tabs->isSliding());
    QCOMPARE(f.tabs->currentIndex(), 1);
    QCOMPARE(f.second->geometry(), area);
    QVERIFY(f.second->isVisible());
    QVERIFY(!f.first->isVisible());
}

void TabControlTest::nextRefuses_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("a slide is running") << QStringLiteral("sliding");
    QTest::newRow("on the last tab") << QStringLiteral("last");
    QTest::newRow("the only later tab is hidden") << QStringLiteral("hidden");
}

void TabControlTest::nextRefuses()
{
    QFETCH(QString, situation);
    Fixture f;
    if (situation == QLatin1String("sliding")) {
        bool innerResult = true;
        int indexInside = -1;
        QTimer::singleShot(50, f.tabs.get(), [&] {
            QVERIFY(f.tabs->isSliding());
            innerResult = f.tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal);
            indexInside = f.tabs->currentIndex();
        });
        QVERIFY(f.tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal));
        QVERIFY(!innerResult);
        QCOMPARE(indexInside, 1);
        return;
    }
    if (situation == QLatin1String("last"))
        f.tabs->setCurrentIndex(1);
    else
        f.tabs->setTabVisible(1, false);
    const int before = f.tabs->currentIndex();
    QVERIFY(!f.tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal));
    QCOMPARE(f.tabs->currentIndex(), before);
    QVERIFY(!f.tabs->isSliding());
}

void TabControlTest::nextSkipsHiddenTabs()
{
    Fixture f(3);
    f.tabs->setTabVisible(1, false);
    QVERIFY(f.tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal));
    QCOMPARE(f.tabs->currentIndex(), 2);
}

void TabControlTest::headerClickDuringSlideSwitchesAtOnce()
{
    Fixture f;
    const QRect area = f.pageArea();
    bool switchedAtOnce = false;
    QTimer::singleShot(80, f.tabs.get(), [&] {
        QVERIFY(f.tabs->isSliding());
        QTabBar *bar = f.tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        switchedAtOnce = f.tabs->currentIndex() == 0 && !f.tabs->isSliding()
            && f.first->geometry() == area && f.first->isVisible() && !f.second->isVisible();
    });
    QVERIFY(f.tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal));
    QVERIFY(switchedAtOnce);
    QCOMPARE(f.tabs->currentIndex(), 0);
    QCOMPARE(f.second->geometry(), area);
}

void TabControlTest::resizeDuringSlideEndsAtFullSize()
{
    Fixture f;
    QTimer::singleShot(80, f.tabs.get(), [&] { f.tabs->resize(500, 300); });
    QVERIFY(f.tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal));
    QTRY_COMPARE(f.tabs->size(), QSize(500, 300));
    const QRect area = f.pageArea();
    QCOMPARE(area.size(), QSize(500, 300 - TTabControl::HeaderHeight));
    QCOMPARE(f.second->geometry(), area);
    QVERIFY(!f.first->isVisible());
}

void TabControlTest::destroyedDuringSlideReturnsSafely()
{
    auto *f = new Fixture;
    QPointer<TTabControl> tabs = f->tabs.get();
    QTimer::singleShot(80, [f] { delete f; });
    QVERIFY(tabs->Next(TTabTransition::Slide, TTabTransitionDirection::Normal));
    QVERIFY(tabs.isNull());
}

QTEST_MAIN(TabControlTest)
#include "tst_tabcontrol.moc"
