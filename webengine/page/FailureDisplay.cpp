#include "webengine/page/FailureDisplay.h"

#include <QWebEnginePage>

#include <utility>

FailureDisplay::FailureDisplay(QWebEnginePage *page)
    : m_page(page)
{
}

void FailureDisplay::show(const Failure &failure)
{
    if (m_stage != Stage::None) {
        m_next = failure;
        return;
    }
    m_stage = Stage::Given;
    m_shown = failure;
    m_page->setHtml(FailurePage::html(failure.address, failure.reason, m_colours), failure.address);
}

void FailureDisplay::started()
{
    if (m_stage == Stage::Given)
        m_stage = Stage::Loading;
}

FailureDisplay::Ended FailureDisplay::loadEnded(bool failed)
{
    if (m_stage != Stage::Loading)
        return {};
    m_stage = Stage::None;
    if (m_next)
        return {true, std::exchange(m_next, std::nullopt)};
    if (failed && !m_givenAgain) {
        m_givenAgain = true;
        return {true, m_shown};
    }
    m_givenAgain = false;
    return {true, std::nullopt};
}

void FailureDisplay::drop()
{
    m_stage = Stage::None;
    m_next.reset();
    m_givenAgain = false;
}
